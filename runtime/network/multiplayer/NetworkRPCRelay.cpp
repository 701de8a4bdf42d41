// The manager's share of remote procedure calls: relaying a call to the
// other players, keeping buffered calls for players that join later, and the
// four procedures of its own (instantiation, destruction, view-ID batches).
// Every call comes from a peer: counts, IDs and senders are checked before
// anything is made, destroyed or handed out.
#include <algorithm>
#include <vector>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/network/multiplayer/NetworkManager.h"
#include "runtime/network/multiplayer/NetworkRPC.h"
#include "runtime/network/multiplayer/NetworkView.h"
#include "runtime/network/multiplayer/StatePacker.h"
#include "runtime/scene/CloneObject.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/PravikScriptCache.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingInvocation.h"

namespace
{
// The shortest packed view ID: a received count beyond what the bits left
// could hold is a damaged message.
constexpr uint32_t kShortestViewIDBits = 16;
// View-ID batches one player may ask for in a game: far more than a game
// that allocates a view at a time can use, few enough that a peer cannot
// grow the server's table without end.
constexpr uint32_t kMaxBatchesPerPlayer = 1024;

// Looks only at the low two bits, so the buffering bit does not show in the log: mode 6 gives "2".
const char* ModeText(int32_t mode)
{
    static const char* const kTexts[] = {"0", "1", "2", "3"};
    return kTexts[mode & 3];
}
} // namespace

// The handlers capture this manager, so the peer must not dispatch calls once the manager is gone.
// Script procedures named before the manager existed are added at the end.
void NetworkManager::RegisterBuiltInRPCs()
{
    m_Peer.RegisterAsRemoteProcedureCall(kRPCNetworkInstantiate, [this](netkit::RpcParameters& call)
                                         { RPCNetworkInstantiate(call); });
    m_Peer.RegisterAsRemoteProcedureCall(kRPCReceiveViewIDBatch, [this](netkit::RpcParameters& call)
                                         { RPCReceiveViewIDBatch(call); });
    m_Peer.RegisterAsRemoteProcedureCall(kRPCRequestViewIDBatch, [this](netkit::RpcParameters& call)
                                         { RPCRequestViewIDBatch(call); });
    m_Peer.RegisterAsRemoteProcedureCall(kRPCNetworkDestroy,
                                         [this](netkit::RpcParameters& call) { RPCNetworkDestroy(call); });
    RegisterKnownScriptRPCs(m_Peer);
}

// Reaches a player by one of two routes. A direct player gets the call from the peer itself; for a
// relayed one the finished packet is wrapped behind a relay byte and the player's address and sent
// to the proxy.
bool NetworkManager::SendRPCTo(const PlayerEntry& player, const char* name,
                               const netkit::BitStream& parameters, const uint64_t* timestamp)
{
    if (!player.relayed)
        return m_Peer.RPC(name, &parameters, netkit::HIGH_PRIORITY, netkit::RELIABLE_ORDERED, 0,
                          player.address, false, timestamp);
    netkit::BitStream relay;
    relay.Write(static_cast<uint8_t>(kProxyRelay));
    WriteSystemAddress(relay, player.address);
    // The packet is appended after the relay header already in the stream. If it cannot be built,
    // nothing is sent and the caller logs the failure.
    if (!netkit::KitPeer::BuildRpcPacket(name, &parameters, timestamp, relay))
        return false;
    return m_Peer.Send(relay, netkit::HIGH_PRIORITY, netkit::RELIABLE_ORDERED, 0, m_ProxyAddress, false);
}

// Replays a stored packet without building it again. The stream holds, in this order, the optional
// relay header, the timestamp marker, the time and the packet bytes.
bool NetworkManager::SendBufferedRPCTo(const PlayerEntry& player, const RPCBufferEntry& entry,
                                       uint64_t timestamp)
{
    // An entry is left with an empty packet when AddRPCToBuffer could not build one; it is
    // reported as a failed send.
    if (entry.packet.empty())
        return false;
    // The scratch stream is shared by successive replays, so it must be emptied or the previous
    // call would be sent again in front of this one.
    m_ReplayScratch.Reset();
    if (player.relayed)
    {
        m_ReplayScratch.Write(static_cast<uint8_t>(kProxyRelay));
        WriteSystemAddress(m_ReplayScratch, player.address);
    }
    // The stored packet was built without a timestamp. Writing the time in front of it lets the
    // same bytes serve each player that joins, with a time of its own.
    m_ReplayScratch.Write(static_cast<uint8_t>(netkit::ID_TIMESTAMP));
    m_ReplayScratch.Write(timestamp);
    m_ReplayScratch.WriteBytes(entry.packet.data(), entry.packet.size());
    return m_Peer.Send(m_ReplayScratch, netkit::HIGH_PRIORITY, netkit::RELIABLE_ORDERED, 0,
                       player.relayed ? m_ProxyAddress : player.address, false);
}

// Has an effect only at the server. Broadcasting and buffering are decided separately from the
// mode, so a call may be sent on, stored, both or neither.
void NetworkManager::RelayRPC(const char* name, int32_t mode, const NetworkViewID& viewID, int32_t group,
                              uint64_t timestamp, const netkit::SystemAddress& sender,
                              const netkit::BitStream& parameters)
{
    if (NetworkLogEnabled(kNetworkFull))
        NetworkLog(kNetworkFull, 0, "Relay RPC - name: %s - mode %s - sender %s", name, ModeText(mode),
                   sender.ToString().c_str());
    if (m_PeerType != kServer)
        return;
    // Routes 1 and 2 go to the other players, while 0 and 3 do not. With mode 6 the low bits give
    // 2, so the call is broadcast, and the bit of value 4 stores it as well.
    if ((mode & 3) == 1 || (mode & 3) == 2)
        BroadcastRPC(name, parameters, netkit::HIGH_PRIORITY, sender, &timestamp, group);
    if (mode & 4)
        AddRPCToBuffer(name, PlayerIDForAddress(sender), viewID, group, parameters);
}

// A send that fails is logged and the loop goes on, so one unreachable player does not keep the
// call from the rest.
void NetworkManager::BroadcastRPC(const char* name, const netkit::BitStream& parameters,
                                  netkit::PacketPriority priority, const netkit::SystemAddress& excluded,
                                  const uint64_t* timestamp, int32_t group)
{
    (void)priority; // the kit sends every RPC at high priority, reliably ordered
    const uint32_t groupBit = 1u << (group & 31);
    for (const PlayerEntry& player : m_Players)
    {
        // Leaves out the excluded address, normally the sender, as well as players that are going
        // away and those without the group. Group 3 tests the bit of value 8.
        if (player.address == excluded || (player.enabledGroups & groupBit) == 0 || player.disconnected)
            continue;
        if (!SendRPCTo(player, name, parameters, timestamp))
            NetworkLog(kNetworkError, 0,
                       player.relayed ? "Couldn't send RPC function '%s' through proxy\n"
                                      : "Couldn't send RPC function '%s'\n",
                       name);
    }
}

// Stores the call twice over, as its parameters and as a finished packet, so that replaying it to
// a joining player needs only a copy of bytes.
void NetworkManager::AddRPCToBuffer(const char* name, int32_t playerID, const NetworkViewID& viewID,
                                    int32_t group, const netkit::BitStream& parameters)
{
    RPCBufferEntry entry;
    entry.name = name;
    entry.viewID = viewID;
    entry.playerID = playerID;
    entry.group = group;
    entry.parameters = std::make_unique<netkit::BitStream>();
    // Copies from bit 0 and not from the read offset. ReceiveScriptRPC has already consumed the
    // view ID and the mode, but a later receiver needs them again.
    entry.parameters->WriteFrom(parameters, 0, parameters.GetNumberOfBitsUsed());
    netkit::BitStream packet;
    // No timestamp is built in, because SendBufferedRPCTo puts one in front at each replay. If
    // building fails the packet stays empty and the entry is still kept.
    if (netkit::KitPeer::BuildRpcPacket(entry.name, entry.parameters.get(), nullptr, packet))
        entry.packet.assign(packet.GetData(), packet.GetData() + packet.GetNumberOfBytesUsed());
    // Appending keeps the calls in order of arrival, which is the order of replay. The entry is
    // moved from here on, so the log line takes the name from the parameter.
    m_RPCBuffer.push_back(std::move(entry));
    NetworkLog(kNetworkInfo, 0, "Added RPC '%s' to buffer.", name);
}

// Sends the whole buffer, oldest call first, so that an instantiation reaches the new player
// before later calls to the views it made. All entries carry the same current time, and a failed
// one is logged without ending the loop.
void NetworkManager::SendBufferedRPCs(const PlayerEntry& player)
{
    const uint64_t now = netkit::KitPeer::GetTime();
    for (const RPCBufferEntry& entry : m_RPCBuffer)
        if (!SendBufferedRPCTo(player, entry, now))
            AlwaysLog(kLogModeError, player.relayed ? "Couldn't send buffered RPCs to proxied client"
                                                    : "Couldn't send buffered RPCs to client");
}

// The time sent is that of the relaying, not that of the original call. A player number no longer
// in the list is logged and the call is dropped.
void NetworkManager::RelayRPCToPlayer(const char* name, const netkit::BitStream& parameters, int32_t playerID)
{
    const uint64_t now = netkit::KitPeer::GetTime();
    const PlayerEntry* player = FindPlayerEntry(playerID);
    if (player == nullptr)
    {
        NetworkLog(kNetworkError, 0, "Couldn't relay RPC call '%s' because the player %d is not connected",
                   name, playerID);
        return;
    }
    if (player->relayed)
        NetworkLog(kNetworkFull, 0, "Server sending proxied relay specific target RPC '%s' to %s", name,
                   player->address.ToString().c_str());
    if (!SendRPCTo(*player, name, parameters, &now))
        NetworkLog(kNetworkError, 0, "Couldn't relay RPC call '%s'", name);
}

// A client holds no buffer to edit, so it only sends the request to the server. Otherwise the
// local buffer is filtered, where a default view ID stands for all views, a player of -1 for all
// players, and the mask has one bit for each group.
void NetworkManager::RemoveRPCs(int32_t playerID, const NetworkViewID& viewID, uint32_t groupMask)
{
    if (m_PeerType == kClient)
    {
        m_Scratch.Reset();
        // ReceiveRemoveRPCs reads these fields in the same order: message byte, player, view ID,
        // mask. A change here must be made there too.
        m_Scratch.Write(static_cast<uint8_t>(kRemoveRPCs));
        m_Scratch.Write(static_cast<uint32_t>(playerID));
        WriteViewID(viewID, m_Scratch);
        m_Scratch.Write(groupMask);
        if (m_Peer.Send(m_Scratch, netkit::HIGH_PRIORITY, netkit::RELIABLE_ORDERED, 0, m_ServerAddress,
                        false))
            NetworkLog(kNetworkInfo, 0, "Sent remove RPCs player command to server");
        else
            NetworkLog(kNetworkError, 0, "Failed to send remove RPCs command to network");
        return;
    }
    const NetworkViewID none;
    int removed = 0;
    // The loop header has no increment, because erase already returns the next entry; stepping in
    // both places would skip one after each removal.
    for (auto entry = m_RPCBuffer.begin(); entry != m_RPCBuffer.end();)
    {
        // An entry goes only if it passes all three tests. A mask of 5 selects groups 0 and 2, and
        // also group 32, which shares bit 0.
        const bool inGroup = (groupMask & (1u << (entry->group & 31))) != 0;
        const bool ofView = viewID == none || entry->viewID == viewID;
        const bool ofPlayer = playerID == -1 || entry->playerID == playerID;
        if (!(inGroup && ofView && ofPlayer))
        {
            ++entry;
            continue;
        }
        // Logged before the erase, which destroys the entry whose fields are printed.
        NetworkLog(kNetworkInfo, 0, "RPC %s with %s, player ID %d and group %d, removed from RPC buffer.",
                   entry->name.c_str(), entry->viewID.ToString().c_str(), entry->playerID, entry->group);
        entry = m_RPCBuffer.erase(entry);
        ++removed;
    }
    NetworkLog(kNetworkInfo, 0, "%d RPC function were removed with RemoveRPC", removed);
}

// Takes the command apart as RemoveRPCs wrote it and runs it again with the sender's own player
// number. A command that cannot be read in full removes nothing.
void NetworkManager::ReceiveRemoveRPCs()
{
    if (!m_CurrentPacket)
        return;
    const netkit::Packet& packet = *m_CurrentPacket;
    m_Scratch = netkit::BitStream(packet.data(), packet.length);
    // Skips the message byte that brought the packet here.
    m_Scratch.IgnoreBits(8);
    uint32_t player = 0, mask = 0;
    NetworkViewID viewID;
    if (!m_Scratch.Read(player) || !ReadViewID(viewID, m_Scratch) || !m_Scratch.Read(mask))
    {
        NetworkLog(kNetworkError, 0, "Received a damaged remove RPCs command from %s. It was ignored.",
                   packet.systemAddress.ToString().c_str());
        return;
    }
    // Only the server keeps a buffer, and a client may remove only the calls
    // it sent itself, whatever player the command names.
    const int32_t sender = PlayerIDForAddress(packet.systemAddress);
    // A negative number means the address is not in the player list. Refusing it here also matters
    // for the call below, where -1 would select the calls of all players.
    if (m_PeerType != kServer || sender < 0)
    {
        NetworkLog(kNetworkError, 0,
                   "Remove RPCs command from %s, which is no client of this server. It was ignored.",
                   packet.systemAddress.ToString().c_str());
        return;
    }
    if (static_cast<int32_t>(player) != sender)
        NetworkLog(kNetworkInfo, 0,
                   "Player %d asked to remove the RPCs of player %d: only its own are removed.", sender,
                   static_cast<int32_t>(player));
    // The number looked up from the address is passed, not the one in the command. As this is the
    // server, the call takes the branch that edits the buffer.
    RemoveRPCs(sender, viewID, mask);
}

// Checks the group and the sender, makes the object here, and then passes the unchanged message
// on. The payload is read twice from its beginning, so it has to be rewound in between.
void NetworkManager::RPCNetworkInstantiate(netkit::RpcParameters& call)
{
    netkit::BitStream parameters(call.input, (call.numberOfBitsOfData + 7) / 8, call.numberOfBitsOfData);
    uint32_t group = 0;
    const PlayerEntry* player = FindPlayerEntry(call.sender);
    if (!parameters.Read(group) || player == nullptr || (player->enabledGroups & (1u << (group & 31))) == 0)
    {
        NetworkLog(kNetworkInfo, 0,
                   "Network.Instantiate was ignored since the group of the network view is disabled.");
        return;
    }
    // At a client only the server passes instantiations on.
    if (m_PeerType == kClient && call.sender != m_ServerAddress)
    {
        NetworkLog(kNetworkError, 0, "Network.Instantiate from %s, which is not the server. It was ignored.",
                   call.sender.ToString().c_str());
        return;
    }
    // The group read above is also the first field InstantiateFromMessage expects, so the reading
    // starts over.
    parameters.ResetReadPointer();
    bool refused = false;
    InstantiateFromMessage(parameters, call.sender, call.remoteTimestamp, &refused);
    // A damaged or forged instantiation goes no further; one this system
    // merely cannot make (a prefab it lacks) is still passed on.
    if (refused)
        return;
    parameters.ResetReadPointer();
    // Mode 6 sends the call to the other players and buffers it for later ones; at a client
    // RelayRPC does nothing. The default view ID means that removing the buffered calls of one
    // particular view leaves this entry in place.
    RelayRPC(call.functionName, 6, NetworkViewID(), static_cast<int32_t>(group), call.remoteTimestamp,
             call.sender, parameters);
}

// Reads and checks the whole message first, then clones the prefab, places it, assigns the view
// IDs, wakes the clones and tells the scripts. A null result alone does not mean a bad message;
// the refused flag makes that distinction.
Object* NetworkManager::InstantiateFromMessage(netkit::BitStream& parameters,
                                               const netkit::SystemAddress& sender, uint64_t timestamp,
                                               bool* refused)
{
    bool ignored = false;
    bool& isRefused = refused ? *refused : ignored;
    // Assumed refused until the message has passed its checks, so each early return before that
    // point reports a refusal without setting anything.
    isRefused = true;
    StatePacker packer(parameters, true);
    int32_t group = 0, count = 0;
    NetworkGUID guid;
    char component = 0;
    Vector3f position(0, 0, 0);
    Quaternionf rotation(0, 0, 0, 1);
    packer.Serialize(group);
    // Each word of the asset's identifier travels as a signed number and is cast back, which keeps
    // its bits unchanged.
    for (uint32_t& word : guid.data)
    {
        int32_t value = 0;
        packer.Serialize(value);
        word = static_cast<uint32_t>(value);
    }
    packer.Serialize(component);
    packer.Serialize(position, 0.0f);
    packer.Serialize(rotation, 0.0f);
    // The count sizes the vector below, so it is first held against the bits left: 10 IDs need at
    // least 160. A negative or inflated count is refused before memory is taken for it.
    packer.Serialize(count);
    if (!packer.IsOk() || count < 0 ||
        uint64_t(count) * kShortestViewIDBits > parameters.GetNumberOfUnreadBits())
    {
        NetworkLog(kNetworkError, 0, "Received a damaged Network.Instantiate from %s. It was ignored.",
                   sender.ToString().c_str());
        return nullptr;
    }
    std::vector<NetworkViewID> ids(static_cast<size_t>(count));
    const int32_t senderID = PlayerIDForAddress(sender);
    for (NetworkViewID& id : ids)
    {
        packer.Serialize(id);
        // A server hands out the IDs: a client may instantiate only with its own.
        if (packer.IsOk() && m_PeerType == kServer && ViewIDOwner(id) != senderID)
        {
            NetworkLog(
                kNetworkError, 0,
                "Network.Instantiate from player %d uses view ID %s, which is not its own. It was ignored.",
                senderID, id.ToString().c_str());
            return nullptr;
        }
    }
    // The first check used the shortest packed form. Longer IDs can still run past the end, which
    // shows only once they have all been read.
    if (!packer.IsOk())
    {
        NetworkLog(kNetworkError, 0, "Received a damaged Network.Instantiate from %s. It was ignored.",
                   sender.ToString().c_str());
        return nullptr;
    }
    // The message itself is accepted from here on. The failures below concern this system's own
    // assets, and the caller still relays the call.
    isRefused = false;
    auto prefab = m_AssetToPrefab.find(guid);
    if (prefab == m_AssetToPrefab.end())
    {
        NetworkLog(
            kNetworkError, 0,
            "Network.Instantiate on the receiving client failed because the asset couldn't be found in the "
            "project");
        return nullptr;
    }
    GameObject* prefabObject = prefab->second;
    if (prefabObject == nullptr)
    {
        NetworkLog(kNetworkError, 0, "Network.Instantiate sent component but found asset is not a prefab.");
        return nullptr;
    }
    Object* source = prefabObject;
    // The index was read into a char, which may be signed. The cast makes 255 compare as 255 and
    // not as -1; that value selects the whole game object instead of one component.
    const auto index = static_cast<uint8_t>(component);
    if (index != 255)
    {
        if (index >= prefabObject->GetComponentCount())
        {
            NetworkLog(kNetworkError, 0, "Network.Instantiate component index is out of bounds.");
            return nullptr;
        }
        source = prefabObject->GetComponentAt(index);
    }
    // The table is filled while cloning and used again by AwakeClonedObjects, so it has to live
    // until then.
    CloneRemapTable table(kMemTempAlloc);
    Object* clone = CloneObjectImpl(source, table);
    if (clone == nullptr)
        return nullptr;
    // The clone is either a game object or a component. For a component the steps below work on
    // the game object it belongs to.
    GameObject* cloneObject = DynamicCastToGameObject(clone);
    if (cloneObject == nullptr)
        if (Component* cloned = DynamicCastToComponent(clone))
            cloneObject = cloned->GetGameObjectPtr();
    Transform* transform = cloneObject ? cloneObject->FindTransform() : nullptr;
    if (cloneObject != nullptr)
        cloneObject->SetName((std::string(cloneObject->GetName()) + "(Clone)").c_str());
    // Position, rotation and view IDs are set before the clones are awakened, so that code run by
    // the awakening already finds them in place.
    if (transform != nullptr)
    {
        transform->SetPosition(position);
        transform->SetRotation(rotation);
        // Counted down by AssignViewIDs. Three IDs for two views leave 1, and one ID for two views
        // gives -1; both are logged, but the object is kept.
        int32_t remaining = count;
        AssignViewIDs(*transform, ids.data(), remaining);
        if (remaining != 0)
            NetworkLog(
                kNetworkError, 0,
                "Network.Instantiate received non-matching number of view id's as contained in prefab");
    }
    AwakeClonedObjects(table);
    // Called after the awakening, so the scripts are told about an object that is already set up.
    // The clone is returned as made, which may be a component.
    if (transform != nullptr)
        CallOnNetworkInstantiate(*transform, senderID, timestamp);
    return clone;
}

// Hands out the IDs depth first: the object's own views in component order, then each child's
// subtree in turn. The sender has to list them in the same order, or views on different systems
// would get different IDs.
void NetworkManager::AssignViewIDs(Transform& transform, const NetworkViewID* ids, int32_t& remaining)
{
    GameObject& object = transform.GetGameObject();
    for (int i = 0; i < object.GetComponentCount(); ++i)
    {
        if (!IsDerivedFrom(object.GetComponentClassIDAt(i), NetworkView::kClassID))
            continue;
        if (remaining <= 0)
        {
            // Minus one tells the callers that the IDs ran out, while zero is the normal end. With
            // no IDs left, an object without a view still passes, since this point is reached only
            // for a view.
            remaining = -1;
            return;
        }
        static_cast<NetworkView*>(object.GetComponentAt(i))->SetViewID(*ids);
        ++ids;
        --remaining;
    }
    for (int i = 0; i < transform.GetChildCount(); ++i)
    {
        // The IDs the children take follow the ones taken so far.
        const int32_t before = remaining;
        AssignViewIDs(*transform.GetChild(i), ids, remaining);
        // The shortage ends the walk at each level, leaving the remaining views without a new ID.
        if (remaining < 0)
            return;
        // The child advanced only its own copy of the pointer, so the step is taken from the
        // shared count: 5 before and 3 after means moving on by 2.
        ids += before - remaining;
    }
}

// Visits the object and then its children, calling the method on those scripts that have it. A
// script that is missing or lacks the method is passed over and the walk continues.
void NetworkManager::CallOnNetworkInstantiate(Transform& transform, int32_t sender, uint64_t timestamp)
{
    GameObject& object = transform.GetGameObject();
    for (int i = 0; i < object.GetComponentCount(); ++i)
    {
        if (!IsDerivedFrom(object.GetComponentClassIDAt(i), PravikBehaviour::kClassID))
            continue;
        auto* script = static_cast<PravikBehaviour*>(object.GetComponentAt(i));
        ScriptingObjectPtr instance = script->GetInstance();
        if (instance == nullptr)
        {
            NetworkLog(kNetworkError, object.GetInstanceID(),
                       "Network instantiated object, %s, has a missing script component attached",
                       object.GetName());
            continue;
        }
        const PravikScriptCache* cache = script->GetScriptCache();
        ScriptingMethodHandle method =
            cache ? cache->GetMethod(kSlotNetworkInstantiate) : ScriptingMethodHandle();
        if (!method)
            continue;
        // Only the time and the sender are filled in. The view fields stay zero, as the call
        // concerns the whole object and not one view.
        ManagedMessageInfo info{static_cast<double>(timestamp) / 1000.0, sender, 0, 0, 0};
        ScriptingInvocation invocation(method);
        invocation.SetTarget(instance);
        // The method may be declared without parameters; the info is added only when there is one
        // to receive it.
        if (ScriptingMethodGetParamCount(method.method) >= 1)
            invocation.AddStruct(&info);
        invocation.SetObjectInstanceIDContextForException(script->GetInstanceID());
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
    }
    for (int i = 0; i < transform.GetChildCount(); ++i)
        CallOnNetworkInstantiate(*transform.GetChild(i), sender, timestamp);
}

// Checks who is asking, destroys the view's game object here, and at the server passes the message
// on to the others.
void NetworkManager::RPCNetworkDestroy(netkit::RpcParameters& call)
{
    netkit::BitStream parameters(call.input, (call.numberOfBitsOfData + 7) / 8, call.numberOfBitsOfData);
    NetworkViewID viewID;
    if (!ReadViewID(viewID, parameters))
    {
        NetworkLog(kNetworkError, 0, "Received a damaged Network.Destroy from %s. It was ignored.",
                   call.sender.ToString().c_str());
        return;
    }
    NetworkLog(kNetworkFull, 0, "Network destroying view ID '%s'", viewID.ToString().c_str());
    // Only the server, or at the server only the view's owner, destroys.
    const bool allowed = m_PeerType == kServer ? ViewIDOwner(viewID) == PlayerIDForAddress(call.sender) &&
                                                     PlayerIDForAddress(call.sender) >= 0
                                               : call.sender == m_ServerAddress;
    // At the server an unlisted sender has a negative number. The extra test for zero or more
    // keeps it from being matched with a view whose owner is equally unknown.
    if (!allowed)
    {
        NetworkLog(kNetworkError, 0,
                   "Network.Destroy of '%s' from %s, which does not own it. It was ignored.",
                   viewID.ToString().c_str(), call.sender.ToString().c_str());
        return;
    }
    // The group is taken from the view before its object is destroyed, since it is needed for the
    // broadcast afterwards. If the view is not found here, group 0 is used.
    int32_t group = 0;
    if (NetworkView* view = ViewIDToNetworkView(viewID))
    {
        group = view->GetGroup();
        // The whole game object goes, not just the view.
        if (GameObject* object = view->GetGameObjectPtr())
            DestroyObjectWithChecks(object, false);
    }
    else
        NetworkLog(
            kNetworkError, 0,
            "Couldn't perform remote Network.Destroy because the network view '%s' could not be located.",
            viewID.ToString().c_str());
    // Reading the view ID moved the offset, so it is put back before the same stream is sent out.
    // The broadcast happens even if nothing was found here, as other players may still have the
    // object.
    parameters.ResetReadPointer();
    if (m_PeerType == kServer)
        BroadcastRPC(kRPCNetworkDestroy, parameters, netkit::HIGH_PRIORITY, call.sender, nullptr, group);
}

// Answers a client's request for view IDs with the number of a new batch. Only the server does so,
// and only for a listed player, because the batch is allocated under that player's number.
void NetworkManager::RPCRequestViewIDBatch(netkit::RpcParameters& call)
{
    const int32_t player = PlayerIDForAddress(call.sender);
    if (player == -1 || m_PeerType != kServer)
    {
        NetworkLog(kNetworkError, 0, "Failed to send RPC batch to because he is not in the player list!");
        return;
    }
    // Tested before allocating, so a player with 1023 batches gets one more and a player with 1024
    // is refused.
    if (m_Allocator.CountBatchesOf(player) >= kMaxBatchesPerPlayer)
    {
        NetworkLog(kNetworkError, 0,
                   "Player %d has asked for %u view ID batches already. The request was refused.", player,
                   kMaxBatchesPerPlayer);
        return;
    }
    const uint32_t batch = m_Allocator.AllocateBatch(player);
    netkit::BitStream stream;
    // Only the batch number is sent; RPCReceiveViewIDBatch reads this one value and nothing else.
    stream.Write(batch);
    if (m_Peer.RPC(kRPCReceiveViewIDBatch, &stream, netkit::HIGH_PRIORITY, netkit::RELIABLE_ORDERED, 0,
                   call.sender, false, nullptr))
        NetworkLog(kNetworkFull, 0, "Sent batch %d of size %d to %d\n", static_cast<int>(batch),
                   static_cast<int>(m_Allocator.GetBatchSize()), player);
    else
        NetworkLog(kNetworkError, 0, "Failed to send RPC batch to client!");
}

// Adds a batch to the local allocator. The message must be readable and come from the server,
// since a batch from elsewhere could give two players the same IDs.
void NetworkManager::RPCReceiveViewIDBatch(netkit::RpcParameters& call)
{
    netkit::BitStream parameters(call.input, (call.numberOfBitsOfData + 7) / 8, call.numberOfBitsOfData);
    uint32_t batch = 0;
    if (!parameters.Read(batch) || call.sender != m_ServerAddress)
    {
        NetworkLog(kNetworkError, 0, "Failed receiving RPC batch index");
        return;
    }
    m_Allocator.AddBatch(batch);
    // The test keeps the count of open requests from falling below zero when a batch arrives that
    // was not counted as requested.
    if (m_Allocator.GetOutstandingRequests() > 0)
        m_Allocator.SetOutstandingRequests(m_Allocator.GetOutstandingRequests() - 1);
}
