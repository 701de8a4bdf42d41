#pragma once

#include <cstdint>

#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/graphics/culling/CullResults.h"

class Camera;
class Object;

// Shadow-caster culling: what a culled camera's shadows need to know of its
// view, the volume in which a light's casters can throw a shadow into it, and
// the jobs that find those casters per light.

// Fills the camera's shadow cull data for one cull.
void PrepareShadowCullData(const Camera& camera, const Vector3f& position, const Object* replacementShader,
                           int32_t replacementTag, const SceneCullingParameters& parameters,
                           ShadowCullData& out);

// The stable-fit cull sphere; false (nothing written) unless the quality
// level's shadow projection is stable fit.
bool CalculateStableFitCullSphere(const Camera& camera, const Vector3f& viewDirection, float shadowDistance,
                                  Vector3f& center, float& radius);
// 0.4 for orthographic cameras, else 0.4 * clamp(1 - fov / 180, 0, 1).
float GetCullSphereForwardOffsetFactor(const Camera& camera, float fieldOfView);

// The caster volume of a light over the frustum planes (left, right, bottom,
// top, near, far): the planes facing the light and the silhouette planes of
// their edges; at most 10. The light vector is the direction for directional
// lights, else the position. Returns the plane count.
int CalculateShadowCasterCullingPlanes(bool orthographic, const Plane frustumPlanes[6],
                                       const Matrix4x4f& clipToWorld, const Vector3f& cameraPosition,
                                       int32_t lightType, const Vector3f& lightVector, const uint8_t skip[6],
                                       float nearFraction, float farFraction,
                                       Plane outPlanes[kMaxCullingPlanes]);
// The plane through the edge between frustum planes a and b (c picks the
// edge's direction) that contains the light; false when the light runs along
// the edge.
bool MakeSilhouettePlane(bool orthographic, const Plane frustumPlanes[6], const Matrix4x4f& clipToWorld,
                         const Vector3f& cameraPosition, int a, int b, int c, int32_t lightType,
                         float nearFraction, float farFraction, const Vector3f& lightVector, Plane& out);

// Gives the shadowed light its caster lists and culling parameters.
void SetupShadowCasterCullingParameters(const VisibleLight& entry, const ShadowCullData& data,
                                        SceneCullingParameters& lightParameters, ShadowedLight& light);

// The casters of the first count shadowed lights (directional); nothing when
// count is 0 or the rendering path is vertex lit.
void CullShadowCasters(int32_t count, const SceneCullingParameters& parameters, CullResults& results);
// The casters of the shadowed lights [first, end) (spot and point), after
// the camera's renderer culling.
void CullLocalLightShadowCasters(int32_t first, int32_t end, CullResults& results);

// Installs the functions camera culling calls (start-up; tests).
void InstallShadowCasterCulling();
