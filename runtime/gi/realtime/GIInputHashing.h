#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/system/Hash128.h"

class Material;
struct LightNode;
class Matrix4x4f;
struct Vector3f;

// Change detection of the realtime GI inputs: 128-bit hashes of the
// environment lighting, the skybox and each light, each a chain of SpookyHash
// over the values' bytes. Floats are quantised to trunc(v x 1000 + 0.5) where
// small drifts must not count as a change.

// The current render settings' ambient colours: linear (GammaToLinear of each
// RGB channel times the intensity, alpha times the intensity) and scaled
// (every channel times the intensity).
void GetAmbientSkyColorLinear(float out[4]);
void GetAmbientEquatorColorLinear(float out[4]);
void GetAmbientGroundColorLinear(float out[4]);
void GetAmbientSkyColorScaled(float out[4]);
void GetAmbientEquatorColorScaled(float out[4]);
void GetAmbientGroundColorScaled(float out[4]);

Hash128 ComputeEnvironmentHash();
Hash128 ComputeSkyboxHash();
// {0, 0} for null. Property order does not matter; the shader is not hashed.
Hash128 ComputeMaterialHash(const Material* material);
Hash128 HashQuantizedVector3(const float v[3]);
Hash128 HashQuantizedMatrix(const Matrix4x4f& matrix);

// The global list's lights that take part in realtime GI under the mask (the
// manager asks with 4); returns how many were appended.
int32_t GatherGILights(dynamic_array<LightNode*>& lights, int32_t lightmappingMask);
Hash128 ComputeLightHash(const LightNode& light);

void MakeVector4(const float point[3], float w, float out[4]);
