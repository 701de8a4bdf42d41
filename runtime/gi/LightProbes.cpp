/*
 * Finds the cell of a tetrahedralization that holds a position and blends the lighting of its
 * probes there. Interpolate drives this: FindCell walks from the caller's cell to the one around
 * the position, and AccumulateCellCoefficients sums that cell's three or four corners by the
 * weights found. Baked lighting belongs to the object, while realtime lighting is read through a
 * pointer to an array owned elsewhere. CheckData has to run after the data changes, because the
 * walk indexes probes and neighbours without range checks and relies on m_Usable having been
 * tested.
 */
#include "runtime/gi/LightProbes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/scene/TransferInstantiation.h"

IMPLEMENT_OBJECT_CLASS(LightProbes, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(LightProbes)

namespace
{
uint64_t Word(const Hash128& hash, int word)
{
    uint64_t value = 0;
    // Runs from the highest byte down, so byte 0 ends up lowest on any machine: a first byte of 1
    // with zeros after it gives 1, and byte 7 alone set to 1 gives 2^56.
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | hash.bytes[word * 8 + i];
    return value;
}

// The barycentric weights of p in the triangle (a, b, c), p taken in the
// triangle's plane.
void TriangleBarycentric(const Vector3f& p, const Vector3f& a, const Vector3f& b, const Vector3f& c,
                         float weights[3])
{
    // Solves p - a = w1 * v0 + w2 * v1 by least squares, which drops the part of p off the plane.
    // For a = (0,0,0), b = (2,0,0), c = (0,2,0) and p = (0.5,1,3), the denominator is 16, w1 is
    // 4/16 and w2 is 8/16, so the weights are (0.25, 0.25, 0.5).
    const Vector3f v0 = b - a, v1 = c - a, v2 = p - a;
    const float d00 = Dot(v0, v0), d01 = Dot(v0, v1), d11 = Dot(v1, v1);
    const float d20 = Dot(v2, v0), d21 = Dot(v2, v1);
    const float denominator = d00 * d11 - d01 * d01;
    const float w1 = (d11 * d20 - d01 * d21) / denominator;
    const float w2 = (d00 * d21 - d01 * d20) / denominator;
    weights[0] = 1.0f - w1 - w2;
    weights[1] = w1;
    weights[2] = w2;
}

// The sweep parameter of an open cell: a root of t^3 + a t^2 + b t + c.
double CubicRoot(double a, double b, double c)
{
    // Substituting t = x - A removes the square term and leaves x^3 + 3Bx + 2D = 0; the sign of
    // delta then tells one real root from three. Doubles limit the cancellation in these
    // differences.
    const double A = a / 3.0;
    const double B = b / 3.0 - A * A;
    const double D = A * A * A - A * b / 2.0 + c / 2.0;
    const double delta = B * B * B + D * D;
    if (delta >= 0.0)
    {
        // Cardano's formula: for t^3 - 8, B is 0 and D is -4, so u is 8, r is 2 and the root is 2.
        const double u = std::sqrt(delta) - D;
        const double r = u > 0.0 ? std::cbrt(u) : -std::cbrt(-u);
        return r - A - B / r;
    }
    // Three real roots: theta / 3 lies between 0 and 60 degrees, so the cosine form picks the
    // largest. For t^3 - 7t + 6, with roots -3, 1 and 2, it gives 2.
    const double q = std::sqrt(-B * B * B);
    const double theta = std::acos(-D / q);
    const double r = std::cbrt(q);
    return (r - B / r) * std::cos(theta / 3.0) - A;
}

// A root of a t^2 + b t + c.
float QuadraticRoot(float a, float b, float c)
{
    // With almost no square term the equation is linear, and dividing by a would blow up. When b
    // vanishes too, or no real root exists below, 0 is returned, which leaves the hull face
    // unswept.
    if (std::fabs(a) < 1e-5f)
        return std::fabs(b) > 1e-5f ? -c / b : 0.0f;
    const float delta = b * b - 4.0f * a * c;
    if (delta < 0.0f)
        return 0.0f;
    // The root taken with the positive square root, which is the larger one for positive a: t^2 -
    // 3t + 2 gives 2, not 1.
    return (std::sqrt(delta) - b) * (0.5f / a);
}

bool AllNonNegative(const float weights[4])
{
    // Written so that a NaN fails.
    return weights[0] >= 0.0f && weights[1] >= 0.0f && weights[2] >= 0.0f && weights[3] >= 0.0f;
}

int SmallestWeight(const float w[4])
{
    // The comparisons are strict, so a tie goes to the later index: (-1, -1, 1, 2) gives 1. The
    // result indexes neighbors directly, and weights that are all NaN still give a valid 3.
    if (w[0] < w[1] && w[0] < w[2] && w[0] < w[3])
        return 0;
    if (w[1] < w[2] && w[1] < w[3])
        return 1;
    if (w[2] < w[3])
        return 2;
    return 3;
}
} // namespace

bool Hash128Less(const Hash128& a, const Hash128& b)
{
    const uint64_t a0 = Word(a, 0), b0 = Word(b, 0);
    if (a0 != b0)
        return a0 < b0;
    return Word(a, 1) < Word(b, 1);
}

int32_t LightProbeData::FindProbeSetOffset(const ProbeSetLookup& lookup, const Hash128& hash)
{
    // The binary search needs the order RebuildProbeSetLookup makes. It stops at the first entry
    // not below the hash, which may be a different hash, hence the equality test after it.
    const auto* found = std::lower_bound(lookup.begin(), lookup.end(), hash,
                                         [](const std::pair<Hash128, ProbeSetIndex>& entry,
                                            const Hash128& key) { return Hash128Less(entry.first, key); });
    if (found == lookup.end() || found->first != hash)
        return -1;
    return found->second.m_Offset;
}

void LightProbeData::EvaluateOpenCell(const Tetrahedron& cell, const Vector3f& p, float weights[4],
                                      float& hullParameter) const
{
    const Vector3f& p0 = m_Positions[uint64_t(cell.indices[0])];
    const Vector3f& p1 = m_Positions[uint64_t(cell.indices[1])];
    const Vector3f& p2 = m_Positions[uint64_t(cell.indices[2])];
    // Points to the outer side of the hull face, given the corner order the cells are stored with.
    // It is not normalised, so s carries the sign of the side but is no distance.
    const Vector3f n = Cross(p2 - p0, p1 - p0);
    const float s = Dot(p - p0, n);
    hullParameter = s;
    if (s < 0.0f)
    {
        weights[0] = weights[1] = weights[2] = 0.0f;
        // The only negative weight is the fourth, so SmallestWeight sends the walk through
        // neighbors[3], back into the closed cell behind the face.
        weights[3] = -1.0f;
        return;
    }
    const Matrix3x4f& e = cell.matrix;
    // The matrix rows are linear functions of p that give the equation's coefficients. Its root t
    // is how far the face must move along the hull rays for its plane to pass through p.
    const float a = e.Get(0, 0) * p.x + e.Get(0, 1) * p.y + e.Get(0, 2) * p.z + e.Get(0, 3);
    const float b = e.Get(1, 0) * p.x + e.Get(1, 1) * p.y + e.Get(1, 2) * p.z + e.Get(1, 3);
    const float c = e.Get(2, 0) * p.x + e.Get(2, 1) * p.y + e.Get(2, 2) * p.z + e.Get(2, 3);
    // An index of exactly -1 marks a cubic sweep; any other negative index means a quadratic one.
    const float t = cell.indices[3] == -1 ? float(CubicRoot(a, b, c)) : QuadraticRoot(a, b, c);
    hullParameter = t;
    const Vector3f& r0 = m_Tetrahedralization.m_HullRays[uint64_t(cell.indices[0])];
    const Vector3f& r1 = m_Tetrahedralization.m_HullRays[uint64_t(cell.indices[1])];
    const Vector3f& r2 = m_Tetrahedralization.m_HullRays[uint64_t(cell.indices[2])];
    TriangleBarycentric(p, p0 + r0 * t, p1 + r1 * t, p2 + r2 * t, weights);
    // Zero keeps the unused fourth weight from failing the test in FindCell, so a position beside
    // the swept face is told by a negative weight among the first three.
    weights[3] = 0.0f;
}

void LightProbeData::FindCell(const Vector3f& p, int32_t& cell, float weights[4], float& hullParameter,
                              int32_t& steps) const
{
    const int32_t count = int32_t(m_Tetrahedralization.m_Tetrahedra.size());
    // Any starting cell works, but a nearby one, such as the last result for a moving object,
    // makes the walk shorter. At least one cell must exist; Interpolate tests that first.
    if (cell < 0 || cell >= count)
        cell = 0;
    steps = 0;
    int32_t previous = -1, beforePrevious = -1;
    for (;;)
    {
        const Tetrahedron& current = m_Tetrahedralization.m_Tetrahedra[uint64_t(cell)];
        if (current.indices[3] >= 0)
        {
            const Vector3f d = p - m_Positions[uint64_t(current.indices[3])];
            const Matrix3x4f& e = current.matrix;
            weights[0] = e.Get(0, 0) * d.x + e.Get(0, 1) * d.y + e.Get(0, 2) * d.z;
            weights[1] = e.Get(1, 0) * d.x + e.Get(1, 1) * d.y + e.Get(1, 2) * d.z;
            weights[2] = e.Get(2, 0) * d.x + e.Get(2, 1) * d.y + e.Get(2, 2) * d.z;
            // The four weights sum to 1, so weights of (0.5, 0.4, 0.3) leave -0.2 here: the
            // position lies beyond the face opposite corner 3.
            weights[3] = 1.0f - weights[0] - weights[1] - weights[2];
        }
        else
        {
            // hullParameter is written only for open cells, so a walk through closed cells alone
            // leaves the caller's value.
            EvaluateOpenCell(current, p, weights, hullParameter);
        }
        if (AllNonNegative(weights))
            return;
        // Back where it was two steps ago: the walk bounces between two cells.
        if (cell == beforePrevious)
            return;
        beforePrevious = previous;
        previous = cell;
        // The most negative weight belongs to the corner whose opposite face the position lies
        // beyond, and neighbors[i] is the cell across that face.
        cell = current.neighbors[SmallestWeight(weights)];
        // Bounds the walk when the cells lead round a longer loop than the two-cell bounce caught
        // above.
        if (++steps >= count)
            return;
    }
}

LightProbes::~LightProbes() = default;

void LightProbes::OnLoaded(int awakeMode)
{
    Super::OnLoaded(awakeMode);
    CheckData();
}

void LightProbes::SetData(const LightProbeData& data, const dynamic_array<SphericalHarmonicsL2>& baked)
{
    m_Data.m_Tetrahedralization.m_Tetrahedra = data.m_Tetrahedralization.m_Tetrahedra;
    m_Data.m_Tetrahedralization.m_HullRays = data.m_Tetrahedralization.m_HullRays;
    m_Data.m_ProbeSets = data.m_ProbeSets;
    m_Data.m_Positions = data.m_Positions;
    m_Data.m_NonTetrahedralizedProbeSetIndexMap.assign(data.m_NonTetrahedralizedProbeSetIndexMap.begin(),
                                                       data.m_NonTetrahedralizedProbeSetIndexMap.end());
    // The lookup is emptied rather than copied, so RebuildProbeSetLookup must run before hashes
    // are looked up in it again.
    m_Data.m_ProbeSetLookup.clear();
    m_BakedCoefficients = baked;
    // The attached array was sized for the old probes, so it has to be attached anew.
    m_RealtimeCoefficients = nullptr;
    CheckData();
}

bool LightProbes::CheckData()
{
    const int64_t probes = int64_t(m_Data.m_Positions.size());
    const int64_t cells = int64_t(m_Data.m_Tetrahedralization.m_Tetrahedra.size());
    const bool haveRays = int64_t(m_Data.m_Tetrahedralization.m_HullRays.size()) == probes;
    bool usable = true;
    for (const Tetrahedron& cell : m_Data.m_Tetrahedralization.m_Tetrahedra)
    {
        const bool open = cell.indices[3] < 0;
        // The fourth index of an open cell is a marker, not a probe, so only three are checked;
        // all four neighbours must be real cells in either kind.
        for (int i = 0; i < (open ? 3 : 4); ++i)
            usable = usable && cell.indices[i] >= 0 && cell.indices[i] < probes;
        for (int32_t neighbor : cell.neighbors)
            usable = usable && neighbor >= 0 && neighbor < cells;
        usable = usable && (!open || haveRays);
        if (!usable)
            break;
    }
    // A cell pointing outside the probes or the cells would send the walk
    // through memory it does not own: such data serves as no probes.
    if (!usable && m_Usable)
        ErrorStringObject(
            "The light probe data is corrupted: its cells name probes or cells it does not have. "
            "No probe lighting is used.",
            GetInstanceID());
    // Stored after the report, which tests the old value: broken data following broken data is not
    // reported again, but broken data following good data is.
    m_Usable = usable;
    return usable;
}

void LightProbes::SetRealtimeCoefficients(const dynamic_array<SphericalHarmonicsL2>* coefficients)
{
    // Null always detaches: the GI manager frees its array after it.
    if (coefficients == nullptr)
    {
        m_RealtimeCoefficients = nullptr;
        return;
    }
    // Only the pointer is kept, so the array must outlive its attachment. One of another size is
    // ignored, and whatever was attached stays.
    if (int64_t(coefficients->size()) == int64_t(m_Data.m_Positions.size()))
        m_RealtimeCoefficients = coefficients;
}

void LightProbes::RebuildProbeSetLookup()
{
    m_Data.m_ProbeSetLookup.clear();
    for (const ProbeSetIndex& set : m_Data.m_ProbeSets)
        m_Data.m_ProbeSetLookup.push_back(std::make_pair(set.m_Hash, set));
    // A stable sort keeps sets with equal hashes in their m_ProbeSets order, so a lookup finds the
    // earliest of them.
    std::stable_sort(
        m_Data.m_ProbeSetLookup.begin(), m_Data.m_ProbeSetLookup.end(),
        [](const std::pair<Hash128, ProbeSetIndex>& a, const std::pair<Hash128, ProbeSetIndex>& b)
        { return Hash128Less(a.first, b.first); });
}

bool LightProbes::GetCoefficients(int32_t probe, SphericalHarmonicsL2& result, float realtimeScale) const
{
    // The unsigned conversion turns a negative probe into a huge index: -1 becomes 4294967295,
    // fails both range tests and gives zero lighting.
    const uint64_t index = uint32_t(probe);
    if (index < m_BakedCoefficients.size())
        result = m_BakedCoefficients[index];
    else
        result.SetZero();
    if (m_RealtimeCoefficients != nullptr && index < m_RealtimeCoefficients->size())
        result.AddWeighted((*m_RealtimeCoefficients)[index], realtimeScale);
    return true;
}

void LightProbes::AccumulateCellCoefficients(int32_t cell, const float weights[4],
                                             SphericalHarmonicsL2& result, float realtimeScale,
                                             bool resultIsZero) const
{
    const Tetrahedron& tetrahedron = m_Data.m_Tetrahedralization.m_Tetrahedra[uint64_t(cell)];
    const int corners = tetrahedron.indices[3] < 0 ? 3 : 4;
    // Holds the corners that must be computed; the pointers in corner refer either here or
    // straight into the baked array, so nothing is copied in the common case.
    SphericalHarmonicsL2 fetched[4];
    const SphericalHarmonicsL2* corner[4];
    for (int i = 0; i < corners; ++i)
    {
        const uint64_t index = uint32_t(tetrahedron.indices[i]);
        // The common case without realtime lighting blends straight from the
        // baked entries.
        if (m_RealtimeCoefficients == nullptr && index < m_BakedCoefficients.size())
        {
            corner[i] = &m_BakedCoefficients[index];
            continue;
        }
        GetCoefficients(tetrahedron.indices[i], fetched[i], realtimeScale);
        corner[i] = &fetched[i];
    }
    // Summed in a local and stored once: added into the caller's result,
    // which might be one of the probes for all the optimiser knows, the
    // corners could not be added four coefficients at a time. Onto zeros,
    // the first corner sets the sum as adding it would: reading back zeros
    // just stored cost as much as the blend.
    SphericalHarmonicsL2 sum;
    int first = 0;
    // On this path result is never read, so it may hold anything on entry.
    if (resultIsZero)
        sum.SetWeighted(*corner[first++], weights[0]);
    else
        sum = result;
    for (int i = first; i < corners; ++i)
        sum.AddWeighted(*corner[i], weights[i]);
    result = sum;
}

void LightProbes::AccumulateCellCoefficients(int32_t cell, const float weights[4],
                                             SphericalHarmonicsL2& result, float realtimeScale) const
{
    AccumulateCellCoefficients(cell, weights, result, realtimeScale, false);
}

void LightProbes::Interpolate(const Vector3f& position, int32_t& cell, float weights[4], float& hullParameter,
                              SphericalHarmonicsL2& result, float realtimeScale) const
{
    if (!m_Usable || m_Data.m_Tetrahedralization.m_Tetrahedra.empty() || m_Data.m_Positions.empty())
    {
        result.SetZero();
        // A cell of -1 names no cell, so a later search that starts from it begins at cell 0.
        cell = -1;
        weights[0] = weights[1] = weights[2] = weights[3] = 0.0f;
        return;
    }
    int32_t steps = 0;
    m_Data.FindCell(position, cell, weights, hullParameter, steps);
    // The result is zero and then the cell's blend added to it, the zeros
    // taken as read.
    if (cell >= 0 && uint64_t(cell) < m_Data.m_Tetrahedralization.m_Tetrahedra.size())
        AccumulateCellCoefficients(cell, weights, result, realtimeScale, true);
    else
        result.SetZero();
}
