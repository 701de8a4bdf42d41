#pragma once
// TipPagesPanel: the game's tips as pages of text. On its first showing it
// joins a heading and every tip into lines and cuts them into pages that fit
// the text box (at most 2 units high); two buttons turn the pages in a ring
// and a label shows the page number and the count.
#include <cstdint>

#include "game/windows/UIPanel.h"
#include "platform/pravik/collections/List.h"

namespace game
{

class px2dTextMesh;

class TipPagesPanel : public UIPanel
{
    PRAVIK_OBJECT(TipPagesPanel, UIPanel)
public:
    static constexpr const char* kHeadingPrefix = "[";
    static constexpr const char* kHeadingSuffix = "]";
    static constexpr const char* kHeadingKey = "#tips_heading";
    static constexpr const char* kContinuedKey = "#tips_continued";
    static constexpr const char* kBullet = "- ";
    static constexpr const char* kLineSeparator = "\n";
    static constexpr const char* kSeparatorReplacement = " ";
    static constexpr const char* kStartText = "";
    static constexpr const char* kPageCounterKey = "#tips_page";
    static constexpr float kPageHeight = 2.0f;

    void Ctor() { UIPanel::Ctor(); }

    // Builds the pages on the first showing with the flag; every showing
    // goes back to the first page.
    void OnShow(bool build) override;
    void NextPage();
    void PreviousPage();
    void BuildPages();

    px2dTextMesh* textMesh;
    px2dTextMesh* pageLabel;
    System::Collections::Generic::List<System::String*>* pages; // null until built
    int32_t pageIndex;

private:
    void ShowPage();
    float Measure(System::String* text);
};

} // namespace game
