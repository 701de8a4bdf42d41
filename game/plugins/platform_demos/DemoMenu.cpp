/*
 * Draws a list of sub-menu buttons and switches between that list and the one sub-menu that is
 * open. DemoMainMenu collects its sub-menus in Start, opens one when its button is pressed, and
 * watches in Update for it to become inactive. A sub-menu is open exactly while its game object is
 * active, so its back button only has to deactivate that object; neither side calls the other to
 * close. DemoWindow supplies the shared layout, where BeginContentArea sets the column count that
 * DrawButton divides by and must be matched by EndContentArea.
 */
#include "game/plugins/platform_demos/DemoMenu.h"

#include <cmath>

#include "game/plugins/Live.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/imgui/GUILayout.h"
#include "managed/engine/imgui/GUISkin.h"
#include "managed/engine/rendering/Screen.h"

namespace game
{

namespace
{
using System::String;
using TavroEngine::GUI;
using TavroEngine::GUIContent;
using TavroEngine::GUILayout;
using TavroEngine::GUIStyle;
using TavroEngine::Rect;
using TavroEngine::Screen;

pravik::FieldInfo kDemoWindowFields[] = {
    PRAVIK_FIELD(DemoWindow, titleArea, pravik::kFieldPrivate),
    PRAVIK_FIELD(DemoWindow, contentArea, pravik::kFieldPrivate),
    PRAVIK_FIELD(DemoWindow, resultArea, pravik::kFieldPrivate),
    PRAVIK_FIELD(DemoWindow, columnCount, pravik::kFieldPrivate),
};
pravik::MethodInfo kDemoWindowMethods[] = {
    PRAVIK_CTOR(DemoWindow, kPublicMethod),
    PRAVIK_METHOD(DemoWindow, Start, kVirtualMethod),
    PRAVIK_METHOD(DemoWindow, Update, kVirtualMethod),
    PRAVIK_METHOD(DemoWindow, OnGUI, kVirtualMethod),
    PRAVIK_METHOD(DemoWindow, ScaledRect, kStaticMethod),
    PRAVIK_METHOD(DemoWindow, BeginContentArea, kPublicMethod),
    PRAVIK_METHOD(DemoWindow, EndContentArea, kPublicMethod),
    PRAVIK_METHOD(DemoWindow, DrawButton, kPublicMethod),
    PRAVIK_METHOD(DemoWindow, DrawResultArea, kPublicMethod),
};
pravik::FieldInfo kDemoSubMenuFields[] = {
    PRAVIK_FIELD(DemoSubMenu, cachedGameObject, pravik::kFieldPrivate),
};
pravik::MethodInfo kDemoSubMenuMethods[] = {
    PRAVIK_CTOR(DemoSubMenu, kPublicMethod),
    PRAVIK_METHOD(DemoSubMenu, SetActive, kPublicMethod),
    PRAVIK_METHOD(DemoSubMenu, IsActive, kPublicMethod),
    PRAVIK_METHOD(DemoSubMenu, GetName, kPublicMethod),
    PRAVIK_METHOD(DemoSubMenu, OnGUI, kVirtualMethod),
};
pravik::FieldInfo kDemoMainMenuFields[] = {
    PRAVIK_FIELD(DemoMainMenu, subMenus, pravik::kFieldPrivate),
    PRAVIK_FIELD(DemoMainMenu, currentSubMenu, pravik::kFieldPrivate),
    PRAVIK_FIELD(DemoMainMenu, menuVisible, pravik::kFieldPrivate),
};
pravik::MethodInfo kDemoMainMenuMethods[] = {
    PRAVIK_CTOR(DemoMainMenu, kPublicMethod),
    PRAVIK_METHOD(DemoMainMenu, Start, kVirtualMethod),
    PRAVIK_METHOD(DemoMainMenu, Update, kVirtualMethod),
    PRAVIK_METHOD(DemoMainMenu, OnGUI, kVirtualMethod),
};
pravik::MethodInfo kDemoGuiUtilityMethods[] = {
    PRAVIK_METHOD(DemoGuiUtility, DrawToggleButton, kStaticMethod),
};

String* DemoText(const char* text)
{
    return String::New(text);
}

// The skin's styles are shared by whatever draws with that skin. Callers change alignment, font
// size or rich text on this copy, which leaves the other controls as they were.
GUIStyle* DemoStyleCopy(GUIStyle* style)
{
    return pravik::New<GUIStyle>(pravik::NotNull(style));
}
} // namespace

PRAVIK_DEFINE_CLASS(DemoWindow, {.image = kGameImage,
                                 .name = "DemoWindow",
                                 .flags = pravik::kTypePublic | pravik::kTypeAbstract,
                                 .fields = kDemoWindowFields,
                                 .methods = kDemoWindowMethods});
PRAVIK_DEFINE_CLASS(DemoSubMenu, {.image = kGameImage,
                                  .name = "DemoSubMenu",
                                  .fields = kDemoSubMenuFields,
                                  .methods = kDemoSubMenuMethods});
PRAVIK_DEFINE_CLASS(DemoMainMenu, {.image = kGameImage,
                                   .name = "DemoMainMenu",
                                   .fields = kDemoMainMenuFields,
                                   .methods = kDemoMainMenuMethods});
PRAVIK_DEFINE_CLASS(DemoGuiUtility,
                    {.image = kGameImage, .name = "DemoGuiUtility", .methods = kDemoGuiUtilityMethods});

// ---- DemoWindow ------------------------------------------------------------------------

void DemoWindow::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    // All three are fractions of the screen, not pixels. The heights of the content and result
    // areas are only starting values, since BeginContentArea and DrawResultArea overwrite them
    // before drawing.
    titleArea = Rect(0.05f, 0.0f, 0.9f, 0.2f);
    contentArea = Rect(0.05f, 0.2f, 0.9f, 0.8f);
    resultArea = Rect(0.0f, 0.8f, 1.0f, 1.0f);
    columnCount = 2.0f;
}

// On a 1000 by 500 screen the title area (0.05, 0, 0.9, 0.2) becomes x 50, y 0, width 950 and
// height 100: the width is the right edge 0.05 + 0.9 times 1000. The screen size is read on each
// call, so a rotated or resized screen is followed.
Rect DemoWindow::ScaledRect(Rect r)
{
    const auto w = static_cast<float>(Screen::get_width());
    const auto h = static_cast<float>(Screen::get_height());
    return Rect(w * r.x, h * r.y, w * r.get_xMax(), h * r.get_yMax());
}

bool DemoWindow::DrawTitle(String* title, String* backText)
{
    bool pressed = false;
    // Without a back text no button is drawn and the result is false. The button's place and size
    // are fixed pixels and do not go through ScaledRect.
    if (!String::IsNullOrEmpty(backText))
    {
        GUIStyle* style = DemoStyleCopy(GUI::get_skin()->get_button());
        style->set_alignment(TavroEngine::TextAnchor::MiddleCenter);
        pressed =
            GUI::Button(Rect(kBackButtonX, kBackButtonY, kBackButtonSize, kBackButtonSize), backText, style);
    }
    GUILayout::BeginArea(ScaledRect(titleArea));
    GUILayout::Space(kTitleSpace);
    GUIStyle* label = DemoStyleCopy(GUI::get_skin()->get_label());
    label->set_alignment(TavroEngine::TextAnchor::UpperCenter);
    label->set_fontSize(kTitleFontSize);
    GUILayout::Label(title, label, nullptr);
    GUILayout::EndArea();
    return pressed;
}

void DemoWindow::BeginContentArea(float columns, float height)
{
    // Both values stay in the fields after the call, and DrawButton depends on them. The
    // horizontal group opened here lets the caller set vertical groups side by side as columns.
    contentArea.height = height;
    columnCount = columns;
    GUILayout::BeginArea(ScaledRect(contentArea));
    GUILayout::BeginHorizontal(nullptr);
}

void DemoWindow::EndContentArea()
{
    GUILayout::EndHorizontal();
    GUILayout::EndArea();
}

bool DemoWindow::DrawButton(String* text)
{
    // With a 1000 pixel wide screen, a right edge of 0.95 and two columns, a button may be 475
    // pixels wide. The column count must not be 0 when a button is drawn.
    const float maxWidth = static_cast<float>(Screen::get_width()) * contentArea.get_xMax() / columnCount;
    return GUILayout::Button(text, GUILayout::Options::New({GUILayout::MinHeight(kButtonMinHeight),
                                                            GUILayout::MaxWidth(maxWidth)}));
}

void DemoWindow::DrawResultArea(String* text, float height)
{
    // The height is stored even when it is 0 and nothing is drawn. The label borrows the text
    // area's look but takes no input.
    resultArea.height = height;
    if (height == 0.0f)
        return;
    GUI::Label(ScaledRect(resultArea), text, DemoStyleCopy(GUI::get_skin()->get_textArea()));
}

// ---- DemoSubMenu ------------------------------------------------------------------------

TavroEngine::GameObject* DemoSubMenu::CachedObject()
{
    // Fetched on first use and again whenever the kept object no longer counts as live, so the
    // methods below go through here and never read the field directly.
    if (!Live(cachedGameObject))
        cachedGameObject = get_gameObject();
    return cachedGameObject;
}

void DemoSubMenu::SetActive(bool active)
{
    CachedObject()->SetActive(active);
}

bool DemoSubMenu::IsActive()
{
    return CachedObject()->get_activeSelf();
}

String* DemoSubMenu::GetName()
{
    return CachedObject()->get_name();
}

void DemoSubMenu::OnGUI()
{
    // Deactivating the object is all that closing takes; DemoMainMenu::Update notices it and shows
    // the list again.
    if (DrawTitle(GetName(), DemoText(kBackText)))
        SetActive(false);
}

// ---- DemoMainMenu -----------------------------------------------------------------------

void DemoMainMenu::Start()
{
    // The sub-menus are gathered before any is switched off, and the array is not refreshed later.
    // One added below the menu afterwards gets no button.
    subMenus = GetComponentsInChildren<DemoSubMenu>();
    for (uint32_t i = 0; i < subMenus->Length(); ++i)
        subMenus->Data()[i]->SetActive(false);
    menuVisible = true;
}

void DemoMainMenu::Update()
{
    // However the open sub-menu closed, the list comes back.
    if (!menuVisible && Live(currentSubMenu) && !currentSubMenu->IsActive())
        menuVisible = true;
}

// The sub-menu is remembered and activated before the list is hidden. Update compares against
// exactly this state: a hidden list whose current sub-menu is inactive means that it has closed.
void DemoMainMenu::Open(DemoSubMenu* subMenu)
{
    currentSubMenu = subMenu;
    subMenu->SetActive(true);
    menuVisible = false;
}

void DemoMainMenu::OnGUI()
{
    if (!menuVisible)
        return;
    DrawTitle(DemoText(kTitle));
    const int32_t n = subMenus != nullptr ? static_cast<int32_t>(subMenus->Length()) : 0;
    // The cast keeps the fraction for the rounding up: 7 sub-menus give 1.4 and so 2 columns,
    // where integer division would give 1. With no sub-menus the count is 0, but then neither loop
    // draws a button and nothing is divided by it.
    BeginContentArea(std::ceil(static_cast<float>(n) / kButtonsPerColumn), 0.8f);
    DemoSubMenu* pressed = nullptr;
    // The first column holds five; the second all the rest, however many.
    GUILayout::BeginVertical(nullptr);
    for (int32_t i = 0; i < n && i < kButtonsPerColumn; ++i)
        if (DrawButton(subMenus->Data()[i]->GetName()))
            pressed = subMenus->Data()[i];
    GUILayout::EndVertical();
    GUILayout::BeginVertical(nullptr);
    for (int32_t i = kButtonsPerColumn; i < n; ++i)
        if (DrawButton(subMenus->Data()[i]->GetName()))
            pressed = subMenus->Data()[i];
    GUILayout::EndVertical();
    EndContentArea();
    // Opened only after both columns and the content area are closed, so the click does not cut
    // the layout groups short. If more than one button reported a press, the last would win.
    if (pressed != nullptr)
        Open(pressed);
}

// ---- DemoGuiUtility ---------------------------------------------------------------------

bool DemoGuiUtility::DrawToggleButton(GUIContent* content, bool value)
{
    GUIStyle* style = DemoStyleCopy(GUI::get_skin()->GetStyle(DemoText(kStyleName)));
    style->set_richText(true);
    // The state label goes into a copy. Written into the caller's content, it would be put in
    // front again on every pass and the text would keep growing.
    auto* shown = pravik::New<GUIContent>(content);
    shown->set_text(String::Format(kFormat, DemoText(value ? kOnText : kOffText), content->get_text()));
    GUILayout::BeginHorizontal(nullptr);
    // Since the toggle is always passed in as on, a false return can only mean a click. With value
    // false and a click, stayedOn is false and the result is true; without a click the value comes
    // back unchanged.
    const bool stayedOn = GUILayout::Toggle(true, shown, style, nullptr);
    GUILayout::EndHorizontal();
    return stayedOn ? value : !value;
}

} // namespace game
