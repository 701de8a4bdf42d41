/*
 * Runs a two-level menu in immediate mode: a grouped list of buttons, then one result window in
 * its place. DebugMenuWindow gathers the windows at Start and hides them; a pressed button goes
 * through Show, which activates one window and sets openWindow, and the list stops drawing while
 * that is set. The way back has no direct call: the window deactivates its own game object, and
 * the menu's Update sees the cleared flag and drops openWindow. ResultWindow keeps its lines in
 * one list whose first item serves as the heading.
 */
#include "game/plugins/console/DebugMenuWindow.h"

#include <algorithm>

#include "managed/engine/core/Transform.h"
#include "managed/engine/rendering/Screen.h"

namespace game
{

namespace
{
using TavroEngine::GUI;
using TavroEngine::GUILayout;
using TavroEngine::GUISkin;
using TavroEngine::GUIStyle;

pravik::FieldInfo kResultFields[] = {
    PRAVIK_FIELD(ResultWindow, results, pravik::kFieldPrivate),
    PRAVIK_FIELD(ResultWindow, resultsScroll, pravik::kFieldPrivate),
};
pravik::MethodInfo kResultMethods[] = {
    PRAVIK_CTOR(ResultWindow, kPublicMethod),
    PRAVIK_METHOD(ResultWindow, DrawTitle, kPublicMethod),
    PRAVIK_METHOD(ResultWindow, DrawBackButton, kVirtualMethod),
    PRAVIK_METHOD(ResultWindow, AddNewResult, kPublicMethod),
    PRAVIK_METHOD(ResultWindow, AppendResult, kPublicMethod),
    PRAVIK_METHOD(ResultWindow, DrawResults, kPublicMethod),
};
pravik::FieldInfo kMenuFields[] = {
    PRAVIK_FIELD(DebugMenuWindow, groups, pravik::kFieldPrivate),
    PRAVIK_FIELD(DebugMenuWindow, openWindow, pravik::kFieldPrivate),
};
pravik::MethodInfo kMenuMethods[] = {
    PRAVIK_CTOR(DebugMenuWindow, kPublicMethod),
    PRAVIK_METHOD(DebugMenuWindow, CollectWindows, kPublicMethod),
    PRAVIK_METHOD(DebugMenuWindow, HideAll, kPublicMethod),
    PRAVIK_METHOD(DebugMenuWindow, Show, kPublicMethod),
    PRAVIK_METHOD(DebugMenuWindow, Update, kPrivateMethod),
};
pravik::MethodInfo kScaledMethods[] = {
    PRAVIK_CTOR(ScaledFontSkin, kPublicMethod),
    PRAVIK_METHOD(ScaledFontSkin, ApplyFontSizes, kStaticMethod),
};

// Each call makes a new zero-length array, so callers never share one.
TavroEngine::GUILayout::Options* NoOptions()
{
    return pravik::Array<TavroEngine::GUILayoutOption*>::New(0);
}
} // namespace

PRAVIK_DEFINE_CLASS(ResultWindow, {.image = kGameImage,
                                   .name = "ResultWindow",
                                   .fields = kResultFields,
                                   .methods = kResultMethods});
PRAVIK_DEFINE_CLASS(DebugMenuWindow, {.image = kGameImage,
                                      .name = "DebugMenuWindow",
                                      .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                      .fields = kMenuFields,
                                      .methods = kMenuMethods});
PRAVIK_DEFINE_CLASS(ScaledFontSkin, {.image = kGameImage,
                                     .name = "ScaledFontSkin",
                                     .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                     .methods = kScaledMethods});

// The list is made here and not in Start, so lines can be added before the window has started.
void ResultWindow::Ctor()
{
    ScreenGuiWindow::Ctor();
    results = pravik::New<Lines>();
}

// The scroll view exists only from here on; DrawResults needs it as soon as there is a line to
// draw.
void ResultWindow::Start()
{
    ScreenGuiWindow::Start();
    resultsScroll = get_gameObject()->AddComponent<TouchScrollView>();
}

void ResultWindow::DrawTitle()
{
    GUILayout::Box(get_gameObject()->get_name(), NoOptions());
}

// Deactivates only this window's object and tells nobody. DebugMenuWindow::Update finds out by
// polling the active flag.
void ResultWindow::DrawBackButton(System::String* caption)
{
    if (GUILayout::Button(caption, NoOptions()))
        get_gameObject()->SetActive(false);
}

void ResultWindow::AddNewResult(System::String* text)
{
    results->Clear();
    results->Add(text);
}

// Added to an empty list, the text becomes the heading, since DrawResults goes by position:
// AddNewResult("A") then AppendResult("B") draws A in a box and B as a label.
void ResultWindow::AppendResult(System::String* text)
{
    results->Add(text);
}

void ResultWindow::DrawResults()
{
    GUILayout::ExpandingSpace();
    // Leaving before BeginScrollView keeps the begin and end calls paired.
    if (results->get_Count() == 0)
        return;
    auto* options = pravik::Array<TavroEngine::GUILayoutOption*>::New(1);
    // Worked out on every draw, so it follows a change of screen height: 1000 pixels give a least
    // height of 300.
    options->Data()[0] =
        GUILayout::MinHeight(static_cast<float>(TavroEngine::Screen::get_height()) * kResultsMinHeight);
    pravik::NotNull(resultsScroll)->BeginScrollView(pravik::NotNull(GUI::get_skin())->get_window(), options);
    GUILayout::Box(results->get_Item(0), NoOptions());
    // Starts at 1 because item 0 is already drawn as the heading.
    for (int32_t i = 1; i < results->get_Count(); ++i)
        GUILayout::Label(results->get_Item(i), NoOptions());
    GUILayout::ExpandingSpace();
    resultsScroll->EndScrollView();
}

void DebugMenuWindow::Ctor()
{
    ScreenGuiWindow::Ctor();
    groups = pravik::New<Groups>();
}

void DebugMenuWindow::Start()
{
    ScreenGuiWindow::Start();
    // Collecting has to come first: HideAll reaches only windows already in groups.
    CollectWindows();
    HideAll();
}

// Meant to run once. The groups are not cleared first, so a second run would list each window
// again.
void DebugMenuWindow::CollectWindows()
{
    pravik::Array<ResultWindow*>* found = GetComponentsInChildren<ResultWindow>(true);
    for (uint32_t i = 0; i < found->Length(); ++i)
    {
        ResultWindow* window = found->Data()[i];
        TavroEngine::Transform* parent = window->get_transform()->get_parent();
        // Grouping goes by name alone, so two parents with the same name share one group. A window
        // without a parent still gets a key.
        System::String* group = parent != nullptr ? parent->get_name() : System::String::Empty();
        WindowList* list = nullptr;
        if (!groups->TryGetValue(group, &list))
        {
            list = pravik::New<WindowList>();
            groups->Add(group, list);
        }
        list->Add(window);
        // The menu's skin goes only to windows that have none, so a window's own skin is kept.
        if (TavroEngine::Object::op_Implicit(Skin) && !TavroEngine::Object::op_Implicit(window->get_Skin()))
            window->SetSkin(Skin);
    }
}

void DebugMenuWindow::HideAll()
{
    for (auto entry : *groups)
        for (ResultWindow* window : *entry.value)
            window->get_gameObject()->SetActive(false);
}

// Hiding everything first keeps at most one collected window active, whichever was open before.
void DebugMenuWindow::Show(ResultWindow* window)
{
    HideAll();
    pravik::NotNull(window)->get_gameObject()->SetActive(true);
    openWindow = window;
}

void DebugMenuWindow::Update()
{
    // The window closed itself: the list shows again.
    if (openWindow != nullptr && !openWindow->get_gameObject()->get_activeSelf())
        openWindow = nullptr;
}

void DebugMenuWindow::OnGUIWindow()
{
    if (openWindow != nullptr)
        return;
    pravik::NotNull(ScrollView)->BeginScrollView(NoOptions());
    for (auto entry : *groups)
    {
        GUILayout::Box(entry.key, NoOptions());
        // Show changes active flags and openWindow but not groups, so calling it inside the loops
        // is fine. The pass still runs on to EndScrollView, and the list is gone from the next
        // pass.
        for (ResultWindow* window : *entry.value)
            if (GUILayout::Button(window->get_gameObject()->get_name(), NoOptions()))
                Show(window);
    }
    ScrollView->EndScrollView();
    GUILayout::ExpandingSpace();
}

// Changes the current skin's styles in place. The size comes from the screen width and not from
// the old size, so repeated calls do not add up. A product of 38.6 is cut to 38, giving 36 for the
// standard styles and 38 for titles.
void ScaledFontSkin::ApplyFontSizes()
{
    GUISkin* skin = pravik::NotNull(GUI::get_skin());
    const auto size = static_cast<int32_t>(static_cast<float>(TavroEngine::Screen::get_width()) * kFontScale);
    for (GUIStyle* style : {skin->get_box(), skin->get_button(), skin->get_label(), skin->get_toggle()})
        pravik::NotNull(style)->set_fontSize(std::clamp(size, 0, kMaxFontSize));
    // The title style is optional: a skin without it is left as it is, while a missing standard
    // style is an error.
    if (GUIStyle* title = skin->FindStyle(System::String::New(kTitleStyleName)))
        title->set_fontSize(std::clamp(size, 0, kMaxTitleFontSize));
}

} // namespace game
