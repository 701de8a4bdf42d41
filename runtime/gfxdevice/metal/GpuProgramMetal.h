#pragma once

#include <cstddef>
#include <string>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/gfxdevice/BuiltinShaderParams.h"
#include "runtime/gfxdevice/GpuProgram.h"
#include "runtime/gfxdevice/GpuProgramParameters.h"
#include "runtime/gfxdevice/VertexChannels.h"

struct MetalFunction;
struct MetalLibrary;
class GfxDeviceMetal;

// A library of the device from shading-language source (ASCII); errors are
// printed with the source. Null when Metal refuses it.
MetalLibrary* CompileMetalLibrary(const char* source, size_t length);

// What a stage's parameters make of every complete value stream prepared for
// them (each section lists all its values in order, so every word and value
// has a fixed place) and where its built-in matrices go: worked out once, so
// that a draw checks the stream's index words and copies its values without
// reading the parameter lists.
struct MetalStagePlan
{
    // An index word that must hold the expected word: a section's
    // terminator, or a value the stage does not copy as it is.
    struct Word
    {
        uint32_t offset;
        uint32_t expected;
    };
    // Float4s of the first constant buffer that follow each other in the
    // stream, in the list and in the constants: `count` of them, the first
    // one's index word at offset (holding `expected`, the next ones the
    // indices after it) and its bytes copied as they are to dest.
    struct Copy
    {
        uint32_t offset;
        uint32_t expected;
        uint32_t dest;
        uint32_t count;
    };
    // Any other value of the first constant buffer (by its index in that
    // buffer's list), written by its parameter from the bytes at source.
    struct Write
    {
        uint32_t source;
        uint32_t index;
    };

    const GpuProgramParameters* parameters = nullptr;
    uint64_t serial = 0; // the parameters' preparation it was made from
    int32_t space = 0;   // the first constant buffer's size it was made for
    bool hasConstantBuffer = false;
    // The stream is the two sections' terminators around one run of float4
    // copies (most programs' streams): read by a path of its own.
    bool oneRun = false;
    uint32_t valueBytes = 0;  // of the value sections, terminators included
    uint32_t builtinMask = 0; // bit i: built-in matrix i is written, at builtinOffsets[i]
    uint32_t builtinOffsets[kBuiltinPerObjectMatrixCount] = {};
    dynamic_array<Word> words = dynamic_array<Word>(kMemShader);
    dynamic_array<Copy> copies = dynamic_array<Copy>(kMemShader);
    dynamic_array<Write> writes = dynamic_array<Write>(kMemShader);
};

// The built-in matrices a stage writes: bit i set when matrix i's record puts
// all of it inside the stage's space (a location of -1 never does).
uint32_t MetalBuiltinTargets(const BuiltinMatrixParameter* records, size_t space,
                             uint32_t offsets[kBuiltinPerObjectMatrixCount]);

// One stage's program from shading-language source: the function
// "xlatMtlMain" of its library.
class GpuProgramMetal : public GpuProgram
{
public:
    static GpuProgram* Create(int32_t type, const uint8_t* source, size_t length,
                              GpuProgramCreateOutput& output);
    ~GpuProgramMetal() override;

    const uint8_t* ApplyValues(const GpuProgramParameters& parameters, const uint8_t* buffer,
                               const uint8_t* end) override;
    // The same into the given device's constants (null: values are skipped).
    const uint8_t* ApplyValuesTo(GfxDeviceMetal* device, const GpuProgramParameters& parameters,
                                 const uint8_t* buffer, const uint8_t* end);

    // A stream of the plan's one run (plan.oneRun) into the device's
    // constants; null, with nothing written, when the stream is not one.
    const uint8_t* ApplyOneRun(GfxDeviceMetal* device, const MetalStagePlan& plan, const uint8_t* buffer);
    // The same into a block SetShaders has just started (its constants hold
    // nothing a draw was given): false, with values written, when the
    // stream is not one; the caller reads it again then.
    bool ApplyOneRunToNewBlock(GfxDeviceMetal* device, const MetalStagePlan& plan, const uint8_t* buffer);

    // The plan for these parameters, made anew when they are not those of the
    // last one; null while they are not prepared (changed since).
    const MetalStagePlan* PlanFor(const GpuProgramParameters& parameters)
    {
        if (parameters.GetState() != GpuProgramParameters::kStateReady)
            return nullptr;
        const dynamic_array<ConstantBufferParameter>& buffers = parameters.GetConstantBuffers();
        const int32_t space = buffers.empty() ? 0 : buffers[0].size;
        if (m_Plan.parameters != &parameters || m_Plan.serial != parameters.GetPreparedSerial() ||
            m_Plan.space != space)
            BuildPlan(parameters, space);
        return &m_Plan;
    }

    MetalFunction* GetFunction() const { return m_Function; }
    const std::string& GetDebugName() const { return m_Name; }
    void SetDebugName(const char* name) { m_Name = name != nullptr ? name : ""; }
    bool HasDebugName() const { return !m_Name.empty(); }
    // The program's channel bindings when the shader system gave them.
    const VertexChannelBindings* GetBindings() const { return m_HasBindings ? &m_Bindings : nullptr; }
    void SetBindings(const VertexChannelBindings& bindings)
    {
        m_Bindings = bindings;
        m_HasBindings = true;
    }

    GpuProgramMetal() = default;

private:
    template <bool Bounded>
    const uint8_t* ApplyValuesFrom(GfxDeviceMetal* device, const GpuProgramParameters& parameters,
                                   const uint8_t* buffer, const uint8_t* end);
    const uint8_t* ApplyPlannedValues(GfxDeviceMetal* device, const GpuProgramParameters& parameters,
                                      const MetalStagePlan& plan, const uint8_t* buffer);
    void BuildPlan(const GpuProgramParameters& parameters, int32_t space);

    std::string m_Name;
    MetalFunction* m_Function = nullptr;
    VertexChannelBindings m_Bindings;
    bool m_HasBindings = false;
    MetalStagePlan m_Plan;
};

// Makes the base program factory create these for program types 23 and 24.
void RegisterMetalGpuProgramMaker();

// Writes one value parameter's components at dest, converted by its type:
// 0 floats, 2 bytes (1 unless 0), 3 halves, 4 16-bit integers, others 32-bit
// integers. A vector has `columns` components, a matrix 16.
void WriteMetalConstant(uint8_t* dest, int type, bool matrix, int columns, const float* values);
