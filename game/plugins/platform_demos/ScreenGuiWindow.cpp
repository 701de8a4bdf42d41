/*
 * Provides a full-screen GUI window with its own skin and a scroll view that follows touches. On
 * each GUI pass the window swaps in its skin, fits fonts and size to the screen, draws its content
 * through the virtual OnGUIWindow and puts the former skin back. The scroll view spans two
 * callbacks: drawing records where it lies, and Update moves the scroll position when a finger
 * moves inside that rectangle. Start creates the scroll view, so content that uses it must not be
 * drawn earlier.
 */
#include "game/plugins/platform_demos/ScreenGuiWindow.h"

#include "managed/engine/imgui/Event.h"
#include "managed/engine/imgui/Input.h"
#include "managed/engine/imgui/Touch.h"
#include "managed/engine/rendering/Screen.h"
#include "platform/pravik/Delegate.h"

namespace game
{

namespace
{
using TavroEngine::GUI;
using TavroEngine::GUILayout;
using TavroEngine::GUILayoutUtility;
using TavroEngine::GUISkin;
using TavroEngine::Rect;
using TavroEngine::Screen;
using TavroEngine::Vector2;

pravik::FieldInfo kScrollFields[] = {
    PRAVIK_FIELD(TouchScrollView, ScrollPosition, pravik::kFieldPublic),
    PRAVIK_FIELD(TouchScrollView, ScrollSpeed, pravik::kFieldPublic),
    PRAVIK_FIELD(TouchScrollView, LastRect, pravik::kFieldPrivate),
};
pravik::MethodInfo kScrollMethods[] = {
    PRAVIK_CTOR(TouchScrollView, kPublicMethod),
    PRAVIK_METHOD(TouchScrollView, EndScrollView, kPublicMethod),
    PRAVIK_METHOD(TouchScrollView, ResetScrollPosition, kPublicMethod),
    PRAVIK_METHOD(TouchScrollView, Update, kPrivateMethod),
};
pravik::FieldInfo kWindowFields[] = {
    PRAVIK_FIELD(ScreenGuiWindow, Skin, pravik::kFieldPublic),
    PRAVIK_FIELD(ScreenGuiWindow, PreviousSkin, pravik::kFieldPrivate),
    PRAVIK_FIELD(ScreenGuiWindow, ScrollView, pravik::kFieldPrivate),
    PRAVIK_FIELD(ScreenGuiWindow, WindowRect, pravik::kFieldPrivate),
};
pravik::MethodInfo kWindowMethods[] = {
    PRAVIK_CTOR(ScreenGuiWindow, kPublicMethod),
    PRAVIK_METHOD(ScreenGuiWindow, SetSkin, kPublicMethod),
    PRAVIK_METHOD(ScreenGuiWindow, Awake, kVirtualMethod),
    PRAVIK_METHOD(ScreenGuiWindow, Start, kVirtualMethod),
    PRAVIK_METHOD(ScreenGuiWindow, OnEnable, kVirtualMethod),
    PRAVIK_METHOD(ScreenGuiWindow, OnDisable, kVirtualMethod),
    PRAVIK_METHOD(ScreenGuiWindow, OnGUI, kPrivateMethod),
    PRAVIK_METHOD(ScreenGuiWindow, OnGUIWindow, kVirtualMethod),
    PRAVIK_METHOD(ScreenGuiWindow, AdjustFontBasedOnScreen, kVirtualMethod),
    PRAVIK_METHOD(ScreenGuiWindow, AdjustWindowBasedOnScreen, kVirtualMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(TouchScrollView, {.image = kGameImage,
                                      .name = "TouchScrollView",
                                      .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                      .fields = kScrollFields,
                                      .methods = kScrollMethods});
PRAVIK_DEFINE_CLASS(ScreenGuiWindow, {.image = kGameImage,
                                      .name = "ScreenGuiWindow",
                                      .flags = pravik::kTypePublic | pravik::kTypeAbstract,
                                      .fields = kWindowFields,
                                      .methods = kWindowMethods});

void TouchScrollView::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    ScrollPosition = Vector2(0, 0);
    ScrollSpeed = 5.0f;
    // A rectangle of zero size contains no point, so Update ignores touches until a first repaint
    // has recorded the real one.
    LastRect = Rect(0, 0, 0, 0);
}

void TouchScrollView::BeginScrollView(TavroEngine::GUIStyle* style, Options* options)
{
    // The position goes in and comes back out, so changes made by the GUI itself and those made by
    // Update act on the same value.
    ScrollPosition = GUILayout::BeginScrollView(ScrollPosition, style, options);
}

void TouchScrollView::BeginScrollView(Options* options)
{
    // Takes the style from the skin active at the time of the call, so call it while the window's
    // skin is set.
    BeginScrollView(pravik::NotNull(GUI::get_skin())->get_scrollView(), options);
}

void TouchScrollView::EndScrollView()
{
    GUILayout::EndScrollView();
    // The rectangle is taken on repaint passes only, so other events leave the last drawn one in
    // place. It must be read straight after the view ends, while the view is still the last thing
    // laid out.
    if (TavroEngine::Event::get_current()->get_type() == TavroEngine::EventType::Repaint)
        LastRect = GUILayoutUtility::GetLastRect();
}

void TouchScrollView::Update()
{
    const float screenHeight = static_cast<float>(Screen::get_height());
    const int32_t count = TavroEngine::Input::get_touchCount();
    for (int32_t i = 0; i < count; ++i)
    {
        TavroEngine::Touch touch = TavroEngine::Input::GetTouch(i);
        if (touch.get_phase() != TavroEngine::TouchPhase::Moved)
            continue;
        // Touches count from the bottom of the screen, the GUI from the top.
        const float x = touch.get_position().x;
        // On a screen 800 high, a touch at 700 from the bottom becomes 100 from the top, which can
        // be compared with LastRect.
        const float y = screenHeight - touch.get_position().y;
        // Left and top edges count as inside, right and bottom edges as outside.
        if (x < LastRect.x || x >= LastRect.x + LastRect.width || y < LastRect.y ||
            y >= LastRect.y + LastRect.height)
            continue;
        Vector2 delta = touch.get_deltaPosition();
        // With the default speed of 5, a finger that moves up by 10 adds 50 to the vertical
        // position.
        ScrollPosition =
            Vector2(ScrollPosition.x + delta.x * ScrollSpeed, ScrollPosition.y + delta.y * ScrollSpeed);
        // Stops at the first touch that scrolls, so two fingers moving together do not add their
        // movements up.
        return;
    }
}

void ScreenGuiWindow::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    WindowRect =
        Rect(0, 0, static_cast<float>(Screen::get_width()), static_cast<float>(Screen::get_height()));
}

void ScreenGuiWindow::SetSkin(GUISkin* skin)
{
    // Without a usable skin the call changes nothing and the present Skin stays.
    if (!TavroEngine::Object::op_Implicit(skin))
        return;
    // The window works on its own copy because AdjustFontBasedOnScreen writes font sizes into the
    // skin. Without the copy, those sizes would end up in the skin object that was passed in and
    // in whatever else uses it.
    Skin = pravik::Cast<GUISkin>(TavroEngine::Object::Instantiate(skin));
}

void ScreenGuiWindow::Awake()
{
    // Swaps the skin assigned from outside for a private copy of itself before anything is drawn.
    SetSkin(Skin);
}

void ScreenGuiWindow::Start()
{
    ScrollView = get_gameObject()->AddComponent<TouchScrollView>();
}

// Exists to give the window delegate its signature; the window number is not needed, as the
// delegate is already bound to this object.
void ScreenGuiWindow::DrawWindow(int32_t)
{
    OnGUIWindow();
}

// The order matters: both adjustments must follow set_skin, since the font step changes whichever
// skin is active, and they must precede the window call, which uses the new size.
void ScreenGuiWindow::OnGUI()
{
    PreviousSkin = GUI::get_skin();
    GUI::set_skin(Skin);
    AdjustFontBasedOnScreen();
    AdjustWindowBasedOnScreen();
    auto* function = pravik::NewDelegate<GUI::WindowFunction, &ScreenGuiWindow::DrawWindow>(this);
    // The instance ID keeps several windows apart. The returned rectangle is stored, so a position
    // changed by the GUI carries over to the next pass.
    WindowRect = GUI::Window(GetInstanceID(), WindowRect, function, System::String::Empty());
    // Restored so that GUI code drawn after this window does not inherit its skin.
    GUI::set_skin(PreviousSkin);
}

void ScreenGuiWindow::AdjustFontBasedOnScreen()
{
    GUISkin* skin = pravik::NotNull(GUI::get_skin());
    // The cast drops the fraction, so the size is rounded down to a whole number. It follows the
    // width alone.
    const auto size = static_cast<int32_t>(static_cast<float>(Screen::get_width()) * kFontScale);
    for (TavroEngine::GUIStyle* style :
         {skin->get_button(), skin->get_label(), skin->get_box(), skin->get_toggle()})
        pravik::NotNull(style)->set_fontSize(size);
}

// Only the size is reset on each pass, which covers a rotated or resized screen; x and y keep
// their values.
void ScreenGuiWindow::AdjustWindowBasedOnScreen()
{
    WindowRect.width = static_cast<float>(Screen::get_width());
    WindowRect.height = static_cast<float>(Screen::get_height());
}

} // namespace game
