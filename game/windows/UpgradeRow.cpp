/*
 * Fills one grid cell of the upgrade window with a build card, a level number and a marker for an
 * affordable step. A setup method records the item's id and data record, places the cell, makes
 * the card and ends in ShowLevel. ShowLevel picks the upgrade line by which record is set, and
 * leaves behind the price and the maximum flag that RefreshMarker compares with the player's gems.
 * The owner must be set before any setup call, because the card prefab is taken from it.
 */
#include "game/windows/UpgradeRow.h"
#include "game/plugins/Live.h"

#include <cmath>
#include <string>

#include "game/data/DataRepository.h"
#include "game/data/GameRecords.h"
#include "game/data/TrapInfo.h"
#include "game/data/UnlockCondition.h"
#include "game/data/UpgradeLines.h"
#include "game/flow/GameGlobals.h"
#include "game/hud/BuildCard.h"
#include "game/player/UserDataManager.h"
#include "game/player/UserProgress.h"
#include "game/player/UserUpgrades.h"
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/windows/UpgradeWindow.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"

namespace game
{

using TavroEngine::Vector3;

void UpgradeRow::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    cardOffset = TavroEngine::Vector2(0.0f, 0.07f);
    trapKind = BuildCard::kNoTrap;
    spell = BuildCard::kNoSpell;
    bonus = BuildCard::kNoBonus;
    topMargin = 0.26f;
    rowHeight = 0.54f;
}

// Rows grow downwards and columns to the right. With the default margins, row 1, column 2 lands at
// x = 2 * 0.39 + 0.02 = 0.80 and y = -0.26 - 0.54 = -0.80.
void UpgradeRow::Place(int32_t gridRow, int32_t gridColumn)
{
    get_transform()->set_localPosition(Vector3(float(gridColumn) * kColumnStep + kColumnStart,
                                               -topMargin - float(gridRow) * rowHeight, -0.01f));
}

MenuBuildCard* UpgradeRow::MakeCard()
{
    auto* made = static_cast<TavroEngine::GameObject*>(TavroEngine::Object::Instantiate(owner->cardPrefab));
    MenuBuildCard* made_card = made->GetComponent<MenuBuildCard>();
    made_card->upgradeWindow = owner;
    made->get_transform()->set_localScale(Vector3(2.0f, 2.0f, 1.0f));
    made->get_transform()->set_parent(get_transform());
    // Set after the parent, because the offset is meant relative to this cell.
    made->get_transform()->set_localPosition(Vector3(cardOffset.x, cardOffset.y, -0.01f));
    return made_card;
}

// Needs the card to exist, so it runs after MakeCard. Nothing is locked when progression locks are
// off, when the item has no condition, or when the condition is met.
void UpgradeRow::LockUnlessMet(pravik::Object* condition)
{
    GameGlobals::EnsureConstructed();
    auto* unlock = static_cast<UnlockCondition*>(condition);
    if (!GameGlobals::progressionLocks || unlock == nullptr || unlock->IsMet())
        return;
    if (Live(lockOverlay))
        lockOverlay->SetActive(true);
    // The card is hidden even when the cell has no overlay to show in its place.
    card->get_gameObject()->SetActive(false);
}

// The record is stored before ShowLevel runs, since ShowLevel finds the maximum through it.
void UpgradeRow::SetupTrap(int32_t kind, int32_t gridRow, int32_t gridColumn)
{
    trapKind = kind;
    trapInfo = pravik::NotNull(DataRepository::GetTrapInfo(TrapType(kind)));
    Place(gridRow, gridColumn);
    card = MakeCard();
    card->SetTrap(kind);
    LockUnlessMet(trapInfo->unlockCondition);
    ShowLevel(UserDataManager::get_Upgrades()->GetStoredTrapLevel(TrapType(kind)));
}

void UpgradeRow::SetupSpell(int32_t id, int32_t gridRow, int32_t gridColumn)
{
    spell = id;
    spellInfo = pravik::NotNull(DataRepository::GetSpellInfo(SpellType(id)));
    Place(gridRow, gridColumn);
    card = MakeCard();
    card->SetSpell(id);
    LockUnlessMet(spellInfo->unlockCondition);
    ShowLevel(UserDataManager::get_Upgrades()->GetStoredSpellLevel(SpellType(id)));
}

// Unlike a trap or a spell, a bonus has no unlock check here, and ShowLevel finds no maximum for
// it.
void UpgradeRow::SetupBonus(int32_t id, int32_t gridRow, int32_t gridColumn)
{
    bonus = id;
    bonusInfo = pravik::NotNull(DataRepository::GetBonusInfo(BonusType(id)));
    Place(gridRow, gridColumn);
    card = MakeCard();
    card->SetBonus(id);
    ShowLevel(UserDataManager::get_Upgrades()->GetStoredBonusLevel(id));
}

void UpgradeRow::ShowLevel(int32_t level)
{
    if (Live(levelText))
        levelText->SetText(System::String::New(std::to_string(level)));
    // The price of the next step equals the current level: going from 4 to 5 costs 4 gems.
    cost = level;
    if (trapInfo != nullptr)
    {
        TrapUpgradeInfo* line = DataRepository::GetTrapUpgradeInfo(TrapType(trapKind));
        // An item without an upgrade line counts as not at its maximum.
        atMaximum = line != nullptr && level >= line->maxLevel;
    }
    else if (spellInfo != nullptr)
    {
        SpellUpgradeInfo* line = DataRepository::GetSpellUpgradeInfo(SpellType(spell));
        atMaximum = line != nullptr && level >= line->maxLevel;
    }
}

// Uses the price and flag from the last ShowLevel, so it must follow any level change. At level 3
// the marker shows with 3 gems and hides with 2.
void UpgradeRow::RefreshMarker()
{
    UserProgress* progress = UserDataManager::get_Progress();
    if (Live(marker))
        marker->get_gameObject()->SetActive(progress != nullptr && progress->Gems >= cost && !atMaximum);
}

void UpgradeRow::Update()
{
    // The phase advances by 0.7 * 6 = 4.2 radians a second, so one pulse takes about 1.5 seconds.
    pulseTimer += TavroEngine::Time::get_deltaTime() * 0.7f;
    if (Live(marker))
        marker->SetColor(
            TavroEngine::Color(1.0f, 1.0f, 1.0f, (std::sin(pulseTimer * 6.0f) + 1.0f) * 0.4f + 0.5f));
}

namespace
{
pravik::FieldInfo kUpgradeRowFields[] = {
    PRAVIK_FIELD(UpgradeRow, card, pravik::kFieldPublic),
    PRAVIK_FIELD(UpgradeRow, levelText, pravik::kFieldPublic),
    PRAVIK_FIELD(UpgradeRow, trapInfo, pravik::kFieldPrivate),
    PRAVIK_FIELD(UpgradeRow, spellInfo, pravik::kFieldPrivate),
    PRAVIK_FIELD(UpgradeRow, bonusInfo, pravik::kFieldPrivate),
    PRAVIK_FIELD(UpgradeRow, marker, pravik::kFieldPublic),
    PRAVIK_FIELD(UpgradeRow, lockOverlay, pravik::kFieldPublic),
    PRAVIK_FIELD(UpgradeRow, owner, pravik::kFieldPublic),
    PRAVIK_FIELD(UpgradeRow, cardOffset, pravik::kFieldPublic),
    PRAVIK_FIELD(UpgradeRow, cost, pravik::kFieldPrivate),
    PRAVIK_FIELD(UpgradeRow, atMaximum, pravik::kFieldPrivate),
    PRAVIK_FIELD(UpgradeRow, trapKind, pravik::kFieldPrivate),
    PRAVIK_FIELD(UpgradeRow, spell, pravik::kFieldPrivate),
    PRAVIK_FIELD(UpgradeRow, bonus, pravik::kFieldPrivate),
    PRAVIK_FIELD(UpgradeRow, topMargin, pravik::kFieldPublic),
    PRAVIK_FIELD(UpgradeRow, rowHeight, pravik::kFieldPublic),
    PRAVIK_FIELD(UpgradeRow, pulseTimer, pravik::kFieldPrivate),
};
// Place, MakeCard and LockUnlessMet are internal steps of the setup methods and are not registered
// here.
pravik::MethodInfo kUpgradeRowMethods[] = {
    PRAVIK_CTOR(UpgradeRow, kPublicMethod),
    PRAVIK_METHOD(UpgradeRow, SetupTrap, kPublicMethod),
    PRAVIK_METHOD(UpgradeRow, SetupSpell, kPublicMethod),
    PRAVIK_METHOD(UpgradeRow, SetupBonus, kPublicMethod),
    PRAVIK_METHOD(UpgradeRow, ShowLevel, kPublicMethod),
    PRAVIK_METHOD(UpgradeRow, RefreshMarker, kPublicMethod),
    PRAVIK_METHOD(UpgradeRow, Update, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(UpgradeRow, {.image = kGameImage,
                                 .name = "UpgradeRow",
                                 .fields = kUpgradeRowFields,
                                 .methods = kUpgradeRowMethods});

} // namespace game
