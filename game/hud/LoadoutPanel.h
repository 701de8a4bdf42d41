#pragma once
// LoadoutPanel: the panel before the first wave where the player picks the
// traps of the HUD's build bar and the spell of its spell card: a grid of
// the base trap kinds (eight a row), a list of the spells with up and down
// buttons, the nine slot positions (locked ones marked), and a detail pane
// for the last item touched. The bar itself is the HUD's; closing the panel
// saves it as the player's load-out and brings the unlock notice back.
//
// The grid scrolls along its column in the scroll area: the area's origin
// is the top of its window, the window runs its visible length down from
// there, and a card shows only while its whole cell lies inside it.
//
// Hidden entries: while progression locks the game, a trap or spell that
// unlocks by clearing the stage being played is not offered here (an empty
// card in the grid and the slots, left out of the spell list).
#include <cstdint>

#include "game/windows/UIPanel.h"
#include "platform/pravik/Array.h"

namespace game
{

class BuildCard;
class HudController;
class MenuBuildCard;
class UnlockCondition;
class px2dBaseSprite;
class px2dSpriteAnimator;
class px2dTextMesh;
class px2dUIScrollableArea;

class LoadoutPanel : public UIPanel
{
    PRAVIK_OBJECT(LoadoutPanel, UIPanel)
public:
    static constexpr int32_t kNoTrap = 24;
    static constexpr int32_t kNoSpell = 8;
    static constexpr int32_t kPositions = 9;
    static constexpr int32_t kPerRow = 8;
    static constexpr float kGridStep = 0.28f;
    static constexpr float kSpellStep = 0.465f;
    static constexpr float kCardScale = 1.5f;
    // How far a cell may stand past the scroll window's ends and still show.
    static constexpr float kClipTolerance = 0.01f;
    static constexpr int32_t kLockedOrder = 231;
    static constexpr float kScrollSeconds = 0.25f;
    static constexpr float kSlamSeconds = 0.1f;
    static constexpr float kSlamStartScale = 8.0f;
    static constexpr float kWhooshPitch = 2.1f;
    static constexpr const char* kSlotNameFormat = "Slot_{0}";
    static constexpr const char* kCardNameFormat = "Item_{0}";
    static constexpr const char* kLevelFormat = "{0} {1}";
    static constexpr const char* kLevelKey = "$loadout.level";
    static constexpr const char* kPricePrefix = "$loadout.price";
    static constexpr const char* kClickSound = "button_click";
    static constexpr const char* kListSound = "list_move";
    static constexpr const char* kWhooshSound = "whoosh";
    static constexpr const char* kSlamSound = "card_slam";
    static constexpr const char* kScrollRoutine = "ScrollSpellList";
    static constexpr const char* kSlamRoutine = "CardSlam";
    static constexpr const char* kPreviewRoutine = "PlayPreview";
    static constexpr const char* kShakeRoutine = "Shake";
    static constexpr const char* kPreviewSound = "preview_show";
    static constexpr const char* kSlamFlash = "fx_touch";
    // The preview slides between these local heights, 0.1 s each way.
    static constexpr float kPreviewUp = -0.36f;
    static constexpr float kPreviewDown = -1.21f;
    static constexpr float kPreviewSlide = 0.1f;
    static constexpr float kPreviewWait = 0.15f;
    // The slam's dust and the panel's shake.
    static constexpr int32_t kSlamDust = 21;
    static constexpr int32_t kDustOrder = 231;
    static constexpr float kShakeSeconds = 0.1f;
    static constexpr float kShakeAmplitude = 0.03f;
    // The scroll hint goes once the grid moves this fast; it blinks in
    // 0.15 s and out 0.3 s.
    static constexpr float kHintScrollSpeed = 0.2f;
    // The base kinds in the grid's order.
    static constexpr int32_t kGridOrder[] = {8, 20, 5, 1, 10, 9, 3, 13, 0, 2, 11, 19, 4, 7, 21, 18, 22, 23};

    void Ctor();

    // The panel's hooks.
    void OnShow(bool firstTime) override;
    void OnShowAnimationBegin() override;
    void OnShown() override;
    void OnHideAnimationBegin() override;
    void OnHidden() override;

    // Its controls.
    void OnTrapCardTapped(int32_t kind);
    void OnSpellCardTapped(int32_t spell);
    void OnToggleTapped();
    void OnClearTapped();
    void OnReadyTapped();
    void OnUpgradesTapped();
    void OnUpgradesTappedChecked();
    void OnSpellUp();
    void OnSpellDown();

    // The HUD's slam when a card lands on the bar.
    void PlayCardSlam(BuildCard* card);
    void PlayCardSlamOnObject(TavroEngine::GameObject* card);

    void BuildTrapGrid();
    void BuildSpellList();
    void BuildSlotRow();
    // The scroll area's content length from the grid's cells, then the
    // clipping.
    void FitGridScroll();
    // Shows each grid card whose cell lies in the scroll window, hides the
    // others; with no scroll area every card shows.
    void ClipTrapGrid();
    void ShowTrapDetails(int32_t kind);
    void ShowSpellDetails(int32_t spell);
    void RefreshSelection();
    void Update();
    void FadeHintIn(float seconds);
    void FadeHintOut(float seconds);
    void ShowHint();
    void HideHint();

    pravik::Routine ScrollSpellList();
    pravik::Routine PlayPreview();
    pravik::Routine CardSlam(TavroEngine::GameObject* card);
    pravik::Routine Shake(TavroEngine::Transform* target, float seconds, float amplitude);

    // Whether an entry with the condition is left out of this stage.
    static bool IsHiddenHere(UnlockCondition* condition);

    HudController* hud;
    TavroEngine::GameObject* cardPrefab;
    TavroEngine::Transform* trapGrid;
    pravik::Array<MenuBuildCard*>* trapCards;
    TavroEngine::GameObject* slotCardPrefab;
    TavroEngine::GameObject* lockedSlotPrefab;
    pravik::Array<BuildCard*>* slotCards;
    TavroEngine::Transform* slotRow;
    TavroEngine::Transform* spellList;
    pravik::Array<MenuBuildCard*>* spellCards;
    float spellListBaseY;
    px2dBaseSprite* detailIcon;
    px2dTextMesh* detailName;
    px2dTextMesh* detailLevel;
    px2dTextMesh* detailDescription;
    px2dTextMesh* detailPrice;
    TavroEngine::Component* previewHolder;
    px2dSpriteAnimator* previewAnimator;
    UIPanel* upgradeWindow;
    bool leavingForUpgrades;
    px2dUIScrollableArea* gridScroll;
    TavroEngine::GameObject* scrollHint;
    TavroEngine::GameObject* upgradesButton;
    System::String* previewClip;
    int32_t selectedTrap;
    int32_t selectedSpell;
    float hintFadeTime;
    float hintFadeDuration;
    float hintFadeRate;

private:
    MenuBuildCard* MakeCard(TavroEngine::Transform* parent);
    // The lowest and highest y of a card's cell in the scroll area's space.
    void CellSpan(MenuBuildCard* card, float& low, float& high);
    // Stops the preview's routine and starts it again.
    void RestartPreview();
    px2dBaseSprite* HintSprite();
};

} // namespace game
