#pragma once

#include <cstdint>
#include <utility>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/SphericalHarmonicsL2.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/foundation/object/NamedObject.h"
#include "runtime/foundation/system/Hash128.h"
#include "runtime/persistence/serialize/SerializeTraits.h"

// Three rows of four floats, kept column by column in memory (e00, e10, e20,
// e01, ...) and stored row by row under the names "e00" .. "e23".
struct Matrix3x4f
{
    float m[12] = {};

    float Get(int row, int column) const { return m[column * 3 + row]; }
    float& Get(int row, int column) { return m[column * 3 + row]; }

    static const char* GetTypeString() { return "Matrix3x4f"; }
    static constexpr bool kHasNoReferences = true;
    static constexpr uint64_t kMinimumStreamSize = 48;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[3][4] = {
            {"e00", "e01", "e02", "e03"}, {"e10", "e11", "e12", "e13"}, {"e20", "e21", "e22", "e23"}};
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(Get(row, column), kNames[row][column]);
    }
};

// One cell of the probes' tetrahedralization. A closed cell has four corners
// and a matrix turning (p - corner 3) into the weights of corners 0-2; an open
// cell (indices[3] negative) is a hull face swept out along its probes' hull
// rays, its matrix the coefficients of the sweep's equation in p.
struct Tetrahedron
{
    int32_t indices[4] = {};
    // neighbors[i]: the cell across the face opposite corner i; for an open
    // cell neighbors[3] is the closed cell behind the hull face.
    int32_t neighbors[4] = {};
    Matrix3x4f matrix;

    static const char* GetTypeString() { return "Tetrahedron"; }
    static constexpr bool kHasNoReferences = true;
    static constexpr uint64_t kMinimumStreamSize = 80;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kIndices[4] = {"indices[0]", "indices[1]", "indices[2]", "indices[3]"};
        static const char* const kNeighbors[4] = {"neighbors[0]", "neighbors[1]", "neighbors[2]",
                                                  "neighbors[3]"};
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(indices[i], kIndices[i]);
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(neighbors[i], kNeighbors[i]);
        transfer.Transfer(matrix, "matrix");
    }
};

struct ProbeSetTetrahedralization
{
    dynamic_array<Tetrahedron> m_Tetrahedra{kMemRenderer};
    // One ray per probe, by probe index.
    dynamic_array<Vector3f> m_HullRays{kMemRenderer};

    static const char* GetTypeString() { return "ProbeSetTetrahedralization"; }
    static constexpr bool kHasNoReferences = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Tetrahedra);
        TRANSFER(m_HullRays);
    }
};

// The probes one GI probe set owns: m_Size probes from m_Offset.
struct ProbeSetIndex
{
    Hash128 m_Hash;
    int32_t m_Offset = 0;
    int32_t m_Size = 0;

    static const char* GetTypeString() { return "ProbeSetIndex"; }
    static constexpr bool kHasNoReferences = true;
    static constexpr uint64_t kMinimumStreamSize = 24;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Hash);
        TRANSFER(m_Offset);
        TRANSFER(m_Size);
    }
};

// Hashes ordered as two unsigned 64-bit words read little-endian, bytes 0-7
// first: byte 7 weighs most.
bool Hash128Less(const Hash128& a, const Hash128& b);

// Pairs kept in the order stored, stored as a map.
struct HashIndexPairs : dynamic_array<std::pair<Hash128, int32_t>>
{
    HashIndexPairs() : dynamic_array<std::pair<Hash128, int32_t>>(kMemRenderer) {}
};
template <>
struct SerializeContainer<HashIndexPairs> : SerializeContainer<dynamic_array<std::pair<Hash128, int32_t>>>
{
    static const char* GetTypeString() { return "map"; }
};
inline void SerializeResize(HashIndexPairs& pairs, uint64_t count, MemLabelId label)
{
    SerializeResize(static_cast<dynamic_array<std::pair<Hash128, int32_t>>&>(pairs), count, label);
}

using ProbeSetLookup = dynamic_array<std::pair<Hash128, ProbeSetIndex>>;

struct LightProbeData
{
    ProbeSetTetrahedralization m_Tetrahedralization;
    dynamic_array<ProbeSetIndex> m_ProbeSets{kMemRenderer};
    dynamic_array<Vector3f> m_Positions{kMemRenderer};
    // Kept as loaded; nothing looks it up.
    HashIndexPairs m_NonTetrahedralizedProbeSetIndexMap;
    // Built from m_ProbeSets by LightProbes::RebuildProbeSetLookup; not stored.
    ProbeSetLookup m_ProbeSetLookup{kMemRenderer};

    int32_t GetProbeCount() const { return int32_t(m_Positions.size()); }

    // The offset of the first set under the hash in a sorted lookup, or -1.
    static int32_t FindProbeSetOffset(const ProbeSetLookup& lookup, const Hash128& hash);

    // Walks from the cell in cell (any cell when it names none) to the cell
    // holding the position, leaving there the cell the walk ended in and its
    // weights; steps counts the cells moved through.
    void FindCell(const Vector3f& position, int32_t& cell, float weights[4], float& hullParameter,
                  int32_t& steps) const;
    // The weights of the position in an open hull cell; (0, 0, 0, -1) when it
    // lies on the inner side of the hull face.
    void EvaluateOpenCell(const Tetrahedron& cell, const Vector3f& position, float weights[4],
                          float& hullParameter) const;

    static const char* GetTypeString() { return "LightProbeData"; }
    static constexpr bool kHasNoReferences = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Tetrahedralization);
        TRANSFER(m_ProbeSets);
        TRANSFER(m_Positions);
        TRANSFER(m_NonTetrahedralizedProbeSetIndexMap);
    }
};

// A scene's baked light probes: positions, their lighting, the cells that
// interpolate between them, and the GI probe sets' ranges. Data that breaks
// the cells' invariants (indices outside the probes or the cells, lighting
// for a different number of probes) is reported once and then serves as no
// probes at all.
class LightProbes : public NamedObject
{
    DECLARE_OBJECT_CLASS(LightProbes, NamedObject, 258)
    DECLARE_OBJECT_SERIALIZE()
public:
    LightProbes(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    ~LightProbes() override;

    void OnLoaded(int awakeMode) override;

    const LightProbeData& GetData() const { return m_Data; }
    const dynamic_array<SphericalHarmonicsL2>& GetBakedCoefficients() const { return m_BakedCoefficients; }
    // Replaces the data (the tools' and the tests' way in) and checks it.
    void SetData(const LightProbeData& data, const dynamic_array<SphericalHarmonicsL2>& baked);
    // False when the data broke the invariants: it is then used as empty.
    bool IsUsable() const { return m_Usable; }

    // Attaches the GI manager's per-probe lighting (not owned): one entry per
    // probe, or null, which always detaches.
    void SetRealtimeCoefficients(const dynamic_array<SphericalHarmonicsL2>* coefficients);
    const dynamic_array<SphericalHarmonicsL2>* GetRealtimeCoefficients() const
    {
        return m_RealtimeCoefficients;
    }

    void RebuildProbeSetLookup();

    // The lighting at the position, blended from the cell the walk from cell
    // finds; realtime lighting enters scaled by realtimeScale.
    void Interpolate(const Vector3f& position, int32_t& cell, float weights[4], float& hullParameter,
                     SphericalHarmonicsL2& result, float realtimeScale) const;
    // One probe's lighting: baked (zero past the baked entries) plus realtime.
    bool GetCoefficients(int32_t probe, SphericalHarmonicsL2& result, float realtimeScale) const;
    void AccumulateCellCoefficients(int32_t cell, const float weights[4], SphericalHarmonicsL2& result,
                                    float realtimeScale) const;

private:
    // As the public one; with resultIsZero, the result is taken as zeros
    // without being read.
    void AccumulateCellCoefficients(int32_t cell, const float weights[4], SphericalHarmonicsL2& result,
                                    float realtimeScale, bool resultIsZero) const;
    bool CheckData();

    LightProbeData m_Data;
    dynamic_array<SphericalHarmonicsL2> m_BakedCoefficients{kMemRenderer};
    const dynamic_array<SphericalHarmonicsL2>* m_RealtimeCoefficients = nullptr;
    bool m_Usable = true;
};

template <class TransferFunction> void LightProbes::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Data);
    TRANSFER(m_BakedCoefficients);
}
