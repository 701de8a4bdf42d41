/*
 * Works out how a particle's colour, size, velocity and sprite frame change with its age or speed.
 * The colour, size and velocity methods multiply into or add to values already in the buffers, so
 * the caller must fill those first, and a second run over the same range applies the effect twice.
 * The velocity code writes animatedVelocity, which the by-speed colour and size code reads through
 * Speed, so velocity has to be in place before they run. Random picks come from the particle's
 * stored seed and a key, not from a running generator, so they do not depend on the order in which
 * particles are visited.
 */
#include <algorithm>
#include <cmath>

#include "runtime/particles/ParticleModules.h"

namespace
{
// Each use has its own key, so that a particle's random size does not follow its random frame.
// Changing a key changes what existing seeds look like.
constexpr uint32_t kSizeKey = uint32_t(-1926462415);
constexpr uint32_t kSizeBySpeedKey = uint32_t(-209354897);
constexpr uint32_t kVelocityKey = uint32_t(-520366028);
constexpr uint32_t kFrameKey = 0x13740583u;
constexpr uint32_t kRandomRowKey = uint32_t(-1353703356);

float Speed(const ParticleStorage& particles, uint64_t i)
{
    return Magnitude(particles.velocity[i] + particles.animatedVelocity[i]);
}

// Evaluates a gradient through its prepared table in 8-bit fixed point.
ColorRGBA TableColor(const GradientFastTable& table, uint32_t time)
{
    uint32_t count = std::min<uint32_t>(table.count, 16);
    if (count == 0)
        return ColorRGBA(255, 255, 255, 255);
    if (count == 1 || time <= table.times[0])
        return ColorRGBA::FromUInt32(table.colors[0]);
    // Finds the first entry at or after time, or stops at the last one. With times 0, 100, 200 and
    // time 150, i ends at 2 and the blend runs from entry 1 to entry 2. The early returns above
    // ensure that i - 1 exists and that time lies past it, so the unsigned subtraction below
    // cannot wrap.
    uint32_t i = 1;
    while (i < count - 1 && table.times[i] < time)
        ++i;
    if (time >= table.times[i])
        return ColorRGBA::FromUInt32(table.colors[i]);
    // The shift drops 16 fraction bits: a product of 128 * 65536 gives weight 128, halfway on a
    // scale where 256 is wholly the later colour. The cap stops rounding in the reciprocal from
    // going beyond that.
    uint32_t weight = ((time - table.times[i - 1]) * table.reciprocals[i]) >> 16;
    return LerpColor8(ColorRGBA::FromUInt32(table.colors[i - 1]), ColorRGBA::FromUInt32(table.colors[i]),
                      std::min<uint32_t>(weight, 256));
}

// The byte b matters in the two-colour and two-gradient modes alone. A plain colour falls to the
// default case, which uses maxColor and ignores t as well.
ColorRGBA Tint(const MinMaxGradient& gradient, const GradientFastTable& max, const GradientFastTable& min,
               float t, uint32_t b)
{
    switch (gradient.minMaxState)
    {
    case MinMaxGradient::kGradient:
        return TableColor(max, GradientTime(t));
    case MinMaxGradient::kTwoColors:
        return LerpColor8(gradient.minColor, gradient.maxColor, b);
    case MinMaxGradient::kTwoGradients:
    {
        uint32_t time = GradientTime(t);
        return LerpColor8(TableColor(min, time), TableColor(max, time), b);
    }
    default:
        return gradient.maxColor;
    }
}
} // namespace

void ColorModule::Apply(const ParticleStorage& particles, ColorRGBA* colors, uint64_t first,
                        uint64_t end) const
{
    // The tables are prepared once per call and shared by the whole range, which keeps the
    // gradient set-up out of the particle loop.
    GradientFastTable max{}, min{};
    gradient.PrepareFastTables(max, min);
    for (uint64_t i = first; i < end; ++i)
    {
        uint32_t b = ParticleRandomByte(particles.randomSeed[i], ParticleRandomKey::kColor);
        colors[i] = MultiplyColor8(colors[i], Tint(gradient, max, min, ParticleAge(particles, i), b));
    }
}

void ColorBySpeedModule::Apply(const ParticleStorage& particles, ColorRGBA* colors, uint64_t first,
                               uint64_t end) const
{
    GradientFastTable max{}, min{};
    gradient.PrepareFastTables(max, min);
    float scale, offset;
    RangeToScaleOffset(range.x, range.y, scale, offset);
    for (uint64_t i = first; i < end; ++i)
    {
        // Speeds beyond the range are held at its ends. With a scale of 0.25 and an offset of
        // -0.5, speed 4 gives 0.5, while speed 10 gives 2 and is clamped to 1.
        float t = ClampBetween(Speed(particles, i) * scale + offset, 0.0f, 1.0f);
        uint32_t b = ParticleRandomByte(particles.randomSeed[i], ParticleRandomKey::kColorBySpeed);
        colors[i] = MultiplyColor8(colors[i], Tint(gradient, max, min, t, b));
    }
}

void SizeModule::Update(const ParticleStorage& particles, float* sizes, uint64_t first, uint64_t end) const
{
    if (curve.minMaxState == MinMaxCurve::kScalar)
    {
        // A negative factor counts as zero, so a particle shrinks to nothing rather than getting a
        // negative size.
        float factor = std::max(curve.scalar, 0.0f);
        for (uint64_t i = first; i < end; ++i)
            sizes[i] *= factor;
        return;
    }
    for (uint64_t i = first; i < end; ++i)
        sizes[i] *= std::max(
            curve.Evaluate(ParticleAge(particles, i), ParticleRandomFloat(particles.randomSeed[i], kSizeKey)),
            0.0f);
}

void SizeBySpeedModule::Update(const ParticleStorage& particles, float* sizes, uint64_t first,
                               uint64_t end) const
{
    float scale, offset;
    RangeToScaleOffset(range.x, range.y, scale, offset);
    for (uint64_t i = first; i < end; ++i)
    {
        float t = ClampBetween(Speed(particles, i) * scale + offset, 0.0f, 1.0f);
        sizes[i] *=
            std::max(curve.Evaluate(t, ParticleRandomFloat(particles.randomSeed[i], kSizeBySpeedKey)), 0.0f);
    }
}

void VelocityModule::Update(const ParticleMainSettings& settings, const ParticleUpdateState& state,
                            ParticleStorage& particles, uint64_t first, uint64_t end) const
{
    const Matrix4x4f* space = nullptr;
    bool turn = PickSpaceMatrix(!settings.moveWithTransform, inWorldSpace, state, space);
    bool constant = x.minMaxState == MinMaxCurve::kScalar && y.minMaxState == MinMaxCurve::kScalar &&
                    z.minMaxState == MinMaxCurve::kScalar;
    if (constant)
    {
        // With three constants the vector is the same for all particles, so it is turned once here
        // instead of once per particle.
        Vector3f v(x.scalar, y.scalar, z.scalar);
        if (turn)
            v = space->MultiplyVector3(v);
        for (uint64_t i = first; i < end; ++i)
            particles.animatedVelocity[i] += v;
        return;
    }
    // Each axis in its own mode: a random axis blends by its own value, a
    // curve axis takes its curve, whatever the other axes are.
    for (uint64_t i = first; i < end; ++i)
    {
        // The draws must stay in the order x, y, z with this key: IntegrateProcedural repeats
        // them, and its velocity would differ from this one if either order changed.
        XorshiftRandom particle(particles.randomSeed[i] + kVelocityKey);
        float rx = particle.GetFloat(), ry = particle.GetFloat(), rz = particle.GetFloat();
        float t = ParticleAge(particles, i);
        Vector3f v(x.Evaluate(t, rx), y.Evaluate(t, ry), z.Evaluate(t, rz));
        if (turn)
            v = space->MultiplyVector3(v);
        particles.animatedVelocity[i] += v;
    }
}

// Adds the displacement from birth to the current age in closed form, without stepping through
// time. It covers all particles in the storage, and the positions passed in must not already
// contain this displacement.
void VelocityModule::IntegrateProcedural(const ParticleMainSettings& settings,
                                         const ParticleUpdateState& state, ParticleStorage& particles) const
{
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    CubicPairCurve pairMax[3], pairMin[3];
    CubicSegmentCurve segmentMax[3], segmentMin[3];
    bool pair[3];
    // Curves that fit the pair form are integrated as such, the others as segments. This is done
    // once per axis, before the particle loop evaluates them.
    for (int a = 0; a < 3; ++a)
    {
        pair[a] = curves[a]->GetPairForms(pairMax[a], pairMin[a]);
        if (pair[a])
        {
            IntegratePair(pairMax[a]);
            IntegratePair(pairMin[a]);
        }
        else
        {
            curves[a]->BuildSegmentPair(segmentMax[a], segmentMin[a]);
            IntegrateSegments(segmentMax[a]);
            IntegrateSegments(segmentMin[a]);
        }
    }
    const Matrix4x4f* space = nullptr;
    bool turn = PickSpaceMatrix(!settings.moveWithTransform, inWorldSpace, state, space);
    for (uint64_t i = 0; i < particles.GetCount(); ++i)
    {
        float life = 1.0f / particles.invStartLifetime[i];
        float t = ParticleAge(particles, i);
        XorshiftRandom particle(particles.randomSeed[i] + kVelocityKey);
        float r[3] = {particle.GetFloat(), particle.GetFloat(), particle.GetFloat()};
        Vector3f p, v;
        for (int a = 0; a < 3; ++a)
        {
            // Blending the two integrals by r equals integrating the blended curve, because
            // integration is linear. So two integrals per axis serve every random value.
            float integral = pair[a] ? (1.0f - r[a]) * EvaluateIntegral(pairMin[a], t) +
                                           r[a] * EvaluateIntegral(pairMax[a], t)
                                     : (1.0f - r[a]) * EvaluateIntegral(segmentMin[a], t) +
                                           r[a] * EvaluateIntegral(segmentMax[a], t);
            // The curve runs over normalised age, so its integral is scaled by the lifetime in
            // seconds. A constant velocity of 2 with a lifetime of 4 at t = 0.5 has integral 1 and
            // moves the particle by 4. The stored inverse lifetime must not be zero.
            p[a] = life * integral;
            v[a] = curves[a]->Evaluate(t, r[a]);
        }
        if (turn)
        {
            p = space->MultiplyVector3(p);
            v = space->MultiplyVector3(v);
        }
        particles.position[i] += p;
        particles.animatedVelocity[i] += v;
    }
}

void VelocityModule::CalculateBounds(ParticleBounds& out, const Matrix4x4f& matrix, float t) const
{
    FloatRange rx = x.GetRange(), ry = y.GetRange(), rz = z.GetRange();
    Vector3f lo(rx.minimum * t, ry.minimum * t, rz.minimum * t);
    Vector3f hi(rx.maximum * t, ry.maximum * t, rz.maximum * t);
    if (inWorldSpace)
    {
        out = TurnBounds(Min(lo, hi), Max(lo, hi), matrix);
        return;
    }
    // Min and Max order the corners per axis, since a negative t swaps them: a range of 1 to 3 at
    // t = -2 gives -2 and -6.
    out.minimum = Min(lo, hi);
    out.maximum = Max(lo, hi);
}

void UVModule::Update(const ParticleStorage& particles, float* frames, uint64_t first, uint64_t end) const
{
    const float rowHeight = 1.0f / float(tilesY);
    for (uint64_t i = first; i < end; ++i)
    {
        float f = frameOverTime.Evaluate(ParticleAge(particles, i),
                                         ParticleRandomFloat(particles.randomSeed[i], kFrameKey));
        // Keeps the fraction of the current cycle: 3 cycles at f = 0.5 give 1.5, so g is 0.5.
        float g = cycles * f - std::floor(cycles * f);
        if (animationType == 0)
        {
            frames[i] = g;
            continue;
        }
        // Row mode squeezes the cycle into one row's share of the sheet. With 4 rows and a random
        // value of 0.6, floor(2.4) picks row 2, which starts at 0.5; g = 0.5 then gives 0.625. The
        // row comes from the seed, so it does not change as the particle ages.
        float rowStart =
            randomRow ? rowHeight * std::floor(float(tilesY) *
                                               ParticleRandomFloat(particles.randomSeed[i], kRandomRowKey))
                      : rowHeight * std::floor(float(tilesY) * rowHeight * float(rowIndex));
        frames[i] = (1.0f - g) * rowStart + g * (rowStart + rowHeight);
    }
}
