/*
 * Supplies the non-virtual entry for HUD messages and describes the HUD class to the managed
 * runtime. Stage code reaches the HUD through the shared Instance and calls virtual methods on it;
 * in this base they store the last value given, do nothing or return a neutral answer. A derived
 * HUD overrides them to draw. ShowElement is the exception: it applies the shared checks itself
 * and then hands over to the virtual ShowLine.
 */
#include "game/flow/HudController.h"

#include "game/battle/board/Tile.h"
#include "game/battle/hud/BuildMenu.h"
#include "game/battle/hud/FieldCamera.h"
#include "game/battle/hud/TrapPanel.h"
#include "game/data/TrapInfo.h"
#include "game/data/board/WaveList.h"
#include "game/flow/GameGlobals.h"
#include "game/plugins/GameMetadata.h"
#include "platform/pravik/Throw.h"

namespace game
{

// Starts as null, so callers need to test it before use when no HUD may be present.
HudController* HudController::Instance = nullptr;

// Kept non-virtual so that the visibility and range checks hold for every derived HUD; to change
// how a line looks, override ShowLine instead.
void HudController::ShowElement(System::String* text, int32_t index, TavroEngine::Color colour)
{
    // Must precede the read of overlaysHidden, because the static constructor assigns that switch
    // and would otherwise overwrite it at some later first use.
    GameGlobals::EnsureConstructed();
    // Tested before the index, so while overlays are hidden even an index out of range returns
    // quietly. The range error appears only when messages are visible.
    if (GameGlobals::overlaysHidden)
        return;
    // With three message lines, 0 to 2 pass, while -1 and 3 raise the error. Implementations of
    // ShowLine can therefore index their line array directly when called from here.
    if (index < 0 || index >= kMessageLines)
        pravik::ThrowIndexOutOfRange();
    ShowLine(text, index, colour);
}

namespace
{
// The shown values and pausedByButton are public members in C++ but are registered as private, so
// the metadata gives them a narrower access than the class declaration does.
pravik::FieldInfo kHudFields[] = {
    PRAVIK_FIELD(HudController, trapPanel, pravik::kFieldPublic),
    PRAVIK_FIELD(HudController, buildMenu, pravik::kFieldPublic),
    PRAVIK_FIELD(HudController, cameraRig, pravik::kFieldPublic),
    PRAVIK_FIELD(HudController, shownLives, pravik::kFieldPrivate),
    PRAVIK_FIELD(HudController, shownGold, pravik::kFieldPrivate),
    PRAVIK_FIELD(HudController, shownScore, pravik::kFieldPrivate),
    PRAVIK_FIELD(HudController, shownFreeBarricades, pravik::kFieldPrivate),
    PRAVIK_FIELD(HudController, shownKills, pravik::kFieldPrivate),
    PRAVIK_FIELD(HudController, pausedByButton, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(HudController, Instance, pravik::kFieldPublic),
};
// New-slot marks a virtual method that opens its own entry in the method table and does not
// override an inherited one. Methods registered without the virtual flag, such as ShowElement and
// the two getters, cannot be replaced by a derived HUD. A method changed between virtual and
// non-virtual in the header needs its flags changed here as well.
pravik::MethodInfo kHudMethods[] = {
    PRAVIK_CTOR(HudController, kPublicMethod),
    PRAVIK_METHOD(HudController, get_TrapPanel, kAccessorMethod),
    PRAVIK_METHOD(HudController, SetLivesText, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, SetGold, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, SetScoreText, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, SetFreeBarricades, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, SetKillText, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, ShowFreeBarricadeCard, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, ShowElement, kPublicMethod),
    PRAVIK_METHOD(HudController, FlashBuildCards, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, AreHealthBarsShown, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, ShowResult, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, ShowScoreResult, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, RefreshSpeedToggle, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, ToggleMenuDrawer, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, SetMenuDrawerVisible, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, get_PausedByButton, kAccessorMethod),
    PRAVIK_METHOD(HudController, SetPausedByButton, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, SelectTrapKind, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, HideUnlockNotice, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, ShowStartPrompt, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, HideRebuildButton, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, SetBattleStarted, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, OpenExtraPanel, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, ClosePanelsForResult, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, SetWaves, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, SetEndlessWaves, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, AddWave, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, SetBetweenWaves, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, PanCameraTo, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, ShowLine, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, BuildTrapOnTile, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, ApplyTrapOption, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, ShowTrapTooltip, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, ShowSpellTooltip, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, ShowTextTooltip, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, ShowWaveTooltip, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, HideTooltip, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, GetTooltipTicket, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, HideSelectionInfo, kVirtualMethod | pravik::kMethodNewSlot),
};
} // namespace

PRAVIK_DEFINE_CLASS(HudController, {.image = kGameImage,
                                    .name = "HudController",
                                    .fields = kHudFields,
                                    .methods = kHudMethods});

} // namespace game
