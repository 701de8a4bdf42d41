#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/Quaternionf.h"
#include "runtime/foundation/math/Vector3f.h"

class Object;
class Component;
class GameObject;

// Deep copies of engine objects. A component or game object takes its whole
// game object and transform hierarchy along; any other object is copied
// alone. The copies are produced empty under the global object mutex (no
// other thread sees half a hierarchy), each source's data goes through a
// block memory stream into its copy, references between the sources are
// redirected to the copies, and only then are the copies woken (mode 4).

// Pairs {source instance ID, clone instance ID}, sorted by source before use.
struct ClonePair
{
    int32_t source;
    int32_t clone;
};
using CloneRemapTable = dynamic_array<ClonePair>;

// Copy, rename ("(Clone)" appended), awake.
Object* DuplicateObject(Object* source);
// Copy, rename, place in world space, awake.
Object* InstantiateObject(Object* source, const Vector3f& position, const Quaternionf& rotation);
// The copy steps alone: produces the copies, copies their data and returns the
// copy of the source (null for null).
Object* CloneObjectImpl(Object* source, CloneRemapTable& table);
void AwakeClonedObjects(CloneRemapTable& table);

Component* DynamicCastToComponent(Object* object);
GameObject* DynamicCastToGameObject(Object* object);
