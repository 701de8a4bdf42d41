#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/Vector3f.h"

// Welding of duplicate vertices before a collision mesh is built.

// Merges vertices of equal position: remap gets, for every vertex, the kept
// vertex it became; the positions shrink to the kept ones and every index is
// replaced through remap. False when no vertex was a duplicate (remap is
// filled, nothing else changes), and false after a report when an index
// names no position (nothing changes).
bool WeldVertices(dynamic_array<Vector3f>& positions, dynamic_array<uint16_t>& indices,
                  dynamic_array<uint16_t>& remap);
