#pragma once

#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/containers/dynamic_array.h"

// What a compiled program variant reads: its code, the keywords it was
// compiled for, its vertex-channel bindings, constant buffers with their
// numeric parameters, and its textures, samplers and buffers.
class ProgramParameters
{
public:
    // A numeric parameter; matrices keep index, w6 and w2, vectors index, w6 and w3.
    struct NumericParameter
    {
        EngineString name;
        int32_t index;
        int32_t w6;
        int32_t extra;
    };
    struct ConstantBuffer
    {
        EngineString name;
        int32_t size;
        dynamic_array<NumericParameter*> vectorParams;
        dynamic_array<NumericParameter*> matrixParams;
    };
    struct Texture
    {
        EngineString name;
        int32_t index;
        int32_t dimension;
        int32_t samplerIndex; // -1: none
    };
    struct Sampler
    {
        EngineString name;
        int32_t index;
    };
    struct Buffer
    {
        EngineString name;
        int32_t index;
    };
    struct ChannelBinding
    {
        uint32_t source;
        uint32_t target;
    };

    ProgramParameters();
    ~ProgramParameters();
    ProgramParameters(const ProgramParameters&) = delete;
    ProgramParameters& operator=(const ProgramParameters&) = delete;

    void AddChannelBinding(uint32_t source, uint32_t target);
    // Later parameters go to this buffer.
    void AddConstantBuffer(const char* name, int32_t size);
    void AddVectorParam(int32_t index, int32_t w6, int32_t w3, const char* name);
    void AddMatrixParam(int32_t index, int32_t w6, const char* name, int32_t w2);
    void AddTexture(int32_t index, const char* name, int32_t dimension, int32_t samplerIndex);
    void AddSampler(const char* name, int32_t index);
    void AddBuffer(int32_t index, const char* name);
    // Keyword bits by global keyword index (128 bits).
    void SetKeyword(int index);
    bool HasKeyword(int index) const;
    void ClearKeywords();

    uint32_t m_Format;
    dynamic_array<uint8_t> m_Code;
    dynamic_array<ChannelBinding> m_ChannelBindings;
    uint32_t m_Flags;
    uint64_t m_Keywords[2];
    // Parameters read while no constant buffer was added.
    dynamic_array<NumericParameter*> m_VectorParams;
    dynamic_array<NumericParameter*> m_MatrixParams;
    dynamic_array<ConstantBuffer*> m_ConstantBuffers;
    dynamic_array<Texture*> m_Textures;
    dynamic_array<Sampler*> m_Samplers;
    dynamic_array<Buffer*> m_Buffers;
};
