/*
 * Moves a particle system through time in one jump, either on request or to catch up after it was
 * culled. Culling notes the time and takes the system off the update list; becoming visible turns
 * the time missed into one or two Simulate calls and then plays it again. A restart goes through
 * ComputePrewarmTime, which skips the part whose particles would be dead by now and leaves a
 * shorter span for SimulateFor. These methods share the playing, stopped and stopEmitting flags
 * and the clock times in the update state, so the order in which they are written matters.
 */
#include <cmath>
#include <unordered_set>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/particles/ParticleSystem.h"
#include "runtime/particles/ParticleSystemManager.h"
#include "runtime/particles/ParticleSystemRenderer.h"
#include "runtime/particles/ParticleSystemUpdate.h"
#include "runtime/particles/SubEmitters.h"
#include "runtime/particles/SubModule.h"
#include "runtime/settings/TimeManager.h"

double ParticleClockTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

namespace
{
float FixedStep()
{
    TimeManager* time = GetTimeManagerPtr();
    // The fallback must not be zero, because prewarming divides time by this step and advances by
    // it.
    return time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
}

// The longest lifetime chain through the sub-emitters below a system; each
// system is walked once, so that a cycle of sub-emitters ends.
float LongestChain(const ParticleSystem& system, float lifetimeIn,
                   std::unordered_set<const ParticleSystem*>& seen)
{
    float longest = 0.0f;
    ParticleSystem* children[SubModule::kSlots];
    int n = const_cast<ParticleSystem&>(system).GetSubModule().GetAllSubEmitters(children);
    for (int c = 0; c < n; ++c)
    {
        const ParticleSystem* child = children[c];
        if (child == nullptr || child == &system || !seen.insert(child).second)
            continue;
        float chain = child->GetInitialModule().startLifetime.GetRange().maximum + lifetimeIn;
        longest = std::max({longest, chain, LongestChain(*child, chain, seen)});
    }
    return longest;
}
} // namespace

void ParticleSystem::Cull(double now)
{
    if (!IsPlayModeActive())
        return;
    // The playing flag is not cleared here, as OnBecameVisibleAt reads it to decide whether there
    // is anything to catch up.
    m_State->culled = true;
    m_State->cullTime = now;
    RemoveFromUpdateList(*this);
}

void ParticleSystem::OnBecameInvisible()
{
    bool inScene = IsParticleRendererInScene(*this);
    if (inScene && !m_State->culled && IsTreatedAsProcedural())
        Cull(ParticleClockTime());
}

void ParticleSystem::OnBecameVisible()
{
    OnBecameVisibleAt(ParticleClockTime());
}

void ParticleSystem::OnBecameVisibleAt(double now)
{
    ParticleUpdateState& state = *m_State;
    if (!state.culled)
        return;
    state.culled = false;
    if (!state.playing || !IsPlayModeActive())
        return;
    const ParticleMainSettings& settings = *m_Settings;
    const float duration = settings.lengthInSec;
    const float lifetime = m_Initial->startLifetime.scalar;
    double elapsed = now - state.cullTime;
    // The system ran out while hidden. With duration 5, lifetime 2 and time 4 at culling, 4 missed
    // seconds reach 8, past the end at 7, so it is emptied and stopped instead of simulated.
    if ((!settings.looping && duration + lifetime < elapsed + state.time) ||
        (state.stopEmitting && lifetime < now - state.stopTime))
    {
        state.stopped = true;
        state.stopEmitting = true;
        state.stopTime = now;
        m_Particles->Resize(0);
        m_Staging.Resize(0);
        state.proceduralEmissions.clear();
        state.cullTime = state.stopTime = 0.0;
        state.playing = false;
        RemoveFromUpdateList(*this);
        ComputeBounds(*this, *m_Particles, state);
        PostUpdate(*this);
        return;
    }
    // Saved because the steps below change the stop state. Restoring it after Play keeps a system
    // that had stopped emitting from starting again.
    bool stopEmitting = state.stopEmitting;
    double stopTime = state.stopTime;
    if (state.stopTime <= state.cullTime)
    {
        // Whole loops are dropped: 12 missed seconds with a duration of 5 leave 2 to simulate.
        if (settings.looping)
            elapsed = std::fmod(elapsed, double(duration));
    }
    else
    {
        // The stop came while the system was hidden, so the time splits there. Culled at 10,
        // stopped at 12 and seen at 13, it runs 2 seconds with emission on, then 1 with it off.
        state.stopEmitting = false;
        double d = state.stopTime - state.cullTime;
        if (settings.looping)
            d = std::fmod(d, double(duration));
        Simulate(float(d), false);
        state.stopEmitting = true;
        elapsed -= d;
        if (settings.looping)
            elapsed = std::fmod(elapsed, double(duration));
    }
    Simulate(float(elapsed), false);
    // Simulate leaves playing false and the system off the update list, so it has to be played
    // again.
    Play(true);
    state.stopEmitting = stopEmitting;
    state.stopTime = stopTime;
}

// Splits t into a skipped start and a simulated rest. With t = 10.1, a step of 0.25, lifetime 3
// and duration 5, r is 0.1, start is 7, simulationTime is 3.1 and the system clock is 2. Returns
// false when a non-looping system has already finished or when the values are too large for float
// steps.
bool ParticleSystem::ComputePrewarmTime(float t, float& simulationTime)
{
    ParticleUpdateState& state = *m_State;
    const ParticleMainSettings& settings = *m_Settings;
    const float fixed = FixedStep();
    float lifetime = m_Initial->startLifetime.GetRange().maximum;
    const float duration = settings.lengthInSec;
    if (!settings.looping && lifetime + duration < t)
        return false;
    if (m_Sub->enabled)
    {
        std::unordered_set<const ParticleSystem*> seen{this};
        lifetime = std::max(lifetime, LongestChain(*this, lifetime, seen));
    }
    float r = std::fmod(t, fixed);
    float start = t - lifetime - r;
    float s = r + lifetime;
    if (!settings.prewarm)
    {
        start = std::max(start, 0.0f);
        s = std::min(s, t);
    }
    // The sign is kept before the wrap below makes start non-negative, since the emission fraction
    // depends on it.
    float sign = start >= 0.0f ? 1.0f : -1.0f;
    float span = std::fabs(start);
    auto precisionLost = [&]
    {
        ErrorStringObject(
            "Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is likely "
            "a too large value.",
            GetInstanceID());
        return false;
    };
    while (start < 0.0f)
    {
        float next = start + duration;
        // Past a point adding the duration changes nothing: the loop would not end.
        if (next == start)
            return precisionLost();
        start = next;
    }
    state.time = std::fmod(start, duration);
    // Ensures the loop below can advance. At 1000000 neighbouring floats are 0.0625 apart, so
    // adding 0.02 changes nothing and x would stand still.
    if (!(span + fixed > span) || start + fixed == start)
        return precisionLost();
    EmissionAccumulator accumulator;
    // A copy, so that this dry run does not use up draws from the module's own generator. The emit
    // counts are discarded and only the fraction left over is wanted.
    XorshiftRandom random = m_Emission.random;
    float x = start;
    bool stepped = false;
    // The small tolerance avoids an extra step when rounding leaves x just short of the end.
    while (!(x + fixed + 0.0001f >= start + span))
    {
        uint32_t spread = 0;
        m_Emission.ComputeEmitCount(accumulator, spread, random, state.emitterVelocity,
                                    std::fmod(x, duration), std::fmod(x + fixed, duration), fixed, duration);
        x += fixed;
        stepped = true;
    }
    float fraction = stepped ? accumulator.fraction : 0.0f;
    // For a start before zero the remainder is reversed: if the span leaves 0.3, beginning at 0.7
    // makes it come out whole at the end.
    if (sign < 0.0f)
        fraction = 1.0f - fraction;
    state.emission.fraction = fraction + 0.0001f;
    simulationTime = s;
    return true;
}

void ParticleSystem::SimulateFor(float t, bool procedural)
{
    ParticleUpdateState& state = *m_State;
    state.threadedUpdate = false;
    PreUpdate(*this, true, t);
    UpdateSystem(*this, *m_Particles, true, procedural, int64_t(m_Particles->GetCount()), t);
    PerformPendingSubEmissions(*this);
    PostUpdate(*this);
}

void ParticleSystem::Simulate(float t, bool restart)
{
    SyncParticleUpdates(true);
    ParticleUpdateState& state = *m_State;
    // The negated test also catches NaN, so negative, NaN and infinite times all become 0.
    if (!(t >= 0.0f) || !std::isfinite(t))
        t = 0.0f;
    if (!restart)
    {
        state.playing = true;
        SimulateFor(t, false);
        state.playing = false;
        state.stopped = false;
        RemoveFromUpdateList(*this);
    }
    else
    {
        ResetSeeds();
        state.stopped = true;
        state.stopEmitting = true;
        state.stopTime = ParticleClockTime();
        Clear(true, true);
        Play(false);
        if (state.time == 0.0f && state.startDelayLeft > 0.0f)
        {
            // The start delay is paid out of t first. A delay of 2 with t = 5 leaves 3 to
            // simulate; with t = 1 it leaves a delay of 1 and nothing to simulate.
            state.startDelayLeft -= t;
            t = std::max(-state.startDelayLeft, 0.0f);
            state.startDelayLeft = std::max(state.startDelayLeft, 0.0f);
        }
        float simulated = 0.0f;
        if (!ComputePrewarmTime(t, simulated))
        {
            state.stopped = true;
            state.stopEmitting = true;
            state.stopTime = ParticleClockTime();
            Clear(true, true);
        }
        else
        {
            // The playing flag is on just for the simulation. Afterwards the system is neither
            // playing nor stopped and keeps its particles until it is played or simulated again.
            state.playing = true;
            SimulateFor(simulated, IsTreatedAsProcedural());
            state.playing = false;
            state.stopped = false;
            RemoveFromUpdateList(*this);
        }
    }
    if (m_Collision->enabled && m_Collision->collisionMessages)
    {
        m_Particles->SwapCollisionEvents();
        m_Particles->SendCollisionMessages(*this);
    }
}
