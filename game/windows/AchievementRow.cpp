/*
 * Fills one row from two sources: the achievement table gives the name, description and icon, and
 * the player's progress tells whether it is unlocked and when. Fill writes the table texts first,
 * then takes one of three ways out: placeholder, unlocked or locked, the last overwriting part of
 * what was written before. Each component is checked before use, so a row lacking one still fills
 * the rest.
 */
#include "game/windows/AchievementRow.h"

#include "game/data/DataRepository.h"
#include "game/data/GameRecords.h"
#include "game/player/AchievementTracker.h"
#include "game/player/UserDataManager.h"
#include "game/player/UserProgress.h"
#include "game/text/TextLocalizer.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "managed/engine/core/Object.h"
#include "platform/pravik/Boxing.h"

namespace game
{

using System::String;

namespace
{
template <typename T> bool AchievementRowPresent(T* component)
{
    return TavroEngine::Object::op_Inequality(component, nullptr);
}

// A null text becomes an empty one, which also clears whatever the mesh showed before.
void SetText(px2dTextMesh* mesh, String* text)
{
    if (AchievementRowPresent(mesh))
        mesh->SetText(text != nullptr ? text : String::Empty());
}
} // namespace

void AchievementRow::Fill(int32_t achievement)
{
    // Stays null when there is no table or no entry; title and description then end up empty.
    AchievementInfo* info = nullptr;
    if (auto* table = DataRepository::GetAchievementTable())
        table->TryGetValue(AchievementType(achievement), &info);
    SetText(title, info != nullptr ? info->name : nullptr);
    SetText(description, info != nullptr ? info->desc : nullptr);
    if (achievement == int32_t(AchievementId::None))
    {
        if (AchievementRowPresent(icon))
            icon->SetSpriteByName(String::New(kLockedIcon));
        SetText(status, String::New(kPlaceholderStatus));
        return;
    }
    // The achievement's own icon goes in first; the locked path below replaces it.
    if (AchievementRowPresent(icon) && info != nullptr)
        icon->SetSpriteByName(info->iconSpriteName);
    // Without a manager or progress the record is null, and the achievement counts as locked.
    UserProgress* progress = UserDataManager::Instance != nullptr ? UserDataManager::get_Progress() : nullptr;
    AchievementRecord* record = progress != nullptr ? progress->GetAchievement(achievement) : nullptr;
    if (record != nullptr && record->isUnlocked)
    {
        System::DateTime moment{};
        // Old saves wrote another date form; a date in neither form shows
        // the smallest one rather than failing the row.
        if (!AchievementRecord::ParseTime(record->unlockTime, &moment))
            AchievementRecord::ParseTime(AchievementRecord::MinimumTime(), &moment);
        // The early return keeps an unlocked row clear of the grey and the hidden texts, so a
        // hidden achievement shows its real name once earned.
        SetText(status, TextLocalizer::Format(String::New(kDateFormatKey), pravik::Box(moment)));
        return;
    }
    if (AchievementRowPresent(icon))
        icon->SetSpriteByName(String::New(kLockedIcon));
    // Nothing in Fill sets the colour back, so a greyed row filled again with an unlocked
    // achievement stays grey. The status line keeps its own colour.
    const TavroEngine::Color grey(kLockedGrey, kLockedGrey, kLockedGrey, 1.0f);
    if (AchievementRowPresent(title))
        title->SetColor(grey);
    if (AchievementRowPresent(description))
        description->SetColor(grey);
    // Must follow the table texts set at the top, since it replaces them.
    if (info != nullptr && info->isHidden)
    {
        SetText(title, String::New(kHiddenTitle));
        SetText(description, TextLocalizer::Get(String::New(kHiddenDescKey)));
    }
    SetText(status, TextLocalizer::Get(String::New(kLockedKey)));
}

namespace
{
pravik::FieldInfo kAchievementRowFields[] = {
    PRAVIK_FIELD(AchievementRow, icon, pravik::kFieldPublic),
    PRAVIK_FIELD(AchievementRow, title, pravik::kFieldPublic),
    PRAVIK_FIELD(AchievementRow, description, pravik::kFieldPublic),
    PRAVIK_FIELD(AchievementRow, status, pravik::kFieldPublic),
};
pravik::MethodInfo kAchievementRowMethods[] = {
    PRAVIK_CTOR(AchievementRow, kPublicMethod),
    PRAVIK_METHOD(AchievementRow, Fill, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(AchievementRow, {.image = kGameImage,
                                     .name = "AchievementRow",
                                     .fields = kAchievementRowFields,
                                     .methods = kAchievementRowMethods});

} // namespace game
