/*
 * Declares the functions behind the managed networking classes and the plain struct in which a
 * view identity crosses the boundary. Identities are passed by pointer, as input, as output or as
 * both. The stream functions take one value pointer that supplies the value when writing and
 * receives it when reading.
 */
#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"
// The natives of the managed legacy networking values: NetworkPlayer,
// NetworkViewID, NetworkView, BitStream and NetworkMessageInfo.
#include <cstdint>

#include "runtime/scripting/ScriptingTypes.h"

struct Quaternionf;
struct Vector3f;

// A view identity as managed code lays it out.
struct ManagedNetworkViewID
{
    // The order and widths of these three fields are a contract with managed code, and the
    // conversions in the source file also rely on the order.
    uint32_t levelPrefix;
    uint32_t id;
    // Internal_GetString treats 1 as a scene identity and any other value as an allocated one.
    int32_t type;
};

// The network natives' row of the start-up order: it adds their tables.
EngineLibraryStartUp NetworkBindingsStartUp();
// Can be called again without effect; only the first call adds the tables.
void AddNetworkBindingTables();

ScriptingStringPtr NetworkPlayer_Internal_GetIPAddress(int32_t index);
int32_t NetworkPlayer_Internal_GetPort(int32_t index);
ScriptingStringPtr NetworkPlayer_Internal_GetExternalIP();
int32_t NetworkPlayer_Internal_GetExternalPort();
ScriptingStringPtr NetworkPlayer_Internal_GetLocalIP();
int32_t NetworkPlayer_Internal_GetLocalPort();
int32_t NetworkPlayer_Internal_GetPlayerIndex();
ScriptingStringPtr NetworkPlayer_Internal_GetGUID(int32_t index);
ScriptingStringPtr NetworkPlayer_Internal_GetLocalGUID();

void NetworkViewID_INTERNAL_get_unassigned(ManagedNetworkViewID* out);
// Answers false when there is no network manager.
bool NetworkViewID_INTERNAL_CALL_Internal_IsMine(const ManagedNetworkViewID* id);
void NetworkViewID_INTERNAL_CALL_Internal_GetOwner(const ManagedNetworkViewID* id, int32_t* player);
ScriptingStringPtr NetworkViewID_INTERNAL_CALL_Internal_GetString(const ManagedNetworkViewID* id);
bool NetworkViewID_INTERNAL_CALL_Internal_Compare(const ManagedNetworkViewID* a,
                                                  const ManagedNetworkViewID* b);

// Gives the null object when there is no manager or no matching view.
ScriptingObjectPtr NetworkView_INTERNAL_CALL_Find(const ManagedNetworkViewID* id);

// A managed bool held in 32 bits; it is set to exactly 0 or 1 by the call, in both directions.
void BitStream_Serializeb(ScriptingObjectPtr self, int32_t* value);
// Transfers the low byte only.
void BitStream_Serializec(ScriptingObjectPtr self, char16_t* value);
void BitStream_Serializes(ScriptingObjectPtr self, int16_t* value);
void BitStream_Serializei(ScriptingObjectPtr self, int32_t* value);
void BitStream_Serializef(ScriptingObjectPtr self, float* value, float maxDelta);
void BitStream_INTERNAL_CALL_Serializeq(ScriptingObjectPtr self, Quaternionf* value, float maxDelta);
void BitStream_INTERNAL_CALL_Serializev(ScriptingObjectPtr self, Vector3f* value, float maxDelta);
void BitStream_INTERNAL_CALL_Serializen(ScriptingObjectPtr self, ManagedNetworkViewID* value);
bool BitStream_get_isReading(ScriptingObjectPtr self);
bool BitStream_get_isWriting(ScriptingObjectPtr self);
void BitStream_Serialize(ScriptingObjectPtr self, ScriptingStringPtr* value);

ScriptingObjectPtr NetworkMessageInfo_NullNetworkView();
