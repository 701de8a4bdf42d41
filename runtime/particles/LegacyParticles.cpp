/*
 * Simulates legacy particles: an emitter creates them, an animator on the same game object ages
 * and moves them, and a world collider, if one is found, bounces them. Emitters enter a global
 * list through SetEmit, and UpdateLegacyParticles walks that list with the frame's time step.
 * LegacyEmitterState carries sizes, energy, space and bounds between the steps of one update, so
 * their order matters: the animator restarts the bounds and the collision step widens them. The
 * random numbers come from two shared generators with fixed seeds, so the order of updates decides
 * which particle gets which number.
 */
#include "runtime/particles/LegacyParticles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/MessageIdentifier.h"
#include "runtime/foundation/object/Object.h"
#include "runtime/graphics/renderers/Renderer.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/TransferInstantiation.h"
#include "runtime/scene/Transform.h"
#include "runtime/scene/collision/IPhysXRaycast.h"
#include "runtime/settings/TimeManager.h"

namespace
{
// The two generators are separate so that the number of draws in the animators does not shift the
// emitters' sequence, or the reverse.
XorshiftRandom g_AnimatorRandom(2);
XorshiftRandom g_EmitterRandom(5);
List<ParticleEmitter> g_Emitters;
// A negative delay: destroyed at the next processing of delayed calls.
constexpr float kAutodestructDelay = -100.0f;

void ResetAnimatorRandom()
{
    g_AnimatorRandom.SetSeed(2);
}

void ResetEmitterRandom()
{
    g_EmitterRandom.SetSeed(5);
}

// Both generators restart from their seeds once every scene load has been
// integrated, before the legacy update that follows it draws from them.
void InitializeAnimatorClass()
{
    GlobalCallbacks::Get().sceneLoaded.Register(&ResetAnimatorRandom);
}

void CleanupAnimatorClass()
{
    GlobalCallbacks::Get().sceneLoaded.Unregister(&ResetAnimatorRandom);
}

void UpdateAfterSceneLoad()
{
    UpdateLegacyParticles();
}

void InitializeEmitterClass()
{
    GlobalCallbacks::Get().sceneLoaded.Register(&ResetEmitterRandom);
    GlobalCallbacks::Get().sceneLoaded.Register(&UpdateAfterSceneLoad);
}

void CleanupEmitterClass()
{
    GlobalCallbacks::Get().sceneLoaded.Unregister(&ResetEmitterRandom);
    GlobalCallbacks::Get().sceneLoaded.Unregister(&UpdateAfterSceneLoad);
}

float FrameDeltaTime()
{
    TimeManager* time = GetTimeManagerPtr();
    // Without a time manager the step is 0, which UpdateLegacyParticles rejects as too small, so
    // nothing moves.
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}
} // namespace

IMPLEMENT_OBJECT_CLASS(ParticleAnimator, &InitializeAnimatorClass, nullptr, &CleanupAnimatorClass)
IMPLEMENT_OBJECT_SERIALIZE(ParticleAnimator)
IMPLEMENT_OBJECT_CLASS(ParticleEmitter, &InitializeEmitterClass, nullptr, &CleanupEmitterClass)
IMPLEMENT_OBJECT_SERIALIZE(ParticleEmitter)

XorshiftRandom& GetLegacyAnimatorRandom()
{
    return g_AnimatorRandom;
}

XorshiftRandom& GetLegacyEmitterRandom()
{
    return g_EmitterRandom;
}

void ResetLegacyParticleGenerators()
{
    ResetAnimatorRandom();
    ResetEmitterRandom();
}

// ---- animator

ParticleAnimator::ParticleAnimator(MemLabelId label, ObjectCreationMode mode) : Component(label, mode)
{
    Reset();
}

void ParticleAnimator::Reset()
{
    // Entry 0 is the colour at birth and entry 4 the one at death, so by default a particle fades
    // in, is opaque at half its life and fades out.
    const uint8_t alphas[5] = {10, 180, 255, 180, 10};
    for (int k = 0; k < 5; ++k)
        m_ColorAnimation[k] = ColorRGBA(255, 255, 255, alphas[k]);
    m_DoesAnimateColor = true;
    m_WorldRotationAxis = m_LocalRotationAxis = m_RndForce = m_Force = Vector3f::zero;
    m_SizeGrow = 0.0f;
    // Damping is a factor per second, so 1 leaves the velocity alone, just as a growth of 0 leaves
    // the size alone.
    m_Damping = 1.0f;
    m_StopSimulation = false;
    m_Autodestruct = kAutodestructOff;
}

template <class TransferFunction> void ParticleAnimator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    static const char* const kKeys[5] = {"colorAnimation[0]", "colorAnimation[1]", "colorAnimation[2]",
                                         "colorAnimation[3]", "colorAnimation[4]"};
    transfer.Transfer(m_DoesAnimateColor, "Does Animate Color?");
    transfer.Align();
    for (int k = 0; k < 5; ++k)
        transfer.Transfer(m_ColorAnimation[k], kKeys[k]);
    transfer.Transfer(m_WorldRotationAxis, "worldRotationAxis");
    transfer.Transfer(m_LocalRotationAxis, "localRotationAxis");
    transfer.Transfer(m_SizeGrow, "sizeGrow");
    transfer.Transfer(m_RndForce, "rndForce");
    transfer.Transfer(m_Force, "force");
    transfer.Transfer(m_Damping, "damping");
    // Keeps the damping between 0 and 1: 1.7 becomes 1 and -0.5 becomes 0. A NaN fails the
    // comparison and also becomes 0. Update raises this value to a fractional power, which would
    // give NaN for a negative base.
    m_Damping = m_Damping > 0.0f ? std::min(m_Damping, 1.0f) : 0.0f;
    transfer.Transfer(m_StopSimulation, "stopSimulation");
    // The state is stored as a plain bool, so armed and seen both write true.
    bool autodestruct = m_Autodestruct != kAutodestructOff;
    transfer.Transfer(autodestruct, "autodestruct");
    if constexpr (TransferFunction::IsReading())
    {
        // Reading true arms the animator only if it was off; one that has already seen particles
        // keeps that state and does not start waiting again.
        if (!autodestruct)
            m_Autodestruct = kAutodestructOff;
        else if (m_Autodestruct == kAutodestructOff)
            m_Autodestruct = kAutodestructArmed;
    }
}
INSTANTIATE_OBJECT_TRANSFER(ParticleAnimator)

bool ParticleAnimator::ShouldAutodestruct(const LegacyEmitterState& state) const
{
    // Callers ask this only when no particle is alive. Destruction is then due if particles were
    // seen before, or if the emitter was on and has been switched off, which also covers an
    // emitter that never produced a particle.
    return m_Autodestruct != kAutodestructOff && IsPlayModeActive() &&
           (m_Autodestruct == kAutodestructSeen || (state.hasEmitted && !state.emitting));
}

void ParticleAnimator::Update(dynamic_array<LegacyParticle>& particles, LegacyEmitterState& state, float dt)
{
    if (particles.empty())
    {
        if (ShouldAutodestruct(state))
            if (GameObject* gameObject = GetGameObjectPtr())
                DestroyObjectDelayed(gameObject, kAutodestructDelay);
        return;
    }
    // Reached only with living particles, so an armed animator does not take the empty list before
    // the first emission for the end of the effect.
    if (m_Autodestruct == kAutodestructArmed)
        m_Autodestruct = kAutodestructSeen;
    // Leaves before anything ages, so particles and bounds stay frozen, while the autodestruct
    // state above has still advanced.
    if (m_StopSimulation)
        return;
    // An inverted box, so that the first surviving particle sets both corners; if none survives it
    // stays inverted.
    state.boundsMin = Vector3f(INFINITY, INFINITY, INFINITY);
    state.boundsMax = Vector3f(-INFINITY, -INFINITY, -INFINITY);
    Quaternionf rotation = Quaternionf::identity;
    if (GameObject* gameObject = GetGameObjectPtr())
        if (Transform* transform = gameObject->FindTransform())
            rotation = transform->GetRotation();
    // Both axes are brought into the space the particles live in: the local one is turned into the
    // world, or the world one is turned back by the inverse rotation.
    Vector3f axis = state.worldSpace ? m_WorldRotationAxis + rotation * m_LocalRotationAxis
                                     : Inverse(rotation) * m_WorldRotationAxis + m_LocalRotationAxis;
    // Raising the per-second factors to dt makes the result independent of the frame rate: a
    // damping of 0.25 gives 0.5 for half a second, and two such steps multiply to 0.25 again.
    const float k = std::pow(m_Damping, dt);
    const float grow = std::pow(1.0f + m_SizeGrow, dt);
    for (uint64_t i = 0; i < particles.size();)
    {
        LegacyParticle& p = particles[i];
        p.energy -= dt;
        if (p.energy <= 0.0f)
        {
            // The last particle fills the gap and i stays, so the moved particle still gets its
            // turn in this pass. The order of the particles is not kept.
            p = particles.back();
            particles.pop_back();
            continue;
        }
        if (m_DoesAnimateColor)
        {
            // q falls from just under 4 at birth to 0 at death and selects two neighbouring
            // colours. With a startEnergy of 2 and an energy of 1.25, q is 2.5, index is 2 and f
            // is 0.5, halfway from entry 2 to entry 1. The cap keeps index at 3 or less, since 3 -
            // index would otherwise be negative.
            float q = p.startEnergy > 0.0f ? std::min(p.energy * 4.0f / p.startEnergy, 3.99999f) : 0.0f;
            int index = int(std::floor(q));
            float f = q - float(index);
            int b = int(std::floor(f * 255.0f + 0.5f));
            const ColorRGBA& x = m_ColorAnimation[4 - index];
            const ColorRGBA& y = m_ColorAnimation[3 - index];
            // Integer blend in steps of 1/256, rounded down: from 255 to 180 with b at 128, -75 *
            // 128 is -9600, the shift gives -38 and the result is 217.
            auto mix = [b](uint8_t from, uint8_t to)
            { return uint8_t(from + (((int(to) - int(from)) * b) >> 8)); };
            p.color = ColorRGBA(mix(x.r, y.r), mix(x.g, y.g), mix(x.b, y.b), mix(x.a, y.a));
        }
        // Braces evaluate left to right, so the axes draw in a fixed order. The three draws happen
        // even when m_RndForce is zero, so that setting does not change the sequence for other
        // particles.
        float r[3] = {g_AnimatorRandom.GetFloat(), g_AnimatorRandom.GetFloat(), g_AnimatorRandom.GetFloat()};
        // The last factor turns a draw of 0 into 1 and a draw of 1 into -1, so the random force
        // pushes both ways along each axis.
        for (int a = 0; a < 3; ++a)
            p.velocity[a] = m_Force[a] * dt + k * p.velocity[a] + m_RndForce[a] * dt * (1.0f - 2.0f * r[a]);
        // A first-order turn around the axis: the added vector is perpendicular to the velocity,
        // so the speed grows slightly with the angle.
        p.velocity += Cross(axis * dt, p.velocity);
        // Uses the velocity just computed. The collision step relies on this when it subtracts
        // velocity * dt to find where the particle came from.
        p.position += p.velocity * dt;
        p.size *= grow;
        state.boundsMin = Min(state.boundsMin, p.position);
        state.boundsMax = Max(state.boundsMax, p.position);
        p.rotation += p.angularVelocity * dt;
        ++i;
    }
    // The largest size reachable within the longest life: a size of 2 growing by 0.5 per second
    // for 2 seconds gives 4.5. With negative growth the ungrown maximum set by the emitter stays.
    if (m_SizeGrow >= 0.0f)
        state.maxGrownSize = state.maxParticleSize * std::pow(1.0f + m_SizeGrow, state.maxEnergy);
}

// ---- emitter

ParticleEmitter::ParticleEmitter(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}

ParticleEmitter::~ParticleEmitter() = default;

template <class TransferFunction> void ParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
INSTANTIATE_OBJECT_TRANSFER(ParticleEmitter)

Vector3f ParticleEmitter::EmitterPosition() const
{
    // Local-space particles are stored relative to the emitter, so its own position is the origin.
    if (!m_UseWorldSpace)
        return Vector3f::zero;
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->FindTransform() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f::zero;
}

void ParticleEmitter::ResetPosition()
{
    // Making both positions equal keeps a move made before this point from being read as emitter
    // velocity.
    m_Position = m_PreviousPosition = EmitterPosition();
}

void ParticleEmitter::SetEmit(bool emit)
{
    if (emit == m_Emit)
        return;
    m_Emit = emit;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActive())
    {
        // Membership follows the game object's activity, not the emit flag: an emitter that is
        // switched off stays listed because its living particles still have to age.
        if (!m_ListNode.IsInList())
            g_Emitters.push_back(m_ListNode);
    }
    else
        m_ListNode.RemoveFromList();
    if (emit)
        ResetPosition();
}

void ParticleEmitter::Update(float dt)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive() || !m_Enabled)
        return;
    m_State.maxParticleSize = m_State.maxGrownSize = m_MaxSize;
    m_State.maxEnergy = std::clamp(m_MaxEnergy, 0.0f, 1e20f);
    m_State.worldSpace = m_UseWorldSpace;
    // Set once and not cleared here, while emitting follows the current flag. Together they tell
    // the animator a finished emitter from one that has not begun.
    if (m_Emit)
        m_State.hasEmitted = true;
    m_State.emitting = m_Emit;
    auto* animator = gameObject->QueryComponent<ParticleAnimator>();
    // A one-shot emitter fires again whenever its list is empty. When the animator is about to
    // destroy the object that must not happen, or the new particles would keep the animator from
    // finding the list empty.
    if (m_Emit &&
        !(animator != nullptr && m_OneShot && m_Particles.empty() && animator->ShouldAutodestruct(m_State)))
        TimedEmit(dt);
    // Runs after the emission, so new particles are already aged and moved in their first frame,
    // and before the collisions, which test the movement made here.
    if (animator != nullptr)
        animator->Update(m_Particles, m_State, dt);
    // The world collider is found by its class ID alone: no class of this
    // system has it, so only a collider kind added later answers here.
    if (Component* found = gameObject->FindComponentExact(ClassID::kLegacyWorldParticleCollider))
        if (auto* collider = dynamic_cast<const LegacyWorldParticleCollider*>(found))
            CollideLegacyParticlesWithWorld(m_Particles, m_State, collider->GetWorldCollisionSettings(),
                                            *gameObject, dt);
    // So is the legacy renderer: its bounds and scene entry follow the particles.
    if (auto* renderer =
            dynamic_cast<Renderer*>(gameObject->FindComponentExact(ClassID::kLegacyParticleRenderer)))
        renderer->SetPendingSceneUpdate(true);
}

void ParticleEmitter::TimedEmit(float dt)
{
    int capacity;
    if (m_OneShot)
        capacity = m_MaxEmission <= float(kMaxLegacyParticles)
                       ? int(std::lround(std::max(m_MaxEmission, 0.0f)))
                       : kMaxLegacyParticles;
    else
    {
        // Rate times longest life bounds how many can be alive at once. The addition of almost 1
        // rounds up before the cast truncates: a rate of 3 and a life of 2.4 give 7.2 and a
        // capacity of 8. Above the limit the capacity is one too many, which Emit cuts back.
        float product = m_MaxEmission * m_MaxEnergy;
        capacity = product <= float(kMaxLegacyParticles) ? int(std::max(product, 0.0f) + 0.99999994f)
                                                         : kMaxLegacyParticles + 1;
    }
    if (m_Particles.capacity() < uint64_t(capacity))
        m_Particles.reserve(uint64_t(capacity));
    float u = g_EmitterRandom.GetFloat();
    // A draw of 0 gives the maximum and a draw of 1 the minimum, and the result is held to the
    // capacity.
    float n = std::min(m_MinEmission * u + m_MaxEmission * (1.0f - u), float(capacity));
    int count = 0;
    if (m_OneShot)
        count = m_Particles.empty() ? int(std::lround(std::max(n, 0.0f))) : 0;
    else
    {
        // The fraction left over is carried to the next frame so that low rates are not lost. At
        // 10 per second and a dt of 0.125 the total is 1.25: one particle is emitted in each of
        // three frames and two in the fourth.
        float total = std::max(n, 0.0f) * dt + m_EmissionFraction;
        count = int(std::floor(total));
        m_EmissionFraction = total - float(count);
    }
    // Goes negative when the capacity was lowered below the number alive; the test for count > 0
    // below then emits nothing.
    count = std::min(count, capacity - int(m_Particles.size()));
    // Moves on even in frames that emit nothing, so that the distance between the two positions
    // spans a single update, as the inverse dt passed to Emit assumes.
    m_PreviousPosition = m_Position;
    m_Position = EmitterPosition();
    if (count > 0)
        Emit(count, dt > 1e-5f ? 1.0f / dt : 1.0f);
}

void ParticleEmitter::Emit(int count, float inverseDt)
{
    // Without this reset the distance from the initial position to the emitter's real place would
    // count as movement and fling the first particles.
    if (m_FirstEmission)
    {
        ResetPosition();
        m_FirstEmission = false;
    }
    int first = int(m_Particles.size());
    int size = std::min(first + count, kMaxLegacyParticles);
    if (size <= first)
        return;
    m_Particles.resize_uninitialized(uint64_t(size));
    // Clears just the new tail, from first up to size, since the resize leaves it uninitialized;
    // the living particles before it are untouched.
    std::memset(static_cast<void*>(m_Particles.data() + first), 0,
                sizeof(LegacyParticle) * uint64_t(size - first));
    Quaternionf rotation = Quaternionf::identity;
    if (GameObject* gameObject = GetGameObjectPtr())
        if (Transform* transform = gameObject->FindTransform())
            rotation = transform->GetRotation();
    Vector3f velocity;
    Matrix4x4f turn;
    if (!m_UseWorldSpace)
    {
        // The emitter's own movement is left out here because local-space particles move along
        // with it anyway.
        velocity = m_LocalVelocity + Inverse(rotation) * m_WorldVelocity;
        turn.SetIdentity();
    }
    else
    {
        // The emitter's movement is added as a speed: a shift of 0.5 in a dt of 0.25 with a scale
        // of 0.5 adds 1 unit per second.
        velocity = rotation * m_LocalVelocity + m_WorldVelocity +
                   (m_Position - m_PreviousPosition) * (inverseDt * m_EmitterVelocityScale);
        QuaternionToMatrix4x4(rotation, turn);
    }
    SetupParticles(m_Particles, velocity, turn, first);
}

// ---- world collisions

namespace
{
void SendParticleCollision(GameObject& receiver, GameObject& other)
{
    MessageData data;
    data.type = ClassID::kGameObject;
    data.pointerValue = &other;
    receiver.SendMessageToComponents(kOnParticleCollision, data);
}
} // namespace

void CollideLegacyParticlesWithWorld(dynamic_array<LegacyParticle>& particles, LegacyEmitterState& state,
                                     const LegacyWorldCollisionSettings& settings, GameObject& emitter,
                                     float dt)
{
    IPhysXRaycast* scene = GetPhysXRaycast();
    if (scene == nullptr)
        return;
    // Local-space particles are cast in the world through the emitter's
    // translation and rotation, without its scale, and come back through the
    // inverse of the same matrix: through the full world matrix a scaled
    // emitter's particles would land off the surface they hit.
    const bool local = !state.worldSpace;
    Matrix4x4f toWorld, toLocal;
    toWorld.SetIdentity();
    toLocal.SetIdentity();
    if (local)
        if (Transform* transform = emitter.FindTransform())
        {
            toWorld = transform->GetWorldTRMatrix();
            toLocal = transform->GetWorldToLocalMatrixNoScale();
        }
    // Squared once here so that the loop can compare squared speeds without a square root.
    const float killSpeedSquared = settings.minKillSpeed * settings.minKillSpeed;
    for (uint64_t i = 0; i < particles.size();)
    {
        LegacyParticle& p = particles[i];
        Vector3f step = p.velocity * dt;
        // Undoes the move of this frame, so the ray covers the path just travelled.
        Vector3f start = p.position - step;
        Vector3f velocity = p.velocity;
        if (local)
        {
            step = toWorld.MultiplyVector3(step);
            start = toWorld.MultiplyPoint3(start);
            velocity = toWorld.MultiplyVector3(velocity);
        }
        // A particle that hardly moved is not cast, which also keeps the division by length away
        // from zero. The ray reaches half the particle's size beyond the step: a step of 0.2 and a
        // size of 0.1 are cast over 0.25.
        float length = Magnitude(step);
        RaycastHit hit;
        // The trigger rule of the scene queries' own setting (0).
        if (length < 1e-5f || !scene->Raycast(PhysicsRay{start, step / length}, settings.collidesWith, 0,
                                              &hit, length + p.size * 0.5f))
        {
            ++i;
            continue;
        }
        // Mirrors the velocity at the surface and scales it: (3, -4, 0) on a floor with normal (0,
        // 1, 0) becomes (3, 4, 0), and a factor of 0.5 makes it (1.5, 2, 0).
        velocity = settings.bounceFactor * (velocity - 2.0f * Dot(velocity, hit.normal) * hit.normal);
        // Slightly more than half the size, so that the particle rests just off the surface
        // instead of touching it.
        Vector3f position = hit.point + hit.normal * (p.size * 0.51f);
        p.velocity = local ? toLocal.MultiplyVector3(velocity) : velocity;
        p.position = local ? toLocal.MultiplyPoint3(position) : position;
        if (settings.sendCollisionMessage)
            if (GameObject* other = scene->GetHitGameObject(hit))
            {
                // The handlers run in the middle of the particle list: they
                // may destroy objects only the deferred way.
                const bool forbidden = IsImmediateDestroyForbidden();
                SetImmediateDestroyForbidden(true);
                SendParticleCollision(emitter, *other);
                SendParticleCollision(*other, emitter);
                // Restores the earlier setting instead of clearing it, since a caller may already
                // have forbidden immediate destruction.
                SetImmediateDestroyForbidden(forbidden);
            }
        p.energy -= settings.collisionEnergyLoss;
        // The speed is tested after the bounce factor, so a strongly damped hit can remove a
        // particle that arrived fast.
        if (p.energy <= 0.0f || SqrMagnitude(velocity) < killSpeedSquared)
        {
            p = particles.back();
            particles.pop_back();
            continue;
        }
        // The bounds already hold the position before the bounce and are only widened by the
        // corrected one.
        state.boundsMin = Min(state.boundsMin, p.position);
        state.boundsMax = Max(state.boundsMax, p.position);
        ++i;
    }
}

void UpdateLegacyParticles()
{
    UpdateLegacyParticles(FrameDeltaTime());
}

void UpdateLegacyParticles(float dt)
{
    // Written as a negated comparison so that a NaN step is skipped along with steps below 1e-4.
    if (!(dt >= 1e-4f))
        return;
    for (ListNode<ParticleEmitter>* node = g_Emitters.first();
         node != nullptr && node != g_Emitters.end_node();)
    {
        // Read before the update, because collision handlers run inside it and can take this
        // emitter out of the list.
        ListNode<ParticleEmitter>* next = node->next;
        node->GetData()->Update(dt);
        node = next;
    }
}
