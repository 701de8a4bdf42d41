/*
 * Hands engine start-up a record whose callback installs the web connection callbacks.
 */
#include "runtime/network/web/NetworkWebLibrary.h"

EngineLibraryStartUp NetworkWebStartUp()
{
    return EngineLibraryStartUp{EngineLibrary::kNetworkWeb, nullptr, &InstallWebConnectionCallbacks};
}
