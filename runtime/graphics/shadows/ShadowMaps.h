#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/jobs/JobTypes.h"
#include "runtime/foundation/math/AABB.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/foundation/math/Vector4f.h"
#include "runtime/foundation/utility/ThreadSharedObject.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/graphics/renderers/BaseRenderer.h"
#include "runtime/graphics/shadows/ShadowMapSizing.h"
#include "runtime/shaders/PassApplyContext.h"

class RenderTexture;
class Shader;
class SharedMaterialData;
namespace Tintforge
{
class Pass;
}

// A light's shadow map from the casters culling found to its matrices: the
// main thread prepares it (nodes, size, format), a job places the light's
// views per cascade, cube face or spot cone, and the caster drawing and the
// receivers read the result.

// One caster's node with the range of its material entries.
struct ShadowCasterPart
{
    int32_t nodeIndex = -1;
    const AABB* worldBounds = nullptr;
    float lodFade = 0.0f;
    int32_t cascadeMask = 1;
    int32_t firstEntry = 0;
    int32_t endEntry = 0;
};

// One material of a caster with the subshader and caster pass it draws with.
struct ShadowCasterMaterial
{
    int32_t subsetIndex = 0;
    int32_t subShader = 0;
    Shader* shader = nullptr;
    SharedMaterialData* data = nullptr;
    Tintforge::Pass* pass = nullptr;
    int32_t passIndex = 0;
};

struct ShadowCascade
{
    bool valid = false;
    Matrix4x4f lightToWorld = Matrix4x4f::identity;
    Matrix4x4f view = Matrix4x4f::identity;
    Matrix4x4f projection = Matrix4x4f::identity;
    Matrix4x4f viewProjection = Matrix4x4f::identity;
    Matrix4x4f worldToShadow = Matrix4x4f::identity;
    Vector3f sphereCenter;
    float sphereRadius = 0.0f;
    // World units per texel.
    float texelSizeX = 0.0f;
    float texelSizeY = 0.0f;
    float nearDepth = 0.0f;
    float farDepth = 0.0f;
    float orthoNear = 0.0f;
    float orthoFar = 0.0f;
};

// What the camera and quality level give the setup job, read on the main
// thread.
struct ShadowViewSettings
{
    float cameraNear = 0.3f;
    float cameraFar = 1000.0f;
    float fieldOfView = 60.0f;
    float aspect = 1.0f;
    bool orthographic = false;
    Matrix4x4f cameraToWorld = Matrix4x4f::identity;
    // 0 close fit, 1 stable fit.
    int32_t projection = 1;
    float nearPlaneOffset = 2.0f;
    float forwardOffsetFactor = 0.4f;
};

// Everything one light's shadow map needs from its preparation to its
// drawing; counted (starts at 1), released by the render loop that drew it.
class ShadowMapJobHeader : public ThreadSharedObject
{
public:
    ShadowMapJobHeader(const CullResults& results, const VisibleLight& light,
                       const MinMaxAABB& receiverBounds);
    ~ShadowMapJobHeader() override;

    // ---- inputs
    const CullResults* cullResults;
    VisibleLight light;
    ShadowCullData cullData;
    MinMaxAABB receiverBounds;
    ShadowViewSettings view;

    // ---- the map
    int32_t width = 0;
    int32_t height = 0;
    bool cube = false;
    int32_t resolutionShift = 0;
    int32_t format = 3;

    MinMaxAABB casterBounds;
    dynamic_array<ShadowCasterPart> casterParts = dynamic_array<ShadowCasterPart>(kMemTempJobAlloc);
    dynamic_array<ShadowCasterMaterial> materials = dynamic_array<ShadowCasterMaterial>(kMemTempJobAlloc);

    // ---- the light as the job and the drawing read it
    int32_t lightType = 1;
    float range = 10.0f;
    int32_t shadowType = 1;
    float bias = 0.05f;
    float normalBias = 0.4f;
    float shadowNearPlane = 0.2f;
    float spotAngle = 30.0f;
    Vector3f position;
    Vector3f direction{0, 0, 1};
    Matrix4x4f lightToWorld = Matrix4x4f::identity;
    Matrix4x4f worldToLocal = Matrix4x4f::identity;

    RenderNodeQueue nodes;
    Matrix4x4f worldToShadow[4];

    // ---- drawing (the caster drawing fills these)
    RenderTexture* shadowMap = nullptr;
    PassApplyContext passContext;

    JobHandle fence;

    ShadowCascade cascades[4];
    Vector4f splitSpheres[4];
    float splitDistances[5] = {};
    float splitFractions[5] = {};
    ShadowCascadeTiles tiles;
    int32_t cascadeCount = 1;

    Matrix4x4f faceViews[6];
    Matrix4x4f faceProjections[6];
    Vector3f faceDirections[6];
    Matrix4x4f spotView = Matrix4x4f::identity;
    Matrix4x4f spotProjection = Matrix4x4f::identity;
};

// Drops the caller's reference (null is ignored); waits for the setup job
// before the last one frees the header.
void ReleaseShadowMapJobHeader(ShadowMapJobHeader* header);

// The light's shadow map set-up, with the setup job started; null when the
// light gets no shadows this render (no receivers, no casters, no format the
// device can hold, or a map that shrank below 5 x 5). Main thread.
ShadowMapJobHeader* PrepareShadowMap(const CullResults& results, const VisibleLight& light,
                                     const MinMaxAABB& receiverBounds);

// Hands each renderer type's casters of the light to the callbacks
// registered for that type (types without callbacks gather nothing).
void NotifyShadowCasterTypeCallbacks(const ShadowedLight& light, const SceneCullingParameters& parameters);

// The setup job's work (exposed for tests): caster parts from the nodes and
// the light's views and matrices.
void ShadowMapSetupJob(void* header);

// Which cascades each caster of a directional light can throw a shadow into.
void CalculateCasterCascadeMasks(ShadowMapJobHeader& header, const Vector3f& right, const Vector3f& up);
