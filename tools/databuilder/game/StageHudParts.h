#pragma once
// The stage HUD's parts beside its counters and windows: the wave bar with
// its icon template and the tooltip the icons open.
#include "tools/databuilder/game/SceneParts.h"

namespace game
{
class HudController;
class TooltipWindow;
} // namespace game

// A tooltip window under the parent, its frame hanging from its top edge,
// each line showing a text key in the player's language. It starts hidden.
game::TooltipWindow* MakeTooltipWindow(SceneParts& parts, TavroEngine::GameObject* parent, const char* name,
                                       TavroEngine::Vector3 at);
// Its title and text hang from the left, its price from the right (after the
// drawn parts are prepared, which centre what is anchored top left).
void AnchorTooltipLines(game::TooltipWindow* tip);

// The wave bar down the right edge (the next wave at its middle, the passed
// ones below), the icon each wave clones from the templates, the anchor of
// the wave tooltips and the tooltip itself, given to the HUD.
void AddWaveBar(SceneParts& parts, TavroEngine::GameObject* root, TavroEngine::GameObject* templates,
                game::HudController* hud);
