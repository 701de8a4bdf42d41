#pragma once

#include <cstdint>

#include "runtime/scripting/ScriptingTypes.h"

class Object;

// The tie of an engine object and its one managed wrapper. While tied, the
// object holds a strong handle of the wrapper and the wrapper holds the
// object's address and instance ID; destroying the object leaves the wrapper
// with a null address and its instance ID (managed hash codes and equality
// keep reading it). A script behaviour is never given a
// plain wrapper: its managed counterpart is its script instance.
//
// The loading thread may ask for wrappers while it builds objects: the tie is
// made under the global object mutex and re-checked inside it.

// The object's wrapper, made and tied on first request; null for null, for a
// script behaviour without instance and for classes without a managed class.
ScriptingObjectPtr ScriptingWrapperForObject(Object* object);
// Ties a wrapper that managed code made to the object. When another wrapper
// got there first, that one is returned and this one stays untied.
ScriptingObjectPtr ScriptingTieWrapper(ScriptingObjectPtr wrapper, Object* object);
// 0 gives null; persistent objects are loaded on demand.
ScriptingObjectPtr ScriptingWrapperForInstanceID(int32_t instanceID);

// The managed class of an engine class ID (or of its nearest base with one).
ScriptingClassPtr ScriptingClassIDToScriptingClass(int32_t classID);
// The engine class a managed class stands for, -1 for none. The managed
// ScriptableObject counts as PravikBehaviour, and a script class that happens
// to carry an engine class's name is no engine class.
int32_t ScriptingClassToClassID(ScriptingClassPtr klass);

// The managed object of an instance ID as the script-field readers see it:
// with flag bit 0x800000 from the instance-ID map under the global object
// mutex, otherwise loaded like any persistent pointer. 0 gives null.
ScriptingObjectPtr ScriptingObjectForInstanceID(int32_t instanceID, uint32_t flags);

// Stores the managed object of an instance ID into a reference slot (a field
// or an array element) as the script-field readers do. On the loading thread
// an object of the same load that is not read yet (stored after the object
// being read) has no managed object: it is produced so that the load reads
// it, the slot stays null for now and is filled by
// ResolveDeferredScriptReferences once every object of the load is read.
void StoreScriptReference(void* slot, int32_t instanceID, uint32_t flags);
// Fills the slots of the deferred references from the objects read since;
// a reference whose object never came stays null. The persistent manager
// calls it when its reads are done.
void ResolveDeferredScriptReferences();
