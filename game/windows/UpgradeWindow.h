#pragma once
// UpgradeWindow: where the player spends gems on upgrade levels: three tabs
// of cells (trap kinds, spells, bonuses) four to a row, a detail panel for
// the selected item with an upgrade and a refund button (five steps at a
// time with Shift, repeating while held), a gem counter that counts to the
// new balance and a reset of every upgrade behind a confirmation. It slides
// in from above and out again.
//
// Every level change is saved at once, one save per step. Its animations,
// its count and its hold repetition all run on real frame time, so a stopped
// game does not freeze the window.
#include <cstdint>
#include <span>

#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Vector3.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Routine.h"
#include "platform/pravik/collections/Dictionary.h"

namespace TavroEngine
{
class GameObject;
class Transform;
} // namespace TavroEngine

namespace game
{

class GemCounter;
class TooltipWindow;
class UIPanel;
class UpgradeRow;
class px2dBaseSprite;
class px2dTextMesh;
class px2dUIItem;
class px2dUIScrollableArea;

class UpgradeWindow : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(UpgradeWindow, TavroEngine::PravikBehaviour)
public:
    using Cells = System::Collections::Generic::Dictionary<int32_t, UpgradeRow*>;

    static constexpr int32_t kNoTrap = 24, kNoSpell = 8, kNoBonus = 2;
    static constexpr int32_t kTrapOrder[] = {8, 0, 1, 2, 20, 5, 10, 11, 13, 9, 3, 19, 4, 7, 18, 21, 22, 23};
    static constexpr int32_t kSpellOrder[] = {0, 1, 2, 3, 5, 6, 7, 4};
    static constexpr int32_t kBonusOrder[] = {0, 1};
    static constexpr int32_t kCellsPerRow = 4;
    static constexpr int32_t kShiftSteps = 5;
    static constexpr int32_t kRightShift = 303, kLeftShift = 304;
    static constexpr int32_t kTutorialLevel = 5;
    static constexpr float kRepeatInterval = 0.25f;
    static constexpr float kShortestRepeat = 0.0625f;
    static constexpr float kCountSeconds = 0.2f;
    static constexpr const char* kSelectSound = "upgrade_select";
    static constexpr const char* kLevelSound = "upgrade_level";
    static constexpr const char* kPanelSound = "panel_slide";
    static constexpr const char* kCloseSound = "panel_close";
    static constexpr const char* kTabNames[] = {"TabTraps", "TabSpells", "TabBonuses"};
    static constexpr const char* kResetMessageKey = "$upgrade.reset_message";
    static constexpr const char* kResetConfirmKey = "$upgrade.reset_confirm";
    static constexpr const char* kResetCancelKey = "$upgrade.reset_cancel";
    static constexpr const char* kInfoTitleKey = "$upgrade.info_title";
    static constexpr const char* kInfoTextKey = "$upgrade.info_text";

    void Ctor();

    void Open();
    void Close();
    void BuildRows();
    void ShowTrap(int32_t kind);
    void ShowSpell(int32_t spell);
    void ShowBonus(int32_t bonus);
    void Upgrade();
    void Refund();
    void OnUpgradePressed() { upgradeHeld = true; }
    void OnUpgradeReleased() { Release(upgradeHeld); }
    void OnRefundPressed() { refundHeld = true; }
    void OnRefundReleased() { Release(refundHeld); }
    void ConfirmReset();
    void ResetAllUpgrades();
    void OnTabClicked(TavroEngine::Component* button);
    void OnInfoPressed(px2dUIItem* control);
    void RefreshAll();
    void ShowGems(int32_t balance);
    // The scroll length of a tab of n cells.
    static float ContentLength(int32_t cells);

    // Engine messages.
    void Update();

    // Routines.
    // {sprite, target alpha, duration}
    pravik::Routine FadeDimmer(pravik::Array<pravik::Object*>* arguments);
    pravik::Routine OpenAnimation();
    pravik::Routine CloseAnimation();

    TavroEngine::Transform* panel;
    TavroEngine::GameObject* rowPrefab;
    pravik::Array<px2dUIScrollableArea*>* scrollAreas; // traps, spells, bonuses
    pravik::Array<TavroEngine::Transform*>* rowParents;
    px2dTextMesh* gemText;
    TooltipWindow* tooltipWindow;
    TavroEngine::GameObject* cardPrefab;
    px2dBaseSprite* dimmer;
    GemCounter* gemCounter; // may be null
    float travel;
    UIPanel* followUpPanel; // may be null
    px2dBaseSprite* detailIcon;
    px2dTextMesh* detailName;
    px2dTextMesh* detailText;
    TavroEngine::GameObject* upgradeButton;
    TavroEngine::GameObject* refundButton;
    Cells* trapCells;
    Cells* spellCells;
    Cells* bonusCells;
    int32_t selectedTrap;
    int32_t selectedSpell;
    int32_t selectedBonus;
    bool built;
    bool animating;
    float holdTimer;
    float repeatInterval;
    bool upgradeHeld;
    bool refundHeld;
    int32_t tooltipTicket;
    int32_t currentTab;
    int32_t gemTarget;
    int32_t countStart;
    float countTimer;
    bool countRestart;

private:
    // Which item a step acts on: 0 trap, 1 spell, 2 bonus; -1 none or no
    // upgrade line.
    int32_t SelectedLine(int32_t& index, int32_t& maxLevel);
    int32_t StoredLevel(int32_t line, int32_t index);
    void StoreLevel(int32_t line, int32_t index, int32_t level);
    UpgradeRow* CellOf(int32_t line, int32_t index);
    void ShowSelectedAgain(int32_t line);
    void Release(bool& held);
    static int32_t StepCount();
    static float MovePhase(TavroEngine::Transform* moved, float timer, float seconds,
                           TavroEngine::Vector3 from, TavroEngine::Vector3 to);
    void StartDimmer(float alpha);
    void Select(int32_t trap, int32_t spell, int32_t bonus);
    void ShowDetail(System::String* icon, System::String* name, System::String* text, int32_t level);
    template <typename Build>
    void MakeCells(std::span<const int32_t> order, int32_t tab, Cells* into, Build build);
};

} // namespace game
