/*
 * Builds one row per entry of the achievement table, in the table's order, and stacks them
 * downwards under a common parent. All the work happens in the first OnShow, so later shows keep
 * the rows with the state they were filled with, even if an achievement has been unlocked since.
 */
#include "game/windows/AchievementWindow.h"

#include "game/data/DataRepository.h"
#include "game/toolkit2d/ui/px2dUIScrollableArea.h"
#include "game/types/GameUtil.h"
#include "game/windows/AchievementRow.h"
#include "managed/engine/core/Transform.h"

namespace game
{

void AchievementWindow::Ctor()
{
    UIPanel::Ctor();
    // Only a starting value: the field is public and registered, and OnShow reads whatever it
    // holds by then.
    rowSpacing = kRowSpacing;
}

void AchievementWindow::OnShow(bool firstTime)
{
    if (!firstTime)
        return;
    DataRepository::get_Instance();
    auto* table = DataRepository::GetAchievementTable();
    // Counts rows made, not entries read, so a failed clone leaves no gap in the list.
    int32_t i = 0;
    if (table != nullptr && TavroEngine::Object::op_Inequality(rowPrefab, nullptr))
    {
        for (auto entry : *table)
        {
            AchievementRow* row = GameUtil::InstantiateAsChild<AchievementRow>(rowPrefab, rowParent);
            if (row == nullptr)
                continue;
            // With the default spacing the third row (i = 2) sits 1.36 below the origin.
            row->get_transform()->set_localPosition(
                TavroEngine::Vector3(rowOrigin.x, rowOrigin.y - float(i) * rowSpacing, rowOrigin.z));
            row->Fill(int32_t(entry.key));
            ++i;
        }
    }
    rowCount = i;
    // Ten rows at 0.68 give 6.9 with the margin; an empty list still gets the 0.1.
    if (TavroEngine::Object::op_Inequality(scrollArea, nullptr))
        scrollArea->SetContentLength(float(i) * rowSpacing + kContentMargin);
}

namespace
{
pravik::FieldInfo kAchievementWindowFields[] = {
    PRAVIK_FIELD(AchievementWindow, rowPrefab, pravik::kFieldPublic),
    PRAVIK_FIELD(AchievementWindow, rowParent, pravik::kFieldPublic),
    PRAVIK_FIELD(AchievementWindow, rowSpacing, pravik::kFieldPublic),
    PRAVIK_FIELD(AchievementWindow, rowOrigin, pravik::kFieldPublic),
    PRAVIK_FIELD(AchievementWindow, scrollArea, pravik::kFieldPublic),
    PRAVIK_FIELD(AchievementWindow, rowCount, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
};
pravik::MethodInfo kAchievementWindowMethods[] = {
    PRAVIK_CTOR(AchievementWindow, kPublicMethod),
    PRAVIK_METHOD(AchievementWindow, OnShow, kVirtualMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(AchievementWindow, {.image = kGameImage,
                                        .name = "AchievementWindow",
                                        .fields = kAchievementWindowFields,
                                        .methods = kAchievementWindowMethods});

} // namespace game
