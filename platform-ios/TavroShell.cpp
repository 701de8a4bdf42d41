/*
 * Keeps one current shell pointer; null falls back to a do-nothing default shell.
 */
#include "platform-ios/TavroShell.h"

namespace
{
constinit ITavroShell g_NoShell;
constinit ITavroShell* g_Shell = &g_NoShell;
} // namespace

ITavroShell& TavroGetShell()
{
    return *g_Shell;
}

void TavroSetShell(ITavroShell* shell)
{
    g_Shell = shell != nullptr ? shell : &g_NoShell;
}
