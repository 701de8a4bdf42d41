#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"

class Mesh;

// Values quantized to a fixed number of bits and packed back to back, least
// significant bit first (bit k of the stream is bit k % 8 of byte k / 8).
// Floats are stored as a start and a range.
struct PackedBitVectorFloat
{
    uint32_t m_NumItems = 0;
    float m_Range = 0.0f;
    float m_Start = 0.0f;
    uint8_t m_BitSize = 0; // 0..32; 0: every value is m_Start, no data
    dynamic_array<uint8_t> m_Data = dynamic_array<uint8_t>(kMemDynamicArray);

    // count elements of itemsPerElement floats each, stride bytes apart. With
    // adjustToRange, ceil(log2(range)) is added to bitSize.
    void Pack(const float* values, int itemsPerElement, size_t stride, uint32_t elementCount, int bitSize,
              bool adjustToRange);
    // itemsPerElement floats into each element from item firstItem on; an
    // elementCount of -1 unpacks m_NumItems / itemsPerElement elements.
    void Unpack(float* output, int itemsPerElement, size_t stride, uint32_t firstItem,
                int64_t elementCount) const;
    // The bit size is at most 32 and the data holds exactly the packed bits.
    bool IsConsistent() const;

    static const char* GetTypeString() { return "PackedBitVector"; }
    static constexpr bool kHasNoReferences = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Range, "m_Range");
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }
};

struct PackedBitVectorInt
{
    uint32_t m_NumItems = 0;
    uint8_t m_BitSize = 0;
    dynamic_array<uint8_t> m_Data = dynamic_array<uint8_t>(kMemDynamicArray);

    void Pack(const uint32_t* values, uint32_t count);
    void Pack(const uint16_t* values, uint32_t count);
    void Unpack(uint32_t* output) const;
    void Unpack(uint16_t* output) const;
    bool IsConsistent() const;

    static const char* GetTypeString() { return "PackedBitVector"; }
    static constexpr bool kHasNoReferences = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }
};

// Bits per value of each compression level: position, normal, texture
// coordinates, colour.
struct MeshCompressionBits
{
    int position;
    int normal;
    int uv;
    int color;
};
MeshCompressionBits GetMeshCompressionBits(int level);

// The serialized stand-in for a mesh's vertices, indices and skin when the mesh
// is stored compressed.
struct CompressedMesh
{
    PackedBitVectorFloat m_Vertices;
    PackedBitVectorFloat m_UV;
    PackedBitVectorFloat m_Normals;
    PackedBitVectorFloat m_Tangents;
    PackedBitVectorInt m_Weights;
    PackedBitVectorInt m_NormalSigns;
    PackedBitVectorInt m_TangentSigns;
    PackedBitVectorFloat m_FloatColors;
    PackedBitVectorInt m_BoneIndices;
    PackedBitVectorInt m_Triangles;
    uint32_t m_UVInfo = 0; // 4 bits per texture set: bit 2 present, bits 0-1 dimension - 1

    // The counts agree with each other.
    bool IsValid() const;

    static const char* GetTypeString() { return "CompressedMesh"; }
    static constexpr bool kHasNoReferences = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Vertices, "m_Vertices");
        transfer.Transfer(m_UV, "m_UV");
        transfer.Transfer(m_Normals, "m_Normals");
        transfer.Transfer(m_Tangents, "m_Tangents");
        transfer.Transfer(m_Weights, "m_Weights");
        transfer.Transfer(m_NormalSigns, "m_NormalSigns");
        transfer.Transfer(m_TangentSigns, "m_TangentSigns");
        transfer.Transfer(m_FloatColors, "m_FloatColors");
        transfer.Transfer(m_BoneIndices, "m_BoneIndices");
        transfer.Transfer(m_Triangles, "m_Triangles");
        transfer.Transfer(m_UVInfo, "m_UVInfo");
    }
};

// Fills compressed from the mesh with the bit budget of a level.
void CompressMesh(CompressedMesh& compressed, Mesh& mesh, const MeshCompressionBits& bits);
// Rebuilds the mesh's vertices, indices and skin; false (after "Corrupt
// compressed mesh") with the mesh unchanged when the record cannot describe a
// mesh.
bool DecompressMesh(const CompressedMesh& compressed, Mesh& mesh);
