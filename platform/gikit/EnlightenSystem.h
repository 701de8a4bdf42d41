#pragma once

#include <atomic>
#include <cstdint>

#include "platform/gikit/EnlightenData.h"
#include "platform/gikit/EnlightenFormat.h"
#include "platform/gikit/EnlightenTypes.h"

namespace Enlighten
{
struct SolverLights;
struct SolverEnvironment;

// One radiosity system as the solver runs it. B, the light leaving each entry,
// follows B = albedo x (input + bounce x sum F B) + emission; an update sweeps
// the entries once in blocks of kSolveBlock: inside a block it reads the values
// already updated (Gauss-Seidel), across blocks the previous sweep's, so the
// result does not depend on which thread runs which block or in what order.
class BaseSystem
{
public:
    static constexpr int32_t kOutputCount = 5;
    static constexpr uint32_t kSolveBlock = 256;

    virtual ~BaseSystem();

    Geo::GeoGuid GetSystemGuid() const { return m_Guid; }
    Geo::GeoGuid GetEnvironmentGuid() const { return m_EnvironmentGuid; }
    void SetEnvironmentGuid(const Geo::GeoGuid& guid);
    void SetAlbedoData(const SystemAlbedoData& albedo);
    int32_t GetEntryCount() const { return int32_t(m_EntryCount); }
    // Per entry four floats: the direct light and environment the last update used.
    bool CopyInputLighting(float* destination, int32_t entryCapacity) const;
    // Per entry four floats: B after the last update.
    const float* GetBounce() const { return m_Bounce[m_Current]; }

    // Kit side: called by the update manager.
    bool Initialise(const RadSystemCore* core, const InputWorkspace* workspace,
                    const VisibilityData* visibility);
    void MarkInputDirty() { m_InputDirty = true; }
    uint32_t GetBlockCount() const { return (m_EntryCount + kSolveBlock - 1) / kSolveBlock; }
    void SolveBlock(uint32_t block, const SolverLights& lights, const SolverEnvironment* environment,
                    float bounceScale, float outputScale);
    void FinishSweep();
    uint32_t GetOutputRowBlocks() const;
    void WriteOutputRows(uint32_t rowBlock);
    void SetupOutputs(const UpdateManagerProperties& properties);
    void CommitOutputs();

protected:
    BaseSystem() = default;
    // Overridden by the engine's systems; the default writes nowhere.
    virtual IGpuTexture* CreateOutputTexture(int32_t outputIndex, int32_t kind, int32_t width,
                                             int32_t height);
    virtual void CommitOutputTextures(uint32_t writtenMask);

    IGpuTexture* m_Outputs[kOutputCount] = {};

private:
    void ComputeInput(uint32_t begin, uint32_t end, const SolverLights& lights,
                      const SolverEnvironment* environment);

    Geo::GeoGuid m_Guid;
    Geo::GeoGuid m_EnvironmentGuid;
    uint32_t m_EntryCount = 0;
    int32_t m_OutputWidth = 0;
    int32_t m_OutputHeight = 0;
    // Rows with their pairs reordered: those inside the row's block first.
    uint32_t* m_RowOffsets = nullptr;
    uint32_t* m_RowSplits = nullptr;
    FormFactor* m_Pairs = nullptr;
    const uint32_t* m_OutputMap = nullptr;
    float* m_Geometry = nullptr;        // per entry position (3), normal (3), sky visibility, 0
    float* m_BounceDirection = nullptr; // per entry the form-factor-weighted direction of its sources (4)
    float* m_Albedo = nullptr;          // per entry 4
    float* m_Emission = nullptr;        // per entry 4
    float* m_Input = nullptr;           // per entry direct + environment (4)
    float* m_Environment = nullptr;     // per entry environment alone (4)
    uint32_t* m_Encoded = nullptr;      // per entry output 0 and output 1 texels, as the last sweep left them
    uint16_t* m_DirectionShares = nullptr; // per entry the bounce share output 1 was encoded for
    float* m_LastBounce = nullptr; // per entry the bounce (3) and output scale the texels were encoded for
    float* m_Bounce[2] = {};
    int m_Current = 0;
    bool m_InputDirty = true;
    // Output row blocks are written by several workers at once.
    std::atomic<uint32_t> m_WrittenMask{0};
};

// The engine-facing system of the CPU solver; engine systems derive from it.
class CpuSystem : public BaseSystem
{
public:
    explicit CpuSystem(int32_t flags);
    ~CpuSystem() override;
};

// Light probes: each probe's L2 spherical harmonics (27 floats: red, green,
// blue, nine coefficients each) from the environment and the systems' entries
// its links name.
class BaseProbeSet
{
public:
    BaseProbeSet(const RadProbeSetCore* core, const float* positions, int32_t coefficientCount,
                 float* output);
    ~BaseProbeSet() = default;

    Geo::GeoGuid GetProbeSetGuid() const { return m_Guid; }
    Geo::GeoGuid GetEnvironmentGuid() const { return m_EnvironmentGuid; }
    void SetEnvironmentGuid(const Geo::GeoGuid& guid) { m_EnvironmentGuid = guid; }
    int32_t GetProbeCount() const { return m_ProbeCount; }
    const float* GetPositions() const { return m_Positions; }
    // The system GUIDs the links name, in link order of system index.
    Geo::GeoGuid GetLinkedSystemGuid(int32_t index) const;
    int32_t GetLinkedSystemCount() const { return m_SystemCount; }
    // systems[i] is the registered system of GetLinkedSystemGuid(i), or null.
    void SolveProbe(int32_t probe, const SolverEnvironment* environment, const BaseSystem* const* systems);

private:
    const RadProbeSetCore* m_Core;
    Geo::GeoGuid m_Guid;
    Geo::GeoGuid m_EnvironmentGuid;
    int32_t m_ProbeCount = 0;
    int32_t m_SystemCount = 0;
    const float* m_Positions;
    float* m_Output;
};
} // namespace Enlighten
