#pragma once
// The windows the stage map and the stage share or hold alone, made under a
// parent in the points of the 480 x 270 layout: the options menu (its four
// pages), the stage window the map opens for a picked stage, and the tips'
// pages. Each starts closed.
#include "tools/databuilder/game/SceneParts.h"

namespace game
{
class OptionsMenu;
class StageWindow;
class TipPagesPanel;
} // namespace game

// The options menu: sound, gore, the display flags and the run flag, then
// the display, language and key pages, each with its way back.
game::OptionsMenu* MakeOptionsMenu(SceneParts& parts, TavroEngine::GameObject* parent);

// The stage window: the picked stage's name, gems, best results and one
// toggle per game mode (a lock where a mode is not yet open), the
// multiplier of the modes chosen, the start and the close buttons. Its
// panel rests above the view and slides down into it.
game::StageWindow* MakeStageWindow(SceneParts& parts, TavroEngine::GameObject* parent);

// The tips, a page at a time, with the buttons that turn the pages.
game::TipPagesPanel* MakeTipsPanel(SceneParts& parts, TavroEngine::GameObject* parent);

// A full-screen dimmer of the interface atlas's black, clear, in front of
// what lies behind the window; a tap on it sends the message (none when
// empty) to the target.
game::px2dBaseSprite* MakeDimmer(SceneParts& parts, TavroEngine::GameObject* parent,
                                 TavroEngine::GameObject* target, const char* message);
