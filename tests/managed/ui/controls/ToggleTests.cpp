// Toggles alone and in exclusive groups: what each switch reports, the
// last member that stays on, turning all off, the checkmark's snap or fade,
// and leaving and rejoining a group on disable and enable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "managed/ui/controls/Toggle.h"
#include "managed/ui/graphics/UIImage.h"
#include "tests/managed/engine/TestHelpers.h"
#include "tests/managed/ui/controls/ControlsFixture.h"

namespace ControlsTests
{

// Notes each value its toggle reports, under the toggle's name.
class ToggleListener final : public pravik::Object
{
    PRAVIK_OBJECT(ToggleListener, pravik::Object)
public:
    // Adds one entry such as "first off" for each call. The heard pointer must be set before the
    // first report, since it is used without a check.
    void Hear(bool on) { heard->push_back(name + (on ? " on" : " off")); }
    std::string name;
    std::vector<std::string>* heard = nullptr;
};
PRAVIK_DEFINE_CLASS(ToggleListener,
                    {.image = "Tests.dll", .nameSpace = "ControlsTests", .name = "ToggleListener"});

namespace
{
using TavroEngine::ScriptAction;
using TavroEngine::EventSystems::PointerButton;
using TavroEngine::UI::CheckmarkTransition;
using TavroEngine::UI::Toggle;
using TavroEngine::UI::ToggleGroup;
using TavroEngine::UI::UIImage;

// Wires its toggles to one shared list, so tests can compare the order of reports across several
// toggles as well as their content.
class Toggles : public ControlsFixture
{
protected:
    Toggle* MakeToggle(const char* name, ToggleGroup* group, bool on)
    {
        GameObject* object = MakeUI(name, Vector2(160, 20));
        object->AddComponent<UIImage>();
        auto* toggle = object->AddComponent<Toggle>();
        GameObject* mark = MakeUI("checkmark", object, Vector2(20, 20));
        toggle->m_Checkmark = mark->AddComponent<UIImage>();
        // The value is set before the toggle joins its group, and the listener is added after
        // both, so none of the set-up shows in m_Heard.
        toggle->SetOn(on, false);
        if (group != nullptr)
            toggle->set_toggleGroup(group);
        auto* listener = pravik::New<ToggleListener>();
        listener->name = name;
        listener->heard = &m_Heard;
        toggle->get_valueChanged()->AddListener(
            pravik::NewDelegate<ScriptAction<bool>, &ToggleListener::Hear>(listener));
        return toggle;
    }
    ToggleGroup* MakeGroup() { return MakeUI("group", Vector2(10, 10))->AddComponent<ToggleGroup>(); }
    static float CheckAlpha(Toggle* toggle)
    {
        return toggle->m_Checkmark->get_canvasRenderer()->GetColor().a;
    }

    std::vector<std::string> m_Heard;
};

TEST_F(Toggles, TurningOneOnTurnsTheOthersOffBeforeItReports)
{
    ToggleGroup* group = MakeGroup();
    Toggle* first = MakeToggle("first", group, true);
    Toggle* second = MakeToggle("second", group, false);
    Toggle* third = MakeToggle("third", group, false);
    second->set_isOn(true);
    // The first toggle goes off and reports before the second reports itself; the third was
    // already off and adds nothing.
    EXPECT_EQ(m_Heard, (std::vector<std::string>{"first off", "second on"}));
    EXPECT_FALSE(first->get_isOn());
    EXPECT_FALSE(third->get_isOn());

    m_Heard.clear();
    // The group does not allow all off, so the request is refused and the toggle reports the value
    // it still has, which is on.
    second->set_isOn(false);
    EXPECT_TRUE(second->get_isOn()) << "the last one on stays on";
    EXPECT_EQ(m_Heard, (std::vector<std::string>{"second on"})) << "and still reports";

    m_Heard.clear();
    // Unlike the direct switch above, this turns off even the last member, and the group's rule
    // against all off holds again once it returns.
    group->TurnAllOff();
    EXPECT_FALSE(second->get_isOn());
    EXPECT_FALSE(group->get_allowAllOff()) << "restored";
    EXPECT_FALSE(group->AnyOn());
    EXPECT_EQ(m_Heard, (std::vector<std::string>{"second off"}));

    third->set_isOn(true);
    System::Collections::IEnumerator* on = group->MembersOn();
    // The enumerator starts before the first member, so it must be advanced before get_Current is
    // read. The second advance must fail, as only the third toggle is on.
    ASSERT_TRUE(on->MoveNext());
    EXPECT_EQ(on->get_Current(), static_cast<pravik::Object*>(third));
    EXPECT_FALSE(on->MoveNext());
}

TEST_F(Toggles, AGroupRefusesToggleThatAreNotItsMembers)
{
    ToggleGroup* group = MakeGroup();
    Toggle* member = MakeToggle("member", group, true);
    Toggle* stranger = MakeToggle("stranger", nullptr, false);
    // A toggle outside the group and a null one must raise the same class.
    EXPECT_EQ(managed_tests::RaisedClass([&] { group->MemberTurnedOn(stranger); }), "ArgumentException");
    EXPECT_EQ(managed_tests::RaisedClass([&] { group->MemberTurnedOn(nullptr); }), "ArgumentException");
    EXPECT_TRUE(member->get_isOn()) << "nothing changed";
}

TEST_F(Toggles, DisablingLeavesTheGroupButKeepsItForRejoining)
{
    ToggleGroup* group = MakeGroup();
    Toggle* toggle = MakeToggle("toggle", group, false);
    EXPECT_TRUE(group->m_Members->Contains(toggle));
    toggle->set_enabled(false);
    EXPECT_FALSE(group->m_Members->Contains(toggle));
    // The group reference outlives the membership, so enabling can rejoin without the group being
    // set again.
    EXPECT_EQ(toggle->get_toggleGroup(), group);
    toggle->set_enabled(true);
    EXPECT_TRUE(group->m_Members->Contains(toggle));
}

TEST_F(Toggles, OnlyALeftClickFlipsAndASubmitFlipsWithoutAPointer)
{
    Toggle* toggle = MakeToggle("toggle", nullptr, false);
    toggle->OnPointerClick(Pointer(PointerButton::Right));
    EXPECT_FALSE(toggle->get_isOn());
    toggle->OnPointerClick(Pointer());
    EXPECT_TRUE(toggle->get_isOn());
    toggle->OnSubmit(pravik::New<TavroEngine::EventSystems::UIEventData>(m_System));
    EXPECT_FALSE(toggle->get_isOn());
    toggle->set_interactionEnabled(false);
    toggle->OnSubmit(pravik::New<TavroEngine::EventSystems::UIEventData>(m_System));
    EXPECT_FALSE(toggle->get_isOn()) << "not interactable";
    // Two entries for two real switches: the right click and the submit with interaction off left
    // no report.
    EXPECT_EQ(m_Heard, (std::vector<std::string>{"toggle on", "toggle off"}));
}

TEST_F(Toggles, TheCheckmarkSnapsOrFadesOverATenthOfUnscaledTime)
{
    Toggle* toggle = MakeToggle("toggle", nullptr, false);
    EXPECT_EQ(CheckAlpha(toggle), 1.0f) << "not yet shown: set quietly before";
    toggle->ShowCheckmark(true);
    EXPECT_EQ(CheckAlpha(toggle), 0.0f);

    // The frame runs first so that the switch finds a time step of 0.025. The fade takes that step
    // at once, which gives the 0.025 / 0.1 = 0.25 checked below.
    RunFrame(0.025);
    toggle->set_isOn(true);
    EXPECT_NEAR(CheckAlpha(toggle), 0.25f, 1e-5f) << "one frame into the fade";
    // Three more steps of 0.025 complete the tenth: 0.25 + 3 * 0.25 = 1.
    for (int i = 0; i < 3; ++i)
        RunFrame(0.025);
    EXPECT_EQ(CheckAlpha(toggle), 1.0f);

    toggle->m_CheckmarkTransition = CheckmarkTransition::Snap;
    // No frame runs before the check, so a fade would still show some alpha here.
    toggle->set_isOn(false);
    EXPECT_EQ(CheckAlpha(toggle), 0.0f) << "snap: at once";
}

TEST_F(Toggles, AnAnimatedIsOnBecomesARegularSwitch)
{
    Toggle* toggle = MakeToggle("toggle", nullptr, false);
    // A new toggle's checkmark starts at alpha 1 even when the toggle is off, so it is first
    // brought to 0 to agree with the value.
    toggle->ShowCheckmark(true);
    // Writing the field skips the setter, so nothing is reported until the call below picks up the
    // change.
    toggle->m_IsOn = true; // as an animation writes it
    toggle->OnDidApplyAnimationProperties();
    EXPECT_TRUE(toggle->get_isOn());
    EXPECT_EQ(m_Heard, (std::vector<std::string>{"toggle on"}));
}

} // namespace
} // namespace ControlsTests
