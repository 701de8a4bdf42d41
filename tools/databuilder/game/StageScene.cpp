#include "tools/databuilder/game/StageScene.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "game/board/FieldCamera.h"
#include "game/board/FieldManager.h"
#include "game/board/FieldVisualBuilder.h"
#include "game/board/PrefabLibrary.h"
#include "game/board/RollingHazard.h"
#include "game/board/Tile.h"
#include "game/effects/DungeonDecorator.h"
#include "game/effects/FloatingText.h"
#include "game/effects/SpriteParticlePool.h"
#include "game/flow/GameFlowManager.h"
#include "game/hud/BuildCard.h"
#include "game/hud/BuildMenu.h"
#include "game/hud/HealthBar.h"
#include "game/hud/HoldIndicator.h"
#include "game/hud/HudController.h"
#include "game/hud/HudMessageLabel.h"
#include "game/hud/LoadoutPanel.h"
#include "game/hud/MarkerManager.h"
#include "game/hud/RangeIndicator.h"
#include "game/hud/RouteTrail.h"
#include "game/hud/TouchInput.h"
#include "game/hud/TrapActionButton.h"
#include "game/hud/TrapPanel.h"
#include "game/hud/UnlockNotice.h"
#include "game/plugins/pooling/PickupFlyer.h"
#include "game/plugins/pooling/PrefabPool.h"
#include "game/plugins/pooling/SpawnReserve.h"
#include "game/screens/TrapSpawnTable.h"
#include "game/text/LocalizedTextMesh.h"
#include "game/toolkit2d/animation/px2dSpriteAnimation.h"
#include "game/toolkit2d/animation/px2dSpriteAnimator.h"
#include "game/toolkit2d/sprites/px2dSlicedSprite.h"
#include "game/toolkit2d/sprites/px2dSprite.h"
#include "game/toolkit2d/sprites/px2dSpriteCollectionData.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/toolkit2d/tilemap/px2dTileMap.h"
#include "game/toolkit2d/ui/px2dUICamera.h"
#include "game/toolkit2d/ui/px2dUIItem.h"
#include "game/toolkit2d/ui/px2dUIProgressBar.h"
#include "game/toolkit2d/ui/px2dUIScrollableArea.h"
#include "game/toolkit2d/ui/px2dUIScrollbar.h"
#include "game/toolkit2d/ui/px2dUIToggleButton.h"
#include "game/traps/Barricade.h"
#include "game/traps/BountyCrusherTraps.h"
#include "game/traps/ForceTraps.h"
#include "game/traps/Projectile.h"
#include "game/traps/ProjectileTraps.h"
#include "game/traps/WhirlingBladeTrap.h"
#include "game/units/Unit.h"
#include "game/units/WanderingUnit.h"
#include "game/waves/WaveController.h"
#include "game/windows/GameOverWindow.h"
#include "game/windows/OptionsMenu.h"
#include "game/windows/PauseMenu.h"
#include "game/windows/TooltipWindow.h"
#include "game/windows/WindowPrefabs.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/math/Quaternion.h"
#include "managed/engine/physics/Physics2DComponents.h"
#include "managed/engine/physics/PhysicsComponents.h"
#include "managed/engine/rendering/MeshFilter.h"
#include "managed/engine/rendering/Renderer.h"
#include "platform/pravik/collections/List.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/renderers/MeshFilter.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/physics/CircleCollider2D.h"
#include "runtime/physics/Rigidbody2D.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/Transform.h"
#include "tools/databuilder/game/GameLevelParts.h"
#include "tools/databuilder/game/GamePrefabs.h"
#include "tools/databuilder/game/MenuWindows.h"
#include "tools/databuilder/game/SceneParts.h"
#include "tools/databuilder/game/StageHudParts.h"

namespace
{
using Go = TavroEngine::GameObject;
using System::String;
using TavroEngine::Vector2;
using TavroEngine::Vector3;
template <class T> using List = System::Collections::Generic::List<T>;
using Sprites = game::px2dSpriteCollectionData;

// Both cameras see 2.7 units of height: 270 points at 100 a unit.
constexpr float kViewHalfHeight = 1.35f;
// The depths of the board's floor and wall layers: behind everything on a
// board of up to 80 rows of 0.24.
constexpr float kFloorDepth = 20.0f;
constexpr float kWallDepth = 19.9f;
// The edge layer lies on the floor, under the walls, over boards of up to
// 64 x 64 cells in blocks of 16 x 16.
constexpr float kEdgeDepth = 19.95f;
constexpr int32_t kEdgeTilesWide = 64;
constexpr int32_t kEdgeTilesHigh = 64;
constexpr int32_t kEdgeBlockSide = 16;
// The placed trap's menu names itself with this text.
constexpr const char* kTrapMenuLabelKey = "$trapmenu.title";
// The load-out's description of the chosen kind, in points: its lines stay
// clear of the grid on the left and of the panel's edge on the right.
constexpr int32_t kDetailWrapWidth = 250;
// The load-out grid's scroll window, in layout points: from the top of its
// first card to above the panel's foot.
constexpr float kGridTop = 241.0f;
constexpr float kGridFoot = 15.0f;
// The build bar's middle: its 32-point cards whole above the screen's
// bottom edge; the battle's start stands clear above them.
constexpr float kBarY = 18.0f;
constexpr float kStartPromptY = 46.0f;
// How far below a card's middle its price stands: its 7 points inside the
// card's 24.
constexpr float kCardPriceDrop = 0.07f;
// The pause menu's window, in points.
constexpr float kPauseWidth = 300.0f;
constexpr float kPauseHeight = 180.0f;
// The result window's bodies, in points, and its counts' columns (units
// either side of the middle).
constexpr float kResultWidth = 300.0f;
constexpr float kResultHeight = 180.0f;
constexpr float kResultColumn = 1.1f;
// The result window's buttons' captions.
constexpr const char* kResultMapKey = "$result.map";
constexpr const char* kResultRetryKey = "$result.retry";

// A point of the HUD's 480 x 270 layout in the HUD's own space.
Vector3 At(float x, float y, float z = 0.0f)
{
    return LayoutPoint(x, y, z);
}

using Parts = SceneParts;

// A card of the build bar, the build menu's ring, the load-out's slots or
// (as T = MenuBuildCard) its grid: a frame, the item's icon twice (the
// second one tinted with the first), the flash and the price.
template <class T> T* MakeCard(Parts& parts, Go* parent, const char* name, bool tapped)
{
    Go* root = Parts::Part(parent, name);
    parts.Picture<game::px2dSprite>(root, parts.Ui(), "card");
    T* card = root->AddComponent<T>();
    card->primaryIcon = parts.Picture<game::px2dSprite>(Parts::Part(root, "Icon", Vector3(0, 0, -0.01f)),
                                                        parts.Icons(), "card_empty");
    card->secondaryIcon = parts.Picture<game::px2dSprite>(Parts::Part(root, "Shadow", Vector3(0, 0, -0.005f)),
                                                          parts.Icons(), "card_empty");
    card->flashSprite = parts.Picture<game::px2dSprite>(Parts::Part(root, "Flash", Vector3(0, 0, -0.02f)),
                                                        parts.Icons(), "spell_frame_empty");
    card->flashSprite->SetColor(TavroEngine::Color(1, 1, 1, 0));
    // The price stands inside the card's lower edge, its shadow a whole
    // point down and right (half a point smears at 480 x 270).
    card->priceText = Parts::Number(root, "Price", Vector3(0, -kCardPriceDrop, -0.03f));
    card->secondPriceText =
        Parts::Number(root, "PriceShadow", Vector3(0.01f, -kCardPriceDrop - 0.01f, -0.025f));
    if (tapped)
    {
        auto* item = root->AddComponent<game::px2dUIItem>();
        item->SetMessageTarget(root);
        item->clickMessage = String::New(std::is_same_v<T, game::MenuBuildCard> ? "OnClick" : "OnPress");
        root->AddComponent<TavroEngine::BoxCollider>()->set_size(Vector3(0.24f, 0.24f, 0.1f));
    }
    return card;
}

// The HUD and everything it owns; its cards' templates under the holder.
struct Hud
{
    Go* root;
    game::HudController* controller;
    Go* nextWave; // the flow manager's: shown between the waves
    Go* rebuild;  // the flow manager's rebuild of a retried layout
};

Hud MakeHud(Parts& parts, Go* scaffold, game::FieldCamera* rig)
{
    Go* root = Parts::Part(scaffold, "HUD");
    auto* hud = root->AddComponent<game::HudController>();
    hud->cameraRig = rig;
    Parts::Part(root, game::GameFlowManager::kTutorialLayerName, Vector3(0, 0, -6));
    // The pop-ups bring their own depth (9 before the screen's plane).
    Parts::Part(root, game::HudController::kPopupRootName);
    Go* templates = Parts::Part(root, "Templates");
    templates->SetActive(false);

    // The counters: gold bottom right, lives on the left, score and kills
    // along the top, the waves to come top right.
    Go* gold = Parts::Part(root, "Gold", At(349, 70));
    parts.Picture<game::px2dSprite>(gold, parts.Ui(), "coin");
    hud->goldText = Parts::Number(gold, "Amount", Vector3(0, -0.2f, -0.01f), "0");
    Go* lives = Parts::Part(root, "Lives", At(73, 203));
    parts.Picture<game::px2dSprite>(lives, parts.Ui(), "heart");
    hud->livesText = Parts::Number(lives, "Count", Vector3(0, -0.16f, -0.01f), "0");
    // Each counter along the top has its icon at its left (the score's
    // star, the kills' skull, the waves' swords), then its name and its
    // number; the waves' number stands where the tutorial points at it.
    for (const auto& [name, sprite, x, y] : {std::tuple{"Score Icon", "icon_score", 12.0f, 258.0f},
                                             std::tuple{"Kills Icon", "icon_kills", 98.0f, 258.0f},
                                             std::tuple{"Waves Icon", "icon_waves", 372.0f, 263.0f}})
        parts.Picture<game::px2dSprite>(Parts::Part(root, name, At(x, y)), parts.Ui(), sprite);
    auto counter = [&](const char* name, float x, float y, const char* key, float gap)
    {
        Go* holder = Parts::Part(root, name, At(x, y));
        Parts::Caption(holder, "Caption", Vector3(0, 0, -0.01f), key, kTextMiddleLeft);
        game::px2dTextMesh* value = Parts::Number(holder, "Value", Vector3(gap * 0.01f, 0, -0.01f), "0");
        value->SetAnchor(kTextMiddleLeft);
        return value;
    };
    hud->scoreText = counter("Score", 24, 258, "$hud.exp_counter", 26);
    hud->killText = counter("Kills", 110, 258, "$hud.combo_counter", 38);
    Go* waves = Parts::Part(root, "Waves", At(396, 263));
    hud->wavesText = Parts::Number(waves, "Count", Vector3(0, 0, -0.01f), "0");
    hud->messageLabels = pravik::Array<game::HudMessageLabel*>::New(game::HudController::kMessageLines);
    for (int32_t i = 0; i < game::HudController::kMessageLines; ++i)
    {
        Go* line = Parts::Part(root, ("Message " + std::to_string(i)).c_str(), At(240, 200 - 20 * float(i)));
        auto* label = line->AddComponent<game::HudMessageLabel>();
        label->texts = pravik::Array<game::px2dTextMesh*>::New(2);
        label->texts->Data()[0] = Parts::Label(line, "Text", Vector3(0, 0, -0.01f));
        label->texts->Data()[1] = Parts::Label(line, "Shadow", Vector3(0.01f, -0.01f, 0));
        (*hud->messageLabels)[i] = label;
    }

    // The build bar along the bottom, the spell card at its right end, the
    // free barricades at its left.
    hud->cardRow = Parts::Part(root, "CardRow", At(240, kBarY))->get_transform();
    hud->spellCardRow = Parts::Part(root, "SpellRow", At(440, kBarY))->get_transform();
    hud->trapCardPrefab = MakeCard<game::BuildCard>(parts, templates, "Card_0", true)->get_gameObject();
    hud->spellCardPrefab = MakeCard<game::BuildCard>(parts, templates, "Spell_0", true)->get_gameObject();
    Go* filler = Parts::Part(templates, "Empty_0");
    parts.Picture<game::px2dSprite>(filler, parts.Icons(), "card_empty");
    hud->emptySlotPrefab = filler;
    game::BuildCard* barricades = MakeCard<game::BuildCard>(parts, root, "FreeBarricade_0", true);
    barricades->get_transform()->set_localPosition(At(40, kBarY));
    barricades->get_gameObject()->SetActive(false);
    hud->freeBarricadeCard = barricades;
    hud->freeBarricadeText =
        Parts::Number(barricades->get_gameObject(), "Count", Vector3(0.1f, 0.1f, -0.03f));

    // The battle's start, over the bar's middle.
    Go* start = Parts::Button(root, "StartPrompt", At(240, kStartPromptY), 130, 20, root, "StartBattle");
    parts.Panel(start, "button", 130, 20);
    Parts::Caption(start, "Label", Vector3(0, 0, -0.01f), "$stage.start");
    start->SetActive(false);
    hud->startPrompt = start;

    // The controls down the right edge: the menu (a tap or a hold opens the
    // pause menu), the pause (the stage stops, the drawer tells it) and the
    // speed (fast and back; before the battle it starts it).
    Go* menuButton = parts.TextButton(root, "MenuButton", At(452, 258), 50, 16, root, "OpenPauseMenuFromHold",
                                      "$hud.menu");
    auto* menuItem = menuButton->GetComponent<game::px2dUIItem>();
    menuItem->pressMessage = String::New("OnMenuButtonDown");
    menuItem->releaseMessage = String::New("OnMenuButtonUp");
    parts.TextButton(root, "PauseButton", At(452, 238), 50, 16, root, "TogglePause", "$hud.pause");
    game::px2dUIToggleButton* speed =
        parts.Toggle(root, "SpeedToggle", At(452, 218), 50, 16, root, "OnSpeedButton", "$hud.speed_slow",
                     "$hud.speed_fast_label");
    hud->speedToggle = speed;
    Go* drawer = Parts::Part(root, "MenuDrawer", At(240, 150, -0.6f));
    parts.Panel(Parts::Part(drawer, "Background", Vector3(0, 0, 0.01f)), "panel", 140, 56);
    Parts::Caption(drawer, "Caption", Vector3(0, 0.12f, -0.01f), "$hud.paused");
    parts.TextButton(drawer, "Resume", Vector3(0, -0.1f, -0.01f), 100, 16, root, "TogglePause",
                     "$hud.resume");
    drawer->SetActive(false);
    hud->menuDrawer = drawer;
    // Between the waves: the next one now, for the early call's gold.
    Go* nextWave =
        parts.TextButton(root, "NextWave", At(240, 236), 110, 18, root, "StartBattle", "$hud.next_wave");
    nextWave->SetActive(false);
    // After a retry: the traps of the try before, built again at once (left
    // of the start, clear of the gold).
    Go* rebuild = parts.TextButton(root, "Rebuild", At(110, kStartPromptY), 80, 20, nullptr, "RebuildLayout",
                                   "$hud.rebuild");
    rebuild->SetActive(false);
    hud->rebuildLayoutButton = rebuild;

    // The notice that opens the load-out: it rests above the view and drops
    // 0.41 into it.
    Go* notice = Parts::Part(root, "UnlockNotice", At(240, 253.5f + 41.0f, -0.5f));
    parts.Panel(notice, "panel", 172, 27);
    auto* noticeItem = notice->AddComponent<game::px2dUIItem>();
    noticeItem->SetMessageTarget(notice);
    noticeItem->clickMessage = String::New("OnTapped");
    // A box added beside a drawn sprite takes the sprite mesh's bounds for
    // its centre, which the panel's mesh puts at its corner until it is
    // laid out: centred here, or a tap on the notice finds no box under it.
    auto* noticeBox = notice->AddComponent<TavroEngine::BoxCollider>();
    noticeBox->set_center(Vector3(0, 0, 0));
    noticeBox->set_size(Vector3(1.72f, 0.27f, 0.1f));
    auto* unlock = notice->AddComponent<game::UnlockNotice>();
    unlock->hud = hud;
    unlock->badge = Parts::Part(notice, "Badge", Vector3(0.8f, 0.1f, -0.01f));
    parts.Picture<game::px2dSprite>(unlock->badge, parts.Ui(), "star");
    unlock->badge->SetActive(false);
    Parts::Label(notice, "Label", Vector3(0, 0, -0.01f), "Traps");
    notice->SetActive(false);
    hud->unlockNotice = unlock;

    // The load-out panel: the grid of base kinds runs down the left in
    // cards 0.42 apart (the grid turned a quarter and scaled 1.5) inside a
    // scroll window from the panel's top to its foot, the slots along the
    // middle, the spells on the right, the close button bottom right.
    Go* loadout = Parts::Part(root, "Loadout", Vector3(0, 0, -2));
    auto* panel = loadout->AddComponent<game::LoadoutPanel>();
    panel->hud = hud;
    panel->animation = game::UIPanelAnimation::Slide;
    Go* body = Parts::Part(loadout, "Body");
    panel->body = body;
    parts.Panel(Parts::Part(body, "Background", Vector3(0, 0, 0.05f)), "panel", 460, 250);
    // The window's top edge is the scroll area's origin; a swipe anywhere
    // on the grid's two columns scrolls it, a tap still picks a card.
    Go* scroll = Parts::Part(body, "GridScroll", At(117.5f, kGridTop));
    auto* scrollItem = scroll->AddComponent<game::px2dUIItem>();
    scrollItem->SetAcceptChildPresses(true);
    auto* scrollBox = scroll->AddComponent<TavroEngine::BoxCollider>();
    constexpr float kWindow = (kGridTop - kGridFoot) * 0.01f;
    scrollBox->set_center(Vector3(-0.015f, -kWindow * 0.5f, 0.02f));
    scrollBox->set_size(Vector3(0.84f, kWindow, 0.01f));
    Go* content = Parts::Part(scroll, "Content");
    auto* area = scroll->AddComponent<game::px2dUIScrollableArea>();
    area->axis = game::px2dUIScrollAxis::AlongY;
    area->visibleLength = kWindow;
    area->backgroundItem = scrollItem;
    area->contentContainer = content;
    panel->gridScroll = area;
    Go* grid = Parts::Part(content, "TrapGrid", Vector3(0, -0.18f, 0));
    grid->get_transform()->set_localRotation(TavroEngine::Quaternion::FromEulerDegrees(0, 0, -90));
    grid->get_transform()->set_localScale(Vector3(1.5f, 1.5f, 1.5f));
    panel->trapGrid = grid->get_transform();
    panel->slotRow = Parts::Part(body, "SlotRow", At(196, 80))->get_transform();
    panel->spellList = Parts::Part(body, "SpellList", At(430, 200))->get_transform();
    game::MenuBuildCard* gridCard = MakeCard<game::MenuBuildCard>(parts, templates, "Item_0", true);
    gridCard->GetComponent<game::px2dUIItem>()->SetNested(true);
    gridCard->levelLabels = pravik::Array<game::px2dTextMesh*>::New(1);
    gridCard->levelLabels->Data()[0] =
        Parts::Number(gridCard->get_gameObject(), "Level", Vector3(0.08f, 0.08f, -0.03f));
    Go* selected = Parts::Part(gridCard->get_gameObject(), "Selected", Vector3(0, 0, -0.04f));
    parts.Picture<game::px2dSprite>(selected, parts.Ui(), "frame");
    selected->SetActive(false);
    gridCard->selectionMarker = selected->get_transform();
    panel->cardPrefab = gridCard->get_gameObject();
    panel->slotCardPrefab = MakeCard<game::BuildCard>(parts, templates, "Slot_0", false)->get_gameObject();
    Go* locked = Parts::Part(templates, "Locked");
    parts.Picture<game::px2dSprite>(locked, parts.Icons(), "card_empty");
    panel->lockedSlotPrefab = locked;
    panel->detailIcon = parts.Picture<game::px2dSprite>(Parts::Part(body, "DetailIcon", At(300, 210)),
                                                        parts.Icons(), "card_empty");
    panel->detailName = Parts::Label(body, "DetailName", At(300, 180));
    panel->detailLevel = Parts::Label(body, "DetailLevel", At(300, 165));
    // The description breaks into lines between the grid and the panel's
    // right edge.
    panel->detailDescription = Parts::Label(body, "DetailText", At(300, 145));
    panel->detailDescription->SetWrapEnabled(true);
    panel->detailDescription->SetWrapWidth(kDetailWrapWidth);
    panel->detailPrice = Parts::Label(body, "DetailPrice", At(300, 125));
    Go* ready = Parts::Button(body, "Ready", At(327, 33), 46, 46, loadout, "OnReadyTapped");
    parts.Panel(ready, "button", 46, 46);
    Parts::Caption(ready, "Label", Vector3(0, 0, -0.01f), "$loadout.ready");
    loadout->SetActive(false);
    hud->loadOutPanel = panel;

    // The build menu: it follows its tile on the screen, its cards on a
    // ring around it, the four facing arrows when a kind needs one.
    Go* menuObject = Parts::Part(root, "BuildMenu", Vector3(0, 0, -1));
    auto* menu = menuObject->AddComponent<game::BuildMenu>();
    menu->anchor = Parts::Part(menuObject, "Anchor")->get_transform();
    menu->cardRoot = Parts::Part(menuObject, "Cards", Vector3(0, 0, -0.1f))->get_transform();
    menu->arrowRoot = Parts::Part(menuObject, "Arrows", Vector3(0, 0, -0.1f))->get_transform();
    Go* ring = Parts::Part(menuObject, game::BuildMenu::kRingChild, Vector3(0, 0, 0.05f));
    menu->ringSprite = parts.Panel(ring, "frame", 112, 112);
    menu->directionArrows = pravik::Array<Go*>::New(4);
    // Sides: 0 down, 1 left, 2 up, 3 right.
    const Vector3 sides[4] = {Vector3(0, -0.3f, 0), Vector3(-0.3f, 0, 0), Vector3(0, 0.3f, 0),
                              Vector3(0.3f, 0, 0)};
    for (int32_t side = 0; side < 4; ++side)
    {
        const std::string handler = "OnDirection" + std::to_string(side) + "Clicked";
        Go* arrow =
            Parts::Button(menu->arrowRoot->get_gameObject(), ("Arrow " + std::to_string(side)).c_str(),
                          sides[side], 24, 24, menuObject, handler.c_str());
        parts.Picture<game::px2dSprite>(arrow, parts.Ui(), "pointer");
        arrow->get_transform()->set_localRotation(
            TavroEngine::Quaternion::FromEulerDegrees(0, 0, float(side) * -90.0f));
        arrow->SetActive(false);
        (*menu->directionArrows)[side] = arrow;
    }
    menu->cardPrefab = MakeCard<game::BuildCard>(parts, templates, "Choice_0", true)->get_gameObject();
    menuObject->SetActive(false);
    hud->buildMenu = menu;

    // The result window: the victory's counts and stars, the defeat's tip,
    // and the two buttons that stamp in at the end (their stamp leaves them
    // twice the size they are made at).
    Go* result = Parts::Part(root, "GameOver", Vector3(0, 0, -3));
    auto* window = result->AddComponent<game::GameOverWindow>();
    Go* won = Parts::Part(result, "Panel");
    parts.Panel(Parts::Part(won, "Background", Vector3(0, 0, 0.05f)), "panel", kResultWidth, kResultHeight);
    window->panel = won->get_transform();
    window->titleSprite = parts.Picture<game::px2dSprite>(
        Parts::Part(result, "Title", Vector3(0, 0.72f, -0.05f)), parts.Ui(), "title_victory");
    window->titleSprite->get_transform()->set_localScale(Vector3(2, 2, 1));
    // Each body names its result over the title's bar.
    game::px2dTextMesh* victory =
        Parts::Caption(won, "TitleText", Vector3(0, 0.72f, -0.06f), "$result.victory");
    victory->get_transform()->set_localScale(Vector3(2, 2, 1));
    // Dark on the victory's gold bar; the defeat's red bar takes white.
    victory->SetColor(TavroEngine::Color(0.25f, 0.15f, 0.05f, 1.0f));
    // The counts, each after its name: the names down the left, the numbers
    // right-aligned against the body's right edge.
    auto count = [&](const char* name, float y, const char* key)
    {
        Parts::Caption(won, (std::string(name) + "Caption").c_str(), Vector3(-kResultColumn, y, -0.01f), key,
                       kTextMiddleLeft);
        game::px2dTextMesh* value = Parts::Label(won, name, Vector3(kResultColumn, y, -0.01f));
        value->SetAnchor(kTextMiddleRight);
        return value;
    };
    window->expText = count("Exp", 0.26f, "$result.exp");
    window->multiplierText = count("Multiplier", 0.14f, "$result.multiplier");
    window->totalText = count("Total", 0.02f, "$result.total");
    window->bestText = count("Best", -0.1f, "$result.best");
    window->gainText = count("Gain", -0.22f, "$result.gain");
    Go* extras = Parts::Part(won, "Extras");
    window->victoryExtras = extras->get_transform();
    window->starSprites = pravik::Array<game::px2dBaseSprite*>::New(3);
    for (int32_t i = 0; i < 3; ++i)
    {
        Go* star = Parts::Part(extras, ("Star " + std::to_string(i)).c_str(),
                               Vector3(-0.4f + 0.4f * float(i), i == 1 ? 0.5f : 0.45f, -0.02f));
        (*window->starSprites)[i] = parts.Picture<game::px2dSprite>(star, parts.Ui(), "star");
        star->get_transform()->set_localScale(Vector3(2, 2, 1));
        star->SetActive(false);
    }
    window->starAnimators = pravik::Array<game::px2dSpriteAnimator*>::New(0);
    Go* bonuses = Parts::Part(won, "Bonuses", Vector3(-0.6f, -0.45f, -0.01f));
    window->bonusRow = bonuses->get_transform();
    constexpr int32_t kBonusSlots = 10;
    window->bonusIcons = pravik::Array<game::px2dBaseSprite*>::New(kBonusSlots);
    window->bonusLabels = pravik::Array<game::px2dTextMesh*>::New(kBonusSlots);
    for (int32_t i = 0; i < kBonusSlots; ++i)
    {
        Go* icon =
            Parts::Part(bonuses, ("Bonus " + std::to_string(i)).c_str(), Vector3(0.14f * float(i), 0, 0));
        (*window->bonusIcons)[i] = parts.Picture<game::px2dSprite>(icon, parts.Icons(), "card_empty");
        (*window->bonusLabels)[i] = Parts::Label(icon, "Label", Vector3(0, -0.1f, -0.01f));
        icon->SetActive(false);
    }
    Go* lost = Parts::Part(result, "DefeatPanel");
    parts.Panel(Parts::Part(lost, "Background", Vector3(0, 0, 0.05f)), "panel", kResultWidth, kResultHeight);
    window->defeatPanel = lost->get_transform();
    Parts::Caption(lost, "TitleText", Vector3(0, 0.72f, -0.06f), "$result.defeat")
        ->get_transform()
        ->set_localScale(Vector3(2, 2, 1));
    Parts::Caption(lost, "Lost", Vector3(0, 0.42f, -0.01f), "$result.lost");
    // The tip breaks into lines inside the body.
    window->tipTexts = pravik::New<List<game::px2dTextMesh*>>();
    game::px2dTextMesh* tip = Parts::Label(lost, "Tip", Vector3(0, 0.08f, -0.01f));
    tip->SetWrapEnabled(true);
    tip->SetWrapWidth(int32_t(kResultWidth - 30.0f));
    window->tipTexts->Add(tip);
    // A defeat has no count to wait for: its way to the map and its retry
    // stand in its body from the start.
    parts.TextButton(lost, "ToMap", Vector3(-0.7f, -0.55f, -0.01f), 110, 20, root, "OnResultLeave",
                     kResultMapKey);
    parts.TextButton(lost, "Retry", Vector3(0.7f, -0.55f, -0.01f), 110, 20, root, "OnPauseRetry",
                     kResultRetryKey);
    window->firstButton =
        Parts::Button(result, "Continue", Vector3(-0.5f, -0.75f, -0.05f), 50, 12, root, "OnResultLeave");
    parts.Panel(window->firstButton, "button", 50, 12);
    window->firstButton->SetActive(false);
    window->secondButton =
        Parts::Button(result, "Retry", Vector3(0.5f, -0.75f, -0.05f), 50, 12, root, "OnPauseRetry");
    parts.Panel(window->secondButton, "button", 50, 12);
    window->secondButton->SetActive(false);
    // Each button names where it leads, in the player's language.
    const std::pair<Go*, const char*> captions[] = {{window->firstButton, kResultMapKey},
                                                    {window->secondButton, kResultRetryKey}};
    for (const auto& [button, key] : captions)
    {
        Go* holder = Parts::Part(button, "Label", Vector3(0, 0, -0.01f));
        GiveRenderers(holder);
        holder->AddComponent<game::LocalizedTextMesh>()->SetText(String::New(key));
        holder->get_transform()->set_localScale(Vector3(0.5f, 0.5f, 1));
    }
    result->SetActive(false);
    hud->gameOverWindow = window;

    // The pause menu: its dimmer over the stage (clear while closed) and its
    // window, which pops in: a tip, the way back, the options, a retry and
    // the way to the map (both asked first). The window's shield keeps taps
    // from the stage behind it.
    Go* pauseObject = Parts::Part(root, "PauseMenu", Vector3(0, 0, -4));
    auto* pause = pauseObject->AddComponent<game::PauseMenu>();
    pause->hud = hud;
    Go* pauseShade = Parts::Part(pauseObject, "Dimmer", Vector3(0, 0, 0.1f));
    pause->dimmer = parts.Picture<game::px2dSprite>(pauseShade, parts.Ui(), "black");
    pause->dimmer->SetColor(TavroEngine::Color(0, 0, 0, 0));
    pauseShade->get_transform()->set_localScale(Vector3(125.0f, 125.0f, 1.0f));
    Go* pauseWindow = Parts::Part(pauseObject, "Window");
    Go* shield = Parts::Button(pauseWindow, "Shield", Vector3(0, 0, 0.05f), 1000, 1000, nullptr, "");
    shield->GetComponent<game::px2dUIItem>()->clickMessage = String::Empty();
    parts.Panel(pauseWindow, "panel", kPauseWidth, kPauseHeight);
    Parts::Caption(pauseWindow, "Title", Vector3(0, 0.72f, -0.01f), "$pause.title");
    pause->windowTransform = pauseWindow->get_transform();
    pause->tipTexts = pravik::Array<game::px2dTextMesh*>::New(1);
    game::px2dTextMesh* pauseTip = Parts::Label(pauseWindow, "Tip", Vector3(0, 0.38f, -0.01f));
    pauseTip->SetWrapEnabled(true);
    pauseTip->SetWrapWidth(int32_t(kPauseWidth - 24.0f));
    pause->tipTexts->Data()[0] = pauseTip;
    parts.TextButton(pauseWindow, "Resume", Vector3(0, 0.02f, -0.01f), 130, 18, root, "TogglePause",
                     "$pause.resume");
    parts.TextButton(pauseWindow, "Options", Vector3(0, -0.22f, -0.01f), 130, 18, pauseObject, "OnOptions",
                     "$pause.options");
    parts.TextButton(pauseWindow, "Retry", Vector3(-0.68f, -0.56f, -0.01f), 120, 18, pauseObject,
                     "ConfirmSecond", "$pause.retry_button");
    parts.TextButton(pauseWindow, "ToMap", Vector3(0.68f, -0.56f, -0.01f), 120, 18, pauseObject,
                     "ConfirmFirst", "$pause.map_button");
    pauseWindow->SetActive(false);
    hud->pauseMenu = pause;
    hud->optionsPanel = MakeOptionsMenu(parts, root);
    Go* trapPanelObject = Parts::Part(root, "TrapPanel", Vector3(0, 0, -1));
    auto* trapPanel = trapPanelObject->AddComponent<game::TrapPanel>();
    trapPanel->hud = hud;
    // Behind the ring the screen darkens (the black stretched past any
    // screen's edge); the ring itself is the options' circle, 0.56 across
    // their centres; the label names the menu over it. All start faded out.
    const TavroEngine::Color clear(1, 1, 1, 0);
    Go* shade = Parts::Part(trapPanelObject, "Backdrop", Vector3(0, 0, 0.2f));
    trapPanel->backdrop = parts.Picture<game::px2dSprite>(shade, parts.Ui(), "black");
    trapPanel->backdrop->SetColor(TavroEngine::Color(0, 0, 0, 0));
    shade->get_transform()->set_localScale(Vector3(125.0f, 125.0f, 1.0f));
    Go* ringObject = Parts::Part(trapPanelObject, game::TrapPanel::kRingChild);
    trapPanel->ringRoot = ringObject->get_transform();
    trapPanel->ringSprite = parts.Panel(ringObject, "frame", 112, 112);
    trapPanel->ringSprite->SetColor(clear);
    Go* caption = Parts::Part(trapPanelObject, "Label", Vector3(0, 0.82f, -0.1f));
    GiveRenderers(caption);
    trapPanel->label = caption->AddComponent<game::LocalizedTextMesh>();
    trapPanel->label->SetText(String::New(kTrapMenuLabelKey));
    // The tier tooltips beside the upgrade options: under the HUD itself,
    // whose space the menu's places are given in.
    trapPanel->tooltips = pravik::Array<game::TooltipWindow*>::New(2);
    for (int32_t i = 0; i < 2; ++i)
    {
        Go* tipObject = Parts::Part(root, ("TrapTooltip " + std::to_string(i)).c_str(), Vector3(0, 0, -1.5f));
        auto* tip = tipObject->AddComponent<game::TooltipWindow>();
        tip->frame = parts.Panel(Parts::Part(tipObject, "Frame", Vector3(0, 0, 0.01f)), "panel", 115, 60);
        tip->frame->SetAnchor(game::px2dSpriteAnchor::TopCenter);
        // The window is given text keys: its lines translate them.
        auto line = [&](const char* name, float y)
        {
            Go* holder = Parts::Part(tipObject, name, Vector3(0, y, -0.01f));
            GiveRenderers(holder);
            return static_cast<game::px2dTextMesh*>(holder->AddComponent<game::LocalizedTextMesh>());
        };
        tip->titleText = line("Title", -0.05f);
        tip->priceText = line("Price", -0.05f);
        tip->bodyText = line("Body", -0.17f);
        tip->bodyText->SetWrapEnabled(true);
        tipObject->SetActive(false);
        trapPanel->tooltips->Data()[i] = tip;
    }
    // One option of the ring (sell, a tier, a new aim): its icon twice, the
    // second a shadow, and the price or refund under it; a tap goes to it.
    Go* option = Parts::Part(templates, "TrapOption");
    auto* action = option->AddComponent<game::TrapActionButton>();
    action->icon = parts.Picture<game::px2dSprite>(Parts::Part(option, "Icon", Vector3(0, 0, -0.01f)),
                                                   parts.Icons(), game::TrapActionButton::kSellSprite);
    action->secondIcon =
        parts.Picture<game::px2dSprite>(Parts::Part(option, "Shadow", Vector3(0.005f, -0.005f, -0.005f)),
                                        parts.Icons(), game::TrapActionButton::kSellSprite);
    action->priceText = Parts::Label(option, "Price", Vector3(0, -0.1f, -0.03f));
    action->secondPriceText = Parts::Label(option, "PriceShadow", Vector3(0.005f, -0.105f, -0.025f));
    auto* tap = option->AddComponent<game::px2dUIItem>();
    tap->SetMessageTarget(option);
    tap->clickMessage = String::New("OnClick");
    option->AddComponent<TavroEngine::BoxCollider>()->set_size(Vector3(0.24f, 0.24f, 0.1f));
    trapPanel->optionPrefab = option;
    trapPanelObject->SetActive(false);
    hud->trapPanel = trapPanel;

    AddWaveBar(parts, root, templates, hud);

    // The battle's markers: their views stand at the view's edge around
    // the HUD's centre.
    Parts::Part(root, "Markers", Vector3(0, 0, -0.8f))->AddComponent<game::MarkerManager>();

    SetTreeLayer(root, kInterfaceLayer);
    return {root, hud, nextWave, rebuild};
}

// What stands on the board draws in sorting orders of its own above the
// walls' layer (which the board's builder gives order 15, over the floor's
// 0, the corpses' 7 and the effects' 9 to 12): a trap on a wall cell shows
// over the wall, the invaders walk over the traps, and shots, rolling
// hazards and health bars lie over the invaders.
constexpr int32_t kTrapOrder = 16;
constexpr int32_t kUnitOrder = 17;
constexpr int32_t kShotOrder = 18;
constexpr int32_t kBarOrder = 19;

// The traps of the game's data: the class that acts for each kind, its
// pictures (a cell's 24 points drawn at half their size on a picture twice
// the size, as a slam squashes from 2), and its areas as authored facing
// down at twice their size.
enum class TrapClass
{
    Slam,
    Ram,
    Barricade,
    Blast,
    Turret,
    Volley,
    Crusher,
    Bounty,
    Barracks,
    Blade,
    SlowField,
    Gust,
};
struct TrapKind
{
    int32_t kind;
    TrapClass acting;
    const char* idle;
    const char* fired;
    Vector2 triggerA, triggerB;
    Vector2 rangeA, rangeB;
    float cooldown;
    float damage;
};
// One cell is 0.48 as authored; a wall kind reaches from its wall's edge.
const TrapKind kTrapKinds[] = {
    {0,
     TrapClass::Slam,
     "trap-spikes",
     "trap-spikes-fire",
     {-0.22f, -0.22f},
     {0.22f, 0.22f},
     {-0.24f, -0.24f},
     {0.24f, 0.24f},
     1.5f,
     8.0f},
    {1,
     TrapClass::Ram,
     "trap-arrow",
     "trap-arrow-fire",
     {-0.2f, -1.44f},
     {0.2f, -0.24f},
     {-0.24f, -1.44f},
     {0.24f, -0.24f},
     2.5f,
     6.0f},
    {2,
     TrapClass::Barricade,
     "trap-barricade",
     "trap-barricade",
     {-0.2f, -0.2f},
     {0.2f, 0.2f},
     {-0.24f, -0.24f},
     {0.24f, 0.24f},
     1.0f,
     0.0f},
    {3,
     TrapClass::Blast,
     "trap-blast",
     "trap-blast-fire",
     {-0.2f, -0.96f},
     {0.2f, -0.24f},
     {-0.24f, -0.96f},
     {0.24f, -0.24f},
     3.0f,
     4.0f},
    {7,
     TrapClass::Turret,
     "trap-turrets",
     "trap-turrets-fire",
     {-0.72f, -0.72f},
     {0.72f, 0.72f},
     {-0.72f, -0.72f},
     {0.72f, 0.72f},
     2.0f,
     5.0f},
    {8,
     TrapClass::Slam,
     "trap-crossbow",
     "trap-crossbow-fire",
     {-0.2f, -1.44f},
     {0.2f, -0.24f},
     {-0.24f, -1.44f},
     {0.24f, -0.24f},
     2.0f,
     10.0f},
    {9,
     TrapClass::Volley,
     "trap-mortar",
     "trap-mortar-fire",
     {-0.96f, -0.96f},
     {0.96f, 0.96f},
     {-0.96f, -0.96f},
     {0.96f, 0.96f},
     4.0f,
     6.0f},
    {17,
     TrapClass::Crusher,
     "trap-crusher",
     "trap-crusher-fire",
     {-0.2f, -0.2f},
     {0.2f, 0.2f},
     {-0.24f, -0.24f},
     {0.24f, 0.24f},
     2.5f,
     0.0f},
    // The bounty marks every unit of the cells around it, renewing the
    // second-long mark twice a second.
    {21,
     TrapClass::Bounty,
     "trap-bounty",
     "trap-bounty-fire",
     {-0.72f, -0.72f},
     {0.72f, 0.72f},
     {-0.72f, -0.72f},
     {0.72f, 0.72f},
     0.5f,
     0.0f},
    // The barracks rallies its guards on a cell next to it; the blade pops
    // up under whoever stands on its cell.
    {13,
     TrapClass::Barracks,
     "trap-barracks",
     "trap-barracks-fire",
     {-0.2f, -0.2f},
     {0.2f, 0.2f},
     {-0.72f, -0.72f},
     {0.72f, 0.72f},
     3.0f,
     0.0f},
    {19,
     TrapClass::Blade,
     "trap-blade",
     "trap-blade-fire",
     {-0.2f, -0.2f},
     {0.2f, 0.2f},
     {-0.24f, -0.24f},
     {0.24f, 0.24f},
     4.0f,
     6.0f},
    // The slowing field keeps the cells around it sticky; the gust blows
    // back what stands in the two cells before it.
    {11,
     TrapClass::SlowField,
     "trap-slowfield",
     "trap-slowfield",
     {-0.48f, -0.48f},
     {0.48f, 0.48f},
     {-0.48f, -0.48f},
     {0.48f, 0.48f},
     0.2f,
     0.5f},
    {16,
     TrapClass::Gust,
     "trap-gust",
     "trap-gust-fire",
     {-0.2f, -0.96f},
     {0.2f, -0.24f},
     {-0.24f, -0.96f},
     {0.24f, -0.24f},
     3.0f,
     0.0f},
};
constexpr int32_t kTrapKindCount = 25;
// The barracks' guard in the prefab library's units, a defender of its own
// kind past the invaders'.
constexpr int32_t kGuardSlot = 30;
// Tiers past the base one take the base clips under their own names, up to
// the fourth past it.
constexpr int32_t kClipTiers = 5;

game::px2dAnimClip* Clip(const char* label, std::initializer_list<int32_t> sprites, int32_t eventFrame,
                         game::px2dClipPlayback playback, Sprites* collection)
{
    auto* clip = pravik::New<game::px2dAnimClip>();
    clip->label = String::New(label);
    clip->frameRate = 10.0f;
    clip->playback = playback;
    clip->frameList = pravik::Array<game::px2dAnimFrame*>::New(uint32_t(sprites.size()));
    int32_t i = 0;
    for (int32_t sprite : sprites)
    {
        auto* frame = pravik::New<game::px2dAnimFrame>();
        frame->collection = collection;
        frame->spriteIndex = sprite;
        frame->raisesEvent = i == eventFrame;
        clip->frameList->Data()[i++] = frame;
    }
    return clip;
}

// The idle, activation (its event on the second frame) and reload clips of
// a trap, for the base tier and every later one; a blade its closing clip;
// a barricade also shows
// each durability it can have (3 and one more a tier) by its own clip, all
// of its one picture.
game::px2dSpriteAnimation* TrapClips(Go* holder, Sprites* art, const TrapKind& trap)
{
    const int32_t idle = art->FindSpriteIdByName(String::New(trap.idle), 0);
    const int32_t fired = art->FindSpriteIdByName(String::New(trap.fired), 0);
    const int32_t durabilities = trap.acting == TrapClass::Barricade ? 3 + kClipTiers : 0;
    // The blade also shuts its hatch as it sinks.
    const int32_t closing = trap.acting == TrapClass::Blade ? 1 : 0;
    const int32_t perTier = 3 + durabilities + closing;
    auto* clips = holder->AddComponent<game::px2dSpriteAnimation>();
    clips->clipTable = pravik::Array<game::px2dAnimClip*>::New(uint32_t(perTier * kClipTiers));
    for (int32_t tier = 0; tier < kClipTiers; ++tier)
    {
        const std::string suffix = tier == 0 ? "" : "_" + std::to_string(tier);
        game::px2dAnimClip** row = clips->clipTable->Data() + perTier * tier;
        row[0] = Clip(("idle" + suffix).c_str(), {idle}, -1, game::px2dClipPlayback::Repeat, art);
        row[1] = Clip(("activate" + suffix).c_str(), {fired, fired, idle}, 1,
                      game::px2dClipPlayback::PlayOnce, art);
        row[2] = Clip(("reload" + suffix).c_str(), {idle, idle}, -1, game::px2dClipPlayback::PlayOnce, art);
        for (int32_t left = 0; left < durabilities; ++left)
            row[3 + left] = Clip(("damaged_" + std::to_string(left) + suffix).c_str(), {idle}, -1,
                                 game::px2dClipPlayback::Repeat, art);
        if (closing != 0)
            row[3 + durabilities] =
                Clip((std::string(game::WhirlingBladeTrap::kClosingClip) + suffix).c_str(), {fired, idle}, -1,
                     game::px2dClipPlayback::PlayOnce, art);
    }
    return clips;
}

game::Trap* AddTrap(Go* root, TrapClass acting)
{
    switch (acting)
    {
    case TrapClass::Slam:
        return root->AddComponent<game::SlamTrap>();
    case TrapClass::Ram:
        return root->AddComponent<game::RamTrap>();
    case TrapClass::Barricade:
        return root->AddComponent<game::Barricade>();
    case TrapClass::Blast:
        return root->AddComponent<game::BlastTrap>();
    case TrapClass::Turret:
        return root->AddComponent<game::TurretTrap>();
    case TrapClass::Volley:
        return root->AddComponent<game::VolleyTrap>();
    case TrapClass::Crusher:
        return root->AddComponent<game::CrusherTrap>();
    case TrapClass::Bounty:
        return root->AddComponent<game::BountyTrap>();
    case TrapClass::Barracks:
        return root->AddComponent<game::BarracksTrap>();
    case TrapClass::Blade:
        return root->AddComponent<game::WhirlingBladeTrap>();
    case TrapClass::SlowField:
        return root->AddComponent<game::SlowFieldTrap>();
    case TrapClass::Gust:
        return root->AddComponent<game::GustTrap>();
    }
    return nullptr;
}

game::PrefabLibrary::Prefabs* MakeTrapPrefabs(Parts& parts, Go* templates, Go* healthBar)
{
    auto* prefabs = game::PrefabLibrary::Prefabs::New(kTrapKindCount);
    for (const TrapKind& kind : kTrapKinds)
    {
        Go* root = Parts::Part(templates, ("Trap " + std::to_string(kind.kind)).c_str());
        Go* picture = Parts::Part(root, "Picture", Vector3(0, 0, -0.01f));
        picture->get_transform()->set_localScale(Vector3(2, 2, 1));
        auto* sprite = parts.Picture<game::px2dSprite>(picture, parts.Battle(), kind.idle);
        sprite->SetScale(Vector3(0.5f, 0.5f, 1.0f));
        sprite->SetSortingOrder(kTrapOrder);
        auto* animator = picture->AddComponent<game::px2dSpriteAnimator>();
        animator->SetLibrary(TrapClips(picture, parts.Battle(), kind));
        game::Trap* trap = AddTrap(root, kind.acting);
        trap->kind = game::TrapType(kind.kind);
        trap->sprite = sprite;
        trap->animator = animator;
        trap->cooldown = kind.cooldown;
        trap->damageBonus = kind.damage;
        trap->triggerCornerA = kind.triggerA;
        trap->triggerCornerB = kind.triggerB;
        trap->rangeCornerA = kind.rangeA;
        trap->rangeCornerB = kind.rangeB;
        if (auto* barricade = pravik::As<game::Barricade>(trap))
            barricade->healthBarPrefab = healthBar;
        if (auto* barracks = pravik::As<game::BarracksTrap>(trap))
            barracks->unitKind = kGuardSlot;
        if (auto* blade = pravik::As<game::WhirlingBladeTrap>(trap))
        {
            // The housing (hidden until the blade pops out) carries the
            // blade that turns; the rim grows with it. They draw in the
            // trap's own order, so that their depth puts them over its
            // hatch rather than the default order under it.
            Go* housing = Parts::Part(root, "Housing", Vector3(0, 0, -0.02f));
            parts.Picture<game::px2dSprite>(housing, parts.Battle(), "blade_part0_0")
                ->SetSortingOrder(kTrapOrder);
            Go* edge = Parts::Part(housing, "Blade", Vector3(0, 0, -0.005f));
            parts.Picture<game::px2dSprite>(edge, parts.Battle(), "blade-edge")->SetSortingOrder(kTrapOrder);
            Go* rim = Parts::Part(root, "Rim", Vector3(0, 0, -0.015f));
            parts.Picture<game::px2dSprite>(rim, parts.Battle(), "blade_part1_0")
                ->SetSortingOrder(kTrapOrder);
            housing->SetActive(false);
            blade->housing = housing;
            blade->rim = rim;
            blade->blade = edge->get_transform();
        }
        prefabs->Data()[kind.kind] = root;
    }
    return prefabs;
}
// What the stage and the demo share: the camera rig over the board's
// camera, the prefab library, the board with its look, and the effects with
// their pools. unitSlots > the invaders' kinds repeats them in turn, for a
// scene that draws kinds the game's data leaves out.
struct Board
{
    game::FieldCamera* rig;
    game::FieldManager* field;
    Go* templates;
};

Board MakeBoard(LiveFile& level, Parts& parts, Sprites* tiles, Sprites* edges, Camera& boardCamera,
                int32_t unitSlots)
{
    Sprites* battle = parts.Battle();
    auto* boardView = LiveFile::Managed<TavroEngine::Transform>(*boardCamera.GetGameObject().FindTransform());
    GameObject& rigObject = level.NewGameObject("Camera Rig");
    game::FieldCamera& rig = level.AddBehaviour<game::FieldCamera>(rigObject);
    rig.view = boardView;

    // The prefab library: every tile kind, invader, trap and trail, the
    // range indicator and the turret's bolt, under its inactive templates.
    using Prefabs = game::PrefabLibrary::Prefabs;
    GameObject& libraryObject = level.NewGameObject("Prefab Library");
    GameObject& templates = AddTemplateHolder(level, libraryObject);
    Go* templateHolder = LiveFile::Managed<Go>(templates);
    constexpr int32_t kTileKindCount = 10;
    auto* tilePrefabs = Prefabs::New(kTileKindCount);
    struct TileKind
    {
        int32_t kind;
        bool ground;
        bool flying;
    };
    constexpr TileKind kTileKinds[] = {
        {game::Tile::kFloor, true, true},        {game::Tile::kWall, false, false},
        {game::Tile::kAbyss, false, true},       {game::Tile::kExitGround, true, true},
        {game::Tile::kObstacle, false, false},   {game::Tile::kRail, true, true},
        {game::Tile::kSpikedWall, false, false},
    };
    for (const TileKind& kind : kTileKinds)
    {
        Go* tileObject = Parts::Part(templateHolder, ("Tile " + std::to_string(kind.kind)).c_str());
        // A route's end shows its picture (the exit's own, an entrance's
        // gate); every other cell is drawn by the board's layers.
        auto* look = parts.Picture<game::px2dSprite>(
            tileObject, battle, kind.kind == game::Tile::kExitGround ? "exit" : "entrance");
        tileObject->GetComponent<TavroEngine::Renderer>()->set_enabled(false);
        game::Tile* tile = tileObject->AddComponent<game::Tile>();
        tile->sprite = look;
        tile->type = kind.kind;
        tile->walkable = kind.ground;
        tile->walkableFlying = kind.flying;
        tile->isPit = kind.kind == game::Tile::kAbyss;
        // A pit's optional part, which the tile set's option shows or hides
        // (the board's layers draw the pit itself).
        if (kind.kind == game::Tile::kAbyss)
            Parts::Part(tileObject, game::Tile::kOptionalChildName);
        Go* marker = Parts::Part(tileObject, "Endpoint", Vector3(0, 0, -0.01f));
        parts.Picture<game::px2dSprite>(marker, battle, "endpoint_3");
        marker->SetActive(false);
        tile->endpointMarker = marker;
        tilePrefabs->Data()[kind.kind] = tileObject;
    }

    // The invaders of the game's entity table, by kind; the third one flies.
    constexpr int32_t kUnitKindCount = 5;
    unitSlots = std::max(unitSlots, kUnitKindCount);
    constexpr int32_t kFlyingUnitKind = 2;
    constexpr int32_t kSkeletonKind = 3;
    constexpr const char* kUnitSprites[kUnitKindCount] = {"unit-goblin", "unit-orc", "unit-bat",
                                                          "unit-skeleton", "unit-boss"};
    // What a crusher leaves of a weak unit: a wandering husk (24; 11 at the
    // crusher's last tier, which does not prime it to burst).
    constexpr int32_t kHuskSlot = 24;
    constexpr int32_t kUnprimedHuskSlot = 11;
    auto* unitPrefabs = Prefabs::New(size_t(std::max(unitSlots, kGuardSlot + 1)));
    auto makeUnit = [&](const std::string& name, int32_t kind, int32_t look, pravik::ClassInfo* acting)
    {
        GameObject& unitObject = level.NewGameObject(name.c_str(), templates.FindTransform());
        unitObject.SetLayer(kind == kFlyingUnitKind ? game::Unit::kFlyingLayer : game::Unit::kGroundLayer);
        // The board is seen from above: nothing falls.
        level.Add<Rigidbody2D>(unitObject).SetGravityScale(0);
        level.Add<CircleCollider2D>(unitObject).SetRadius(0.08f);
        auto* unit =
            reinterpret_cast<game::Unit*>(level.AddBehaviourOfClass(unitObject, acting).GetInstance());
        unit->kind = kind;
        unit->side = 1;
        if (kind == kFlyingUnitKind)
            unit->baseHeight = 0.5f;
        Go* visual = Parts::Part(LiveFile::Managed<Go>(unitObject), "Visual", Vector3(0, 0, -0.02f));
        unit->sprite = parts.Picture<game::px2dSprite>(visual, battle, kUnitSprites[look]);
        unit->sprite->SetSortingOrder(kUnitOrder);
        unit->visual = visual->get_transform();
        return LiveFile::Managed<Go>(unitObject);
    };
    for (int32_t kind = 0; kind < kUnitKindCount; ++kind)
        unitPrefabs->Data()[kind] =
            makeUnit("Unit " + std::to_string(kind), kind, kind, pravik::ClassOf<game::Unit>());
    for (int32_t slot = kUnitKindCount; slot < unitSlots; ++slot)
        unitPrefabs->Data()[slot] = unitPrefabs->Data()[slot % kUnitKindCount];
    unitPrefabs->Data()[kHuskSlot] =
        makeUnit("Husk", kHuskSlot, kSkeletonKind, pravik::ClassOf<game::WanderingUnit>());
    Go* guard = makeUnit("Guard", kGuardSlot, 0, pravik::ClassOf<game::Unit>());
    guard->GetComponent<game::Unit>()->side = 0;
    guard->GetComponent<game::Unit>()->sprite->SetSpriteByName(String::New("unit-guard"));
    unitPrefabs->Data()[kGuardSlot] = guard;
    if (unitPrefabs->Data()[kUnprimedHuskSlot] == nullptr)
        unitPrefabs->Data()[kUnprimedHuskSlot] = unitPrefabs->Data()[kHuskSlot];
    auto* trailPrefabs = Prefabs::New(game::PrefabLibrary::kTrailCount);
    for (int32_t i = 0; i < game::PrefabLibrary::kTrailCount; ++i)
    {
        const std::string name = "Route Trail " + std::to_string(i);
        GameObject& trailObject = level.NewGameObject(name.c_str(), templates.FindTransform());
        level.AddBehaviour<game::RouteTrail>(trailObject);
        trailPrefabs->Data()[i] = LiveFile::Managed<Go>(trailObject);
    }
    // The board's pieces and decorations stand as bare objects where the
    // layout puts them; the board's layers draw the cells.
    auto bare = [&](const char* name, int32_t count)
    {
        auto* made = Prefabs::New(size_t(count));
        for (int32_t i = 0; i < count; ++i)
            made->Data()[i] =
                Parts::Part(templateHolder, (std::string(name) + " " + std::to_string(i)).c_str());
        return made;
    };
    Go* healthBar = Parts::Part(templateHolder, "Health Bar", Vector3(0, 0.16f, -0.05f));
    healthBar->AddComponent<game::HealthBar>();
    // An invader's bar, from the effects pool by its name: the fill scales
    // along x over its back.
    Go* unitBar = Parts::Part(templateHolder, game::Unit::kHealthBarPrefab, Vector3(0, 0, -0.06f));
    parts.Picture<game::px2dSprite>(Parts::Part(unitBar, "Back"), battle, "bar-back")
        ->SetSortingOrder(kBarOrder);
    Go* unitFill = Parts::Part(unitBar, "Fill", Vector3(0, 0, -0.01f));
    parts.Picture<game::px2dSprite>(unitFill, battle, "bar-fill")->SetSortingOrder(kBarOrder);
    unitBar->AddComponent<game::px2dUIProgressBar>()->scaledBar = unitFill->get_transform();
    // The effects pool's pieces by their names: the coin a marked unit's
    // death sends to its bounty, and the numbers that rise over the board.
    Go* pickup = Parts::Part(templateHolder, game::DungeonDecorator::kPickupPrefab, Vector3(0, 0, -0.07f));
    parts.Picture<game::px2dSprite>(pickup, parts.Ui(), "coin");
    pickup->AddComponent<game::PickupFlyer>();
    Go* floating =
        Parts::Part(templateHolder, game::DungeonDecorator::kFloatingTextPrefab, Vector3(0, 0, -0.08f));
    game::FloatingText* rising = floating->AddComponent<game::FloatingText>();
    rising->label = Parts::Label(floating, "Text", Vector3(0, 0, 0));
    rising->cachedTransform = floating->get_transform();
    Go* indicator = Parts::Part(templateHolder, "Range Indicator", Vector3(0, 0, -0.03f));
    auto* reach = parts.Picture<game::px2dSlicedSprite>(indicator, battle, "range");
    reach->SetInsets(0.17f, 0.17f, 0.17f, 0.17f);
    reach->SetSortingOrder(kBarOrder);
    Parts::Part(indicator, game::RangeIndicator::kMarkerName);
    indicator->AddComponent<game::RangeIndicator>();
    Go* bolt = Parts::Part(templateHolder, "Bolt", Vector3(0, 0, -0.04f));
    parts.Picture<game::px2dSprite>(bolt, battle, "bolt")->SetSortingOrder(kShotOrder);
    auto& boltObject = *static_cast<GameObject*>(bolt->GetCachedPtr().m_value);
    level.Add<Rigidbody2D>(boltObject).SetGravityScale(0);
    CircleCollider2D& boltTrigger = level.Add<CircleCollider2D>(boltObject);
    boltTrigger.SetRadius(0.03f);
    boltTrigger.SetIsTrigger(true);
    // The hook rides through the units it does not hold, and holds long.
    auto* hook = bolt->AddComponent<game::TetherProjectile>();
    hook->piercing = true;
    hook->lifetime = 4.0f;
    // A rail's rolling hazards by variant: a kinematic body with a trigger
    // that finds the ground units in its way, on the layer shots can hit.
    const char* const kHazardSprites[3] = {"hazard-plain", "hazard-explosive", "hazard-gold"};
    auto* hazards = Prefabs::New(3);
    for (int32_t variant = 0; variant < 3; ++variant)
    {
        Go* hazard = Parts::Part(templateHolder, kHazardSprites[variant], Vector3(0, 0, -0.04f));
        hazard->set_layer(game::Projectile::kHazardLayer);
        auto& hazardObject = *static_cast<GameObject*>(hazard->GetCachedPtr().m_value);
        level.Add<Rigidbody2D>(hazardObject).SetIsKinematic(true);
        CircleCollider2D& hazardTrigger = level.Add<CircleCollider2D>(hazardObject);
        hazardTrigger.SetRadius(0.08f);
        hazardTrigger.SetIsTrigger(true);
        game::RollingHazard* rolling = hazard->AddComponent<game::RollingHazard>();
        rolling->sprite = parts.Picture<game::px2dSprite>(hazard, battle, kHazardSprites[variant]);
        rolling->sprite->SetSortingOrder(kShotOrder);
        hazards->Data()[variant] = hazard;
    }
    // The blade's salvo: shards that knock back what they hit.
    Go* shard = Parts::Part(templateHolder, "Shard", Vector3(0, 0, -0.04f));
    parts.Picture<game::px2dSprite>(shard, battle, "shard");
    auto& shardObject = *static_cast<GameObject*>(shard->GetCachedPtr().m_value);
    level.Add<Rigidbody2D>(shardObject).SetGravityScale(0);
    CircleCollider2D& shardTrigger = level.Add<CircleCollider2D>(shardObject);
    shardTrigger.SetRadius(0.03f);
    shardTrigger.SetIsTrigger(true);
    shard->AddComponent<game::KnockbackProjectile>()->lifetime = 1.0f;
    auto* projectiles = Prefabs::New(size_t(game::TurretTrap::kBoltPrefab + 1));
    projectiles->Data()[game::TurretTrap::kBoltPrefab] = bolt;
    projectiles->Data()[game::WhirlingBladeTrap::kSalvoPrefab] = shard;

    game::PrefabLibrary& library = level.AddBehaviour<game::PrefabLibrary>(libraryObject);
    library.orientedPiecePrefabs = bare("Piece", 2);
    library.decorationPrefabs = bare("Decoration", 3);
    library.tilePrefabs = tilePrefabs;
    library.unitPrefabs = unitPrefabs;
    library.trailPrefabs = trailPrefabs;
    library.trapPrefabs = MakeTrapPrefabs(parts, templateHolder, healthBar);
    library.systemPrefabs = Prefabs::New(1);
    library.systemPrefabs->Data()[0] = indicator;
    library.prefabs = projectiles;
    library.hazardPrefabs = hazards;

    GameObject& boardObject = level.NewGameObject("Board");
    auto part = [&](const char* name)
    {
        GameObject& holder = level.NewGameObject(name, boardObject.FindTransform());
        return LiveFile::Managed<TavroEngine::Transform>(*holder.FindTransform());
    };
    game::FieldManager& board = level.AddBehaviour<game::FieldManager>(boardObject);
    board.tileParent = part("Tiles");
    board.trapParent = part("Traps");
    board.decorationParent = part("Decorations");
    board.overlayParent = part("Overlays");
    // The board's look: its builder batches the tiles' sprites into the
    // floor's mesh and the walls' above it. What stands on the board takes
    // its height as its depth (y + offset), so both layers lie deeper than
    // the highest row of any board.
    game::FieldVisualBuilder& visuals = level.AddBehaviour<game::FieldVisualBuilder>(boardObject);
    visuals.fieldManager = &board;
    visuals.spriteCollection = tiles;
    for (auto [name, batcher, depth] : {std::tuple{"Floor", &visuals.floorBatcherObject, kFloorDepth},
                                        std::tuple{"Walls", &visuals.upperBatcherObject, kWallDepth}})
    {
        GameObject& holder = level.NewGameObject(name, boardObject.FindTransform());
        holder.FindTransform()->SetLocalPositionNoNotify(Vector3f(0, 0, depth));
        level.Add<MeshFilter>(holder);
        level.Add<MeshRenderer>(holder);
        *batcher = LiveFile::Managed<Go>(holder);
    }
    board.visualBuilder = &visuals;
    // The edge layer: a tile map of the edges' atlas whose cell (c, r) the
    // board paints for its cell (r, c), between the floor and the walls.
    GameObject& edgeObject = level.NewGameObject("Edges", boardObject.FindTransform());
    edgeObject.FindTransform()->SetLocalPositionNoNotify(
        Vector3f(0.5f * game::FieldManager::kCellWidth, 0.5f * game::FieldManager::kCellHeight, kEdgeDepth));
    game::px2dTileMap& edgeMap = level.AddBehaviour<game::px2dTileMap>(edgeObject);
    auto* edgeSetup = reinterpret_cast<game::px2dTileMapSetup*>(
        level.AddAssetOfClass(pravik::ClassOf<game::px2dTileMapSetup>(), "Edge Tiles").GetInstance());
    edgeSetup->cellSize = Vector3(game::FieldManager::kCellWidth, game::FieldManager::kCellHeight, 0);
    edgeSetup->cellOrigin =
        Vector3(-0.5f * game::FieldManager::kCellWidth, -0.5f * game::FieldManager::kCellHeight, 0);
    edgeSetup->CreateDefaultLayer();
    edgeMap.setup = edgeSetup;
    edgeMap.spriteSource = edges;
    edgeMap.tilesWide = kEdgeTilesWide;
    edgeMap.tilesHigh = kEdgeTilesHigh;
    edgeMap.blockWidth = kEdgeBlockSide;
    edgeMap.blockHeight = kEdgeBlockSide;
    board.edgeMap = &edgeMap;

    AddEffects(level, {unitBar, pickup, floating});

    return {&rig, &board, templateHolder};
}

} // namespace

void AddEffects(LiveFile& level, std::initializer_list<TavroEngine::GameObject*> effectPrefabs)
{
    // The effects: the decorator's root and the pools the effects and the
    // projectiles come from.
    GameObject& effectsObject = level.NewGameObject("Effects");
    game::DungeonDecorator& decorator = level.AddBehaviour<game::DungeonDecorator>(effectsObject);
    decorator.effectsRoot = LiveFile::Managed<TavroEngine::Transform>(*effectsObject.FindTransform());
    for (const char* pool : {game::SpriteParticlePool::kPoolName, game::Trap::kProjectilePool})
    {
        GameObject& poolObject = level.NewGameObject(pool, effectsObject.FindTransform());
        game::SpawnReserve& reserve = level.AddBehaviour<game::SpawnReserve>(poolObject);
        reserve.poolName = String::New(pool);
        if (std::string(pool) == game::Unit::kHealthBarPool)
            for (Go* pooled : effectPrefabs)
            {
                auto* entries = pravik::New<game::PrefabPool>();
                entries->prefab = pooled->get_transform();
                reserve.prefabPoolSettings->Add(entries);
            }
    }
    GameObject& particlesObject = level.NewGameObject("Particles", effectsObject.FindTransform());
    level.AddBehaviour<game::SpriteParticlePool>(particlesObject);
}

bool WriteStageScene(const std::string& path, const GamePrefabFile& prefabs, std::string& error)
{
    Sprites* ui = prefabs.Collection(kInterfaceAtlas);
    Sprites* icons = prefabs.Collection(kIconAtlas);
    Sprites* battle = prefabs.Collection(kBattleAtlas);
    Sprites* tiles = prefabs.Collection(kTileAtlas);
    Sprites* edges = prefabs.Collection(kEdgeAtlas);
    if (ui == nullptr || icons == nullptr || battle == nullptr || tiles == nullptr || edges == nullptr)
    {
        error = std::string("the stage needs the \"") + kInterfaceAtlas + "\", \"" + kIconAtlas + "\", \"" +
                kBattleAtlas + "\", \"" + kTileAtlas + "\" and \"" + kEdgeAtlas + "\" atlases";
        return false;
    }
    Parts parts(ui, icons, battle);
    LiveFile level(LevelExternals());
    level.ReachOutside(prefabs.References(kLevelPrefabFile));

    // The board's camera: the rig moves it over the board; it leaves the
    // HUD's layers to the HUD's camera, which stays on the origin and picks
    // the HUD's taps.
    Camera& boardCamera = AddMainCamera(level, kStageClearColor, kViewHalfHeight);
    boardCamera.SetCullingMask(~kInterfaceLayers);
    GameObject& hudCameraObject = level.NewGameObject("HUD Camera");
    hudCameraObject.FindTransform()->SetLocalPositionNoNotify(Vector3f(0, 0, -10));
    Camera& hudCamera = level.Add<Camera>(hudCameraObject);
    hudCamera.SetClearFlags(Camera::kClearDepthOnly);
    hudCamera.SetOrthographic(true);
    hudCamera.SetOrthographicSize(kViewHalfHeight);
    hudCamera.SetNear(kCameraNear);
    hudCamera.SetDepth(1);
    hudCamera.SetCullingMask(kInterfaceLayers);
    game::px2dUICamera& picker = level.AddBehaviour<game::px2dUICamera>(hudCameraObject);
    picker.raycastMask = TavroEngine::LayerMask{int32_t(kInterfaceLayers)};
    auto* boardView = LiveFile::Managed<TavroEngine::Transform>(*boardCamera.GetGameObject().FindTransform());

    const Board built = MakeBoard(level, parts, tiles, edges, boardCamera, 0);
    game::FieldCamera& rig = *built.rig;
    game::FieldManager& board = *built.field;
    Go* templateHolder = built.templates;

    // The HUD, made under an inactive scaffold so that nothing of it wakes
    // here; it is stored as a root of the scene.
    Go* scaffold = pravik::New<Go>(String::New("Scaffold"));
    scaffold->SetActive(false);
    const Hud hud = MakeHud(parts, scaffold, &rig);
    Go* boardOverlays = AddPlacementParts(parts, hud.root, hud.controller);
    // The markers measure from the middle of what the board's camera sees.
    hud.controller->viewCenter = LiveFile::Managed<TavroEngine::Camera>(boardCamera);

    // The flow: the wave controller binds itself to the flow manager that
    // starts it.
    GameObject& flowObject = level.NewGameObject("Game Flow");
    game::WaveController& waves = level.AddBehaviour<game::WaveController>(flowObject);
    waves.field = &board;
    game::GameFlowManager& flow = level.AddBehaviour<game::GameFlowManager>(flowObject);
    flow.board = &board;
    flow.waveController = &waves;
    flow.hud = hud.controller;
    flow.nextWaveButton = hud.nextWave;
    hud.rebuild->GetComponent<game::px2dUIItem>()->SetMessageTarget(LiveFile::Managed<Go>(flowObject));
    flow.cameraRig = &rig;
    flow.hudCamera = LiveFile::Managed<TavroEngine::Camera>(hudCamera);

    GameObject& touchObject = level.NewGameObject("Touch Input");
    game::TouchInput& touch = level.AddBehaviour<game::TouchInput>(touchObject);
    touch.boardRoot = boardView;
    touch.sceneCamera = LiveFile::Managed<TavroEngine::Camera>(hudCamera);
    touch.flowManager = &flow;
    touch.hud = hud.controller;
    touch.cameraRig = &rig;
    Go* hold = Parts::Part(hud.root, "Hold Indicator", Vector3(0, 0, -0.5f));
    hold->set_layer(kInterfaceLayer);
    touch.holdIndicator = hold->AddComponent<game::HoldIndicator>();

    PrepareDrawnParts(hud.root, prefabs.Font());
    PrepareDrawnParts(templateHolder, prefabs.Font());
    PrepareDrawnParts(boardOverlays, prefabs.Font());
    // A tooltip's lines hang from its top edge, the title and text from the
    // left, the price from the right (the window sets their x).
    for (game::TooltipWindow* tip : *hud.controller->trapPanel->tooltips)
        AnchorTooltipLines(tip);
    AnchorTooltipLines(hud.controller->tooltip);
    level.Adopt(hud.root);
    level.Adopt(boardOverlays);
    level.Adopt(templateHolder);
    if (!parts.Missing().empty())
    {
        error = path + ": " + parts.Missing();
        TavroEngine::Object::DestroyImmediate(scaffold);
        return false;
    }
    level.AddRenderSettings();
    const bool written = level.Write(path, error);
    TavroEngine::Object::DestroyImmediate(scaffold);
    return written;
}

bool WriteDemoScene(const std::string& path, const GamePrefabFile& prefabs, std::string& error)
{
    Sprites* ui = prefabs.Collection(kInterfaceAtlas);
    Sprites* icons = prefabs.Collection(kIconAtlas);
    Sprites* battle = prefabs.Collection(kBattleAtlas);
    Sprites* tiles = prefabs.Collection(kTileAtlas);
    Sprites* edges = prefabs.Collection(kEdgeAtlas);
    if (ui == nullptr || icons == nullptr || battle == nullptr || tiles == nullptr || edges == nullptr)
    {
        error = std::string("the demo needs the \"") + kInterfaceAtlas + "\", \"" + kIconAtlas + "\", \"" +
                kBattleAtlas + "\", \"" + kTileAtlas + "\" and \"" + kEdgeAtlas + "\" atlases";
        return false;
    }
    Parts parts(ui, icons, battle);
    LiveFile level(LevelExternals());
    level.ReachOutside(prefabs.References(kLevelPrefabFile));

    // The board alone, seen through the rig; the demo draws invader kinds
    // up to the last one it streams, each drawn as one of the game's five.
    Camera& boardCamera = AddMainCamera(level, kStageClearColor, kViewHalfHeight);
    boardCamera.SetCullingMask(~kInterfaceLayers);
    const int32_t unitSlots = *std::max_element(std::begin(game::TrapSpawnTable::kUnitKinds),
                                                std::end(game::TrapSpawnTable::kUnitKinds)) +
                              1;
    const Board built = MakeBoard(level, parts, tiles, edges, boardCamera, unitSlots);

    GameObject& demoObject = level.NewGameObject("Demo Dungeon");
    game::TrapSpawnTable& demo = level.AddBehaviour<game::TrapSpawnTable>(demoObject);
    demo.fieldCamera = built.rig;
    demo.fieldManager = built.field;

    PrepareDrawnParts(built.templates, prefabs.Font());
    level.Adopt(built.templates);
    if (!parts.Missing().empty())
    {
        error = path + ": " + parts.Missing();
        return false;
    }
    level.AddRenderSettings();
    return level.Write(path, error);
}
