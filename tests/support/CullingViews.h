#pragma once

#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/graphics/culling/CullingGeometry.h"

// The culling planes of a camera at the origin looking along +z (vertical
// field of view 60, aspect 1, near 0.3, far 100), in their four-lane form.
inline SceneCullingParameters ViewAlongZ()
{
    SceneCullingParameters parameters;
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1, 1, -1));
    Plane planes[6];
    ExtractProjectionPlanes(projection * flip, planes);
    SetCullingPlanes(parameters, planes, 6);
    return parameters;
}
