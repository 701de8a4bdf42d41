/*
 * Solves the indirect light of a radiosity system entry by entry and projects light onto probes as
 * spherical harmonics. Initialise copies the precomputed rows and geometry, then each sweep runs
 * SolveBlock over the blocks and ends with one FinishSweep, which swaps the two bounce buffers.
 * SolveBlock gathers light through the form factors, updates each entry's outgoing light and
 * encodes its two output texels into m_Encoded. WriteOutputRows then places those texels in the
 * textures through the output map, and CommitOutputs hands over what was written. Probes are
 * solved separately, from the environment faces and the systems' bounce buffers.
 */
#include "platform/gikit/EnlightenSystem.h"

#include <cmath>
#include <cstring>

#include "platform/gikit/EnlightenFormat.h"
#include "platform/gikit/EnlightenSolver.h"

namespace Enlighten
{
namespace
{
constexpr uint32_t kOutputRowBlock = 16;
constexpr float kRgbmRange = 5.0f;
constexpr float kPi = 3.14159265358979f;

// Returns 16-byte-aligned zeroed floats, or null when the allocation fails. The solver relies on
// the zeros: the first sweep gathers from a black bounce buffer, and the unused fourth floats stay
// 0.
float* AllocateFloats(size_t count, const char* label)
{
    float* values = static_cast<float*>(Geo::GeoAlloc(count * sizeof(float), 16, label));
    if (values)
        std::memset(values, 0, count * sizeof(float));
    return values;
}

float Dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Rec. 709 weights, which sum to 1, so a grey of 0.5 gives 0.5. It serves to weigh the bounce
// against the sky in SolveBlock.
float Luminance(const float* c)
{
    return c[0] * 0.2126f + c[1] * 0.7152f + c[2] * 0.0722f;
}

// The table is built on the first call and shared afterwards. C++ initialises a local static once
// even when several threads arrive together, so workers can call this without a lock.
const float* DefaultFalloffTable()
{
    static const struct Table
    {
        float values[16];
        Table() { InitialiseFalloffTable(values); }
    } table;
    return table.values;
}

// A light without its own table uses the default one. Callers go through ToLight first, which
// guarantees 0 < distance < range, so the quotient stays between 0 and 1 and the range is not
// zero.
float Attenuation(const float* table, float distance, float range)
{
    return SampleFalloffTable(table ? table : DefaultFalloffTable(), distance / range);
}

// Light arriving at a point with a normal from one local light; also gives the
// unit direction towards the light.
bool ToLight(const float* lightPosition, const float* position, const float* normal, float range,
             float direction[3], float& distance, float& cosine)
{
    float delta[3] = {lightPosition[0] - position[0], lightPosition[1] - position[1],
                      lightPosition[2] - position[2]};
    distance = std::sqrt(Dot(delta, delta));
    // Written as negated comparisons so that a NaN distance is rejected too. The zero test also
    // protects the division below. On this return direction and cosine are unset, so a caller must
    // skip the light.
    if (!(distance > 0.0f) || !(distance < range))
        return false;
    for (int k = 0; k < 3; ++k)
        direction[k] = delta[k] / distance;
    cosine = Dot(normal, direction);
    return cosine > 0.0f;
}

// A value already in 0..255, rounded and clamped.
uint8_t RoundByte(float scaled)
{
    // The upper clamp comes before the conversion, since a float too large for int32_t has no
    // defined result. Adding 0.5 and truncating rounds halves up: 127.5 becomes 128. Slightly
    // negative values end at 0.
    scaled = scaled < 255.0f ? scaled : 255.0f;
    const int32_t whole = int32_t(scaled + 0.5f);
    return uint8_t(whole > 0 ? whole : 0);
}

// Rounds a positive value up to a whole number, without a library call.
float CeilPositive(float value)
{
    // Truncation is the floor for positive values, so 35.7 gives 35 and then 36, while 36.0 stays
    // 36. The value must fit an int32_t; EncodeRgbm passes at most 255.
    const float whole = float(int32_t(value));
    return whole < value ? whole + 1.0f : whole;
}

uint8_t ToByte(float value)
{
    return RoundByte(value * 255.0f);
}

// RGBM with the range the realtime lightmap decode values name (5): colour =
// rgb x 5 x alpha, alpha rounded up so that no channel overflows.
void EncodeRgbm(const float* colour, uint8_t* texel)
{
    float largest = colour[0] > colour[1] ? colour[0] : colour[1];
    largest = largest > colour[2] ? largest : colour[2];
    // Black takes this path because alphaByte would be 0 and the scale below would divide by it.
    if (!(largest > 0.0f))
    {
        texel[0] = texel[1] = texel[2] = texel[3] = 0;
        return;
    }
    float m = largest * (1.0f / kRgbmRange);
    // Light above the range is held at alpha 255. The scale is then 51, so a channel of 10 gives
    // 510 and RoundByte cuts it to 255, which decodes as 5; channels saturate one by one, so a
    // bright colour can shift in hue.
    m = m > 1.0f ? 1.0f : m;
    // For a largest channel of 0.7, m is 0.14 and 35.7 rounds up to 36. The scale is 13005 / 36 =
    // 361.25, the channel byte is 253, and decoding gives 253/255 x 5 x 36/255, about 0.700.
    // Rounding alpha down to 35 would need a byte of 260.
    const float alphaByte = CeilPositive(m * 255.0f);
    // c / (5 x alpha / 255) in bytes: c x 255 x 255 / (5 x alphaByte).
    const float scale = (255.0f * 255.0f / kRgbmRange) / alphaByte;
    for (int c = 0; c < 3; ++c)
        texel[c] = RoundByte(colour[c] * scale);
    texel[3] = uint8_t(alphaByte);
}

// The mean arrival direction: the surface normal for the environment's share
// of the light, the sources' direction for the bounce's; alpha its length.
void EncodeDirection(const float* normal, const float* sources, float share, uint8_t* texel)
{
    float direction[3];
    for (int c = 0; c < 3; ++c)
        direction[c] = normal[c] * (1.0f - share) + sources[c] * share;
    const float lengthSquared = Dot(direction, direction);
    const float length = std::sqrt(lengthSquared);
    // The vector is normalised before being packed around 127.5, so an axis (0, 0, 1) becomes 128,
    // 128, 255. Its length survives only in alpha: a normal and a source direction at right angles
    // with share 0.5 give 0.707, stored as 180. A zero vector gives 128, 128, 128 and alpha 0.
    const float scale = lengthSquared > 0.0f ? 127.5f / length : 0.0f;
    for (int c = 0; c < 3; ++c)
        texel[c] = RoundByte(direction[c] * scale + 127.5f);
    texel[3] = ToByte(length);
}

// Sum of F x B over a row: its pairs inside the block from the values being
// written, the rest from the last sweep. Two running sums halve the chain of
// dependent additions the row would otherwise wait on; they are joined in a
// fixed order, so the result is the same on every thread.
void GatherRow(const FormFactor* first, const FormFactor* split, const float* inside, const FormFactor* last,
               const float* outside, float sum[3])
{
    float a[3] = {0.0f, 0.0f, 0.0f};
    float c[3] = {0.0f, 0.0f, 0.0f};
    auto run = [&a, &c](const FormFactor* pair, const FormFactor* end, const float* values)
    {
        // Takes pairs two at a time, one into each running sum. The values have four floats per
        // entry, hence the index times 4; the fourth is not read.
        for (; pair + 1 < end; pair += 2)
        {
            const float* x = values + size_t(pair[0].m_Index) * 4;
            const float* y = values + size_t(pair[1].m_Index) * 4;
            a[0] += pair[0].m_Value * x[0];
            a[1] += pair[0].m_Value * x[1];
            a[2] += pair[0].m_Value * x[2];
            c[0] += pair[1].m_Value * y[0];
            c[1] += pair[1].m_Value * y[1];
            c[2] += pair[1].m_Value * y[2];
        }
        // An odd count leaves one pair, which goes into the first sum. An empty range skips both
        // the loop and this step, so a row may have no pairs on either side of its split.
        if (pair < end)
        {
            const float* x = values + size_t(pair[0].m_Index) * 4;
            a[0] += pair[0].m_Value * x[0];
            a[1] += pair[0].m_Value * x[1];
            a[2] += pair[0].m_Value * x[2];
        }
    };
    run(first, split, inside);
    run(split, last, outside);
    for (int k = 0; k < 3; ++k)
        sum[k] = a[k] + c[k];
}

// The real L2 basis at a unit direction, in the order constant; y, z, x;
// xy, yz, 3z^2 - 1, xz, x^2 - y^2.
void ShBasis(const float* d, float basis[9])
{
    // The direction must have unit length: basis[6] in particular uses x^2 + y^2 + z^2 = 1 to need
    // z alone.
    basis[0] = 0.2820948f;
    basis[1] = 0.4886025f * d[1];
    basis[2] = 0.4886025f * d[2];
    basis[3] = 0.4886025f * d[0];
    basis[4] = 1.0925485f * d[0] * d[1];
    basis[5] = 1.0925485f * d[1] * d[2];
    basis[6] = 0.3153916f * (3.0f * d[2] * d[2] - 1.0f);
    basis[7] = 1.0925485f * d[0] * d[2];
    basis[8] = 0.5462742f * (d[0] * d[0] - d[1] * d[1]);
}

// Coefficients are stored as nine for red, then nine for green, then nine for blue, 27 floats in
// all. The function adds to what is there, so the caller clears them first.
void AddToSh(float* coefficients, const float* direction, const float* radiance, float weight)
{
    float basis[9];
    ShBasis(direction, basis);
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 9; ++k)
            coefficients[c * 9 + k] += radiance[c] * weight * basis[k];
}

// The order must match the faces of SolverEnvironment, because both are indexed by the same f.
constexpr float kFaceAxes[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
} // namespace

void SampleEnvironment(const SolverEnvironment& environment, const float direction[3], float out[3])
{
    out[0] = out[1] = out[2] = 0.0f;
    float total = 0.0f;
    for (int f = 0; f < 6; ++f)
    {
        const float c = Dot(kFaceAxes[f], direction);
        // Of two opposite faces at most one passes, so a direction blends at most three faces.
        if (c <= 0.0f)
            continue;
        const float w = c * c;
        total += w;
        for (int k = 0; k < 3; ++k)
            out[k] += environment.m_Faces[f][k] * w;
    }
    // For a unit direction the squared cosines already sum to 1: (0.6, 0.8, 0) takes 0.36 of +X
    // and 0.64 of +Y. The division absorbs rounding and other lengths, and the test leaves a zero
    // direction black.
    if (total > 0.0f)
        for (int k = 0; k < 3; ++k)
            out[k] /= total;
}

BaseSystem::~BaseSystem()
{
    for (IGpuTexture*& output : m_Outputs)
        if (output)
        {
            output->Release();
            output = nullptr;
        }
    // m_OutputMap is not in this list because it points into the core's section, which the system
    // does not own. A buffer added to Initialise has to be added here as well.
    for (void* block :
         {static_cast<void*>(m_RowOffsets), static_cast<void*>(m_RowSplits), static_cast<void*>(m_Pairs),
          static_cast<void*>(m_Geometry), static_cast<void*>(m_BounceDirection), static_cast<void*>(m_Albedo),
          static_cast<void*>(m_Emission), static_cast<void*>(m_Input), static_cast<void*>(m_Environment),
          static_cast<void*>(m_Encoded), static_cast<void*>(m_DirectionShares),
          static_cast<void*>(m_LastBounce), static_cast<void*>(m_Bounce[0]), static_cast<void*>(m_Bounce[1])})
        Geo::GeoFree(block);
}

void BaseSystem::SetEnvironmentGuid(const Geo::GeoGuid& guid)
{
    m_EnvironmentGuid = guid;
    // The input lighting is cached between sweeps, so without this flag the entries would keep the
    // old environment's light.
    m_InputDirty = true;
}

// Can succeed only once, as an allocated m_RowOffsets makes later calls fail; that includes a call
// after a failed allocation, whose partial buffers stay until the destructor. Rows, geometry and
// visibility are copied, but m_OutputMap points into the core, so the core must outlive the
// system.
bool BaseSystem::Initialise(const RadSystemCore* core, const InputWorkspace* workspace,
                            const VisibilityData* visibility)
{
    if (!core || !workspace || m_RowOffsets)
        return false;
    const uint32_t n = uint32_t(Enlighten::GetEntryCount(core));
    // The core's rows index entries whose positions and normals come from the workspace, so both
    // must describe the same number of entries. The same holds for the visibility bytes below.
    if (uint32_t(GetInputWorkspaceEntryCount(workspace)) != n)
        return false;
    uint32_t visibleCount = 0;
    if (visibility)
    {
        std::memcpy(&visibleCount, visibility->m_Data, 4);
        if (visibleCount != n)
            return false;
    }
    const SystemCoreHeader& header = *reinterpret_cast<const SystemCoreHeader*>(core->m_Header);
    m_Guid = Enlighten::GetSystemGuid(core);
    m_EntryCount = n;
    m_OutputWidth = int32_t(header.m_OutputWidth);
    m_OutputHeight = int32_t(header.m_OutputHeight);
    m_OutputMap = static_cast<const uint32_t*>(core->m_Sections[kCoreOutputMapSection].m_Data);

    const uint32_t* offsets = static_cast<const uint32_t*>(core->m_Sections[kCoreFormFactorSection].m_Data);
    const FormFactor* pairs = reinterpret_cast<const FormFactor*>(offsets + n + 1);
    const uint32_t pairCount = header.m_FormFactorCount;
    // One offset more than there are rows, so that row i is the range from offset i to offset i +
    // 1, for the last row too. The spare elements in the following allocations keep their sizes
    // above zero when there are no entries.
    m_RowOffsets = static_cast<uint32_t*>(Geo::GeoAlloc((size_t(n) + 1) * 4, 16, "RadSystem rows"));
    m_RowSplits = static_cast<uint32_t*>(Geo::GeoAlloc(size_t(n) * 4 + 4, 16, "RadSystem rows"));
    m_Pairs = static_cast<FormFactor*>(
        Geo::GeoAlloc(size_t(pairCount) * sizeof(FormFactor) + 8, 16, "RadSystem pairs"));
    // Eight floats per entry: position in 0 to 2, normal in 3 to 5, sky visibility in 6, and 7
    // unused.
    m_Geometry = AllocateFloats(size_t(n) * 8 + 4, "RadSystem geometry");
    m_BounceDirection = AllocateFloats(size_t(n) * 4 + 4, "RadSystem geometry");
    m_Albedo = AllocateFloats(size_t(n) * 4 + 4, "RadSystem albedo");
    m_Emission = AllocateFloats(size_t(n) * 4 + 4, "RadSystem emission");
    m_Input = AllocateFloats(size_t(n) * 4 + 4, "RadSystem input");
    m_Environment = AllocateFloats(size_t(n) * 4 + 4, "RadSystem input");
    // Two 32-bit texels per entry, the RGBM colour first and the direction second; WriteOutputRows
    // picks one by the output index.
    m_Encoded = reinterpret_cast<uint32_t*>(AllocateFloats(size_t(n) * 2 + 4, "RadSystem output"));
    m_DirectionShares = static_cast<uint16_t*>(Geo::GeoAlloc(size_t(n) * 2 + 2, 16, "RadSystem output"));
    // The first three floats of an entry hold the bounce its texels were encoded from, and the
    // fourth the output scale used then.
    m_LastBounce = AllocateFloats(size_t(n) * 4 + 4, "RadSystem output");
    m_Bounce[0] = AllocateFloats(size_t(n) * 4 + 4, "RadSystem bounce");
    m_Bounce[1] = AllocateFloats(size_t(n) * 4 + 4, "RadSystem bounce");
    if (!m_RowOffsets || !m_RowSplits || !m_Pairs || !m_Geometry || !m_BounceDirection || !m_Albedo ||
        !m_Emission || !m_Input || !m_Environment || !m_Encoded || !m_DirectionShares || !m_LastBounce ||
        !m_Bounce[0] || !m_Bounce[1])
        return false;

    // A share is at most 255, so this value matches none and the first encoding of an entry always
    // includes its direction.
    for (uint32_t i = 0; i < n; ++i)
        m_DirectionShares[i] = 0xFFFF; // no direction encoded yet
    const InputEntry* entries =
        static_cast<const InputEntry*>(workspace->m_Sections[kInputEntriesSection].m_Data);
    // The visibility bytes start after the 4-byte count. Without visibility data each entry counts
    // as seeing the whole sky (1.0).
    const uint8_t* sky = visibility ? static_cast<const uint8_t*>(visibility->m_Data) + 4 : nullptr;
    // This loop must finish before the next one, which reads the positions of entries at any
    // index, including later ones.
    for (uint32_t i = 0; i < n; ++i)
    {
        float* geometry = m_Geometry + size_t(i) * 8;
        std::memcpy(geometry, entries[i].m_Position, 12);
        std::memcpy(geometry + 3, entries[i].m_Normal, 12);
        geometry[6] = sky ? float(sky[i]) / 255.0f : 1.0f;
    }

    // Each row's pairs inside its own block go first, so the sweep reads them
    // from the values being written and the others from the last sweep
    // without a test per pair.
    for (uint32_t i = 0; i < n; ++i)
    {
        const uint32_t blockStart = i / kSolveBlock * kSolveBlock;
        uint32_t out = offsets[i];
        m_RowOffsets[i] = offsets[i];
        for (int pass = 0; pass < 2; ++pass)
        {
            for (uint32_t k = offsets[i]; k < offsets[i + 1]; ++k)
            {
                // One unsigned comparison tests both ends of the block: an index just below
                // blockStart wraps to 0xFFFFFFFF and so fails as well.
                const bool inside = pairs[k].m_Index - blockStart < kSolveBlock;
                if (inside == (pass == 0))
                    m_Pairs[out++] = pairs[k];
            }
            // After the first pass, out stands just past the inside pairs. Both passes keep the
            // file order, so indices still ascend within each part, and together they fill exactly
            // the row's original range.
            if (pass == 0)
                m_RowSplits[i] = out;
        }
        // The mean direction towards the entries this one gathers from, weighted by form factor.
        // It depends on geometry alone, so it is computed once and does not follow which of those
        // entries are bright.
        float direction[3] = {0, 0, 0};
        const float* from = m_Geometry + size_t(i) * 8;
        for (uint32_t k = offsets[i]; k < offsets[i + 1]; ++k)
        {
            const float* to = m_Geometry + size_t(pairs[k].m_Index) * 8;
            float delta[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
            const float length = std::sqrt(Dot(delta, delta));
            if (length > 0.0f)
                for (int c = 0; c < 3; ++c)
                    direction[c] += delta[c] / length * pairs[k].m_Value;
        }
        const float length = std::sqrt(Dot(direction, direction));
        // A row without pairs, or whose directions cancel out, falls back to the surface normal.
        for (int c = 0; c < 3; ++c)
            m_BounceDirection[size_t(i) * 4 + c] = length > 0.0f ? direction[c] / length : from[3 + c];
    }
    m_RowOffsets[n] = offsets[n];
    return true;
}

void BaseSystem::SetAlbedoData(const SystemAlbedoData& albedo)
{
    // The buffers begin with their entry count (EnlightenData.cpp).
    auto copy = [this](const void* buffer, float* destination)
    {
        // A null buffer or one with another entry count leaves the current values in place. The
        // data begins 16 bytes in, with four floats per entry. The dirty flag is not needed, since
        // SolveBlock reads albedo and emission afresh in each sweep.
        if (!buffer)
            return;
        uint32_t count = 0;
        std::memcpy(&count, buffer, 4);
        if (count == m_EntryCount)
            std::memcpy(destination, static_cast<const uint8_t*>(buffer) + 16, size_t(count) * 16);
    };
    if (!albedo.m_Valid)
        return;
    copy(albedo.m_AlbedoBuffer, m_Albedo);
    copy(albedo.m_EmissiveBuffer, m_Emission);
}

// The capacity is in entries, not floats: the destination needs four floats for each. The fourth
// is 0, as ComputeInput writes only RGB.
bool BaseSystem::CopyInputLighting(float* destination, int32_t entryCapacity) const
{
    if (!destination || entryCapacity < int32_t(m_EntryCount))
        return false;
    std::memcpy(destination, m_Input, size_t(m_EntryCount) * 16);
    return true;
}

// Fills the input of entries begin to end - 1 and touches no others, so blocks can be computed
// side by side.
void BaseSystem::ComputeInput(uint32_t begin, uint32_t end, const SolverLights& lights,
                              const SolverEnvironment* environment)
{
    for (uint32_t i = begin; i < end; ++i)
    {
        const float* position = m_Geometry + size_t(i) * 8;
        const float* normal = position + 3;
        float direct[3] = {0, 0, 0};
        for (const PointLight& light : lights.m_PointLights)
        {
            float toLight[3], distance, cosine;
            if (!ToLight(light.m_Position, position, normal, light.m_Range, toLight, distance, cosine))
                continue;
            const float scale = Attenuation(light.m_FalloffTable, distance, light.m_Range) * cosine;
            for (int c = 0; c < 3; ++c)
                direct[c] += light.m_Colour[c] * scale;
        }
        for (const Spotlight& light : lights.m_Spotlights)
        {
            float toLight[3], distance, cosine;
            if (!ToLight(light.m_Position, position, normal, light.m_Range, toLight, distance, cosine))
                continue;
            // toLight points from the surface to the light, so the sign is flipped to compare it
            // with the direction the light shines. The result is the cosine of the angle off the
            // cone's axis.
            const float along = -Dot(toLight, light.m_Direction);
            const float outer = std::cos(light.m_SpotAngle * 0.5f);
            const float inner = std::cos(light.m_InnerAngle * 0.5f);
            if (along <= outer)
                continue;
            // For a 60 degree cone with a 30 degree inner angle, outer is 0.866 and inner 0.966,
            // so a point at 0.92 gets about 0.54. An inner angle not narrower than the outer one
            // gives a hard edge and avoids dividing by zero.
            float cone = inner > outer ? (along - outer) / (inner - outer) : 1.0f;
            cone = cone > 1.0f ? 1.0f : cone;
            const float scale = Attenuation(light.m_FalloffTable, distance, light.m_Range) * cosine * cone;
            for (int c = 0; c < 3; ++c)
                direct[c] += light.m_Colour[c] * scale;
        }
        for (const DirectionalLight& light : lights.m_DirectionalLights)
        {
            const float cosine = -Dot(normal, light.m_Direction);
            if (cosine > 0.0f)
                for (int c = 0; c < 3; ++c)
                    direct[c] += light.m_Colour[c] * cosine;
        }
        float sky[3] = {0, 0, 0};
        if (environment)
            SampleEnvironment(*environment, normal, sky);
        for (int c = 0; c < 3; ++c)
        {
            // The sky's part is also stored by itself because the output textures hold sky and
            // bounce but not direct light, while m_Input holds sky and direct light together.
            m_Environment[size_t(i) * 4 + c] = sky[c] * position[6];
            m_Input[size_t(i) * 4 + c] = direct[c] + m_Environment[size_t(i) * 4 + c];
        }
    }
}

// Advances one block by one sweep. It writes only its own entries and reads other blocks from the
// previous buffer, so the blocks of a sweep can run in any order or at once with the same result.
void BaseSystem::SolveBlock(uint32_t block, const SolverLights& lights, const SolverEnvironment* environment,
                            float bounceScale, float outputScale)
{
    const uint32_t begin = block * kSolveBlock;
    const uint32_t end = begin + kSolveBlock < m_EntryCount ? begin + kSolveBlock : m_EntryCount;
    // The flag is read here but cleared in FinishSweep; clearing it after the first block would
    // leave the other blocks with stale input.
    const bool inputChanged = m_InputDirty;
    if (inputChanged)
        ComputeInput(begin, end, lights, environment);
    const float* previous = m_Bounce[m_Current];
    float* next = m_Bounce[m_Current ^ 1];
    // Inside pairs read from next, so the block is first filled with the last sweep's values.
    // Entries before i then supply this sweep's light and those from i onwards the last one's,
    // which speeds up convergence within a block.
    std::memcpy(next + size_t(begin) * 4, previous + size_t(begin) * 4, size_t(end - begin) * 16);
    for (uint32_t i = begin; i < end; ++i)
    {
        float sum[3];
        GatherRow(m_Pairs + m_RowOffsets[i], m_Pairs + m_RowSplits[i], next, m_Pairs + m_RowOffsets[i + 1],
                  previous, sum);
        const float r = sum[0], g = sum[1], b = sum[2];
        const float bounce[3] = {bounceScale * r, bounceScale * g, bounceScale * b};
        const float* input = m_Input + size_t(i) * 4;
        const float* sky = m_Environment + size_t(i) * 4;
        const float* albedo = m_Albedo + size_t(i) * 4;
        const float* emission = m_Emission + size_t(i) * 4;
        float* out = next + size_t(i) * 4;
        float indirect[3];
        for (int c = 0; c < 3; ++c)
        {
            // The light leaving the entry, which others gather. With albedo 0.5, input 1, bounce
            // 0.2 and no emission it is 0.6. It must be stored before the early continue below, or
            // an entry whose albedo or emission changed would keep its old light.
            out[c] = albedo[c] * (input[c] + bounce[c]) + emission[c];
            // Direct light and emission are left out, so they reach the textures only by way of a
            // bounce. The output scale affects the texels alone and does not feed back into the
            // solve.
            indirect[c] = (sky[c] + bounce[c]) * outputScale;
        }
        // Both outputs are encoded here, while the entry's values are at
        // hand; the output pass only places them. They depend on the entry
        // only through its bounce, its environment and the output scale: an
        // entry whose bounce came out as last time, under the same input and
        // scale, keeps its texels, as the entries of a converged solve do.
        float* last = m_LastBounce + size_t(i) * 4;
        if (!inputChanged && last[0] == bounce[0] && last[1] == bounce[1] && last[2] == bounce[2] &&
            last[3] == outputScale)
            continue;
        last[0] = bounce[0];
        last[1] = bounce[1];
        last[2] = bounce[2];
        last[3] = outputScale;
        uint8_t* encoded = reinterpret_cast<uint8_t*>(m_Encoded + size_t(i) * 2);
        EncodeRgbm(indirect, encoded);
        // The direction depends on the entry only through the bounce's share
        // of its light, taken to 8 bits; it is encoded again only when that
        // changes, which a converging solve seldom does.
        const float bounceLight = Luminance(bounce);
        const float total = Luminance(sky) + bounceLight;
        // A bounce of 0.3 against a sky of 0.1 gives 0.75, stored as 191. The output scale would
        // cancel in this ratio, so a change of scale alone does not encode the direction again.
        // With no light at all the share is 0 and the direction is the normal.
        const uint8_t share = total > 0.0f ? ToByte(bounceLight / total) : 0;
        if (share != m_DirectionShares[i])
        {
            m_DirectionShares[i] = share;
            EncodeDirection(m_Geometry + size_t(i) * 8 + 3, m_BounceDirection + size_t(i) * 4,
                            float(share) / 255.0f, encoded + 4);
        }
    }
}

// Call once after all blocks of a sweep are done. The swap makes the buffer just written the
// source of the next sweep; done earlier, remaining blocks would read and write the wrong buffers.
void BaseSystem::FinishSweep()
{
    m_Current ^= 1;
    m_InputDirty = false;
}

uint32_t BaseSystem::GetOutputRowBlocks() const
{
    // Rounds up so that a partial block counts: 40 rows give 55 / 16 = 3 blocks, the last with
    // rows 32 to 39.
    return (uint32_t(m_OutputHeight) + kOutputRowBlock - 1) / kOutputRowBlock;
}

// Each row block covers its own rows, so blocks can be written in parallel. The output map can
// name any entry, so the sweep that fills m_Encoded has to be finished first.
void BaseSystem::WriteOutputRows(uint32_t rowBlock)
{
    const int32_t first = int32_t(rowBlock * kOutputRowBlock);
    const int32_t last =
        first + int32_t(kOutputRowBlock) < m_OutputHeight ? first + int32_t(kOutputRowBlock) : m_OutputHeight;
    for (int output = 0; output < 2; ++output)
    {
        IGpuTextureUpdater* updater = m_Outputs[output] ? m_Outputs[output]->GetUpdater() : nullptr;
        uint8_t* pixels = updater ? static_cast<uint8_t*>(updater->GetPixels()) : nullptr;
        if (!pixels)
            continue;
        const int32_t pitch = updater->GetRowPitch();
        for (int32_t y = first; y < last; ++y)
            for (int32_t x = 0; x < m_OutputWidth; ++x)
            {
                uint8_t* texel = pixels + size_t(y) * size_t(pitch) + size_t(x) * 4;
                const uint32_t entry = m_OutputMap[size_t(y) * size_t(m_OutputWidth) + size_t(x)];
                const uint32_t value = entry == kNoEntry ? 0u : m_Encoded[size_t(entry) * 2 + size_t(output)];
                std::memcpy(texel, &value, 4);
            }
    }
    // Several workers may set these bits at once, hence the atomic or. Bit 0 stands for the colour
    // texture and bit 1 for the direction texture.
    m_WrittenMask.fetch_or((m_Outputs[0] ? 1u : 0u) | (m_Outputs[1] ? 2u : 0u), std::memory_order_relaxed);
}

void BaseSystem::SetupOutputs(const UpdateManagerProperties& properties)
{
    // Creates a texture only while its slot is empty, so repeated calls keep existing ones. A slot
    // left null is skipped by WriteOutputRows.
    if (properties.m_IrradianceOutputFormat == 6 && !m_Outputs[0])
        m_Outputs[0] = CreateOutputTexture(0, 0, m_OutputWidth, m_OutputHeight);
    if (properties.m_DirectionalOutputFormat == 6 && !m_Outputs[1])
        m_Outputs[1] = CreateOutputTexture(1, 1, m_OutputWidth, m_OutputHeight);
}

void BaseSystem::CommitOutputs()
{
    // The workers' joins order their writes before this read.
    if (const uint32_t written = m_WrittenMask.exchange(0, std::memory_order_relaxed))
        CommitOutputTextures(written);
}

// This version supplies no texture, which leaves the slot null: the solve still runs and encodes,
// but no pixels are placed.
IGpuTexture* BaseSystem::CreateOutputTexture(int32_t, int32_t, int32_t, int32_t)
{
    return nullptr;
}

void BaseSystem::CommitOutputTextures(uint32_t) {}

CpuSystem::CpuSystem(int32_t) {}

CpuSystem::~CpuSystem() = default;

// Keeps the core, positions and output as plain pointers, so they must outlive the probe set. A
// null core gives zero counts, which makes SolveProbe and GetLinkedSystemGuid stop before reading
// it.
BaseProbeSet::BaseProbeSet(const RadProbeSetCore* core, const float* positions, int32_t, float* output)
    : m_Core(core), m_Guid(Enlighten::GetProbeSetGuid(core)), m_ProbeCount(Enlighten::GetProbeCount(core)),
      m_SystemCount(core ? int32_t(reinterpret_cast<const ProbeSetCoreHeader*>(core->m_Header)->m_SystemCount)
                         : 0),
      m_Positions(positions), m_Output(output)
{
}

// The index is the one the links carry in m_SystemIndex, so the array passed to SolveProbe has to
// follow this order. An index out of range gives a default GUID.
Geo::GeoGuid BaseProbeSet::GetLinkedSystemGuid(int32_t index) const
{
    Geo::GeoGuid guid;
    if (index >= 0 && index < m_SystemCount)
        std::memcpy(&guid,
                    static_cast<const uint8_t*>(m_Core->m_Sections[kProbeSystemSection].m_Data) +
                        size_t(index) * 16,
                    16);
    return guid;
}

void BaseProbeSet::SolveProbe(int32_t probe, const SolverEnvironment* environment,
                              const BaseSystem* const* systems)
{
    if (!m_Output || probe < 0 || probe >= m_ProbeCount)
        return;
    // Each probe owns 27 floats of the output, so different probes can be solved at the same time.
    // They are cleared first because AddToSh accumulates.
    float* coefficients = m_Output + size_t(probe) * 27;
    std::memset(coefficients, 0, 27 * sizeof(float));
    const float sky = static_cast<const float*>(m_Core->m_Sections[kProbeVisibilitySection].m_Data)[probe];
    // Each face stands for a sixth of the sphere, 4 pi / 6 or about 2.094 steradians, scaled by
    // the probe's sky visibility: at 0.5 the weight is about 1.047.
    if (environment)
        for (int f = 0; f < 6; ++f)
            AddToSh(coefficients, kFaceAxes[f], environment->m_Faces[f], sky * 4.0f * kPi / 6.0f);
    const uint32_t* offsets = static_cast<const uint32_t*>(m_Core->m_Sections[kProbeLinkSection].m_Data);
    // The links follow directly after the probe count + 1 offsets in the same section.
    const ProbeLink* links = reinterpret_cast<const ProbeLink*>(offsets + m_ProbeCount + 1);
    for (uint32_t k = offsets[probe]; k < offsets[probe + 1]; ++k)
    {
        const BaseSystem* system = systems[links[k].m_SystemIndex];
        // A null system or an entry past that system's count adds nothing, so a probe still gets
        // the light of its other links. The count test matters because the entry index refers to
        // another system's data.
        if (!system || links[k].m_EntryIndex >= uint32_t(system->GetEntryCount()))
            continue;
        AddToSh(coefficients, links[k].m_Direction, system->GetBounce() + size_t(links[k].m_EntryIndex) * 4,
                links[k].m_Weight);
    }
}
} // namespace Enlighten
