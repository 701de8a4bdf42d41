// The value events of factory dropdowns and input fields: listeners stored
// with the scene run before those added by code, a stored listener with an
// argument of its own gets that argument, and removing by code leaves the
// stored ones; and the parts a dropdown's list template is made to carry.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/events/PersistentListener.h"
#include "managed/engine/events/ScriptEvent.h"
#include "managed/engine/rendering/Canvas.h"
#include "managed/ui/controls/Dropdown.h"
#include "managed/ui/controls/InputField.h"
#include "managed/ui/controls/StandardControls.h"
#include "managed/ui/graphics/GraphicRaycaster.h"
#include "tests/managed/ui/controls/ControlsFixture.h"

namespace ControlsTests
{

// Shared by the stored listeners' target and the plain functions below, which have no object to
// keep state in. It outlives each test, so SetUp empties it.
std::vector<std::string> g_ValueHeard;

// A stored listeners' target: what each method hears, as "Index 2".
class ValueListener final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(ValueListener, TavroEngine::PravikBehaviour)
public:
    void Index(int32_t value) { g_ValueHeard.push_back("Index " + std::to_string(value)); }
    void Text(System::String* value) { g_ValueHeard.push_back("Text " + System::String::ToUtf8(value)); }
};

namespace
{
// Stored listeners name their method as text, so these strings must match the ones the tests pass
// to StoreListeners.
pravik::MethodInfo kValueListenerMethods[] = {
    PRAVIK_METHOD_ATTR("Index", &ValueListener::Index, pravik::kMethodPublic, TavroEngine::kListenerTarget),
    PRAVIK_METHOD_ATTR("Text", &ValueListener::Text, pravik::kMethodPublic, TavroEngine::kListenerTarget),
};
} // namespace
PRAVIK_DEFINE_CLASS(ValueListener, {.image = "Tests.dll",
                                    .nameSpace = "ControlsTests",
                                    .name = "ValueListener",
                                    .methods = kValueListenerMethods});

namespace
{
using TavroEngine::ListenerArgumentMode;
using TavroEngine::ListenerArguments;
using TavroEngine::PersistentListener;
using TavroEngine::ScriptAction;
using TavroEngine::ScriptEvent;
using TavroEngine::UI::Dropdown;
using TavroEngine::UI::InputField;
using TavroEngine::UI::StandardControls;
using Strings = std::vector<std::string>;

// The "code" prefix sets calls added in code apart from stored ones in the shared list.
void CodeIndex(int32_t value)
{
    g_ValueHeard.push_back("code " + std::to_string(value));
}
void CodeText(System::String* value)
{
    g_ValueHeard.push_back("code " + System::String::ToUtf8(value));
}

class ValueEvents : public ControlsFixture
{
protected:
    void SetUp() override
    {
        ControlsFixture::SetUp();
        g_ValueHeard.clear();
        m_Listener = MakeUI("listener", Vector2(10, 10))->AddComponent<ValueListener>();
    }
    GameObject* Place(GameObject* made)
    {
        m_Made.push_back(made);
        StandardControls::AttachTo(made, m_Canvas);
        return made;
    }

    // As a scene stores them: one taking the event's value, one its own
    // argument; the event reads them again as after loading.
    template <typename T>
    void StoreListeners(ScriptEvent<T>* ev, const char* method,
                        const std::function<void(ListenerArguments*)>& own, ListenerArgumentMode ownMode)
    {
        auto* arguments = pravik::New<ListenerArguments>();
        own(arguments);
        // The two entries are heard in the order they are added: for index 1, "Index 1" from the
        // event's value and then "Index 7" from the stored argument.
        ev->m_StoredListeners->m_Entries->Add(Record(method, ListenerArgumentMode::EventArguments, nullptr));
        ev->m_StoredListeners->m_Entries->Add(Record(method, ownMode, arguments));
        // The entries were put straight into the list without the event being told, so without
        // this step it could go on with the calls it had before.
        ev->OnAfterDeserialize();
    }
    // Null arguments leave the record's own as constructed. The mode that takes the event's value
    // passes null, because its argument comes with the call.
    PersistentListener* Record(const char* method, ListenerArgumentMode mode, ListenerArguments* arguments)
    {
        auto* record = pravik::New<PersistentListener>();
        record->m_TargetObject = m_Listener;
        record->m_Method = System::String::New(method);
        record->m_ArgumentMode = mode;
        if (arguments != nullptr)
            record->m_Arguments = arguments;
        return record;
    }

    ValueListener* m_Listener = nullptr;
};

TEST_F(ValueEvents, ADropdownsIndexReachesStoredListenersFirstAndAStoredSevenStaysSeven)
{
    auto* dropdown =
        Place(StandardControls::MakeDropdown(StandardControls::Resources{}))->GetComponent<Dropdown>();
    Dropdown::SelectionEvent* ev = dropdown->get_onSelectionChanged();
    // The stored 7 lies outside the valid indexes 0 to 2, so it cannot be mistaken for a selected
    // index.
    StoreListeners(
        ev, "Index", [](ListenerArguments* a) { a->m_IntArgument = 7; }, ListenerArgumentMode::Int);
    using Action = ScriptAction<int32_t>;
    ev->AddListener(pravik::NewDelegate<Action, &CodeIndex>());

    struct Case
    {
        int32_t set;
        int32_t stored;
        Strings heard;
    };
    // The rows run in order on one dropdown, each starting from the index the row before left. The
    // second repeats 1 to show the silence, and the clamped rows are heard because 2 and 0 each
    // differ from the index before them.
    const Case cases[] = {
        {1, 1, {"Index 1", "Index 7", "code 1"}},
        {1, 1, {}},                                // the same index raises nothing
        {7, 2, {"Index 2", "Index 7", "code 2"}},  // clamped to the last of three
        {-3, 0, {"Index 0", "Index 7", "code 0"}}, // and to the first
    };
    for (const Case& c : cases)
    {
        g_ValueHeard.clear();
        dropdown->set_selectedIndex(c.set);
        EXPECT_EQ(dropdown->get_selectedIndex(), c.stored) << c.set;
        EXPECT_EQ(g_ValueHeard, c.heard) << c.set;
    }

    g_ValueHeard.clear();
    // A new delegate, not the one that was added, takes the listener off: delegates are matched by
    // the function they call.
    ev->RemoveListener(pravik::NewDelegate<Action, &CodeIndex>());
    // The last row left index 0, so 2 is a real change; setting 0 again would raise nothing.
    dropdown->set_selectedIndex(2);
    EXPECT_EQ(g_ValueHeard, (Strings{"Index 2", "Index 7"})) << "removing by code keeps the stored listeners";
}

TEST_F(ValueEvents, BothTextEventsOfAnInputFieldCarryTheCurrentTextAfterTheirStoredListeners)
{
    struct Case
    {
        const char* name;
        // A pointer to the getter lets one loop body test either event, each on a field of its
        // own.
        InputField::TextEvent* (InputField::*event)();
        std::function<void(InputField*)> raise;
    };
    const Case cases[] = {
        {"value changed", &InputField::get_onValueChanged,
         [](InputField* field) { field->set_textValue(System::String::New("typed")); }},
        {"submit", &InputField::get_onSubmit,
         [](InputField* field)
         {
             // This raises the value changed event too, but the listeners sit on the submit event
             // alone, so only RaiseSubmit is heard.
             field->set_textValue(System::String::New("typed"));
             field->RaiseSubmit();
         }},
    };
    for (const Case& c : cases)
    {
        auto* field = Place(StandardControls::MakeInputField(StandardControls::Resources{}))
                          ->GetComponent<InputField>();
        InputField::TextEvent* ev = (field->*c.event)();
        StoreListeners(
            ev, "Text", [](ListenerArguments* a) { a->m_StringArgument = System::String::New("kept"); },
            ListenerArgumentMode::String);
        using Action = ScriptAction<System::String*>;
        ev->AddListener(pravik::NewDelegate<Action, &CodeText>());
        g_ValueHeard.clear();
        c.raise(field);
        EXPECT_EQ(g_ValueHeard, (Strings{"Text typed", "Text kept", "code typed"})) << c.name;

        ev->RemoveListener(pravik::NewDelegate<Action, &CodeText>());
        g_ValueHeard.clear();
        // Invoked directly, the event passes on the text it is given and does not read the field,
        // which was last set to "typed".
        ev->Invoke(System::String::New("again"));
        EXPECT_EQ(g_ValueHeard, (Strings{"Text again", "Text kept"})) << c.name;
    }
}

// Each part the list template carries, looked up and added at most once.
template <typename T> class TemplateParts : public ControlsFixture
{
};
using PartTypes =
    testing::Types<TavroEngine::Canvas, TavroEngine::CanvasGroup, TavroEngine::UI::GraphicRaycaster>;
// The test below runs once for each of the three component types, each time on a new object.
TYPED_TEST_SUITE(TemplateParts, PartTypes);

TYPED_TEST(TemplateParts, APartIsAddedWhenMissingAndFoundAfterwards)
{
    using T = TypeParam;
    TavroEngine::GameObject* object = this->MakeUI("template", TavroEngine::Vector2(100, 100));
    T* added = Dropdown::FindOrAddComponent<T>(object);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(Dropdown::FindOrAddComponent<T>(object), added);
    EXPECT_EQ(Dropdown::FindOrAddComponent<T>(object), added);
    // Counting catches a duplicate that the pointer checks could miss, since a lookup might keep
    // giving the first of two.
    EXPECT_EQ(object->GetComponents<T>()->Length(), 1u) << "added once";

    // A destroyed part is none: a fresh one takes its place.
    TavroEngine::Object::DestroyImmediate(added);
    T* again = Dropdown::FindOrAddComponent<T>(object);
    // A destroyed object can still have a non-null pointer, so the engine's own conversion is used
    // to show that the new part is alive.
    ASSERT_TRUE(TavroEngine::Object::op_Implicit(again));
    EXPECT_NE(again, added);
    // One again, so the destroyed part no longer counts.
    EXPECT_EQ(object->GetComponents<T>()->Length(), 1u);
}

} // namespace
} // namespace ControlsTests
