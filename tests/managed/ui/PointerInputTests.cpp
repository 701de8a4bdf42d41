// The pointer input shared by the modules, on a real scene: the navigation
// direction of an axis pair, common ancestors, hover enter and exit along
// the hierarchy, the drag threshold and a drag taking over from the press;
// the event trigger's entries; the modules' and raycasters' settings, former
// names and deprecation texts.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "managed/engine/core/Attributes.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/events/PersistentListener.h"
#include "managed/engine/rendering/Camera.h"
#include "managed/ui/eventsystem/EventDispatch.h"
#include "managed/ui/eventsystem/EventSystem.h"
#include "managed/ui/eventsystem/EventTrigger.h"
#include "managed/ui/eventsystem/PhysicsRaycaster.h"
#include "managed/ui/eventsystem/PointerInputModuleBase.h"
#include "managed/ui/eventsystem/StandaloneInputModule.h"
#include "managed/ui/eventsystem/TouchInputModule.h"
#include "managed/ui/graphics/GraphicRaycaster.h"
#include "platform/pravik/Reflection.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"

namespace PointerInputTests
{

using namespace TavroEngine::EventSystems;

// The log that both listener classes write to and the tests compare. It outlives a single test, so
// SetUp empties it, and tests clear it between steps to see just the latest events.
std::vector<std::string> g_Heard;

// Processes nothing on its own: the tests drive its routines.
class BareModule final : public PointerInputModuleBase
{
    PRAVIK_OBJECT(BareModule, PointerInputModuleBase)
public:
    void Process() override {}
};

// Notes "object:event" for hover, press and drag events.
class Listener final : public TavroEngine::PravikBehaviour,
                       public IPointerEnterReceiver,
                       public IPointerExitReceiver,
                       public IPointerUpReceiver,
                       public IBeginDragReceiver,
                       public IDragReceiver
{
    PRAVIK_OBJECT(Listener, TavroEngine::PravikBehaviour)
public:
    // The object's name is part of the entry, so objects in one test need different names to be
    // told apart.
    void Note(const char* what) { g_Heard.push_back(get_gameObject()->get_name()->ToUtf8() + ":" + what); }
    void OnPointerEnter(PointerData*) override { Note("enter"); }
    void OnPointerExit(PointerData*) override { Note("exit"); }
    void OnPointerUp(PointerData*) override { Note("up"); }
    void OnBeginDrag(PointerData*) override { Note("begin drag"); }
    void OnDrag(PointerData*) override { Note("drag"); }
};

// A listener target for trigger entries.
class TriggerListener final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(TriggerListener, TavroEngine::PravikBehaviour)
public:
    void First(UIEventData*) { g_Heard.push_back("first"); }
    void Second(UIEventData*) { g_Heard.push_back("second"); }
    // Records whether the event's data reached the listener, which is how a stored listener in
    // EventArguments mode is told from one called with null.
    void Heard(UIEventData* data) { g_Heard.push_back(data == nullptr ? "no data" : "data"); }
    // Logs the integer stored with the listener. The tests store the entry's kind there, so the
    // log tells which entry ran.
    void Kind(int32_t kind) { g_Heard.push_back("kind " + std::to_string(kind)); }
    // Leaves a trace if it is ever called, so a test can prove that it was not.
    void Secret(int32_t) { g_Heard.push_back("secret"); }
};

namespace
{
// Names the same receiver interfaces that Listener derives from, for its class definition below.
// An interface added to the class has to be added here as well, so that the runtime's class data
// agrees with the C++ bases.
const pravik::ClassGetter kListenerInterfaces[] = {
    &pravik::ClassOf<IPointerEnterReceiver>, &pravik::ClassOf<IPointerExitReceiver>,
    &pravik::ClassOf<IPointerUpReceiver>, &pravik::ClassOf<IBeginDragReceiver>,
    &pravik::ClassOf<IDragReceiver>};
// Stored listeners name their method by text, and this table is where those names are declared.
// The attribute on the first four entries is what marks them as permitted targets.
pravik::MethodInfo kTriggerListenerMethods[] = {
    PRAVIK_METHOD_ATTR("First", &TriggerListener::First, pravik::kMethodPublic, TavroEngine::kListenerTarget),
    PRAVIK_METHOD_ATTR("Second", &TriggerListener::Second, pravik::kMethodPublic,
                       TavroEngine::kListenerTarget),
    PRAVIK_METHOD_ATTR("Heard", &TriggerListener::Heard, pravik::kMethodPublic, TavroEngine::kListenerTarget),
    PRAVIK_METHOD_ATTR("Kind", &TriggerListener::Kind, pravik::kMethodPublic, TavroEngine::kListenerTarget),
    // Public, but not a listener target: data naming it must not reach it.
    PRAVIK_METHOD(TriggerListener, Secret, pravik::kMethodPublic),
};
} // namespace
PRAVIK_DEFINE_CLASS(BareModule,
                    {.image = "Tests.dll", .nameSpace = "PointerInputTests", .name = "BareModule"});
PRAVIK_DEFINE_CLASS(Listener, {.image = "Tests.dll",
                               .nameSpace = "PointerInputTests",
                               .name = "Listener",
                               .interfaces = kListenerInterfaces});
PRAVIK_DEFINE_CLASS(TriggerListener, {.image = "Tests.dll",
                                      .nameSpace = "PointerInputTests",
                                      .name = "TriggerListener",
                                      .methods = kTriggerListenerMethods});

namespace
{
using TavroEngine::GameObject;
using TavroEngine::ListenerArgumentMode;
using TavroEngine::Object;
using TavroEngine::PersistentListener;
using TavroEngine::Vector2;
using Strings = std::vector<std::string>;

// Adds an entry whose listener is a delegate attached at run time, in contrast to the stored
// listeners that a later test builds. The method is a template argument, so each call site fixes
// it at compile time.
template <auto Method> void AddEntry(EventTrigger* trigger, TriggerListener* listener, TriggerEventKind kind)
{
    auto* entry = pravik::New<TriggerEntry>();
    entry->kind = kind;
    entry->action->AddListener(pravik::NewDelegate<TriggerAction::Action, Method, TriggerListener>(listener));
    trigger->get_triggers()->Add(entry);
}

class PointerInput : public SceneTest
{
protected:
    // The active event system is cleared before a new one is added, so that one left by an earlier
    // test cannot take part. The module goes on the same object as the system and is added after
    // it.
    void SetUp() override
    {
        SceneTest::SetUp();
        g_Heard.clear();
        EventSystem::set_Active(nullptr);
        GameObject* events = Make("Events");
        m_System = events->AddComponent<EventSystem>();
        m_Module = events->AddComponent<BareModule>();
        m_Pointer = pravik::New<PointerData>(m_System);
    }
    void TearDown() override
    {
        // Runs from the newest object to the oldest. A child is made after its parent, so it is
        // destroyed first, and an object that is already gone is skipped.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (Object::op_Implicit(*it))
                Object::DestroyImmediate(*it);
        EventSystem::set_Active(nullptr);
        SceneTest::TearDown();
    }
    // Makes an object that TearDown will destroy. With listens set it also gets a Listener, so its
    // hover, press and drag events show up in g_Heard; without it the object stays silent.
    GameObject* Make(const char* name, GameObject* parent = nullptr, bool listens = false)
    {
        GameObject* made = pravik::New<GameObject>(System::String::New(name));
        if (parent != nullptr)
            made->get_transform()->SetParent(parent->get_transform());
        if (listens)
            made->AddComponent<Listener>();
        m_Made.push_back(made);
        return made;
    }
    // Returns the message of the one ObsoleteAttribute among the given attributes. Both none and
    // more than one give an empty string, so a doubled attribute fails a comparison just as a
    // missing one does.
    static std::string ObsoleteText(std::span<const pravik::AttributeDecl> attributes)
    {
        auto* found = pravik::CreateAttributes(attributes, pravik::ClassOf<System::ObsoleteAttribute>());
        if (found == nullptr || found->Length() != 1)
            return "";
        return static_cast<System::ObsoleteAttribute*>(
                   static_cast<pravik::Array<pravik::Object*>*>(found)->Data()[0])
            ->get_Message()
            ->ToUtf8();
    }
    // Looks up the old serialized name of a field by the field's present name. A field that is not
    // found gives "(no field)", while a field without exactly one such attribute gives an empty
    // string, so a failed test shows which of the two happened.
    static std::string FormerName(pravik::ClassInfo* klass, const char* field)
    {
        // Searches the fields declared by this class itself and does not walk up to its base
        // classes.
        for (const pravik::FieldInfo& info : klass->decl.fields)
            if (std::string(info.name) == field)
            {
                auto* found = pravik::CreateAttributes(
                    info.attributes,
                    pravik::ClassOf<TavroEngine::Serialization::FormerlySerializedAsAttribute>());
                if (found == nullptr || found->Length() != 1)
                    return "";
                return static_cast<TavroEngine::Serialization::FormerlySerializedAsAttribute*>(
                           static_cast<pravik::Array<pravik::Object*>*>(found)->Data()[0])
                    ->get_oldName()
                    ->ToUtf8();
            }
        return "(no field)";
    }
    // Returns the attributes as a pointer and a count, which belong together. The first method of
    // that name wins, so overloads are not told apart. An unknown name gives null and 0, which
    // still form a valid empty span.
    static const pravik::AttributeDecl* MethodAttributes(pravik::ClassInfo* klass, const char* name,
                                                         size_t* count)
    {
        for (const pravik::MethodInfo& method : klass->decl.methods)
            if (std::string(method.name) == name)
            {
                *count = method.attributes.size();
                return method.attributes.data();
            }
        *count = 0;
        return nullptr;
    }
    static std::string MethodObsoleteText(pravik::ClassInfo* klass, const char* name)
    {
        // Needs no starting value, because MethodAttributes writes the count on both of its paths.
        size_t count;
        const pravik::AttributeDecl* attributes = MethodAttributes(klass, name, &count);
        return ObsoleteText(std::span<const pravik::AttributeDecl>(attributes, count));
    }

    // Objects in order of creation, which TearDown relies on when it walks the list backwards.
    std::vector<GameObject*> m_Made;
    EventSystem* m_System = nullptr;
    BareModule* m_Module = nullptr;
    PointerData* m_Pointer = nullptr;
};

TEST_F(PointerInput, AxesGiveTheirDirectionBeyondTheDeadZoneWithTiesVertical)
{
    struct Case
    {
        float x, y;
        NavigationDirection expected;
    };
    // The length of the pair decides, not each axis alone. (0.4, 0.4) has length 0.57 and is
    // within the default zone; (0.5, 0.5) has 0.71 and is outside. When both axes are equally
    // strong the vertical one wins, so that pair gives Up and its negative gives Down.
    const Case cases[] = {
        {0.4f, 0.4f, NavigationDirection::None},  {0.5f, 0.5f, NavigationDirection::Up},
        {0.7f, 0.1f, NavigationDirection::Right}, {-0.7f, 0.1f, NavigationDirection::Left},
        {0.1f, -0.7f, NavigationDirection::Down}, {-0.5f, -0.5f, NavigationDirection::Down},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InputModuleBase::DirectionFromAxes(c.x, c.y), c.expected) << c.x << ", " << c.y;
    // The pair that gave None above passes a zone of 0.5, since 0.57 is larger, although neither
    // axis reaches 0.5 by itself.
    EXPECT_EQ(InputModuleBase::DirectionFromAxes(0.4f, 0.4f, 0.5f), NavigationDirection::Up)
        << "a smaller zone";
    MoveData* move = m_Module->GetMoveData(0.7f, 0.1f, 0.6f);
    EXPECT_EQ(move->get_direction(), NavigationDirection::Right);
    EXPECT_EQ(move->get_axisVector().x, 0.7f);
    // The module hands out the same record each time, so a caller should read what it needs before
    // asking again. That is why direction and axes are checked before this second call.
    EXPECT_EQ(m_Module->GetMoveData(0, 0, 0.6f), move) << "one move record, reused";
}

TEST_F(PointerInput, HoverLeavesAndEntersOnlyWhatTheTwoTargetsDoNotShare)
{
    // Two children under one parent, which gives a move between siblings something to share.
    GameObject* parent = Make("P", nullptr, true);
    GameObject* child = Make("C", parent, true);
    GameObject* sibling = Make("S", parent, true);
    EXPECT_EQ(InputModuleBase::CommonAncestor(child, sibling), parent);
    // An object counts as its own ancestor: the common ancestor of a child and its parent is the
    // parent itself.
    EXPECT_EQ(InputModuleBase::CommonAncestor(child, parent), parent);
    // Objects in separate trees share nothing, and a null on one side gives null as well.
    EXPECT_EQ(InputModuleBase::CommonAncestor(child, Make("Elsewhere")), nullptr);
    EXPECT_EQ(InputModuleBase::CommonAncestor(child, nullptr), nullptr);

    m_Module->UpdateHoverTarget(m_Pointer, child);
    // Enter starts at the target and climbs to the root, so the child hears it before the parent.
    EXPECT_EQ(g_Heard, (Strings{"C:enter", "P:enter"}));
    g_Heard.clear();
    m_Module->UpdateHoverTarget(m_Pointer, sibling);
    EXPECT_EQ(g_Heard, (Strings{"C:exit", "S:enter"})) << "the shared parent hears nothing";
    EXPECT_EQ(m_Pointer->get_enterTarget(), sibling);
    // The chain now holds the parent, kept from the first hover, and the sibling, added behind it.
    ASSERT_EQ(m_Pointer->get_hoverChain()->get_Count(), 2);
    g_Heard.clear();
    // Hovering the same target again must be silent, or listeners would hear an enter on every
    // frame.
    m_Module->UpdateHoverTarget(m_Pointer, sibling);
    EXPECT_TRUE(g_Heard.empty());
    m_Module->UpdateHoverTarget(m_Pointer, nullptr);
    // The parent comes first here, the reverse of what a climb from the sibling would give,
    // because it has been in the chain longer.
    EXPECT_EQ(g_Heard, (Strings{"P:exit", "S:exit"})) << "everything hovered, in chain order";
    EXPECT_EQ(m_Pointer->get_hoverChain()->get_Count(), 0);
    EXPECT_EQ(m_Pointer->get_enterTarget(), nullptr);
}

TEST_F(PointerInput, ADragStartsAtTheThresholdAndTakesThePressFromAnotherTarget)
{
    struct Case
    {
        Vector2 current;
        bool apply;
        bool expected;
    };
    // The threshold itself counts as reached: (3, 4) has length exactly 5 and starts a drag, while
    // (3, 3.9) has about 4.92 and does not. With apply false the distance is ignored, so even no
    // movement at all starts one.
    const Case cases[] = {
        {Vector2(3, 4), true, true},  {Vector2(3, 3.9f), true, false}, {Vector2(0, 0), false, true},
        {Vector2(-5, 0), true, true}, {Vector2(4.9f, 0), true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointerInputModuleBase::ShouldBeginDrag(Vector2(0, 0), c.current, 5.0f, c.apply),
                  c.expected)
            << c.current.x << ", " << c.current.y;

    // Press and drag go to different objects, as when a button lies inside a scrolling area. Only
    // then does the drag have a press to take over.
    GameObject* pressed = Make("Pressed", nullptr, true);
    GameObject* dragged = Make("Dragged", nullptr, true);
    m_Pointer->set_pressTarget(pressed);
    m_Pointer->set_dragTarget(dragged);
    m_Pointer->set_clickEligible(true);
    m_Pointer->set_pressPosition(Vector2(100, 100));
    m_Pointer->set_pointerPosition(Vector2(102, 100));
    // The movement of this frame is set apart from the position. It is not zero, so the first call
    // stays silent because of the threshold and not for lack of movement.
    m_Pointer->set_frameDelta(Vector2(2, 0));
    m_Module->HandlePointerDrag(m_Pointer);
    EXPECT_TRUE(g_Heard.empty()) << "2 pixels is below the threshold of 5";
    m_Pointer->set_pointerPosition(Vector2(105, 100));
    m_Module->HandlePointerDrag(m_Pointer);
    // At 105 the pointer is 5 pixels from the press. The drag begins first, then the pressed
    // object is released, and the first drag event follows in the same call.
    EXPECT_EQ(g_Heard, (Strings{"Dragged:begin drag", "Pressed:up", "Dragged:drag"}));
    // The press is given up without a click: the release above was heard, but the pointer can no
    // longer click, and the old target is kept as the previous one.
    EXPECT_FALSE(m_Pointer->get_clickEligible());
    EXPECT_EQ(m_Pointer->get_pressTarget(), nullptr);
    EXPECT_EQ(m_Pointer->get_previousPressTarget(), pressed);
    // The position is still beyond the threshold, so the zero movement is the sole reason for
    // silence here.
    m_Pointer->set_frameDelta(Vector2(0, 0));
    g_Heard.clear();
    m_Module->HandlePointerDrag(m_Pointer);
    EXPECT_TRUE(g_Heard.empty()) << "no movement, no drag";
}

TEST_F(PointerInput, PointerRecordsAreMadeOnFirstSightAndClearedWithTheSelection)
{
    EXPECT_FALSE(m_Module->IsPointerOverObject(7)) << "no record for the key";
    PointerData* data = nullptr;
    // The return value tells whether a record was created, not whether one was found. The record
    // itself comes back through the pointer argument.
    EXPECT_TRUE(m_Module->LookupPointerData(7, &data, true));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->get_pointerKey(), 7);
    PointerData* again = nullptr;
    EXPECT_FALSE(m_Module->LookupPointerData(7, &again, true)) << "found, not created";
    EXPECT_EQ(again, data);
    // Without leave to create, an unknown key gives false and sets the output to null, overwriting
    // the record that again held before.
    EXPECT_FALSE(m_Module->LookupPointerData(8, &again, false));
    EXPECT_EQ(again, nullptr);

    GameObject* hovered = Make("H", nullptr, true);
    // Uses the record from the module's table and not m_Pointer, because ClearSelection works
    // through the table and would not see a pointer kept outside it.
    m_Module->UpdateHoverTarget(data, hovered);
    EXPECT_TRUE(m_Module->IsPointerOverObject(7));
    m_System->SetSelection(hovered);
    g_Heard.clear();
    m_Module->ClearSelection();
    // Clearing sends exit to whatever the records were hovering, then empties the table and drops
    // the selection. The enter from the earlier hover was removed from the log beforehand.
    EXPECT_EQ(g_Heard, Strings{"H:exit"});
    EXPECT_EQ(m_Module->pointerTable->get_Count(), 0);
    EXPECT_EQ(m_System->get_currentSelection(), nullptr);
}

TEST_F(PointerInput, TriggerEntriesOfTheKindRunInListOrderAndANewEntryFiresOnClicks)
{
    GameObject* owner = Make("Trigger");
    auto* trigger = owner->AddComponent<EventTrigger>();
    auto* listener = owner->AddComponent<TriggerListener>();
    EXPECT_EQ(trigger->get_triggers()->get_Count(), 0) << "made on first read";

    auto* fresh = pravik::New<TriggerEntry>();
    EXPECT_EQ(fresh->kind, TriggerEventKind::PointerClick);
    // The number matters as well as the name, since it is what stored data holds. Reordering the
    // enum would change the meaning of existing entries.
    EXPECT_EQ(int32_t(fresh->kind), 4);
    AddEntry<&TriggerListener::First>(trigger, listener, TriggerEventKind::PointerClick);
    AddEntry<&TriggerListener::Second>(trigger, listener, TriggerEventKind::Drag);
    // The same method is added for Drag and for PointerClick, so hearing "second" once after a
    // click shows that the Drag entry was left out.
    AddEntry<&TriggerListener::Second>(trigger, listener, TriggerEventKind::PointerClick);
    // An entry without an action. A new entry's kind is PointerClick, so it takes part in the
    // click below and has to be passed over without failing.
    auto* empty = pravik::New<TriggerEntry>();
    empty->action = nullptr;
    trigger->get_triggers()->Add(empty);

    EXPECT_TRUE(EventDispatch::Execute(owner, m_Pointer, EventDispatch::get_pointerClickHandler()));
    EXPECT_EQ(g_Heard, (Strings{"first", "second"}));
    g_Heard.clear();
    // Execute reports that a receiver was found, not that a listener ran: the trigger takes scroll
    // events although it has no entry for them.
    EXPECT_TRUE(EventDispatch::Execute(owner, m_Pointer, EventDispatch::get_scrollHandler()))
        << "a receiver of every kind, even with nothing to run";
    EXPECT_TRUE(g_Heard.empty());
    // The stored kinds are not the functor numbers.
    EXPECT_EQ(int32_t(TriggerEventKind::Drag), 5);
    EXPECT_EQ(int32_t(TriggerEventKind::InitializeDrag), 12);
    EXPECT_EQ(FormerName(pravik::ClassOf<EventTrigger>(), "triggers"), "delegates");
    EXPECT_EQ(MethodObsoleteText(pravik::ClassOf<EventTrigger>(), "get_delegates"),
              "Please use triggers instead (TavroUpgradable) -> triggers");
}

// Each receiver method fires the entries of its stored kind (not of its
// functor's number); the listeners are stored ones, as scene data makes
// them, and only methods marked as listener targets resolve.
TEST_F(PointerInput, EachReceiverMethodRunsTheStoredListenersOfItsKind)
{
    GameObject* owner = Make("Trigger");
    auto* trigger = owner->AddComponent<EventTrigger>();
    auto* listener = owner->AddComponent<TriggerListener>();
    // Builds one entry the way loaded data would look: a target, a method name and an argument
    // mode, with no delegate. The integer argument repeats the kind, so Kind logs which entry
    // fired.
    auto store = [&](TriggerEventKind kind, const char* method, ListenerArgumentMode mode)
    {
        auto* entry = pravik::New<TriggerEntry>();
        entry->kind = kind;
        auto* record = pravik::New<PersistentListener>();
        record->m_TargetObject = listener;
        record->m_Method = System::String::New(method);
        record->m_ArgumentMode = mode;
        record->m_Arguments->m_IntArgument = int32_t(kind);
        entry->action->m_StoredListeners->m_Entries->Add(record);
        // Called once the record is in place, as happens at the end of loading.
        entry->action->OnAfterDeserialize();
        trigger->get_triggers()->Add(entry);
    };
    // One entry for each of the 17 kinds, 0 to 16, all on the same trigger, so an event that ran
    // the wrong entry would log the wrong number.
    for (int32_t kind = 0; kind < 17; ++kind)
        store(TriggerEventKind(kind), "Kind", ListenerArgumentMode::Int);
    // Three more entries for the click: one that takes the event's data, one naming a method that
    // exists but is not marked, and one naming a method that does not exist.
    store(TriggerEventKind::PointerClick, "Heard", ListenerArgumentMode::EventArguments);
    store(TriggerEventKind::PointerClick, "Secret", ListenerArgumentMode::Int);
    store(TriggerEventKind::PointerClick, "Missing", ListenerArgumentMode::Int);

    // Move events need their own data type, while the selection, submit and cancel events are sent
    // with the plain one.
    auto* move = pravik::New<MoveData>(m_System);
    auto* plain = pravik::New<UIEventData>(m_System);
    const struct
    {
        std::function<bool()> send;
        int32_t kind;
    } rows[] = {
        {[&] { return EventDispatch::Execute(owner, m_Pointer, EventDispatch::get_pointerEnterHandler()); },
         0},
        {[&] { return EventDispatch::Execute(owner, m_Pointer, EventDispatch::get_pointerExitHandler()); },
         1},
        {[&] { return EventDispatch::Execute(owner, m_Pointer, EventDispatch::get_pointerDownHandler()); },
         2},
        {[&] { return EventDispatch::Execute(owner, m_Pointer, EventDispatch::get_pointerUpHandler()); }, 3},
        {[&] { return EventDispatch::Execute(owner, m_Pointer, EventDispatch::get_initializeDragHandler()); },
         12},
        {[&] { return EventDispatch::Execute(owner, m_Pointer, EventDispatch::get_beginDragHandler()); }, 13},
        {[&] { return EventDispatch::Execute(owner, m_Pointer, EventDispatch::get_dragHandler()); }, 5},
        {[&] { return EventDispatch::Execute(owner, m_Pointer, EventDispatch::get_endDragHandler()); }, 14},
        {[&] { return EventDispatch::Execute(owner, m_Pointer, EventDispatch::get_dropHandler()); }, 6},
        {[&] { return EventDispatch::Execute(owner, m_Pointer, EventDispatch::get_scrollHandler()); }, 7},
        {[&] { return EventDispatch::Execute(owner, plain, EventDispatch::get_updateSelectedHandler()); }, 8},
        {[&] { return EventDispatch::Execute(owner, plain, EventDispatch::get_selectHandler()); }, 9},
        {[&] { return EventDispatch::Execute(owner, plain, EventDispatch::get_deselectHandler()); }, 10},
        {[&] { return EventDispatch::Execute(owner, move, EventDispatch::get_moveHandler()); }, 11},
        {[&] { return EventDispatch::Execute(owner, plain, EventDispatch::get_submitHandler()); }, 15},
        {[&] { return EventDispatch::Execute(owner, plain, EventDispatch::get_cancelHandler()); }, 16},
    };
    for (const auto& row : rows)
    {
        g_Heard.clear();
        EXPECT_TRUE(row.send());
        // Compares the whole log, so a second entry running along with the right one would fail
        // too.
        EXPECT_EQ(g_Heard, Strings{"kind " + std::to_string(row.kind)}) << row.kind;
    }
    g_Heard.clear();
    EXPECT_TRUE(EventDispatch::Execute(owner, m_Pointer, EventDispatch::get_pointerClickHandler()));
    // The two valid listeners run in list order. "data" rather than "no data" shows that the
    // event's data was passed on in place of the stored integer.
    EXPECT_EQ(g_Heard, (Strings{"kind 4", "data"})) << "an unmarked or missing method makes no call";
}

TEST_F(PointerInput, ModulesAndRaycastersStartFromTheirDefaultsAndCarryTheirFormerNames)
{
    GameObject* owner = m_System->get_gameObject();
    auto* standalone = owner->AddComponent<StandaloneInputModule>();
    EXPECT_EQ(standalone->get_horizontalAxisName()->ToUtf8(), "Horizontal");
    EXPECT_EQ(standalone->get_verticalAxisName()->ToUtf8(), "Vertical");
    EXPECT_EQ(standalone->get_submitButtonName()->ToUtf8(), "Submit");
    EXPECT_EQ(standalone->get_cancelButtonName()->ToUtf8(), "Cancel");
    EXPECT_EQ(standalone->get_actionsPerSecond(), 10.0f);
    EXPECT_EQ(standalone->get_repeatDelaySeconds(), 0.5f);
    EXPECT_FALSE(standalone->get_forceModuleActive());
    // The deprecated setter changes the same flag that forceModuleActive reads, so old callers
    // keep their effect.
    standalone->set_allowActivationOnMobileDevice(true);
    EXPECT_TRUE(standalone->get_forceModuleActive());
    EXPECT_EQ(standalone->get_legacyInputMode(), 0);

    auto* physics = owner->AddComponent<PhysicsRaycaster>();
    // The mask starts with all bits set, so a new raycaster takes every layer the camera draws.
    EXPECT_EQ(physics->get_eventMask(), -1);
    EXPECT_EQ(physics->sortOrderPriority(), INT32_MIN);
    EXPECT_EQ(physics->renderOrderPriority(), INT32_MIN);
    TavroEngine::Camera* own = physics->get_gameObject()->GetComponent<TavroEngine::Camera>();
    ASSERT_NE(own, nullptr) << "the camera it requires came with it";
    EXPECT_EQ(physics->EventCamera(), own);
    // The camera's depth is a float and the raycaster's an integer, so the expected value is cast
    // in the same way.
    EXPECT_EQ(physics->CameraDepthValue(), int32_t(own->get_depth()));
    physics->set_eventMask(0b101);
    own->set_cullingMask(0b110);
    // The two masks are combined bit by bit: 0b101 and 0b110 share just 0b100.
    EXPECT_EQ(physics->EffectiveMask(), 0b100) << "the camera's culling mask hides what it does not draw";

    const struct
    {
        pravik::ClassInfo* klass;
        const char* field;
        const char* former;
    } formers[] = {
        {pravik::ClassOf<EventSystem>(), "firstSelected", "m_Selected"},
        {pravik::ClassOf<StandaloneInputModule>(), "forceModuleActive", "m_AllowActivationOnMobileDevice"},
        {pravik::ClassOf<TouchInputModule>(), "forceModuleActive", "m_AllowActivationOnStandalone"},
        {pravik::ClassOf<TavroEngine::UI::GraphicRaycaster>(), "skipBackFacing", "ignoreReversedGraphics"},
        {pravik::ClassOf<TavroEngine::UI::GraphicRaycaster>(), "blockingKind", "blockingObjects"},
    };
    for (const auto& f : formers)
        EXPECT_EQ(FormerName(f.klass, f.field), f.former) << f.field;

    // The texts are compared in full, including the part after the arrow that names the
    // replacement.
    const struct
    {
        pravik::ClassInfo* klass;
        const char* method;
        const char* text;
    } texts[] = {
        {pravik::ClassOf<EventSystem>(), "get_lastSelectedGameObject",
         "lastSelectedGameObject is no longer supported"},
        {pravik::ClassOf<StandaloneInputModule>(), "get_allowActivationOnMobileDevice",
         "allowActivationOnMobileDevice has been deprecated. Use forceModuleActive instead (TavroUpgradable) "
         "-> "
         "forceModuleActive"},
        {pravik::ClassOf<StandaloneInputModule>(), "get_legacyInputMode",
         "Mode is no longer needed on input module as it handles both mouse and keyboard simultaneously."},
        {pravik::ClassOf<TouchInputModule>(), "get_allowActivationOnStandalone",
         "allowActivationOnStandalone has been deprecated. Use forceModuleActive instead (TavroUpgradable) "
         "-> "
         "forceModuleActive"},
    };
    for (const auto& t : texts)
        EXPECT_EQ(MethodObsoleteText(t.klass, t.method), t.text) << t.method;
    // Here the whole class is deprecated and not one of its methods, so the attributes are read
    // from the class declaration.
    EXPECT_EQ(
        ObsoleteText(pravik::ClassOf<TouchInputModule>()->decl.attributes),
        "TouchInputModule is no longer required as Touch input is now handled in StandaloneInputModule.");
}

} // namespace
} // namespace PointerInputTests
