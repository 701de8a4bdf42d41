#include "platform-ios/TavroShellHooks.h"

namespace
{
TavroShellHooks g_Hooks;
}

void TavroSetShellHooks(const TavroShellHooks& hooks)
{
    g_Hooks = hooks;
}

const TavroShellHooks& TavroGetShellHooks()
{
    return g_Hooks;
}
