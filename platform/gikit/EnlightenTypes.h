#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gikit/GeoBase.h"

// The records the engine hands the kit by value, in their native layouts, and
// the interfaces through which the kit reaches engine textures and threads.
namespace Enlighten
{
class UpdateManagerWorker;

// Settings the update manager is built with (88 bytes).
struct UpdateManagerProperties
{
    class IGpuTextureAllocator* m_TextureAllocator = nullptr;
    uint64_t m_Reserved0 = 0;
    int32_t m_IrradianceOutputFormat = 6;  // 6: RGBM in 8-bit RGBA; anything else: no output
    int32_t m_DirectionalOutputFormat = 6; // 6: direction in 8-bit RGBA; anything else: no output
    int32_t m_UseWorkerThread = 1;         // 0 runs every command at once on the caller
    int32_t m_SolveProbes = 1;
    int32_t m_ProbeBands = 4;
    uint8_t m_Reserved1[12] = {};
    class IThreadGroup* m_ThreadGroup = nullptr; // null runs the solve jobs on the worker itself
    uint8_t m_Reserved2[16] = {};
    int64_t m_InitialUpdateCounter = -1; // -1 keeps updating
    uint64_t m_Reserved3 = 0;
};
static_assert(sizeof(UpdateManagerProperties) == 88);
static_assert(offsetof(UpdateManagerProperties, m_IrradianceOutputFormat) == 16 &&
              offsetof(UpdateManagerProperties, m_ProbeBands) == 32 &&
              offsetof(UpdateManagerProperties, m_ThreadGroup) == 48 &&
              offsetof(UpdateManagerProperties, m_InitialUpdateCounter) == 72);

// The solver settings the engine sends (40 bytes).
struct UpdateManagerWorkerProperties
{
    uint32_t m_Mode = 1;
    float m_IndirectOutputScale = 1.0f;
    float m_BounceScale = 0.9f;
    float m_TemporalCoherenceThreshold = 1.0f;
    float m_ConvergenceRate = 0.0625f;
    float m_Enabled = 1.0f; // the record is ignored unless above 0
    uint32_t m_Reserved0 = 0;
    uint8_t m_Flags[4] = {0, 1, 1, 1};
    uint8_t m_Reserved1[8] = {};
};
static_assert(sizeof(UpdateManagerWorkerProperties) == 40);
static_assert(offsetof(UpdateManagerWorkerProperties, m_BounceScale) == 8 &&
              offsetof(UpdateManagerWorkerProperties, m_Enabled) == 20 &&
              offsetof(UpdateManagerWorkerProperties, m_Flags) == 28);

// The albedo and emission a system solves with (48 bytes); buffers made by
// CreateAlbedoBuffer and CreateEmissiveBuffer, owned by the sender.
struct SystemAlbedoData
{
    uint64_t m_Reserved[2] = {0, 0};
    const void* m_AlbedoBuffer = nullptr;
    const void* m_EmissiveBuffer = nullptr;
    uint64_t m_Reserved2 = 0;
    uint8_t m_Valid = 1;
    uint8_t m_Padding[7] = {};
};
static_assert(sizeof(SystemAlbedoData) == 48);

enum LightKind : uint32_t
{
    kSpotLight = 0,
    kPointLight = 1,
    kDirectionalLight = 2,
};

struct alignas(8) Spotlight
{
    uint32_t m_Kind = kSpotLight;
    uint8_t m_Zero0[12] = {};
    float m_Position[4] = {};
    float m_Direction[4] = {};
    float m_Colour[4] = {};
    uint32_t m_Zero1 = 0;
    float m_Range = 0;
    float m_SpotAngle = 0;  // radians, the whole cone
    float m_InnerAngle = 0; // radians, the full-intensity cone
    const float* m_FalloffTable = nullptr;
    uint8_t m_Padding0[8] = {};
    Geo::GeoGuid m_Guid;
    uint8_t m_Flag0 = 0;
    uint8_t m_Flag1 = 1;
    uint8_t m_Padding1[2] = {};
    uint32_t m_Zero2 = 0;
    uint32_t m_One = 1;
};
static_assert(offsetof(Spotlight, m_Range) == 68 && offsetof(Spotlight, m_FalloffTable) == 80 &&
              offsetof(Spotlight, m_Guid) == 96 && offsetof(Spotlight, m_One) == 120);

struct alignas(8) PointLight
{
    uint32_t m_Kind = kPointLight;
    uint8_t m_Zero0[12] = {};
    float m_Position[4] = {};
    float m_Colour[4] = {};
    uint32_t m_Zero1 = 0;
    float m_Range = 0;
    const float* m_FalloffTable = nullptr;
    Geo::GeoGuid m_Guid;
    uint8_t m_Flag0 = 0;
    uint8_t m_Flag1 = 1;
    uint8_t m_Padding1[2] = {};
    uint32_t m_Zero2 = 0;
    uint32_t m_One = 1;
};
static_assert(offsetof(PointLight, m_Range) == 52 && offsetof(PointLight, m_FalloffTable) == 56 &&
              offsetof(PointLight, m_Guid) == 64 && offsetof(PointLight, m_One) == 88);

struct alignas(8) DirectionalLight
{
    uint32_t m_Kind = kDirectionalLight;
    uint8_t m_Zero0[12] = {};
    float m_Direction[4] = {}; // the way the light travels
    float m_Colour[4] = {};
    int32_t m_MinusOne = -1;
    uint8_t m_Unused[12] = {};
    Geo::GeoGuid m_Guid;
    uint8_t m_Flag0 = 1;
    uint8_t m_Flag1 = 1;
    uint8_t m_Padding1[2] = {};
    uint32_t m_Zero2 = 0;
    uint32_t m_One = 1;
};
static_assert(offsetof(DirectionalLight, m_Guid) == 64 && offsetof(DirectionalLight, m_One) == 88);

// Where the kit writes one output of a system: rows of 32-bit texels.
class IGpuTextureUpdater
{
public:
    virtual void Release() = 0;
    virtual ~IGpuTextureUpdater() = default;
    virtual void* GetPixels() = 0;
    virtual int32_t GetRowPitch() const = 0;
    virtual int32_t GetPendingCount() const = 0;
    virtual bool IsWritable() const = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual void BeginCommit() = 0;
    virtual void EndCommit() = 0;
    virtual bool IsKind(int32_t kind) const = 0;
};

class IGpuTexture
{
public:
    virtual void Release() = 0;
    virtual ~IGpuTexture() = default;
    virtual IGpuTextureUpdater* GetUpdater() = 0;
};

class IGpuTextureAllocator
{
public:
    virtual ~IGpuTextureAllocator() = default;
    virtual IGpuTexture* CreateStaticTexture(int32_t kind, int32_t width, int32_t height) = 0;
    virtual IGpuTexture* CreateVolumeTexture(int32_t kind, int32_t width, int32_t height, int32_t depth) = 0;
    virtual IGpuTexture* CreateDynamicCubemap(int32_t resolution) = 0;
    virtual IGpuTexture* CreateProbeTexture(int32_t kind, int32_t count) = 0;
};

// Asked between jobs; true stops the task.
class ITaskCancel
{
public:
    virtual ~ITaskCancel() = default;
    virtual bool IsStopRequested() = 0;
};

// One worker's share of a solve (24 bytes); an array of one per thread.
struct ThreadGroupTask
{
    UpdateManagerWorker* m_Worker = nullptr;
    ITaskCancel* m_Cancel = nullptr;
    int32_t m_WorkerIndex = 0;
};
static_assert(sizeof(ThreadGroupTask) == 24);

// The threads a solve spreads over, supplied by the engine.
class IThreadGroup
{
public:
    virtual void Release() = 0;
    virtual ~IThreadGroup() = default;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual int32_t GetThreadCount() const = 0;
    // Runs tasks[i] on thread i and returns when every task is done.
    virtual void Execute(ThreadGroupTask* tasks) = 0;
};

// Runs the next job of the worker's current job list on the calling thread;
// false when none is left. Jobs are taken atomically, so any number of threads
// may call it at once.
bool ExecuteWorkerJob(UpdateManagerWorker* worker, int32_t workerIndex);
} // namespace Enlighten
