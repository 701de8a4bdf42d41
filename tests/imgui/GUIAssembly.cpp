/*
 * Defines the managed classes that GUI tests call into, with metadata tables pointing at native
 * method bodies. Each table is passed to a PRAVIK_DEFINE_CLASS, which ties it to an image, a class
 * name and, for the engine classes, a namespace. The engine methods mostly append a line to
 * ManagedEvents(), so a test can check the order of calls. The panels note their OnGUI call, then
 * run a hook or throw.
 */
#include "tests/imgui/GUIAssembly.h"

#include <string>

#include "platform/pravik/Cast.h"
#include "platform/pravik/Type.h"

namespace TavroEngine
{
namespace
{
constexpr const char* kGuiEngineImage = "TavroEngine.dll";
constexpr uint16_t kStatic = pravik::kMethodPublic | pravik::kMethodStatic;

pravik::MethodInfo kEventMethods[] = {
    PRAVIK_METHOD(Event, Internal_MakeMasterEventCurrent, kStatic),
};
pravik::FieldInfo kEventFields[] = {
    PRAVIK_FIELD(Event, m_Ptr, pravik::kFieldPrivate),
};
pravik::MethodInfo kGUIMethods[] = {
    PRAVIK_METHOD(GUI, CallWindowDelegate, kStatic),
};
pravik::MethodInfo kGUIUtilityMethods[] = {
    PRAVIK_METHOD(GUIUtility, BeginGUI, kStatic),
    PRAVIK_METHOD(GUIUtility, EndGUI, kStatic),
    PRAVIK_METHOD(GUIUtility, EndGUIFromException, kStatic),
};
pravik::MethodInfo kTargetMethods[] = {
    PRAVIK_METHOD(GUITargetAttribute, GetGUITargetAttrValue, kStatic),
};
} // namespace

PRAVIK_DEFINE_CLASS(Event, {.image = kGuiEngineImage,
                            .nameSpace = "TavroEngine",
                            .name = "Event",
                            .fields = kEventFields,
                            .methods = kEventMethods});
PRAVIK_DEFINE_CLASS(
    GUI, {.image = kGuiEngineImage, .nameSpace = "TavroEngine", .name = "GUI", .methods = kGUIMethods});
// Needs no tables: only its type matters, thrown by FaultyPanel and recognised by
// EndGUIFromException.
PRAVIK_DEFINE_CLASS(ExitGUIException,
                    {.image = kGuiEngineImage, .nameSpace = "TavroEngine", .name = "ExitGUIException"});
PRAVIK_DEFINE_CLASS(GUIUtility, {.image = kGuiEngineImage,
                                 .nameSpace = "TavroEngine",
                                 .name = "GUIUtility",
                                 .methods = kGUIUtilityMethods});
PRAVIK_DEFINE_CLASS(GUITargetAttribute, {.image = kGuiEngineImage,
                                         .nameSpace = "TavroEngine",
                                         .name = "GUITargetAttribute",
                                         .methods = kTargetMethods});

void Event::Internal_MakeMasterEventCurrent(int32_t displayIndex)
{
    ManagedEvents().push_back("master " + std::to_string(displayIndex));
}

// Records the window id alone, so id 7 gives "window 7"; the delegate is never invoked.
void GUI::CallWindowDelegate(pravik::Object*, int32_t id, pravik::Object*, int32_t, float, float,
                             pravik::Object*)
{
    ManagedEvents().push_back("window " + std::to_string(id));
}

void GUIUtility::BeginGUI(int32_t skinMode, int32_t instanceID, int32_t layoutType)
{
    (void)instanceID;
    // Skin mode comes first, then layout type: BeginGUI(1, 50, 0) is logged as "begin 1 0".
    ManagedEvents().push_back("begin " + std::to_string(skinMode) + " " + std::to_string(layoutType));
}

void GUIUtility::EndGUI(int32_t layoutType)
{
    ManagedEvents().push_back("end " + std::to_string(layoutType));
}

bool GUIUtility::EndGUIFromException(pravik::Object* exception)
{
    // Tells a deliberate exit from a real fault. FaultyPanel can raise either kind, so both
    // answers can be tested.
    return pravik::Is<ExitGUIException>(exception);
}

int32_t GUITargetAttribute::GetGUITargetAttrValue(System::Type* type, System::String*)
{
    // Only SecondPanel has a mask that can be set; any other type gets -1. The method name is not
    // looked at.
    if (type == pravik::Typeof<game::SecondPanel>())
        return game::SecondPanel::s_DisplayMask;
    return -1;
}

} // namespace TavroEngine

namespace game
{
namespace
{
constexpr const char* kGuiGameImage = "Assembly - Game.dll";
pravik::MethodInfo kPanelMethods[] = {
    PRAVIK_METHOD(GuiPanel, OnGUI, pravik::kMethodPublic),
};
pravik::MethodInfo kSecondMethods[] = {
    PRAVIK_METHOD(SecondPanel, OnGUI, pravik::kMethodPublic),
};
pravik::MethodInfo kFaultyMethods[] = {
    PRAVIK_METHOD(FaultyPanel, OnGUI, pravik::kMethodPublic),
};
} // namespace

PRAVIK_DEFINE_CLASS(GuiPanel, {.image = kGuiGameImage, .name = "GuiPanel", .methods = kPanelMethods});
PRAVIK_DEFINE_CLASS(SecondPanel, {.image = kGuiGameImage, .name = "SecondPanel", .methods = kSecondMethods});
PRAVIK_DEFINE_CLASS(FaultyPanel, {.image = kGuiGameImage, .name = "FaultyPanel", .methods = kFaultyMethods});

// Static state outlives a single test, so a test that changes the mask or s_Exit has to put it
// back.
int32_t SecondPanel::s_DisplayMask = -1;
bool FaultyPanel::s_Exit = false;

std::function<void(GuiPanel*)>& GuiPanel::Hook()
{
    // One hook serves all panels of this class. It is built on first use and stays set until
    // replaced or emptied.
    static std::function<void(GuiPanel*)> hook;
    return hook;
}

void GuiPanel::OnGUI()
{
    // Noted before the hook runs, so the call is on record even if the hook throws.
    Note(this, "OnGUI");
    if (Hook())
        Hook()(this);
}

std::function<void(SecondPanel*)>& SecondPanel::Hook()
{
    static std::function<void(SecondPanel*)> hook;
    return hook;
}

void SecondPanel::OnGUI()
{
    Note(this, "OnGUI");
    if (Hook())
        Hook()(this);
}

void FaultyPanel::OnGUI()
{
    Note(this, "OnGUI");
    // The flag picks which exception is thrown; either way OnGUI does not return normally.
    if (s_Exit)
        pravik::Throw(pravik::NewException<TavroEngine::ExitGUIException>("exit"));
    pravik::Throw(pravik::NewException<System::InvalidOperationException>("broken panel"));
}

} // namespace game
