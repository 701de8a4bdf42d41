/*
 * Connects each test to a preference store in memory between the base scene's set-up and
 * tear-down; the run statics are reset while that store is installed, so neither reset runs
 * against another.
 */
#include "tests/game/flow/FlowScene.h"

#include "game/audio/GameSound.h"
#include "game/player/PlayerOptions.h"
#include "game/text/TextLocalizer.h"

namespace
{
void ResetRunStatics()
{
    game::PlayerOptions::ResetForNewRun();
    game::TextLocalizer::ResetForNewRun();
    game::GameSound::Reset();
}
} // namespace

void FlowScene::SetUp()
{
    GameDataScene::SetUp();
    SetPlayerPrefsStore(&m_Preferences);
    ResetRunStatics();
}

void FlowScene::TearDown()
{
    ResetRunStatics();
    SetPlayerPrefsStore(nullptr);
    GameDataScene::TearDown();
}

void FlowScene::SetTextTable(const std::string& json)
{
    m_Documents[game::TextLocalizer::kTablePath] = json;
}
