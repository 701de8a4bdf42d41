#include "runtime/network/web/NetworkWebLibrary.h"

EngineLibraryStartUp NetworkWebStartUp()
{
    return EngineLibraryStartUp{nullptr, &InstallWebConnectionCallbacks};
}
