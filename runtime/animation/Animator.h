#pragma once

#include <cstdint>

#include "runtime/animation/AnimationPlayable.h"
#include "runtime/animation/AvatarPlayback.h"
#include "runtime/animation/DirectorManager.h"
#include "runtime/animation/DirectorPlayer.h"
#include "runtime/animation/RuntimeAnimatorController.h"
#include "runtime/animation/kinrova/avatar/Avatar.h"
#include "runtime/animation/kinrova/memory/Allocator.h"
#include "runtime/foundation/jobs/JobTypes.h"
#include "runtime/foundation/math/Quaternionf.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/foundation/object/PPtr.h"

class AnimatorControllerPlayable;
class Renderer;
class Transform;
struct BoundAnimationSet;
struct TransformBindingSet;

// The results of one evaluation's root motion, in world space.
struct AnimatorRootMotion
{
    Vector3f deltaPosition;
    Quaternionf deltaRotation = Quaternionf::identity;
    float gravityWeight = 1;
    Vector3f velocity;
    Vector3f angularVelocity;
    Vector3f bodyPosition;
    Quaternionf bodyRotation = Quaternionf::identity;
    Vector3f pivotPosition;
};

// The component that animates a game object from its avatar and controller:
// it binds the controller's curves to the object's transforms and
// properties, follows the visibility of the renderers below it, and plays
// through the director.
class Animator : public DirectorPlayer
{
    DECLARE_OBJECT_CLASS(Animator, DirectorPlayer, 95)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum CullingMode : int32_t
    {
        kAlwaysAnimate = 0,
        kCullUpdateTransforms = 1,
        kCullCompletely = 2,
    };
    enum UpdateMode : int32_t
    {
        kUpdateNormal = 0,
        kUpdateAnimatePhysics = 1,
        kUpdateUnscaledTime = 2,
    };
    // SetTrigger and ResetTrigger results.
    enum ParameterResult : int32_t
    {
        kParameterDone = 1,
        kParameterTypeMismatch = 2,
        kParameterMissing = 4,
        kParameterNoController = 8,
        kParameterCurveDriven = 16,
        kParameterNoControllerPlayable = 64,
    };
    // The event type the animator's listeners get before its bindings go.
    static constexpr int kClearBindingsEvent = 3;

    Animator(MemLabelId label, ObjectCreationMode mode);
    ~Animator() override;

    void Reset() override;
    void OnLoaded(int awakeMode) override;
    void Deactivate(int mode) override;
    void ReleaseOnMainThread() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    int32_t GetTimeUpdateMode() const override;
    void ApplyUpdatePhase() override;
    void OnUnbind() override;
    void Play(Playable* playable, void* userData) override;
    void RegisterPhaseCallbacks(dynamic_array<DirectorPhaseRequest>& out) override;
    virtual void OnTransformChanged(int32_t mask);

    // ---- the serialized fields
    PPtr<Avatar> GetAvatarReference() const { return m_Avatar; }
    void SetAvatar(int32_t instanceID);
    RuntimeAnimatorController* GetRuntimeAnimatorController() const;
    // What the controller reference resolves to as controller data (null: none).
    const AnimatorControllerData* GetControllerData() const;
    int32_t GetControllerInstanceID() const { return m_Controller.GetInstanceID(); }
    void SetController(int32_t instanceID);
    int32_t GetCullingMode() const { return m_CullingMode; }
    void SetCullingMode(int32_t mode);
    int32_t GetUpdateMode() const { return m_UpdateMode; }
    void SetUpdateMode(int32_t mode) { m_UpdateMode = mode; }
    bool GetApplyRootMotion() const { return m_ApplyRootMotion; }
    void SetApplyRootMotion(bool apply) { m_ApplyRootMotion = apply; }
    bool GetLinearVelocityBlending() const { return m_LinearVelocityBlending; }
    bool GetHasTransformHierarchy() const { return m_HasTransformHierarchy; }
    void SetHasTransformHierarchy(bool has);
    bool GetAllowConstantClipSamplingOptimization() const { return m_AllowConstantClipSamplingOptimization; }

    // ---- binding
    // Binds avatar and controller to the hierarchy (active objects only).
    void Bind();
    // Drops every binding; the next update binds again.
    void ClearBoundState();
    // Binds when unbound; whether the animator is bound.
    bool PrepareForUpdate();
    bool IsBound() const { return m_Bound; }
    // The transform the avatar's skeleton starts from.
    Transform* GetAvatarRoot() const { return m_AvatarRoot; }
    const kinrova::AvatarConstant* GetAvatarConstant() const { return m_AvatarConstant; }
    const kinrova::AvatarMemory* GetAvatarMemory() const { return m_AvatarMemory; }
    const kinrova::AvatarInput* GetAvatarInput() const { return m_AvatarInput; }
    kinrova::AvatarOutput* GetAvatarOutput() const { return m_AvatarOutput; }
    TransformBindingSet* GetTransformBindings() const { return m_TransformBindings; }
    // The name of the avatar asset, or null without one.
    const char* GetAvatarName() const;
    int32_t GetAvatarInstanceID() const;
    // The skinning job that last read this animator's pose stores its fence
    // here; the animator waits for it before it evaluates or unbinds again.
    JobHandle& GetJobFence() { return m_JobFence; }
    void WaitForJobFence();

    // ---- culling
    void RefreshCulling();
    void SetVisible(bool visible);
    bool IsVisible() const { return m_Visible; }
    int GetWatchedRendererCount() const { return int(m_WatchedRenderers.size()); }

    // ---- parameters
    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float speed) { m_Speed = speed; }
    ParameterResult SetTrigger(int32_t id);
    ParameterResult ResetTrigger(int32_t id);
    // The message for a parameter result (2, 4, 16) with the parameter's
    // name through the log; other results report nothing.
    void ReportParameterResult(ParameterResult result, const char* name) const;

    // ---- the recorder
    enum RecorderMode : int32_t
    {
        kRecorderOff = 0,
        kRecorderPlayback = 1,
        kRecorderRecord = 2,
    };
    AvatarPlayback& GetPlayback() { return m_Playback; }
    // Restores the recorded frame for t (its avatar and controller memories)
    // and keeps what remains from that frame to t for the next evaluation.
    void SetPlaybackTime(float t);
    float GetPlaybackTimeOffset() const { return m_PlaybackTimeOffset; }
    bool IsInPlayback() const
    {
        return m_RecorderMode == kRecorderPlayback || (m_RecorderMode == kRecorderRecord && m_Speed < 0);
    }
    int32_t GetRecorderMode() const { return m_RecorderMode; }
    void SetRecorderMode(int32_t mode) { m_RecorderMode = mode; }

    // ---- root motion
    const AnimatorRootMotion& GetRootMotion() const { return m_RootMotion; }

    kinrova::memory::Allocator& GetAllocator() { return m_Allocator; }
    Playable* GetBoundPlayable() const { return m_BoundPlayable; }
    // The playable the animator made for its controller (null without one).
    AnimatorControllerPlayable* GetControllerPlayable() const { return m_ControllerPlayable; }
    const dynamic_array<AnimatorControllerPlayable*>& GetControllerPlayables() const
    {
        return m_ControllerPlayables;
    }
    // The controller's curves bound to this hierarchy (null when unbound).
    BoundAnimationSet* GetBoundAnimationSet() const { return m_BoundSet; }
    const AnimationEvaluationConstant& GetEvaluationConstant() const { return m_EvaluationConstant; }
    // Frees the generic bindings of every live animator (the engine's
    // clean-up of bindings calls it).
    static void ReleaseAllAnimatorBindings();
    // Sends the state messages of the mask to the controller playables'
    // behaviours; true when one behaviour method ran.
    bool DispatchBehaviourMessages(uint32_t mask);

    // ---- the frame
    // The two passes over the animators of one phase: evaluation (state,
    // root motion) and output (retargeting, IK, write-back). forced runs
    // them for animators the director did not select (a disabled one, or
    // one updated at once when it becomes visible).
    static void EvaluationPass(dynamic_array<DirectorGraphEntry>& entries, bool forced);
    static void OutputPass(dynamic_array<DirectorGraphEntry>& entries, bool forced);
    // The job steps, one animator each.
    static void EvaluateAnimator(void* animator);
    static void RetargetAnimator(void* animator);
    static void SolveIKAndFinish(void* animator);
    static void WriteBackAnimator(void* animator);
    // A humanoid's three output steps in order, as one job.
    static void RetargetSolveAndWriteBack(void* animator);
    // State bits while script-facing steps run.
    enum StateFlags : uint32_t
    {
        kInRootMotionStep = 1u << 1,
        kInAnimatorIK = 1u << 2,
        kFiringEvents = 1u << 3,
    };
    uint32_t GetStateFlags() const { return m_StateFlags; }

private:
    static void OnRendererEvent(void* userData, Object* sender, int eventType);
    void UnwatchRenderers();
    bool AnyWatchedRendererVisible() const;
    void FreeAvatarBinding();
    void ApplyRootMotionStep();
    void ApplyBuiltinRootMotion();
    void WriteBackWithoutHierarchy();
    void CopyTransformToAvatarX();
    void BindController(Transform& root);
    void BindControllerPlayable();
    void FreeGenericBindings();
    void ReleaseControllerBindings();
    void DestroyControllerPlayable();
    AnimationMemoryContext MemoryContext() const;
    void AllocateBoundPlayableMemory();
    void EvaluateGraph();
    void FireEvents();
    // The output pass's last step: in record mode, the frame's avatar and
    // controller memories as one more recorded frame.
    void RecordFrame();

    // Serialized.
    PPtr<Avatar> m_Avatar;
    PPtr<RuntimeAnimatorController> m_Controller;
    int32_t m_CullingMode = kAlwaysAnimate;
    int32_t m_UpdateMode = kUpdateNormal;
    bool m_ApplyRootMotion = false;
    bool m_LinearVelocityBlending = false;
    bool m_HasTransformHierarchy = true;
    bool m_AllowConstantClipSamplingOptimization = true;

    kinrova::memory::KinrovaAllocator m_Allocator{kMemAnimation};
    float m_Speed = 1;
    bool m_Visible = true;
    bool m_Bound = false;
    dynamic_array<int32_t> m_WatchedRenderers = dynamic_array<int32_t>(kMemAnimation);

    // The avatar binding record.
    const kinrova::AvatarConstant* m_AvatarConstant = nullptr;
    kinrova::AvatarConstant* m_OwnedAvatarConstant = nullptr;
    kinrova::AvatarInput* m_AvatarInput = nullptr;
    kinrova::AvatarMemory* m_AvatarMemory = nullptr;
    kinrova::AvatarWorkspace* m_AvatarWorkspace = nullptr;
    kinrova::AvatarOutput* m_AvatarOutput = nullptr;
    TransformBindingSet* m_TransformBindings = nullptr;
    Transform* m_AvatarRoot = nullptr;

    AnimatorRootMotion m_RootMotion;
    JobHandle m_JobFence;
    Playable* m_BoundPlayable = nullptr;
    // The bound playable as an animation node (null when it is none): told
    // when it is adopted, so a plain playable freed by its owner is never
    // looked at again.
    AnimationPlayable* m_BoundAnimation = nullptr;
    void AdoptPlayable(Playable* playable)
    {
        m_BoundPlayable = playable;
        m_BoundAnimation = playable != nullptr ? playable->AsAnimationPlayable() : nullptr;
    }

    // The generic bindings: the controller's set bound to the hierarchy, its
    // defaults as captured at bind, and what the playables evaluate with.
    BoundAnimationSet* m_BoundSet = nullptr;
    kinrova::ValueArray* m_DefaultValues = nullptr;
    const AnimationSetClipMap* m_ClipMap = nullptr;
    AnimationEvaluationConstant m_EvaluationConstant;
    AnimationFrameTime m_FrameTime;
    AnimatorControllerPlayable* m_ControllerPlayable = nullptr;
    dynamic_array<AnimatorControllerPlayable*> m_ControllerPlayables =
        dynamic_array<AnimatorControllerPlayable*>(kMemAnimation);
    dynamic_array<AnimationEventClip> m_PendingEvents = dynamic_array<AnimationEventClip>(kMemAnimation);
    bool m_FireEvents = true;
    float m_EvaluationDelta = 0;
    uint32_t m_StateFlags = 0;
    // Step flags the output pass sets and its jobs consume.
    bool m_ResetIKGoals = false;
    bool m_IKPending = false;
    bool m_WriteBackPending = false;
    // The write-back job sends its transforms' notices itself where no one
    // hears them: no script runs between it and this pass's flush.
    bool m_NotifyWritesInJob = false;
    // The job left nothing for the flush from the animator's transform.
    bool m_HierarchyAnnounced = false;

    AvatarPlayback m_Playback{m_Allocator};
    int32_t m_RecorderMode = 0;
    float m_PlaybackTimeOffset = 0;
    float m_RecorderTime = 0;
};

// The transform among root and its descendants whose children match the
// skeleton best: by path hashes down the hierarchy, or (without one) by the
// names of its direct children. root itself when nothing matches.
Transform& FindAvatarRoot(const kinrova::Skeleton& skeleton, const uint32_t* nodeIds, Transform& root,
                          bool hasTransformHierarchy);
