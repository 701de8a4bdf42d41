#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"

class Object;

// Makes the destination's serialized state equal to the source's (same class):
// the source is written into a buffer and the buffer read into the destination,
// which then gets OnLoaded with the copied mode. References travel as instance
// IDs, so the copy refers to the same objects.
void CopySerialized(Object& source, Object& destination);

// Replaces bytes with the object's binary form.
bool WriteObjectToVector(Object& object, dynamic_array<uint8_t>& bytes, uint32_t flags);
// Reads the binary form into the object, under the object's memory label.
bool ReadObjectFromVector(Object& object, const dynamic_array<uint8_t>& bytes, uint32_t flags);
