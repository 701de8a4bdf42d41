#pragma once

#include <cstdint>

#include "runtime/animation/AnimationPlayable.h"
#include "runtime/animation/RuntimeAnimatorController.h"
#include "runtime/animation/kinrova/controller/Controller.h"

// The animation node that runs a controller: its runtime records, the
// sub-graph its state machines drive (a layer mixer over one two-input mixer
// per layer, whose inputs are the current and the next state's nodes), its
// parameters and per-layer state information, and its state-machine
// behaviours.
class AnimatorControllerPlayable : public AnimationPlayable, public kinrova::StateMachineBehaviourSender
{
public:
    // Parameter access results, checked in this order.
    enum ParameterResult : int32_t
    {
        kParameterDone = 1,
        kParameterTypeMismatch = 2,
        kParameterMissing = 4,
        kParameterNotValid = 8,
        kParameterCurveDriven = 16,
    };
    enum StateSide
    {
        kCurrentState,
        kNextState,
        kExitState,
    };

    AnimatorControllerPlayable() = default;
    ~AnimatorControllerPlayable() override;

    void PrepareFrame(const DirectorFrameData& frameData) override;
    void ReleaseManagedHandle() override;
    void AllocateMemory(const AnimationMemoryContext& context) override;
    void Evaluate(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                  kinrova::AnimationNodeOutput& output) override;
    void CollectClips(dynamic_array<Object*>& clips) override;
    void CaptureOutput(const AnimationEvaluationConstant& constant,
                       const kinrova::AnimationNodeOutput& output) override;
    void CollectControllerPlayables(dynamic_array<AnimatorControllerPlayable*>& controllers) override;
    void CreateStateMachineBehaviours(Object* animator) override;
    void DestroyStateMachineBehaviours() override;
    void ReleaseMemory() override;
    Object* GetAsset() const override { return m_Controller; }
    void DestroySelf(kinrova::memory::Allocator& allocator) override;

    // ---- the state machine's sender
    bool ShouldContinue() override { return IsValid(); }
    bool HasBehaviours() override { return !m_Behaviours.empty(); }
    void SendStateMachineMessage(uint32_t message, uint32_t fullPathId) override;
    void BeginLayer(int32_t layer) override { m_EvaluatedLayer = layer; }

    void SetController(Object* controller);
    Object* GetController() const { return m_Controller; }
    bool IsValid() const { return m_Memory != nullptr; }
    // The controller frame by the animator's own step.
    void EvaluateExplicitly(float deltaTime);

    // ---- parameters by id
    int32_t GetFloat(uint32_t id, float& value) const;
    int32_t SetFloat(uint32_t id, float value);
    int32_t GetInteger(uint32_t id, int32_t& value) const;
    int32_t SetInteger(uint32_t id, int32_t value);
    int32_t GetBool(uint32_t id, bool& value) const;
    int32_t SetBool(uint32_t id, bool value);
    int32_t SetTrigger(uint32_t id) { return SetBool(id, true); }
    int32_t ResetTrigger(uint32_t id) { return SetBool(id, false); }

    // ---- layers and states
    int LayerCount() const;
    // Logs "Invalid Layer Index '%d'" when valid and out of range.
    bool ValidateLayerIndex(int index) const;
    bool IsInTransition(int layer) const;
    const kinrova::StateMachineMemory* GetLayerStateMachineMemory(int layer) const;
    // The output of the layer's state machine this frame (its messages).
    const kinrova::StateMachineOutput* GetLayerStateMachineOutput(int layer) const;
    bool GetStateInfo(int layer, StateSide side, AnimatorStateInfo& info) const;

    // ---- behaviours
    // The calls of the behaviours of a state (its full path hash in the
    // record) or state machine; true when one completed without exception.
    bool SendStateMessage(const AnimatorStateInfo& stateInfo, int32_t layer, uint32_t messageId);
    bool SendStateMachineMessage(uint32_t pathHash, int32_t layer, uint32_t messageId);
    const dynamic_array<int32_t>& GetBehaviourInstances() const { return m_Behaviours; }

    // ---- records
    // A recorded memory (a block the controller memory was written to)
    // replaces the live one's values; the node then waits for the animator
    // to evaluate it, and every state node goes so the state machines build
    // them again from the restored states. False, nothing changed, for a
    // block of another shape.
    bool RestoreMemory(const void* recorded);
    kinrova::ControllerMemory* GetMemory() const { return m_Memory; }
    kinrova::ControllerInput* GetInput() const { return m_Input; }
    const kinrova::ControllerConstant* GetConstant() const { return m_Constant; }
    AnimationLayerMixerPlayable* GetLayerMixer() const;
    // The mixer of a state machine's motion set (null when none).
    AnimationMixerPlayable* GetMotionSetMixer(uint32_t stateMachine, uint32_t motionSet) const;

private:
    struct SideNode
    {
        const kinrova::StateNode* record = nullptr;
        AnimationPlayable* node = nullptr;
    };
    struct MotionSetRecord
    {
        AnimationMixerPlayable* mixer = nullptr;
        SideNode sides[2];
    };
    struct StateMachineRecord
    {
        MotionSetRecord* motionSets = nullptr;
        uint32_t motionSetCount = 0;
    };

    const AnimatorControllerData* Data() const;
    void Rebind();
    void FreeRecords();
    void BuildSubGraph();
    void DestroyInputs();
    void RunController(float deltaTime);
    void SyncStateNodes();
    AnimationPlayable* BuildStateNodePlayable(const kinrova::StateNode& record, uint32_t stateMachine);
    void UpdateStateNodePlayable(AnimationPlayable& node, const kinrova::StateNode& record,
                                 uint32_t stateMachine);
    // What the director's walk reads of a state node's clips: their clip
    // objects and weights.
    void UpdateStateNodeClips(AnimationPlayable& node, const kinrova::StateNode& record);
    // The rest of what a state node's clips take from the state machines:
    // times, playback and state.
    void UpdateStateNodeValues(AnimationPlayable& node, const kinrova::StateNode& record,
                               uint32_t stateMachine);
    void ApplyPendingStateNodeValues();
    void ApplyLayerWeights();
    const kinrova::ValueConstant* FindParameter(uint32_t id, int32_t& index) const;
    bool CallBehaviours(uint32_t key, int32_t layer, uint32_t messageId, const AnimatorStateInfo* stateInfo,
                        uint32_t pathHash);

    Object* m_Controller = nullptr;
    const AnimatorControllerData* m_Data = nullptr;
    AnimationLayerMixerPlayable* m_LayerMixer = nullptr;
    const kinrova::ControllerConstant* m_Constant = nullptr;
    kinrova::ControllerInput* m_Input = nullptr;
    kinrova::ControllerMemory* m_Memory = nullptr;
    kinrova::ControllerWorkspace* m_Workspace = nullptr;
    dynamic_array<int32_t> m_Behaviours = dynamic_array<int32_t>(kMemAnimation);
    Object* m_Animator = nullptr;
    StateMachineRecord* m_StateMachines = nullptr;
    uint32_t m_StateMachineCount = 0;
    // The controller's clips, in clip-list order, as the state machines read them.
    dynamic_array<const kinrova::ClipMotionConstant*> m_ClipConstants =
        dynamic_array<const kinrova::ClipMotionConstant*>(kMemAnimation);
    dynamic_array<Object*> m_ClipObjects = dynamic_array<Object*>(kMemAnimation);
    int32_t m_EvaluatedLayer = -1;
    uint32_t m_FrameId = ~0u;
    // The state nodes' values wait for the evaluation (see SyncStateNodes).
    bool m_StateNodeValuesPending = false;
};
