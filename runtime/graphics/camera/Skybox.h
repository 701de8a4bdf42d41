#pragma once

#include <cstdint>

#include "runtime/foundation/color/ColorRGBAf.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/Vector3f.h"

class Camera;
class GfxDevice;
class Material;

// Draws the skybox material around a camera: a unit cube of six faces, one
// pass per face (six-sided skyboxes), or a unit sphere tessellated more
// finely near the horizon, drawn with every suitable pass. Both meshes become
// device vertex buffers on first use and live until the device shuts down.
class Skybox
{
public:
    // Nothing for a null material.
    static void Draw(Material* material, const Camera& camera);
};

// One cube vertex (24 bytes): position, opaque white colour, texture coordinate.
struct SkyboxCubeVertex
{
    float position[3];
    uint32_t color;
    float uv[2];
};
static_assert(sizeof(SkyboxCubeVertex) == 24, "a skybox cube vertex is 24 bytes");

// One sphere vertex (28 bytes): unit position, opaque white colour, and the
// position again as a 3-component texture coordinate.
struct SkyboxSphereVertex
{
    float position[3];
    uint32_t color;
    float uv[3];
};
static_assert(sizeof(SkyboxSphereVertex) == 28, "a skybox sphere vertex is 28 bytes");

inline constexpr int kSkyboxCubeVertexCount = 36;

// The 36 cube vertices: faces +Z, -Z, +X, -X, +Y, -Y, six vertices each.
const SkyboxCubeVertex* GetSkyboxCubeVertices();
// The tessellated sphere's vertices (three even subdivisions of the
// octahedron, then two refinements of the triangles near the horizon).
void BuildSkyboxSphere(dynamic_array<SkyboxSphereVertex>& out);

// The projection the skybox draws with: the camera's (rebuilt with its near
// plane times 0.01; the identity for an orthographic camera) with the far
// plane moved to infinity.
Matrix4x4f MakeSkyboxProjection(const Camera& camera);
// Uniform scale of the far plane times 10, centred on the camera.
Matrix4x4f MakeSkyboxWorldMatrix(const Camera& camera);

// Whether a skybox shader draws the six faces (exactly six passes and not
// marked as a special skybox) rather than the sphere.
bool SkyboxDrawsSixFaces(int passCount, bool specialSkybox);

void DrawSkyboxFace(Material& material, int face);
void DrawSkyboxSphere(Material& material);
void SetSkyboxLighting(GfxDevice& device);
// Deletes both vertex buffers when a device exists (device shutdown).
void ReleaseSkyboxBuffers();

// What skybox lighting needs of the lighting layer above (the render
// settings' sun and the reflection-probe nesting). The lighting library
// installs its implementation at start-up; until then the interface's own
// answers hold: no sun, and not inside a probe.
class ISkyboxLighting
{
public:
    virtual ~ISkyboxLighting() = default;
    // false without a sun; else the direction towards it and its colour as
    // the light stores it for shaders.
    virtual bool GetSun(Vector3f&, ColorRGBAf&) { return false; }
    // true while a reflection probe is being rendered.
    virtual bool RenderingReflectionProbe() { return false; }
};
// Null restores the interface's own. The caller keeps ownership.
void SetSkyboxLighting(ISkyboxLighting* lighting);
