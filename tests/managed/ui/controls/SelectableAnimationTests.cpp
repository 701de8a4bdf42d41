// A selectable that plays its looks through an animator: every state change
// resets the four state triggers on the animator's controller, then sets the
// new state's own.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "managed/engine/animation/Animator.h"
#include "managed/ui/controls/Selectable.h"
#include "managed/ui/controls/TransitionData.h"
#include "managed/ui/graphics/UIImage.h"
#include "runtime/animation/AnimationNameHash.h"
#include "runtime/animation/Animator.h"
#include "runtime/animation/AnimatorControllerPlayable.h"
#include "runtime/animation/RuntimeAnimatorController.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/scene/DestroyObject.h"
#include "tests/managed/ui/controls/ControlsFixture.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/animation/ControllerBuilder.h"
#include "tests/support/animation/CountingAllocator.h"

namespace ControlsTests
{
namespace
{

// The player registers no concrete controller class, so scenes have none to
// load; this one is made by hand and answers as the controller the
// animator's script side returns.
class TriggerController final : public RuntimeAnimatorController
{
    DECLARE_OBJECT_CLASS(TriggerController, RuntimeAnimatorController, 93)
public:
    TriggerController(MemLabelId label, ObjectCreationMode mode) : RuntimeAnimatorController(label, mode) {}

    static TriggerController* Make(const kinrova::ControllerConstant& constant)
    {
        auto* made = static_cast<TriggerController*>(
            ProduceObject<TriggerController>(kMemBaseObject, kCreateObjectDefault));
        made->m_Constant = &constant;
        AllocateAndRegisterInstanceID(made);
        return made;
    }

    const kinrova::ControllerConstant* GetControllerConstant() const override { return m_Constant; }
    const AnimationSet* GetAnimationSet() const override { return nullptr; }
    void GetClipInstanceIDs(dynamic_array<int32_t>& out) const override { (void)out; }

private:
    const kinrova::ControllerConstant* m_Constant = nullptr;
};

using TavroEngine::UI::InteractionState;
using TavroEngine::UI::Selectable;
using TavroEngine::UI::TransitionMode;
using TavroEngine::UI::TransitionTriggers;

// A step that leaves the state as it was.
constexpr InteractionState kAnyState = InteractionState(-1);

const char* const kStateTriggers[] = {"Normal", "Highlighted", "Pressed", "Disabled"};

// One state machine of one clipless state: nothing consumes a trigger, so
// each stays as the selectable left it.
struct ControllerData
{
    explicit ControllerData(std::initializer_list<std::pair<uint32_t, uint32_t>> parameters)
        : builder(allocator, parameters)
    {
        builder.AddStateMachine();
        builder.AddState(0, -1, ComputeNameHash("Idle"));
        builder.AddLayer(kinrova::LayerConstant{0, 0, 0, 1, false});
        builder.Finish();
    }
    CountingAllocator allocator;
    animation_test::ControllerBuilder builder;
};

class AnimatedSelectables : public ControlsFixture
{
protected:
    void TearDown() override
    {
        for (GameObject* made : m_Made)
            if (TavroEngine::Object::op_Implicit(made))
                TavroEngine::Object::DestroyImmediate(made);
        m_Made.clear();
        for (TriggerController* controller : m_Controllers)
            DestroyObjectWithChecks(controller, true);
        ControlsFixture::TearDown();
    }

    // An object with an animator playing the controller, then the
    // selectable, switched to animation.
    Selectable* MakeAnimated(ControllerData& data)
    {
        GameObject* object = MakeUI("animated", Vector2(40, 40));
        m_Animator = object->AddComponent<TavroEngine::Animator>();
        m_Controllers.push_back(TriggerController::Make(data.builder.Constant()));
        Native()->SetController(m_Controllers.back()->GetInstanceID());
        object->AddComponent<TavroEngine::UI::UIImage>();
        auto* selectable = object->AddComponent<Selectable>();
        selectable->set_transitionMode(TransitionMode::PlayAnimation);
        return selectable;
    }
    ::Animator* Native() { return static_cast<::Animator*>(m_Animator->GetCachedPtr().m_value); }

    // The triggers that are set, in the order of the state names.
    std::vector<std::string> SetTriggers()
    {
        std::vector<std::string> set;
        AnimatorControllerPlayable* playable = Native()->GetControllerPlayable();
        EXPECT_NE(playable, nullptr);
        if (playable == nullptr)
            return set;
        for (const char* name : kStateTriggers)
        {
            bool value = false;
            EXPECT_EQ(playable->GetBool(ComputeNameHash(name), value),
                      AnimatorControllerPlayable::kParameterDone)
                << name;
            if (value)
                set.push_back(name);
        }
        return set;
    }

    TavroEngine::Animator* m_Animator = nullptr;
    std::vector<TriggerController*> m_Controllers;
};

TEST_F(AnimatedSelectables, EachStateLeavesOnlyItsOwnTriggerSet)
{
    ControllerData data{{ComputeNameHash("Normal"), kinrova::kTriggerType},
                        {ComputeNameHash("Highlighted"), kinrova::kTriggerType},
                        {ComputeNameHash("Pressed"), kinrova::kTriggerType},
                        {ComputeNameHash("Disabled"), kinrova::kTriggerType}};
    ReportCapture reports;
    Selectable* selectable = MakeAnimated(data);
    ASSERT_TRUE(TavroEngine::Object::op_Implicit(m_Animator->get_runtimeAnimatorController()))
        << "the script side sees the controller";
    EXPECT_EQ(SetTriggers(), std::vector<std::string>{"Normal"}) << "switching to animation shows the state";

    auto* pointer = Pointer();
    pointer->set_pressTarget(selectable->get_gameObject());
    struct Step
    {
        const char* what;
        std::function<void()> act;
        InteractionState state;
        const char* trigger;
    };
    const Step steps[] = {
        {"enter", [&] { selectable->OnPointerEnter(pointer); }, InteractionState::Highlighted, "Highlighted"},
        {"down", [&] { selectable->OnPointerDown(pointer); }, InteractionState::Pressed, "Pressed"},
        {"up", [&] { selectable->OnPointerUp(pointer); }, InteractionState::Highlighted, "Highlighted"},
        // The state stays; its look is forced to the disabled one.
        {"not interactable", [&] { selectable->set_interactionEnabled(false); },
         InteractionState::Highlighted, "Disabled"},
        {"interactable", [&] { selectable->set_interactionEnabled(true); }, InteractionState::Highlighted,
         "Highlighted"},
        {"disabled component", [&] { selectable->set_enabled(false); }, kAnyState, "Normal"},
    };
    for (const Step& step : steps)
    {
        step.act();
        if (step.state != kAnyState)
        {
            EXPECT_EQ(selectable->get_currentState(), step.state) << step.what;
        }
        EXPECT_EQ(SetTriggers(), std::vector<std::string>{step.trigger}) << step.what;
    }
    EXPECT_FALSE(reports.Contains("Parameter")) << "every trigger the selectable names exists";
}

TEST_F(AnimatedSelectables, TheFourTriggersAreResetInStateOrderBeforeTheNewOneIsSet)
{
    // A controller without the state triggers: the animator names each one
    // the selectable touches, in the order it touches them.
    ControllerData data{{ComputeNameHash("Other"), kinrova::kTriggerType}};
    ReportCapture reports;
    Selectable* selectable = MakeAnimated(data);
    auto* triggers = pravik::New<TransitionTriggers>();
    triggers->set_normalTrigger(System::String::New("n"));
    triggers->set_highlightedTrigger(System::String::New("h"));
    triggers->set_pressedTrigger(System::String::New("p"));
    triggers->set_disabledTrigger(System::String::New("d"));

    reports.Clear();
    selectable->set_stateTriggers(triggers);
    selectable->OnPointerEnter(Pointer());
    std::vector<std::string> named;
    for (const ReportCapture::Report& report : reports.Reports())
        if (report.message.rfind("Parameter '", 0) == 0)
            named.push_back(report.message.substr(11, report.message.find('\'', 11) - 11));
    const std::vector<std::string> once{"n", "p", "h", "d"};
    std::vector<std::string> expected = once;
    expected.push_back("n"); // the new triggers re-apply the normal state
    expected.insert(expected.end(), once.begin(), once.end());
    expected.push_back("h");
    EXPECT_EQ(named, expected);

    // An empty name or a disabled animator fire nothing, not even the resets.
    reports.Clear();
    triggers->set_normalTrigger(System::String::Empty());
    selectable->OnPointerExit(Pointer());
    EXPECT_EQ(selectable->get_currentState(), InteractionState::Normal);
    m_Animator->set_enabled(false);
    selectable->OnPointerEnter(Pointer());
    EXPECT_EQ(selectable->get_currentState(), InteractionState::Highlighted);
    EXPECT_FALSE(reports.Contains("Parameter"));
}

} // namespace
} // namespace ControlsTests
