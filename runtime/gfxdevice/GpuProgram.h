#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/gfxdevice/GfxDeviceTypes.h"

class GpuProgramParameters;
struct VertexChannelBindings;

// The kind of a compiled sub-program, as stored with it.
enum GpuProgramType : int32_t
{
    kGpuProgramTypeInvalid = 0,
    kGpuProgramTypeNone = 1,
    kGpuProgramTypeGLES31AEP = 2, // ES 3.1 with the extension pack
    kGpuProgramTypeGLES31 = 3,
    kGpuProgramTypeGLES3 = 4,
    kGpuProgramTypeGLES2 = 5,
    kGpuProgramTypeGLCore32 = 6,
    kGpuProgramTypeGLCore41 = 7,
    kGpuProgramTypeGLCore43 = 8,
    // 9 .. 22: programs of graphics APIs this engine does not drive.
    kGpuProgramTypeMetalVertex = 23,
    kGpuProgramTypeMetalFragment = 24,
    kGpuProgramTypeCount = 25,
};

// A program one pass stage runs, made by the device from a compiled
// sub-program. It exists even when it cannot run (compilation failed, too many
// textures): IsSupported tells.
class GpuProgram
{
public:
    // A linked program serving several stages (the GLSL programs).
    static constexpr int32_t kStageLinked = 6;

    virtual ~GpuProgram() = default;
    // Applies a value buffer written for this program and returns the position
    // after the sections it read; end bounds the reading.
    virtual const uint8_t* ApplyValues(const GpuProgramParameters& parameters, const uint8_t* buffer,
                                       const uint8_t* end) = 0;

    bool IsSupported() const { return !m_NotSupported; }
    int32_t GetStage() const { return m_Stage; }

protected:
    GpuProgram() = default;

    int32_t m_Stage = -1; // ShaderStage, or kStageLinked
    bool m_NotSupported = false;
};

// What the caller hands to a new program and what the program hands back. The
// record owns what the program put into it: destroying the record destroys the
// parameters and the channel bindings still in it.
struct GpuProgramCreateOutput
{
    GpuProgramCreateOutput() = default;
    ~GpuProgramCreateOutput();
    GpuProgramCreateOutput(const GpuProgramCreateOutput&) = delete;
    GpuProgramCreateOutput& operator=(const GpuProgramCreateOutput&) = delete;

    GpuProgramParameters* parameters = nullptr;       // set by the program, may stay null
    VertexChannelBindings* channelBindings = nullptr; // set by the program, may stay null
    // The shader's sorted list of the non-built-in property names its programs
    // use; parameter creation adds to it. May be null.
    dynamic_array<int32_t>* usedPropertyNames = nullptr;
    const char* shaderName = nullptr; // for messages; may be null
};

// What program creation asks of the API device libraries above: the program
// of a type from its blob. One maker makes GLSL programs (types 2..8), one
// Metal functions (23, 24); each device library installs its own at start-up.
// The interface's own makes none, so the type counts as unsupported.
class IGpuProgramMaker
{
public:
    virtual ~IGpuProgramMaker() = default;

    virtual GpuProgram* MakeProgram(int32_t /*type*/, const uint8_t* /*blob*/, size_t /*blobSize*/,
                                    GpuProgramCreateOutput& /*output*/)
    {
        return nullptr;
    }
};
// Install a maker; null restores the interface's own. The caller keeps
// ownership.
void SetGlslGpuProgramMaker(IGpuProgramMaker* maker);
void SetMetalGpuProgramMaker(IGpuProgramMaker* maker);

// The program of a type for the real device, or null when the device cannot
// run that type. Unrecognised types are reported as a warning.
GpuProgram* CreateGpuProgram(int32_t type, const uint8_t* blob, size_t blobSize,
                             GpuProgramCreateOutput& output);
// 1 when a program of the type cannot be created on the current device, else 0.
int IsGpuProgramTypeUnsupported(int32_t type);
// Whether the device of a renderer type is the OpenGL ES (or desktop core) one.
bool IsGLESRenderer(int32_t renderer);
