/*
 * Evaluates a tree of animation nodes: a node's Evaluate pulls from its inputs and writes values,
 * a mask of the values it wrote, motion and human poses into one output. Memory is set up first
 * with AllocateAnimationMemory, which visits the node before its inputs; PrepareFrame then moves
 * the clip times that Evaluate and CollectEventClips read. Clip nodes sample curves, the mixer
 * averages by weight, the layer mixer stacks inputs in order, and the pose node replays an output
 * handed to it through CaptureOutput. FinishAnimationOutput comes last, filling unwritten values
 * and turning motion into rates. Buffers are tied to the constant's value layout, so a node
 * compares that pointer before reusing them.
 */
#include "runtime/animation/AnimationPlayable.h"

#include <algorithm>

#include "runtime/animation/AnimationSet.h"
#include "runtime/animation/DirectorPlayer.h"
#include "runtime/animation/kinrova/clip/ClipEvaluation.h"
#include "runtime/animation/kinrova/controller/StateMachineTransitions.h"
#include "runtime/animation/kinrova/values/ValueArrayBlend.h"
#include "runtime/foundation/object/Object.h"

namespace
{
using kinrova::AnimationNodeOutput;

kinrova::MotionParts PartsOf(const AnimationEvaluationConstant& constant, const kinrova::HumanPoseMask& mask)
{
    return kinrova::MotionParts{constant.rootMotion, constant.humanoid, mask};
}

// Motion is needed for humanoids even without root motion, so either flag resets it, while the
// poses depend on the humanoid flag alone. An output may lack the motion or either pose, hence the
// null checks.
void ResetMotionAndPoses(const AnimationEvaluationConstant& constant, AnimationNodeOutput& output)
{
    if ((constant.rootMotion || constant.humanoid) && output.motionOutput != nullptr)
        kinrova::ResetMotionOutput(*output.motionOutput);
    if (constant.humanoid)
        for (kinrova::HumanPose* pose : output.humanPoses)
            if (pose != nullptr)
                kinrova::InitHumanPose(*pose);
}

// Replacement values handed down by a layer mixer win over the constant's defaults. The result is
// null when neither exists, and callers have to handle that.
const kinrova::ValueArray* DefaultsFor(const AnimationEvaluationConstant& constant,
                                       const AnimationEvaluationInput& input)
{
    return input.replacementValues != nullptr ? input.replacementValues : constant.defaultValues;
}

// The map holds raw pointers into the clip's arrays, so it is good only while that set entry stays
// in place and its arrays are not resized.
kinrova::ValueArrayCurveMap CurveMapOf(const AnimationSetClip& clip)
{
    return kinrova::ValueArrayCurveMap{clip.positions.data(),   clip.rotations.data(), clip.eulers.data(),
                                       clip.eulerOrders.data(), clip.scales.data(),    clip.floats.data(),
                                       clip.objects.data()};
}

// The temporaries of one evaluation: one output, made for the constant.
class TemporaryOutput
{
public:
    // Get() returns null when the output is not wanted, when the constant has no values or when
    // creation fails, so callers check it. The allocator is kept by reference and must be declared
    // before this object, so that it is still alive when the destructor hands the output back.
    TemporaryOutput(const AnimationEvaluationConstant& constant, kinrova::memory::Allocator& allocator,
                    bool wanted = true)
        : m_Allocator(allocator)
    {
        if (wanted && constant.values != nullptr)
            m_Output =
                kinrova::CreateAnimationNodeOutput(*constant.values, constant.rootMotion, constant.humanoid,
                                                   constant.secondHumanPose, allocator);
    }
    ~TemporaryOutput() { kinrova::DestroyAnimationNodeOutput(m_Output, m_Allocator); }
    // The object owns its output; a copy would destroy the same output a second time.
    TemporaryOutput(const TemporaryOutput&) = delete;
    TemporaryOutput& operator=(const TemporaryOutput&) = delete;
    AnimationNodeOutput* Get() const { return m_Output; }

private:
    kinrova::memory::Allocator& m_Allocator;
    AnimationNodeOutput* m_Output = nullptr;
};
} // namespace

// ---- output helpers

void ClearAnimationOutput(const AnimationEvaluationConstant& constant, AnimationNodeOutput& output)
{
    // Only the mask is cleared, the values keep their old contents. A slot whose mask bit is off
    // therefore holds stale data until a blend or FinishAnimationOutput fills it.
    if (output.valueMask != nullptr)
        kinrova::ValueArrayMaskClear(*output.valueMask);
    ResetMotionAndPoses(constant, output);
}

// Runs once on the root's result. A second call on the same output would divide the motion by the
// frame time again.
void FinishAnimationOutput(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                           AnimationNodeOutput& output)
{
    if (output.valueMask != nullptr && output.values != nullptr && constant.defaultValues != nullptr)
    {
        // The mask marks written slots, while the copy has to reach the others, so it is flipped
        // for the copy and flipped back. With a mask of 1,0,1 the copy sees 0,1,0 and only the
        // middle slot takes its default.
        kinrova::ValueArrayMaskInvert(*output.valueMask);
        kinrova::ValueArrayMaskedCopy(*constant.defaultValues, *output.values, *output.valueMask);
        // The mask goes on marking what the graph wrote.
        kinrova::ValueArrayMaskInvert(*output.valueMask);
    }
    if (!(constant.rootMotion || constant.humanoid) || output.motionOutput == nullptr ||
        input.time == nullptr)
        return;
    kinrova::ClipMotionOutput& motion = *output.motionOutput;
    const float dt = input.time->deltaTime;
    motion.elapsedTime = dt;
    // With this flag set the velocities are left as the graph produced them; the same flag is
    // passed to the clip evaluation as part of its request.
    if (input.time->velocities)
        return;
    // The motion holds the movement of one frame here, and dividing by the frame time makes it a
    // rate: 0.1 over 0.02 seconds becomes 5 per second. A frame of zero length gets zero
    // velocities, because the division would give infinities or NaN.
    if (dt != 0.0f)
    {
        motion.velocity = motion.velocity * kinrova::math::Splat(1.0f / dt);
        motion.angularVelocity = motion.angularVelocity * kinrova::math::Splat(1.0f / dt);
    }
    else
    {
        motion.velocity = kinrova::math::Zero4();
        motion.angularVelocity = kinrova::math::Zero4();
    }
}

// ---- the base

void AnimationPlayable::ReleaseManagedHandle()
{
    // Lowering the flag makes the next AllocateMemory build its buffers anew. Overrides that test
    // IsMemoryReady to decide what to free must do so before calling this.
    SetMemoryReady(false);
    Playable::ReleaseManagedHandle();
}

bool AnimationPlayable::SetInput(Playable* playable, int32_t index)
{
    if (!Playable::SetInput(playable, index))
        return false;
    // Raised only when the base accepted the input. It stays up until CaptureOutput or one of the
    // connect helpers lowers it.
    m_InputsChanged = true;
    return true;
}

// The one way the tree walks reach an input. It gives null for an index out of range, an empty
// slot, or a playable that is not an animation node, so callers can loop over every slot and skip
// nulls.
AnimationPlayable* AnimationPlayable::AnimationInputAt(int index) const
{
    if (index < 0 || index >= InputCount())
        return nullptr;
    Playable* input = InputAt(index).playable;
    // The player marker is a special pointer value that stands in a slot, so it has to be ruled
    // out before a method is called through the pointer.
    if (input == nullptr || input == kPlayerMarker)
        return nullptr;
    return input->AsAnimationPlayable();
}

void AnimationPlayable::AllocateMemory(const AnimationMemoryContext& context)
{
    (void)context;
    SetMemoryReady(true);
}

// A plain node passes the same output to its inputs in turn and ignores their weights. Where two
// inputs write the same slot, the later one wins. Nodes that need blending override this.
void AnimationPlayable::Evaluate(const AnimationEvaluationConstant& constant,
                                 const AnimationEvaluationInput& input, AnimationNodeOutput& output)
{
    for (int i = 0; i < InputCount(); ++i)
        if (AnimationPlayable* node = AnimationInputAt(i))
            node->Evaluate(constant, input, output);
}

void AnimationPlayable::CollectClips(dynamic_array<Object*>& clips)
{
    for (int i = 0; i < InputCount(); ++i)
        if (AnimationPlayable* node = AnimationInputAt(i))
            node->CollectClips(clips);
}

void AnimationPlayable::CaptureOutput(const AnimationEvaluationConstant& constant,
                                      const AnimationNodeOutput& output)
{
    // Lowering the flag during this walk means HasInputsChanged reports the changes made since the
    // last capture pass. Overrides have to call this base version, or the flag stays up and the
    // inputs are not visited.
    m_InputsChanged = false;
    for (int i = 0; i < InputCount(); ++i)
        if (AnimationPlayable* node = AnimationInputAt(i))
            node->CaptureOutput(constant, output);
}

void AnimationPlayable::CollectEventClips(dynamic_array<AnimationEventClip>& clips, float weight)
{
    // Weights multiply on the way down, so a clip receives its share of the whole result: a 0.4
    // input below a 0.5 input is collected with 0.2.
    for (int i = 0; i < InputCount(); ++i)
        if (AnimationPlayable* node = AnimationInputAt(i))
            node->CollectEventClips(clips, weight * InputAt(i).weight);
}

void AnimationPlayable::CollectControllerPlayables(dynamic_array<AnimatorControllerPlayable*>& controllers)
{
    for (int i = 0; i < InputCount(); ++i)
        if (AnimationPlayable* node = AnimationInputAt(i))
            node->CollectControllerPlayables(controllers);
}

void AnimationPlayable::CreateStateMachineBehaviours(Object* animator)
{
    for (int i = 0; i < InputCount(); ++i)
        if (AnimationPlayable* node = AnimationInputAt(i))
            node->CreateStateMachineBehaviours(animator);
}

void AnimationPlayable::DestroyStateMachineBehaviours()
{
    for (int i = 0; i < InputCount(); ++i)
        if (AnimationPlayable* node = AnimationInputAt(i))
            node->DestroyStateMachineBehaviours();
}

// The base only forwards the call. A node with buffers of its own has to override it to free them
// and lower its ready flag.
void AnimationPlayable::ReleaseMemory()
{
    for (int i = 0; i < InputCount(); ++i)
        if (AnimationPlayable* node = AnimationInputAt(i))
            node->ReleaseMemory();
}

bool AnimationPlayable::HasInputsChanged() const
{
    if (m_InputsChanged)
        return true;
    for (int i = 0; i < InputCount(); ++i)
        if (const AnimationPlayable* node = AnimationInputAt(i); node != nullptr && node->HasInputsChanged())
            return true;
    return false;
}

// Inputs go first, because the input list is gone once the node itself is destroyed. A node must
// hang below a single parent here: reached by a second path, it would be destroyed twice.
void AnimationPlayable::DestroyTree(kinrova::memory::Allocator& allocator)
{
    for (int i = 0; i < InputCount(); ++i)
        if (AnimationPlayable* node = AnimationInputAt(i))
            node->DestroyTree(allocator);
    DestroySelf(allocator);
}

void AnimationPlayable::DestroySelf(kinrova::memory::Allocator& allocator)
{
    // The memory came from an allocator, so the destructor is run by hand and before the memory is
    // given back; derived destructors still free their buffers at this point. The caller passes
    // the allocator that made the node and must not touch the node afterwards.
    this->~AnimationPlayable();
    allocator.Deallocate(this);
}

// ---- graph helpers

bool ConnectAnimationPlayables(AnimationPlayable* source, AnimationPlayable* target,
                               int32_t sourceOutputIndex, int32_t targetInputIndex)
{
    // Both ends have their change flags lowered whether or not the link was made, so a link made
    // through this helper is not reported by HasInputsChanged. Changes that were pending on these
    // two nodes are forgotten as well.
    const bool connected = Playable::Connect(source, target, sourceOutputIndex, targetInputIndex);
    if (source != nullptr)
        source->ClearInputsChanged();
    if (target != nullptr)
        target->ClearInputsChanged();
    return connected;
}

void DisconnectAnimationPlayable(AnimationPlayable* target, int32_t inputIndex)
{
    if (target == nullptr)
        return;
    // The source has to be read before the link is cut, since the slot no longer leads to it
    // afterwards.
    AnimationPlayable* source = target->AnimationInputAt(inputIndex);
    Playable::Disconnect(target, inputIndex);
    target->ClearInputsChanged();
    if (source != nullptr)
        source->ClearInputsChanged();
}

// Depth first: the inputs release their handles while the parent still lists them, then the parent
// releases its own.
void ReleaseAnimationHandles(AnimationPlayable* root)
{
    if (root == nullptr)
        return;
    for (int i = 0; i < root->InputCount(); ++i)
        ReleaseAnimationHandles(root->AnimationInputAt(i));
    root->ReleaseManagedHandle();
}

void AllocateAnimationMemory(AnimationPlayable* root, const AnimationMemoryContext& context)
{
    if (root == nullptr)
        return;
    // The walk over the inputs is done here, so an AllocateMemory override prepares its own node
    // only and must not recurse.
    root->AllocateMemory(context);
    for (int i = 0; i < root->InputCount(); ++i)
        AllocateAnimationMemory(root->AnimationInputAt(i), context);
}

// ---- the clip node

AnimationClipPlayable::~AnimationClipPlayable()
{
    FreeSampleMemory();
}

// Reached from the destructor, from both release paths and from a half-failed allocation, so
// either buffer may be null. Clearing the pointers makes a repeated call harmless, and a null
// constant sends Evaluate down its path without a clip.
void AnimationClipPlayable::FreeSampleMemory()
{
    kinrova::memory::Allocator& allocator = NodeAllocator();
    kinrova::DestroyClipSampleMemory(m_SampleMemory, allocator);
    kinrova::DestroyClipValueBuffer(m_Samples, allocator);
    m_SampleMemory = nullptr;
    m_Samples = nullptr;
    m_SetClip = nullptr;
    m_Constant.store(nullptr, std::memory_order_release);
}

void AnimationClipPlayable::PrepareFrame(const DirectorFrameData& frameData)
{
    // The frame id keeps a frame that is prepared twice from advancing the time twice. At speed 2,
    // a frame from 1.0 to 1.5 seconds moves the clip by 1.0. The difference is taken in double
    // before narrowing, so a long-running player clock does not cost precision.
    if (GetPlayState() == 1 && frameData.frameId != m_LastFrameId)
    {
        m_PreviousTime = m_Time;
        m_Time += m_PlaybackSpeed * float(frameData.time - frameData.previousTime);
        m_LastFrameId = frameData.frameId;
        // This value has neither of the two low bits that CollectEventClips tests, so an enter or
        // exit message from an earlier frame ends here. The start step below must come after it,
        // because it sets the enter bit again.
        m_MessageSet = 128;
    }
    // The clip counts as started on the first call whose frame has a nonzero length, and as
    // running from the next call on. Until then CollectEventClips yields no record for this node.
    if (m_StartState == kStartedThisFrame)
        m_StartState = kRunning;
    else if (m_StartState == kNotStarted && frameData.time - frameData.previousTime != 0.0)
    {
        m_MessageSet = 1;
        m_StartState = kStartedThisFrame;
    }
}

void AnimationClipPlayable::SetTime(double time)
{
    // The old time becomes the previous time, so the interval covers the jump. If the node is
    // playing, the next new frame in PrepareFrame starts its interval from the time set here, and
    // the jump is no longer seen.
    m_PreviousTime = m_Time;
    m_Time = float(time);
}

void AnimationClipPlayable::ReleaseManagedHandle()
{
    // Tested before the base call, which lowers the flag.
    if (IsMemoryReady())
        FreeSampleMemory();
    AnimationPlayable::ReleaseManagedHandle();
}

void AnimationClipPlayable::ReleaseMemory()
{
    if (IsMemoryReady())
        FreeSampleMemory();
    SetMemoryReady(false);
}

// Looks the clip up in the set by pointer and builds buffers for the first entry with usable
// curves. The node is marked ready even when no entry matches or an allocation fails; Evaluate
// then treats it as having no clip, and the search is not repeated until the memory is released.
void AnimationClipPlayable::AllocateMemory(const AnimationMemoryContext& context)
{
    if (IsMemoryReady())
        return;
    Object* clip = m_Clip.load(std::memory_order_acquire);
    if (clip != nullptr && context.clips != nullptr)
        for (const AnimationSetClip& entry : context.clips->clips)
        {
            if (entry.clip != clip || entry.constant == nullptr || entry.constant->curves.IsNull())
                continue;
            // The stored count may be smaller than the number of curves, and a negative one counts
            // as zero. It limits the sampling memory only.
            const uint32_t count = context.storedSampleCounts ? uint32_t(std::max(entry.sampleCount, 0))
                                                              : kinrova::GetClipCurveCount(*entry.constant);
            kinrova::memory::Allocator& allocator = NodeAllocator();
            m_SampleMemory = kinrova::CreateClipSampleMemory(*entry.constant->curves, count, allocator);
            // Slots may name curves past the sampled ones (constants kept at
            // bind): the buffer holds every curve so no read leaves it.
            m_Samples = kinrova::CreateClipValueBuffer(*entry.constant->curves, allocator);
            if (m_SampleMemory == nullptr || m_Samples == nullptr)
            {
                FreeSampleMemory();
                break;
            }
            // This points into the set's own array, so the set must outlive the node's memory and
            // must not be rebuilt while the node is ready.
            m_SetClip = &entry;
            // Published last and with release order, so a thread that acquires the constant also
            // sees the buffers and the set entry written before it.
            m_Constant.store(entry.constant, std::memory_order_release);
            break;
        }
    SetMemoryReady(true);
}

void AnimationClipPlayable::CollectClips(dynamic_array<Object*>& clips)
{
    clips.push_back(GetAsset());
    AnimationPlayable::CollectClips(clips);
}

void AnimationClipPlayable::Evaluate(const AnimationEvaluationConstant& constant,
                                     const AnimationEvaluationInput& input, AnimationNodeOutput& output)
{
    const kinrova::ClipMotionConstant* clip = GetClipConstant();
    if (clip == nullptr || m_SetClip == nullptr || output.values == nullptr || output.valueMask == nullptr)
    {
        if (output.valueMask != nullptr)
        {
            // Without a clip the node either claims nothing, leaving the slots to whoever fills
            // defaults later, or copies the defaults and marks every slot as written. The second
            // way is needed for replacement values, because FinishAnimationOutput knows only the
            // constant's defaults.
            const kinrova::ValueArray* defaults = DefaultsFor(constant, input);
            if (m_KeepUnanimated || defaults == nullptr || output.values == nullptr)
                kinrova::ValueArrayMaskClear(*output.valueMask);
            else
            {
                kinrova::ValueArrayMaskFill(*output.valueMask, 1);
                kinrova::ValueArrayCopy(*defaults, *output.values);
            }
        }
        ResetMotionAndPoses(constant, output);
        return;
    }

    const float length = clip->windowEnd - clip->windowStart;
    const AnimationFrameTime noTime;
    const AnimationFrameTime& frame = input.time != nullptr ? *input.time : noTime;
    // Clip times are kept in seconds and passed on as fractions of the window: with a window from
    // 1 to 3, a time of 0.5 becomes 0.25. An empty window gives 0 instead of a division by zero.
    const kinrova::ClipTimeInput timeInput{length != 0.0f ? m_Time / length : 0.0f,
                                           length != 0.0f ? m_PreviousTime / length : 0.0f,
                                           std::clamp(frame.targetIndex, 0, 5),
                                           frame.targetTime,
                                           m_ClipSpeed,
                                           m_Mirror,
                                           m_CycleOffset};
    const kinrova::ValueArrayCurveMap map = CurveMapOf(*m_SetClip);
    const float* gravityWeight = nullptr;
    // The index picks a float slot and the slot names a curve, which is negative when the clip
    // does not animate it. A pointer into the sample buffer is passed, not a number, because this
    // frame's samples have not been taken yet.
    if (constant.gravityWeightIndex >= 0 && uint64_t(constant.gravityWeightIndex) < m_SetClip->floats.size())
        if (const int16_t curve = m_SetClip->floats[uint64_t(constant.gravityWeightIndex)]; curve >= 0)
            gravityWeight = &m_Samples->values[curve];
    const bool humanoid = constant.humanoid && output.humanPoses[0] != nullptr;
    const bool avatarHasRoot = constant.avatar != nullptr && constant.avatar->m_RootMotionBoneIndex != -1;
    const kinrova::ClipEvaluationRequest request{humanoid,
                                                 constant.rootMotion && output.motionOutput != nullptr,
                                                 input.additiveReference,
                                                 frame.velocities,
                                                 avatarHasRoot,
                                                 gravityWeight};
    // The evaluation takes its motion by reference, so an output without motion gets a throwaway
    // one.
    kinrova::ClipMotionOutput scratchMotion;
    kinrova::ClipMotionOutput& motion = output.motionOutput != nullptr ? *output.motionOutput : scratchMotion;
    kinrova::EvaluateClipMotion(*clip, timeInput, request, *m_SampleMemory, *m_Samples, motion,
                                humanoid ? output.humanPoses[0] : nullptr,
                                humanoid ? output.humanPoses[1] : nullptr);

    const kinrova::ValueArray* replacement = input.replacementValues;
    const kinrova::ValueArray* defaults =
        m_KeepUnanimated || replacement == nullptr ? constant.defaultValues : replacement;
    // With no defaults at all the output serves as its own source, so slots the clip does not
    // animate keep what they held.
    if (defaults == nullptr)
        defaults = output.values;
    kinrova::ValueArrayFromClipCurves(*defaults, m_Samples->values, map, *output.values, *output.valueMask,
                                      m_KeepUnanimated ? 0 : 1, kinrova::ValueObjectTable{});
    if (constant.values != nullptr)
    {
        // Recomputed with the same offsets and speed that went into the time input, so the
        // adjustment works at the same point of the clip as the samples.
        const kinrova::ClipSampleTime sampleTime = kinrova::ComputeClipSampleTime(
            clip->looping, timeInput.time < 0, timeInput.time, clip->windowStart, clip->windowEnd,
            clip->phaseOffset + m_CycleOffset, m_ClipSpeed);
        kinrova::memory::KinrovaAllocator temporary(kMemTempAlloc);
        kinrova::AdjustClipValues(*clip, *constant.values, map, *output.valueMask, sampleTime.normalizedTime,
                                  input.additiveReference, *output.values, temporary);
    }
}

void AnimationClipPlayable::CollectEventClips(dynamic_array<AnimationEventClip>& clips, float weight)
{
    Object* clip = GetAsset();
    const kinrova::ClipMotionConstant* constant = GetClipConstant();
    const AnimationClipEventSource* events = m_EventSource.load(std::memory_order_acquire);
    const bool enter = (m_MessageSet & 1) != 0;
    const bool exit = (m_MessageSet & 2) != 0;
    // Enter and exit messages let a clip through even at zero weight, so a clip that is just
    // fading in or already faded out can still report its events.
    if (m_StartState != kNotStarted && events != nullptr && !events->GetEvents().empty() &&
        (weight > 0 || enter || exit))
    {
        AnimationEventClip record;
        record.clip = clip;
        record.constant = constant;
        // Falls back to 1 without a constant or with an empty window, which keeps the divisions
        // below defined and, without a constant, passes the times through unchanged.
        float length = constant != nullptr ? constant->windowEnd - constant->windowStart : 1.0f;
        if (length == 0.0f)
            length = 1.0f;
        auto toClipTime = [&](float normalized)
        {
            if (constant == nullptr)
                return normalized * length;
            return kinrova::ComputeClipSampleTime(constant->looping, normalized < 0, normalized,
                                                  constant->windowStart, constant->windowEnd,
                                                  constant->phaseOffset + m_CycleOffset, m_ClipSpeed)
                .clipTime;
        };
        record.time = toClipTime(m_Time / length);
        record.previousTime = toClipTime(m_PreviousTime / length);
        if (enter)
        {
            // An event placed exactly at either end fires on entry.
            if (record.time == 0.0f || record.previousTime == 0.0f)
                record.previousTime = -1e-6f;
            else if (record.time == 1.0f || record.previousTime == 1.0f)
                record.previousTime = 1.000001f;
        }
        else if (exit && constant != nullptr && constant->looping && m_StateMachineMemory != nullptr)
        {
            const kinrova::StateMachineMemory& machine = *m_StateMachineMemory;
            // Finds the clip time at which the transition ends. A start at the end of a loop wraps
            // to 0 and is moved up by one length. With a start at 1.5, a length of 2 and a
            // relative duration of 0.1, the point is 1.7; a fixed duration is added as it is.
            float exitPoint = toClipTime(machine.m_TransitionStartTime);
            if (exitPoint == 0.0f && machine.m_TransitionStartTime != 0.0f)
                exitPoint += length;
            exitPoint += machine.m_FixedTransition ? machine.m_TransitionDuration
                                                   : machine.m_TransitionDuration * length;
            // An end point inside the window becomes the end of the event interval, and the
            // previous time is capped so that the interval does not run backwards. An end point
            // beyond the window leaves both times alone.
            if (constant->windowEnd >= exitPoint)
            {
                record.time = exitPoint;
                record.previousTime = std::min(record.previousTime, exitPoint);
            }
        }
        record.stateInfo = m_StateInfo;
        record.clipInfo = AnimatorClipInfo{clip != nullptr ? clip->GetInstanceID() : 0, weight};
        record.speed = m_ClipSpeed * m_StateInfo.speedMultiplier;
        clips.push_back(record);
    }
    AnimationPlayable::CollectEventClips(clips, weight);
}

// ---- the mixer

void AnimationMixerPlayable::Evaluate(const AnimationEvaluationConstant& constant,
                                      const AnimationEvaluationInput& input, AnimationNodeOutput& output)
{
    struct Weighted
    {
        AnimationPlayable* node;
        float weight;
    };
    dynamic_array<Weighted> weighted(kMemTempAlloc);
    // Empty slots and weights that are zero, negative or NaN are dropped here, so the sum further
    // down is positive.
    for (int i = 0; i < InputCount(); ++i)
        if (AnimationPlayable* node = AnimationInputAt(i); node != nullptr && InputAt(i).weight > 0.0f)
            weighted.push_back(Weighted{node, InputAt(i).weight});
    if (weighted.empty())
    {
        ClearAnimationOutput(constant, output);
        return;
    }
    // A single input at full weight writes straight to the output and saves the scratch buffers. A
    // single input at 0.5 still takes the long way, because its partial weight matters when the
    // defaults are completed.
    if (weighted.size() == 1 && weighted[0].weight == 1.0f)
    {
        weighted[0].node->Evaluate(constant, input, output);
        return;
    }
    if (constant.values == nullptr || output.values == nullptr || output.valueMask == nullptr)
        return;

    kinrova::ValueArrayMaskClear(*output.valueMask);
    const kinrova::MotionParts parts = PartsOf(constant, input.defaultHumanMask);
    const bool motion = (constant.rootMotion || constant.humanoid) && output.motionOutput != nullptr;
    if (motion)
        kinrova::ClearMotionOutputForBlend(*output.motionOutput);
    if (constant.humanoid)
        for (kinrova::HumanPose* pose : output.humanPoses)
            if (pose != nullptr)
                kinrova::ClearHumanPoseForBlend(*pose);

    kinrova::memory::KinrovaAllocator temporary(kMemTempAlloc);
    kinrova::ValueArrayWeight* weights = kinrova::CreateValueArrayWeight(*constant.values, temporary);
    TemporaryOutput scratch(constant, temporary);
    if (weights == nullptr || scratch.Get() == nullptr)
    {
        kinrova::DestroyValueArrayWeight(weights, temporary);
        return;
    }
    AnimationNodeOutput& each = *scratch.Get();
    float sum = 0;
    for (const Weighted& entry : weighted)
    {
        // One scratch output serves all inputs, so it is cleared each time; otherwise the mask,
        // motion and poses of the previous input would be counted again for this one.
        ClearAnimationOutput(constant, each);
        entry.node->Evaluate(constant, input, each);
        kinrova::ValueArrayWeightedAccumulate(*output.values, *weights, *output.valueMask, *each.values,
                                              *each.valueMask, entry.weight);
        if (motion && each.motionOutput != nullptr)
            kinrova::AccumulateMotionOutput(*output.motionOutput, *each.motionOutput, parts, entry.weight);
        if (constant.humanoid)
            for (int p = 0; p < 2; ++p)
                if (output.humanPoses[p] != nullptr && each.humanPoses[p] != nullptr)
                    kinrova::AccumulateHumanPose(*output.humanPoses[p], *each.humanPoses[p], entry.weight);
        // Motion and poses are normalized by this one total, for example 2 for weights 0.5 and
        // 1.5. Values cannot use it, since an input may leave some slots unwritten; their weights
        // are gathered per slot in the weights array.
        sum += entry.weight;
    }
    kinrova::ValueArrayCompleteWithDefaults(*output.values, *output.valueMask, *weights,
                                            constant.defaultValues);
    if (motion)
        kinrova::NormalizeMotionOutput(*output.motionOutput, parts, sum);
    if (constant.humanoid)
        for (kinrova::HumanPose* pose : output.humanPoses)
            if (pose != nullptr)
                kinrova::FinishHumanPoseBlend(*pose, sum);
    kinrova::DestroyValueArrayWeight(weights, temporary);
}

// ---- the layer mixer

AnimationLayerMixerPlayable::~AnimationLayerMixerPlayable()
{
    FreeLayerOutputs();
}

void AnimationLayerMixerPlayable::FreeLayerOutputs()
{
    for (AnimationNodeOutput* output : m_LayerOutputs)
        kinrova::DestroyAnimationNodeOutput(output, NodeAllocator());
    m_LayerOutputs.clear();
    m_LayerOutputConstant = nullptr;
}

void AnimationLayerMixerPlayable::ReleaseManagedHandle()
{
    FreeLayerOutputs();
    AnimationPlayable::ReleaseManagedHandle();
}

bool AnimationLayerMixerPlayable::SetInput(Playable* playable, int32_t index)
{
    if (!AnimationPlayable::SetInput(playable, index))
        return false;
    // Keeps one layer record per input slot. Evaluate indexes the layers by input number without a
    // check and relies on this.
    m_Layers.resize_initialized(uint64_t(InputCount()), AnimationLayer{});
    return true;
}

// All or nothing: if one output cannot be made, the others are freed and the constant stays null,
// so Evaluate falls back to its shared temporary output.
void AnimationLayerMixerPlayable::MakeLayerOutputs(const AnimationEvaluationConstant& constant)
{
    FreeLayerOutputs();
    if (constant.values == nullptr)
        return;
    for (int i = 0; i < InputCount(); ++i)
    {
        AnimationNodeOutput* output =
            kinrova::CreateAnimationNodeOutput(*constant.values, constant.rootMotion, constant.humanoid,
                                               constant.secondHumanPose, NodeAllocator());
        if (output == nullptr)
        {
            FreeLayerOutputs();
            return;
        }
        // The values of layer 0 are read as replacement values before anything has been evaluated
        // into them, so they must start as valid defaults.
        if (constant.defaultValues != nullptr)
            kinrova::ValueArrayCopy(*constant.defaultValues, *output->values);
        m_LayerOutputs.push_back(output);
    }
    m_LayerOutputConstant = constant.values;
}

void AnimationLayerMixerPlayable::AllocateMemory(const AnimationMemoryContext& context)
{
    // Kept outputs are rebuilt after a release, when the number of inputs changes or when the
    // constant has a different value layout.
    if (m_KeepLayerOutputs && context.constant != nullptr &&
        (!IsMemoryReady() || m_LayerOutputs.size() != uint64_t(InputCount()) ||
         m_LayerOutputConstant != context.constant->values))
        MakeLayerOutputs(*context.constant);
    SetMemoryReady(true);
}

void AnimationLayerMixerPlayable::Evaluate(const AnimationEvaluationConstant& constant,
                                           const AnimationEvaluationInput& input, AnimationNodeOutput& output)
{
    const bool kept = m_KeepLayerOutputs && m_LayerOutputs.size() == uint64_t(InputCount()) &&
                      m_LayerOutputConstant == constant.values && !m_LayerOutputs.empty();
    auto layerInput = [&](int i)
    {
        AnimationEvaluationInput copy = input;
        const AnimationLayer& layer = m_Layers[uint64_t(i)];
        copy.additiveReference = layer.additive;
        if (layer.humanMask != nullptr)
            copy.defaultHumanMask = *layer.humanMask;
        // Kept outputs let slots that a clip does not animate take the last result of layer 0
        // instead of the constant's defaults. For layer 0 of several, this is the very array it
        // writes, and it still holds the previous frame because clearing resets only the mask.
        // Replacement values from a parent are dropped here.
        copy.replacementValues = kept ? m_LayerOutputs[0]->values : nullptr;
        return copy;
    };

    if (InputCount() == 1)
    {
        // One layer stands alone: its weight means nothing.
        AnimationPlayable* node = AnimationInputAt(0);
        if (node == nullptr)
        {
            ClearAnimationOutput(constant, output);
            return;
        }
        const AnimationEvaluationInput copy = layerInput(0);
        node->Evaluate(constant, copy, output);
        const AnimationLayer& layer = m_Layers[0];
        if (layer.valueMask != nullptr && output.valueMask != nullptr)
            kinrova::ValueArrayMaskAnd(*output.valueMask, *layer.valueMask);
        if (constant.humanoid && output.humanPoses[0] != nullptr)
            kinrova::ApplyHumanPoseMask(*output.humanPoses[0], copy.defaultHumanMask);
        // The layer wrote straight to the shared result, so it is copied back to serve as next
        // frame's replacement values. The full mask is used because the layer's human mask has
        // already been applied to the first pose.
        if (kept)
            kinrova::CopyAnimationNodeOutput(output, *m_LayerOutputs[0], constant.rootMotion,
                                             constant.humanoid, kinrova::FullHumanPoseMask());
        return;
    }
    if (output.valueMask == nullptr || output.values == nullptr || constant.defaultValues == nullptr)
        return;

    // During the loop a set bit means that no layer has written the slot yet, the opposite of the
    // usual meaning. The inversion at the end of the method restores it, so the two steps belong
    // together.
    kinrova::ValueArrayMaskFill(*output.valueMask, 1);
    ResetMotionAndPoses(constant, output);
    // Kept layer outputs leave the shared one unused: it is made only without
    // them, on the thread's own stack (a node's allocator takes a lock the
    // other workers' animators wait on).
    kinrova::memory::KinrovaAllocator temporary(kMemTempAlloc);
    TemporaryOutput shared(constant, temporary, !kept);
    const kinrova::Human* human =
        constant.avatar != nullptr && constant.avatar->HasHuman() ? constant.avatar->m_Human.Get() : nullptr;
    for (int i = 0; i < InputCount(); ++i)
    {
        const float w = InputAt(i).weight;
        AnimationPlayable* node = AnimationInputAt(i);
        // Written as a negated comparison so that a NaN weight is skipped too.
        if (node == nullptr || !(w > 0.0f))
            continue;
        AnimationNodeOutput* layerOutput = kept ? m_LayerOutputs[uint64_t(i)] : shared.Get();
        if (layerOutput == nullptr)
            continue;
        const AnimationLayer& layer = m_Layers[uint64_t(i)];
        const AnimationEvaluationInput copy = layerInput(i);
        ClearAnimationOutput(constant, *layerOutput);
        node->Evaluate(constant, copy, *layerOutput);
        if (layer.valueMask != nullptr)
            kinrova::ValueArrayMaskAnd(*layerOutput->valueMask, *layer.valueMask);
        kinrova::ValueArrayLayerBlend(*constant.defaultValues, *layerOutput->values, *layerOutput->valueMask,
                                      layer.additive, *output.values, *output.valueMask, w);
        // Additive layers add nothing to the motion. Other layers pull it toward their own by
        // weight, in input order, so a later layer at weight 1 replaces the parts it covers.
        if (!layer.additive && (constant.rootMotion || constant.humanoid) && output.motionOutput != nullptr &&
            layerOutput->motionOutput != nullptr)
        {
            const kinrova::MotionParts parts{constant.rootMotion && layer.rootMotionFromLayer,
                                             constant.humanoid, copy.defaultHumanMask};
            kinrova::LerpMotionOutput(*output.motionOutput, *layerOutput->motionOutput, parts, w);
        }
        if (constant.humanoid && output.humanPoses[0] != nullptr && layerOutput->humanPoses[0] != nullptr)
        {
            kinrova::HumanPoseMask mask = copy.defaultHumanMask;
            // A hand takes part only if the layer's mask asks for it and the avatar's human has
            // that hand; without a human both bits are cleared. Only this local copy changes.
            mask.Set(kinrova::kMaskLeftHandBit,
                     mask.Test(kinrova::kMaskLeftHandBit) && human != nullptr && human->hasLeftHand);
            mask.Set(kinrova::kMaskRightHandBit,
                     mask.Test(kinrova::kMaskRightHandBit) && human != nullptr && human->hasRightHand);
            for (int p = 0; p < 2; ++p)
            {
                if (output.humanPoses[p] == nullptr || layerOutput->humanPoses[p] == nullptr)
                    continue;
                // The second pose is blended only by layers whose mask includes the root.
                if (p == 1 && !mask.Test(kinrova::kMaskRootBit))
                    continue;
                if (layer.additive)
                    kinrova::AddHumanPoseLayer(*output.humanPoses[p], *layerOutput->humanPoses[p], mask, w);
                else
                    kinrova::BlendHumanPoseLayer(*output.humanPoses[p], *layerOutput->humanPoses[p], mask, w);
            }
        }
    }
    kinrova::ValueArrayMaskInvert(*output.valueMask);
}

// ---- the pose node

AnimationPosePlayable::~AnimationPosePlayable()
{
    FreeCapture();
}

void AnimationPosePlayable::FreeCapture()
{
    kinrova::DestroyAnimationNodeOutput(m_Captured, NodeAllocator());
    m_Captured = nullptr;
    m_CapturedConstant = nullptr;
}

void AnimationPosePlayable::ReleaseManagedHandle()
{
    FreeCapture();
    AnimationPlayable::ReleaseManagedHandle();
}

void AnimationPosePlayable::AllocateMemory(const AnimationMemoryContext& context)
{
    if (m_Captured == nullptr && context.constant != nullptr && context.constant->values != nullptr)
    {
        const AnimationEvaluationConstant& constant = *context.constant;
        m_Captured =
            kinrova::CreateAnimationNodeOutput(*constant.values, constant.rootMotion, constant.humanoid,
                                               constant.secondHumanPose, NodeAllocator());
        // A fresh buffer starts with nothing marked as written, so evaluating before the first
        // capture adds no values.
        if (m_Captured != nullptr)
        {
            m_CapturedConstant = constant.values;
            kinrova::ValueArrayMaskClear(*m_Captured->valueMask);
            ResetMotionAndPoses(constant, *m_Captured);
        }
    }
    SetMemoryReady(true);
}

void AnimationPosePlayable::Evaluate(const AnimationEvaluationConstant& constant,
                                     const AnimationEvaluationInput& input, AnimationNodeOutput& output)
{
    // The buffer is laid out for the constant it was made with. On a mismatch the node yields a
    // cleared output, since a copy would mix two layouts.
    if (m_Captured == nullptr || m_CapturedConstant != constant.values)
    {
        ClearAnimationOutput(constant, output);
        return;
    }
    kinrova::CopyAnimationNodeOutput(*m_Captured, output, constant.rootMotion, constant.humanoid,
                                     input.defaultHumanMask);
}

void AnimationPosePlayable::CaptureOutput(const AnimationEvaluationConstant& constant,
                                          const AnimationNodeOutput& output)
{
    // One request captures one output. If there is no matching buffer yet, the request stays
    // pending for a later call. Everything is stored with the full mask, and the human mask is
    // applied on replay in Evaluate.
    if (m_CaptureRequested && m_Captured != nullptr && m_CapturedConstant == constant.values)
    {
        kinrova::CopyAnimationNodeOutput(output, *m_Captured, constant.rootMotion, constant.humanoid,
                                         kinrova::FullHumanPoseMask());
        m_CaptureRequested = false;
    }
    AnimationPlayable::CaptureOutput(constant, output);
}
