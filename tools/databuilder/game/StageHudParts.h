#pragma once
// The stage HUD's parts beside its counters and windows: the wave bar with
// its icon template and the tooltip the icons open; the selection window, the
// placement preview and the area highlight.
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
// Its title and text hang down from the left, its price from the right
// (after the drawn parts are prepared, which centre the lines still at the
// text's default anchor, the lower left).
void AnchorTooltipLines(game::TooltipWindow* tip);

// The wave bar down the right edge (the next wave at its middle, the passed
// ones below), the icon each wave clones from the templates, the anchor of
// the wave tooltips and the tooltip itself, given to the HUD.
void AddWaveBar(SceneParts& parts, TavroEngine::GameObject* root, TavroEngine::GameObject* templates,
                game::HudController* hud);

// The selection window sliding down at the top, the area highlight's window
// and label, and the bar cards' drag of their kind, under the HUD's root on
// the interface layer; and the board's pieces (the placement preview with its
// arrows, the highlight's frame and markers) under the root returned, which
// the board's camera draws. The HUD is given them all.
TavroEngine::GameObject* AddPlacementParts(SceneParts& parts, TavroEngine::GameObject* root,
                                           game::HudController* hud);
