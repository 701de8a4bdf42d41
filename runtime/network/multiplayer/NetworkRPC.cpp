/*
 * Script method names come in through the bridge's hook, are kept in a process-wide set and are
 * registered with the kit peer under one handler. The handler reads a view ID and a 3-bit mode
 * from the payload, forwards the call where the mode asks for it, then tries the scripts on the
 * view's game object in component order. One bit stream serves the whole path, so its read offset
 * matters: the header must be consumed first, and the offset is put back to the first argument
 * before each attempt. Arguments are decoded by the types the found method declares.
 */
#include "runtime/network/multiplayer/NetworkRPC.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/pravik/Metadata.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/network/multiplayer/NetworkManager.h"
#include "runtime/network/multiplayer/NetworkView.h"
#include "runtime/network/multiplayer/StatePacker.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scripting/EngineScriptingClassTable.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/PravikScriptCache.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingExceptionLog.h"
#include "runtime/scripting/ScriptingInvocation.h"

namespace
{
// The names the bridge reported, for managers made after it cached the
// script classes.
std::mutex g_NamesLock;
// The caller must hold g_NamesLock, as both users do. The function-local static is built on first
// use, so it is ready even when a registration happens early in start-up. Being a set, it keeps
// one entry when several scripts report the same method name.
std::set<std::string>& ScriptRPCNames()
{
    static std::set<std::string> names;
    return names;
}

// Argument storage of one call: blocks of at least 1024 bytes, every
// argument 4-byte aligned, freed with the call.
class ArgumentArena
{
public:
    // Returned pointers stay valid until the arena is destroyed: a full block is left as it is and
    // a new one is added, and growth of the vector moves only the owning pointers, not the
    // storage.
    void* Allocate(size_t size)
    {
        // Rounds up to a multiple of four, so the next argument starts aligned: 5 becomes 8, while
        // 12 stays 12.
        size = (size + 3) & ~size_t(3);
        // Only the newest block is considered. With 1020 of 1024 bytes used, a request for 12
        // starts a new block and the last 4 bytes stay unused.
        if (m_Blocks.empty() || m_Used + size > m_Capacity)
        {
            m_Capacity = size > 1024 ? size : 1024;
            // Blocks are made of 32-bit words to get their alignment from the type; the default
            // 1024 bytes are 256 words.
            m_Blocks.push_back(std::make_unique<uint32_t[]>((m_Capacity + 3) / 4));
            m_Used = 0;
        }
        void* at = reinterpret_cast<uint8_t*>(m_Blocks.back().get()) + m_Used;
        m_Used += size;
        return at;
    }

private:
    std::vector<std::unique_ptr<uint32_t[]>> m_Blocks;
    size_t m_Capacity = 0;
    size_t m_Used = 0;
};

// The element size of an array parameter's element class, or 0 when such
// arrays cannot be received. A string array passes the runtime's type test,
// but its elements would arrive as raw sender memory: it is a mismatch here.
int32_t ArrayElementSize(ScriptingClassPtr element)
{
    const EngineScriptingClassTable& table = GetEngineScriptingClassTable();
    if (element == nullptr)
        return 0;
    switch (ScriptingTypeGetTypeCode(ScriptingClassGetType(element)))
    {
    case pravik::kTypeBoolean:
    case pravik::kTypeU1:
        return 1;
    case pravik::kTypeI4:
    case pravik::kTypeR4:
        return 4;
    default:
        break;
    }
    // These value types are recognised by class, since they share one type code. The sizes follow
    // the managed layout InvokeRPCMethod also builds: one 32-bit number for a player, three for a
    // view ID, three or four floats for the others.
    if (element == table.networkPlayer)
        return 4;
    if (element == table.networkViewID || element == table.vector3)
        return 12;
    if (element == table.quaternion)
        return 16;
    return 0;
}
} // namespace

// The name is stored before the manager is looked up. With no manager yet, it waits in the set
// until RegisterKnownScriptRPCs hands it to a new peer.
void RegisterScriptRPC(const char* methodName, uint8_t)
{
    if (methodName == nullptr || *methodName == '\0')
        return;
    {
        // The inner scope releases the lock before the peer is called, so registration with the
        // peer does not run under it here.
        std::lock_guard<std::mutex> guard(g_NamesLock);
        ScriptRPCNames().insert(methodName);
    }
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->GetPeer().RegisterAsRemoteProcedureCall(methodName, &ReceiveScriptRPC);
}

void RegisterKnownScriptRPCs(netkit::KitPeer& peer)
{
    // The lock is held for the whole loop because an insertion must not run beside the iteration.
    // Nothing called from the loop may lead back to RegisterScriptRPC on this thread, as a
    // std::mutex cannot be locked twice by its holder.
    std::lock_guard<std::mutex> guard(g_NamesLock);
    for (const std::string& name : ScriptRPCNames())
        peer.RegisterAsRemoteProcedureCall(name, &ReceiveScriptRPC);
}

namespace
{
class ScriptRpcRegistration final : public IScriptMethodAttributes
{
public:
    void RpcMethodFound(const char* methodName, uint8_t auxiliary) override
    {
        RegisterScriptRPC(methodName, auxiliary);
    }
};
// Has static storage, so the address given to the hook stays valid until the program ends.
ScriptRpcRegistration g_ScriptRpcRegistration;
} // namespace

void InstallScriptRPCHook()
{
    SetScriptMethodAttributeHook(&g_ScriptRpcRegistration);
}

// Works in a fixed order: header, forwarding to a single target, view and group checks, relaying,
// and only then the local call. A header that cannot be read drops the call before anything is
// forwarded or run.
void ReceiveScriptRPC(netkit::RpcParameters& call)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return;
    // The byte length is the bit count rounded up: 33 bits need 5 bytes. The exact bit count is
    // passed too, so padding in the last byte is not read as data.
    netkit::BitStream stream(call.input, (call.numberOfBitsOfData + 7) / 8, call.numberOfBitsOfData);
    NetworkViewID viewID;
    uint32_t mode = 0;
    // The low two mode bits choose the route and the third, value 4, asks RelayRPC to buffer the
    // call. Mode 6 is therefore route 2 with buffering.
    if (!ReadViewID(viewID, stream) || !stream.ReadBits(mode, 3))
    {
        NetworkLog(kNetworkError, 0, "Received a damaged RPC '%s' from %s. It was dropped.",
                   call.functionName, call.sender.ToString().c_str());
        return;
    }
    if (NetworkLogEnabled(kNetworkFull))
        NetworkLog(kNetworkFull, 0, "Received RPC '%s'- mode %d - sender %s", call.functionName,
                   static_cast<int>(mode & 3), call.sender.ToString().c_str());

    // Only route 3 carries an extra bit here, telling whether a player number follows. It must be
    // read even when false, or each argument would be read one bit too early.
    if ((mode & 3) == 3)
    {
        bool targetFollows = false;
        if (!stream.ReadBit(targetFollows))
        {
            NetworkLog(kNetworkError, 0, "Received a damaged RPC '%s' from %s. It was dropped.",
                       call.functionName, call.sender.ToString().c_str());
            return;
        }
        if (targetFollows)
        {
            uint32_t target = 0;
            if (!stream.Read(target))
            {
                NetworkLog(kNetworkError, 0, "Received a damaged RPC '%s' from %s. It was dropped.",
                           call.functionName, call.sender.ToString().c_str());
                return;
            }
            NetworkLog(kNetworkFull, 0, "Relaying RPC '%s' to player %d", call.functionName,
                       static_cast<int32_t>(target));
            // The message is rebuilt rather than passed on whole: the player number is left out
            // and the flag is written as false, so the receiver takes the call as its own and runs
            // it. The bits still unread are exactly the arguments.
            netkit::BitStream relayed;
            WriteViewID(viewID, relayed);
            relayed.WriteBits(mode, 3);
            relayed.WriteBit(false);
            relayed.WriteFrom(stream, stream.GetReadOffset(), stream.GetNumberOfUnreadBits());
            manager->RelayRPCToPlayer(call.functionName, relayed, static_cast<int32_t>(target));
            // Returning before the view lookup means that a call meant for another player is
            // neither run nor buffered here, and that it needs no such view on this system.
            return;
        }
    }

    NetworkView* view = manager->ViewIDToNetworkView(viewID);
    if (view == nullptr)
    {
        NetworkLog(kNetworkError, 0,
                   "Could't invoke RPC function '%s' because the networkView '%s' doesn't exist",
                   call.functionName, viewID.ToString().c_str());
        return;
    }
    // A sender that is not in the player list is treated like a disabled group. The mask keeps the
    // shift within 32 bits, so group 33 tests the same bit as group 1.
    const PlayerEntry* player = manager->FindPlayerEntry(call.sender);
    const int32_t group = view->GetGroup();
    if (player == nullptr || (player->enabledGroups & (1u << (group & 31))) == 0)
    {
        NetworkLog(kNetworkInfo, 0, "RPC %s is ignored since the group of the network view is disabled.",
                   call.functionName);
        return;
    }
    // Relaying comes before the local call, so a script that throws or destroys the view cannot
    // keep the call from the other players.
    manager->RelayRPC(call.functionName, static_cast<int32_t>(mode), viewID, group, call.remoteTimestamp,
                      call.sender, stream);
    if (view->GetGameObjectPtr() != nullptr)
        InvokeRPCOnGameObject(view->GetGameObject(), call.functionName, stream, call.sender, viewID,
                              call.remoteTimestamp, view);
}

bool InvokeRPCOnGameObject(GameObject& gameObject, const char* name, netkit::BitStream& stream,
                           const netkit::SystemAddress& sender, const NetworkViewID& viewID,
                           uint64_t remoteTimestamp, NetworkView* view)
{
    const uint32_t start = stream.GetReadOffset();
    // A script's call may change the component list: each index is checked
    // against the list as it stands.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAt(i) != PravikBehaviour::kClassID)
            continue;
        Component* component = gameObject.GetComponentAt(i);
        ScriptingMethodHandle method;
        const int found = component != nullptr ? FindRPCMethod(*component, name, method, view) : 0;
        // Zero means this script lacks the method, so the next one is tried. A negative result
        // ends the search at once, even if a later script has a fitting method.
        if (found == 0)
            continue;
        if (found < 0)
            return false;
        // A previous attempt may have read some arguments before it failed. Without this rewind
        // the next script would start in the middle of the payload.
        stream.SetReadOffset(start);
        // A failed call does not end the loop. The error below is therefore also logged when a
        // script has the method but its parameters did not match or it threw.
        if (InvokeRPCMethod(*static_cast<PravikBehaviour*>(component), method, stream, sender, viewID,
                            remoteTimestamp, view))
            return true;
    }
    NetworkLog(kNetworkError, view ? view->GetInstanceID() : 0,
               "RPC call failed because the function '%s' does not exist in any script attached to'%s'", name,
               gameObject.GetName());
    return false;
}

// The handle is written before the attribute is checked, so the caller may use it only when the
// result is 1.
int FindRPCMethod(Component& component, const char* name, ScriptingMethodHandle& method, NetworkView* view)
{
    const int32_t context = view ? view->GetInstanceID() : 0;
    if (!IsDerivedFrom(component.GetClassID(), PravikBehaviour::kClassID))
    {
        NetworkLog(kNetworkError, context, "RPC call failed because the observed object is not a script.");
        return -1;
    }
    auto& script = static_cast<PravikBehaviour&>(component);
    method = script.FindMethod(name);
    if (method)
    {
        // A remote peer chooses the name, so the attribute is what limits it to methods declared
        // for remote use. If the class table or its RPC class is absent, the attribute counts as
        // missing and the call is refused.
        ScriptingClassPtr rpc = HasEngineScriptingClassTable() ? GetEngineScriptingClassTable().rpc : nullptr;
        if (rpc != nullptr && ScriptingMethodHasAttribute(method.method, rpc))
            return 1;
        NetworkLog(
            kNetworkError, context,
            "RPC call failed because the function '%s' in '%s' does not have the RPC attribute. You need "
            "to add the RPC attribute in front of the function declaration",
            name, script.GetScriptClassName().c_str());
        return -1;
    }
    // A loaded script without the method is an ordinary miss. Without an instance the miss proves
    // nothing about the script, so it is reported as a failure.
    if (script.GetInstance() != nullptr)
        return 0;
    NetworkLog(kNetworkError, context,
               "RPC call failed because the script couldn't be loaded. The function was '%s'.", name);
    return -1;
}

// Walks the declared parameters in order, decodes each from the stream and adds it to the
// invocation. A read that fails inside the packer is noticed only after the loop, through IsOk, so
// the method is not entered with half-read packer values.
bool InvokeRPCMethod(PravikBehaviour& script, ScriptingMethodHandle method, netkit::BitStream& stream,
                     const netkit::SystemAddress& sender, const NetworkViewID& viewID,
                     uint64_t remoteTimestamp, NetworkView* view)
{
    const EngineScriptingClassTable& table = GetEngineScriptingClassTable();
    NetworkManager* manager = GetNetworkManagerPtr();
    StatePacker packer(stream, true);
    // The timestamp is divided by 1000, so 1500 reaches the script as 1.5. The sender is -1 when
    // there is no manager to look it up.
    ManagedMessageInfo info{static_cast<double>(remoteTimestamp) / 1000.0,
                            manager ? manager->PlayerIDForAddress(sender) : -1, viewID.levelPrefix,
                            viewID.m_ID, static_cast<int32_t>(viewID.m_Type)};
    // Struct arguments are added by address. The info and the arena are declared before the
    // invocation and so outlive it, which keeps those addresses valid during Invoke.
    ArgumentArena arena;
    ScriptingInvocation invocation(method);
    invocation.SetTarget(script.GetInstance());
    invocation.SetObjectInstanceIDContextForException(script.GetInstanceID());
    const int count = ScriptingMethodGetParamCount(method.method);
    // A method with too many parameters is a mismatch from the start, so the loop is skipped and
    // nothing is read.
    bool mismatch = count > ManagedCallArguments::kMaxArguments;
    for (int i = 0; i < count && !mismatch; ++i)
    {
        ScriptingTypePtr type = ScriptingMethodGetParamType(method.method, i);
        ScriptingClassPtr klass = ScriptingTypeGetClassOrElementClass(type);
        switch (ScriptingTypeGetTypeCode(type))
        {
        case pravik::kTypeBoolean:
        {
            bool value = false;
            packer.Serialize(value);
            invocation.AddBoolean(value);
            break;
        }
        case pravik::kTypeI4:
        {
            int32_t value = 0;
            packer.Serialize(value);
            invocation.AddInt(value);
            break;
        }
        case pravik::kTypeR4:
        {
            float value = 0.0f;
            packer.Serialize(value, 0.0f);
            invocation.AddFloat(value);
            break;
        }
        case pravik::kTypeString:
        {
            std::string text;
            // A string that fails to decode becomes a null argument and does not by itself set the
            // mismatch flag.
            if (netkit::StringCompressor::DecodeString(text, StatePacker::kMaxStringCharacters, stream))
                invocation.AddObject(reinterpret_cast<ScriptingObjectPtr>(
                    ScriptingNewStringFromBytes(text.data(), static_cast<uint32_t>(text.size()))));
            else
                invocation.AddObject(nullptr);
            break;
        }
        case pravik::kTypeValueType:
        {
            // The message info takes no bits from the payload: it is filled from the call itself,
            // so a method may declare it at any position without shifting the other arguments.
            if (klass == table.networkMessageInfo)
                invocation.AddStruct(&info);
            else if (klass == table.networkPlayer)
            {
                auto* value = static_cast<int32_t*>(arena.Allocate(4));
                *value = 0;
                packer.Serialize(*value);
                invocation.AddStruct(value);
            }
            else if (klass == table.networkViewID)
            {
                NetworkViewID id;
                packer.Serialize(id);
                // The ID is read in its packed form and then spread over three 32-bit words, the
                // layout the managed struct expects.
                auto* value = static_cast<uint32_t*>(arena.Allocate(12));
                value[0] = id.levelPrefix;
                value[1] = id.m_ID;
                value[2] = static_cast<uint32_t>(id.m_Type);
                invocation.AddStruct(value);
            }
            else if (klass == table.vector3)
            {
                auto* value = static_cast<Vector3f*>(arena.Allocate(sizeof(Vector3f)));
                *value = Vector3f(0, 0, 0);
                packer.Serialize(*value, 0.0f);
                invocation.AddStruct(value);
            }
            else if (klass == table.quaternion)
            {
                auto* value = static_cast<Quaternionf*>(arena.Allocate(sizeof(Quaternionf)));
                *value = Quaternionf(0, 0, 0, 1);
                packer.Serialize(*value, 0.0f);
                invocation.AddStruct(value);
            }
            else
                mismatch = true;
            break;
        }
        case pravik::kTypeSzArray:
        {
            const int32_t elementSize = ArrayElementSize(klass);
            int32_t length = 0;
            // The check below multiplies in 64 bits, since a large count times 16 bytes times 8
            // would overflow 32. For example, 100 vectors need 100 * 12 * 8 = 9600 unread bits. It
            // runs before the array is made, so a false count cannot cause a huge allocation.
            packer.Serialize(length);
            // The count comes from the peer: it must fit the bits that are left.
            if (elementSize == 0 || !packer.IsOk() || length < 0 ||
                uint64_t(length) * uint64_t(elementSize) * 8u > stream.GetNumberOfUnreadBits())
            {
                mismatch = true;
                break;
            }
            ScriptingArrayPtr array = ScriptingNewArray(klass, elementSize, static_cast<uint32_t>(length));
            if (array == nullptr)
            {
                mismatch = true;
                break;
            }
            // An empty array is passed as an empty array; it has no first element whose address
            // could be taken.
            if (length > 0)
                packer.Serialize(static_cast<uint8_t*>(ScriptingArrayElementPtr(array, 0, elementSize)),
                                 length * elementSize);
            invocation.AddArray(array);
            break;
        }
        default:
            mismatch = true;
            break;
        }
    }
    const char* methodName = ScriptingMethodGetName(method.method);
    if (mismatch || !packer.IsOk())
    {
        NetworkLog(kNetworkError, view ? view->GetInstanceID() : 0,
                   "Failed to invoke arriving RPC method because the parameters didn't match the function "
                   "declaration. '%s' of '%s'.",
                   methodName, script.GetScriptClassName().c_str());
        return false;
    }
    // Logging is turned off in the invocation because the exception is logged below with the
    // script's instance ID, and would otherwise be reported twice.
    invocation.SetLogException(false);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr returned = invocation.Invoke(&exception);
    if (exception != nullptr)
    {
        LogScriptingException(exception, script.GetInstanceID());
        return false;
    }
    // A returned object may be the start of a coroutine, so it is handed to the script together
    // with the method it came from.
    if (returned != nullptr)
        script.StartCoroutineFromReturnValue(method, returned);
    return true;
}
