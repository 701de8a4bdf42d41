#pragma once

#include <cstddef>
#include <string>

#include "runtime/gfxdevice/GpuProgram.h"
#include "runtime/gfxdevice/VertexChannels.h"

struct MetalFunction;
struct MetalLibrary;
class GfxDeviceMetal;

// A library of the device from shading-language source (ASCII); errors are
// printed with the source. Null when Metal refuses it.
MetalLibrary* CompileMetalLibrary(const char* source, size_t length);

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

    std::string m_Name;
    MetalFunction* m_Function = nullptr;
    VertexChannelBindings m_Bindings;
    bool m_HasBindings = false;
};

// Makes the base program factory create these for program types 23 and 24.
void RegisterMetalGpuProgramMaker();

// Writes one value parameter's components at dest, converted by its type:
// 0 floats, 2 bytes (1 unless 0), 3 halves, 4 16-bit integers, others 32-bit
// integers. A vector has `columns` components, a matrix 16.
void WriteMetalConstant(uint8_t* dest, int type, bool matrix, int columns, const float* values);
