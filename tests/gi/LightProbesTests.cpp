/*
 * Checks that a LightProbes asset finds the cell holding a point, weighs that cell's corners and
 * blends their lighting, and that it turns down data it can't walk. Cells come from
 * probecells::Build and lighting from ProbeLight, so expected blends can be worked out by hand. An
 * asset is given its data through SetData before its cells are searched, and the cell index passed
 * to a search is both the starting hint and the answer. Realtime arrays are attached by address,
 * so the tests detach their local arrays before those go out of scope.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gi/LightProbes.h"
#include "runtime/persistence/serialize/CopySerialized.h"
#include "tests/gi/LightProbeCells.h"
#include "tests/support/ReportCapture.h"

// Baked light probes: the asset's lookups and realtime attachment, its stored
// form, and the walk through the probe cells that interpolates lighting.
namespace
{
// Probe i lights with constant red i + 1, green 10 (i + 1) and a linear
// blue term.
SphericalHarmonicsL2 ProbeLight(int i)
{
    // Values linear in i keep blends easy to predict: equal weights on probes 0 to 3 give red 2.5,
    // green 25 and a blue term of 0.5 * 1.5 = 0.75. SetZero comes first because only three
    // coefficients are written below, while some tests compare the whole array.
    SphericalHarmonicsL2 sh;
    sh.SetZero();
    sh.GetCoefficient(0, 0) = float(i + 1);
    sh.GetCoefficient(1, 0) = 10.0f * float(i + 1);
    sh.GetCoefficient(2, 1) = 0.5f * float(i);
    return sh;
}

dynamic_array<SphericalHarmonicsL2> Lights(int count)
{
    dynamic_array<SphericalHarmonicsL2> lights(kMemTempAlloc);
    for (int i = 0; i < count; ++i)
        lights.push_back(ProbeLight(i));
    return lights;
}

Hash128 HashOf(std::initializer_list<std::pair<int, uint8_t>> bytes)
{
    // Each pair is a byte index from 0 to 15 and its value. Bytes left out keep what Hash128's
    // constructor gives.
    Hash128 hash;
    for (const auto& [index, value] : bytes)
        hash.bytes[index] = value;
    return hash;
}

class LightProbesTest : public ::testing::Test
{
protected:
    // Runs after the test body's locals are gone, so an asset still attached to a local realtime
    // array would hold a dangling pointer by now.
    ~LightProbesTest() override
    {
        for (LightProbes* probes : m_Assets)
            DestroyObjectUnchecked(probes);
    }
    LightProbes* Make()
    {
        auto* probes = static_cast<LightProbes*>(CreateObjectOfClass(LightProbes::kClassID));
        // Recorded at once, so a test that stops at an ASSERT still has its assets destroyed.
        m_Assets.push_back(probes);
        return probes;
    }
    // One tetrahedron of four probes with its four open hull cells.
    LightProbes* OneCell()
    {
        // Build puts the closed cell at index 0 and appends the open cells in the order of their
        // sorted corners: (0, 1, 2) is cell 1, (0, 1, 3) cell 2, (0, 2, 3) cell 3 and (1, 2, 3)
        // cell 4. Tests below rely on cell 0 being the closed one.
        const std::vector<Vector3f> positions = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 2, 0),
                                                 Vector3f(0, 0, 2)};
        LightProbes* probes = Make();
        probes->SetData(probecells::Build(positions, {{0, 1, 2, 3}}), Lights(4));
        return probes;
    }

    std::vector<LightProbes*> m_Assets;
};
} // namespace

TEST_F(LightProbesTest, AnAssetWithoutProbesLightsNothingAndTakesOnlyANullRealtimeArray)
{
    LightProbes* probes = Make();
    EXPECT_EQ(probes->GetData().GetProbeCount(), 0);
    // An array attaches when its length equals the probe count. That count is 0 here, so one entry
    // is refused while an empty array is accepted.
    dynamic_array<SphericalHarmonicsL2> one = Lights(1);
    probes->SetRealtimeCoefficients(&one);
    EXPECT_EQ(probes->GetRealtimeCoefficients(), nullptr);
    dynamic_array<SphericalHarmonicsL2> none(kMemTempAlloc);
    probes->SetRealtimeCoefficients(&none);
    EXPECT_EQ(probes->GetRealtimeCoefficients(), &none);
    probes->SetRealtimeCoefficients(nullptr);
    EXPECT_EQ(probes->GetRealtimeCoefficients(), nullptr);

    // The outputs start with values that can't be the answer, so the -1 and the zeros must have
    // been written by Interpolate.
    int32_t cell = 7;
    float weights[4] = {1, 1, 1, 1};
    float hull = 0;
    SphericalHarmonicsL2 result = ProbeLight(3);
    probes->Interpolate(Vector3f(1, 2, 3), cell, weights, hull, result, 1.0f);
    EXPECT_EQ(cell, -1);
    for (float w : weights)
        EXPECT_EQ(w, 0.0f);
    for (float value : result.sh)
        EXPECT_EQ(value, 0.0f);
}

TEST_F(LightProbesTest, ARealtimeArrayOfAnotherSizeIsIgnoredAndNullAlwaysDetaches)
{
    LightProbes* probes = OneCell();
    dynamic_array<SphericalHarmonicsL2> four = Lights(4);
    dynamic_array<SphericalHarmonicsL2> three = Lights(3);
    probes->SetRealtimeCoefficients(&four);
    EXPECT_EQ(probes->GetRealtimeCoefficients(), &four);
    probes->SetRealtimeCoefficients(&three);
    EXPECT_EQ(probes->GetRealtimeCoefficients(), &four) << "the previous attachment stays";
    // The GI manager frees its array after detaching it: with probes present
    // null must detach all the same.
    probes->SetRealtimeCoefficients(nullptr);
    EXPECT_EQ(probes->GetRealtimeCoefficients(), nullptr);
}

TEST_F(LightProbesTest, ProbeSetsAreFoundByHashInLittleEndianWordOrder)
{
    LightProbes* probes = Make();
    EXPECT_EQ(LightProbeData::FindProbeSetOffset(probes->GetData().m_ProbeSetLookup, Hash128()), -1)
        << "empty lookup";

    LightProbeData data;
    // The first eight bytes compare as one little-endian number, then the last eight. byte7 is
    // 2^56 in its first word and sorts after byte0, which is 255, although a bytewise comparison
    // would put it first. high shares byte0's first word and is placed by its second, 1 against 0.
    const Hash128 byte7 = HashOf({{7, 0x01}});
    const Hash128 byte0 = HashOf({{0, 0xFF}});
    const Hash128 high = HashOf({{0, 0xFF}, {8, 0x01}});
    const Hash128 between = HashOf({{0, 0xFF}, {15, 0x7F}}); // after high, before byte7
    data.m_ProbeSets.push_back(ProbeSetIndex{byte7, 30, 3});
    data.m_ProbeSets.push_back(ProbeSetIndex{high, 20, 2});
    data.m_ProbeSets.push_back(ProbeSetIndex{byte0, 10, 1});
    data.m_ProbeSets.push_back(ProbeSetIndex{byte7, 40, 4}); // the same hash again
    probes->SetData(data, dynamic_array<SphericalHarmonicsL2>(kMemTempAlloc));
    // Sorts the sets by hash and keeps each offset with its key, so the unordered 30, 20, 10, 40
    // can be searched. Reading an asset doesn't do this, as the stored form's test checks.
    probes->RebuildProbeSetLookup();
    const ProbeSetLookup& lookup = probes->GetData().m_ProbeSetLookup;
    ASSERT_EQ(lookup.size(), 4u);
    EXPECT_EQ(lookup[0].first, byte0);
    EXPECT_EQ(lookup[1].first, high);
    EXPECT_EQ(lookup[2].first, byte7);
    EXPECT_EQ(lookup[3].first, byte7);
    EXPECT_TRUE(Hash128Less(byte0, byte7)) << "byte 7 outweighs byte 0";
    EXPECT_TRUE(Hash128Less(high, between));
    EXPECT_EQ(LightProbeData::FindProbeSetOffset(lookup, byte0), 10);
    EXPECT_EQ(LightProbeData::FindProbeSetOffset(lookup, high), 20);
    EXPECT_EQ(LightProbeData::FindProbeSetOffset(lookup, byte7), 30) << "the first of two equal keys";
    // This key has a place in the order but no entry, so finding the place isn't enough: the key
    // itself must match.
    EXPECT_EQ(LightProbeData::FindProbeSetOffset(lookup, between), -1);
}

TEST_F(LightProbesTest, TheStoredFormKeepsEveryArrayAndTheMatrixByColumns)
{
    // Storage runs down columns of three rows, so row r, column c is float 3c + r, and (0, 1)
    // lands on 3. Another layout would change what stored matrices mean without changing their
    // size.
    Matrix3x4f matrix;
    matrix.Get(0, 1) = 5.0f;
    EXPECT_EQ(matrix.m[3], 5.0f) << "e01 is the fourth float in memory";

    LightProbes* probes = OneCell();
    LightProbeData data = probecells::Build(
        {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 2, 0), Vector3f(0, 0, 2)}, {{0, 1, 2, 3}});
    data.m_ProbeSets.push_back(ProbeSetIndex{HashOf({{3, 9}}), 0, 4});
    data.m_NonTetrahedralizedProbeSetIndexMap.push_back({HashOf({{1, 2}}), 7});
    data.m_NonTetrahedralizedProbeSetIndexMap.push_back({HashOf({{0, 1}}), 3}); // kept unsorted
    probes->SetData(data, Lights(4));

    // Compares raw memory, so floats must match in each bit. Empty arrays are settled before
    // memcmp, which must not be given a null pointer even for zero bytes.
    auto sameBytes = [](const auto& a, const auto& b)
    {
        return a.size() == b.size() &&
               (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
    };
    for (bool withMap : {true, false})
    {
        if (!withMap)
        {
            data.m_NonTetrahedralizedProbeSetIndexMap.clear();
            probes->SetData(data, Lights(4));
        }
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        ASSERT_TRUE(WriteObjectToVector(*probes, bytes, 0));
        // A fresh asset holds none of the expected arrays, so whatever matches below came out of
        // the bytes.
        LightProbes* read = Make();
        ASSERT_TRUE(ReadObjectFromVector(*read, bytes, 0));
        const LightProbeData& got = read->GetData();
        EXPECT_TRUE(sameBytes(got.m_Tetrahedralization.m_Tetrahedra, data.m_Tetrahedralization.m_Tetrahedra));
        EXPECT_TRUE(sameBytes(got.m_Tetrahedralization.m_HullRays, data.m_Tetrahedralization.m_HullRays));
        EXPECT_TRUE(sameBytes(got.m_ProbeSets, data.m_ProbeSets));
        EXPECT_TRUE(sameBytes(got.m_Positions, data.m_Positions));
        EXPECT_TRUE(
            sameBytes(got.m_NonTetrahedralizedProbeSetIndexMap, data.m_NonTetrahedralizedProbeSetIndexMap))
            << (withMap ? "two pairs" : "empty map");
        EXPECT_TRUE(sameBytes(read->GetBakedCoefficients(), probes->GetBakedCoefficients()));
        EXPECT_TRUE(got.m_ProbeSetLookup.empty()) << "the lookup is built on demand only";
    }
}

TEST_F(LightProbesTest, ACellsCentroidBlendsItsFourProbesEqually)
{
    LightProbes* probes = OneCell();
    ASSERT_TRUE(probes->IsUsable());
    // The valid indices are 0 to 4, so -5 and 5 name no cell, and neither does the cell count,
    // which is 5 as well. A bad hint may cost a longer search but must not change the answer.
    for (int32_t hint : {-5, 0, 5, int32_t(probes->GetData().m_Tetrahedralization.m_Tetrahedra.size())})
    {
        int32_t cell = hint;
        float weights[4];
        float hull = 0;
        SphericalHarmonicsL2 result;
        probes->Interpolate(Vector3f(0.5f, 0.5f, 0.5f), cell, weights, hull, result, 1.0f);
        EXPECT_EQ(cell, 0) << "hint " << hint;
        for (float w : weights)
            EXPECT_NEAR(w, 0.25f, 1e-6f) << "hint " << hint;
        EXPECT_NEAR(result.GetCoefficient(0, 0), 2.5f, 1e-5f);
        EXPECT_NEAR(result.GetCoefficient(1, 0), 25.0f, 1e-4f);
        EXPECT_NEAR(result.GetCoefficient(2, 1), 0.75f, 1e-5f);
    }
}

TEST_F(LightProbesTest, APointOnASharedFaceStopsInTheFirstCellReached)
{
    // Two cells sharing the face (1, 2, 3).
    const std::vector<Vector3f> positions = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 2, 0),
                                             Vector3f(0, 0, 2), Vector3f(2, 2, 2)};
    LightProbes* probes = Make();
    probes->SetData(probecells::Build(positions, {{0, 1, 2, 3}, {4, 1, 2, 3}}), Lights(5));
    // The shared face lies in the plane x + y + z = 2, and 0.5 + 0.5 + 1 = 2. Both cells therefore
    // contain the point, with weight 0 on their first corner and 0.25, 0.25 and 0.5 on probes 1, 2
    // and 3.
    const Vector3f onFace(0.5f, 0.5f, 1.0f);
    for (int32_t start : {0, 1})
    {
        int32_t cell = start, steps = -1;
        float weights[4];
        float hull = 0;
        probes->GetData().FindCell(onFace, cell, weights, hull, steps);
        // A zero weight counts as inside. If the walk moved on at zero, two cells sharing a face
        // could pass the point back and forth.
        EXPECT_EQ(cell, start);
        EXPECT_EQ(steps, 0);
        EXPECT_NEAR(weights[0], 0.0f, 1e-6f);
    }
}

TEST_F(LightProbesTest, OutsideTheHullThreeProbesOfAnOpenCellAreBlended)
{
    LightProbes* probes = OneCell();
    const LightProbeData& data = probes->GetData();
    // Beyond the face (1, 2, 3), away from probe 0.
    const Vector3f outside(1.5f, 1.5f, 1.5f);
    int32_t cell = 0, steps = 0;
    float weights[4];
    float hull = 0;
    data.FindCell(outside, cell, weights, hull, steps);
    const Tetrahedron& open = data.m_Tetrahedralization.m_Tetrahedra[uint64_t(cell)];
    ASSERT_LT(open.indices[3], 0) << "an open cell";
    EXPECT_EQ(steps, 1);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_GE(weights[i], 0.0f) << i;
        EXPECT_NE(open.indices[i], 0) << "the face away from probe 0";
    }
    EXPECT_EQ(weights[3], 0.0f);
    EXPECT_NEAR(weights[0] + weights[1] + weights[2], 1.0f, 1e-5f);
    // The rays leave the centre (0.5, 0.5, 0.5), and each unit of t adds about 0.30 to a corner's
    // coordinate sum. The swept triangle thus climbs from a sum of 2 to the point's 4.5 at t of
    // about 8.3.
    EXPECT_GT(hull, 0.0f) << "swept outward";
    // By symmetry the three probes weigh the same.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(weights[i], 1.0f / 3, 1e-4f) << i;

    SphericalHarmonicsL2 result;
    int32_t hint = 0;
    probes->Interpolate(outside, hint, weights, hull, result, 1.0f);
    EXPECT_NEAR(result.GetCoefficient(0, 0), (2.0f + 3.0f + 4.0f) / 3, 1e-4f);

    // Seen from that open cell, a point inside lies behind its hull face.
    float behind[4];
    // A point behind the face gets the weights 0, 0, 0 and -1. The negative one sits in the slot
    // of neighbors[3], the closed cell under the face, and that is where the walk below goes back
    // in.
    data.EvaluateOpenCell(open, Vector3f(0.5f, 0.5f, 0.5f), behind, hull);
    EXPECT_EQ(behind[0], 0.0f);
    EXPECT_EQ(behind[1], 0.0f);
    EXPECT_EQ(behind[2], 0.0f);
    EXPECT_EQ(behind[3], -1.0f);
    int32_t back = cell;
    data.FindCell(Vector3f(0.5f, 0.5f, 0.5f), back, weights, hull, steps);
    EXPECT_EQ(back, open.neighbors[3]);
    EXPECT_EQ(back, 0);
}

TEST_F(LightProbesTest, RealtimeLightingIsAddedByScaleAndOnlyWhereItHasEntries)
{
    const std::vector<Vector3f> positions = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 2, 0),
                                             Vector3f(0, 0, 2)};
    LightProbes* probes = Make();
    // Baked lighting for three of the four probes only.
    probes->SetData(probecells::Build(positions, {{0, 1, 2, 3}}), Lights(3));
    // Probe 3 exists but has no baked entry. It reads as zeros and still keeps its weight, so the
    // blend below is (1 + 2 + 3) / 4 = 1.5 and not the mean of the lit probes, 2.
    SphericalHarmonicsL2 probe;
    EXPECT_TRUE(probes->GetCoefficients(3, probe, 1.0f));
    for (float value : probe.sh)
        EXPECT_EQ(value, 0.0f);

    int32_t cell = 0;
    float weights[4];
    float hull = 0;
    SphericalHarmonicsL2 baked, withRealtime, scaledOff;
    probes->Interpolate(Vector3f(0.5f, 0.5f, 0.5f), cell, weights, hull, baked, 1.0f);
    EXPECT_NEAR(baked.GetCoefficient(0, 0), (1.0f + 2.0f + 3.0f) / 4, 1e-5f);

    dynamic_array<SphericalHarmonicsL2> realtime = Lights(4);
    probes->SetRealtimeCoefficients(&realtime);
    // Scale 0 leaves the baked result although the array is attached. Scale 2 then adds twice the
    // realtime mean: 1.5 + 2 * 2.5 = 6.5.
    probes->Interpolate(Vector3f(0.5f, 0.5f, 0.5f), cell, weights, hull, scaledOff, 0.0f);
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        EXPECT_FLOAT_EQ(scaledOff.sh[i], baked.sh[i]) << i;
    probes->Interpolate(Vector3f(0.5f, 0.5f, 0.5f), cell, weights, hull, withRealtime, 2.0f);
    EXPECT_NEAR(withRealtime.GetCoefficient(0, 0), baked.GetCoefficient(0, 0) + 2.0f * 2.5f, 1e-4f);
    probes->SetRealtimeCoefficients(nullptr);
}

// Interpolate blends onto zeros without reading them back: it must give the
// very bits that zeros and AccumulateCellCoefficients give, which adds each
// corner in turn onto whatever the result holds.
TEST_F(LightProbesTest, InterpolationIsZeroPlusTheCellsCornersAddedInTurn)
{
    LightProbes* probes = OneCell();
    dynamic_array<SphericalHarmonicsL2> realtime = Lights(4);
    for (bool withRealtime : {false, true})
    {
        probes->SetRealtimeCoefficients(withRealtime ? &realtime : nullptr);
        // Inside the closed cell, and beyond two of its faces in open ones.
        for (const Vector3f& point :
             {Vector3f(0.5f, 0.25f, 0.75f), Vector3f(1.5f, 1.5f, 1.5f), Vector3f(-1.0f, 0.5f, 0.5f)})
        {
            SCOPED_TRACE(testing::Message() << withRealtime << " " << point.x);
            int32_t cell = 0;
            float weights[4];
            float hull = 0;
            SphericalHarmonicsL2 interpolated;
            probes->Interpolate(point, cell, weights, hull, interpolated, 0.5f);
            ASSERT_GE(cell, 0);
            SphericalHarmonicsL2 accumulated;
            accumulated.SetZero();
            probes->AccumulateCellCoefficients(cell, weights, accumulated, 0.5f);
            // memcmp also tells +0 from -0, which a float comparison doesn't.
            EXPECT_EQ(std::memcmp(interpolated.sh, accumulated.sh, sizeof(accumulated.sh)), 0);

            const Tetrahedron& corners = probes->GetData().m_Tetrahedralization.m_Tetrahedra[uint64_t(cell)];
            // Starting from red 8 shows that accumulation adds to what is there. The corners go in
            // one by one, because float addition isn't associative and adding their sum in one go
            // could round differently.
            SphericalHarmonicsL2 expected = ProbeLight(7), onto = ProbeLight(7);
            for (int i = 0; i < (corners.indices[3] < 0 ? 3 : 4); ++i)
            {
                SphericalHarmonicsL2 probe;
                probes->GetCoefficients(corners.indices[i], probe, 0.5f);
                expected.AddWeighted(probe, weights[i]);
            }
            probes->AccumulateCellCoefficients(cell, weights, onto, 0.5f);
            EXPECT_EQ(std::memcmp(onto.sh, expected.sh, sizeof(expected.sh)), 0);
        }
    }
    probes->SetRealtimeCoefficients(nullptr);
}

TEST_F(LightProbesTest, CellsNamingMissingProbesOrCellsAreReportedOnceAndLightNothing)
{
    struct Damage
    {
        const char* what;
        void (*apply)(LightProbeData&);
    };
    // Build gives 5 cells over 4 probes, so 99 is past the cells and corner 4 is the first index
    // past the probes. Cell 0 is closed while cells 1 and 2 are open, so corners of both kinds are
    // covered.
    const Damage damages[] = {
        {"neighbour past the cells",
         [](LightProbeData& d) { d.m_Tetrahedralization.m_Tetrahedra[0].neighbors[2] = 99; }},
        {"negative neighbour",
         [](LightProbeData& d) { d.m_Tetrahedralization.m_Tetrahedra[1].neighbors[0] = -3; }},
        {"corner past the probes",
         [](LightProbeData& d) { d.m_Tetrahedralization.m_Tetrahedra[0].indices[3] = 4; }},
        {"open corner past the probes",
         [](LightProbeData& d) { d.m_Tetrahedralization.m_Tetrahedra[2].indices[1] = 1000; }},
        {"hull rays missing",
         [](LightProbeData& d) { d.m_Tetrahedralization.m_HullRays.resize_uninitialized(2); }},
    };
    const std::vector<Vector3f> positions = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 2, 0),
                                             Vector3f(0, 0, 2)};
    for (const Damage& damage : damages)
    {
        LightProbeData data = probecells::Build(positions, {{0, 1, 2, 3}});
        damage.apply(data);
        ReportCapture reports;
        LightProbes* probes = Make();
        probes->SetData(data, Lights(4));
        // Setting the same damaged data again must not add a second report.
        probes->SetData(data, Lights(4));
        EXPECT_FALSE(probes->IsUsable()) << damage.what;
        EXPECT_EQ(reports.CountContaining("light probe data is corrupted"), 1) << damage.what;
        int32_t cell = 0;
        float weights[4];
        float hull = 0;
        SphericalHarmonicsL2 result;
        probes->Interpolate(Vector3f(0.5f, 0.5f, 0.5f), cell, weights, hull, result, 1.0f);
        EXPECT_EQ(cell, -1) << damage.what;
        EXPECT_EQ(result.GetCoefficient(0, 0), 0.0f) << damage.what;
    }
}

TEST_F(LightProbesTest, EveryPointOfAGridFindsACellWhoseWeightsRebuildIt)
{
    std::vector<Vector3f> positions;
    LightProbes* probes = Make();
    probes->SetData(probecells::Grid(4, &positions), Lights(64));
    ASSERT_TRUE(probes->IsUsable());
    // Kept across the loop, so each search starts in the previous point's cell, closed or open,
    // and has to walk on from there. The first one starts from -1, which names no cell.
    int32_t hint = -1;
    // The multipliers share no factor with 200, so each axis visits all of its 200 steps once, in
    // a scattered but repeatable order. Point 1 is (-0.075, 0.325, 0.775), just outside the side x
    // = 0. The largest coordinate is -1 + 5 * 199 / 200 = 3.975, while the grid ends at 3.
    for (int i = 0; i < 200; ++i)
    {
        // Inside the grid and up to a unit outside it.
        const Vector3f p(-1.0f + 5.0f * float((i * 37) % 200) / 200.0f,
                         -1.0f + 5.0f * float((i * 53) % 200) / 200.0f,
                         -1.0f + 5.0f * float((i * 71) % 200) / 200.0f);
        float weights[4];
        float hull = 0;
        int32_t steps = 0;
        probes->GetData().FindCell(p, hint, weights, hull, steps);
        ASSERT_GE(hint, 0);
        const Tetrahedron& cell = probes->GetData().m_Tetrahedralization.m_Tetrahedra[uint64_t(hint)];
        const int corners = cell.indices[3] < 0 ? 3 : 4;
        for (int c = 0; c < corners; ++c)
            EXPECT_GE(weights[c], -1e-4f) << "point " << i;
        if (corners == 4)
        {
            // In a closed cell the weighted corners give the point back. In an open cell the
            // weights apply to the swept triangle and not to the probes' own positions, so the
            // same sum would miss the point.
            Vector3f rebuilt(0, 0, 0);
            for (int c = 0; c < 4; ++c)
                rebuilt = rebuilt + positions[size_t(cell.indices[c])] * weights[c];
            EXPECT_NEAR(rebuilt.x, p.x, 1e-4f) << "point " << i;
            EXPECT_NEAR(rebuilt.y, p.y, 1e-4f) << "point " << i;
            EXPECT_NEAR(rebuilt.z, p.z, 1e-4f) << "point " << i;
        }
    }
}
