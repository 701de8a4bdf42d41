#pragma once
// HudController: the HUD of the running stage as the board objects and the
// stage's flow reach it: its single instance (null outside a stage), its
// trap panel, and the counters, message lines, result windows and speed
// toggle the flow manager refreshes. The base keeps what it was last told
// (so the flow's rules can be read back) and draws nothing; the in-stage HUD
// shows them.
#include <cstdint>

#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Color.h"
#include "managed/engine/math/Vector2.h"
#include "managed/engine/math/Vector3.h"

namespace game
{

class BuildMenu;
class FieldCamera;
class Tile;
class TrapPanel;
class TrapTierInfo;
class WaveInfo;
class WaveList;

class HudController : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(HudController, TavroEngine::PravikBehaviour)
public:
    static constexpr int32_t kMessageLines = 3; // 0 waves and speed, 1 refusals, 2 rewards

    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    TrapPanel* get_TrapPanel() { return trapPanel; }

    // Counters.
    virtual void SetLivesText(int32_t lives) { shownLives = lives; }
    virtual void SetGold(int32_t gold) { shownGold = gold; }
    virtual void SetScoreText(int32_t score) { shownScore = score; }
    virtual void SetFreeBarricades(int32_t count) { shownFreeBarricades = count; }
    virtual void SetKillText(int32_t kills) { shownKills = kills; }
    virtual void ShowFreeBarricadeCard(bool) {}
    // Nothing while the overlays are hidden; a line outside 0..2 raises the
    // index error.
    void ShowElement(System::String* text, int32_t index, TavroEngine::Color colour);

    // The result windows: a clear or a defeat, and a scored end.
    virtual void ShowResult(bool, int32_t, int32_t, int32_t, bool) {}
    virtual void ShowScoreResult(int32_t, int32_t) {}

    // Speed and pause.
    virtual void RefreshSpeedToggle() {}
    virtual void ToggleMenuDrawer() {}
    virtual void SetMenuDrawerVisible(bool) {}
    bool get_PausedByButton() { return pausedByButton; }
    virtual void SetPausedByButton(bool paused) { pausedByButton = paused; }

    // Building and the battle's start.
    virtual void SelectTrapKind(int32_t) {}
    virtual void HideUnlockNotice() {}
    virtual void ShowStartPrompt() {}
    virtual void HideRebuildButton() {}
    virtual void SetBattleStarted() {}
    virtual void OpenExtraPanel() {}
    // Closes the trap info panel and the build menu without restoring the
    // speed, then the tooltip: the clear sequence's first step.
    virtual void ClosePanelsForResult() {}

    // The wave bar: the loaded or generated waves, one more endless wave,
    // and the between-waves state (which brings the next-wave button back).
    virtual void SetWaves(WaveList*) {}
    virtual void SetEndlessWaves(WaveList*) {}
    virtual void AddWave(WaveInfo*) {}
    virtual void SetBetweenWaves(bool) {}
    // The camera rig's pan toward a board point (a spawn warning's route).
    virtual void PanCameraTo(TavroEngine::Vector2) {}

    // The build interface's calls. The in-stage HUD builds, shows the
    // tooltips and applies trap options; the base only says no (a ticket
    // of -1 is no showing).
    virtual void BuildTrapOnTile(int32_t, Tile*) {}
    virtual void ApplyTrapOption(int32_t, TrapTierInfo*) {}
    virtual int32_t ShowTrapTooltip(int32_t, TavroEngine::Vector3) { return -1; }
    virtual int32_t ShowSpellTooltip(int32_t, TavroEngine::Vector3) { return -1; }
    virtual int32_t ShowTextTooltip(System::String*, System::String*, int32_t, TavroEngine::Vector3)
    {
        return -1;
    }
    virtual int32_t ShowWaveTooltip(WaveInfo*, int32_t, bool) { return -1; }
    virtual void HideTooltip() {}
    // The ticket of the wave tooltip's current showing, -1 when hidden.
    virtual int32_t GetTooltipTicket() { return -1; }
    virtual void HideSelectionInfo() {}

    TrapPanel* trapPanel;
    BuildMenu* buildMenu;
    FieldCamera* cameraRig;
    int32_t shownLives;
    int32_t shownGold;
    int32_t shownScore;
    int32_t shownFreeBarricades;
    int32_t shownKills;
    bool pausedByButton;

    static HudController* Instance;

    // What ShowElement shows on a line.
    virtual void ShowLine(System::String*, int32_t, TavroEngine::Color) {}
    // The build bar's cards light up (a spell became ready); the bar comes
    // with the in-stage HUD.
    virtual void FlashBuildCards() {}
    // The HUD's health-bar toggle.
    virtual bool AreHealthBarsShown() { return false; }
};

} // namespace game
