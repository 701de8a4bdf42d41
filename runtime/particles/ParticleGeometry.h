#pragma once

#include <cstdint>

#include "runtime/foundation/color/ColorRGBA.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/Vector2f.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/foundation/math/Vector4f.h"
#include "runtime/gfxdevice/GeometryJobs.h"
#include "runtime/particles/MeshParticles.h"
#include "runtime/particles/ParticleStorage.h"

class ColorModule;
class ColorBySpeedModule;
class InitialModule;
class RotationModule;
class RotationBySpeedModule;
class SizeModule;
class SizeBySpeedModule;
class UVModule;
class ParticleSystem;
class Mesh;

// The vertex of every quad mode: position, normal, colour, the current
// frame's UV and the next frame's UV with the frame blend (52 bytes).
struct ParticleQuadVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA color;
    Vector2f uv;
    Vector4f nextUV;
};
static_assert(sizeof(ParticleQuadVertex) == 52, "the quad vertex layout");
constexpr uint32_t kParticleQuadStride = sizeof(ParticleQuadVertex);
// Quads of one range: the 16-bit index list covers this many.
constexpr uint32_t kMaxQuadsPerRange = 16384;

enum ParticleRenderMode : uint16_t
{
    kParticleBillboard = 0,
    kParticleStretched = 1,
    kParticleHorizontalBillboard = 2,
    kParticleVerticalBillboard = 3,
    kParticleMesh = 4,
};

enum ParticleSortMode : uint16_t
{
    kParticleSortNone = 0,
    kParticleSortByDistance = 1,
    kParticleSortOldestOnTop = 2,
    kParticleSortYoungestOnTop = 3,
};

enum ParticleRenderAlignment : int32_t
{
    kParticleAlignCameraPlane = 0,
    kParticleAlignWorldAxes = 1,
    kParticleAlignEmitterAxes = 2,
};

// The renderer's drawing settings as the job reads them.
struct ParticleRendererSettings
{
    uint16_t renderMode = kParticleBillboard;
    uint16_t sortMode = kParticleSortNone;
    float minParticleSize = 0.0f;
    float maxParticleSize = 0.5f;
    float cameraVelocityScale = 0.0f;
    float velocityScale = 0.0f;
    float lengthScale = 2.0f;
    float sortingFudge = 0.0f;
    float normalDirection = 1.0f;
    int32_t renderAlignment = kParticleAlignCameraPlane;
    Vector3f pivot{0, 0, 0};
    float largestMeshExtent = 0.0f;
};

// What the job knows of the camera and the emitter.
struct ParticleGeometrySettings
{
    Matrix4x4f worldToCamera;
    Matrix4x4f cameraToWorld;
    Matrix4x4f particleToWorld;
    Matrix4x4f particleToCamera;
    Matrix4x4f emitterRotation;
    Vector3f cameraVelocity{0, 0, 0};
    float fMin = 0, fMax = 0, cMin = 0, cMax = 0;
    int32_t tilesX = 1;
    int32_t tilesY = 1;
    bool sheetEnabled = false;
    int32_t frameCount = 1;
    float invTilesX = 1, invTilesY = 1;
    Vector3f right{-1, 0, 0};
    Vector3f up{0, 0, 1};
    float bend = 0;
    Vector3f facing{0, 0, 0};
    Vector3f particleScale{1, 1, 1};
    bool uniformRotation = false;
};

// The eight modules the attribute pass reads; the job may outlive the system.
struct ParticleRenderModules
{
    ColorModule* color = nullptr;
    ColorBySpeedModule* colorBySpeed = nullptr;
    InitialModule* initial = nullptr;
    RotationModule* rotation = nullptr;
    RotationBySpeedModule* rotationBySpeed = nullptr;
    SizeModule* size = nullptr;
    SizeBySpeedModule* sizeBySpeed = nullptr;
    UVModule* uv = nullptr;
};

// Per-particle colours, sizes and (with the texture sheet) frames.
struct ParticleRenderAttributes
{
    ColorRGBA* colors = nullptr;
    float* sizes = nullptr;
    float* frames = nullptr;
    void* block = nullptr;
    uint64_t count = 0;

    void Allocate(uint64_t n, bool withFrames);
    void Free();
};

// One renderer's geometry for one camera; owned and freed by its job.
struct ParticleGeometryJob
{
    GeometryJobOutput output; // first: the device hands the job this address
    ParticleGeometrySettings settings;
    bool localSpace = true;
    MeshParticleLayout layout;
    ParticleRenderAttributes attributes;
    ParticleRendererSettings renderer;
    Mesh* meshes[4] = {nullptr, nullptr, nullptr, nullptr};
    ParticleStorage* storage = nullptr;
    ParticleRenderModules modules;
    bool indexOnly = false;
    // Set by mesh jobs: the segments the job cut after sorting.
    MeshParticleSegments* segmentsOut = nullptr;
};

// The device's job function for particle geometry.
void RunParticleGeometryJob(void* output);
// Takes the storage and its modules for a job (one more reference).
void CaptureParticleSystem(ParticleGeometryJob& job, ParticleSystem& system);
// Lets go of what the job held: the storage reference (and, when it was the
// last, the storage and its eight modules), the attributes, the mesh data.
void ReleaseParticleGeometryJob(ParticleGeometryJob* job);

// Main thread: what the job needs of the camera, the emitter and the sheet.
struct ParticleCameraView
{
    Matrix4x4f worldToCamera;
    Matrix4x4f worldToClip;
    Vector3f velocity{0, 0, 0};
    uint32_t cullingMask = 0xFFFFFFFFu;
    float farClip = 1000.0f;
    bool orthographic = false;
    // The world distance across the view at the far plane.
    float viewWidth = 1.0f;
};
void FillGeometrySettings(const ParticleRendererSettings& renderer, ParticleSystem& system,
                          const ParticleCameraView& camera, ParticleGeometrySettings& out);
void PrepareParticleAttributes(ParticleGeometryJob& job);
void GenerateBillboardVertices(const ParticleGeometrySettings& settings,
                               const ParticleRendererSettings& renderer, const ParticleStorage& particles,
                               const ParticleRenderAttributes& attributes, ParticleQuadVertex* out);
// The shared quad index list: 6 indices a quad, for indexCount / 6 quads.
void WriteQuadIndices(uint16_t* out, uint32_t indexCount);
