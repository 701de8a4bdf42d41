/*
 * Builds up and owns the records of one program variant. The Add methods for parameters, constant
 * buffers and resources allocate each record under kMemShader and keep a pointer that the
 * destructor frees. Order matters for numeric parameters: they go to the global lists until the
 * first AddConstantBuffer, and from then on to the buffer added last.
 */
#include "runtime/persistence/blobs/ProgramParameters.h"

#include "runtime/foundation/memory/MemoryManager.h"

namespace
{
template <class T> void DeleteAll(dynamic_array<T*>& items)
{
    for (T* item : items)
        TavroDelete(item, kMemShader);
    items.clear();
}
} // namespace

ProgramParameters::ProgramParameters()
    : m_Format(0), m_Code(kMemShader), m_ChannelBindings(kMemShader), m_Flags(0), m_Keywords{0, 0},
      m_VectorParams(kMemShader), m_MatrixParams(kMemShader), m_ConstantBuffers(kMemShader),
      m_Textures(kMemShader), m_Samplers(kMemShader), m_Buffers(kMemShader)
{
    // Starting capacities, not limits.
    m_VectorParams.reserve(8);
    m_MatrixParams.reserve(4);
    m_Textures.reserve(4);
}

ProgramParameters::~ProgramParameters()
{
    DeleteAll(m_VectorParams);
    DeleteAll(m_MatrixParams);
    // A ConstantBuffer holds plain pointers, so its parameters must be deleted while the buffer
    // that lists them still exists.
    for (ConstantBuffer* buffer : m_ConstantBuffers)
    {
        DeleteAll(buffer->vectorParams);
        DeleteAll(buffer->matrixParams);
    }
    DeleteAll(m_ConstantBuffers);
    DeleteAll(m_Textures);
    DeleteAll(m_Samplers);
    DeleteAll(m_Buffers);
}

void ProgramParameters::AddChannelBinding(uint32_t source, uint32_t target)
{
    m_ChannelBindings.push_back(ChannelBinding{source, target});
}

void ProgramParameters::AddConstantBuffer(const char* name, int32_t size)
{
    ConstantBuffer* buffer = TavroNew<ConstantBuffer>(kMemShader);
    buffer->name.assign(name);
    buffer->size = size;
    // The labels are set while both arrays are still empty, before a parameter can be added to
    // them.
    buffer->vectorParams.set_label(kMemShader);
    buffer->matrixParams.set_label(kMemShader);
    m_ConstantBuffers.push_back(buffer);
}

void ProgramParameters::AddVectorParam(int32_t index, int32_t w6, int32_t w3, const char* name)
{
    // The last field, extra, holds w3 for a vector; AddMatrixParam puts w2 there.
    NumericParameter* parameter =
        TavroNew<NumericParameter>(kMemShader, NumericParameter{EngineString(name), index, w6, w3});
    (m_ConstantBuffers.empty() ? m_VectorParams : m_ConstantBuffers.back()->vectorParams)
        .push_back(parameter);
}

void ProgramParameters::AddMatrixParam(int32_t index, int32_t w6, const char* name, int32_t w2)
{
    NumericParameter* parameter =
        TavroNew<NumericParameter>(kMemShader, NumericParameter{EngineString(name), index, w6, w2});
    (m_ConstantBuffers.empty() ? m_MatrixParams : m_ConstantBuffers.back()->matrixParams)
        .push_back(parameter);
}

void ProgramParameters::AddTexture(int32_t index, const char* name, int32_t dimension, int32_t samplerIndex)
{
    m_Textures.push_back(
        TavroNew<Texture>(kMemShader, Texture{EngineString(name), index, dimension, samplerIndex}));
}

void ProgramParameters::AddSampler(const char* name, int32_t index)
{
    m_Samplers.push_back(TavroNew<Sampler>(kMemShader, Sampler{EngineString(name), index}));
}

void ProgramParameters::AddBuffer(int32_t index, const char* name)
{
    m_Buffers.push_back(TavroNew<Buffer>(kMemShader, Buffer{EngineString(name), index}));
}

void ProgramParameters::SetKeyword(int index)
{
    // Indices outside 0 to 127 are ignored. Index 70 sets bit 6 of word 1; the 1 is widened first
    // because shifting a 32-bit value that far is undefined.
    if (index >= 0 && index < 128)
        m_Keywords[index / 64] |= uint64_t(1) << (index % 64);
}

bool ProgramParameters::HasKeyword(int index) const
{
    // The range tests come first, so an index out of range gives false without touching the array.
    return index >= 0 && index < 128 && (m_Keywords[index / 64] >> (index % 64) & 1) != 0;
}

void ProgramParameters::ClearKeywords()
{
    m_Keywords[0] = 0;
    m_Keywords[1] = 0;
}
