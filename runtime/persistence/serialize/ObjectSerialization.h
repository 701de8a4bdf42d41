#pragma once

#include <cstdint>

class Object;
class TypeTree;

// The current layout of an object's class: its fields under a root "Base" whose
// type name is the class name; byte offsets are set for fields that lie inside
// the object.
void GenerateTypeTree(Object& object, TypeTree& tree, uint32_t flags);

// The class name an object's fields are rooted under ("" when unregistered).
const char* GetSerializedClassName(const Object& object);
