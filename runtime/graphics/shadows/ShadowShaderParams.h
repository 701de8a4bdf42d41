#pragma once

class Camera;
class Matrix4x4f;
struct Vector4f;
struct BuiltinShaderParamValues;
struct ShaderKeywordSet;

// The built-in shader values receivers read about a light's shadow map: the
// cascades' matrices, split depths and spheres, and where shadows fade out.
// Main thread.

// Cascades 1 to 3 of worldToShadow (the caller sets cascade 0), the split
// depths (4 near, 4 far of the five), the split spheres (centre, radius²) and
// each cascade's texel scale against the first; "SHADOWS_SINGLE_CASCADE"
// with fewer than 2 cascades.
void SetupShadowShaderParams(BuiltinShaderParamValues& values, const Matrix4x4f worldToShadow[4],
                             int cascadeCount, const float splitDistances[5], const Vector4f splitSpheres[4],
                             ShaderKeywordSet& keywords);
// Where shadows fade from ("tavro_ShadowFadeCenterAndType"): the camera, or
// with the stable fit its cull sphere (w 1). distance: the camera's shadow
// distance; radius: the sphere's, else that distance.
void GetShadowFadeCenterAndType(const Camera& camera, Vector4f& out, float& distance, float& radius);
// "tavro_LightmapFade": (1 - strength, far / distance, 1 / fade length, -fade start / fade length), or
// (1 - strength, +inf, 0, 1) without a sphere radius.
void ComputeShadowFadeParams(const Camera& camera, Vector4f& out, float strength, float distance,
                             float radius);
