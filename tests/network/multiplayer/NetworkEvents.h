#pragma once
// The network events scripts would hear, as the game object named
// kNetworkEventListener receives them (argument -1 for none).
#include <string>
#include <vector>

#include "runtime/foundation/startup/EngineStartUp.h"

struct NetworkEvent
{
    std::string name;
    int argument = -1;
    bool operator==(const NetworkEvent& other) const
    {
        return name == other.name && argument == other.argument;
    }
};

inline constexpr const char* kNetworkEventListener = "Network Listener";

std::vector<NetworkEvent>& NetworkEvents();
EngineLibraryStartUp NetworkEventRecorderStartUp();
