// The event system's selection on a real scene: the deselect then select
// pair, no events for the object already selected, a receiver selecting
// again refused with one error, and the records the events carry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "managed/engine/core/GameObject.h"
#include "managed/ui/eventsystem/EventData.h"
#include "managed/ui/eventsystem/EventSystem.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/Throw.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"
#include "tests/support/ReportCapture.h"

namespace EventSystemTests
{

// Selection changes are made through the system or through an event record, and Selectable
// components write what they hear to the shared g_Heard. The tests compare that list with the
// selection the system reports, and also check that the guard against changes within a change is
// released afterwards. A Selectable can be told to throw or to select another object from inside
// its own event, which covers the two ways a receiver can disturb a running change.
std::vector<std::string> g_Heard;

// Notes each selection event its object receives; selects `next` from
// inside OnSelect when given.
class Selectable final : public TavroEngine::PravikBehaviour,
                         public TavroEngine::EventSystems::ISelectReceiver,
                         public TavroEngine::EventSystems::IDeselectReceiver
{
    PRAVIK_OBJECT(Selectable, TavroEngine::PravikBehaviour)
public:
    // The event is noted and the record kept before anything can go wrong, so both survive a
    // failure. A receiver told to fail throws before it gets to `next`.
    void OnSelect(TavroEngine::EventSystems::UIEventData* data) override
    {
        g_Heard.push_back("select " + get_gameObject()->get_name()->ToUtf8());
        seen = data;
        if (fail)
            pravik::ThrowInvalidOperation("the receiver failed");
        // Runs while the system is still sending the select event, so this is a change within a
        // change. The same record is passed on.
        if (next != nullptr)
            system->SetSelection(next, data);
    }
    void OnDeselect(TavroEngine::EventSystems::UIEventData* data) override
    {
        g_Heard.push_back("deselect " + get_gameObject()->get_name()->ToUtf8());
        seen = data;
    }
    // The last record received, for checking by pointer that the caller's own record arrived.
    TavroEngine::EventSystems::UIEventData* seen = nullptr;
    // Needed once `next` is set, since OnSelect calls through it without a null check; Receiver
    // fills it in for each component.
    TavroEngine::EventSystems::EventSystem* system = nullptr;
    TavroEngine::GameObject* next = nullptr;
    bool fail = false;
};

namespace
{
// The interfaces declared for the class, matching its two receiver bases; a change to one list has
// to be made in the other.
const pravik::ClassGetter kSelectableInterfaces[] = {
    &pravik::ClassOf<TavroEngine::EventSystems::ISelectReceiver>,
    &pravik::ClassOf<TavroEngine::EventSystems::IDeselectReceiver>};
} // namespace
PRAVIK_DEFINE_CLASS(Selectable, {.image = "Tests.dll",
                                 .nameSpace = "EventSystemTests",
                                 .name = "Selectable",
                                 .interfaces = kSelectableInterfaces});

namespace
{
using TavroEngine::GameObject;
using TavroEngine::EventSystems::EventSystem;
using TavroEngine::EventSystems::MoveData;
using TavroEngine::EventSystems::NavigationDirection;
using TavroEngine::EventSystems::UIEventData;

// Holds one system and one event record made for it. That link is what lets the record change the
// selection by itself.
class Selection : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        g_Heard.clear();
        m_System = Make("EventSystem")->AddComponent<EventSystem>();
        m_Data = pravik::New<UIEventData>(m_System);
    }
    GameObject* Make(const char* name) { return pravik::New<GameObject>(System::String::New(name)); }
    // Returns the component and not the object, so the tests reach the object through
    // get_gameObject.
    Selectable* Receiver(const char* name)
    {
        auto* receiver = Make(name)->AddComponent<Selectable>();
        receiver->system = m_System;
        return receiver;
    }

    EventSystem* m_System = nullptr;
    UIEventData* m_Data = nullptr;
};

TEST_F(Selection, SelectingBOverASendsDeselectToAThenSelectToB)
{
    Selectable* a = Receiver("A");
    Selectable* b = Receiver("B");
    m_System->SetSelection(a->get_gameObject(), m_Data);
    EXPECT_EQ(g_Heard, std::vector<std::string>{"select A"}) << "nothing was selected before";
    // This change goes through the record, which passes it to its system, and must have the same
    // effect as a direct call. A hears the deselect before B hears the select.
    m_Data->SetSelection(b->get_gameObject());
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"select A", "deselect A", "select B"}));
    EXPECT_EQ(m_System->get_currentSelection(), b->get_gameObject());
    EXPECT_EQ(m_Data->Selection(), b->get_gameObject());
    EXPECT_EQ(b->seen, m_Data) << "the events carry the caller's record";

    g_Heard.clear();
    m_System->SetSelection(b->get_gameObject(), m_Data);
    EXPECT_TRUE(g_Heard.empty()) << "the object already selected hears nothing";
    // B is still the selected object but its component is off, so clearing the selection changes
    // the state without a deselect being heard.
    b->set_enabled(false);
    m_System->SetSelection(nullptr, m_Data);
    EXPECT_TRUE(g_Heard.empty()) << "a disabled receiver hears nothing";
    EXPECT_EQ(m_System->get_currentSelection(), nullptr);
    EXPECT_FALSE(m_System->get_selectionInProgress());
}

TEST_F(Selection, ASelectionFromInsideASelectEventIsRefusedWithOneError)
{
    Selectable* a = Receiver("A");
    Selectable* c = Receiver("C");
    a->next = c->get_gameObject();
    ReportCapture reports;
    m_System->SetSelection(a->get_gameObject(), m_Data);
    // The attempt to select C is made and refused: C hears nothing, A gets no deselect, and A
    // remains selected.
    EXPECT_EQ(g_Heard, std::vector<std::string>{"select A"});
    EXPECT_EQ(m_System->get_currentSelection(), a->get_gameObject());
    EXPECT_EQ(reports.CountContaining("The selection is changing already: C"), 1);
    EXPECT_FALSE(m_System->get_selectionInProgress()) << "the refused change leaves the guard to its owner";

    a->next = nullptr;
    m_System->SetSelection(c->get_gameObject(), m_Data);
    EXPECT_EQ(m_System->get_currentSelection(), c->get_gameObject()) << "later changes go through";
}

TEST_F(Selection, AFailingReceiverIsLoggedAndTheChangeStillEnds)
{
    Selectable* a = Receiver("A");
    Selectable* b = Receiver("B");
    // Affects OnSelect alone, so A can still receive its deselect normally later in the test.
    a->fail = true;
    ReportCapture reports;
    m_System->SetSelection(a->get_gameObject(), m_Data);
    EXPECT_EQ(reports.CountContaining("the receiver failed"), 1);
    // The guard has to be released although a receiver threw; if it stayed set, the change to B
    // below would be refused.
    EXPECT_FALSE(m_System->get_selectionInProgress());
    // The failure does not undo the change: A is selected even though its select event ended in an
    // exception.
    EXPECT_EQ(m_System->get_currentSelection(), a->get_gameObject());
    m_System->SetSelection(b->get_gameObject(), m_Data);
    EXPECT_EQ(m_System->get_currentSelection(), b->get_gameObject());
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"select A", "deselect A", "select B"}));
}

TEST_F(Selection, RecordsStartUnusedAndAMoveStartsStillWithNoDirection)
{
    auto* move = pravik::New<MoveData>(m_System);
    EXPECT_EQ(move->get_axisVector().x, 0.0f);
    EXPECT_EQ(move->get_axisVector().y, 0.0f);
    EXPECT_EQ(move->get_direction(), NavigationDirection::None);
    // Fixes the numeric value as well as the name, so reordering the enumerators would be noticed
    // here.
    EXPECT_EQ(int32_t(move->get_direction()), 4);
    EXPECT_FALSE(move->IsUsed());
    move->MarkUsed();
    EXPECT_TRUE(move->IsUsed());
    move->ClearUsed();
    EXPECT_FALSE(move->IsUsed());
    // No module was added to the system, and the record answers null instead of failing.
    EXPECT_EQ(move->ActiveInputModule(), nullptr);
}

} // namespace
} // namespace EventSystemTests
