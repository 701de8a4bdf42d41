#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"

// Triangle strips of 16-bit indices to triangle lists. A window of three
// consecutive indices is a triangle unless two are equal (the strip's joins);
// every odd window is written with its first two indices swapped so that all
// triangles keep the strip's winding. Parity counts degenerate windows too.

int32_t CountTrianglesInStrip(const uint16_t* strip, int32_t count);
// out holds 3 * CountTrianglesInStrip indices.
void StripToTriangles(const uint16_t* strip, int32_t count, uint16_t* out);
void StripToTriangles32(const uint16_t* strip, int32_t count, uint32_t* out);
void AppendStripAsTriangles(const uint16_t* strip, int32_t count, dynamic_array<uint32_t>& triangles);
