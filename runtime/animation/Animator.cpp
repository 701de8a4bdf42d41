/*
 * Ties an animator to the transforms and properties it animates, and takes those ties down again
 * whenever something they depend on changes. Bind picks the avatar constant, finds the avatar
 * root, binds transforms and the controller's animation set, makes the avatar's evaluation buffers
 * and finally connects the controller playable. ClearBoundState is the reverse path, taken by
 * setters, message handlers and deactivation; PrepareForUpdate binds again on demand while m_Bound
 * is false. Work still running in jobs uses the same state, so the job fence is waited on before
 * that state is freed. Renderer events drive m_Visible, and turning visible can run an update on
 * the spot.
 */
#include "runtime/animation/Animator.h"

#include <cstdio>

#include "runtime/animation/AnimationNameHash.h"
#include "runtime/animation/AnimationSet.h"
#include "runtime/animation/AnimatorControllerPlayable.h"
#include "runtime/animation/StateMachineBehaviourMethods.h"
#include "runtime/animation/TransformBindings.h"
#include "runtime/animation/kinrova/human/HumanNameLists.h"
#include "runtime/animation/kinrova/math/Xform.h"
#include "runtime/animation/kinrova/names/HumanCurveNames.h"
#include "runtime/animation/kinrova/skeleton/Skeleton.h"
#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/graphics/renderers/Renderer.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/TransferInstantiation.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/CoreScriptingClasses.h"
#include "runtime/settings/TimeManager.h"

namespace
{
// Bool fields carry this flag in their type-tree nodes.
constexpr uint32_t kAnimatorBoolFieldFlag = 0x800000;

void HandleTransformChanged(Object* receiver, int, MessageData& data)
{
    // The cast holds because AnimatorClassInitialize registers these handlers under
    // Animator::kClassID. The message's integer is the mask of changed transform parts.
    static_cast<Animator*>(receiver)->OnTransformChanged(data.intValue);
}

void HandleBindingChange(Object* receiver, int, MessageData&)
{
    // Nothing is bound again here; PrepareForUpdate does that at the next update, so several
    // messages in a row cost one binding.
    static_cast<Animator*>(receiver)->ClearBoundState();
}

void HandleDidAddComponent(Object* receiver, int, MessageData& data)
{
    auto* added = static_cast<Object*>(data.pointerValue);
    // A new renderer on the object has to be watched too, or its visibility would not count
    // towards culling. Components of other classes change nothing here.
    if (added != nullptr && IsDerivedFrom(added->GetClassID(), Renderer::kClassID))
        static_cast<Animator*>(receiver)->RefreshCulling();
}

void AnimatorClassInitialize()
{
    // The human curve and name tables are read by clip evaluation and by
    // the scripting interface from then on.
    kinrova::BuildHumanCurveNames();
    kinrova::BuildHumanNameLists();
    RegisterStateMachineBehaviourMethods();
    // A reload of the scripts may replace the classes bound properties
    // belong to: every animator binds afresh after it, as the binding cache
    // does. The list keeps its entries, so the hook goes in once.
    static bool s_ReloadHookRegistered = false;
    if (!s_ReloadHookRegistered)
    {
        s_ReloadHookRegistered = true;
        RegisterScriptingClassSetupCallbacks(&Animator::ReleaseAllAnimatorBindings, nullptr);
    }
    AddMessageHandler(Animator::kClassID, kOnTransformChanged, &HandleTransformChanged,
                      MessageIdentifier::kIntParameter);
    AddMessageHandler(Animator::kClassID, kOnDidModifyAnimatorController, &HandleBindingChange, 0);
    AddMessageHandler(Animator::kClassID, kOnDidModifyMotion, &HandleBindingChange, 0);
    AddMessageHandler(Animator::kClassID, kOnDidDeleteMotion, &HandleBindingChange, 0);
    AddMessageHandler(Animator::kClassID, kOnDidModifyAvatar, &HandleBindingChange, 0);
    AddMessageHandler(Animator::kClassID, kOnDidAddComponent, &HandleDidAddComponent,
                      kOnDidAddComponent.parameterType);
}

bool IsGameObjectActive(const Component& component)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

kinrova::math::float4 ToFloat4(const Vector3f& v, float w)
{
    // Callers pass w as 0 for positions and 1 for scales.
    return kinrova::math::Float4(v.x, v.y, v.z, w);
}

// The depth-first list of root and its descendants, each before its children.
void CollectHierarchy(Transform& root, dynamic_array<Transform*>& out)
{
    // The parent goes in before its children, so a transform's descendants always stand after it
    // in the list. FindAvatarRoot's early stop depends on this order.
    out.push_back(&root);
    for (int i = 0; i < root.GetChildCount(); ++i)
        CollectHierarchy(*root.GetChild(i), out);
}

// The matches of the skeleton nodes below node among the transform's
// children, each counted with the matches below it.
int ScoreHierarchy(const kinrova::Skeleton& skeleton, const uint32_t* ids, int32_t node, uint32_t pathState,
                   const Transform& transform)
{
    int score = 0;
    // The search for the next node starts behind the last matched child and wraps round. With 4
    // children and offset 3 the order tried is 3, 0, 1, 2, so children in the skeleton's own order
    // match at the first try.
    int offset = 0;
    const int childCount = transform.GetChildCount();
    for (uint32_t child = 0; child < skeleton.NodeCount() && childCount > 0; ++child)
    {
        // A node stores its parent and not its children, so the children of node are found by
        // scanning the whole skeleton at each level.
        if (skeleton.Parent(int32_t(child)) != node)
            continue;
        for (int tried = 0; tried < childCount; ++tried)
        {
            const int index = (offset + tried) % childCount;
            Transform* candidate = transform.GetChild(index);
            const uint32_t state = AppendPathHash(pathState, candidate->GetName());
            // The ids hold finished hashes, which are the complement of the running state. The
            // state itself stays uncomplemented so that the recursion can append the next name to
            // it.
            if (~state != ids[child])
                continue;
            score += 1 + ScoreHierarchy(skeleton, ids, int32_t(child), state, *candidate);
            offset = index + 1;
            // A node is matched with one child at most; siblings of the same name after the first
            // are not looked into.
            break;
        }
    }
    return score;
}

int ScoreChildren(const kinrova::Skeleton& skeleton, const uint32_t* ids, const Transform& transform)
{
    int score = 0;
    for (int i = 0; i < transform.GetChildCount(); ++i)
    {
        // Used without a transform hierarchy: just the direct children count, each by the hash of
        // its own name, and nothing deeper is visited.
        const uint32_t hash = ComputeNameHash(transform.GetChild(i)->GetName());
        for (uint32_t node = 0; node < skeleton.NodeCount(); ++node)
            if (ids[node] == hash)
                ++score;
    }
    return score;
}

void AnimatorClassCleanup()
{
    // Takes down what AnimatorClassInitialize set up, in the opposite order.
    UnregisterStateMachineBehaviourMethods();
    kinrova::FreeHumanNameLists();
    kinrova::ClearHumanCurveNames();
}
} // namespace

IMPLEMENT_OBJECT_CLASS(Animator, &AnimatorClassInitialize, nullptr, &AnimatorClassCleanup)
IMPLEMENT_OBJECT_SERIALIZE(Animator)

Animator::Animator(MemLabelId label, ObjectCreationMode mode) : DirectorPlayer(label, mode) {}

Animator::~Animator()
{
    // The watched renderers hold this animator as their event's user data, so the events must be
    // removed before the object is gone.
    UnwatchRenderers();
    FreeAvatarBinding();
    FreeGenericBindings();
    if (m_ControllerPlayable != nullptr)
    {
        // The handles are released while the playable still exists; DestroyTree then frees it.
        // After ReleaseOnMainThread the pointer is already null and this is skipped.
        ReleaseAnimationHandles(m_ControllerPlayable);
        m_ControllerPlayable->DestroyTree(m_Allocator);
    }
}

template <class TransferFunction> void Animator::Transfer(TransferFunction& transfer)
{
    // The order of the fields and the places of the Align calls are part of the stored layout, so
    // a change here needs a new version and a branch for reading the old one.
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Avatar, "m_Avatar");
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_CullingMode, "m_CullingMode");
    // Data up to version 2 holds one bool in place of the update mode: true becomes
    // kUpdateAnimatePhysics, false kUpdateNormal. Writing always takes the other branch, so old
    // data is upgraded when saved.
    if (TransferFunction::IsReading() && transfer.FieldVersionAtMost(2))
    {
        bool animatePhysics = false;
        transfer.Transfer(animatePhysics, "m_AnimatePhysics", kAnimatorBoolFieldFlag);
        m_UpdateMode = animatePhysics ? kUpdateAnimatePhysics : kUpdateNormal;
    }
    else
        transfer.Transfer(m_UpdateMode, "m_UpdateMode");
    transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion", kAnimatorBoolFieldFlag);
    transfer.Transfer(m_LinearVelocityBlending, "m_LinearVelocityBlending", kAnimatorBoolFieldFlag);
    // Pads after the two bools above, so that the next field starts on an aligned position.
    transfer.Align();
    transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy", kAnimatorBoolFieldFlag);
    transfer.Transfer(m_AllowConstantClipSamplingOptimization, "m_AllowConstantClipSamplingOptimization",
                      kAnimatorBoolFieldFlag);
    transfer.Align();
}
INSTANTIATE_OBJECT_TRANSFER(Animator)

void Animator::Reset()
{
    Super::Reset();
    m_CullingMode = kAlwaysAnimate;
    m_UpdateMode = kUpdateNormal;
    m_ApplyRootMotion = false;
    m_HasTransformHierarchy = true;
}

// ---- life cycle

void Animator::OnLoaded(int awakeMode)
{
    Super::OnLoaded(awakeMode);
    // Starts with no playable adopted, so that BindControllerPlayable sees its own playable as new
    // and plays it.
    AdoptPlayable(nullptr);
    Bind();
    RefreshCulling();
}

void Animator::Deactivate(int mode)
{
    Super::Deactivate(mode);
    ClearBoundState();
    UnwatchRenderers();
}

void Animator::ReleaseOnMainThread()
{
    // Goes first because it waits for the job fence; the playable destroyed next could otherwise
    // still be in use by a job.
    ClearBoundState();
    DestroyControllerPlayable();
    UnwatchRenderers();
    Super::ReleaseOnMainThread();
}

void Animator::AddToManager()
{
    // A binding made before the animator was in its manager adopts the playable without playing
    // it, so playing is made up for here. When that playable is still the bound one, Play keeps
    // the bindings.
    if (m_ControllerPlayable != nullptr)
        Play(m_ControllerPlayable, nullptr);
    AllocateBoundPlayableMemory();
}

void Animator::RemoveFromManager()
{
    if (!IsAddedToManager())
        Stop();
}

int32_t Animator::GetTimeUpdateMode() const
{
    return m_UpdateMode == kUpdateUnscaledTime ? kDirectorUnscaledTime : kDirectorGameTime;
}

void Animator::ApplyUpdatePhase()
{
    // These numbers must agree with the evaluation pass's phases in RegisterPhaseCallbacks.
    SetGraphPhase(m_UpdateMode == kUpdateAnimatePhysics ? 0 : 3);
}

namespace
{
void RunEvaluationPass(dynamic_array<DirectorGraphEntry>& entries)
{
    Animator::EvaluationPass(entries, false);
}

void RunOutputPass(dynamic_array<DirectorGraphEntry>& entries)
{
    Animator::OutputPass(entries, false);
}
} // namespace

void Animator::RegisterPhaseCallbacks(dynamic_array<DirectorPhaseRequest>& out)
{
    // Animate physics evaluates after FixedUpdate and writes after the
    // physics step; otherwise both follow Update and the coroutine waits.
    const bool physics = m_UpdateMode == kUpdateAnimatePhysics;
    // The output pass sits one phase after the evaluation it writes out: 0 then 1 with physics, 3
    // then 4 without.
    out.push_back(DirectorPhaseRequest{&RunEvaluationPass, physics ? 0 : 3});
    out.push_back(DirectorPhaseRequest{&RunOutputPass, physics ? 1 : 4});
}

void Animator::OnUnbind()
{
    ClearBoundState();
    AdoptPlayable(nullptr);
}

void Animator::Play(Playable* playable, void* userData)
{
    // Unbinding first: unbinding an animator outside its manager stops its
    // graph, which must not be the one just played.
    if (playable != m_BoundPlayable)
    {
        // Read before ClearBoundState, which can stop the graph, and before the new playable is
        // adopted.
        const bool ownWasBound = m_BoundPlayable != nullptr && m_BoundPlayable == m_ControllerPlayable;
        ClearBoundState();
        if (ownWasBound && playable != m_ControllerPlayable)
        {
            // Script code plays a graph of its own: the controller gives way.
            m_Controller.SetInstanceID(0);
            DestroyControllerPlayable();
        }
    }
    DirectorPlayer::Play(playable, userData);
    AdoptPlayable(playable);
}

// ---- fields

void Animator::SetAvatar(int32_t instanceID)
{
    m_Avatar.SetInstanceID(instanceID);
    // The new avatar takes effect at the next Bind, which PrepareForUpdate calls once m_Bound is
    // false.
    ClearBoundState();
}

RuntimeAnimatorController* Animator::GetRuntimeAnimatorController() const
{
    // Resolved from the instance ID at each call and not cached, so a controller that no longer
    // exists, or an object of another class, gives null.
    return dynamic_object_cast<RuntimeAnimatorController>(InstanceIDToObject(m_Controller.GetInstanceID()));
}

const AnimatorControllerData* Animator::GetControllerData() const
{
    return GetAnimatorControllerData(InstanceIDToObject(m_Controller.GetInstanceID()));
}

void Animator::SetController(int32_t instanceID)
{
    m_Controller.SetInstanceID(instanceID);
    ClearBoundState();
    // A new controller plays at once while the animator is live.
    if (IsGameObjectActive(*this))
        Bind();
}

void Animator::SetCullingMode(int32_t mode)
{
    m_CullingMode = mode;
    RefreshCulling();
}

void Animator::SetHasTransformHierarchy(bool has)
{
    m_HasTransformHierarchy = has;
    // The flag decides which binding functions Bind uses and how the avatar root is scored, so
    // nothing bound under the old value can be kept.
    ClearBoundState();
}

const char* Animator::GetAvatarName() const
{
    Object* avatar = InstanceIDToObject(m_Avatar.GetInstanceID());
    return avatar != nullptr && dynamic_cast<Avatar*>(avatar) != nullptr ? avatar->GetName() : nullptr;
}

int32_t Animator::GetAvatarInstanceID() const
{
    Object* avatar = InstanceIDToObject(m_Avatar.GetInstanceID());
    // Gives the ID of the object found, not the stored one, so a reference that resolves to
    // nothing or to something other than an Avatar yields 0.
    return avatar != nullptr && dynamic_cast<Avatar*>(avatar) != nullptr ? avatar->GetInstanceID() : 0;
}

// ---- binding

void Animator::Bind()
{
    // An inactive object returns before anything is cleared, so an existing binding is left as it
    // is.
    if (!IsGameObjectActive(*this))
        return;
    // Everything from an earlier binding must go first, since the steps below overwrite the owning
    // pointers without freeing them.
    ClearBoundState();
    Transform* transform = GetGameObject().FindTransform();
    if (transform == nullptr)
        return;

    // A reference that resolves to no avatar asset binds none: the
    // animator then runs on an empty constant of its own.
    Object* avatarObject = InstanceIDToObject(m_Avatar.GetInstanceID());
    const Avatar* avatar = avatarObject != nullptr ? dynamic_cast<const Avatar*>(avatarObject) : nullptr;
    // Borrowed from the avatar asset. The constant created below when there is none belongs to the
    // animator and is also kept in m_OwnedAvatarConstant, so that FreeAvatarBinding knows which
    // one to destroy.
    m_AvatarConstant = avatar != nullptr ? avatar->GetAvatarConstant() : nullptr;
    if (m_AvatarConstant == nullptr)
    {
        m_OwnedAvatarConstant = kinrova::CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1,
                                                              kinrova::math::XformIdentity(), m_Allocator);
        m_AvatarConstant = m_OwnedAvatarConstant;
    }
    if (m_AvatarConstant == nullptr)
        return;
    const kinrova::AvatarConstant& constant = *m_AvatarConstant;

    // The animator's own transform serves as avatar root when the skeleton is missing or has no
    // nodes.
    m_AvatarRoot = transform;
    if (!constant.m_AvatarSkeleton.IsNull() && constant.m_AvatarSkeleton->NodeCount() > 0)
        m_AvatarRoot = &FindAvatarRoot(*constant.m_AvatarSkeleton, constant.m_AvatarSkeleton->ids.Get(),
                                       *transform, m_HasTransformHierarchy);
    m_TransformBindings = m_HasTransformHierarchy
                              ? BindSkeletonTransforms(*m_AvatarRoot, constant, m_Allocator)
                              : BindExposedTransforms(*m_AvatarRoot, constant, m_Allocator);
    // Has to come after the transform bindings, which the optimised binding takes as input, and
    // before CreateAvatarOutput, which needs the bound set's value constant. Curves bind from the
    // animator's transform, not from the avatar root.
    BindController(*transform);
    m_AvatarInput = kinrova::CreateAvatarInput(m_Allocator);
    m_AvatarMemory = kinrova::CreateAvatarMemory(m_Allocator);
    m_AvatarWorkspace = kinrova::CreateAvatarWorkspace(constant, m_Allocator);
    m_AvatarOutput =
        kinrova::CreateAvatarOutput(constant, m_BoundSet != nullptr ? m_BoundSet->valueConstant : nullptr,
                                    m_HasTransformHierarchy, m_ApplyRootMotion, m_Allocator);
    if (m_AvatarInput == nullptr || m_AvatarMemory == nullptr || m_AvatarWorkspace == nullptr ||
        m_AvatarOutput == nullptr)
    {
        // With m_Bound left false, the next PrepareForUpdate tries the whole binding again.
        FreeAvatarBinding();
        return;
    }
    CopyTransformToAvatarX();
    m_Bound = true;
    BindControllerPlayable();
}

void Animator::BindController(Transform& root)
{
    FreeGenericBindings();
    const AnimatorControllerData* data = GetControllerData();
    const AnimationSet* set = data != nullptr ? data->GetAnimationSet() : nullptr;
    // An animator without a controller, or with one whose set has no values, still binds its
    // avatar; m_BoundSet simply stays null.
    if (set == nullptr || set->clipMap == nullptr || set->clipMap->values == nullptr)
        return;
    m_BoundSet = m_HasTransformHierarchy
                     ? BindAnimationSetWithHierarchy(*set, root, m_AvatarConstant,
                                                     m_AllowConstantClipSamplingOptimization, m_Allocator)
                     : BindAnimationSetOptimized(*set, root, *m_AvatarConstant, m_TransformBindings,
                                                 m_AllowConstantClipSamplingOptimization, m_Allocator);
    if (m_BoundSet == nullptr || m_BoundSet->valueConstant == nullptr || m_BoundSet->values == nullptr)
    {
        FreeGenericBindings();
        return;
    }
    m_DefaultValues = kinrova::CreateValueArray(*m_BoundSet->valueConstant, m_Allocator);
    if (m_DefaultValues == nullptr)
    {
        FreeGenericBindings();
        return;
    }
    // Keeps a separate copy of the values the set holds right after binding, for evaluation to use
    // as defaults.
    kinrova::ValueArrayCopy(*m_BoundSet->values, *m_DefaultValues);
    // The clip map belongs to the controller's animation set, which is why FreeGenericBindings
    // clears this pointer without destroying anything.
    m_ClipMap = set->clipMap;
    const kinrova::AvatarConstant& avatar = *m_AvatarConstant;
    // This struct mostly points at objects owned elsewhere: the bound set, the default values and
    // the avatar constant. It must not be used after those are freed, so FreeGenericBindings
    // resets it.
    m_EvaluationConstant = AnimationEvaluationConstant{};
    m_EvaluationConstant.values = m_BoundSet->valueConstant;
    m_EvaluationConstant.defaultValues = m_DefaultValues;
    m_EvaluationConstant.avatar = &avatar;
    m_EvaluationConstant.gravityWeightIndex = set->clipMap->gravityWeightIndex;
    m_EvaluationConstant.humanoid = avatar.HasHuman();
    // Never true together with humanoid. An avatar without a human and with bone index 5 gets root
    // motion from that bone; with index -1 both flags are false.
    m_EvaluationConstant.rootMotion = !avatar.HasHuman() && avatar.m_RootMotionBoneIndex != -1;
}

void Animator::BindControllerPlayable()
{
    Object* controller = InstanceIDToObject(m_Controller.GetInstanceID());
    if (controller != nullptr && GetAnimatorControllerData(controller) != nullptr)
    {
        // The playable outlives a cleared binding and is used again here, so changing the
        // controller does not create a new one.
        if (m_ControllerPlayable == nullptr)
            m_ControllerPlayable = NewAnimationPlayable<AnimatorControllerPlayable>(m_Allocator);
        if (m_ControllerPlayable == nullptr)
            return;
        m_ControllerPlayable->SetController(controller);
        // Must be worked out before AdoptPlayable, which makes the controller playable the bound
        // one. A playable that is already bound and has a graph is not started again.
        const bool play = m_BoundPlayable != m_ControllerPlayable || GetGraph() == nullptr;
        AdoptPlayable(m_ControllerPlayable);
        m_ControllerPlayable->CreateStateMachineBehaviours(this);
        // Calls the base class directly, as Animator::Play can clear the bindings that Bind has
        // just made. Outside the manager, AddToManager does the playing later.
        if (play && IsAddedToManager())
            DirectorPlayer::Play(m_ControllerPlayable, nullptr);
    }
    else if (auto* bound = m_BoundAnimation)
        bound->CreateStateMachineBehaviours(this);
    AllocateBoundPlayableMemory();
    // The list is collected once and kept until ReleaseControllerBindings empties it. Its first
    // entry is the one that triggers go to.
    if (m_ControllerPlayables.empty())
        if (auto* bound = m_BoundAnimation)
            bound->CollectControllerPlayables(m_ControllerPlayables);
}

AnimationMemoryContext Animator::MemoryContext() const
{
    AnimationMemoryContext context;
    // Without a bound set both pointers are null. Otherwise the context points into this animator
    // and is valid as long as the present binding.
    context.constant = m_BoundSet != nullptr ? &m_EvaluationConstant : nullptr;
    context.clips = m_BoundSet != nullptr ? m_ClipMap : nullptr;
    return context;
}

void Animator::AllocateBoundPlayableMemory()
{
    if (m_BoundSet == nullptr)
        return;
    if (auto* bound = m_BoundAnimation)
        AllocateAnimationMemory(bound, MemoryContext());
}

void Animator::FreeGenericBindings()
{
    // Also serves as the way out of a half-finished BindController, so it has to cope with a set
    // whose default values were never created.
    DestroyBoundAnimationSet(m_BoundSet);
    m_BoundSet = nullptr;
    kinrova::DestroyValueArray(m_DefaultValues, m_Allocator);
    m_DefaultValues = nullptr;
    m_ClipMap = nullptr;
    m_EvaluationConstant = AnimationEvaluationConstant{};
    m_PendingEvents.clear();
}

void Animator::ReleaseControllerBindings()
{
    if (m_ControllerPlayable != nullptr)
    {
        ReleaseAnimationHandles(m_ControllerPlayable);
        // Lets go of the controller but keeps the playable itself; DestroyControllerPlayable is
        // what removes it.
        m_ControllerPlayable->SetController(nullptr);
    }
    // The bound playable may be a graph played by script code instead of the animator's own, so
    // its memory is released separately.
    auto* bound = m_BoundAnimation;
    if (bound != nullptr)
        bound->ReleaseMemory();
    m_ControllerPlayables.clear();
    if (bound != nullptr)
        bound->DestroyStateMachineBehaviours();
}

void Animator::DestroyControllerPlayable()
{
    if (m_ControllerPlayable == nullptr)
        return;
    // A playable that is still bound is stopped and given up first, so that neither the graph nor
    // m_BoundPlayable refers to it once the tree is destroyed.
    if (m_BoundPlayable == m_ControllerPlayable)
    {
        if (GetGraph() != nullptr)
            Stop();
        AdoptPlayable(nullptr);
    }
    ReleaseAnimationHandles(m_ControllerPlayable);
    m_ControllerPlayable->DestroyTree(m_Allocator);
    m_ControllerPlayable = nullptr;
}

void Animator::ReleaseAllAnimatorBindings()
{
    dynamic_array<Object*> animators(kMemTempAlloc);
    FindObjectsOfType(Animator::kClassID, animators, false);
    for (Object* object : animators)
    {
        auto& animator = *static_cast<Animator*>(object);
        // A job may still be reading the bindings of this animator, so they are freed after its
        // fence has completed. FreeAvatarBinding then sets m_Bound to false, which makes the next
        // update bind again.
        animator.WaitForJobFence();
        animator.FreeGenericBindings();
        // The avatar output's values were made for the set just freed.
        animator.FreeAvatarBinding();
    }
}

void Animator::CopyTransformToAvatarX()
{
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().FindTransform() : nullptr;
    if (transform == nullptr || m_AvatarMemory == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    // World values are stored, since the avatar's transform is kept in world space.
    // OnTransformChanged keeps them current afterwards.
    transform->GetPositionAndRotation(position, rotation);
    const Vector3f scale = transform->GetWorldScaleLossy();
    m_AvatarMemory->m_AvatarX.t = ToFloat4(position, 0);
    m_AvatarMemory->m_AvatarX.q = kinrova::math::Float4(rotation.x, rotation.y, rotation.z, rotation.w);
    m_AvatarMemory->m_AvatarX.s = ToFloat4(scale, 1);
}

void Animator::FreeAvatarBinding()
{
    DestroyTransformBindingSet(m_TransformBindings);
    m_TransformBindings = nullptr;
    kinrova::DestroyAvatarOutput(m_AvatarOutput, m_Allocator);
    kinrova::DestroyAvatarWorkspace(m_AvatarWorkspace, m_Allocator);
    kinrova::DestroyAvatarMemory(m_AvatarMemory, m_Allocator);
    kinrova::DestroyAvatarInput(m_AvatarInput, m_Allocator);
    kinrova::DestroyAvatarConstant(m_OwnedAvatarConstant, m_Allocator);
    m_AvatarOutput = nullptr;
    m_AvatarWorkspace = nullptr;
    m_AvatarMemory = nullptr;
    m_AvatarInput = nullptr;
    m_OwnedAvatarConstant = nullptr;
    // May have pointed at the avatar asset's constant, which is not the animator's to destroy; the
    // owned one was destroyed above.
    m_AvatarConstant = nullptr;
    m_AvatarRoot = nullptr;
    m_Bound = false;
}

void Animator::ClearBoundState()
{
    // Listeners are told while the bindings still exist. Only then is the fence waited on and the
    // memory freed. The whole sequence also runs when nothing is bound, as at the start of a first
    // Bind.
    InvokeEvent(kClearBindingsEvent);
    WaitForJobFence();
    FreeAvatarBinding();
    FreeGenericBindings();
    ReleaseControllerBindings();
    if (!IsAddedToManager())
        Stop();
}

bool Animator::PrepareForUpdate()
{
    // Bindings dropped by a setter or a message are made again here, right before they are needed.
    // Binding can fail, for example on an inactive object, so callers must look at the result.
    if (!m_Bound)
        Bind();
    // The speed is handed over at each update, so a change to m_Speed needs no new binding.
    if (m_ControllerPlayable != nullptr && m_ControllerPlayable->GetInput() != nullptr)
        m_ControllerPlayable->GetInput()->speed = m_Speed;
    return m_Bound;
}

void Animator::WaitForJobFence()
{
    if (!m_JobFence.IsEmpty())
        WaitForJob(m_JobFence);
    // Emptied so that a finished job is not waited on a second time.
    m_JobFence = JobHandle();
}

void Animator::OnTransformChanged(int32_t mask)
{
    if (!m_Bound || m_AvatarMemory == nullptr)
        return;
    Transform* transform = GetGameObject().FindTransform();
    if (transform == nullptr)
        return;
    kinrova::math::Xform& x = m_AvatarMemory->m_AvatarX;
    // Updates just the parts named in the mask. Position and rotation together are read in one
    // call; a mask of position and scale takes the position branch and then the scale test below,
    // leaving x.q alone.
    if ((mask & kPositionChanged) && (mask & kRotationChanged))
    {
        Vector3f position;
        Quaternionf rotation;
        transform->GetPositionAndRotation(position, rotation);
        x.t = ToFloat4(position, 0);
        x.q = kinrova::math::Float4(rotation.x, rotation.y, rotation.z, rotation.w);
    }
    else if (mask & kPositionChanged)
        x.t = ToFloat4(transform->GetPosition(), 0);
    else if (mask & kRotationChanged)
    {
        const Quaternionf rotation = transform->GetRotation();
        x.q = kinrova::math::Float4(rotation.x, rotation.y, rotation.z, rotation.w);
    }
    if (mask & kScaleChanged)
        x.s = ToFloat4(transform->GetWorldScaleLossy(), 1);
}

// ---- culling

void Animator::UnwatchRenderers()
{
    // Renderers are remembered by instance ID instead of pointer, so one that has been destroyed
    // resolves to null and is skipped.
    for (int32_t id : m_WatchedRenderers)
        if (Object* renderer = InstanceIDToObject(id))
            renderer->RemoveEvent(&Animator::OnRendererEvent, this);
    m_WatchedRenderers.clear();
}

bool Animator::AnyWatchedRendererVisible() const
{
    for (int32_t id : m_WatchedRenderers)
    {
        auto* renderer = dynamic_object_cast<Renderer>(InstanceIDToObject(id));
        if (renderer != nullptr && renderer->IsInScene() && renderer->IsVisible())
            return true;
    }
    return false;
}

void Animator::RefreshCulling()
{
    if (!IsGameObjectActive(*this))
        return;
    // Old registrations go first; otherwise a renderer found again would send each event twice and
    // be listed twice.
    UnwatchRenderers();
    if (m_CullingMode == kAlwaysAnimate)
    {
        m_Visible = true;
        return;
    }
    dynamic_array<Transform*> hierarchy(kMemTempAlloc);
    if (Transform* transform = GetGameObject().FindTransform())
        CollectHierarchy(*transform, hierarchy);
    for (Transform* transform : hierarchy)
    {
        GameObject& gameObject = transform->GetGameObject();
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Component* component = gameObject.GetComponentAt(i);
            if (component == nullptr || !IsDerivedFrom(component->GetClassID(), Renderer::kClassID))
                continue;
            component->AddEvent(&Animator::OnRendererEvent, this);
            m_WatchedRenderers.push_back(component->GetInstanceID());
        }
    }
    // With no renderer in the hierarchy the result is false, so such an animator counts as
    // invisible in any mode but kAlwaysAnimate. Setting the field directly avoids the immediate
    // update that SetVisible makes.
    m_Visible = AnyWatchedRendererVisible();
}

void Animator::OnRendererEvent(void* userData, Object* sender, int eventType)
{
    auto* animator = static_cast<Animator*>(userData);
    switch (eventType)
    {
    case 0:
        // One visible renderer is enough, so the others need no check.
        animator->SetVisible(true);
        break;
    case 1:
        // Another renderer may still be in view, so the animator turns invisible only when none of
        // the watched ones is.
        animator->SetVisible(animator->AnyWatchedRendererVisible());
        break;
    case kObjectWillBeDeletedEvent:
    {
        dynamic_array<int32_t>& watched = animator->m_WatchedRenderers;
        for (uint64_t i = 0; i < watched.size(); ++i)
            if (watched[i] == sender->GetInstanceID())
            {
                // The last entry fills the gap, as order does not matter: deleting 5 from 5, 8, 9
                // leaves 9, 8. The entry must be gone before visibility is checked again.
                watched[i] = watched.back();
                watched.pop_back();
                break;
            }
        animator->SetVisible(animator->AnyWatchedRendererVisible());
        break;
    }
    default:
        break;
    }
}

void Animator::SetVisible(bool visible)
{
    const bool wasVisible = m_Visible;
    m_Visible = m_CullingMode == kAlwaysAnimate ? true : visible;
    // Goes on only when turning from invisible to visible; staying visible or becoming invisible
    // just stores the flag.
    if (wasVisible || !m_Visible)
        return;
    // Turning visible updates at once, so the first frame it is seen in
    // shows its pose of this frame rather than the one it was culled with.
    const TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    DirectorGraph* graph = GetGraph();
    // PrepareForUpdate stands after the cheaper tests, so nothing is bound when no time has passed
    // or there is no graph. Its success also guarantees that m_AvatarMemory, used below, is not
    // null.
    if (dt == 0.0f || graph == nullptr || graph->roots.empty() || !PrepareForUpdate() ||
        m_ControllerPlayable == nullptr)
        return;
    // The old flag is kept because it is overwritten on the next line but still decides below
    // whether to evaluate.
    const bool firstEvalWasSet = m_AvatarMemory->m_FirstEval;
    m_AvatarMemory->m_FirstEval = true;
    DirectorFrameData& frame = graph->frameData;
    // Moves the graph on by one frame, as a normal update would: from time 10.0 with a step of
    // 0.02, previousTime becomes 10.0 and time 10.02.
    frame.previousTime = frame.time;
    frame.time += dt;
    frame.frameId += 1;
    dynamic_array<DirectorGraphEntry> entries(kMemTempAlloc);
    entries.push_back(
        DirectorGraphEntry{graph, this, graph->outputIndices.empty() ? 0 : graph->outputIndices[0],
                           graph->roots[0], graph->topologyHashes.empty() ? 0 : graph->topologyHashes[0]});
    // Evaluation runs here if culling had stopped it completely or the first evaluation was still
    // due; in other cases the output pass alone follows.
    if (m_CullingMode == kCullCompletely || firstEvalWasSet)
        EvaluationPass(entries, true);
    OutputPass(entries, true);
}

// ---- parameters

Animator::ParameterResult Animator::SetTrigger(int32_t id)
{
    // Triggers live in the first controller playable under the bound one.
    if (m_BoundPlayable == nullptr || m_ControllerPlayables.empty())
        return kParameterNoControllerPlayable;
    // The cast needs ParameterResult's values to match the numbers the playable returns. The id is
    // a hash held in a signed integer, so -1 stands for 4294967295.
    return ParameterResult(m_ControllerPlayables[0]->SetTrigger(uint32_t(id)));
}

Animator::ParameterResult Animator::ResetTrigger(int32_t id)
{
    if (m_BoundPlayable == nullptr || m_ControllerPlayables.empty())
        return kParameterNoControllerPlayable;
    return ParameterResult(m_ControllerPlayables[0]->ResetTrigger(uint32_t(id)));
}

void Animator::ReportParameterResult(ParameterResult result, const char* name) const
{
    // Stays null for results without a message, which return early. Each format must contain
    // exactly one %s, as name is the single argument passed.
    const char* format = nullptr;
    switch (result)
    {
    case kParameterTypeMismatch:
        format = "Parameter type '%s' does not match.";
        break;
    case kParameterMissing:
        format = "Parameter '%s' does not exist.";
        break;
    case kParameterCurveDriven:
        format = "Parameter '%s' is controlled by a curve.";
        break;
    default:
        return;
    }
    char message[512];
    // A long name is cut to fit the buffer, and a null name is printed as empty text.
    std::snprintf(message, sizeof(message), format, name != nullptr ? name : "");
    WarningStringObject(message, GetInstanceID());
}

// ---- the avatar root

Transform& FindAvatarRoot(const kinrova::Skeleton& skeleton, const uint32_t* nodeIds, Transform& root,
                          bool hasTransformHierarchy)
{
    dynamic_array<Transform*> candidates(kMemTempAlloc);
    CollectHierarchy(root, candidates);
    Transform* best = &root;
    int bestScore = 0;
    for (uint64_t i = 0; i < candidates.size(); ++i)
    {
        const Transform& candidate = *candidates[i];
        // Node 0 stands for the candidate itself, so its name is neither compared nor part of the
        // paths, and the score counts matches below it.
        const int score = hasTransformHierarchy
                              ? ScoreHierarchy(skeleton, nodeIds, 0, kEmptyPathState, candidate)
                              : ScoreChildren(skeleton, nodeIds, candidate);
        // Only a strictly better score replaces the best, so on a tie the transform earlier in the
        // list wins, and root is returned when nothing matches.
        if (score > bestScore)
        {
            bestScore = score;
            best = candidates[i];
        }
        // Later candidates have their descendants further down the list, so none can match more
        // than what remains. With 10 candidates and i at 2, 7 remain, and a best score of 7 ends
        // the search.
        if (bestScore > 0 && uint64_t(bestScore) >= candidates.size() - i - 1)
            break;
    }
    return *best;
}
