#pragma once
// ScreenGuiWindow: the base of the plug-ins' full-screen immediate-mode
// windows. Each window draws with a private copy of its skin (so that font
// sizes set for the screen never touch the shared skin asset), fills the
// screen, and restores whatever skin was current before its GUI pass.
// TouchScrollView: a layout scroll view that follows finger drags inside the
// area it occupied at the last repaint.
#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/imgui/GUILayout.h"
#include "managed/engine/imgui/GUISkin.h"
#include "managed/engine/math/Rect.h"
#include "managed/engine/math/Vector2.h"

namespace game
{

class TouchScrollView final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(TouchScrollView, TavroEngine::PravikBehaviour)
public:
    using Options = TavroEngine::GUILayout::Options;

    void Ctor();

    void BeginScrollView(TavroEngine::GUIStyle* style, Options* options);
    // With the current skin's scroll-view style.
    void BeginScrollView(Options* options);
    void EndScrollView();
    void ResetScrollPosition() { ScrollPosition = TavroEngine::Vector2(0, 0); }
    void Update();

    TavroEngine::Vector2 ScrollPosition;
    float ScrollSpeed;          // a finger's movement is multiplied by this
    TavroEngine::Rect LastRect; // screen area at the last repaint, GUI coordinates
};

class ScreenGuiWindow : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(ScreenGuiWindow, TavroEngine::PravikBehaviour)
public:
    void Ctor();

    TavroEngine::GUISkin* get_Skin() const { return Skin; }
    // A copy of the skin; an absent one keeps the current.
    void SetSkin(TavroEngine::GUISkin* skin);
    TouchScrollView* get_ScrollView() const { return ScrollView; }
    float GetWindowWidth() const { return WindowRect.width; }
    float GetWindowHeight() const { return WindowRect.height; }

    // Overrides call the base first.
    virtual void Awake();
    virtual void Start();
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    void OnGUI();
    // The window's contents; nothing here.
    virtual void OnGUIWindow() {}
    virtual void AdjustFontBasedOnScreen();
    virtual void AdjustWindowBasedOnScreen();

    // The share of the screen width a standard style's font size is.
    static constexpr float kFontScale = 0.03f;

    TavroEngine::GUISkin* Skin;
    TavroEngine::GUISkin* PreviousSkin;
    TouchScrollView* ScrollView;
    TavroEngine::Rect WindowRect;

private:
    void DrawWindow(int32_t id);
};

} // namespace game
