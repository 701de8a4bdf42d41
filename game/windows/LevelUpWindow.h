#pragma once
// LevelUpWindow: announces a new player level: one row for a new build-bar
// slot when the level brings one, one for the level's reward when it has
// one, and a closing row, with the background and the footer sized to the
// rows. The panel's own hide control closes it; the action given to Open
// runs once it is hidden.
#include <cstdint>

#include "game/windows/UIPanel.h"
#include "managed/engine/math/Vector3.h"
#include "platform/pravik/Delegate.h"

namespace TavroEngine
{
class Transform;
} // namespace TavroEngine

namespace game
{

class px2dBaseSprite;
class px2dSlicedSprite;
class px2dTextMesh;

// One row of the window: an icon, a title and a detail.
class LevelUpRow : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(LevelUpRow, TavroEngine::PravikBehaviour)
public:
    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }
    void Set(System::String* iconSprite, System::String* title, System::String* detail);

    px2dBaseSprite* icon;
    px2dTextMesh* titleText;
    px2dTextMesh* detailText;
};

class LevelUpWindow : public UIPanel
{
    PRAVIK_OBJECT(LevelUpWindow, UIPanel)
public:
    static constexpr const char* kPrefabPath = "ui/level_up";
    static constexpr const char* kFanfare = "level_up";
    static constexpr const char* kSlotIcon = "icon_slot";
    static constexpr const char* kSlotTitleKey = "#levelup_slot";
    static constexpr const char* kSlotDetailKey = "#levelup_slot_detail";
    static constexpr const char* kRewardIcon = "icon_gem";
    static constexpr const char* kRewardTitleKey = "#levelup_reward";
    static constexpr const char* kRewardFormatKey = "#levelup_reward_detail";
    static constexpr const char* kClosingIcon = "icon_level";
    static constexpr const char* kClosingTitleKey = "#levelup_title";
    static constexpr const char* kClosingDetailKey = "#levelup_detail";
    static constexpr int32_t kFirstLevel = 2;

    void Ctor();

    // The window for the new level, or null below level 2.
    static LevelUpWindow* Open(int32_t level, System::Action* onClosed);
    void Setup(int32_t level, System::Action* onClosed);
    void OnHidden() override;

    TavroEngine::GameObject* rowPrefab;
    TavroEngine::Transform* rowParent;
    float rowSpacing;
    TavroEngine::Vector3 firstRowPosition;
    px2dSlicedSprite* background;
    TavroEngine::Transform* footer;
    System::Action* closeAction;

private:
    LevelUpRow* AddRow(int32_t above);
};

} // namespace game
