/*
 * Defines the particle modules as settings plus operations over shared particle storage, all
 * derived from one base that holds the on/off flag. Each module's Transfer template serves reading
 * and writing alike and hands over the flag ahead of the module's own fields, so the field names
 * and their order make up the saved format. CheckConsistency, where a module has it, brings loaded
 * or edited settings into range before the operations use them. Modules that draw random numbers
 * own their generators, which are not part of the saved data.
 */
#pragma once

#include <cstdint>

#include "runtime/foundation/math/Vector2f.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/foundation/math/Vector4f.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/particles/ParticleCollision.h"
#include "runtime/particles/ParticleCurves.h"
#include "runtime/particles/ParticleStorage.h"
#include "runtime/particles/ParticleSystemTypes.h"
#include "runtime/particles/XorshiftRandom.h"
#include "runtime/scene/Transform.h"

class ParticleSystem;

// What every module has: an on/off flag; the rest of a module is plain
// operations that the system calls in a fixed order over runs of particles.
class ParticleSystemModule
{
public:
    // There is no default constructor, so each module has to state whether it starts enabled; the
    // initial and emission modules do, the others start off.
    explicit ParticleSystemModule(bool enabledByDefault) : enabled(enabledByDefault) {}
    virtual ~ParticleSystemModule() = default;
    ParticleSystemModule(const ParticleSystemModule&) = default;
    ParticleSystemModule& operator=(const ParticleSystemModule&) = default;

    bool GetEnabled() const { return enabled; }
    void SetEnabled(bool value) { enabled = value; }

    bool enabled;

protected:
    // Protected, as it is only one piece of a derived class's Transfer; the base has no Transfer
    // of its own.
    template <class TransferFunction> void TransferEnabled(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        // A lone bool is followed by an alignment, which is part of the stored layout: dropping it
        // would shift the fields behind it.
        transfer.Align();
    }
};

// A particle's age as a fraction of its lifetime.
inline float ParticleAge(const ParticleStorage& particles, uint64_t i)
{
    // Ages are stored from 0 to 100, so 25 reads as 0.25, the position at which curves over life
    // are evaluated.
    return particles.agePercent[i] * 0.01f;
}

// Clamps that take NaN to the lower end.
inline float ClampAtLeast(float value, float minimum)
{
    // Comparisons with NaN are false, so NaN yields minimum; std::max(value, minimum) would hand
    // the NaN back.
    return value > minimum ? value : minimum;
}
// Infinity goes to the maximum and NaN to the minimum: ClampBetween(NaN, 0.1, 100000) is 0.1. The
// bounds must be given in ascending order.
inline float ClampBetween(float value, float minimum, float maximum)
{
    return value > minimum ? (value < maximum ? value : maximum) : minimum;
}

// The box [lo, hi] turned by the 3x3 part of matrix (translation left out),
// as the min/max box of its corners; the force and velocity bounds use it.
ParticleBounds TurnBounds(const Vector3f& lo, const Vector3f& hi, const Matrix4x4f& matrix);

// Module vectors into the system's space: identity and false when both agree.
bool PickSpaceMatrix(bool systemInWorld, bool moduleInWorld, const ParticleUpdateState& state,
                     const Matrix4x4f*& matrix);

// Gives particles their birth state and applies gravity on each step. Both start operations draw
// from the one generator held here, so the values a particle gets depend on all draws made since
// the last ResetSeed.
class InitialModule : public ParticleSystemModule
{
public:
    InitialModule() : ParticleSystemModule(true) {}

    // Restarts the generator from the system's seed, so equal seeds followed by equal calls
    // produce equal particles.
    void ResetSeed(const ParticleMainSettings& settings)
    {
        random.SetSeed(ParticleStartSeed(settings.randomSeed));
    }
    void CheckConsistency();
    Vector3f GetGravity(const ParticleMainSettings& settings, const ParticleUpdateState& state) const;
    void StartParticles(const ParticleMainSettings& settings, const ParticleUpdateState& state,
                        ParticleStorage& particles, const Matrix4x4f& emitter, uint64_t first, float time);
    // The number of particles appended.
    uint64_t StartParticlesFromRecord(const ParticleMainSettings& settings, const ParticleUpdateState& state,
                                      ParticleStorage& particles, const ProceduralEmission& record);
    void Update(const ParticleMainSettings& settings, const ParticleUpdateState& state,
                ParticleStorage& particles, uint64_t first, uint64_t end, bool resetAngularVelocity,
                float dt) const;

    static const char* GetTypeString() { return "InitialModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        // Forces the flag on ahead of the transfer, so writing always stores this module as
        // enabled, whatever SetEnabled did before.
        enabled = true;
        TransferEnabled(transfer);
        transfer.Transfer(startLifetime, "startLifetime");
        transfer.Transfer(startSpeed, "startSpeed");
        transfer.Transfer(startColor, "startColor");
        transfer.Transfer(startSize, "startSize");
        transfer.Transfer(startRotationX, "startRotationX");
        transfer.Transfer(startRotationY, "startRotationY");
        transfer.Transfer(startRotation, "startRotation");
        transfer.Transfer(randomizeRotationDirection, "randomizeRotationDirection");
        transfer.Transfer(gravityModifier, "gravityModifier");
        // The old field is taken up only when reading data of version 1 or below, at its place
        // between gravityModifier and maxNumParticles; writing leaves it out.
        if (TransferFunction::IsReading() && transfer.FieldVersionAtMost(1) &&
            !transfer.FieldVersionEquals(2))
            transfer.Transfer(legacyInheritVelocity, "inheritVelocity");
        transfer.Transfer(maxNumParticles, "maxNumParticles");
        transfer.Transfer(rotation3D, "rotation3D");
        transfer.Align();
    }

    // In seconds. Like the other start curves it is evaluated at the position within the loop,
    // blended by a random value per particle.
    MinMaxCurve startLifetime;
    // The two start operations do not read this; they leave the velocity along the forward axis.
    MinMaxCurve startSpeed;
    MinMaxGradient startColor;
    MinMaxCurve startSize;
    MinMaxCurve startRotationX;
    MinMaxCurve startRotationY;
    // The turn about Z, which each particle gets. The X and Y curves count only when the storage
    // keeps 3-D rotation.
    MinMaxCurve startRotation;
    // The chance from 0 to 1 that a particle turns the other way.
    float randomizeRotationDirection = 0.0f;
    // A factor on world gravity: 0 switches it off and a negative value makes particles rise.
    float gravityModifier = 0.0f;
    int32_t maxNumParticles = 1000;
    // Obeyed by StartParticles; StartParticlesFromRecord turns about X and Y whenever the storage
    // keeps those channels.
    bool rotation3D = false;
    // Only older data holds it; the system turns it into the inherit-velocity module.
    float legacyInheritVelocity = 0.0f;
    XorshiftRandom random;
};

// How many particles one step emits: a rate over time or distance and up to
// four bursts within the loop.
class EmissionModule : public ParticleSystemModule
{
public:
    // Tied to the three name tables in Transfer, which list four entries each. Raising it without
    // extending them would make the loops there read past their ends.
    static constexpr int kMaxBursts = 4;

    EmissionModule() : ParticleSystemModule(true)
    {
        for (int i = 0; i < kMaxBursts; ++i)
        {
            // The arrays have no initialisers of their own, so all slots are filled here,
            // including those beyond burstCount that Transfer still writes.
            cnt[i] = 30;
            cntmax[i] = 30;
            time[i] = 0.0f;
        }
    }

    void ResetSeed(const ParticleMainSettings& settings)
    {
        random.SetSeed(ParticleStartSeed(settings.randomSeed));
    }
    // Lets a caller pass this generator to ComputeEmitCount, which draws from its argument and
    // never from the member itself.
    XorshiftRandom& GetRandom() { return random; }
    void CheckConsistency();
    // burstCount is a byte that can come from data and hold up to 255, while the arrays have four
    // slots, so 200 counts as 4. Loops over the bursts in use take their limit from here.
    int BurstSlots() const { return burstCount < kMaxBursts ? burstCount : kMaxBursts; }
    // The particles of the step [t0, t1]; rateCount those of the continuous rate.
    uint32_t ComputeEmitCount(EmissionAccumulator& accumulator, uint32_t& rateCount,
                              XorshiftRandom& generator, const Vector3f& emitterVelocity, float t0, float t1,
                              float dt, float duration) const;
    uint32_t CountBursts(XorshiftRandom& generator, float from, float to) const;
    // The largest burst total within any window of the given length.
    uint32_t LargestBurstTotalWithin(float window) const;

    static const char* GetTypeString() { return "EmissionModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kCnt[] = {"cnt0", "cnt1", "cnt2", "cnt3"};
        static const char* const kCntMax[] = {"cntmax0", "cntmax1", "cntmax2", "cntmax3"};
        static const char* const kTime[] = {"time0", "time1", "time2", "time3"};
        transfer.SetVersion(2);
        TransferEnabled(transfer);
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(rate, "rate");
        for (int i = 0; i < kMaxBursts; ++i)
            transfer.Transfer(cnt[i], kCnt[i]);
        // Version 1 data knows one count per burst. Its maximum is copied from cnt, so such a
        // burst has equal bounds; this needs cnt to have been transferred first.
        bool older = TransferFunction::IsReading() && transfer.FieldVersionAtMost(1) &&
                     !transfer.FieldVersionEquals(2);
        for (int i = 0; i < kMaxBursts; ++i)
        {
            if (older)
                cntmax[i] = cnt[i];
            else
                transfer.Transfer(cntmax[i], kCntMax[i]);
        }
        for (int i = 0; i < kMaxBursts; ++i)
            transfer.Transfer(time[i], kTime[i]);
        transfer.Transfer(burstCount, "m_BurstCount");
        transfer.Align();
    }

    // 0 emits over time and adds bursts; any other value emits by distance travelled, without
    // bursts.
    int32_t m_Type = 0;
    // Particles per second for the time-based type, per unit of distance otherwise. Negative
    // results count as 0.
    MinMaxCurve rate;
    // cnt, cntmax and time are parallel arrays: slot i of each describes the same burst, with cnt
    // as its lower and cntmax as its upper count.
    uint16_t cnt[kMaxBursts];
    uint16_t cntmax[kMaxBursts];
    float time[kMaxBursts];
    uint8_t burstCount = 0;
    // Mutable, so that a const module can still have its generator advanced.
    mutable XorshiftRandom random;
};

// Adds a share of the emitter's velocity to the particles: its present one in current mode, the
// one at their birth in initial mode. For initial mode the two predicates divide the work, since
// constants can be settled once at birth while curves need the recorded velocity on each update.
class InheritVelocityModule : public ParticleSystemModule
{
public:
    enum Mode : int32_t
    {
        kInitial = 0,
        kCurrent = 1,
    };

    InheritVelocityModule() : ParticleSystemModule(false) {}

    // Whether the emitter velocity is applied once at birth rather than per update.
    bool AppliesAtBirth() const
    {
        // Such a factor does not change with age, so adding it once at birth is enough, and Update
        // leaves these particles alone.
        return m_Mode == kInitial && (m_Curve.minMaxState == MinMaxCurve::kScalar ||
                                      m_Curve.minMaxState == MinMaxCurve::kTwoConstants);
    }
    bool NeedsEmitterVelocity() const
    {
        // Here the factor changes with age, so the storage has to keep each particle's emitter
        // velocity from birth; without that Update has no effect.
        return m_Mode == kInitial &&
               (m_Curve.minMaxState == MinMaxCurve::kCurve || m_Curve.minMaxState == MinMaxCurve::kTwoCurves);
    }
    void Update(const ParticleMainSettings& settings, const ParticleUpdateState& state,
                ParticleStorage& particles, uint64_t first, uint64_t end) const;

    static const char* GetTypeString() { return "InheritVelocityModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(m_Mode, "m_Mode");
        transfer.Transfer(m_Curve, "m_Curve");
    }

    // Kept as a plain integer for the transfer. A value other than the two modes makes both
    // predicates false, and Update then does nothing.
    int32_t m_Mode = kInitial;
    MinMaxCurve m_Curve;
};

// Accelerates particles by three curves over their life, either step by step through Update or in
// one go through IntegrateProcedural. Both use the same random blend for a particle unless
// randomizePerFrame is set, which only Update looks at.
class ForceModule : public ParticleSystemModule
{
public:
    ForceModule() : ParticleSystemModule(false) {}

    // Not const, unlike the other forms, because drawing per frame advances the module's
    // generator.
    void Update(const ParticleMainSettings& settings, const ParticleUpdateState& state,
                ParticleStorage& particles, uint64_t first, uint64_t end, float dt);
    void IntegrateProcedural(const ParticleMainSettings& settings, const ParticleUpdateState& state,
                             ParticleStorage& particles) const;
    void CalculateBounds(ParticleBounds& out, const Matrix4x4f& matrix, float t) const;
    bool IsSegmentFittable() const
    {
        return x.IsSegmentFittable() && y.IsSegmentFittable() && z.IsSegmentFittable();
    }

    static const char* GetTypeString() { return "ForceModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Transfer(randomizePerFrame, "randomizePerFrame");
        transfer.Align();
    }

    MinMaxCurve x, y, z;
    // States the axes in which x, y and z are given. If that differs from the space the system
    // keeps its particles in, the force is turned first.
    bool inWorldSpace = false;
    // When set, each step draws a new blend between minimum and maximum for each particle, which
    // makes the force jitter.
    bool randomizePerFrame = false;
    XorshiftRandom random;
};

// Applies wind in two phases. The zones are first copied into records in the update state; Update
// then works from those records alone and touches no scene object. The records must be filled
// before the first Update of a step and freed after the last.
class ExternalForcesModule : public ParticleSystemModule
{
public:
    ExternalForcesModule() : ParticleSystemModule(false) {}

    // Main thread, before the job: counts, allocates and fills the records,
    // never more than were allocated.
    void AllocateWindZoneRecords(const ParticleMainSettings& settings, ParticleUpdateState& state) const;
    void Update(const ParticleMainSettings& settings, const ParticleUpdateState& state,
                ParticleStorage& particles, uint64_t first, uint64_t end, float dt) const;
    static void FreeWindZoneRecords(ParticleUpdateState& state);

    static const char* GetTypeString() { return "ExternalForcesModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(multiplier, "multiplier");
    }

    // Scales the strength of every zone: 0 cancels the wind and a negative value reverses it.
    float multiplier = 1.0f;
};

// Pulls speeds above a limit back towards it, either the total speed or each axis by itself. It
// should run after the modules that add velocity, because what they add later is not limited in
// that step.
class ClampVelocityModule : public ParticleSystemModule
{
public:
    ClampVelocityModule() : ParticleSystemModule(false) {}

    void CheckConsistency();
    void Update(const ParticleMainSettings& settings, const ParticleUpdateState& state,
                ParticleStorage& particles, uint64_t first, uint64_t end, float dt) const;

    static const char* GetTypeString() { return "ClampVelocityModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(magnitude, "magnitude");
        transfer.Transfer(separateAxis, "separateAxis");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Align();
        // The float follows the alignment after the two bools; its place is part of the stored
        // layout.
        transfer.Transfer(dampen, "dampen");
    }

    // magnitude limits the total speed while separateAxis is off; x, y and z take its place when
    // it is on.
    MinMaxCurve x, y, z, magnitude;
    bool separateAxis = false;
    bool inWorldSpace = false;
    // The share of the excess speed removed per 1/30 s: 1 cuts straight to the limit and 0 leaves
    // the velocity as it is.
    float dampen = 1.0f;
};

// Turns particles at a rate given over their life. Update adds to the angular velocity, while
// IntegrateProcedural adds the finished turn to the rotation itself.
class RotationModule : public ParticleSystemModule
{
public:
    RotationModule() : ParticleSystemModule(false) {}

    void Update(const ParticleUpdateState& state, ParticleStorage& particles, uint64_t first, uint64_t end,
                float flipProbability) const;
    void IntegrateProcedural(ParticleStorage& particles, float flipProbability) const;
    bool IsSegmentFittable() const
    {
        // x and y count only with separate axes, because otherwise curve drives all axes and the
        // other two are never read.
        return curve.IsSegmentFittable() &&
               (!separateAxes || (x.IsSegmentFittable() && y.IsSegmentFittable()));
    }

    static const char* GetTypeString() { return "RotationModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(curve, "curve");
        transfer.Transfer(separateAxes, "separateAxes");
        transfer.Align();
    }

    MinMaxCurve x, y, curve;
    bool separateAxes = false;
};

// Works like the rotation over life, but reads its curves at the particle's speed within range
// instead of at its age.
class RotationBySpeedModule : public ParticleSystemModule
{
public:
    RotationBySpeedModule() : ParticleSystemModule(false) {}

    void CheckConsistency();
    void Update(const ParticleUpdateState& state, ParticleStorage& particles, uint64_t first, uint64_t end,
                float flipProbability) const;

    static const char* GetTypeString() { return "RotationBySpeedModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(curve, "curve");
        transfer.Transfer(separateAxes, "separateAxes");
        transfer.Align();
        transfer.Transfer(range, "range");
    }

    MinMaxCurve x, y, curve;
    bool separateAxes = false;
    // The speeds mapped to the start and end of the curves; CheckConsistency raises y where needed
    // to keep it above x.
    Vector2f range{0.0f, 1.0f};
};

// ---- modules the renderer's pass, the collisions and the sub-emitters use

class SizeModule : public ParticleSystemModule
{
public:
    SizeModule() : ParticleSystemModule(false) {}
    // sizes[i] *= max(curve, 0) over the particles' life.
    void Update(const ParticleStorage& particles, float* sizes, uint64_t first, uint64_t end) const;
    static const char* GetTypeString() { return "SizeModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(curve, "curve");
    }
    MinMaxCurve curve;
};

class SizeBySpeedModule : public ParticleSystemModule
{
public:
    SizeBySpeedModule() : ParticleSystemModule(false) {}
    // Keeps the range at least 0.001 wide by lowering x, whereas RotationBySpeedModule raises y:
    // (2, 1) becomes (0.999, 1).
    void CheckConsistency() { range.x = range.x < range.y - 0.001f ? range.x : range.y - 0.001f; }
    void Update(const ParticleStorage& particles, float* sizes, uint64_t first, uint64_t end) const;
    static const char* GetTypeString() { return "SizeBySpeedModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(curve, "curve");
        transfer.Transfer(range, "range");
    }
    MinMaxCurve curve;
    Vector2f range{0.0f, 1.0f};
};

class ColorModule : public ParticleSystemModule
{
public:
    ColorModule() : ParticleSystemModule(false) {}
    // Tints colours[first, end) by the gradient over the particles' life.
    void Apply(const ParticleStorage& particles, ColorRGBA* colors, uint64_t first, uint64_t end) const;
    static const char* GetTypeString() { return "ColorModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(gradient, "gradient");
    }
    MinMaxGradient gradient;
};

class ColorBySpeedModule : public ParticleSystemModule
{
public:
    ColorBySpeedModule() : ParticleSystemModule(false) {}
    // Equal ends are pushed apart by lowering x, so (3, 3) becomes (2.999, 3), while the default
    // (0, 1) passes unchanged.
    void CheckConsistency() { range.x = range.x < range.y - 0.001f ? range.x : range.y - 0.001f; }
    void Apply(const ParticleStorage& particles, ColorRGBA* colors, uint64_t first, uint64_t end) const;
    static const char* GetTypeString() { return "ColorBySpeedModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(gradient, "gradient");
        transfer.Transfer(range, "range");
    }
    MinMaxGradient gradient;
    Vector2f range{0.0f, 1.0f};
};

class VelocityModule : public ParticleSystemModule
{
public:
    VelocityModule() : ParticleSystemModule(false) {}
    void Update(const ParticleMainSettings& settings, const ParticleUpdateState& state,
                ParticleStorage& particles, uint64_t first, uint64_t end) const;
    void IntegrateProcedural(const ParticleMainSettings& settings, const ParticleUpdateState& state,
                             ParticleStorage& particles) const;
    void CalculateBounds(ParticleBounds& out, const Matrix4x4f& matrix, float t) const;
    bool IsSegmentFittable() const
    {
        // One curve that cannot be fitted rules out the whole module, as the three axes form one
        // vector.
        return x.IsSegmentFittable() && y.IsSegmentFittable() && z.IsSegmentFittable();
    }
    static const char* GetTypeString() { return "VelocityModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Align();
    }
    MinMaxCurve x, y, z;
    // Says whether x, y and z are given along world axes or along the system's own.
    bool inWorldSpace = false;
};

class UVModule : public ParticleSystemModule
{
public:
    UVModule() : ParticleSystemModule(false) {}
    void CheckConsistency();
    // frames[i] in [0, 1): the sheet position over the particles' life.
    void Update(const ParticleStorage& particles, float* frames, uint64_t first, uint64_t end) const;
    static const char* GetTypeString() { return "UVModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(frameOverTime, "frameOverTime");
        transfer.Transfer(tilesX, "tilesX");
        transfer.Transfer(tilesY, "tilesY");
        transfer.Transfer(animationType, "animationType");
        transfer.Transfer(rowIndex, "rowIndex");
        transfer.Transfer(cycles, "cycles");
        transfer.Transfer(randomRow, "randomRow");
        transfer.Align();
    }
    MinMaxCurve frameOverTime;
    // tilesX and tilesY are at least 1 after CheckConsistency, so they can serve as divisors.
    int32_t tilesX = 1;
    int32_t tilesY = 1;
    int32_t animationType = 0;
    // Held within 0 to tilesY - 1, so changing tilesY calls for another CheckConsistency.
    int32_t rowIndex = 0;
    // A float that holds whole numbers from 1 up once CheckConsistency has run.
    float cycles = 1.0f;
    bool randomRow = true;
};

class CollisionModule : public ParticleSystemModule
{
public:
    // Also the length of the name table in Transfer, so the two have to grow together.
    static constexpr int kMaxPlanes = 6;
    enum Type : int32_t
    {
        kPlanes = 0,
        kWorld = 1,
    };

    CollisionModule() : ParticleSystemModule(false)
    {
        // Dampen and energy loss start at 0, while m_Bounce keeps whatever a new MinMaxCurve
        // holds.
        m_Dampen.SetScalar(0.0f);
        m_EnergyLossOnCollision.SetScalar(0.0f);
    }
    void CheckConsistency();
    void ResetSeed(const ParticleMainSettings& settings)
    {
        random.SetSeed(ParticleStartSeed(settings.randomSeed));
    }
    // Main thread, before the job: the planes of the planes type in world space.
    void PreparePlanes(const ParticleSystem& system);
    void ReleasePlanes();
    // The particles from first on: surfaces found, the response, deaths.
    void Update(ParticleSystem& system, ParticleStorage& particles, uint64_t first, float dt);
    static const char* GetTypeString() { return "CollisionModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kPlaneNames[] = {"plane0", "plane1", "plane2", "plane3", "plane4", "plane5"};
        transfer.SetVersion(2);
        TransferEnabled(transfer);
        transfer.Transfer(type, "type");
        transfer.Transfer(collisionMode, "collisionMode");
        for (int i = 0; i < kMaxPlanes; ++i)
            transfer.Transfer(planes[i], kPlaneNames[i]);
        if (TransferFunction::IsReading() && transfer.FieldVersionAtMost(1) &&
            !transfer.FieldVersionEquals(2))
        {
            // Older data keeps the three as plain numbers.
            float dampen = m_Dampen.scalar, bounce = m_Bounce.scalar, loss = m_EnergyLossOnCollision.scalar;
            // The locals start from the present scalars and go back through SetConstant once all
            // three have been transferred, which turns the old plain numbers into constant curves.
            // Current data stores whole curves under the m_ names instead.
            transfer.Transfer(dampen, "dampen");
            transfer.Transfer(bounce, "bounce");
            transfer.Transfer(loss, "energyLossOnCollision");
            m_Dampen.SetConstant(dampen);
            m_Bounce.SetConstant(bounce);
            m_EnergyLossOnCollision.SetConstant(loss);
        }
        else
        {
            transfer.Transfer(m_Dampen, "m_Dampen");
            transfer.Transfer(m_Bounce, "m_Bounce");
            transfer.Transfer(m_EnergyLossOnCollision, "m_EnergyLossOnCollision");
        }
        transfer.Transfer(minKillSpeed, "minKillSpeed");
        transfer.Transfer(radiusScale, "radiusScale");
        transfer.Transfer(collidesWith, "collidesWith");
        transfer.Transfer(maxCollisionShapes, "maxCollisionShapes");
        transfer.Transfer(quality, "quality");
        transfer.Transfer(voxelSize, "voxelSize");
        transfer.Transfer(collisionMessages, "collisionMessages");
        transfer.Transfer(collidesWithDynamic, "collidesWithDynamic");
        transfer.Transfer(interiorCollisions, "interiorCollisions");
        transfer.Align();
    }

    // Wraps the bits so that they are transferred as a nested object with its own type name and
    // one m_Bits field, not as a bare integer.
    struct LayerMask
    {
        // All 32 bits are set, so no layer is left out by default.
        uint32_t m_Bits = 0xFFFFFFFFu;
        static const char* GetTypeString() { return "BitField"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_Bits, "m_Bits");
        }
    };

    int32_t type = kPlanes;
    int32_t collisionMode = 0;
    PPtr<Transform> planes[kMaxPlanes];
    MinMaxCurve m_Dampen;
    // CheckConsistency allows its scalar up to 2, whereas dampen and energy loss stop at 1.
    MinMaxCurve m_Bounce;
    MinMaxCurve m_EnergyLossOnCollision;
    float minKillSpeed = 0.0f;
    float radiusScale = 1.0f;
    LayerMask collidesWith;
    int32_t maxCollisionShapes = 256;
    // One of the three levels 0, 1 and 2 after CheckConsistency.
    int32_t quality = 0;
    float voxelSize = 0.5f;
    bool collisionMessages = false;
    bool collidesWithDynamic = true;
    bool interiorCollisions = true;
    XorshiftRandom random;
    // Runtime: the planes of this update, the query window and the cache.
    dynamic_array<Vector4f> planeList{kMemParticles};
    // Like the plane list and the cache, this is working state that Transfer leaves out, so
    // loading settings does not restore it.
    uint64_t windowStart = 0;
    ParticleCollisionWorldCache cache;
};
