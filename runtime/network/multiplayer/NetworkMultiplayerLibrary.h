#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"

// Registers the network view and the network manager.
void RegisterNetworkMultiplayerClasses();
EngineLibraryStartUp NetworkMultiplayerStartUp();
