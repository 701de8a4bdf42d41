#pragma once

#include "runtime/foundation/math/Quaternionf.h"
#include "runtime/foundation/math/Vector3f.h"

// The data of "OnAnimatorMoveBuiltin": the root motion an animator applies
// this frame. A receiver that moves the body itself sets consumed, and the
// animator then leaves the transform alone.
struct AnimatorMoveData
{
    Vector3f deltaPosition;
    Quaternionf rotation;    // normalized; the identity when no root rotation applies
    float gravityWeight = 0; // 0..1: how much of gravity still acts
    bool consumed = false;
};
