#pragma once

#include "runtime/foundation/math/Vector3f.h"

// The weights (u, v, w) of the corners A, B and C for the point P, in the
// coordinate plane in which the triangle has the largest area (P need not lie
// in the triangle's plane). A degenerate triangle, whose area is 0 in every
// plane, gives a third to each corner rather than weights that are not
// numbers.
void CalculateBarycentricCoordinates(const Vector3f triangle[3], const Vector3f& point, float weights[3]);
