#pragma once
// A small immediate-mode menu for the bridge's demonstration scenes: the main
// menu lists the sub-menus found below it as buttons, opens one at a time,
// and shows itself again once the open one has closed (by its back button or
// otherwise). Areas are fractions of the screen.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/imgui/GUIContent.h"
#include "managed/engine/math/Rect.h"

namespace TavroEngine
{
class GameObject;
}

namespace game
{

class DemoWindow : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(DemoWindow, TavroEngine::PravikBehaviour)
public:
    void Ctor();

    // Overridden by the menus; nothing here.
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnGUI() {}

    // The fractions' left and top edges times the screen's size, and their
    // right and bottom edges as the width and height.
    static TavroEngine::Rect ScaledRect(TavroEngine::Rect r);
    void DrawTitle(System::String* title) { DrawTitle(title, nullptr); }
    // With a back text, a back button in the corner: whether it was pressed.
    bool DrawTitle(System::String* title, System::String* backText);
    void BeginContentArea(float columns, float height);
    void EndContentArea();
    // At least kButtonMinHeight high, at most one column of the content
    // area's right edge wide.
    bool DrawButton(System::String* text);
    // Nothing for a height of 0.
    void DrawResultArea(System::String* text, float height);

    static constexpr float kButtonMinHeight = 40.0f;
    static constexpr float kBackButtonX = 10.0f;
    static constexpr float kBackButtonY = 5.0f;
    static constexpr float kBackButtonSize = 40.0f;
    static constexpr float kTitleSpace = 10.0f;
    static constexpr int32_t kTitleFontSize = 20;

    TavroEngine::Rect titleArea;
    TavroEngine::Rect contentArea;
    TavroEngine::Rect resultArea;
    float columnCount;
};

class DemoSubMenu : public DemoWindow
{
    PRAVIK_OBJECT(DemoSubMenu, DemoWindow)
public:
    void Ctor() { DemoWindow::Ctor(); }

    void SetActive(bool active);
    bool IsActive();
    System::String* GetName();
    // Its title with the back button, which hides it.
    void OnGUI() override;

    static constexpr const char* kBackText = "<";

    TavroEngine::GameObject* cachedGameObject;

private:
    TavroEngine::GameObject* CachedObject();
};

class DemoMainMenu : public DemoWindow
{
    PRAVIK_OBJECT(DemoMainMenu, DemoWindow)
public:
    void Ctor() { DemoWindow::Ctor(); }

    void Start() override;
    void Update() override;
    void OnGUI() override;
    void Open(DemoSubMenu* subMenu);

    // Buttons a column before the next one starts.
    static constexpr int32_t kButtonsPerColumn = 5;
    static constexpr const char* kTitle = "Platform services";

    pravik::Array<DemoSubMenu*>* subMenus;
    DemoSubMenu* currentSubMenu;
    bool menuVisible;
};

class DemoGuiUtility final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(DemoGuiUtility, TavroEngine::PravikBehaviour)
public:
    // A toggle that always shows as on, labelled with the value's state:
    // the value, or its negation when the toggle was clicked off.
    static bool DrawToggleButton(TavroEngine::GUIContent* content, bool value);

    static constexpr const char* kStyleName = "toggle";
    static constexpr const char* kFormat = "{0} {1}";
    static constexpr const char* kOnText = "<b>[on]</b>";
    static constexpr const char* kOffText = "[off]";
};

} // namespace game
