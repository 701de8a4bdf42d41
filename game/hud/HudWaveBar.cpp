// The HUD's wave bar: an icon per wave of the stage, made as the wave
// controller hands the waves over, the bar scrolled down a place per
// announced wave and along the running wave by its time, the icons told when
// their wave starts, the tooltip an icon opens, and the pulse of the icons
// whose waves use a tapped entrance or exit.
#include "game/board/Tile.h"
#include "game/data/GameEnums.h"
#include "game/data/WaveList.h"
#include "game/flow/GameFlowManager.h"
#include "game/hud/HudController.h"
#include "game/hud/WaveRow.h"
#include "game/plugins/Live.h"
#include "game/tutorial/TutorialController.h"
#include "game/waves/WaveController.h"
#include "game/windows/TooltipWindow.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "platform/pravik/Cast.h"

namespace game
{

namespace
{
// The tooltip of a wave stands this far right of and below its anchor.
constexpr float kWaveTooltipRight = 0.8f;
constexpr float kWaveTooltipDown = -1.0f;

GameFlowManager* WaveBarFlow()
{
    return Live(GameFlowManager::Instance) ? GameFlowManager::Instance : nullptr;
}

WaveController* WaveBarWaves()
{
    GameFlowManager* flow = WaveBarFlow();
    return flow != nullptr && Live(flow->waveController) ? flow->waveController : nullptr;
}
} // namespace

float HudController::WaveLength(WaveInfo* wave, float intervalScale)
{
    if (wave == nullptr)
        return WaveInfo::kShortestPause;
    return wave->GetSpawnDuration() * intervalScale + wave->GetPause();
}

void HudController::SetWaves(WaveList* waves)
{
    MakeWaveIcons(waves, false);
}

void HudController::SetEndlessWaves(WaveList* waves)
{
    MakeWaveIcons(waves, true);
}

void HudController::MakeWaveIcons(WaveList* waves, bool endless)
{
    waveIcons = pravik::New<System::Collections::Generic::List<WaveRow*>>();
    if (waves == nullptr || waves->waves == nullptr)
        return;
    for (WaveInfo* wave : *waves->waves)
        AddWaveIcon(wave, endless);
}

void HudController::AddWave(WaveInfo* wave)
{
    if (waveIcons == nullptr)
        waveIcons = pravik::New<System::Collections::Generic::List<WaveRow*>>();
    AddWaveIcon(wave, true);
}

void HudController::AddWaveIcon(WaveInfo* wave, bool endless)
{
    // A scene without the bar's parts shows no icons.
    if (!Live(waveIconPrefab) || !Live(waveBar))
        return;
    auto* made = pravik::As<TavroEngine::GameObject>(TavroEngine::Object::Instantiate(waveIconPrefab));
    WaveRow* icon = made != nullptr ? made->GetComponent<WaveRow>() : nullptr;
    if (!Live(icon))
        return;
    made->SetActive(true);
    const int32_t index = waveIcons->get_Count();
    if (endless)
        icon->SetupHidden(index, wave, waveBar);
    else
        icon->Setup(index, wave, waveBar);
    icon->SetHud(this);
    GameFlowManager* flow = WaveBarFlow();
    icon->timeLength = WaveLength(wave, flow != nullptr ? flow->get_IntervalScale() : 1.0f);
    waveIcons->Add(icon);
}

void HudController::ScrollWaveBar()
{
    WaveController* waves = WaveBarWaves();
    if (!battleStarted || waves == nullptr || !Live(waveBar))
        return;
    const int32_t k = waves->get_WavesAnnounced();
    float y = -WaveRow::kRowStep * float(k);
    // The icon after the announced ones moves in over the running wave's
    // time; past the last icon the bar stands.
    if (waveIcons != nullptr && k < waveIcons->get_Count())
    {
        const float length = waveIcons->get_Item(k)->timeLength;
        if (length > 0.0f)
            y += -WaveRow::kRowStep / length * waves->GetWaveProgressTime();
    }
    const TavroEngine::Vector3 at = waveBar->get_localPosition();
    waveBar->set_localPosition(TavroEngine::Vector3(at.x, y, at.z));
}

void HudController::SetBetweenWaves(bool on)
{
    if (on && firstWaveTutorialPending)
    {
        TutorialController::Begin(TutorialKind::BattleView);
        firstWaveTutorialPending = false;
    }
    GameFlowManager* flow = WaveBarFlow();
    if (flow != nullptr)
        flow->ShowNextWaveButton(on);
    // The icon of the wave that starts leaves the bar: faded when the wave
    // came by itself, burst when the player called it (each early call
    // bursts one icon).
    if (on || flow == nullptr || waveIcons == nullptr)
        return;
    const int32_t index = flow->GetWaveIndex();
    if (index < 0 || index >= waveIcons->get_Count())
        return;
    WaveRow* icon = waveIcons->get_Item(index);
    if (!Live(icon) || !icon->get_gameObject()->get_activeSelf() || icon->passed)
        return;
    const bool early = flow->get_EarlyCalls() > iconsCalledEarly;
    if (early)
        ++iconsCalledEarly;
    icon->Finish(early);
}

void HudController::OnEntranceTapped(Tile* tile)
{
    if (!Live(tile))
        return;
    selectedGate = tile->startPointNumber;
    for (int32_t i = 0; waveIcons != nullptr && i < waveIcons->get_Count(); ++i)
        if (Live(waveIcons->get_Item(i)))
            waveIcons->get_Item(i)->PulseIfEntrance(selectedGate);
}

void HudController::OnExitTapped(Tile* tile)
{
    if (!Live(tile))
        return;
    selectedGate = tile->endPointNumber;
    for (int32_t i = 0; waveIcons != nullptr && i < waveIcons->get_Count(); ++i)
        if (Live(waveIcons->get_Item(i)))
            waveIcons->get_Item(i)->PulseIfExit(selectedGate);
}

int32_t HudController::ShowWaveTooltip(WaveInfo* wave, int32_t number, bool)
{
    if (!Live(tooltip) || wave == nullptr)
        return -1;
    TavroEngine::Vector3 at = Live(tooltipAnchor) ? tooltipAnchor->get_position() : TavroEngine::Vector3();
    return tooltip->ShowWave(wave, number, at.x + kWaveTooltipRight, at.y + kWaveTooltipDown, at.z, 1, 2);
}

int32_t HudController::ShowTierTooltip(TrapTierInfo* tier, int32_t tierKey, int32_t kind,
                                       TavroEngine::Vector3 at)
{
    if (!Live(secondaryTooltip))
        return -1;
    return secondaryTooltip->ShowTrapTier(tier, tierKey, TrapType(kind), at.x, at.y, at.z, 1, 2);
}

int32_t HudController::GetTooltipTicket()
{
    if (!Live(tooltip) || !tooltip->get_gameObject()->get_activeSelf())
        return -1;
    return tooltip->ticket;
}

bool HudController::AreHealthBarsShown()
{
    GameFlowManager* flow = WaveBarFlow();
    return flow != nullptr && flow->get_ShowHealthBars();
}

} // namespace game
