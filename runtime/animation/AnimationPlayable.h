#pragma once

#include <atomic>
#include <cstdint>
#include <new>

#include "runtime/animation/AnimationEvents.h"
#include "runtime/animation/Playable.h"
#include "runtime/animation/kinrova/avatar/Avatar.h"
#include "runtime/animation/kinrova/clip/ClipMotionConstant.h"
#include "runtime/animation/kinrova/memory/Allocator.h"
#include "runtime/foundation/containers/dynamic_array.h"

// The playables that produce poses: a clip node samples one clip, a mixer
// blends its inputs by weight, a layer mixer stacks them as override or
// additive layers under masks, a pose node replays a captured pose. The
// animator allocates their memory, evaluates a graph of them into one output
// and collects their clips for events.

class Object;
class AnimationClipPlayable;
class AnimatorControllerPlayable;
struct AnimationSetClip;
struct AnimationSetClipMap;
namespace kinrova
{
struct StateMachineMemory;
}

// The frame's time as every node of one evaluation reads it.
struct AnimationFrameTime
{
    float deltaTime = 0;
    int32_t targetIndex = 0;
    float targetTime = 0;
    bool velocities = false; // the motion is kept in velocities already
};

// What stays the same through one animator's evaluations.
struct AnimationEvaluationConstant
{
    const kinrova::ValueArrayConstant* values = nullptr;
    const kinrova::ValueArray* defaultValues = nullptr;
    const kinrova::AvatarConstant* avatar = nullptr;
    int32_t gravityWeightIndex = -1; // the "GravityWeight" float, -1 none
    int32_t valueReaderArgument = 0;
    bool rootMotion = false;
    bool humanoid = false;
    bool secondHumanPose = false;
};

struct AnimationEvaluationInput
{
    const AnimationFrameTime* time = nullptr;
    bool additiveReference = false;
    kinrova::HumanPoseMask defaultHumanMask = kinrova::FullHumanPoseMask();
    // Replace the defaults for the values a clip does not animate (may be null).
    const kinrova::ValueArray* replacementValues = nullptr;
};

// Where clip nodes find their clip's curve maps when memory is allocated.
struct AnimationMemoryContext
{
    const AnimationEvaluationConstant* constant = nullptr;
    const AnimationSetClipMap* clips = nullptr;
    bool storedSampleCounts = true; // else every curve of a clip is sampled
};

// The playing state's record as state behaviours and events receive it.
struct AnimatorStateInfo
{
    uint32_t nameHash;
    uint32_t pathHash;
    uint32_t fullPathHash;
    float normalizedTime;
    float length;
    float speed;
    float speedMultiplier;
    uint32_t tagHash;
    uint8_t loop;
    uint8_t padding[3];
};
static_assert(sizeof(AnimatorStateInfo) == 36);

struct AnimatorClipInfo
{
    int32_t clipInstanceID;
    float weight;
};

// One clip whose events may fire this frame: its times already mapped to
// clip time.
struct AnimationEventClip
{
    Object* clip = nullptr;
    const kinrova::ClipMotionConstant* constant = nullptr;
    float time = 0;
    float previousTime = 0;
    AnimatorStateInfo stateInfo{};
    AnimatorClipInfo clipInfo{};
    float speed = 1;
};

// What a clip asset gives the clip nodes that play it beyond its constant:
// its events. No clip class is registered in the player: a clip object is
// asked through this only when it also derives from it.
class AnimationClipEventSource
{
public:
    virtual ~AnimationClipEventSource() = default;
    virtual const AnimationEventList& GetEvents() const = 0;
};

// Clears the output before a node writes into it: mask 0, and the motion
// and human poses reset as the constant's flags ask.
void ClearAnimationOutput(const AnimationEvaluationConstant& constant, kinrova::AnimationNodeOutput& output);
// After the graph has written: every value no node wrote takes its default;
// with root motion or a humanoid the motion covers the frame's delta time,
// as velocities unless they already are.
void FinishAnimationOutput(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                           kinrova::AnimationNodeOutput& output);

class AnimationPlayable : public Playable
{
public:
    AnimationPlayable() = default;
    ~AnimationPlayable() override = default;

    bool IsJobSafe() const override { return false; }
    AnimationPlayable* AsAnimationPlayable() override { return this; }
    // The kind, asked where a cast would be every frame.
    virtual AnimationClipPlayable* AsClipPlayable() { return nullptr; }
    void ReleaseManagedHandle() override;
    bool SetInput(Playable* playable, int32_t index) override;

    virtual void AllocateMemory(const AnimationMemoryContext& context);
    virtual void Evaluate(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                          kinrova::AnimationNodeOutput& output);
    virtual void CollectClips(dynamic_array<Object*>& clips);
    virtual void CaptureOutput(const AnimationEvaluationConstant& constant,
                               const kinrova::AnimationNodeOutput& output);
    virtual void CollectEventClips(dynamic_array<AnimationEventClip>& clips, float weight);
    virtual void CollectControllerPlayables(dynamic_array<AnimatorControllerPlayable*>& controllers);
    virtual void CreateStateMachineBehaviours(Object* animator);
    virtual void DestroyStateMachineBehaviours();
    virtual void ReleaseMemory();
    virtual bool HasInputsChanged() const;
    virtual Object* GetAsset() const { return nullptr; }
    virtual void SetMessageSet(uint32_t messageSet) { (void)messageSet; }
    // The node and everything below it back to the allocator that made them.
    virtual void DestroyTree(kinrova::memory::Allocator& allocator);
    virtual void DestroySelf(kinrova::memory::Allocator& allocator);

    bool IsMemoryReady() const { return m_MemoryReady.load(); }
    bool GetInputsChangedFlag() const { return m_InputsChanged; }
    void ClearInputsChanged() { m_InputsChanged = false; }
    // The connected animation input at the port, or null.
    AnimationPlayable* AnimationInputAt(int index) const;

protected:
    void SetMemoryReady(bool ready) { m_MemoryReady.store(ready); }
    kinrova::memory::KinrovaAllocator& NodeAllocator() { return m_Allocator; }

private:
    bool m_InputsChanged = false;
    kinrova::memory::KinrovaAllocator m_Allocator{kMemAnimation};
    std::atomic<bool> m_MemoryReady{false};
};

// A node made in memory from the allocator; DestroySelf gives it back.
template <class T, class... Arguments>
T* NewAnimationPlayable(kinrova::memory::Allocator& allocator, Arguments&&... arguments)
{
    void* memory = allocator.Allocate(sizeof(T), alignof(T));
    return memory != nullptr ? new (memory) T(static_cast<Arguments&&>(arguments)...) : nullptr;
}

// Connections made while a graph is built do not count as input changes.
bool ConnectAnimationPlayables(AnimationPlayable* source, AnimationPlayable* target,
                               int32_t sourceOutputIndex, int32_t targetInputIndex);
void DisconnectAnimationPlayable(AnimationPlayable* target, int32_t inputIndex);
// Depth first, every input's handles before the node's own.
void ReleaseAnimationHandles(AnimationPlayable* root);
// Depth first, the node before its inputs.
void AllocateAnimationMemory(AnimationPlayable* root, const AnimationMemoryContext& context);

class AnimationClipPlayable : public AnimationPlayable
{
public:
    enum StartState : int32_t
    {
        kNotStarted = 0,
        kStartedThisFrame = 1,
        kRunning = 2,
    };

    AnimationClipPlayable() = default;
    ~AnimationClipPlayable() override;

    AnimationClipPlayable* AsClipPlayable() override { return this; }
    void PrepareFrame(const DirectorFrameData& frameData) override;
    void SetTime(double time) override;
    double GetTime() const override { return m_Time; }
    void ReleaseManagedHandle() override;
    void AllocateMemory(const AnimationMemoryContext& context) override;
    void Evaluate(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                  kinrova::AnimationNodeOutput& output) override;
    void CollectClips(dynamic_array<Object*>& clips) override;
    void CollectEventClips(dynamic_array<AnimationEventClip>& clips, float weight) override;
    void ReleaseMemory() override;
    Object* GetAsset() const override { return m_Clip.load(std::memory_order_acquire); }
    void SetMessageSet(uint32_t messageSet) override { m_MessageSet = messageSet; }

    void SetClip(Object* clip)
    {
        // The cast costs a walk of the class tree (and name compares) on
        // every miss: it is made once per clip, not per evaluation.
        m_EventSource.store(dynamic_cast<const AnimationClipEventSource*>(clip), std::memory_order_release);
        m_Clip.store(clip, std::memory_order_release);
    }
    Object* GetClip() const { return GetAsset(); }
    const kinrova::ClipMotionConstant* GetClipConstant() const
    {
        return m_Constant.load(std::memory_order_acquire);
    }
    void SetClipSpeed(float speed) { m_ClipSpeed = speed; }
    void SetCycleOffset(float offset) { m_CycleOffset = offset; }
    void SetMirror(bool mirror) { m_Mirror = mirror; }
    void SetKeepUnanimated(bool keep) { m_KeepUnanimated = keep; }
    void SetPlaybackSpeed(float speed) { m_PlaybackSpeed = speed; }
    void SetStateMachineMemory(const kinrova::StateMachineMemory* memory) { m_StateMachineMemory = memory; }
    void SetStateInfo(const AnimatorStateInfo& info) { m_StateInfo = info; }
    // Both times at once, as a state machine places its clips.
    void SetTimes(float time, float previousTime)
    {
        m_Time = time;
        m_PreviousTime = previousTime;
    }
    void SetStartState(int32_t state) { m_StartState = state; }
    // The frame's step is already in the times set for it: the director's
    // walk of that frame leaves them.
    void SetPreparedFrame(uint32_t frameId) { m_LastFrameId = frameId; }
    float GetPreviousTime() const { return m_PreviousTime; }
    int32_t GetStartState() const { return m_StartState; }
    uint32_t GetMessageSet() const { return m_MessageSet; }

private:
    void FreeSampleMemory();

    // The clip's constant, its curve maps in the animation set and its
    // sampling memory.
    std::atomic<const kinrova::ClipMotionConstant*> m_Constant{nullptr};
    const AnimationSetClip* m_SetClip = nullptr;
    kinrova::ClipSampleMemory* m_SampleMemory = nullptr;
    kinrova::ClipValueBuffer* m_Samples = nullptr;

    float m_Time = 0;
    float m_PreviousTime = 0;
    float m_ClipSpeed = 1;
    float m_CycleOffset = 0;
    bool m_Mirror = false;
    bool m_KeepUnanimated = true;
    int32_t m_StartState = kNotStarted;
    uint32_t m_MessageSet = 128;
    const kinrova::StateMachineMemory* m_StateMachineMemory = nullptr;
    AnimatorStateInfo m_StateInfo{};
    std::atomic<Object*> m_Clip{nullptr};
    // m_Clip as an event source, or null.
    std::atomic<const AnimationClipEventSource*> m_EventSource{nullptr};
    float m_PlaybackSpeed = 1;
    uint32_t m_LastFrameId = ~0u;
};

class AnimationMixerPlayable : public AnimationPlayable
{
public:
    void Evaluate(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                  kinrova::AnimationNodeOutput& output) override;
};

// Per input of a layer mixer: how the layer stacks.
struct AnimationLayer
{
    bool rootMotionFromLayer = false;
    bool additive = false;
    const kinrova::ValueArrayMask* valueMask = nullptr; // null: every value
    const kinrova::HumanPoseMask* humanMask = nullptr;  // null: the input's default
};

class AnimationLayerMixerPlayable : public AnimationPlayable
{
public:
    AnimationLayerMixerPlayable() = default;
    ~AnimationLayerMixerPlayable() override;

    void ReleaseManagedHandle() override;
    bool SetInput(Playable* playable, int32_t index) override;
    void AllocateMemory(const AnimationMemoryContext& context) override;
    void Evaluate(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                  kinrova::AnimationNodeOutput& output) override;

    AnimationLayer& GetLayer(int index) { return m_Layers[uint64_t(index)]; }
    const AnimationLayer& GetLayer(int index) const { return m_Layers[uint64_t(index)]; }
    int LayerCount() const { return int(m_Layers.size()); }
    void SetKeepLayerOutputs(bool keep) { m_KeepLayerOutputs = keep; }
    // The output layer index kept from the last evaluation (null when none).
    kinrova::AnimationNodeOutput* GetLayerOutput(int index) const
    {
        return uint64_t(index) < m_LayerOutputs.size() ? m_LayerOutputs[uint64_t(index)] : nullptr;
    }

private:
    void FreeLayerOutputs();
    void MakeLayerOutputs(const AnimationEvaluationConstant& constant);

    dynamic_array<kinrova::AnimationNodeOutput*> m_LayerOutputs =
        dynamic_array<kinrova::AnimationNodeOutput*>(kMemAnimation);
    dynamic_array<AnimationLayer> m_Layers = dynamic_array<AnimationLayer>(kMemAnimation);
    bool m_KeepLayerOutputs = true;
    const kinrova::ValueArrayConstant* m_LayerOutputConstant = nullptr;
};

class AnimationPosePlayable : public AnimationPlayable
{
public:
    AnimationPosePlayable() = default;
    ~AnimationPosePlayable() override;

    void ReleaseManagedHandle() override;
    void AllocateMemory(const AnimationMemoryContext& context) override;
    void Evaluate(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                  kinrova::AnimationNodeOutput& output) override;
    void CaptureOutput(const AnimationEvaluationConstant& constant,
                       const kinrova::AnimationNodeOutput& output) override;

    void RequestCapture() { m_CaptureRequested = true; }
    bool HasCapture() const { return m_Captured != nullptr; }

private:
    void FreeCapture();

    kinrova::AnimationNodeOutput* m_Captured = nullptr;
    const kinrova::ValueArrayConstant* m_CapturedConstant = nullptr;
    bool m_CaptureRequested = false;
};
