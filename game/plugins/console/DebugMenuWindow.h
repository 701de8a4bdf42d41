#pragma once
// Immediate-mode windows for trying out the platform services on a device.
// DebugMenuWindow lists the result windows placed under it in the scene,
// grouped by the name of their parent object, and shows one at a time; a
// ResultWindow shows its title, its controls and a scrolling list of result
// lines (the first a heading). ScaledFontSkin scales the current skin's fonts
// to the screen.
#include "game/plugins/GameMetadata.h"
#include "game/plugins/platform_demos/ScreenGuiWindow.h"
#include "platform/pravik/collections/List.h"
#include "platform/pravik/collections/SortedDictionary.h"

namespace game
{

class ResultWindow : public ScreenGuiWindow
{
    PRAVIK_OBJECT(ResultWindow, ScreenGuiWindow)
public:
    using Lines = System::Collections::Generic::List<System::String*>;

    void Ctor();
    void Start() override;

    void DrawTitle();
    // A button that closes the window (its menu shows its list again).
    virtual void DrawBackButton(System::String* caption);
    // A new heading: the lines so far are dropped.
    void AddNewResult(System::String* text);
    void AppendResult(System::String* text);
    void DrawResults();

    // The results' least height, a share of the screen's.
    static constexpr float kResultsMinHeight = 0.3f;

    Lines* results;
    TouchScrollView* resultsScroll;
};

class DebugMenuWindow final : public ScreenGuiWindow
{
    PRAVIK_OBJECT(DebugMenuWindow, ScreenGuiWindow)
public:
    using WindowList = System::Collections::Generic::List<ResultWindow*>;
    using Groups = System::Collections::Generic::SortedDictionary<System::String*, WindowList*>;

    void Ctor();
    void Start() override;
    void CollectWindows();
    void HideAll();
    void Show(ResultWindow* window);
    void Update();
    void OnGUIWindow() override;

    Groups* groups;
    ResultWindow* openWindow; // may be null
};

class ScaledFontSkin final : public ScreenGuiWindow
{
    PRAVIK_OBJECT(ScaledFontSkin, ScreenGuiWindow)
public:
    void Ctor() { ScreenGuiWindow::Ctor(); }

    static void ApplyFontSizes();

    // The standard styles' largest font size, and the titles'.
    static constexpr int32_t kMaxFontSize = 36;
    static constexpr int32_t kMaxTitleFontSize = 40;
    // The skin's style for titles, found by name.
    static constexpr const char* kTitleStyleName = "title";
};

} // namespace game
