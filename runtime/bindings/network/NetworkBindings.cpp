/*
 * Carries calls from the managed networking classes to the global network manager, or to the
 * packer that a managed stream holds. The natives are listed in five tables, which
 * AddNetworkBindingTables registers once when the start-up row's function is run. Natives that
 * need the manager fetch it on every call and give a fixed answer when there is none, while the
 * stream natives go through Packer, which raises instead. View identities are converted by
 * ToNative and ToManaged on the way in and out. A stream native serves both directions: the
 * packer's mode decides whether the caller's value is sent or replaced.
 */
#include "runtime/bindings/network/NetworkBindings.h"

#include <cstdio>
#include <iterator>
#include <string>

#include "runtime/foundation/math/Quaternionf.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/network/multiplayer/LocalAddress.h"
#include "runtime/network/multiplayer/NetworkManager.h"
#include "runtime/network/multiplayer/NetworkView.h"
#include "runtime/network/multiplayer/StatePacker.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingBindingTable.h"
#include "runtime/scripting/ScriptingWrappers.h"

namespace
{
// Fields are matched by position, so the order must follow the native type's. The type is signed
// on the managed side, and braces refuse an implicit signed to unsigned conversion, hence the
// cast.
NetworkViewID ToNative(const ManagedNetworkViewID& id)
{
    return NetworkViewID{id.levelPrefix, id.id, static_cast<uint32_t>(id.type)};
}

// The reverse of ToNative, used when an identity has been read from a stream; both must change
// together if a field is added.
ManagedNetworkViewID ToManaged(const NetworkViewID& id)
{
    return ManagedNetworkViewID{id.levelPrefix, id.m_ID, static_cast<int32_t>(id.m_Type)};
}

// The length is passed along with the bytes, so the text does not depend on a terminating zero and
// an empty string is simply zero bytes long.
ScriptingStringPtr Text(const std::string& text)
{
    return ScriptingNewStringFromBytes(text.data(), static_cast<uint32_t>(text.size()));
}

// The stream's packer; a stream without one (its message is over) raises.
StatePacker& Packer(ScriptingObjectPtr self)
{
    // The slot is the place that holds the packer's address, not the packer itself. That is why
    // there are two pointers to test: the slot, and what it contains.
    void** slot = self != nullptr ? ManagedBitStreamPacker(self) : nullptr;
    if (slot == nullptr || *slot == nullptr)
        ScriptingRaiseNullException("CHECK_PTR");
    // Reached only with a live pointer, as the raise above does not return here; callers can use
    // the reference without a test of their own.
    return *static_cast<StatePacker*>(*slot);
}

// Each entry needs a function named class, underscore, method, with the signature the header
// declares. A native left out of its table is not registered, even though it compiles.
const ScriptingBindingEntry kNetworkPlayerBindings[] = {
    TAVRO_BINDING(NetworkPlayer, Internal_GetIPAddress),
    TAVRO_BINDING(NetworkPlayer, Internal_GetPort),
    TAVRO_BINDING(NetworkPlayer, Internal_GetExternalIP),
    TAVRO_BINDING(NetworkPlayer, Internal_GetExternalPort),
    TAVRO_BINDING(NetworkPlayer, Internal_GetLocalIP),
    TAVRO_BINDING(NetworkPlayer, Internal_GetLocalPort),
    TAVRO_BINDING(NetworkPlayer, Internal_GetPlayerIndex),
    TAVRO_BINDING(NetworkPlayer, Internal_GetGUID),
    TAVRO_BINDING(NetworkPlayer, Internal_GetLocalGUID),
};

const ScriptingBindingEntry kNetworkViewIDBindings[] = {
    TAVRO_BINDING(NetworkViewID, INTERNAL_get_unassigned),
    TAVRO_BINDING(NetworkViewID, INTERNAL_CALL_Internal_IsMine),
    TAVRO_BINDING(NetworkViewID, INTERNAL_CALL_Internal_GetOwner),
    TAVRO_BINDING(NetworkViewID, INTERNAL_CALL_Internal_GetString),
    TAVRO_BINDING(NetworkViewID, INTERNAL_CALL_Internal_Compare),
};

const ScriptingBindingEntry kNetworkViewBindings[] = {
    TAVRO_BINDING(NetworkView, INTERNAL_CALL_Find),
};

const ScriptingBindingEntry kBitStreamBindings[] = {
    TAVRO_BINDING(BitStream, Serializeb),
    TAVRO_BINDING(BitStream, Serializec),
    TAVRO_BINDING(BitStream, Serializes),
    TAVRO_BINDING(BitStream, Serializei),
    TAVRO_BINDING(BitStream, Serializef),
    TAVRO_BINDING(BitStream, INTERNAL_CALL_Serializeq),
    TAVRO_BINDING(BitStream, INTERNAL_CALL_Serializev),
    TAVRO_BINDING(BitStream, INTERNAL_CALL_Serializen),
    TAVRO_BINDING(BitStream, get_isReading),
    TAVRO_BINDING(BitStream, get_isWriting),
    TAVRO_BINDING(BitStream, Serialize),
};

const ScriptingBindingEntry kNetworkMessageInfoBindings[] = {
    TAVRO_BINDING(NetworkMessageInfo, NullNetworkView),
};

ScriptingBindingTable GetNetworkPlayerBindings()
{
    // The count comes from the array itself, nine entries here, so adding a native means adding
    // one line to the table and nothing else.
    return {kNetworkPlayerBindings, int(std::size(kNetworkPlayerBindings))};
}
ScriptingBindingTable GetNetworkViewIDBindings()
{
    return {kNetworkViewIDBindings, int(std::size(kNetworkViewIDBindings))};
}
ScriptingBindingTable GetNetworkViewBindings()
{
    return {kNetworkViewBindings, int(std::size(kNetworkViewBindings))};
}
ScriptingBindingTable GetBitStreamBindings()
{
    return {kBitStreamBindings, int(std::size(kBitStreamBindings))};
}
ScriptingBindingTable GetNetworkMessageInfoBindings()
{
    return {kNetworkMessageInfoBindings, int(std::size(kNetworkMessageInfoBindings))};
}

// A new table takes effect only once its getter is listed here, since this array is all that
// AddNetworkBindingTables passes on.
const ScriptingBindingTableGetter kBindingTables[] = {&GetNetworkPlayerBindings, &GetNetworkViewIDBindings,
                                                      &GetNetworkViewBindings, &GetBitStreamBindings,
                                                      &GetNetworkMessageInfoBindings};
} // namespace

void AddNetworkBindingTables()
{
    // Kept across calls, so a second call returns before it can add the same tables again.
    static bool s_Added = false;
    if (s_Added)
        return;
    s_Added = true;
    AddScriptingBindingTables(kBindingTables, static_cast<int>(std::size(kBindingTables)));
}

// ---- NetworkPlayer: answers of the manager in its global slot; without one,
// those of a player no one has.

ScriptingStringPtr NetworkPlayer_Internal_GetIPAddress(int32_t index)
{
    const NetworkManager* manager = GetNetworkManagerPtr();
    // Both arms must be std::string for the conditional to compile. Without a manager the managed
    // side gets an empty string, not a null one.
    return Text(manager ? manager->GetPlayerIP(index) : std::string());
}

int32_t NetworkPlayer_Internal_GetPort(int32_t index)
{
    const NetworkManager* manager = GetNetworkManagerPtr();
    return manager ? manager->GetPlayerPort(index) : 0;
}

ScriptingStringPtr NetworkPlayer_Internal_GetExternalIP()
{
    const NetworkManager* manager = GetNetworkManagerPtr();
    // Here the answer without a manager is the text of a default-constructed address, unlike the
    // player address above, which falls back to an empty string.
    return Text(manager ? manager->GetExternalIP() : netkit::SystemAddress().ToString(false));
}

int32_t NetworkPlayer_Internal_GetExternalPort()
{
    const NetworkManager* manager = GetNetworkManagerPtr();
    return manager ? manager->GetExternalPort() : 0;
}

ScriptingStringPtr NetworkPlayer_Internal_GetLocalIP()
{
    // The one address that does not come from the manager, so it is answered the same way whether
    // or not networking is set up.
    return Text(GetLocalIP());
}

int32_t NetworkPlayer_Internal_GetLocalPort()
{
    const NetworkManager* manager = GetNetworkManagerPtr();
    return manager ? manager->GetLocalPort() : 0;
}

int32_t NetworkPlayer_Internal_GetPlayerIndex()
{
    const NetworkManager* manager = GetNetworkManagerPtr();
    // The same -1 that Internal_GetOwner gives without a manager, so the two answers agree in that
    // case.
    return manager ? manager->GetPlayerID() : -1;
}

ScriptingStringPtr NetworkPlayer_Internal_GetGUID(int32_t index)
{
    const NetworkManager* manager = GetNetworkManagerPtr();
    // The fallback is the text "0", not an empty string; the local GUID below uses the same one,
    // so the two compare equal without a manager.
    return Text(manager ? manager->GetPlayerGUID(index) : std::string("0"));
}

ScriptingStringPtr NetworkPlayer_Internal_GetLocalGUID()
{
    const NetworkManager* manager = GetNetworkManagerPtr();
    return Text(manager ? manager->GetLocalGUID() : std::string("0"));
}

// ---- NetworkViewID

void NetworkViewID_INTERNAL_get_unassigned(ManagedNetworkViewID* out)
{
    *out = ManagedNetworkViewID{0, 0, 0};
}

bool NetworkViewID_INTERNAL_CALL_Internal_IsMine(const ManagedNetworkViewID* id)
{
    const NetworkManager* manager = GetNetworkManagerPtr();
    // With no manager the answer is false and the identity is not even converted.
    return manager && manager->WasViewIDAllocatedByMe(ToNative(*id));
}

// The owner goes out through the pointer, which is written on both paths, so the caller need not
// set it first.
void NetworkViewID_INTERNAL_CALL_Internal_GetOwner(const ManagedNetworkViewID* id, int32_t* player)
{
    const NetworkManager* manager = GetNetworkManagerPtr();
    *player = manager ? manager->ViewIDOwner(ToNative(*id)) : -1;
}

ScriptingStringPtr NetworkViewID_INTERNAL_CALL_Internal_GetString(const ManagedNetworkViewID* id)
{
    // Ample room: two ten-digit numbers make the longer form 44 characters plus the terminating
    // zero.
    char text[128];
    // Only type 1 shows its level prefix. Number 7 with prefix 2 gives "SceneID: 7 Level Prefix:
    // 2" for type 1 and "AllocatedID: 7" for type 0, so this text is not a unique key;
    // Internal_Compare looks at all three fields.
    if (id->type == 1)
        std::snprintf(text, sizeof(text), "SceneID: %u Level Prefix: %u", id->id, id->levelPrefix);
    else
        std::snprintf(text, sizeof(text), "AllocatedID: %u", id->id);
    return ScriptingNewString(text);
}

bool NetworkViewID_INTERNAL_CALL_Internal_Compare(const ManagedNetworkViewID* a,
                                                  const ManagedNetworkViewID* b)
{
    return a->levelPrefix == b->levelPrefix && a->id == b->id && a->type == b->type;
}

// ---- NetworkView

ScriptingObjectPtr NetworkView_INTERNAL_CALL_Find(const ManagedNetworkViewID* id)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    // No manager and no view with this identity end alike, in the null object below.
    NetworkView* view = manager ? manager->ViewIDToNetworkView(ToNative(*id)) : nullptr;
    return view ? ScriptingWrapperForObject(view) : ScriptingNullObject();
}

// ---- BitStream

void BitStream_Serializeb(ScriptingObjectPtr self, int32_t* value)
{
    StatePacker& packer = Packer(self);
    // Any non-zero value counts as true, and the write back happens in both directions, so a 5
    // that is sent comes back to the caller as 1.
    bool flag = *value != 0;
    packer.Serialize(flag);
    *value = flag ? 1 : 0;
}

void BitStream_Serializec(ScriptingObjectPtr self, char16_t* value)
{
    StatePacker& packer = Packer(self);
    // Only the low byte travels; the high byte of a UTF-16 unit is not sent.
    char byte = static_cast<char>(*value & 0xFF);
    packer.Serialize(byte);
    // The caller's high byte is kept: 0x0141 receiving 0x42 becomes 0x0142. The cast to uint8_t
    // matters where char is signed, as a byte of 0xE9 would otherwise extend to 0xFFE9 and
    // overwrite the high half.
    if (packer.IsReading())
        *value = static_cast<char16_t>((*value & 0xFF00) | static_cast<uint8_t>(byte));
}

void BitStream_Serializes(ScriptingObjectPtr self, int16_t* value)
{
    // The caller's variable is passed directly, and its type picks the packer's overload; changing
    // int16_t here would change what is put on the stream.
    Packer(self).Serialize(*value);
}

void BitStream_Serializei(ScriptingObjectPtr self, int32_t* value)
{
    Packer(self).Serialize(*value);
}

void BitStream_Serializef(ScriptingObjectPtr self, float* value, float maxDelta)
{
    Packer(self).Serialize(*value, maxDelta);
}

void BitStream_INTERNAL_CALL_Serializeq(ScriptingObjectPtr self, Quaternionf* value, float maxDelta)
{
    StatePacker& packer = Packer(self);
    // The order x, y, z, w is the format, as nothing in this code labels the components. Sending
    // and receiving share these lines and so stay in step; maxDelta applies to each component
    // separately.
    packer.Serialize(value->x, maxDelta);
    packer.Serialize(value->y, maxDelta);
    packer.Serialize(value->z, maxDelta);
    packer.Serialize(value->w, maxDelta);
}

void BitStream_INTERNAL_CALL_Serializev(ScriptingObjectPtr self, Vector3f* value, float maxDelta)
{
    StatePacker& packer = Packer(self);
    packer.Serialize(value->x, maxDelta);
    packer.Serialize(value->y, maxDelta);
    packer.Serialize(value->z, maxDelta);
}

void BitStream_INTERNAL_CALL_Serializen(ScriptingObjectPtr self, ManagedNetworkViewID* value)
{
    StatePacker& packer = Packer(self);
    NetworkViewID id = ToNative(*value);
    packer.Serialize(id);
    // Copied back only when reading, so sending leaves the caller's identity untouched.
    if (packer.IsReading())
        *value = ToManaged(id);
}

bool BitStream_get_isReading(ScriptingObjectPtr self)
{
    return Packer(self).IsReading();
}

bool BitStream_get_isWriting(ScriptingObjectPtr self)
{
    return !Packer(self).IsReading();
}

void BitStream_Serialize(ScriptingObjectPtr self, ScriptingStringPtr* value)
{
    StatePacker& packer = Packer(self);
    std::string text;
    // The managed string is converted only when it will be sent; when reading, its old content
    // plays no part and text starts empty.
    if (!packer.IsReading())
    {
        const EngineString utf8 = ScriptingStringToUTF8(value);
        text.assign(utf8.c_str(), utf8.size());
    }
    packer.Serialize(text);
    // A string that was read is a new managed object, stored through the caller's reference. When
    // writing, the reference keeps its original string.
    if (packer.IsReading())
        ScriptingStoreStringRef(value, Text(text));
}

// ---- NetworkMessageInfo

ScriptingObjectPtr NetworkMessageInfo_NullNetworkView()
{
    // The class is looked up so that a missing wrapper class shows here too.
    ScriptingClassIDToScriptingClass(NetworkView::kClassID);
    // The lookup's result is dropped; the answer is the null object in every case.
    return ScriptingNullObject();
}

// The row only carries the function's address; building it registers nothing by itself.
EngineLibraryStartUp NetworkBindingsStartUp()
{
    return EngineLibraryStartUp{EngineLibrary::kNetworkBindings, nullptr, &AddNetworkBindingTables};
}
