// The event dispatch on a real scene: every receiver of a kind on an object
// called in component order, failures logged without stopping the others,
// disabled, destroyed and inactive receivers skipped, the upward walk and
// its nesting, and the seventeen functors with their data checks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "managed/ui/eventsystem/EventDispatch.h"
#include "managed/ui/eventsystem/EventSystem.h"
#include "managed/ui/eventsystem/PointerData.h"
#include "platform/pravik/Throw.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"
#include "tests/support/ReportCapture.h"

namespace EventDispatchTests
{

using namespace TavroEngine::EventSystems;

// Two recording components stand in for real UI receivers: each handler appends a string to the
// shared g_Calls, and a test compares the whole list, so a missing, extra or misplaced call shows
// up. A test builds its objects with Make, adds the recorders, sends an event through
// EventDispatch and then reads the returned value, the list and the captured reports. The fixture
// empties g_Calls before each test; a test that sends several times clears it between the sends it
// wants to judge apart. g_OnDown lets a test run code in the middle of a send.
std::vector<std::string> g_Calls;
// Called from inside a pointer-down receiver when set.
std::function<void()> g_OnDown;

// Hears all seventeen events, noting "object:method".
class EveryEvent final : public TavroEngine::PravikBehaviour,
                         public IPointerEnterReceiver,
                         public IPointerExitReceiver,
                         public IPointerDownReceiver,
                         public IPointerUpReceiver,
                         public IPointerClickReceiver,
                         public IInitializeDragReceiver,
                         public IBeginDragReceiver,
                         public IDragReceiver,
                         public IEndDragReceiver,
                         public IDropReceiver,
                         public IScrollReceiver,
                         public IUpdateSelectedReceiver,
                         public ISelectReceiver,
                         public IDeselectReceiver,
                         public IMoveReceiver,
                         public ISubmitReceiver,
                         public ICancelReceiver
{
    PRAVIK_OBJECT(EveryEvent, TavroEngine::PravikBehaviour)
public:
    // The key holds the object's name and the method, as in "T:OnDrop", but nothing about the
    // component. Two EveryEvent components on one object would write equal strings, so tests that
    // check component order pair this class with ClickOnly, whose text differs.
    void Note(const char* method)
    {
        g_Calls.push_back(get_gameObject()->get_name()->ToUtf8() + ":" + method);
    }
    void OnPointerEnter(PointerData*) override { Note("OnPointerEnter"); }
    void OnPointerExit(PointerData*) override { Note("OnPointerExit"); }
    // The note comes before the hook, so whatever a nested send records lands after this entry in
    // g_Calls.
    void OnPointerDown(PointerData*) override
    {
        Note("OnPointerDown");
        if (g_OnDown)
            g_OnDown();
    }
    void OnPointerUp(PointerData*) override { Note("OnPointerUp"); }
    // The call is noted before the throw, so a failing receiver still appears in g_Calls and its
    // place in the order can be checked.
    void OnPointerClick(PointerData*) override
    {
        Note("OnPointerClick");
        if (fail)
            pravik::ThrowInvalidOperation("the click receiver failed");
    }
    void OnInitializeDrag(PointerData*) override { Note("OnInitializeDrag"); }
    void OnBeginDrag(PointerData*) override { Note("OnBeginDrag"); }
    void OnDrag(PointerData*) override { Note("OnDrag"); }
    void OnEndDrag(PointerData*) override { Note("OnEndDrag"); }
    void OnDrop(PointerData*) override { Note("OnDrop"); }
    void OnScroll(PointerData*) override { Note("OnScroll"); }
    void OnUpdateSelected(UIEventData*) override { Note("OnUpdateSelected"); }
    void OnSelect(UIEventData*) override { Note("OnSelect"); }
    void OnDeselect(UIEventData*) override { Note("OnDeselect"); }
    void OnMove(MoveData*) override { Note("OnMove"); }
    void OnSubmit(UIEventData*) override { Note("OnSubmit"); }
    void OnCancel(UIEventData*) override { Note("OnCancel"); }
    // Read by OnPointerClick alone; the other sixteen handlers ignore it.
    bool fail = false;
};

// Hears clicks only.
class ClickOnly final : public TavroEngine::PravikBehaviour, public IPointerClickReceiver
{
    PRAVIK_OBJECT(ClickOnly, TavroEngine::PravikBehaviour)
public:
    // Writes "click only" instead of the method name, so that one list tells this component apart
    // from an EveryEvent on the same object.
    void OnPointerClick(PointerData*) override
    {
        g_Calls.push_back(get_gameObject()->get_name()->ToUtf8() + ":click only");
    }
};

namespace
{
// The receiver interfaces handed to the class definition below, in the same order as the C++ bases
// of EveryEvent. The two lists are kept in step by hand: a receiver added to the class needs its
// entry here as well.
const pravik::ClassGetter kEveryEventInterfaces[] = {
    &pravik::ClassOf<IPointerEnterReceiver>, &pravik::ClassOf<IPointerExitReceiver>,
    &pravik::ClassOf<IPointerDownReceiver>,  &pravik::ClassOf<IPointerUpReceiver>,
    &pravik::ClassOf<IPointerClickReceiver>, &pravik::ClassOf<IInitializeDragReceiver>,
    &pravik::ClassOf<IBeginDragReceiver>,    &pravik::ClassOf<IDragReceiver>,
    &pravik::ClassOf<IEndDragReceiver>,      &pravik::ClassOf<IDropReceiver>,
    &pravik::ClassOf<IScrollReceiver>,       &pravik::ClassOf<IUpdateSelectedReceiver>,
    &pravik::ClassOf<ISelectReceiver>,       &pravik::ClassOf<IDeselectReceiver>,
    &pravik::ClassOf<IMoveReceiver>,         &pravik::ClassOf<ISubmitReceiver>,
    &pravik::ClassOf<ICancelReceiver>};
// Clicks are the one kind declared here, which is why a pointer-up send passes this component by
// and a drop sent upward goes on to an ancestor.
const pravik::ClassGetter kClickOnlyInterfaces[] = {&pravik::ClassOf<IPointerClickReceiver>};
} // namespace
PRAVIK_DEFINE_CLASS(EveryEvent, {.image = "Tests.dll",
                                 .nameSpace = "EventDispatchTests",
                                 .name = "EveryEvent",
                                 .interfaces = kEveryEventInterfaces});
PRAVIK_DEFINE_CLASS(ClickOnly, {.image = "Tests.dll",
                                .nameSpace = "EventDispatchTests",
                                .name = "ClickOnly",
                                .interfaces = kClickOnlyInterfaces});

namespace
{
using TavroEngine::GameObject;
using Strings = std::vector<std::string>;

// Gives each test a fresh event system and one pointer record made for it. The tests pass that
// same record to most sends, since what they check is who gets called and not what the record
// holds.
class Dispatch : public SceneTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first because Make creates scene objects a few lines further down.
        SceneTest::SetUp();
        g_Calls.clear();
        g_OnDown = nullptr;
        m_System = Make("EventSystem")->AddComponent<EventSystem>();
        m_Pointer = pravik::New<PointerData>(m_System);
    }
    void TearDown() override
    {
        // A hook captures locals of the finished test by reference. It is dropped before the scene
        // is torn down, so no later pointer-down can run it with dangling references.
        g_OnDown = nullptr;
        SceneTest::TearDown();
    }
    // Without a parent the object stays a root. The parent link is made between the transforms,
    // and that link is what the upward sends climb.
    static GameObject* Make(const char* name, GameObject* parent = nullptr)
    {
        GameObject* object = pravik::New<GameObject>(System::String::New(name));
        if (parent != nullptr)
            object->get_transform()->SetParent(parent->get_transform());
        return object;
    }

    EventSystem* m_System = nullptr;
    PointerData* m_Pointer = nullptr;
};

TEST_F(Dispatch, EveryReceiverOfTheKindIsCalledInComponentOrderAndAFailureStopsNone)
{
    GameObject* target = Make("T");
    auto* first = target->AddComponent<EveryEvent>();
    target->AddComponent<ClickOnly>();
    // The failure is put on the first component. On the last one it would not show whether the
    // dispatch carries on after an exception.
    first->fail = true;
    ReportCapture reports;
    // The result is true although one of the two receivers throws: it tells that receivers were
    // found, not that their calls succeeded.
    EXPECT_TRUE(EventDispatch::Execute(target, m_Pointer, EventDispatch::get_pointerClickHandler()));
    EXPECT_EQ(g_Calls, (Strings{"T:OnPointerClick", "T:click only"}));
    EXPECT_EQ(reports.CountContaining("the click receiver failed"), 1);

    // Only the kind asked for: ClickOnly hears no pointer-up.
    g_Calls.clear();
    EXPECT_TRUE(EventDispatch::Execute(target, m_Pointer, EventDispatch::get_pointerUpHandler()));
    EXPECT_EQ(g_Calls, Strings{"T:OnPointerUp"});
    // A null target is answered with false and does not throw.
    EXPECT_FALSE(EventDispatch::Execute(nullptr, m_Pointer, EventDispatch::get_pointerUpHandler()));
}

TEST_F(Dispatch, DisabledDestroyedAndInactiveReceiversHearNothing)
{
    GameObject* parent = Make("P");
    GameObject* child = Make("C", parent);
    // Disabled from the start, so the child has a component of the right interface and still
    // counts as having no receiver. IsEligibleReceiver judges the single component, CanReceive the
    // whole object.
    auto* disabled = child->AddComponent<EveryEvent>();
    disabled->set_enabled(false);
    EXPECT_FALSE(EventDispatch::IsEligibleReceiver<IPointerClickReceiver>(disabled));
    EXPECT_FALSE(EventDispatch::CanReceive<IPointerClickReceiver>(child));

    auto* destroyed = child->AddComponent<ClickOnly>();
    EXPECT_TRUE(EventDispatch::IsEligibleReceiver<IPointerClickReceiver>(destroyed));
    EXPECT_FALSE(EventDispatch::IsEligibleReceiver<IPointerDownReceiver>(destroyed)) << "not that interface";
    // The pointer is used again after this line. It is still non-null, so the eligibility check
    // has to recognise a destroyed component by more than a null test.
    TavroEngine::Object::DestroyImmediate(destroyed);
    EXPECT_FALSE(EventDispatch::IsEligibleReceiver<IPointerClickReceiver>(destroyed));

    // Enabled again so that the child's inactivity is the one thing left to keep this receiver
    // out. Left disabled, the next checks would pass for the wrong reason.
    disabled->set_enabled(true);
    parent->AddComponent<EveryEvent>();
    child->SetActive(false);
    EXPECT_FALSE(EventDispatch::Execute(child, m_Pointer, EventDispatch::get_pointerClickHandler()));
    // The walk starts at C, finds it inactive, goes on to P and returns P as the object that
    // handled the click.
    EXPECT_EQ(EventDispatch::ExecuteUpward(child, m_Pointer, EventDispatch::get_pointerClickHandler()),
              parent)
        << "an inactive object is passed over";
    EXPECT_EQ(g_Calls, Strings{"P:OnPointerClick"});
    // Now the child's own flag is on and its parent's is off. The child must still be refused, so
    // the check has to follow the state of the whole hierarchy and not just the object's own flag.
    parent->SetActive(false);
    child->SetActive(true);
    EXPECT_FALSE(EventDispatch::CanReceive<IPointerClickReceiver>(child)) << "inactive through its parent";
}

TEST_F(Dispatch, UpwardSendsStopAtTheFirstObjectWithReceivers)
{
    // The chain is R above M above L. L has no receivers, M hears clicks and R hears everything,
    // so a click sent from L ends at M while a drop passes M and ends at R.
    GameObject* root = Make("R");
    GameObject* middle = Make("M", root);
    GameObject* leaf = Make("L", middle);
    root->AddComponent<EveryEvent>();
    middle->AddComponent<ClickOnly>();

    EXPECT_EQ(EventDispatch::ExecuteUpward(leaf, m_Pointer, EventDispatch::get_pointerClickHandler()),
              middle);
    EXPECT_EQ(g_Calls, Strings{"M:click only"}) << "the root is not reached";
    EXPECT_EQ(EventDispatch::ExecuteUpward(leaf, m_Pointer, EventDispatch::get_dropHandler()), root);
    // The same send a second time: a walk must not be disturbed by anything the previous one left
    // behind.
    EXPECT_EQ(EventDispatch::ExecuteUpward(leaf, m_Pointer, EventDispatch::get_dropHandler()), root);
    EXPECT_EQ(EventDispatch::ExecuteUpward(nullptr, m_Pointer, EventDispatch::get_dropHandler()), nullptr);

    EXPECT_EQ(EventDispatch::FindReceiverObject<IPointerClickReceiver>(leaf), middle);
    // The search begins with the object it is given, so M is its own answer and R is not
    // consulted.
    EXPECT_EQ(EventDispatch::FindReceiverObject<IPointerClickReceiver>(middle), middle) << "itself first";
    EXPECT_EQ(EventDispatch::FindReceiverObject<IDropReceiver>(leaf), root);
    EXPECT_EQ(EventDispatch::FindReceiverObject<IDropReceiver>(nullptr), nullptr);
    EXPECT_EQ(EventDispatch::FindReceiverObject<IDropReceiver>(Make("Lonely")), nullptr);

    // The list is filled from the start object upwards: L at index 0, M at 1 and R at 2, which
    // makes three entries.
    auto* chain = pravik::New<EventDispatch::TransformList>();
    EventDispatch::BuildParentChain(leaf, chain);
    ASSERT_EQ(chain->get_Count(), 3);
    EXPECT_EQ(chain->get_Item(0), leaf->get_transform());
    EXPECT_EQ(chain->get_Item(2), root->get_transform());
    // Compared with "at least", so a list that has grown beyond the starting capacity passes too.
    EXPECT_GE(EventDispatch::TakeChain()->get_Capacity(), EventDispatch::kChainCapacity);
}

// The upward sends and the searches over every receiver kind the input
// modules use them for.
TEST_F(Dispatch, EveryUpwardKindInUseFindsTheAncestorWithReceivers)
{
    GameObject* root = Make("R");
    // The object in the middle has no receivers, so each walk has to climb two levels before it
    // finds R.
    GameObject* leaf = Make("L", Make("M", root));
    root->AddComponent<EveryEvent>();
    // Each send is wrapped in a std::function because the functors belong to different receiver
    // kinds; the wrapper gives all rows one type so that a single loop can run them.
    const struct
    {
        std::function<GameObject*()> send;
        const char* method;
    } sends[] = {
        {[&]
         { return EventDispatch::ExecuteUpward(leaf, m_Pointer, EventDispatch::get_pointerDownHandler()); },
         "R:OnPointerDown"},
        {[&]
         { return EventDispatch::ExecuteUpward(leaf, m_Pointer, EventDispatch::get_pointerExitHandler()); },
         "R:OnPointerExit"},
        {[&] { return EventDispatch::ExecuteUpward(leaf, m_Pointer, EventDispatch::get_dropHandler()); },
         "R:OnDrop"},
        {[&] { return EventDispatch::ExecuteUpward(leaf, m_Pointer, EventDispatch::get_scrollHandler()); },
         "R:OnScroll"},
    };
    for (const auto& send : sends)
    {
        // Cleared for each row, so the list compared below holds the one call of this send and
        // nothing from the row before.
        g_Calls.clear();
        EXPECT_EQ(send.send(), root) << send.method;
        EXPECT_EQ(g_Calls, Strings{send.method});
    }
    // The same two-level climb for the searches. Each interface is a separate instantiation of the
    // template, so each one in use is exercised by itself.
    EXPECT_EQ(EventDispatch::FindReceiverObject<IPointerClickReceiver>(leaf), root);
    EXPECT_EQ(EventDispatch::FindReceiverObject<IDragReceiver>(leaf), root);
    EXPECT_EQ(EventDispatch::FindReceiverObject<IScrollReceiver>(leaf), root);
    EXPECT_EQ(EventDispatch::FindReceiverObject<ISelectReceiver>(leaf), root);
    EXPECT_EQ(EventDispatch::FindReceiverObject<ISelectReceiver>(Make("Lonely")), nullptr);
}

// The parent handles a click sent up from its child even though its first
// receiver throws: one exception logged, the second receiver still called.
TEST_F(Dispatch, AnUpwardSendFromAChildIsHandledByAParentWhoseFirstReceiverThrows)
{
    GameObject* parent = Make("P");
    GameObject* child = Make("C", parent);
    // The order of these two lines matters: the throwing component is added first, so the
    // ClickOnly after it is reached only if the dispatch survives the exception.
    parent->AddComponent<EveryEvent>()->fail = true;
    parent->AddComponent<ClickOnly>();
    ReportCapture reports;
    // The walk treats the click as handled at P even though a receiver there threw, and so it
    // returns P.
    EXPECT_EQ(EventDispatch::ExecuteUpward(child, m_Pointer, EventDispatch::get_pointerClickHandler()),
              parent);
    EXPECT_EQ(g_Calls, (Strings{"P:OnPointerClick", "P:click only"}));
    EXPECT_EQ(reports.CountContaining("the click receiver failed"), 1);
    EXPECT_EQ(reports.CountContaining("Exception"), 1) << "nothing else was logged";
}

// A receiver that sends upward itself walks its own chain: the outer walk
// still answers with its own handler.
TEST_F(Dispatch, ANestedUpwardSendKeepsTheOuterWalk)
{
    GameObject* outerRoot = Make("OuterRoot");
    GameObject* outerLeaf = Make("OuterLeaf", outerRoot);
    outerRoot->AddComponent<EveryEvent>();
    // Placed outside the outer tree on purpose. If the two walks shared one chain, the outer
    // result or the nested one would name an object from the wrong tree.
    GameObject* other = Make("Other");
    other->AddComponent<ClickOnly>();
    GameObject* nested = nullptr;
    // Runs inside OuterRoot's pointer-down receiver, while the outer walk is still under way. It
    // sends a click to an object that has just a ClickOnly, which never calls g_OnDown, so the
    // nesting stops at one level.
    g_OnDown = [&]
    { nested = EventDispatch::ExecuteUpward(other, m_Pointer, EventDispatch::get_pointerClickHandler()); };
    EXPECT_EQ(EventDispatch::ExecuteUpward(outerLeaf, m_Pointer, EventDispatch::get_pointerDownHandler()),
              outerRoot);
    EXPECT_EQ(nested, other);
    EXPECT_EQ(g_Calls, (Strings{"OuterRoot:OnPointerDown", "Other:click only"}));
}

// Every row of the functor table calls its own method; the pointer rows and
// the move row take only their kind of data, the others any event data.
TEST_F(Dispatch, EachFunctorCallsItsMethodAndChecksItsData)
{
    GameObject* target = Make("T");
    target->AddComponent<EveryEvent>();
    auto* move = pravik::New<MoveData>(m_System);
    // The plain base record: right for the rows marked Any, wrong for the pointer rows and the
    // move row.
    auto* plain = pravik::New<UIEventData>(m_System);
    // Tells which record a row accepts, and with it what the loop passes as right and as wrong
    // data.
    enum Kind
    {
        Pointer,
        Move,
        Any
    };
    struct Row
    {
        std::function<bool(EventDataBase*)> send;
        const char* method;
        Kind kind;
    };
    // Turns a functor of whatever type into a uniform call on the target. The parameter is auto
    // because the getters return functors of different receiver kinds, and the pointers are
    // captured by value so the returned lambda stays valid after this helper has returned.
    auto row = [&](auto* functor) {
        return [target, functor](EventDataBase* data)
        { return EventDispatch::Execute(target, data, functor); };
    };
    const Row rows[] = {
        {row(EventDispatch::get_pointerEnterHandler()), "OnPointerEnter", Pointer},
        {row(EventDispatch::get_pointerExitHandler()), "OnPointerExit", Pointer},
        {row(EventDispatch::get_pointerDownHandler()), "OnPointerDown", Pointer},
        {row(EventDispatch::get_pointerUpHandler()), "OnPointerUp", Pointer},
        {row(EventDispatch::get_pointerClickHandler()), "OnPointerClick", Pointer},
        {row(EventDispatch::get_initializeDragHandler()), "OnInitializeDrag", Pointer},
        {row(EventDispatch::get_beginDragHandler()), "OnBeginDrag", Pointer},
        {row(EventDispatch::get_dragHandler()), "OnDrag", Pointer},
        {row(EventDispatch::get_endDragHandler()), "OnEndDrag", Pointer},
        {row(EventDispatch::get_dropHandler()), "OnDrop", Pointer},
        {row(EventDispatch::get_scrollHandler()), "OnScroll", Pointer},
        {row(EventDispatch::get_updateSelectedHandler()), "OnUpdateSelected", Any},
        {row(EventDispatch::get_selectHandler()), "OnSelect", Any},
        {row(EventDispatch::get_deselectHandler()), "OnDeselect", Any},
        {row(EventDispatch::get_moveHandler()), "OnMove", Move},
        {row(EventDispatch::get_submitHandler()), "OnSubmit", Any},
        {row(EventDispatch::get_cancelHandler()), "OnCancel", Any},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.method);
        g_Calls.clear();
        // The cast gives both arms of the conditional the common base type. A row marked Any falls
        // through to the plain record.
        EventDataBase* right =
            r.kind == Pointer ? static_cast<EventDataBase*>(m_Pointer) : (r.kind == Move ? move : plain);
        EXPECT_TRUE(r.send(right));
        EXPECT_EQ(g_Calls, Strings{std::string("T:") + r.method});

        g_Calls.clear();
        ReportCapture reports;
        // The second send swaps the record. Pointer and Move rows get the plain one, which they
        // must reject; rows marked Any had the plain one before and now get the move record, which
        // they must accept.
        EXPECT_TRUE(
            r.send(plain->GetClass() == right->GetClass() ? static_cast<EventDataBase*>(move) : plain))
            << "receivers were found, whatever their calls did";
        // For these rows the swapped record is just another kind of event data, so the method is
        // called once and there is no type error to look for.
        if (r.kind == Any)
        {
            EXPECT_EQ(g_Calls.size(), 1u);
            continue;
        }
        // The type check comes before the receiver's method, so a wrong record leaves no entry in
        // the list.
        EXPECT_TRUE(g_Calls.empty());
        const std::string expected =
            r.kind == Pointer ? "TavroEngine.EventSystems.PointerData" : "TavroEngine.EventSystems.MoveData";
        // The message names both the type passed and the type wanted. For a drop given the plain
        // record it ends in "expecting TavroEngine.EventSystems.PointerData", and it is logged
        // once because the target has one receiver.
        EXPECT_EQ(
            reports.CountContaining("Invalid type: TavroEngine.EventSystems.UIEventData passed to an event "
                                    "expecting " +
                                    expected),
            1);
    }
}

TEST_F(Dispatch, NoDataAndNoFunctorAreLoggedForEveryReceiver)
{
    GameObject* target = Make("T");
    target->AddComponent<EveryEvent>();
    target->AddComponent<ClickOnly>();
    ReportCapture reports;
    // Both components hear clicks, and each one's missing data is reported separately, hence two
    // reports. The result is still true because receivers were found.
    EXPECT_TRUE(EventDispatch::Execute(target, nullptr, EventDispatch::get_pointerClickHandler()));
    EXPECT_EQ(reports.CountContaining("NullReferenceException"), 2);
    // Emptied so that the count for the missing functor starts from zero; otherwise it would be
    // four.
    reports.Clear();
    // The receiver interface is spelled out because a null functor gives the compiler nothing to
    // deduce it from.
    EXPECT_TRUE(EventDispatch::Execute<IPointerClickReceiver>(target, m_Pointer, nullptr));
    EXPECT_EQ(reports.CountContaining("NullReferenceException"), 2);
    EXPECT_TRUE(g_Calls.empty());

    // Data of the right type comes back as the very same object, not as a copy.
    EXPECT_EQ(pravik::As<TavroEngine::EventSystems::PointerData>(
                  EventDispatch::CheckEventData<PointerData>(m_Pointer)),
              m_Pointer);
    // A missing result list throws to the caller, unlike a failing receiver, whose exception ends
    // up in the log.
    EXPECT_THROW(EventDispatch::CollectReceivers<IPointerClickReceiver>(target, nullptr),
                 pravik::ManagedException);
}

} // namespace
} // namespace EventDispatchTests
