/*
 * Turns a light's cascades and the camera's shadow distance into the built-in values receivers
 * read. Slot indices are looked up by name once, and SetupShadowShaderParams writes through them
 * into the caller's value block. The fade values take two steps: GetShadowFadeCenterAndType yields
 * a distance and a radius, from which ComputeShadowFadeParams builds a linear ramp.
 */
#include "runtime/graphics/shadows/ShadowShaderParams.h"

#include <cmath>
#include <limits>

#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/Vector4f.h"
#include "runtime/gfxdevice/BuiltinShaderParams.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/shadows/ShadowCasterCulling.h"
#include "runtime/persistence/blobs/ShaderKeywordMap.h"
#include "runtime/shaders/ShaderKeywords.h"

namespace
{
// Keeps the scales finite for a degenerate (zero) cascade matrix.
constexpr float kScaleEpsilon = 1e-6f;
// Share of the shadow distance, not of the sphere radius, that the fade covers: a distance of 50
// gives a fade 10 units long.
constexpr float kFadeShare = 0.2f;

// An index of -1 means no slot, and the writes to it are skipped.
struct ShadowParamIndices
{
    int worldToShadow[4] = {-1, -1, -1, -1};
    int splitsNear = -1;
    int splitsFar = -1;
    int splitSpheres[4] = {-1, -1, -1, -1};
    int splitSqRadii = -1;
    int cascadeScales = -1;
};

const ShadowParamIndices& Indices()
{
    static const ShadowParamIndices indices = []
    {
        ShadowParamIndices out;
        const char* const matrices[4] = {"_World2Shadow", "_World2Shadow1", "_World2Shadow2",
                                         "_World2Shadow3"};
        const char* const spheres[4] = {"tavro_ShadowSplitSpheres0", "tavro_ShadowSplitSpheres1",
                                        "tavro_ShadowSplitSpheres2", "tavro_ShadowSplitSpheres3"};
        for (int i = 0; i < 4; ++i)
        {
            FindBuiltinMatrix(matrices[i], &out.worldToShadow[i]);
            FindBuiltinVector(spheres[i], &out.splitSpheres[i]);
        }
        FindBuiltinVector("_LightSplitsNear", &out.splitsNear);
        FindBuiltinVector("_LightSplitsFar", &out.splitsFar);
        FindBuiltinVector("tavro_ShadowSplitSqRadii", &out.splitSqRadii);
        FindBuiltinVector("tavro_ShadowCascadeScales", &out.cascadeScales);
        return out;
    }();
    return indices;
}

void SetVector(BuiltinShaderParamValues& values, int index, const Vector4f& value)
{
    if (index >= 0)
        values.GetVector(index) = value;
}

// Towards where the camera looks (zero for a degenerate transform).
Vector3f CameraViewDirection(const Camera& camera)
{
    // The camera looks down its negative Z axis, hence the sign; dividing by the length also
    // removes any scale in the transform.
    const Vector3f axis = camera.GetCameraToWorldMatrix().GetAxisZ();
    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    return length > 0.0f ? axis * (-1.0f / length) : Vector3f(0, 0, 0);
}

// How far one unit along world X moves in shadow space, taken as the cascade's scale.
float FirstColumnLength(const Matrix4x4f& m)
{
    const float x = m.Get(0, 0), y = m.Get(1, 0), z = m.Get(2, 0);
    return std::sqrt(x * x + y * y + z * z) + kScaleEpsilon;
}
} // namespace

void SetupShadowShaderParams(BuiltinShaderParamValues& values, const Matrix4x4f worldToShadow[4],
                             int cascadeCount, const float splitDistances[5], const Vector4f splitSpheres[4],
                             ShaderKeywordSet& keywords)
{
    const ShadowParamIndices& indices = Indices();
    for (int i = 1; i < 4; ++i)
        if (indices.worldToShadow[i] >= 0)
            values.GetMatrix(indices.worldToShadow[i]) = worldToShadow[i];
    // Both vectors come from the same five distances, shifted by one: 0, 10, 20, 40, 80 give near
    // (0, 10, 20, 40) and far (10, 20, 40, 80).
    SetVector(values, indices.splitsNear,
              Vector4f(splitDistances[0], splitDistances[1], splitDistances[2], splitDistances[3]));
    SetVector(values, indices.splitsFar,
              Vector4f(splitDistances[1], splitDistances[2], splitDistances[3], splitDistances[4]));
    for (int i = 0; i < 4; ++i)
        SetVector(values, indices.splitSpheres[i], splitSpheres[i]);
    SetVector(values, indices.splitSqRadii,
              Vector4f(splitSpheres[0].w, splitSpheres[1].w, splitSpheres[2].w, splitSpheres[3].w));
    // Cascade 0's matrix is not written above but must be valid, as the scales are relative to it:
    // column lengths of 0.1 and 0.05 give cascade 1 a scale of about 2.
    const float first = FirstColumnLength(worldToShadow[0]);
    SetVector(values, indices.cascadeScales,
              Vector4f(1.0f, first / FirstColumnLength(worldToShadow[1]),
                       first / FirstColumnLength(worldToShadow[2]),
                       first / FirstColumnLength(worldToShadow[3])));
    // Both branches set the keyword's state, so one left enabled in the caller's set does not
    // carry over to a map with several cascades.
    if (cascadeCount < 2)
        keywords.Enable(kKeywordShadowsSingleCascade);
    else
        keywords.Disable(kKeywordShadowsSingleCascade);
}

void GetShadowFadeCenterAndType(const Camera& camera, Vector4f& out, float& distance, float& radius)
{
    float farPlane = 0.0f;
    distance = camera.GetShadowDistance(farPlane);
    radius = distance;
    Vector3f center = camera.GetCameraPosition();
    const Vector3f viewDirection = CameraViewDirection(camera);
    const bool sphere = CalculateStableFitCullSphere(camera, viewDirection, distance, center, radius);
    out = Vector4f(center.x, center.y, center.z, sphere ? 1.0f : 0.0f);
}

void ComputeShadowFadeParams(const Camera& camera, Vector4f& out, float strength, float distance,
                             float radius)
{
    out.x = 1.0f - strength;
    if (radius > 0.0f)
    {
        // With distance 50 and radius 50 the fade starts at 40, so z is 0.1 and w is -4: z * d + w
        // runs from 0 at 40 to 1 at 50. A radius of 30 moves the start to 20 and keeps the length.
        const float fadeStart = radius - kFadeShare * distance;
        out.y = camera.GetFar() / distance;
        out.z = 1.0f / (radius - fadeStart);
        out.w = -fadeStart * out.z;
        return;
    }
    // With z 0 and w 1 the ramp is 1 at any finite distance.
    out.y = std::numeric_limits<float>::infinity();
    out.z = 0.0f;
    out.w = 1.0f;
}
