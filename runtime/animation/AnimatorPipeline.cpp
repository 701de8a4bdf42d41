// One frame of the animators of a phase: the script-facing steps on the main
// thread, the heavy steps as one group of jobs per step for the whole batch.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "runtime/animation/AnimationSet.h"
#include "runtime/animation/Animator.h"
#include "runtime/animation/AnimatorControllerPlayable.h"
#include "runtime/animation/DirectorManager.h"
#include "runtime/animation/TransformBindings.h"
#include "runtime/animation/kinrova/math/Xform.h"
#include "runtime/animation/kinrova/motion/ClipMotionOutput.h"
#include "runtime/animation/kinrova/skeleton/Skeleton.h"
#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/Object.h"
#include "runtime/foundation/threads/MainThread.h"
#include "runtime/scene/AnimatorMoveData.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"

namespace
{
using kinrova::math::float4;
using kinrova::math::Xform;

// Job tables up to this size live on the stack (124 animators).
constexpr size_t kStackJobTableBytes = 1999;

// The most threads a table's entries are shared out to; more workers share
// the shares.
constexpr int kMaxShares = 16;

// The share of a table that the calling thread takes first: 0 on the main
// thread, else the worker's own, handed out once per thread in turn.
// Workers live as long as their queue, so a queue's workers take different
// shares; threads that collide merely run each other's entries.
int ThreadShare(int shares)
{
    static std::atomic<uint32_t> s_NextWorker{0};
    thread_local uint32_t t_Worker = 0;
    if (shares <= 1 || CurrentThreadIsMainThread())
        return 0;
    if (t_Worker == 0)
        t_Worker = s_NextWorker.fetch_add(1, std::memory_order_relaxed) + 1;
    return 1 + int((t_Worker - 1) % uint32_t(shares - 1));
}

// The batch's job table: one {function, animator} pair per animator, 16-byte
// aligned, from the stack when small enough.
//
// Its entries go out in shares, one per thread: the table is cut into as
// many runs in a row as the queue has threads, and each thread runs its own
// run first, then helps with the others' rest. The batch keeps its order
// from pass to pass and frame to frame, so an animator's steps land on the
// same thread each time, where its poses, workspaces and transforms still
// are in that processor's cache; entries are taken one at a time, so a
// thread the machine holds back leaves its share to the others.
class JobTable
{
public:
    explicit JobTable(size_t count)
    {
        const size_t bytes = sizeof(JobDescription) * count + 15;
        void* memory = m_Stack;
        if (bytes > kStackJobTableBytes)
            memory = m_Heap = TAVRO_MALLOC(kMemTempAlloc, bytes);
        m_Jobs =
            reinterpret_cast<JobDescription*>((reinterpret_cast<uintptr_t>(memory) + 15) & ~uintptr_t(15));
    }
    ~JobTable()
    {
        if (m_Heap != nullptr)
            TAVRO_FREE(kMemTempAlloc, m_Heap);
    }
    JobTable(const JobTable&) = delete;
    JobTable& operator=(const JobTable&) = delete;

    // Runs function for every animator as one group and waits, helping.
    void Run(JobFunction function, Animator* const* animators, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            m_Jobs[i] = JobDescription{function, animators[i]};
        RunFilled(count);
    }
    JobDescription& operator[](size_t index) { return m_Jobs[index]; }
    // Runs the first count entries as filled in.
    void RunFilled(size_t count)
    {
        if (count == 0)
            return;
        JobQueue* queue = GetJobQueue();
        if (queue == nullptr || queue->GetWorkerCount() == 0)
        {
            for (size_t i = 0; i < count; ++i)
                m_Jobs[i].function(m_Jobs[i].userData);
            return;
        }
        const int shares =
            int(std::min<size_t>(count, size_t(std::min(queue->GetWorkerCount() + 1, kMaxShares))));
        m_ShareCount = shares;
        JobDescription runners[kMaxShares];
        for (int share = 0; share < shares; ++share)
        {
            m_Shares[share].next.store(uint32_t(count * size_t(share) / size_t(shares)),
                                       std::memory_order_relaxed);
            m_Shares[share].end = uint32_t(count * size_t(share + 1) / size_t(shares));
            runners[share] = JobDescription{&JobTable::RunShares, this};
        }
        JobHandle handle;
        SubmitJobList(handle, runners, shares);
        WaitForJob(handle);
    }

private:
    struct alignas(64) Share
    {
        std::atomic<uint32_t> next{0};
        uint32_t end = 0;
    };

    // One runner: the thread's own share, then what is left of the others.
    static void RunShares(void* data)
    {
        auto& table = *static_cast<JobTable*>(data);
        const int shares = table.m_ShareCount;
        const int own = ThreadShare(shares);
        for (int k = 0; k < shares; ++k)
        {
            Share& share = table.m_Shares[(own + k) % shares];
            for (;;)
            {
                const uint32_t index = share.next.fetch_add(1, std::memory_order_relaxed);
                if (index >= share.end)
                    break;
                table.m_Jobs[index].function(table.m_Jobs[index].userData);
            }
        }
    }

    alignas(16) unsigned char m_Stack[kStackJobTableBytes];
    void* m_Heap = nullptr;
    JobDescription* m_Jobs = nullptr;
    int m_ShareCount = 0;
    Share m_Shares[kMaxShares];
};

// Scripts that run from here may destroy objects only deferred.
class ImmediateDestructionForbidden
{
public:
    ImmediateDestructionForbidden() : m_Previous(IsImmediateDestroyForbidden())
    {
        SetImmediateDestroyForbidden(true);
    }
    ~ImmediateDestructionForbidden() { SetImmediateDestroyForbidden(m_Previous); }
    ImmediateDestructionForbidden(const ImmediateDestructionForbidden&) = delete;
    ImmediateDestructionForbidden& operator=(const ImmediateDestructionForbidden&) = delete;

private:
    bool m_Previous;
};

Vector3f ToVector(float4 v)
{
    return Vector3f(v[0], v[1], v[2]);
}

Quaternionf ToQuaternion(float4 q)
{
    return Quaternionf(q[0], q[1], q[2], q[3]);
}

float4 ToFloat4(const Vector3f& v)
{
    return kinrova::math::Float4(v.x, v.y, v.z, 0);
}

// After a write-back group, before any script runs: the transforms the jobs
// wrote carry their pending changes as if the jobs had marked them.
void MarkWrittenTransforms(const dynamic_array<Animator*>& animators)
{
    for (Animator* animator : animators)
        if (TransformBindingSet* set = animator->GetTransformBindings())
            MarkDeferredSkeletonChanges(*set);
}

bool IsActiveAndEnabled(const Animator& animator, bool forced)
{
    return forced || animator.GetEnabled();
}
} // namespace

// ---- the evaluation pass

void Animator::EvaluationPass(dynamic_array<DirectorGraphEntry>& entries, bool forced)
{
    const DirectorGraph* first = entries.empty() ? nullptr : entries[0].graph;
    const float dt = first != nullptr ? float(first->frameData.time - first->frameData.previousTime) : 0.0f;
    const float unscaled = float(GetDirectorManager().GetUnscaledDeltaTime());

    dynamic_array<Animator*> selected(kMemTempAlloc);
    for (DirectorGraphEntry& entry : entries)
    {
        auto* animator = static_cast<Animator*>(entry.player);
        if (entry.root == nullptr || animator == nullptr)
            continue;
        animator->AdoptPlayable(entry.root);
        if (!IsActiveAndEnabled(*animator, forced) || !animator->PrepareForUpdate())
            continue;
        if (animator->m_CullingMode == kCullCompletely && !animator->m_AvatarMemory->m_FirstEval &&
            !animator->m_Visible)
            continue;
        selected.push_back(animator);
    }

    for (Animator* animator : selected)
    {
        animator->m_EvaluationDelta = animator->m_UpdateMode == kUpdateUnscaledTime ? unscaled : dt;
        animator->m_AvatarInput->deltaTime = animator->m_EvaluationDelta;
        // Played back, the animator moves on only from the restored frame to
        // the time asked for.
        const bool playback = animator->IsInPlayback();
        if (playback)
        {
            if (animator->m_RecorderMode == kRecorderRecord)
                animator->SetPlaybackTime(animator->m_Playback.CurrentFrameTime() +
                                          animator->m_Speed * animator->m_EvaluationDelta);
            animator->m_AvatarInput->deltaTime = animator->m_PlaybackTimeOffset;
            animator->m_PlaybackTimeOffset = 0;
        }
        // A skinning job of the last frame may still read the pose.
        animator->WaitForJobFence();
        animator->m_AvatarMemory->m_SkeletonPoseOutputReady = false;
        // No director walk prepared a forced update: the controller runs here.
        if ((forced || playback) && animator->m_ControllerPlayable != nullptr &&
            animator->m_ControllerPlayable->GetMemory() != nullptr)
        {
            const float delta = animator->m_AvatarInput->deltaTime;
            kinrova::ControllerMemory& memory = *animator->m_ControllerPlayable->GetMemory();
            if (memory.m_FirstEval == 0 && (delta != 0.0f || !animator->GetEnabled()))
                memory.m_FirstEval = 1;
            animator->m_ControllerPlayable->EvaluateExplicitly(delta);
            animator->AllocateBoundPlayableMemory();
        }
    }

    JobTable table(selected.size());
    table.Run(&Animator::EvaluateAnimator, selected.data(), selected.size());

    {
        ImmediateDestructionForbidden forbidden;
        for (Animator* animator : selected)
        {
            if (!animator->m_Bound)
                continue;
            animator->FireEvents();
            if (animator->m_Bound)
                animator->DispatchBehaviourMessages(7); // enter, exit, update
        }
    }
    for (Animator* animator : selected)
    {
        if (!animator->m_Bound)
            continue;
        animator->ApplyRootMotionStep();
        // The messages of this update are out.
        for (AnimatorControllerPlayable* controller : animator->m_ControllerPlayables)
            if (controller->GetController() != nullptr && controller->GetMemory() != nullptr &&
                controller->GetMemory()->m_FirstEval == 1)
                controller->GetMemory()->m_FirstEval = 2;
    }
}

void Animator::EvaluateGraph()
{
    AnimationPlayable* root = m_ControllerPlayable != nullptr ? m_ControllerPlayable : m_BoundAnimation;
    if (root == nullptr || m_BoundSet == nullptr || m_AvatarOutput->values == nullptr ||
        m_AvatarOutput->valueMask == nullptr)
        return;
    kinrova::AnimationNodeOutput output{m_AvatarOutput->values,
                                        m_AvatarOutput->valueMask,
                                        m_AvatarOutput->motionOutput,
                                        {m_AvatarOutput->humanPoses[0], m_AvatarOutput->humanPoses[1]}};
    m_FrameTime = AnimationFrameTime{m_EvaluationDelta, 0, 0, false};
    AnimationEvaluationInput input;
    input.time = &m_FrameTime;
    AllocateAnimationMemory(root, MemoryContext());
    root->CaptureOutput(m_EvaluationConstant, output);
    ClearAnimationOutput(m_EvaluationConstant, output);
    root->Evaluate(m_EvaluationConstant, input, output);
    FinishAnimationOutput(m_EvaluationConstant, input, output);
}

void Animator::FireEvents()
{
    if (!m_FireEvents || m_BoundPlayable == nullptr || (m_StateFlags & kFiringEvents) != 0)
    {
        m_PendingEvents.clear();
        return;
    }
    m_StateFlags |= kFiringEvents;
    struct Target
    {
        Animator* animator;
        const AnimationEventClip* record;
    };
    dynamic_array<AnimationEventClip> pending(kMemTempAlloc);
    pending.swap(m_PendingEvents);
    for (const AnimationEventClip& record : pending)
    {
        if (!m_Bound)
            break;
        const auto* source = dynamic_cast<const AnimationClipEventSource*>(record.clip);
        if (source == nullptr)
            continue;
        Target target{this, &record};
        FireAnimationEvents(
            source->GetEvents(), record.speed < 0, record.previousTime, record.time,
            [](const AnimationEventRecord& event, void* userData)
            {
                auto& t = *static_cast<Target*>(userData);
                if (!t.animator->m_Bound || t.animator->GetGameObjectPtr() == nullptr)
                    return;
                AnimationEventRecord copy = event;
                SendAnimationEvent(copy, t.animator->GetGameObject(), nullptr, &t.record->stateInfo,
                                   &t.record->clipInfo);
            },
            &target);
    }
    m_StateFlags &= ~uint32_t(kFiringEvents);
}

bool Animator::DispatchBehaviourMessages(uint32_t mask)
{
    bool ran = false;
    // Most controllers have no behaviours: then nothing is sent and the list
    // needs no copy guarding it against the messages' changes.
    bool anyBehaviours = false;
    for (AnimatorControllerPlayable* controller : m_ControllerPlayables)
        anyBehaviours = anyBehaviours || controller->HasBehaviours();
    if (!anyBehaviours)
        return false;
    dynamic_array<AnimatorControllerPlayable*> controllers(kMemTempAlloc);
    for (AnimatorControllerPlayable* controller : m_ControllerPlayables)
        controllers.push_back(controller);
    for (AnimatorControllerPlayable* controller : controllers)
    {
        if (!m_Bound)
            break;
        const kinrova::ControllerConstant* constant = controller->GetConstant();
        if (constant == nullptr || !controller->IsValid() || !controller->HasBehaviours() ||
            controller->GetMemory()->m_FirstEval == 0)
            continue;
        for (int layer = 0; layer < controller->LayerCount() && m_Bound; ++layer)
        {
            const kinrova::StateMachineOutput* output = controller->GetLayerStateMachineOutput(layer);
            const kinrova::StateMachineMemory* memory = controller->GetLayerStateMachineMemory(layer);
            if (output == nullptr || memory == nullptr)
                continue;
            const uint32_t current = output->currentMessage;
            const uint32_t next = output->nextMessage;
            const bool completed = current != kinrova::kNoStateMessage && (current & 2) != 0;
            const struct
            {
                uint32_t messages;
                AnimatorControllerPlayable::StateSide side;
            } targets[2] = {
                {current, completed ? AnimatorControllerPlayable::kExitState
                                    : AnimatorControllerPlayable::kCurrentState},
                {next, completed ? AnimatorControllerPlayable::kCurrentState
                                 : AnimatorControllerPlayable::kNextState},
            };
            for (const auto& target : targets)
            {
                if (target.messages == kinrova::kNoStateMessage || (target.messages & mask) == 0)
                    continue;
                AnimatorStateInfo info;
                if (!controller->GetStateInfo(layer, target.side, info))
                    continue;
                for (uint32_t bit = 1; bit <= 16; bit <<= 1)
                    if ((target.messages & mask & bit) != 0 && m_Bound)
                        ran = controller->SendStateMessage(info, layer, bit) || ran;
            }
        }
    }
    return ran;
}

void Animator::EvaluateAnimator(void* data)
{
    auto& animator = *static_cast<Animator*>(data);
    AnimatorRootMotion& results = animator.m_RootMotion;
    results.deltaPosition = Vector3f();
    results.velocity = Vector3f();
    results.angularVelocity = Vector3f();
    results.deltaRotation = Quaternionf::identity;
    results.gravityWeight = 1.0f;

    const kinrova::AvatarConstant& constant = *animator.m_AvatarConstant;
    kinrova::AvatarInput& input = *animator.m_AvatarInput;
    kinrova::AvatarMemory& memory = *animator.m_AvatarMemory;
    kinrova::AvatarOutput& output = *animator.m_AvatarOutput;
    input.footIK = 0;
    // Nothing in the bound graph writes motion here: the frame starts from
    // no motion rather than from the last frame's.
    if (output.motionOutput != nullptr)
        kinrova::ResetMotionOutput(*output.motionOutput);
    for (kinrova::HumanPose* pose : output.humanPoses)
        if (pose != nullptr)
            kinrova::InitHumanPose(*pose);

    animator.EvaluateGraph();

    const bool human = constant.HasHuman();
    if (human)
        kinrova::EvaluateHumanRootMotion(constant, input, memory, *animator.m_AvatarWorkspace, output);

    const bool rootMotion = human || constant.m_RootMotionBoneIndex != -1;
    if (rootMotion && output.motionOutput != nullptr)
    {
        const kinrova::ClipMotionOutput& motion = *output.motionOutput;
        const float4 q = kinrova::math::Normalize(memory.m_AvatarX.q);
        const float4 s = memory.m_AvatarX.s;
        const float h = human ? constant.m_Human->scale : 1.0f;
        results.deltaPosition =
            ToVector(kinrova::math::QuatRotate(q, kinrova::MotionDeltaTranslation(motion) * s * h));
        results.deltaRotation = ToQuaternion(kinrova::math::Normalize(kinrova::MotionDeltaRotation(motion)));
        results.velocity = ToVector(kinrova::math::QuatRotate(q, motion.velocity * s * h));
        results.angularVelocity = ToVector(kinrova::math::QuatRotate(q, motion.angularVelocity));
        kinrova::IntegrateRootMotion(constant, input, output, memory);
        if (human)
        {
            const float4 body =
                output.humanPoses[0] != nullptr ? output.humanPoses[0]->rootX.t : kinrova::math::Zero4();
            results.bodyPosition = ToVector(memory.m_AvatarX.t + kinrova::math::QuatRotate(q, body * s));
            results.pivotPosition =
                ToVector(memory.m_AvatarX.t + kinrova::math::QuatRotate(q, memory.m_Pivot * s * h));
        }
    }
    if ((animator.m_StateFlags & kFiringEvents) == 0)
        if (auto* bound = animator.m_BoundAnimation)
            bound->CollectEventClips(animator.m_PendingEvents, 1.0f);
}

void Animator::ApplyRootMotionStep()
{
    m_StateFlags |= kInRootMotionStep;
    GameObject& gameObject = GetGameObject();
    if (IsInPlayback())
    {
        // The recording placed the root: it is put there, not moved.
        Transform* transform = gameObject.FindTransform();
        if (transform != nullptr && m_ApplyRootMotion)
            transform->SetPositionAndRotation(
                ToVector(m_AvatarMemory->m_AvatarX.t),
                ToQuaternion(kinrova::math::Normalize(m_AvatarMemory->m_AvatarX.q)));
        if (m_BoundSet != nullptr && transform != nullptr && m_AvatarOutput->values != nullptr &&
            HasRootTransformValues(*m_BoundSet, m_ApplyRootMotion))
            WriteRootTransform(*m_BoundSet, *m_AvatarOutput->values, *transform, m_ApplyRootMotion);
        m_StateFlags &= ~uint32_t(kInRootMotionStep);
        return;
    }
    bool sent = false;
    if (gameObject.WillHandleMessage(kOnAnimatorMove))
    {
        ImmediateDestructionForbidden forbidden;
        MessageData data;
        gameObject.SendMessageToComponents(kOnAnimatorMove, data);
        sent = true;
    }
    bool behaviourRan = false;
    {
        ImmediateDestructionForbidden forbidden;
        behaviourRan = DispatchBehaviourMessages(8);
    }
    if (!sent && !behaviourRan && m_Bound)
    {
        if (m_ApplyRootMotion)
            ApplyBuiltinRootMotion();
        Transform* transform = gameObject.FindTransform();
        if (m_BoundSet != nullptr && transform != nullptr && m_AvatarOutput->values != nullptr &&
            HasRootTransformValues(*m_BoundSet, m_ApplyRootMotion))
            WriteRootTransform(*m_BoundSet, *m_AvatarOutput->values, *transform, m_ApplyRootMotion);
    }
    if (m_Bound)
        if (Transform* transform = gameObject.FindTransform())
        {
            Vector3f position;
            Quaternionf rotation;
            transform->GetPositionAndRotation(position, rotation);
            m_AvatarMemory->m_AvatarX.t = ToFloat4(position);
            m_AvatarMemory->m_AvatarX.q =
                kinrova::math::Float4(rotation.x, rotation.y, rotation.z, rotation.w);
        }
    m_StateFlags &= ~uint32_t(kInRootMotionStep);
}

void Animator::ApplyBuiltinRootMotion()
{
    AnimatorMoveData move;
    move.deltaPosition = m_RootMotion.deltaPosition;
    move.rotation = ToQuaternion(kinrova::math::Normalize(m_AvatarMemory->m_AvatarX.q));
    move.gravityWeight =
        m_AvatarOutput->motionOutput != nullptr ? m_AvatarOutput->motionOutput->gravityFactor : 1.0f;
    MessageData data;
    data.type = kOnAnimatorMoveBuiltin.parameterType;
    data.pointerValue = &move;
    GetGameObject().SendMessageToComponents(kOnAnimatorMoveBuiltin, data);
    if (move.consumed)
        return;
    Transform* transform = GetGameObject().FindTransform();
    if (transform == nullptr)
        return;
    transform->SetPositionAndRotation(ToVector(m_AvatarMemory->m_AvatarX.t),
                                      ToQuaternion(kinrova::math::Normalize(m_AvatarMemory->m_AvatarX.q)));
}

// ---- the output pass

void Animator::OutputPass(dynamic_array<DirectorGraphEntry>& entries, bool forced)
{
    dynamic_array<Animator*> all(kMemTempAlloc);
    dynamic_array<Animator*> humans(kMemTempAlloc);
    int layerPasses = 0;
    bool ikScripts = false;
    for (DirectorGraphEntry& entry : entries)
    {
        auto* animator = static_cast<Animator*>(entry.player);
        if (animator == nullptr || !IsActiveAndEnabled(*animator, forced) || !animator->PrepareForUpdate() ||
            !animator->m_Visible)
            continue;
        all.push_back(animator);
        const bool human = animator->m_AvatarConstant->HasHuman();
        for (AnimatorControllerPlayable* controller : animator->m_ControllerPlayables)
            if (controller->IsValid())
            {
                layerPasses = std::max(layerPasses, controller->LayerCount());
                for (int layer = 0; human && layer < controller->LayerCount(); ++layer)
                    ikScripts = ikScripts || controller->GetConstant()->layers[size_t(layer)]->ikPass;
            }
        animator->m_WriteBackPending = true;
        if (human)
        {
            animator->m_ResetIKGoals = true;
            animator->m_IKPending = true;
            humans.push_back(animator);
        }
    }
    // IK callbacks see every animator's transforms as written but not yet
    // announced: with one in the batch the notices wait for the flush below.
    // An inactive object's transforms are marked but not flushed below.
    for (Animator* animator : all)
    {
        const GameObject* gameObject = animator->GetGameObjectPtr();
        animator->m_NotifyWritesInJob = !ikScripts && gameObject != nullptr && gameObject->IsActive();
        animator->m_HierarchyAnnounced = false;
    }

    // No script callback runs between a humanoid's retargeting, IK and
    // write-back here, and each job touches only its own animator: the
    // steps run as one group, each animator through its own steps in
    // order, which saves the batch two waits for the slowest animator.
    JobTable table(all.size());
    for (size_t i = 0; i < all.size(); ++i)
        table[i] = JobDescription{all[i]->m_AvatarConstant->HasHuman() ? &Animator::RetargetSolveAndWriteBack
                                                                       : &Animator::WriteBackAnimator,
                                  all[i]};
    table.RunFilled(all.size());
    // The jobs' changes are marked on the transforms before the first script
    // runs, else each animator's just before its flush below, while its
    // transforms' lines are still at hand.
    bool marked = false;

    // The IK passes: per layer that asks for one, scripts place the goals
    // and the humanoids solve and write again.
    for (int layer = 0; layer < layerPasses && !humans.empty(); ++layer)
    {
        bool any = false;
        for (Animator* animator : humans)
        {
            bool pass = false;
            for (AnimatorControllerPlayable* controller : animator->m_ControllerPlayables)
                if (controller->IsValid() && layer < controller->LayerCount() &&
                    controller->GetConstant()->layers[size_t(layer)]->ikPass)
                    pass = true;
            if (pass)
            {
                if (!marked)
                {
                    MarkWrittenTransforms(all);
                    marked = true;
                }
                animator->m_StateFlags |= kInAnimatorIK;
                GameObject& gameObject = animator->GetGameObject();
                if (gameObject.WillHandleMessage(kOnAnimatorIK))
                {
                    ImmediateDestructionForbidden forbidden;
                    MessageData data;
                    data.type = kOnAnimatorIK.parameterType;
                    data.intValue = layer;
                    gameObject.SendMessageToComponents(kOnAnimatorIK, data);
                }
                {
                    ImmediateDestructionForbidden forbidden;
                    animator->DispatchBehaviourMessages(16);
                }
                animator->m_StateFlags &= ~uint32_t(kInAnimatorIK);
            }
            animator->m_ResetIKGoals = false;
            animator->m_IKPending = pass;
            animator->m_WriteBackPending = pass;
            any = any || pass;
        }
        if (!any)
            continue;
        JobTable passTable(humans.size());
        passTable.Run(&Animator::SolveIKAndFinish, humans.data(), humans.size());
        passTable.Run(&Animator::WriteBackAnimator, humans.data(), humans.size());
        MarkWrittenTransforms(humans);
    }

    ImmediateDestructionForbidden forbidden;
    for (Animator* animator : all)
    {
        if (TransformBindingSet* set = animator->m_TransformBindings)
            MarkDeferredSkeletonChanges(*set);
        GameObject* gameObject = animator->GetGameObjectPtr();
        if (gameObject == nullptr || !gameObject->IsActive())
            continue;
        Transform* transform = gameObject->FindTransform();
        if (animator->m_BoundSet != nullptr && animator->m_AvatarOutput->values != nullptr)
        {
            // Property and transform setters notify their listeners: they
            // run here, not in the write-back jobs.
            const kinrova::ValueArray& values = *animator->m_AvatarOutput->values;
            WriteBoundTransforms(*animator->m_BoundSet, values, transform);
            WriteBoundFloats(*animator->m_BoundSet, values);
            if (animator->m_Bound)
                WriteBoundObjects(*animator->m_BoundSet, values);
        }
        // The bound writes above notify at once: in a hierarchy the job
        // found silent they leave nothing pending either.
        if (animator->m_TransformBindings != nullptr && transform != nullptr &&
            !animator->m_HierarchyAnnounced)
            transform->FlushPendingChanges();
        animator->m_HierarchyAnnounced = false;
        animator->RecordFrame();
        if (animator->m_EvaluationDelta != 0.0f && animator->m_AvatarMemory != nullptr)
            animator->m_AvatarMemory->m_FirstEval = false;
    }
}

void Animator::SetPlaybackTime(float t)
{
    const AvatarPlayback::FoundFrame frame = m_Playback.FindFrame(t);
    if (frame.avatarMemory == nullptr || m_AvatarMemory == nullptr)
    {
        m_PlaybackTimeOffset = 0;
        return;
    }
    m_RecorderTime = t;
    // The avatar memory points nowhere: its recorded block is the record.
    std::memcpy(static_cast<void*>(m_AvatarMemory), frame.avatarMemory, sizeof(kinrova::AvatarMemory));
    m_PlaybackTimeOffset = t - frame.time;
    if (m_ControllerPlayable != nullptr && m_ControllerPlayable->GetController() != nullptr)
        m_ControllerPlayable->RestoreMemory(frame.controllerMemory);
}

void Animator::RecordFrame()
{
    // A negative speed plays the recording back instead.
    if (m_RecorderMode != kRecorderRecord || m_Speed < 0 || m_AvatarMemory == nullptr ||
        m_ControllerPlayable == nullptr || m_ControllerPlayable->GetController() == nullptr)
        return;
    m_Playback.Record(*m_AvatarMemory, m_ControllerPlayable->GetMemory(), m_Speed * m_EvaluationDelta);
}

void Animator::RetargetSolveAndWriteBack(void* data)
{
    RetargetAnimator(data);
    SolveIKAndFinish(data);
    WriteBackAnimator(data);
}

void Animator::RetargetAnimator(void* data)
{
    auto& animator = *static_cast<Animator*>(data);
    // Without controller data the retargeted pose is kept as it is.
    kinrova::EvaluateHumanPoseToSkeleton(*animator.m_AvatarConstant, *animator.m_AvatarInput,
                                         *animator.m_AvatarOutput, *animator.m_AvatarMemory,
                                         *animator.m_AvatarWorkspace, true);
}

void Animator::SolveIKAndFinish(void* data)
{
    auto& animator = *static_cast<Animator*>(data);
    if (!animator.m_IKPending)
        return;
    animator.m_IKPending = false;
    kinrova::EvaluateAvatarIK(*animator.m_AvatarConstant, *animator.m_AvatarOutput, *animator.m_AvatarMemory,
                              *animator.m_AvatarWorkspace, animator.m_ResetIKGoals);
    // With transforms the pose is written below the animator's own root;
    // without, node 0 carries the root's world placement for the skinning.
    const Xform rootX = animator.m_HasTransformHierarchy ? kinrova::math::XformIdentity()
                                                         : animator.m_AvatarMemory->m_AvatarX;
    kinrova::EvaluateSkeletonPoseOutput(*animator.m_AvatarConstant, *animator.m_AvatarOutput, rootX,
                                        *animator.m_AvatarWorkspace);
}

void Animator::WriteBackAnimator(void* data)
{
    auto& animator = *static_cast<Animator*>(data);
    if (!animator.m_WriteBackPending)
        return;
    animator.m_WriteBackPending = false;
    if (animator.m_HasTransformHierarchy)
    {
        if (animator.m_AvatarConstant->HasHuman() && animator.m_AvatarOutput->skeletonPose != nullptr &&
            animator.m_TransformBindings != nullptr)
        {
            WriteSkeletonTransformsDeferred(*animator.m_TransformBindings,
                                            *animator.m_AvatarOutput->skeletonPose, 1);
            if (animator.m_NotifyWritesInJob && !animator.m_AvatarConstant->m_AvatarSkeleton.IsNull())
                animator.m_HierarchyAnnounced =
                    NotifySkeletonChangesSilently(
                        *animator.m_TransformBindings, *animator.m_AvatarConstant->m_AvatarSkeleton,
                        animator.GetGameObject().FindTransform()) == SkeletonNotices::kSentForHierarchy;
        }
    }
    else
        animator.WriteBackWithoutHierarchy();
    animator.m_AvatarMemory->m_SkeletonPoseOutputReady = true;
}

void Animator::WriteBackWithoutHierarchy()
{
    const kinrova::AvatarConstant& constant = *m_AvatarConstant;
    kinrova::SkeletonMatrixPose* pose = m_AvatarOutput->skeletonMatrixPose;
    if (pose == nullptr || constant.m_AvatarSkeleton.IsNull())
        return;
    const kinrova::Skeleton& skeleton = *constant.m_AvatarSkeleton;
    const bool human = constant.HasHuman();
    const kinrova::SkeletonPose* defaults =
        !constant.m_DefaultPose.IsNull() ? constant.m_DefaultPose.Get() : constant.m_AvatarSkeletonPose.Get();
    const uint32_t count = pose->Count();
    if (!human)
    {
        // No value drives a node here: the skeleton stands in its rest pose
        // under the animator's root.
        for (uint32_t node = 1; node < count && defaults != nullptr && node < defaults->Count(); ++node)
            (*pose)[node] = kinrova::math::XformToMatrix((*defaults)[node]);
        (*pose)[0] = kinrova::math::XformToMatrix(m_AvatarMemory->m_AvatarX);
    }
    kinrova::ComputeGlobalMatrices(skeleton, *pose, *pose);
    if (m_TransformBindings == nullptr)
        return;
    for (const ExposedTransform& exposed : m_TransformBindings->exposed)
    {
        if (exposed.transform == nullptr || exposed.node < 0 || uint32_t(exposed.node) >= count)
            continue;
        const kinrova::math::AffineMatrix local =
            kinrova::math::AffineInvMul((*pose)[0], (*pose)[size_t(exposed.node)]);
        Matrix4x4f matrix = Matrix4x4f::identity;
        const float4* columns[3] = {&local.x, &local.y, &local.z};
        for (int c = 0; c < 3; ++c)
        {
            const float length = kinrova::math::Length3(*columns[c]);
            const float inverse = length > 1e-6f ? 1.0f / length : 1.0f;
            for (int r = 0; r < 3; ++r)
                matrix.Get(r, c) = (*columns[c])[r] * inverse;
        }
        Quaternionf rotation;
        MatrixToQuaternion(matrix, rotation);
        Transform& transform = *exposed.transform;
        transform.SetLocalPositionNoNotify(ToVector(local.t));
        transform.CopyLocalRotationAndScaleNoNotify(rotation, transform.GetLocalScale());
        transform.AddPendingChanges(kPositionChanged | kRotationChanged);
    }
}
