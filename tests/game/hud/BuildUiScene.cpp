/*
 * Provides a HUD that logs requests instead of carrying them out, and the fixture that puts it on
 * the stage. The overridden HUD calls append one line of text to a shared static list, and the
 * tooltip calls also hand back a rising ticket number. The fixture's SetUp runs the trap scene
 * first, then installs this HUD as the global instance and hangs a camera on its own rig. Sprite
 * and Text make drawable objects on demand, and Advance plays frames in which OnFrame steps the
 * camera. Since the list is static, it is emptied at both ends of a test.
 */
#include "tests/game/hud/BuildUiScene.h"

#include <cstdio>

#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/core/px2dCommitQueue.h"
#include "game/toolkit2d/sprites/px2dSprite.h"
#include "game/toolkit2d/text/px2dFontData.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/rendering/MeshFilter.h"
#include "managed/engine/rendering/Renderer.h"

namespace GameTests
{

std::vector<std::string> BuildUiHud::calls;

namespace
{
// Only x and y are written, with two decimals, so two points that differ in z alone log the same
// text.
std::string At(TavroEngine::Vector3 at)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f,%.2f", at.x, at.y);
    return text;
}
} // namespace

void BuildUiHud::BuildTrapOnTile(int32_t kind, game::Tile* tile)
{
    calls.push_back("build " + std::to_string(kind) + " at " +
                    (tile == nullptr
                         ? std::string("none")
                         : std::to_string(tile->get_Row()) + "," + std::to_string(tile->get_Col())));
}

void BuildUiHud::OnTrapAction(int32_t code, game::TrapTierInfo* tier)
{
    calls.push_back("option " + std::to_string(code) + (tier == nullptr ? " without tier" : " with tier"));
}

int32_t BuildUiHud::ShowTrapTooltip(int32_t kind, TavroEngine::Vector3 at)
{
    calls.push_back("trap tooltip " + std::to_string(kind) + " at " + At(at));
    // The counter is raised before use, so the returned ticket and shownTicket hold the same
    // number.
    return shownTicket = ++nextTicket;
}

int32_t BuildUiHud::ShowSpellTooltip(int32_t spell, TavroEngine::Vector3 at)
{
    calls.push_back("spell tooltip " + std::to_string(spell) + " at " + At(at));
    return shownTicket = ++nextTicket;
}

int32_t BuildUiHud::ShowTextTooltip(System::String* title, System::String* text, int32_t autoWidth,
                                    TavroEngine::Vector3 at)
{
    calls.push_back("text tooltip " + System::String::ToUtf8(title) + " | " + System::String::ToUtf8(text) +
                    " | " + std::to_string(autoWidth) + " at " + At(at));
    return shownTicket = ++nextTicket;
}

namespace
{
// The static list of calls is absent here because it is a plain C++ vector and not a field of the
// managed object.
pravik::FieldInfo kBuildUiHudFields[] = {
    PRAVIK_FIELD(BuildUiHud, nextTicket, pravik::kFieldPublic),
    PRAVIK_FIELD(BuildUiHud, shownTicket, pravik::kFieldPublic),
    PRAVIK_FIELD(BuildUiHud, toggleRefreshes, pravik::kFieldPublic),
    PRAVIK_FIELD(BuildUiHud, selectionHides, pravik::kFieldPublic),
};
pravik::MethodInfo kBuildUiHudMethods[] = {PRAVIK_CTOR(BuildUiHud, game::kPublicMethod)};
} // namespace
PRAVIK_DEFINE_CLASS(BuildUiHud, {.image = game::kGameImage,
                                 .nameSpace = "GameTests",
                                 .name = "BuildUiHud",
                                 .fields = kBuildUiHudFields,
                                 .methods = kBuildUiHudMethods});

} // namespace GameTests

void BuildUiScene::SetUp()
{
    // The base goes first because m_Panel, used a few lines down, comes from it.
    TrapScene::SetUp();
    Calls().clear();
    m_BuildHud = MakeGameObject("BuildHud")->AddComponent<GameTests::BuildUiHud>();
    // Tickets count upward, so -1 tells a test that no tooltip has been asked for yet.
    m_BuildHud->shownTicket = -1;
    m_BuildHud->trapPanel = m_Panel;
    game::HudController::Instance = m_BuildHud;

    TavroEngine::GameObject* rig = MakeGameObject("Rig");
    m_View = MakeGameObject("View", rig)->get_transform();
    m_View->set_localPosition(TavroEngine::Vector3(0.0f, 0.0f, -10.0f));
    m_Camera = rig->AddComponent<game::FieldCamera>();
    m_Camera->view = m_View;
    m_BuildHud->cameraRig = m_Camera;
}

void BuildUiScene::TearDown()
{
    Calls().clear();
    TrapScene::TearDown();
}

game::px2dBaseSprite* BuildUiScene::Sprite(const char* name, TavroEngine::GameObject* parent)
{
    TavroEngine::GameObject* made = MakeGameObject(name, parent);
    // The filter and the renderer are put on the object before the sprite is attached to it.
    made->AddComponent<TavroEngine::MeshFilter>();
    made->AddComponent<TavroEngine::MeshRenderer>();
    return game::px2dBaseSprite::AttachSprite<game::px2dSprite>(made, m_Collection, 0);
}

game::px2dTextMesh* BuildUiScene::Text(const char* name, TavroEngine::GameObject* parent)
{
    // The font is made on the first call and shared by the later labels of the same test.
    if (m_Font == nullptr)
    {
        m_Font = MakeGameObject("Font")->AddComponent<game::px2dFontData>();
        m_Font->lineAdvance = 2;
        m_Font->glyphTable = pravik::Array<game::px2dGlyph*>::New(128);
        for (int i = 0; i < 128; ++i)
        {
            auto* glyph = pravik::New<game::px2dGlyph>();
            // Each glyph is a 1 by 1 square that takes a strip 1/128 wide of the texture; code 64
            // spans 0.5 to 0.5078.
            glyph->cornerB = TavroEngine::Vector3(1, 1, 0);
            glyph->texA = TavroEngine::Vector3(float(i) / 128, 0, 0);
            glyph->texB = TavroEngine::Vector3(float(i + 1) / 128, 1, 0);
            glyph->stepX = 1;
            m_Font->glyphTable->Data()[i] = glyph;
        }
    }
    TavroEngine::GameObject* made = MakeGameObject(name, parent);
    made->AddComponent<TavroEngine::MeshFilter>();
    made->AddComponent<TavroEngine::MeshRenderer>();
    auto* label = made->AddComponent<game::px2dTextMesh>();
    label->SetFont(m_Font);
    game::px2dCommitQueue::CommitAll();
    return label;
}

void BuildUiScene::OnFrame()
{
    // m_Camera is null until late in SetUp, so a frame run before that has to skip it.
    if (TavroEngine::Object::op_Implicit(m_Camera))
        m_Camera->Update();
}

void BuildUiScene::Advance(double seconds, double step)
{
    // Adding 0.5 rounds to the nearest count: 0.3 / 0.1 comes out just under 3 in doubles and
    // would otherwise be cut to 2 frames.
    const int frames = int(seconds / step + 0.5);
    for (int i = 0; i < frames; ++i)
        Frame(step);
}
