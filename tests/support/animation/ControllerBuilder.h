#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/animation/kinrova/controller/Controller.h"
#include "tests/support/animation/AnimationBuilder.h"

// Controllers made from code for the tests and benchmarks: clips of given
// lengths, parameters, states playing one clip or a 1-D tree of clips,
// transitions between them and layers over the state machines. Every record
// stays at one address for the builder's life; Finish points the arrays.
namespace animation_test
{
class ControllerBuilder
{
public:
    ControllerBuilder(kinrova::memory::Allocator& allocator,
                      std::initializer_list<std::pair<uint32_t, uint32_t>> parameters);
    ~ControllerBuilder();
    ControllerBuilder(const ControllerBuilder&) = delete;
    ControllerBuilder& operator=(const ControllerBuilder&) = delete;

    // A clip of that many seconds; returns its index in the clip list.
    uint32_t AddClip(float length);
    // A state machine with one motion set per synchronised layer.
    uint32_t AddStateMachine(uint32_t motionSetCount = 1);
    // A state whose tree in every motion set is one clip (-1: no tree).
    uint32_t AddState(uint32_t machine, int32_t clip, uint32_t nameId = 0);
    // A state whose tree in every motion set blends the clips by a float
    // parameter over the thresholds.
    uint32_t AddBlendState(uint32_t machine, uint32_t parameterId, std::vector<float> thresholds,
                           std::vector<int32_t> clips, uint32_t nameId = 0);
    kinrova::StateConstant& State(uint32_t machine, uint32_t state);
    // A transition of the state's list (from -1: the any-state list).
    kinrova::TransitionConstant& AddTransition(uint32_t machine, int32_t from, uint32_t to);
    void AddCondition(kinrova::TransitionConstant& transition, uint32_t mode, uint32_t parameterId,
                      float threshold);
    void AddLayer(const kinrova::LayerConstant& layer);

    kinrova::ControllerConstant& Finish();
    kinrova::ControllerConstant& Constant() { return m_Constant; }
    kinrova::ValueArray& Defaults() { return *m_Defaults; }
    const kinrova::ClipMotionConstant* const* Clips() const { return m_ClipPointers.data(); }
    uint32_t ClipCount() const { return uint32_t(m_ClipPointers.size()); }

private:
    struct Transition;
    struct StateRecord;
    struct Machine;

    kinrova::memory::Allocator& m_Allocator;
    kinrova::ValueArrayConstant* m_Parameters = nullptr;
    kinrova::ValueArray* m_Defaults = nullptr;
    std::vector<std::unique_ptr<TestClip>> m_Clips;
    std::vector<const kinrova::ClipMotionConstant*> m_ClipPointers;
    std::vector<std::unique_ptr<Machine>> m_Machines;
    std::vector<std::unique_ptr<kinrova::LayerConstant>> m_Layers;
    std::vector<kinrova::OffsetPtr<kinrova::LayerConstant>> m_LayerPointers;
    std::vector<kinrova::OffsetPtr<kinrova::StateMachineConstant>> m_MachinePointers;
    kinrova::ControllerConstant m_Constant{};
};

// A controller's input, memory and workspace made and freed together.
class ControllerInstance
{
public:
    ControllerInstance(const kinrova::ControllerConstant& constant, kinrova::memory::Allocator& allocator);
    ~ControllerInstance();
    ControllerInstance(const ControllerInstance&) = delete;
    ControllerInstance& operator=(const ControllerInstance&) = delete;

    kinrova::ControllerInput& Input() { return *m_Input; }
    kinrova::ControllerMemory& Memory() { return *m_Memory; }
    kinrova::ControllerWorkspace& Workspace() { return *m_Workspace; }
    kinrova::StateMachineMemory& Machine(uint32_t i) { return *m_Memory->m_StateMachineMemory[i]; }
    kinrova::StateMachineOutput& Output(uint32_t i) { return *m_Workspace->outputs[i]; }

private:
    kinrova::memory::Allocator& m_Allocator;
    kinrova::ControllerInput* m_Input = nullptr;
    kinrova::ControllerMemory* m_Memory = nullptr;
    kinrova::ControllerWorkspace* m_Workspace = nullptr;
};

// A behaviour sender that always goes on and has no behaviours, counting
// the state machine messages it hears.
class QuietBehaviourSender : public kinrova::StateMachineBehaviourSender
{
public:
    bool ShouldContinue() override { return true; }
    bool HasBehaviours() override { return false; }
    void SendStateMachineMessage(uint32_t, uint32_t) override { ++messages; }
    int messages = 0;
};
} // namespace animation_test
