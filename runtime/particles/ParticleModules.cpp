/*
 * Starts, steps and integrates particles by running module operations over index runs of one
 * shared ParticleStorage. The start operations write a particle's birth state; the per-step
 * operations then add to velocity, animatedVelocity and angular velocity. InitialModule::Update
 * clears animatedVelocity and, on request, angular velocity, so it has to run before the modules
 * that add to them, while the velocity clamp and rotation by speed see whatever has been added so
 * far. The procedural operations take no steps and integrate the curves from birth to the present
 * age. Random blends are mostly rederived from each particle's stored seed, so they stay constant
 * over its life.
 */
#include "runtime/particles/ParticleModules.h"

#include <algorithm>
#include <cmath>

#include "runtime/foundation/math/AABB.h"
#include "runtime/gi/TreeWind.h"
#include "runtime/scene/Transform.h"
#include "runtime/settings/TimeManager.h"

namespace
{
// Starts at zero, and NextParticleSeed increments before it returns, so the first seed handed out
// is 1.
uint32_t g_SeedCounter = 0;

// Rederived from the seed on each call, so start rotation, rotation over life and rotation by
// speed agree on a particle's direction as long as they get the same flipProbability. With 0.25, a
// random value of 0.6 gives +1 and 0.2 gives -1; a value equal to the probability gives -1.
float RotationSign(uint32_t seed, float flipProbability)
{
    return flipProbability < ParticleRandomFloat(seed, ParticleRandomKey::kRotationSign) ? 1.0f : -1.0f;
}

// The integral of a curve from 0 to t, blended by r, in the pair form when
// the curve has it and in the segment form otherwise.
struct CurveIntegrator
{
    // Tells which two forms Prepare filled; the other two hold nothing that may be evaluated.
    bool pair;
    CubicPairCurve pairMax, pairMin;
    CubicSegmentCurve segmentMax, segmentMin;

    // Has to run before either evaluator. The forms are rewritten in place into their first or
    // second integral, so one prepared object serves Integral (twice false) or DoubleIntegral
    // (twice true), not both. usePair must come from HasPairForm, because the result of
    // GetPairForms is not looked at here.
    void Prepare(const MinMaxCurve& curve, bool usePair, bool twice)
    {
        pair = usePair;
        if (pair)
        {
            curve.GetPairForms(pairMax, pairMin);
            if (twice)
            {
                DoubleIntegratePair(pairMax);
                DoubleIntegratePair(pairMin);
            }
            else
            {
                IntegratePair(pairMax);
                IntegratePair(pairMin);
            }
            return;
        }
        curve.BuildSegmentPair(segmentMax, segmentMin);
        if (twice)
        {
            DoubleIntegrateSegments(segmentMax);
            DoubleIntegrateSegments(segmentMin);
        }
        else
        {
            IntegrateSegments(segmentMax);
            IntegrateSegments(segmentMin);
        }
    }
    // r is fixed for a particle's life, so blending the two integrals equals integrating the
    // blended curve. With integrals 2 (min) and 6 (max) and r = 0.25 the result is 0.75 * 2 + 0.25
    // * 6 = 3.
    float Integral(float t, float r) const
    {
        if (pair)
            return (1.0f - r) * EvaluateIntegral(pairMin, t) + r * EvaluateIntegral(pairMax, t);
        return (1.0f - r) * EvaluateIntegral(segmentMin, t) + r * EvaluateIntegral(segmentMax, t);
    }
    // Valid after Prepare with twice set; the constant r can be taken out of the second
    // integration just as out of the first.
    float DoubleIntegral(float t, float r) const
    {
        if (pair)
            return (1.0f - r) * EvaluateDoubleIntegral(pairMin, t) + r * EvaluateDoubleIntegral(pairMax, t);
        return (1.0f - r) * EvaluateDoubleIntegral(segmentMin, t) + r * EvaluateDoubleIntegral(segmentMax, t);
    }
};

// Builds both forms only to learn whether the curve has them; the forms themselves are dropped and
// built again by CurveIntegrator::Prepare.
bool HasPairForm(const MinMaxCurve& curve)
{
    CubicPairCurve a, b;
    return curve.GetPairForms(a, b);
}
} // namespace

// Seeds differ from call to call until the 32-bit counter wraps, at which point 0 is returned once
// and the sequence repeats.
uint32_t NextParticleSeed()
{
    return ++g_SeedCounter;
}

void ParticleMainSettings::CheckConsistency()
{
    // The lower bound matters to the start operations, which divide by lengthInSec to get the
    // position in the loop. NaN ends up at 0.1 as well.
    lengthInSec = ClampBetween(lengthInSec, 0.1f, 100000.0f);
    startDelay.scalar = ClampAtLeast(startDelay.scalar, 0.0f);
    startDelay.Refit();
    speed = ClampAtLeast(speed, 0.0f);
    // A value outside the enum goes to the nearer end, not to a default. std::clamp needs its
    // lower bound not to exceed the upper one, so kHierarchyScale must stay at or below
    // kShapeScale.
    scalingMode = std::clamp(scalingMode, int32_t(kHierarchyScale), int32_t(kShapeScale));
}

ParticleBounds TurnBounds(const Vector3f& lo, const Vector3f& hi, const Matrix4x4f& matrix)
{
    Matrix4x4f turn = matrix;
    // The box holds displacements, not places: with the translation left in, it would be shifted
    // by the position of the matrix. The work is done on a copy, so the caller's matrix keeps its
    // own translation.
    turn[12] = turn[13] = turn[14] = 0.0f;
    MinMaxAABB turned;
    AABBThroughMatrixToMinMax(MinMaxAABB(lo, hi), turn, turned);
    return ParticleBounds{turned.m_Min, turned.m_Max};
}

// When the spaces agree the pointer comes back null, so callers test the result before they
// dereference it. Otherwise it points into state and is good only as long as state lives.
bool PickSpaceMatrix(bool systemInWorld, bool moduleInWorld, const ParticleUpdateState& state,
                     const Matrix4x4f*& matrix)
{
    if (systemInWorld == moduleInWorld)
    {
        matrix = nullptr;
        return false;
    }
    // Here the two spaces differ, so a world-space system means a local module vector and needs
    // localToWorld; the one remaining case is the reverse.
    matrix = systemInWorld ? &state.localToWorld : &state.worldToLocal;
    return true;
}

// ---- initial module

void InitialModule::CheckConsistency()
{
    // Only NaN differs from itself, so the second test sends NaN to the floor too. 0.01 becomes
    // 0.05, 3 stays 3 and 2000000 becomes 100000.
    startLifetime.scalar = startLifetime.scalar < 0.05f || !(startLifetime.scalar == startLifetime.scalar)
                               ? 0.05f
                               : std::min(startLifetime.scalar, 100000.0f);
    startLifetime.Refit();
    startSize.scalar = ClampAtLeast(startSize.scalar, 0.0f);
    startSize.Refit();
    maxNumParticles = std::max(maxNumParticles, 0);
    randomizeRotationDirection = ClampBetween(randomizeRotationDirection, 0.0f, 1.0f);
    // An infinite or NaN factor would spread through GetGravity into the velocity of every
    // particle stepped, so it counts as no gravity.
    if (!std::isfinite(gravityModifier))
        gravityModifier = 0.0f;
}

// Returns an acceleration in the space the particles are stored in: local when the system moves
// with its transform, world otherwise. Update multiplies it by dt.
Vector3f InitialModule::GetGravity(const ParticleMainSettings& settings,
                                   const ParticleUpdateState& state) const
{
    if (gravityModifier == 0.0f)
        return Vector3f::zero;
    Vector3f g = state.worldGravity * gravityModifier;
    if (settings.moveWithTransform)
        g = state.worldToLocal.MultiplyVector3(g);
    return g;
}

namespace
{
// What both start operations give a particle after its position, speed,
// age, size and seed: the signed start rotations, the cleared rates, the
// emitter velocity, the colour, the axis and the accumulators.
void FinishStart(const InitialModule& module, const ParticleUpdateState& state, ParticleStorage& particles,
                 uint64_t i, float tau, float rotationValue, uint32_t colorByte, bool rotationAboutXY)
{
    // The sign is read from the stored seed, so both callers have to write randomSeed[i] before
    // they call this function.
    float sign = RotationSign(particles.randomSeed[i], module.randomizeRotationDirection);
    particles.rotation[i] = sign * module.startRotation.Evaluate(tau, rotationValue);
    if (particles.keeps3DRotation)
    {
        // One random value and one sign serve all three axes, so X, Y and Z lie at the same point
        // between their minimum and maximum and flip together. Without turning about X and Y the
        // channels are still written, so no old slot content remains.
        particles.rotationX[i] =
            rotationAboutXY ? sign * module.startRotationX.Evaluate(tau, rotationValue) : 0.0f;
        particles.rotationY[i] =
            rotationAboutXY ? sign * module.startRotationY.Evaluate(tau, rotationValue) : 0.0f;
    }
    if (particles.keepsAngularVelocity)
    {
        particles.angularVelocity[i] = 0.0f;
        if (particles.keeps3DRotation)
            particles.angularVelocityX[i] = particles.angularVelocityY[i] = 0.0f;
    }
    // Recorded at birth because InheritVelocityModule::Update reads it on later steps, when the
    // emitter may be moving differently.
    if (particles.keepsEmitterVelocity)
        particles.emitterVelocity[i] = state.emitterVelocity;
    particles.color[i] = module.startColor.Evaluate(tau, colorByte);
    if (particles.keepsRotationAxes)
        particles.axisOfRotation[i] = Vector3f(0, 0, 1);
    // Each accumulator has to begin at zero for a new particle, whatever its slot held before.
    for (int a = 0; a < particles.accumulatorCount; ++a)
        particles.accumulator[a][i] = 0.0f;
}
} // namespace

// Fills the slots from first up to the present count, so the caller must already have resized the
// storage. All of them start at the emitter's position with its forward axis as velocity; the
// start speed is not applied here.
void InitialModule::StartParticles(const ParticleMainSettings& settings, const ParticleUpdateState& state,
                                   ParticleStorage& particles, const Matrix4x4f& emitter, uint64_t first,
                                   float time)
{
    // The start curves run over the loop, not over the particle's life: a start at 2.5 s in a 5 s
    // loop reads them at 0.5.
    const float tau = time / settings.lengthInSec;
    const Vector3f origin = emitter.GetPosition();
    Vector3f forward = emitter.GetAxisZ();
    float forwardLength = Magnitude(forward);
    // An axis squashed to almost nothing, as by zero scale, gives zero velocity instead of a
    // division by a tiny length.
    forward = forwardLength > 1e-5f ? forward / forwardLength : Vector3f::zero;
    uint64_t count = particles.GetCount();
    for (uint64_t i = first; i < count; ++i)
    {
        // The order of these five draws is part of the result: swapping two of them changes the
        // particles that a given seed produces.
        uint32_t colorByte = random.GetByte();
        float sizeValue = random.GetFloat();
        float lifeValue = random.GetFloat();
        float rotationValue = random.GetFloat();
        uint32_t seed = random.Get();
        float lifetime = startLifetime.Evaluate(tau, lifeValue);
        float size = startSize.Evaluate(tau, sizeValue);
        particles.position[i] = origin;
        particles.velocity[i] = forward;
        particles.animatedVelocity[i] = Vector3f::zero;
        particles.agePercent[i] = 0.0f;
        // Stored as a reciprocal: 2 s becomes 0.5. A lifetime of 0.00001 s or less takes 100000,
        // the reciprocal of that limit, so later divisions by this value stay finite.
        particles.invStartLifetime[i] = lifetime > 1e-5f ? 1.0f / lifetime : 100000.0f;
        // The comparison is false for NaN as well, so negative and NaN sizes both become 0.
        particles.size[i] = size > 0.0f ? size : 0.0f;
        particles.randomSeed[i] = seed;
        FinishStart(*this, state, particles, i, tau, rotationValue, colorByte, rotation3D);
    }
}

// Rebuilds the particles of one emission record at the age they have now and appends those still
// alive. The caller gets back how many were kept, which may be fewer than record.count.
uint64_t InitialModule::StartParticlesFromRecord(const ParticleMainSettings& settings,
                                                 const ParticleUpdateState& state, ParticleStorage& particles,
                                                 const ProceduralEmission& record)
{
    // Particles kept in local space start at the origin looking along Z; those kept in world space
    // take the system's present placement.
    const Matrix4x4f frame = settings.moveWithTransform ? Matrix4x4f().SetIdentity() : state.localToWorld;
    const float tau = record.time / settings.lengthInSec;
    uint64_t start = particles.GetCount();
    uint64_t wanted = start + uint64_t(std::max(record.count, 0));
    // Rounded up to a multiple of 64, so 70 wanted slots reserve 133 / 64 * 64 = 128. Reserving
    // for the whole record up front spares the loop's one-by-one Resize from growing the arrays
    // over and over.
    particles.Reserve((wanted + 63) / 64 * 64);
    for (int32_t i = 0; i < record.count; ++i)
    {
        uint32_t colorByte = random.GetByte();
        float sizeValue = random.GetFloat();
        float lifeValue = random.GetFloat();
        float rotationValue = random.GetFloat();
        float life = std::max(startLifetime.Evaluate(tau, lifeValue), 0.0f);
        // The first spreadCount particles have aged further by their own offset inside the step,
        // the rest share the record's age. With life 5, age 1, offset 0.5, interval 0.1 and i = 2,
        // there remain 5 - 1 - 2.5 * 0.1 = 3.75 s.
        float remaining = i < record.spreadCount
                              ? life - record.age - (float(i) + record.offset) * record.interval
                              : life - record.age;
        // Written as a negated test so that NaN is skipped too. As long as the record's ages are
        // not negative, getting past it means life is above zero, which the two divisions by life
        // below rely on.
        if (!(remaining > 0.0f))
            continue;
        uint64_t n = particles.GetCount();
        particles.Resize(n + 1);
        uint32_t seed = random.Get();
        float size = startSize.Evaluate(tau, sizeValue);
        particles.position[n] = frame.GetPosition();
        particles.velocity[n] = frame.GetAxisZ();
        particles.animatedVelocity[n] = Vector3f::zero;
        // Continuing the example of 3.75 s left out of 5, the age is (1 - 0.75) * 100 = 25
        // percent.
        particles.agePercent[n] = (1.0f - remaining / life) * 100.0f;
        particles.invStartLifetime[n] = 1.0f / life;
        particles.size[n] = size > 0.0f ? size : 0.0f;
        particles.randomSeed[n] = seed;
        // This path turns about x and y whenever the storage keeps them.
        FinishStart(*this, state, particles, n, tau, rotationValue, colorByte, true);
    }
    return particles.GetCount() - start;
}

void InitialModule::Update(const ParticleMainSettings& settings, const ParticleUpdateState& state,
                           ParticleStorage& particles, uint64_t first, uint64_t end,
                           bool resetAngularVelocity, float dt) const
{
    Vector3f g = GetGravity(settings, state) * dt;
    // The test is on the squared change, so a step that would alter the velocity by 0.0001 or less
    // leaves the loop out.
    if (SqrMagnitude(g) > 1e-8f)
        for (uint64_t i = first; i < end; ++i)
            particles.velocity[i] += g;
    // animatedVelocity holds the contributions of one step only. Without this reset the additions
    // of InheritVelocityModule::Update would pile up from step to step.
    std::fill(particles.animatedVelocity.begin() + first, particles.animatedVelocity.begin() + end,
              Vector3f::zero);
    if (particles.keepsAngularVelocity && resetAngularVelocity)
    {
        std::fill(particles.angularVelocity.begin() + first, particles.angularVelocity.begin() + end, 0.0f);
        if (particles.keeps3DRotation)
        {
            std::fill(particles.angularVelocityX.begin() + first, particles.angularVelocityX.begin() + end,
                      0.0f);
            std::fill(particles.angularVelocityY.begin() + first, particles.angularVelocityY.begin() + end,
                      0.0f);
        }
    }
}

// ---- emission module

void EmissionModule::CheckConsistency()
{
    rate.scalar = ClampAtLeast(rate.scalar, 0.0f);
    rate.Refit();
    for (int i = 0; i < BurstSlots(); ++i)
    {
        // Negative and NaN times become 0, which puts the burst at the start of the loop.
        time[i] = time[i] > 0.0f ? time[i] : 0.0f;
        // Keeps the two bounds that CountBursts hands to generator.Range in ascending order; a
        // maximum below the minimum is raised to it.
        cntmax[i] = std::max(cnt[i], cntmax[i]);
    }
}

// The window takes in from and leaves out to, so neighbouring steps do not count a burst twice:
// one at 0.5 belongs to [0.5, 1.0) and not to [0.0, 0.5). Each burst hit takes one draw from the
// generator, so the hits also move the random sequence on.
uint32_t EmissionModule::CountBursts(XorshiftRandom& generator, float from, float to) const
{
    uint32_t total = 0;
    for (int i = 0; i < BurstSlots(); ++i)
        if (from <= time[i] && time[i] < to)
            total += uint32_t(generator.Range(cnt[i], cntmax[i]));
    return total;
}

uint32_t EmissionModule::LargestBurstTotalWithin(float window) const
{
    int slots = BurstSlots();
    int order[kMaxBursts];
    for (int i = 0; i < slots; ++i)
        order[i] = i;
    // Sorts indices and leaves the arrays alone, because time, cnt and cntmax belong together by
    // slot.
    std::sort(order, order + slots, [this](int a, int b) { return time[a] < time[b]; });
    uint32_t best = 0;
    for (int i = 0; i < slots; ++i)
    {
        // It is enough to try windows that open on a burst, since any other window can slide
        // forward to its first burst without losing one. With times 0, 1 and 1.5, counts 10, 20
        // and 30 and a window of 1, the sums are 30, 50 and 30, so the result is 50.
        uint32_t sum = 0;
        for (int j = i; j < slots && time[order[j]] - time[order[i]] <= window; ++j)
            sum += std::max(cnt[order[j]], cntmax[order[j]]);
        best = std::max(best, sum);
    }
    return best;
}

uint32_t EmissionModule::ComputeEmitCount(EmissionAccumulator& accumulator, uint32_t& rateCount,
                                          XorshiftRandom& generator, const Vector3f& emitterVelocity,
                                          float t0, float t1, float dt, float duration) const
{
    // One step never emits more than a float counts exactly; the system caps
    // far below that, and the integer conversion stays defined.
    constexpr float kMostPerStep = 16777216.0f;
    // One draw per call, taken even when nothing is emitted; both rate evaluations of a wrapped
    // step share it.
    float r = generator.GetFloat();
    auto rateAt = [&](float t) { return ClampAtLeast(rate.Evaluate(t, r), 0.0f); };
    float n;
    bool wrapped = false;
    // Time before zero emits nothing: a step from -0.1 to 0.05 counts as 0.05 s of the time-based
    // rate.
    float a = std::max(t0, 0.0f), b = std::max(t1, 0.0f);
    // Speed times dt is the distance covered, so the rate counts particles per unit of distance:
    // rate 10, speed 3 and dt 0.02 give 0.6.
    if (m_Type != 0)
        n = rateAt(t1 / duration) * dt * Magnitude(emitterVelocity);
    else if (b < a)
    {
        // An end before the start means that the loop restarted within the step. For a duration of
        // 5 and a step from 4.9 to 0.1, the new loop contributes 0.1 s and the old one 5 - 4.9 =
        // 0.1 s at the rate of the loop's end.
        wrapped = true;
        n = b * rateAt(b / duration) + (duration - a) * rateAt(1.0f);
    }
    else
        n = (b - a) * rateAt(b / duration);
    n = ClampBetween(n, 0.0f, kMostPerStep);
    // Spacing of the rate's particles as a share of the step: n = 4 gives 0.25. For almost no
    // emission it is held at 1, so the reciprocal cannot grow without limit.
    accumulator.interval = n >= 0.0001f ? 1.0f / n : 1.0f;
    float fraction = ClampBetween(accumulator.fraction, 0.0f, 1.0f);
    uint32_t k = uint32_t(n + fraction);
    accumulator.fraction = n + fraction - float(k);
    rateCount = k;
    uint32_t total = k;
    // Bursts belong to the time-based type; emission over distance returns the rate's count alone.
    if (m_Type == 0)
    {
        if (wrapped)
        {
            total += CountBursts(generator, 0.0f, b);
            // CountBursts leaves out its upper end, so the small margin is what lets a burst set
            // exactly at the loop's end take part.
            total += CountBursts(generator, a, duration + 0.0001f);
        }
        else
            total += CountBursts(generator, a, b);
    }
    return total;
}

// ---- inherit velocity

void InheritVelocityModule::Update(const ParticleMainSettings& settings, const ParticleUpdateState& state,
                                   ParticleStorage& particles, uint64_t first, uint64_t end) const
{
    // Particles stored in local space already follow the transform, so adding the emitter's motion
    // would count it twice.
    if (settings.moveWithTransform)
        return;
    if (m_Mode == kCurrent)
    {
        const Vector3f source = state.emitterVelocity;
        // A plain constant is the same for each particle, so neither age nor random value is
        // needed and the sum is formed once.
        if (m_Curve.minMaxState == MinMaxCurve::kScalar)
        {
            Vector3f add = source * m_Curve.scalar;
            for (uint64_t i = first; i < end; ++i)
                particles.animatedVelocity[i] += add;
            return;
        }
        for (uint64_t i = first; i < end; ++i)
        {
            float r = ParticleRandomFloat(particles.randomSeed[i], ParticleRandomKey::kInheritVelocity);
            particles.animatedVelocity[i] += source * m_Curve.Evaluate(ParticleAge(particles, i), r);
        }
        return;
    }
    // In initial mode only curves get past this point; constants are covered by AppliesAtBirth.
    // The storage must also have recorded the velocity at birth, otherwise there is nothing to
    // scale.
    if (!NeedsEmitterVelocity() || !particles.keepsEmitterVelocity)
        return;
    for (uint64_t i = first; i < end; ++i)
    {
        float r = ParticleRandomFloat(particles.randomSeed[i], ParticleRandomKey::kInheritVelocity);
        particles.animatedVelocity[i] +=
            particles.emitterVelocity[i] * m_Curve.Evaluate(ParticleAge(particles, i), r);
    }
}

// ---- force

void ForceModule::Update(const ParticleMainSettings& settings, const ParticleUpdateState& state,
                         ParticleStorage& particles, uint64_t first, uint64_t end, float dt)
{
    const Matrix4x4f* space = nullptr;
    bool turn = PickSpaceMatrix(!settings.moveWithTransform, inWorldSpace, state, space);
    // With three plain constants the force is the same for the whole run, so it is turned and
    // scaled by dt once, ahead of the loop.
    bool constant = x.minMaxState == MinMaxCurve::kScalar && y.minMaxState == MinMaxCurve::kScalar &&
                    z.minMaxState == MinMaxCurve::kScalar;
    if (constant)
    {
        Vector3f f(x.scalar, y.scalar, z.scalar);
        if (turn)
            f = space->MultiplyVector3(f);
        f *= dt;
        for (uint64_t i = first; i < end; ++i)
            particles.velocity[i] += f;
        return;
    }
    for (uint64_t i = first; i < end; ++i)
    {
        float rx, ry, rz;
        // Per-frame draws come from the module's own generator, so they change each step and
        // depend on how many particles are visited and in what order.
        if (randomizePerFrame)
        {
            rx = random.GetFloat();
            ry = random.GetFloat();
            rz = random.GetFloat();
        }
        else
        {
            // Reseeding from the particle's seed gives the same three values on each step.
            // IntegrateProcedural builds its generator the same way, so both paths pick the same
            // blend for a particle.
            XorshiftRandom particle(particles.randomSeed[i] + ParticleRandomKey::kForce);
            rx = particle.GetFloat();
            ry = particle.GetFloat();
            rz = particle.GetFloat();
        }
        float t = ParticleAge(particles, i);
        Vector3f f(x.Evaluate(t, rx), y.Evaluate(t, ry), z.Evaluate(t, rz));
        if (turn)
            f = space->MultiplyVector3(f);
        particles.velocity[i] += f * dt;
    }
}

// Adds the velocity and displacement the force has produced since birth. The curves run over
// normalised age, so each integration brings in one factor of life. A constant force of 2 with
// life 4 at t = 0.5 gives velocity 4 * 1 = 4 and displacement 16 * 0.25 = 4, the same as
// acceleration 2 over 2 s.
void ForceModule::IntegrateProcedural(const ParticleMainSettings& settings, const ParticleUpdateState& state,
                                      ParticleStorage& particles) const
{
    // All three axes use one kind of form: a single curve without a pair form moves the other two
    // to segments as well.
    bool pair = HasPairForm(x) && HasPairForm(y) && HasPairForm(z);
    CurveIntegrator once[3], twice[3];
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    for (int a = 0; a < 3; ++a)
    {
        once[a].Prepare(*curves[a], pair, false);
        twice[a].Prepare(*curves[a], pair, true);
    }
    const Matrix4x4f* space = nullptr;
    bool turn = PickSpaceMatrix(!settings.moveWithTransform, inWorldSpace, state, space);
    for (uint64_t i = 0; i < particles.GetCount(); ++i)
    {
        float life = 1.0f / particles.invStartLifetime[i];
        float t = ParticleAge(particles, i);
        XorshiftRandom particle(particles.randomSeed[i] + ParticleRandomKey::kForce);
        // A braced list is evaluated from left to right, so the draws match x, y and z in the same
        // order as in Update.
        float r[3] = {particle.GetFloat(), particle.GetFloat(), particle.GetFloat()};
        Vector3f v, p;
        for (int a = 0; a < 3; ++a)
        {
            v[a] = life * once[a].Integral(t, r[a]);
            p[a] = life * life * twice[a].DoubleIntegral(t, r[a]);
        }
        if (turn)
        {
            v = space->MultiplyVector3(v);
            p = space->MultiplyVector3(p);
        }
        particles.position[i] += p;
        particles.velocity[i] += v;
    }
}

// Bounds the displacement this force alone can cause within t seconds, not the particles'
// positions. The ranges are for a unit lifetime, hence the factor t * t: a maximum of 0.5 and t =
// 4 give 8.
void ForceModule::CalculateBounds(ParticleBounds& out, const Matrix4x4f& matrix, float t) const
{
    FloatRange rx = x.GetDoubleIntegralRange(), ry = y.GetDoubleIntegralRange(),
               rz = z.GetDoubleIntegralRange();
    float t2 = t * t;
    Vector3f lo(rx.minimum * t2, ry.minimum * t2, rz.minimum * t2);
    Vector3f hi(rx.maximum * t2, ry.maximum * t2, rz.maximum * t2);
    if (inWorldSpace)
    {
        out = TurnBounds(lo, hi, matrix);
        return;
    }
    out.minimum = lo;
    out.maximum = hi;
}

// ---- external forces

void ExternalForcesModule::AllocateWindZoneRecords(const ParticleMainSettings& settings,
                                                   ParticleUpdateState& state) const
{
    (void)settings;
    // Emptied before the early return, so a step without wind zones does not go on using the
    // records of the previous one.
    state.windZones.clear();
    const dynamic_array<WindZone*>& zones = GetWindZones();
    if (zones.empty())
        return;
    TimeManager* time = GetTimeManagerPtr();
    float now = time != nullptr ? float(time->GetTimeSinceLevelLoad()) : 0.0f;
    state.windZones.reserve(zones.size());
    for (const WindZone* zone : zones)
    {
        // A zone is placed by its game object's transform; one without is nowhere.
        if (zone == nullptr || zone->transform == nullptr)
            continue;
        float a = now * 3.1415927f * zone->pulseFrequency;
        WindZoneRecord record;
        record.position = zone->transform->GetPosition();
        record.forward = zone->transform->GetLocalToWorldMatrix().GetAxisZ();
        record.mode = zone->mode;
        record.radius = zone->radius;
        // Three cosines of different pace are averaged to make an uneven pulse. At time 0 all are
        // 1 and the factor is 3 * 0.333 = 0.999, so windMain 2 with pulseMagnitude 0.5 gives about
        // 2 * 1.4995 = 2.999.
        record.strength =
            zone->windMain * (1.0f + zone->pulseMagnitude *
                                         (std::cos(a) + std::cos(0.375f * a) + std::cos(0.05f * a)) * 0.333f);
        record.spare = 0;
        state.windZones.push_back(record);
    }
}

void ExternalForcesModule::Update(const ParticleMainSettings& settings, const ParticleUpdateState& state,
                                  ParticleStorage& particles, uint64_t first, uint64_t end, float dt) const
{
    Matrix4x4f identity;
    identity.SetIdentity();
    // The records are in world space; this brings them into the space in which the particles are
    // stored.
    const Matrix4x4f& m = settings.moveWithTransform ? state.worldToLocal : identity;
    for (const WindZoneRecord& zone : state.windZones)
    {
        float s = zone.strength * multiplier;
        if (zone.mode == 0)
        {
            Vector3f add = m.MultiplyVector3(zone.forward) * (s * dt);
            for (uint64_t i = first; i < end; ++i)
                particles.velocity[i] += add;
        }
        else if (zone.mode == 1)
        {
            Vector3f c = m.MultiplyPoint3(zone.position);
            // Clamping the centre to the box gives the box's closest point, or the centre itself
            // when it lies inside. A zone whose sphere does not reach the box is dropped without
            // visiting a particle.
            Vector3f nearest = Min(Max(c, state.bounds.minimum), state.bounds.maximum);
            // A radius of 0 fails this test too, which keeps the division by zone.radius below
            // away from zero.
            if (!(SqrMagnitude(c - nearest) < zone.radius * zone.radius))
                continue;
            for (uint64_t i = first; i < end; ++i)
            {
                Vector3f v = c - particles.position[i];
                float l = Magnitude(v);
                float u = ClampBetween(l / zone.radius, 0.0f, 1.0f);
                // The push fades with the square of the distance: full at the centre, 0.75 at half
                // the radius and 0 at the edge. Because u is clamped to 1, particles beyond the
                // radius get nothing.
                float w = 1.0f - u * u;
                Vector3f direction = l > 0.00001f ? v / l : Vector3f::zero;
                particles.velocity[i] += direction * (s * w * dt);
            }
        }
    }
}

// To be called once the updates that read state.windZones are done, as the records are gone
// afterwards.
void ExternalForcesModule::FreeWindZoneRecords(ParticleUpdateState& state)
{
    state.windZones.clear_dealloc();
}

// ---- clamp velocity

void ClampVelocityModule::CheckConsistency()
{
    // Keeps 1 - dampen from going negative in Update, where std::pow with a fractional exponent
    // would return NaN.
    dampen = ClampBetween(dampen, 0.0f, 1.0f);
    for (MinMaxCurve* curve : {&x, &y, &z, &magnitude})
    {
        curve->scalar = ClampAtLeast(curve->scalar, 0.0f);
        curve->Refit();
    }
}

void ClampVelocityModule::Update(const ParticleMainSettings& settings, const ParticleUpdateState& state,
                                 ParticleStorage& particles, uint64_t first, uint64_t end, float dt) const
{
    // Turns a damping given per 1/30 s into one for dt, so the result does not hang on the step
    // size. With dampen 0.5, a step of 1/30 s gives 0.5 and one of 1/15 s gives 1 - 0.25 = 0.75,
    // the same as two short steps.
    const float d = 1.0f - std::pow(1.0f - dampen, 30.0f * dt);
    // Only the excess over the limit is reduced: value 10, limit 4 and d = 0.5 give 7, while
    // values at or below the limit pass unchanged.
    auto limitOf = [d](float value, float limit)
    { return value > limit ? limit * d + value * (1.0f - d) : value; };
    if (!separateAxis)
    {
        for (uint64_t i = first; i < end; ++i)
        {
            Vector3f total = particles.velocity[i] + particles.animatedVelocity[i];
            float s = Magnitude(total);
            float r = ParticleRandomFloat(particles.randomSeed[i], ParticleRandomKey::kClampVelocity);
            float limited = limitOf(s, magnitude.Evaluate(ParticleAge(particles, i), r));
            Vector3f direction = s > 0.00001f ? total / s : Vector3f::zero;
            // The limit applies to the sum of both velocities, but only velocity is stored back,
            // so the animated part is taken off again. Along one axis, 6 plus 4 with limit 5 and d
            // = 1 leaves velocity 1, and the sum is 5.
            particles.velocity[i] = direction * limited - particles.animatedVelocity[i];
        }
        return;
    }
    bool systemInWorld = !settings.moveWithTransform;
    bool turn = systemInWorld != inWorldSpace;
    // Into the limits' space with one matrix, back with the other.
    const Matrix4x4f& into = systemInWorld ? state.worldToLocal : state.localToWorld;
    const Matrix4x4f& back = systemInWorld ? state.localToWorld : state.worldToLocal;
    for (uint64_t i = first; i < end; ++i)
    {
        Vector3f total = particles.velocity[i] + particles.animatedVelocity[i];
        if (turn)
            total = into.MultiplyVector3(total);
        XorshiftRandom particle(particles.randomSeed[i] + ParticleRandomKey::kClampVelocity);
        float r[3] = {particle.GetFloat(), particle.GetFloat(), particle.GetFloat()};
        float t = ParticleAge(particles, i);
        const MinMaxCurve* curves[3] = {&x, &y, &z};
        for (int a = 0; a < 3; ++a)
        {
            float c = total[a];
            // The limit works on the size of the component and the sign is put back after it, so
            // both directions are held alike.
            float limited = limitOf(std::fabs(c), curves[a]->Evaluate(t, r[a]));
            total[a] = c < 0.0f ? -limited : limited;
        }
        if (turn)
            total = back.MultiplyVector3(total);
        particles.velocity[i] = total - particles.animatedVelocity[i];
    }
}

// ---- rotation

namespace
{
// The rule both paths follow: X, Y and Z while the storage keeps 3-D
// rotation (their own curves with separate axes, the Z curve otherwise), Z
// alone else.
template <class Visit>
void ForEachRotationAxis(const ParticleStorage& particles, bool separateAxes, const MinMaxCurve& x,
                         const MinMaxCurve& y, const MinMaxCurve& curve, Visit visit)
{
    // The indices 0, 1 and 2 select X, Y and Z in the callers' channels arrays, so their order
    // there has to match.
    if (particles.keeps3DRotation)
    {
        visit(0, separateAxes ? x : curve);
        visit(1, separateAxes ? y : curve);
    }
    visit(2, curve);
}
} // namespace

void RotationModule::Update(const ParticleUpdateState& state, ParticleStorage& particles, uint64_t first,
                            uint64_t end, float flipProbability) const
{
    (void)state;
    if (!particles.keepsAngularVelocity)
        return;
    dynamic_array<float>* channels[3] = {&particles.angularVelocityX, &particles.angularVelocityY,
                                         &particles.angularVelocity};
    ForEachRotationAxis(particles, separateAxes, x, y, curve,
                        [&](int axis, const MinMaxCurve& c)
                        {
                            dynamic_array<float>& channel = *channels[axis];
                            for (uint64_t i = first; i < end; ++i)
                            {
                                float sign = RotationSign(particles.randomSeed[i], flipProbability);
                                float value =
                                    c.minMaxState == MinMaxCurve::kScalar
                                        ? c.scalar
                                        : c.Evaluate(ParticleAge(particles, i),
                                                     ParticleRandomFloat(particles.randomSeed[i],
                                                                         ParticleRandomKey::kRotation));
                                channel[i] += sign * value;
                            }
                        });
}

// Adds the whole turn since birth straight to the rotation and leaves angular velocity alone. A
// constant rate of 90 with life 4 at t = 0.5 integrates to 45 and, times life, to 180.
void RotationModule::IntegrateProcedural(ParticleStorage& particles, float flipProbability) const
{
    dynamic_array<float>* channels[3] = {&particles.rotationX, &particles.rotationY, &particles.rotation};
    ForEachRotationAxis(particles, separateAxes, x, y, curve,
                        [&](int axis, const MinMaxCurve& c)
                        {
                            CurveIntegrator integrator;
                            // Each axis is integrated by itself, so one axis may use the pair form
                            // while another uses segments.
                            integrator.Prepare(c, HasPairForm(c), false);
                            dynamic_array<float>& channel = *channels[axis];
                            for (uint64_t i = 0; i < particles.GetCount(); ++i)
                            {
                                float sign = RotationSign(particles.randomSeed[i], flipProbability);
                                float life = 1.0f / particles.invStartLifetime[i];
                                float r = ParticleRandomFloat(particles.randomSeed[i],
                                                              ParticleRandomKey::kRotation);
                                channel[i] += sign * life * integrator.Integral(ParticleAge(particles, i), r);
                            }
                        });
}

void RotationBySpeedModule::CheckConsistency()
{
    // Keeps the range at least 0.001 wide before RangeToScaleOffset uses it. The upper end gives
    // way: (2, 1) becomes (2, 2.001).
    range.y = range.y > range.x + 0.001f ? range.y : range.x + 0.001f;
}

void RotationBySpeedModule::Update(const ParticleUpdateState& state, ParticleStorage& particles,
                                   uint64_t first, uint64_t end, float flipProbability) const
{
    (void)state;
    if (!particles.keepsAngularVelocity)
        return;
    float scale, offset;
    RangeToScaleOffset(range.x, range.y, scale, offset);
    dynamic_array<float>* channels[3] = {&particles.angularVelocityX, &particles.angularVelocityY,
                                         &particles.angularVelocity};
    ForEachRotationAxis(
        particles, separateAxes, x, y, curve,
        [&](int axis, const MinMaxCurve& c)
        {
            dynamic_array<float>& channel = *channels[axis];
            for (uint64_t i = first; i < end; ++i)
            {
                float sign = RotationSign(particles.randomSeed[i], flipProbability);
                float value = c.scalar;
                if (c.minMaxState != MinMaxCurve::kScalar)
                {
                    // The speed includes what earlier modules added in this step, so running this
                    // before them would read a different speed.
                    float speed = Magnitude(particles.velocity[i] + particles.animatedVelocity[i]);
                    // Speeds outside the range read the curve at its nearer end.
                    float t = ClampBetween(speed * scale + offset, 0.0f, 1.0f);
                    value = c.Evaluate(
                        t, ParticleRandomFloat(particles.randomSeed[i], ParticleRandomKey::kRotationBySpeed));
                }
                channel[i] += sign * value;
            }
        });
}

// ---- clamps of the render, collision and sub-emitter modules

void UVModule::CheckConsistency()
{
    animationType = std::clamp(animationType, 0, 1);
    if (tilesX < 2)
        tilesX = 1;
    if (tilesY < 2)
        tilesY = 1;
    // Cycles are whole numbers from 1 up: 3.7 becomes 3, while 1.9, negative values, NaN and
    // infinity become 1.
    float whole = std::isfinite(cycles) ? std::trunc(cycles) : 1.0f;
    cycles = whole < 2.0f ? 1.0f : whole;
    // Depends on tilesY being at least 1 already, since the upper bound tilesY - 1 must not fall
    // below 0.
    rowIndex = tilesY == 1 ? 0 : std::clamp(rowIndex, 0, tilesY - 1);
    frameOverTime.scalar = ClampBetween(frameOverTime.scalar, 0.0f, 1.0f);
    frameOverTime.Refit();
}

void CollisionModule::CheckConsistency()
{
    m_Dampen.scalar = ClampBetween(m_Dampen.scalar, 0.0f, 1.0f);
    m_Dampen.Refit();
    m_EnergyLossOnCollision.scalar = ClampBetween(m_EnergyLossOnCollision.scalar, 0.0f, 1.0f);
    m_EnergyLossOnCollision.Refit();
    m_Bounce.scalar = ClampBetween(m_Bounce.scalar, 0.0f, 2.0f);
    m_Bounce.Refit();
    // The negated comparison catches NaN along with values that are too small.
    if (!(radiusScale >= 0.01f))
        radiusScale = 0.01f;
    if (!std::isfinite(minKillSpeed))
        minKillSpeed = 0.0f;
    // Zero, negative, NaN and infinite sizes all fall back to the default of 0.5 and not to a
    // nearest bound.
    if (!(voxelSize > 0.0f) || !std::isfinite(voxelSize))
        voxelSize = 0.5f;
    quality = std::clamp(quality, 0, 2);
    maxCollisionShapes = std::max(maxCollisionShapes, 0);
}
