#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/gfxdevice/GfxDeviceResources.h"
#include "runtime/gfxdevice/GpuProgramParameters.h"

class CommandStreamBuffer;
class ShaderPropertySheet;
struct RecordingLevel;

// A recorded piece of the command stream that the threaded client replays:
// the bytes as recorded, and the shader values in them that come from the
// global properties or the built-in parameters, which every call refreshes.
class ThreadedDisplayList final : public GfxDisplayList
{
public:
    ThreadedDisplayList(const void* bytes, uint32_t size, const RecordingLevel& level);
    ~ThreadedDisplayList() override;

    // parameterValues is the ShaderPropertySheet the values are looked up in
    // (may be null: every sheet value is then missing).
    void Call(const void* parameterValues) override;

    // The worker's side of a queued call: the values written by the call go
    // into the recorded bytes.
    void ReadPatchValues(CommandStreamBuffer& stream);

    uint8_t* GetBytes() { return m_Bytes.data(); }
    uint32_t GetSize() const { return uint32_t(m_Bytes.size()); }
    const GpuProgramValuePatches& GetPatches() const { return m_Patches; }

private:
    void WritePatchValues(CommandStreamBuffer& stream, const ShaderPropertySheet* properties);
    void PatchInPlace(const ShaderPropertySheet* properties);

    dynamic_array<uint8_t> m_Bytes;
    // Lists this one calls: each recorded call holds one reference for as
    // long as this list lives, however often it is replayed.
    dynamic_array<ThreadedDisplayList*> m_Held;
    GpuProgramValuePatches m_Patches;
    bool m_ShadersSet;
    bool m_StageActive[kShaderStageCount];
    uint32_t m_UserStencilBits;
};
