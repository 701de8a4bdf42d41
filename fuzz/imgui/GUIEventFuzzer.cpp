// Reads arbitrary bytes as a sequence of GUI events, six bytes each: the
// event's type, the mouse position, a key code or character, the modifiers and
// the shape of the pass, which picks how many controls of which kinds the
// script draws. A later event may so draw more controls than its layout event
// had, which ends that pass with one of the layout's errors; any other
// exception, or a pass that leaves the clip stack unbalanced, is a fault.
#include <cstdint>
#include <cstdlib>

#include "fuzz/support/QuietManagedEngine.h"
#include "managed/engine/imgui/Event.h"
#include "managed/engine/imgui/GUI.h"
#include "managed/engine/imgui/GUILayout.h"
#include "managed/engine/imgui/GUILayoutUtility.h"
#include "managed/engine/imgui/GUIStateStore.h"
#include "managed/engine/imgui/GUIStyle.h"
#include "managed/engine/imgui/GUIUtility.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/Pravik.h"
#include "runtime/bindings/imgui/IMGUIBindings.h"
#include "runtime/imgui/GUIState.h"
#include "runtime/player/InputEvent.h"
#include "runtime/scripting/GUIObjectState.h"

// Leak check off: the managed collector owns what this target allocates. The
// GUI style each input makes (and the GUI's own styles and contents) is a
// managed object whose native record, a block of the engine's heap, lives
// until the collector finalises it; the only pointer to that record is in
// the collector's heap, which the leak checker does not scan, so a run of
// such records reads as lost while the objects are alive.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace
{
using TavroEngine::Event;
using TavroEngine::FocusType;
using TavroEngine::GUI;
using TavroEngine::GUIContent;
using TavroEngine::GUIExitException;
using TavroEngine::GUILayout;
using TavroEngine::GUIStyle;
using TavroEngine::GUIUtility;
using TavroEngine::Rect;
using TavroEngine::Vector2;

bool Start()
{
    if (!StartQuietManagedEngine({EngineLibraryStartUp{nullptr, &AddIMGUIBindingTables}}))
        return false;
    Event::Internal_MakeMasterEventCurrent(0);
    return true;
}

const int32_t kTypes[] = {InputEvent::kLayout,  InputEvent::kRepaint,     InputEvent::kMouseDown,
                          InputEvent::kMouseUp, InputEvent::kMouseDrag,   InputEvent::kKeyDown,
                          InputEvent::kKeyUp,   InputEvent::kScrollWheel, InputEvent::kMouseMove,
                          InputEvent::kLayout};
// Keys the text fields, sliders and scroll views act on, then plain ones.
const int32_t kKeys[] = {8, 9, 13, 27, 127, 273, 274, 275, 276, 278, 279, 280, 281, 97, 32, 0};

const int32_t kInstance = 9001;

// What the script keeps between events, as a behaviour's fields would.
struct Script
{
    System::String* field = nullptr;
    System::String* area = nullptr;
    Vector2 scroll;
    float slider = 0.0f;
    bool toggle = false;
    GUIStyle* style = nullptr;
};

void Draw(Script& s, uint8_t shape)
{
    GUIStyle* none = GUIStyle::get_none();
    GUILayout::BeginArea(Rect(0.0f, 0.0f, 240.0f, 200.0f));
    const int count = shape % 6;
    for (int i = 0; i < count; ++i)
    {
        switch (((shape >> 3) + i) % 7)
        {
        case 0:
            GUILayout::LayoutButton(GUIContent::TempText(System::String::New("b")), s.style, nullptr);
            break;
        case 1:
            s.toggle = GUILayout::LayoutToggle(s.toggle, GUIContent::TempText(System::String::New("t")),
                                               s.style, nullptr);
            break;
        case 2:
            s.field = GUILayout::LayoutTextField(s.field, 12, false, s.style,
                                                 GUILayout::Options::New({GUILayout::Width(120.0f)}));
            break;
        case 3:
            s.area = GUILayout::LayoutTextField(s.area, -1, true, s.style,
                                                GUILayout::Options::New({GUILayout::Height(40.0f)}));
            break;
        case 4:
            s.scroll = GUILayout::BeginScrollView(
                s.scroll, (shape & 1) != 0, (shape & 2) != 0, none, none, none,
                GUILayout::Options::New({GUILayout::Width(80.0f), GUILayout::Height(30.0f)}));
            GUILayout::LayoutLabel(GUIContent::TempText(System::String::New("long line of content")), s.style,
                                   GUILayout::Options::New({GUILayout::Height(90.0f)}));
            GUILayout::EndScrollView();
            break;
        case 5:
        {
            int32_t id = GUIUtility::GetControlID(FocusType::Passive);
            s.slider = GUI::Slider(Rect(0.0f, 150.0f, 100.0f, 12.0f), s.slider, 10.0f, 0.0f, 100.0f, s.style,
                                   s.style, (shape & 4) != 0, id);
            break;
        }
        default:
            GUI::BeginGroup(Rect(120.0f, 120.0f, 60.0f, 60.0f), GUIContent::get_none(), none);
            GUILayout::BeginHorizontal(nullptr);
            GUILayout::LayoutBox(GUIContent::TempText(System::String::New("x")), s.style, nullptr);
            GUILayout::EndHorizontal();
            GUI::EndGroup();
            break;
        }
    }
    GUILayout::EndArea();
}

// One event as the engine dispatches it to a script's GUI code.
void Pass(Script& script, GUIObjectState& object, const uint8_t* b)
{
    InputEvent& e = *static_cast<InputEvent*>(Event::get_current()->m_Ptr.m_value);
    e.type = kTypes[b[0] % (sizeof(kTypes) / sizeof(kTypes[0]))];
    e.mousePosition[0] = float(b[1]) - 8.0f;
    e.mousePosition[1] = float(b[2]) - 8.0f;
    e.delta[0] = float(int8_t(b[2]));
    e.delta[1] = float(int8_t(b[1]));
    e.keyCode = kKeys[b[3] % (sizeof(kKeys) / sizeof(kKeys[0]))];
    e.character = (b[3] & 0x80) != 0 ? char16_t(u'a' + (b[3] & 7)) : (b[3] & 0x40) != 0 ? u'\n' : 0;
    e.modifiers = b[4] & 0x0f;
    e.clickCount = 1 + (b[4] >> 6);

    GUIState& state = GetGUIState();
    state.clipState.BeginOnGUI(e);
    state.BeginGUI(&object);
    try
    {
        GUIUtility::BeginGUI(0, kInstance, 1);
        Draw(script, b[5]);
        GUIUtility::EndGUI(1);
    }
    catch (const pravik::ManagedException& thrown)
    {
        // Exactly the layout's errors (a control too many, a scroll view where
        // the layout event had another block): a null or range argument is a
        // fault.
        pravik::ClassInfo* raised = thrown.Get()->GetClass();
        if (raised != pravik::ClassOf<System::ArgumentException>() &&
            raised != pravik::ClassOf<System::InvalidCastException>() &&
            raised != pravik::ClassOf<GUIExitException>())
            std::abort();
        GUIUtility::EndGUIFromException(thrown.Get());
        state.clipState.Empty();
        state.EndGUI();
        return;
    }
    state.EndGUI();
    // A used event ends where the control that took it left the stack: an
    // area is not closed then, and the engine checks no balance either.
    if (e.type != InputEvent::kUsed && e.type != InputEvent::kIgnore && state.clipState.GetCount() != 1)
        std::abort();
    state.clipState.EndOnGUI(e);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool s_Started = Start();
    if (!s_Started)
        std::abort();
    Script script;
    script.field = System::String::New("abc def");
    script.area = System::String::New("one\ntwo");
    script.style = pravik::New<TavroEngine::GUIStyle>();
    GUIObjectState object;
    // Each input starts without the layouts and kept control state of the
    // ones before, so that a failing input fails again on its own.
    pravik::EnsureClassConstructed(pravik::ClassOf<TavroEngine::GUILayoutUtility>());
    pravik::EnsureClassConstructed(pravik::ClassOf<TavroEngine::GUIStateStore>());
    TavroEngine::GUILayoutUtility::s_StoredLayouts->Remove(kInstance);
    TavroEngine::GUIStateStore::s_StateCache->Clear();
    GetGUIState().keyboardControl = 0;
    GetGUISharedState().hotControl = 0;
    GUI::s_TouchTextFieldId = -1;
    for (size_t i = 0; i + 6 <= size; i += 6)
        Pass(script, object, data + i);
    return 0;
}
