#pragma once
// Script remote procedure calls: every script method with the RPC attribute
// is registered by name with the manager's kit peer under one handler, which
// reads the addressed view and the call's mode, passes the call on where the
// server must relay it and runs the method on the first script of the view's
// game object that has it, with its arguments read from the payload.
#include <cstdint>

#include "platform/netkit/Peer.h"
#include "runtime/network/multiplayer/NetworkViewID.h"

class GameObject;
class NetworkView;
class Component;
class PravikBehaviour;

#include "runtime/scripting/ScriptingTypes.h"

// NetworkMessageInfo as managed code lays it out.
struct ManagedMessageInfo
{
    double timestamp;
    int32_t sender;
    uint32_t levelPrefix;
    uint32_t id;
    int32_t type;
};
static_assert(sizeof(ManagedMessageInfo) == 24);

// The scripting bridge's hook for a method with the RPC attribute: the name
// becomes a remote procedure of the manager's peer (and of every manager
// made later).
void RegisterScriptRPC(const char* methodName, uint8_t auxiliary);
// Registers every script procedure named so far with the peer.
void RegisterKnownScriptRPCs(netkit::KitPeer& peer);
// Installs RegisterScriptRPC as the bridge's hook.
void InstallScriptRPCHook();

void ReceiveScriptRPC(netkit::RpcParameters& call);

// Runs the procedure on the game object's scripts in component order: the
// first whose call succeeds ends the search. False when none ran it.
bool InvokeRPCOnGameObject(GameObject& gameObject, const char* name, netkit::BitStream& stream,
                           const netkit::SystemAddress& sender, const NetworkViewID& viewID,
                           uint64_t remoteTimestamp, NetworkView* view);
// 1 found, 0 not in this script, -1 the search must stop (logged).
int FindRPCMethod(Component& component, const char* name, ScriptingMethodHandle& method, NetworkView* view);
// True when the method ran without throwing.
bool InvokeRPCMethod(PravikBehaviour& script, ScriptingMethodHandle method, netkit::BitStream& stream,
                     const netkit::SystemAddress& sender, const NetworkViewID& viewID,
                     uint64_t remoteTimestamp, NetworkView* view);
