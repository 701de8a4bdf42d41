/*
 * Gives the engine's start-up code one record for this library, holding its identifier, a function
 * that registers the three network classes in a single call, and a null third field.
 */
#include "runtime/network/multiplayer/NetworkMultiplayerLibrary.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/network/multiplayer/MasterServerInterface.h"
#include "runtime/network/multiplayer/NetworkManager.h"
#include "runtime/network/multiplayer/NetworkView.h"

void RegisterNetworkMultiplayerClasses()
{
    RegisterClassImplementations<NetworkView, NetworkManager, MasterServerInterface>();
}

EngineLibraryStartUp NetworkMultiplayerStartUp()
{
    return EngineLibraryStartUp{EngineLibrary::kNetworkMultiplayer, &RegisterNetworkMultiplayerClasses,
                                nullptr};
}
