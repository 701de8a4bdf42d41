/*
 * Joins the tips into pages of text and shows one page at a time. BuildPages fills the pages by
 * measuring each trial text on the same text mesh that will show it. OnShow builds them once;
 * after that the page turners only move pageIndex and redraw through ShowPage, so the pages must
 * exist before either is called.
 */
#include "game/windows/TipPagesPanel.h"

#include "game/data/DataRepository.h"
#include "game/plugins/GameMetadata.h"
#include "game/text/TextLocalizer.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "platform/pravik/Cast.h"

namespace game
{

using System::String;
using System::Collections::Generic::List;

namespace
{
String* Heading(const char* key)
{
    return String::Concat(
        String::Concat(String::New(TipPagesPanel::kHeadingPrefix), TextLocalizer::Get(String::New(key))),
        String::New(TipPagesPanel::kHeadingSuffix));
}
} // namespace

float TipPagesPanel::Measure(String* text)
{
    return textMesh->GetEstimatedMeshBoundsForString(text).get_size().y;
}

void TipPagesPanel::BuildPages()
{
    auto* lines = pravik::New<List<String*>>();
    lines->Add(Heading(kHeadingKey));
    List<String*>* tips = DataRepository::GetTipList();
    for (int32_t i = 0; tips != nullptr && i < tips->get_Count(); ++i)
    {
        // A tip's own line breaks become spaces, so the separator test below is not misled by a
        // break inside a tip.
        String* text = TextLocalizer::Get(tips->get_Item(i))
                           ->Replace(String::New(kLineSeparator), String::New(kSeparatorReplacement));
        lines->Add(String::Concat(String::New(kBullet), text));
    }
    String* separator = String::New(kLineSeparator);
    pages = pravik::New<List<String*>>();
    String* current = String::New(kStartText);
    for (int32_t i = 0; i < lines->get_Count();)
    {
        String* candidate = String::Concat(String::Concat(current, separator), lines->get_Item(i));
        // The whole candidate is measured, not the new line alone. The index moves on only once
        // the line is placed, so a line that overflowed is tried again under the continued
        // heading.
        if (Measure(candidate) <= kPageHeight)
        {
            current = candidate;
            ++i;
            continue;
        }
        // The line that overflows ends this page and begins the next; on a
        // page that has no line yet it can never fit, so it stands alone
        // there rather than being tried again for ever.
        const bool freshPage = !current->Contains(separator);
        pages->Add(candidate);
        current = Heading(kContinuedKey);
        if (freshPage)
            ++i;
    }
    // A continued heading with no line under it is dropped. The heading line itself always lands
    // on some page, so the built list is never empty.
    if (current->Contains(separator))
        pages->Add(current);
}

void TipPagesPanel::OnShow(bool build)
{
    UIPanel::OnShow(build);
    // Later showings reuse the pages, so the tips keep the wording they had when they were built.
    if (build && pages == nullptr)
        BuildPages();
    pageIndex = 0;
    ShowPage();
}

void TipPagesPanel::ShowPage()
{
    List<String*>* built = pravik::NotNull(pages);
    textMesh->SetText(built->get_Item(pageIndex));
    pageLabel->SetText(TextLocalizer::Format(String::New(kPageCounterKey), pravik::Box(pageIndex + 1),
                                             pravik::Box(built->get_Count())));
}

void TipPagesPanel::NextPage()
{
    const int32_t n = pravik::NotNull(pages)->get_Count();
    // With 3 pages, index 2 goes to 3 % 3 = 0. The test for zero avoids a remainder by zero.
    pageIndex = n == 0 ? pageIndex + 1 : (pageIndex + 1) % n;
    ShowPage();
}

void TipPagesPanel::PreviousPage()
{
    const int32_t n = pravik::NotNull(pages)->get_Count();
    // Adding n first keeps the left side from going negative: with 3 pages, index 0 gives 2 % 3 =
    // 2, the last page.
    pageIndex = n == 0 ? pageIndex + n - 1 : (pageIndex + n - 1) % n;
    ShowPage();
}

namespace
{
pravik::FieldInfo kTipFields[] = {
    PRAVIK_FIELD(TipPagesPanel, textMesh, pravik::kFieldPublic),
    PRAVIK_FIELD(TipPagesPanel, pageLabel, pravik::kFieldPublic),
    PRAVIK_FIELD(TipPagesPanel, pages, pravik::kFieldPrivate),
    PRAVIK_FIELD(TipPagesPanel, pageIndex, pravik::kFieldPrivate),
};
pravik::MethodInfo kTipMethods[] = {
    PRAVIK_CTOR(TipPagesPanel, kPublicMethod),
    PRAVIK_METHOD(TipPagesPanel, OnShow, kVirtualMethod),
    PRAVIK_METHOD(TipPagesPanel, NextPage, kPublicMethod),
    PRAVIK_METHOD(TipPagesPanel, PreviousPage, kPublicMethod),
    PRAVIK_METHOD(TipPagesPanel, BuildPages, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(TipPagesPanel, {.image = kGameImage,
                                    .name = "TipPagesPanel",
                                    .fields = kTipFields,
                                    .methods = kTipMethods});

} // namespace game
