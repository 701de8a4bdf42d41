#pragma once
// The trap scene with the build interface around it: a HUD that records
// what the cards and the menus ask of it (the wave rows reach the
// production HUD's wave tooltip), a field camera on
// its own rig moving a view, sprites and text meshes made on the trap
// scene's art, and a font of plain square glyphs.
#include <string>
#include <vector>

#include "game/board/FieldCamera.h"
#include "game/hud/HudController.h"
#include "tests/game/traps/TrapScene.h"

namespace game
{
class px2dFontData;
class px2dTextMesh;
} // namespace game

namespace GameTests
{

class BuildUiHud final : public game::HudController
{
    PRAVIK_OBJECT(BuildUiHud, game::HudController)
public:
    void Ctor() { game::HudController::Ctor(); }
    void BuildTrapOnTile(int32_t kind, game::Tile* tile) override;
    void OnTrapAction(int32_t code, game::TrapTierInfo* tier) override;
    int32_t ShowTrapTooltip(int32_t kind, TavroEngine::Vector3 at) override;
    int32_t ShowSpellTooltip(int32_t spell, TavroEngine::Vector3 at) override;
    int32_t ShowTextTooltip(System::String* title, System::String* text, int32_t autoWidth,
                            TavroEngine::Vector3 at) override;
    void RefreshSpeedToggle() override { ++toggleRefreshes; }
    void HideSelectionInfo() override { ++selectionHides; }

    // What was asked, one line per call ("build 5 at 2,3", "trap tooltip 5
    // at 0.10,0.26", ...), in plain memory; cleared by the fixture.
    static std::vector<std::string> calls;
    int32_t nextTicket;
    int32_t shownTicket;
    int32_t toggleRefreshes;
    int32_t selectionHides;
};

} // namespace GameTests

class BuildUiScene : public TrapScene
{
protected:
    void SetUp() override;
    void TearDown() override;

    game::px2dBaseSprite* Sprite(const char* name, TavroEngine::GameObject* parent = nullptr);
    game::px2dTextMesh* Text(const char* name, TavroEngine::GameObject* parent = nullptr);
    // Frames of real time at the scale in force: the clock, then routines.
    void Advance(double seconds, double step = 0.01);
    // The camera's frame (its moves step in Update).
    void OnFrame() override;
    static std::vector<std::string>& Calls() { return GameTests::BuildUiHud::calls; }

    GameTests::BuildUiHud* m_BuildHud = nullptr;
    game::FieldCamera* m_Camera = nullptr;
    TavroEngine::Transform* m_View = nullptr;
    game::px2dFontData* m_Font = nullptr;
};
