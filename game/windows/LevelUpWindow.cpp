/*
 * Builds the window shown for a new player level from the level tables. Open makes the window from
 * its prefab and hands over to Setup, which compares the new level's data with that of the level
 * before. AddRow places one LevelUpRow for each thing to announce, and the row count then sizes
 * the background and places the footer. The action passed in is kept in closeAction until OnHidden
 * runs it.
 */
#include "game/windows/LevelUpWindow.h"

#include "game/data/DataRepository.h"
#include "game/data/PlayerLevelInfo.h"
#include "game/flow/GameGlobals.h"
#include "game/plugins/GameMetadata.h"
#include "game/text/TextLocalizer.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/toolkit2d/sprites/px2dSlicedSprite.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/types/GameUtil.h"
#include "managed/engine/core/Resources.h"
#include "managed/engine/core/Transform.h"
#include "platform/pravik/Cast.h"

namespace game
{

using System::String;
using TavroEngine::GameObject;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

namespace
{
String* LevelUpWindowKey(const char* key)
{
    return TextLocalizer::Get(String::New(key));
}
} // namespace

void LevelUpRow::Set(String* iconSprite, String* title, String* detail)
{
    icon->SetSpriteByName(iconSprite);
    titleText->SetText(title);
    detailText->SetText(detail);
}

void LevelUpWindow::Ctor()
{
    UIPanel::Ctor();
    rowSpacing = 0.6f;
}

// Checks the level before loading the prefab, so a level below 2 creates no object and onClosed is
// not run.
LevelUpWindow* LevelUpWindow::Open(int32_t level, System::Action* onClosed)
{
    if (level < kFirstLevel)
        return nullptr;
    auto* prefab = TavroEngine::Resources::Load<GameObject>(String::New(kPrefabPath));
    GameObject* clone = TavroEngine::Object::Instantiate<GameObject>(prefab);
    auto* window = pravik::NotNull(clone->GetComponent<LevelUpWindow>());
    window->Setup(level, onClosed);
    return window;
}

// Takes the number of rows already placed and puts the new one that many steps below
// firstRowPosition. With a first y of 1.0 and the spacing of 0.6, the third row (above = 2) sits
// at 1.0 - 1.2 = -0.2.
LevelUpRow* LevelUpWindow::AddRow(int32_t above)
{
    auto* row = pravik::NotNull(GameUtil::InstantiateAsChild<LevelUpRow>(rowPrefab, rowParent));
    TavroEngine::Transform* transform = row->get_transform();
    transform->set_localScale(Vector3(1.0f, 1.0f, 1.0f));
    transform->set_localPosition(
        Vector3(firstRowPosition.x, firstRowPosition.y - float(above) * rowSpacing, firstRowPosition.z));
    return row;
}

void LevelUpWindow::Setup(int32_t level, System::Action* onClosed)
{
    // Setup is public and can be called without Open, so it checks again: the comparison needs a
    // level before this one, and level 2 reads levels 1 and 2.
    if (level < kFirstLevel)
        return;
    GameGlobals::PlaySfx(String::New(kFanfare));
    Show(true);
    closeAction = onClosed;
    PlayerLevelInfo* previous = pravik::NotNull(DataRepository::GetPlayerLevelInfo(level - 1));
    PlayerLevelInfo* current = pravik::NotNull(DataRepository::GetPlayerLevelInfo(level));
    int32_t rows = 0;
    // Only a rise in the slot count earns a row, and a rise of several slots still gives one.
    if (current->get_SlotCount() > previous->get_SlotCount())
    {
        AddRow(0)->Set(String::New(kSlotIcon), LevelUpWindowKey(kSlotTitleKey),
                       LevelUpWindowKey(kSlotDetailKey));
        rows = 1;
    }
    if (current->get_GemReward() > 0)
    {
        AddRow(rows)->Set(
            String::New(kRewardIcon), LevelUpWindowKey(kRewardTitleKey),
            String::Format(LevelUpWindowKey(kRewardFormatKey),
                           pravik::Array<pravik::Object*>::New({pravik::Box(current->get_GemReward())})));
        ++rows;
    }
    AddRow(rows)->Set(String::New(kClosingIcon), LevelUpWindowKey(kClosingTitleKey),
                      LevelUpWindowKey(kClosingDetailKey));
    // The closing row is not counted in rows, so the constant 86 has to cover it: no extra row
    // gives a height of 86, one gives 146 and two give 206. The width is kept.
    background->SetDimensions(Vector2(background->GetDimensions().x, float(rows * 60 + 86)));
    // The footer moves up by 0.3 for each extra row: y is 0.4, 0.7 or 1.0 for zero, one or two.
    footer->set_localPosition(Vector3(0.0f, float(rows + 1) * 0.3f + 0.1f, 0.0f));
}

// The base class finishes its own hiding first, so the action runs after it. The action must have
// been set by Setup.
void LevelUpWindow::OnHidden()
{
    UIPanel::OnHidden();
    pravik::NotNull(closeAction)->Invoke();
}

namespace
{
pravik::FieldInfo kLevelUpWindowRowFields[] = {
    PRAVIK_FIELD(LevelUpRow, icon, pravik::kFieldPublic),
    PRAVIK_FIELD(LevelUpRow, titleText, pravik::kFieldPublic),
    PRAVIK_FIELD(LevelUpRow, detailText, pravik::kFieldPublic),
};
pravik::MethodInfo kLevelUpWindowRowMethods[] = {
    PRAVIK_CTOR(LevelUpRow, kPublicMethod),
    PRAVIK_METHOD(LevelUpRow, Set, kPublicMethod),
};
pravik::FieldInfo kLevelUpFields[] = {
    PRAVIK_FIELD(LevelUpWindow, rowPrefab, pravik::kFieldPublic),
    PRAVIK_FIELD(LevelUpWindow, rowParent, pravik::kFieldPublic),
    PRAVIK_FIELD(LevelUpWindow, rowSpacing, pravik::kFieldPublic),
    PRAVIK_FIELD(LevelUpWindow, firstRowPosition, pravik::kFieldPublic),
    PRAVIK_FIELD(LevelUpWindow, background, pravik::kFieldPublic),
    PRAVIK_FIELD(LevelUpWindow, footer, pravik::kFieldPublic),
    PRAVIK_FIELD(LevelUpWindow, closeAction, pravik::kFieldPrivate),
};
// AddRow is an internal step of Setup and is not listed.
pravik::MethodInfo kLevelUpMethods[] = {
    PRAVIK_CTOR(LevelUpWindow, kPublicMethod),
    PRAVIK_METHOD(LevelUpWindow, Open, kStaticMethod),
    PRAVIK_METHOD(LevelUpWindow, Setup, kPublicMethod),
    PRAVIK_METHOD(LevelUpWindow, OnHidden, kVirtualMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(LevelUpRow, {.image = kGameImage,
                                 .name = "LevelUpRow",
                                 .fields = kLevelUpWindowRowFields,
                                 .methods = kLevelUpWindowRowMethods});
PRAVIK_DEFINE_CLASS(LevelUpWindow, {.image = kGameImage,
                                    .name = "LevelUpWindow",
                                    .fields = kLevelUpFields,
                                    .methods = kLevelUpMethods});

} // namespace game
