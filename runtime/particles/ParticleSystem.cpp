/*
 * Runs the life of a particle system component, from loading and playing to clearing, direct
 * emission, bounds and serialisation. Most entry points call SyncParticleUpdates first, because an
 * update job may be writing the same particles and state. They then change the flags in m_State
 * and put the system on the update list or take it off. Three flags steer playback: playing,
 * stopEmitting, and stopped, which decides whether Play restarts or resumes. Class initialisation
 * creates the manager and registers the handlers for transform and mesh changes.
 */
#include "runtime/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/particles/ParticleSystemManager.h"
#include "runtime/particles/ParticleSystemRenderer.h"
#include "runtime/particles/ParticleSystemUpdate.h"
#include "runtime/particles/SubEmitters.h"
#include "runtime/particles/SubModule.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/TransferInstantiation.h"
#include "runtime/scene/Transform.h"

namespace
{
// The load mode under which a system does not play on awake.
constexpr int kLoadWithoutPlayOnAwake = 16;

// Every particle system at or below the transform takes the playOnAwake.
void SpreadPlayOnAwake(Transform& transform, bool playOnAwake)
{
    GameObject* gameObject = transform.GetGameObjectPtr();
    ParticleSystem* system = gameObject != nullptr ? gameObject->QueryComponent<ParticleSystem>() : nullptr;
    // The walk ends at a transform without a particle system, so systems further down such a
    // branch keep their own value. AdoptTopPlayOnAwake stops climbing at the same kind of gap.
    if (system == nullptr)
        return;
    system->GetSettings().playOnAwake = playOnAwake;
    for (int i = 0; i < transform.GetChildCount(); ++i)
        SpreadPlayOnAwake(*transform.GetChild(i), playOnAwake);
}

// A system moved under another takes the playOnAwake of the top system of
// its new hierarchy, so that the hierarchy starts as one effect.
void AdoptTopPlayOnAwake(ParticleSystem& system)
{
    Transform* transform =
        system.GetGameObjectPtr() != nullptr ? system.GetGameObjectPtr()->FindTransform() : nullptr;
    if (transform == nullptr)
        return;
    Transform* top = transform;
    // Climbs only while each parent has a particle system itself. With systems on A, C and D in
    // the chain A, B, C, D, a walk from D stops at C because B has none.
    for (Transform* parent = top->GetParent(); parent != nullptr; parent = parent->GetParent())
    {
        GameObject* above = parent->GetGameObjectPtr();
        if (above == nullptr || above->QueryComponent<ParticleSystem>() == nullptr)
            break;
        top = parent;
    }
    // Neither pointer can be null here: top is either the system's own transform or a parent that
    // passed both tests in the loop.
    ParticleSystem* topSystem = top->GetGameObjectPtr()->QueryComponent<ParticleSystem>();
    SpreadPlayOnAwake(*top, topSystem->GetSettings().playOnAwake);
}

void HandleTransformChanged(Object* receiver, int, MessageData& data)
{
    ParticleSystem& system = *static_cast<ParticleSystem*>(receiver);
    SyncParticleUpdates(false);
    const uint32_t changes = uint32_t(data.intValue);
    // Only a direct change of parent counts. When an ancestor was moved, this system's own parent
    // is the same, and an ancestor that is a particle system spreads the value down itself.
    if ((changes & kParentChanged) != 0 && (changes & kChangedThroughAncestor) == 0)
        AdoptTopPlayOnAwake(system);
    GameObject* gameObject = system.GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    ParticleRendererInfo renderer;
    if (!system.GetRendererInfo(renderer))
        return;
    // The bounds follow the transform until the next update recomputes them.
    ParticleUpdateState moved = system.GetState();
    // The new transform goes into a copy, so the stored state keeps the matrices its bounds were
    // computed with.
    system.UpdateTransformState(moved);
    // The product first undoes the old transform and then applies the new one. For a system moved
    // from x = 2 to x = 5 it is a shift by 3, which takes the old world box to its new place.
    Matrix4x4f carry = moved.localToWorld;
    carry *= system.GetState().worldToLocal;
    AABB world = system.GetWorldBounds(), carried;
    AABBThroughMatrix(world, carry, carried);
    SetParticleRendererBounds(system, carried);
}

// The shape module's mesh changed or is going: the next update looks again.
void HandleMeshChanged(Object* receiver, int, MessageData&)
{
    SyncParticleUpdates(false);
    static_cast<ParticleSystem*>(receiver)->GetShapeModule().OnMeshChanged();
}

void InitializeParticleSystemClass()
{
    ParticleSystemClassInitialize();
}

void CleanupParticleSystemClass()
{
    ParticleSystemClassCleanup();
}
} // namespace

IMPLEMENT_OBJECT_CLASS(ParticleSystem, &InitializeParticleSystemClass, nullptr, &CleanupParticleSystemClass)
IMPLEMENT_OBJECT_SERIALIZE(ParticleSystem)

void ParticleSystemClassInitialize()
{
    CreateParticleSystemManager();
    AddMessageHandler(ParticleSystem::kClassID, kOnTransformChanged, &HandleTransformChanged,
                      MessageIdentifier::kIntParameter);
    AddMessageHandler(ParticleSystem::kClassID, kOnDidModifyMeshDelete, &HandleMeshChanged,
                      kOnDidModifyMeshDelete.parameterType);
    AddMessageHandler(ParticleSystem::kClassID, kOnDidModifyMesh, &HandleMeshChanged, 0);
    GlobalCallbacks::Get().sceneLoaded.Register(
        []
        {
            BeginUpdateAll();
            EndUpdateAll();
        });
}

void ParticleSystemClassCleanup()
{
    DestroyParticleSystemManager();
}

// The storage starts with one reference, this system's, which the destructor gives back. The
// modules are owned through raw pointers, so a module added here also needs a delete in the
// destructor and a line in Reset.
ParticleSystem::ParticleSystem(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode), m_Particles(new ParticleStorage()), m_Settings(new ParticleMainSettings()),
      m_State(new ParticleUpdateState()), m_Initial(new InitialModule()), m_Size(new SizeModule()),
      m_Rotation(new RotationModule()), m_Color(new ColorModule()), m_UV(new UVModule()),
      m_Velocity(new VelocityModule()), m_InheritVelocity(new InheritVelocityModule()),
      m_Force(new ForceModule()), m_ExternalForces(new ExternalForcesModule()),
      m_ClampVelocity(new ClampVelocityModule()), m_SizeBySpeed(new SizeBySpeedModule()),
      m_RotationBySpeed(new RotationBySpeedModule()), m_ColorBySpeed(new ColorBySpeedModule()),
      m_Collision(new CollisionModule()), m_Sub(new SubModule())
{
}

ParticleSystem::~ParticleSystem()
{
    // Syncing and leaving the update list come before any delete, so that no update works on
    // modules that are being freed.
    SyncParticleUpdates(false);
    RemoveFromUpdateList(*this);
    ReleaseSubEmitterTables(*this);
    m_Shape.ReleaseMeshData();
    delete m_Velocity;
    delete m_InheritVelocity;
    delete m_Force;
    delete m_ExternalForces;
    delete m_ClampVelocity;
    delete m_Collision;
    delete m_Sub;
    delete m_Settings;
    delete m_State;
    // A geometry job may still read the particles: whoever lets go last frees them.
    if (m_Particles->ReleaseReference())
    {
        // These modules share the lifetime of the particles. If another reference is still held,
        // none of them is freed here, and whoever drops the last one has to free them along with
        // the storage.
        delete m_Initial;
        delete m_Size;
        delete m_Rotation;
        delete m_Color;
        delete m_UV;
        delete m_SizeBySpeed;
        delete m_RotationBySpeed;
        delete m_ColorBySpeed;
        delete m_Particles;
    }
}

// The shape lets go of its mesh data and then of the mesh before the base class does its part. The
// destructor calls ReleaseMeshData again, so that call must cope with having nothing left to
// release.
void ParticleSystem::ReleaseOnMainThread()
{
    m_Shape.ReleaseMeshData();
    m_Shape.DetachFromMesh();
    Super::ReleaseOnMainThread();
}

// Play calls this when it restarts a stopped system, so that each run begins from seeds derived
// from the settings again.
void ParticleSystem::ResetSeeds()
{
    m_Initial->ResetSeed(*m_Settings);
    m_Emission.ResetSeed(*m_Settings);
    m_Shape.ResetSeed(*m_Settings);
    m_Collision->ResetSeed(*m_Settings);
}

// Matches ResetSeeds except for the shape, which gets its load hook with the system itself instead
// of a plain reseed.
void ParticleSystem::RunLoadHooks()
{
    m_Initial->ResetSeed(*m_Settings);
    m_Emission.ResetSeed(*m_Settings);
    m_Shape.OnSystemLoaded(*this, *m_Settings);
    m_Collision->ResetSeed(*m_Settings);
}

void ParticleSystem::OnLoaded(int awakeMode)
{
    SyncParticleUpdates(true);
    Super::OnLoaded(awakeMode);
    RunLoadHooks();
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    // Mode 0 stops after the load hooks: it neither refreshes the transform nor starts playback.
    if (awakeMode != 0 && gameObject->IsActive())
    {
        // Play may prewarm the system at once, so the matrices have to be current before it is
        // called.
        UpdateTransformState(*m_State);
        m_State->maxParticleSize = 0.0f;
        m_State->modifiedSincePlay = false;
        if (IsPlayModeActive() && awakeMode != kLoadWithoutPlayOnAwake && m_Settings->playOnAwake)
            Play(true);
        // Covers a system that wasn't started just now but still has particles or was already
        // playing; without this its particles would get no updates.
        if (GetParticleCount() != 0 || m_State->playing)
            AddToUpdateList(*this);
    }
}

// Settings and modules are overwritten in place, not reallocated, so pointers to them stay valid.
// The particles and m_State are not reset here.
void ParticleSystem::Reset()
{
    Super::Reset();
    SyncParticleUpdates(true);
    if (GetGameObjectPtr() != nullptr)
        AddParticleRenderer(*this);
    *m_Settings = ParticleMainSettings();
    *m_Initial = InitialModule();
    m_Shape = ShapeModule();
    m_Emission = EmissionModule();
    *m_Size = SizeModule();
    *m_Rotation = RotationModule();
    *m_Color = ColorModule();
    *m_UV = UVModule();
    *m_Velocity = VelocityModule();
    *m_InheritVelocity = InheritVelocityModule();
    *m_Force = ForceModule();
    *m_ExternalForces = ExternalForcesModule();
    *m_ClampVelocity = ClampVelocityModule();
    *m_SizeBySpeed = SizeBySpeedModule();
    *m_RotationBySpeed = RotationBySpeedModule();
    *m_ColorBySpeed = ColorBySpeedModule();
    *m_Collision = CollisionModule();
    *m_Sub = SubModule();
}

// Transfer runs the same set of checks itself, each one directly after its module. A check added
// here belongs there too.
void ParticleSystem::CheckConsistency()
{
    Super::CheckConsistency();
    m_Settings->CheckConsistency();
    m_Initial->CheckConsistency();
    m_Shape.CheckConsistency();
    m_Emission.CheckConsistency();
    m_UV->CheckConsistency();
    m_ClampVelocity->CheckConsistency();
    m_SizeBySpeed->CheckConsistency();
    m_RotationBySpeed->CheckConsistency();
    m_ColorBySpeed->CheckConsistency();
    m_Collision->CheckConsistency();
}

void ParticleSystem::Deactivate(int mode)
{
    SyncParticleUpdates(true);
    Super::Deactivate(mode);
    // A later Play sees stopped and starts over from time zero. stopEmitting must be set before
    // Clear, which drops the playing flag only when it finds it set.
    m_State->stopped = true;
    m_State->stopEmitting = true;
    m_State->stopTime = ParticleClockTime();
    Clear(false, false);
    RemoveFromUpdateList(*this);
}

// Starts, restarts or resumes the system, depending on the stopped flag. An inactive object, or
// none, makes the call do nothing.
void ParticleSystem::Play(bool allowPrewarm)
{
    SyncParticleUpdates(true);
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    ParticleUpdateState& state = *m_State;
    // A sub-emitter is only marked as playing and listed for updates. Its seeds, clock and start
    // delay are left alone, and a second call while it is playing changes nothing.
    if (state.isSubEmitter)
    {
        if (!state.playing)
        {
            state.playing = true;
            state.stopped = true;
            AddToUpdateList(*this);
        }
        return;
    }
    state.stopEmitting = false;
    state.playing = true;
    state.needsStartValues = true;
    // Pause clears stopped, so Play after it skips this block and carries on with the old time and
    // seeds. Stop doesn't set the flag either, so Play soon after Stop just turns emission back
    // on.
    if (state.stopped)
    {
        ResetSeeds();
        // Prewarming needs looping as well, and it takes the place of the start delay. Otherwise
        // the delay is drawn from a fresh generator, so the same randomSeed gives the same delay
        // on each run.
        if (m_Settings->prewarm && allowPrewarm && m_Settings->looping)
            Simulate(0.0f, true);
        else
            state.startDelayLeft =
                m_Settings->startDelay.Evaluate(0.0f, XorshiftRandom(m_Settings->randomSeed).GetFloat());
        // The prewarm ran on this same state, so the clock, loop count and emission remainder are
        // zeroed after it. The particles it produced stay.
        state.playing = true;
        state.stopped = false;
        state.time = 0.0f;
        state.loopCount = 0;
        state.modifiedSincePlay = false;
        // Judged at each restart. Together with modifiedSincePlay being false, it is what lets
        // IsTreatedAsProcedural say yes.
        state.isProcedural = IsProceduralCandidate();
        state.pendingTime = 0.0f;
        state.emission = EmissionAccumulator{};
    }
    // A culled system of this kind stays off the update list. No update will refresh its transform
    // and bounds, so that is done here for the renderer.
    if (state.culled && IsTreatedAsProcedural())
    {
        UpdateTransformState(state);
        PushBoundsToRenderer();
        return;
    }
    AddToUpdateList(*this);
}

// Ends emission only: playing, the living particles and the place on the update list are
// untouched, so the particles can live out their time.
void ParticleSystem::Stop()
{
    SyncParticleUpdates(true);
    m_State->stopEmitting = true;
    m_State->stopTime = ParticleClockTime();
}

void ParticleSystem::Pause()
{
    SyncParticleUpdates(true);
    m_State->playing = false;
    // Tells the next Play to resume instead of restart.
    m_State->stopped = false;
    RemoveFromUpdateList(*this);
}

void ParticleSystem::Clear(bool updateBounds, bool keepPlaying)
{
    SyncParticleUpdates(true);
    m_Particles->Resize(0);
    m_Staging.Resize(0);
    m_State->proceduralEmissions.clear();
    m_State->cullTime = 0.0;
    m_State->stopTime = 0.0;
    // A system that is still emitting stays playing and listed, since it will make new particles.
    // keepPlaying matters only once emission has ended, and then it saves the flag but not the
    // place on the list.
    if (m_State->stopEmitting)
    {
        if (!keepPlaying)
            m_State->playing = false;
        RemoveFromUpdateList(*this);
    }
    if (updateBounds)
    {
        // The bounds are computed from the storage that was just emptied, and PostUpdate has to
        // follow so that it works with the new ones.
        ComputeBounds(*this, *m_Particles, *m_State);
        PostUpdate(*this);
    }
}

void ParticleSystem::Emit(int count)
{
    SyncParticleUpdates(true);
    if (count < 1)
        return;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActive())
    {
        m_State->playing = true;
        m_State->stopEmitting = true;
        m_State->stopTime = ParticleClockTime();
        AddToUpdateList(*this);
    }
    if (m_Particles->GetCount() == 0)
        EnsureChannels(*this);
    // Emission needs the transform of this moment, but the state must keep that of the last
    // update. Only the matrices, the scales and the emission remainder are put back below; other
    // changes made while emitting stay.
    ParticleUpdateState saved = *m_State;
    UpdateTransformState(*m_State);
    // Has to follow UpdateTransformState, because it takes the new worldToLocal. The data is held
    // just for this call and released at the end.
    m_Shape.AcquireMeshData(m_State->worldToLocal);
    // A fresh accumulator keeps this direct request from using up the fraction of a particle that
    // regular emission has saved.
    EmissionAccumulator none;
    none.interval = 1.0f;
    m_State->emission = none;
    EmitParticles(*this, *m_Particles, 0, uint32_t(count), m_State->time, 0.0f, 0.0f);
    m_State->emission = saved.emission;
    m_State->localToWorld = saved.localToWorld;
    m_State->worldToLocal = saved.worldToLocal;
    m_State->shapeScale = saved.shapeScale;
    m_State->particleScale = saved.particleScale;
    m_Shape.ReleaseMeshData();
}

// One of the three signs is enough. A paused system therefore counts as alive even without
// particles, because Pause clears stopped.
bool ParticleSystem::IsAlive() const
{
    SyncParticleUpdates(true);
    return m_State->playing || !m_State->stopped || m_Particles->GetCount() != 0;
}

void ParticleSystem::GetUVTiles(int& tilesX, int& tilesY) const
{
    // A disabled module reads as a 1 by 1 grid, so callers need no separate case for it.
    tilesX = m_UV->enabled ? m_UV->tilesX : 1;
    tilesY = m_UV->enabled ? m_UV->tilesY : 1;
}

// Finds the transform that particles are emitted from. A shape that uses a renderer follows that
// renderer; if the reference, its object or the root bone is missing, the system's own transform
// is used. The result can still be null when the system has no game object.
Transform* ParticleSystem::GetEmitterTransform() const
{
    if (m_Shape.enabled && m_Shape.type == ShapeModule::kMeshRenderer)
        if (MeshRenderer* renderer = m_Shape.m_MeshRenderer.Get())
            if (renderer->GetGameObjectPtr() != nullptr)
                return renderer->GetGameObject().FindTransform();
    // A skinned shape moves with the renderer's root bone.
    if (m_Shape.enabled && m_Shape.type == ShapeModule::kSkinnedMeshRenderer)
        if (SkinnedMeshRenderer* renderer = m_Shape.m_SkinnedMeshRenderer.Get())
            if (Transform* root = renderer->GetActualRootBone())
                return root;
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->FindTransform() : nullptr;
}

// Fills the matrices and scales of the given state, which need not be the system's own:
// HandleTransformChanged passes a copy. Without a transform the state keeps its old values.
void ParticleSystem::UpdateTransformState(ParticleUpdateState& state) const
{
    Transform* transform = GetEmitterTransform();
    if (transform == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    // Take an unrotated system with its own scale 3 under a parent of scale 2. The hierarchy mode
    // gives particles 6 and shape 1, the shape mode gives particles 1 and shape 6, and the default
    // gives particles 3 and shape 1, ignoring the parent's scale.
    switch (m_Settings->scalingMode)
    {
    case ParticleMainSettings::kHierarchyScale:
    {
        transform->GetWorldMatrixCached(state.localToWorld);
        const Matrix4x4f& m = state.localToWorld;
        // The lengths of the matrix axes give the combined scale of the whole hierarchy. A length
        // has no sign, so mirroring shows only in the matrix.
        state.particleScale =
            Vector3f(Magnitude(m.GetAxisX()), Magnitude(m.GetAxisY()), Magnitude(m.GetAxisZ()));
        state.shapeScale = Vector3f::one;
        break;
    }
    case ParticleMainSettings::kShapeScale:
        state.localToWorld.SetTR(position, rotation);
        state.shapeScale = transform->GetWorldScaleLossy();
        state.particleScale = Vector3f::one;
        break;
    default:
        state.localToWorld.SetTR(position, rotation);
        state.localToWorld.Scale(transform->GetLocalScale());
        state.particleScale = transform->GetLocalScale();
        state.shapeScale = Vector3f::one;
        break;
    }
    // A scale of zero on an axis leaves no inverse. Identity then gives later code a usable
    // matrix, though not one that undoes localToWorld.
    if (!InvertMatrixAffine(state.localToWorld, state.worldToLocal))
        state.worldToLocal.SetIdentity();
}

bool ParticleSystem::GetRendererInfo(ParticleRendererInfo& out) const
{
    out = ParticleRendererInfo{};
    return GetParticleRendererInfo(*this, out) && out.present;
}

AABB ParticleSystem::GetWorldBounds() const
{
    const ParticleBounds& b = m_State->bounds;
    // Turns corners into centre and half size: a minimum of -1 and a maximum of 3 give centre 1
    // and extent 2.
    AABB box((b.minimum + b.maximum) * 0.5f, (b.maximum - b.minimum) * 0.5f);
    if (!m_Settings->moveWithTransform)
        return box;
    AABB world;
    // Particles that move with the transform have local bounds. The matrix is the one stored in
    // the state, not the live transform, and HandleTransformChanged counts on that when it carries
    // the box over.
    AABBThroughMatrix(box, m_State->localToWorld, world);
    return world;
}

void ParticleSystem::PushBoundsToRenderer()
{
    SetParticleRendererBounds(*this, GetWorldBounds());
}

// Looks only at the settings, so the answer must be taken again when they change; Play and
// Transfer do so. One failed test is enough to refuse. The curves of disabled modules are not
// examined.
bool ParticleSystem::IsProceduralCandidate() const
{
    if (!m_Settings->moveWithTransform || m_Emission.m_Type != 0)
        return false;
    if (m_ExternalForces->enabled || m_ClampVelocity->enabled || m_RotationBySpeed->enabled ||
        m_Collision->enabled || m_Sub->enabled)
        return false;
    if (m_Rotation->enabled && !m_Rotation->IsSegmentFittable())
        return false;
    if (m_Velocity->enabled && !m_Velocity->IsSegmentFittable())
        return false;
    // A force drawn anew each frame follows no fixed curve, so curves that can be fitted are not
    // enough here.
    if (m_Force->enabled && (!m_Force->IsSegmentFittable() || m_Force->randomizePerFrame))
        return false;
    return true;
}

// Adds what the settings can't tell: a change since Play, or a renderer in mode 1, rules the
// procedural treatment out. A system without a renderer isn't ruled out.
bool ParticleSystem::IsTreatedAsProcedural() const
{
    if (!m_State->isProcedural || m_State->modifiedSincePlay)
        return false;
    ParticleRendererInfo renderer;
    return !(GetRendererInfo(renderer) && renderer.renderMode == 1);
}

void ParticleSystem::ConvertOlderData()
{
    // A positive old value becomes a constant curve in the module that now does this work. At zero
    // the module stays as it is.
    if (m_Initial->legacyInheritVelocity > 0.0f)
    {
        m_InheritVelocity->enabled = true;
        m_InheritVelocity->m_Curve.minMaxState = MinMaxCurve::kScalar;
        m_InheritVelocity->m_Curve.SetScalar(m_Initial->legacyInheritVelocity);
    }
}

template <class TransferFunction> void ParticleSystem::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    {
        if constexpr (TransferFunction::IsReading())
            SyncParticleUpdates(true);
        transfer.SetVersion(2);
        // Remembered so that the end of the read can tell whether the scaling mode changed.
        int32_t scalingBefore = m_Settings->scalingMode;
        bool older = TransferFunction::IsReading() && transfer.FieldVersionAtMost(1) &&
                     !transfer.FieldVersionEquals(2);
        ParticleMainSettings& settings = *m_Settings;
        transfer.Transfer(settings.lengthInSec, "lengthInSec");
        if (older)
        {
            // Older data holds the delay as a plain number. It becomes a constant curve, and an
            // infinite or NaN value becomes 0.
            float delay = 0.0f;
            transfer.Transfer(delay, "startDelay");
            settings.startDelay.minMaxState = MinMaxCurve::kScalar;
            settings.startDelay.scalar = std::isfinite(delay) ? delay : 0.0f;
        }
        else
            transfer.Transfer(settings.startDelay, "startDelay");
        transfer.Transfer(settings.speed, "speed");
        transfer.Transfer(settings.randomSeed, "randomSeed");
        transfer.Transfer(settings.looping, "looping");
        transfer.Transfer(settings.prewarm, "prewarm");
        transfer.Transfer(settings.playOnAwake, "playOnAwake");
        transfer.Transfer(settings.moveWithTransform, "moveWithTransform");
        // Older data has no scaling mode to read, so it gets the shape mode instead of whatever
        // the settings held before.
        if (older)
            settings.scalingMode = ParticleMainSettings::kShapeScale;
        else
            transfer.Transfer(settings.scalingMode, "scalingMode");
        settings.CheckConsistency();
        transfer.Transfer(*m_Initial, "InitialModule");
        m_Initial->CheckConsistency();
        transfer.Transfer(m_Shape, "ShapeModule");
        m_Shape.CheckConsistency();
        transfer.Transfer(m_Emission, "EmissionModule");
        m_Emission.CheckConsistency();
        transfer.Transfer(*m_Size, "SizeModule");
        transfer.Transfer(*m_Rotation, "RotationModule");
        transfer.Transfer(*m_Color, "ColorModule");
        transfer.Transfer(*m_UV, "UVModule");
        m_UV->CheckConsistency();
        transfer.Transfer(*m_Velocity, "VelocityModule");
        transfer.Transfer(*m_InheritVelocity, "InheritVelocityModule");
        transfer.Transfer(*m_Force, "ForceModule");
        transfer.Transfer(*m_ExternalForces, "ExternalForcesModule");
        transfer.Transfer(*m_ClampVelocity, "ClampVelocityModule");
        m_ClampVelocity->CheckConsistency();
        transfer.Transfer(*m_SizeBySpeed, "SizeBySpeedModule");
        m_SizeBySpeed->CheckConsistency();
        transfer.Transfer(*m_RotationBySpeed, "RotationBySpeedModule");
        m_RotationBySpeed->CheckConsistency();
        transfer.Transfer(*m_ColorBySpeed, "ColorBySpeedModule");
        m_ColorBySpeed->CheckConsistency();
        transfer.Transfer(*m_Collision, "CollisionModule");
        m_Collision->CheckConsistency();
        transfer.Transfer(*m_Sub, "SubModule");
        if constexpr (TransferFunction::IsReading())
        {
            // Must wait until both modules are read: the old value comes with InitialModule, and
            // reading InheritVelocityModule would overwrite an earlier conversion.
            if (older)
                ConvertOlderData();
            m_State->isProcedural = IsProceduralCandidate();
            // Keeps the system off the procedural path after new data arrives, until OnLoaded or a
            // restart by Play clears the flag.
            m_State->modifiedSincePlay = true;
            // The flag is added to and not assigned, so a second read with the same mode doesn't
            // wipe out a change noted earlier.
            m_State->scalingChanged |= m_Settings->scalingMode != scalingBefore;
        }
    }
}
INSTANTIATE_OBJECT_TRANSFER(ParticleSystem)
