/*
 * Builds the tooltip, wave bar, selection window, placement preview and area highlight as object
 * trees and stores them in the HudController's fields. Order matters: the build bar's card
 * template must already be in the HUD when AddPlacementParts runs, and AnchorTooltipLines follows
 * the caller's preparation of the drawn parts. Screen pieces hang under the HUD's root, while the
 * board pieces form a separate tree that the caller prepares and adopts on its own.
 */
#include "tools/databuilder/game/StageHudParts.h"

#include "game/hud/AreaHighlight.h"
#include "game/hud/CardDragSource.h"
#include "game/hud/HudController.h"
#include "game/hud/RangeIndicator.h"
#include "game/hud/SelectionInfoWindow.h"
#include "game/hud/WaveRow.h"
#include "game/text/LocalizedTextMesh.h"
#include "game/toolkit2d/sprites/px2dSlicedSprite.h"
#include "game/toolkit2d/sprites/px2dSprite.h"
#include "game/toolkit2d/sprites/px2dSpriteCollectionData.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/toolkit2d/ui/px2dUIItem.h"
#include "game/toolkit2d/ui/px2dUIProgressBar.h"
#include "game/windows/TooltipWindow.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/math/Quaternion.h"
#include "platform/pravik/Boxing.h"

namespace
{
using Go = TavroEngine::GameObject;
using TavroEngine::Vector3;

// A wave's icon in points, and where the bar's next wave stands.
constexpr float kWaveIconWidth = 28.0f;
constexpr float kWaveIconHeight = 36.0f;
// An icon centred here reaches 14 points either side, and 466 + 14 = 480 is exactly the right edge
// of the 480 x 270 layout.
constexpr float kWaveBarX = 466.0f;
constexpr float kWaveBarY = 150.0f;
} // namespace

game::TooltipWindow* MakeTooltipWindow(SceneParts& parts, Go* parent, const char* name, Vector3 at)
{
    Go* tipObject = SceneParts::Part(parent, name, at);
    auto* tip = tipObject->AddComponent<game::TooltipWindow>();
    // At 100 points a unit the frame is 1.15 x 0.6 units, hanging from the object's origin, so the
    // lines' negative heights fall inside it. Its positive z puts it behind them, since the HUD's
    // camera looks from z = -10.
    tip->frame = parts.Panel(SceneParts::Part(tipObject, "Frame", Vector3(0, 0, 0.01f)), "panel", 115, 60);
    tip->frame->SetAnchor(game::px2dSpriteAnchor::TopCenter);
    auto line = [&](const char* lineName, float y)
    {
        Go* holder = SceneParts::Part(tipObject, lineName, Vector3(0, y, -0.01f));
        GiveRenderers(holder);
        return static_cast<game::px2dTextMesh*>(holder->AddComponent<game::LocalizedTextMesh>());
    };
    tip->titleText = line("Title", -0.05f);
    tip->priceText = line("Price", -0.05f);
    tip->bodyText = line("Body", -0.17f);
    tip->bodyText->SetWrapEnabled(true);
    tipObject->SetActive(false);
    return tip;
}

// Needs all three lines in place, as MakeTooltipWindow leaves them. With an upper anchor a wrapped
// body grows down from its height of -0.17 rather than up into the title; the title and price
// share one height, so they take opposite sides.
void AnchorTooltipLines(game::TooltipWindow* tip)
{
    tip->titleText->SetAnchor(kTextUpperLeft);
    tip->bodyText->SetAnchor(kTextUpperLeft);
    tip->priceText->SetAnchor(kTextUpperRight);
}

void AddWaveBar(SceneParts& parts, Go* root, Go* templates, game::HudController* hud)
{
    // The icon: its frame, the overlay that fades as its wave comes, the
    // number (or the mark of a wave not yet known), tapped for its tooltip.
    Go* icon = SceneParts::Button(templates, "WaveIcon", Vector3(0, 0, 0), kWaveIconWidth, kWaveIconHeight,
                                  nullptr, "OnClicked");
    auto* row = icon->AddComponent<game::WaveRow>();
    // The button was made with no target because the icon did not exist yet; the icon itself
    // receives OnClicked, where its WaveRow sits.
    icon->GetComponent<game::px2dUIItem>()->SetMessageTarget(icon);
    row->row = icon->get_transform();
    Go* back = SceneParts::Part(icon, "Background", Vector3(0, 0, 0.01f));
    row->background = parts.Panel(back, "panel", kWaveIconWidth, kWaveIconHeight);
    // The overlay's depth lies between the background's 0.01 and the number's -0.01, so it tints
    // the frame without covering the number.
    Go* overlay = SceneParts::Part(icon, "Overlay", Vector3(0, 0, -0.005f));
    row->overlay = parts.Panel(overlay, "frame", kWaveIconWidth, kWaveIconHeight);
    row->label = SceneParts::Number(icon, "Number", Vector3(0, 0, -0.01f));
    Go* mark = SceneParts::Part(icon, "Hidden", Vector3(0, 0, -0.01f));
    parts.Picture<game::px2dSprite>(mark, parts.Ui(), "dot");
    // The mark shares the number's place, so it starts hidden and the number shows.
    mark->SetActive(false);
    row->hiddenMark = mark;
    hud->waveIconPrefab = icon;

    // The bar: its icons stand 0.4 apart upward from the next wave's place.
    Go* bar = SceneParts::Part(root, "WaveBar", LayoutPoint(kWaveBarX, kWaveBarY, -0.2f));
    hud->waveBar = bar->get_transform();
    // Works out to (236, 260) in the layout, near the middle of the top edge.
    Go* anchor =
        SceneParts::Part(root, "WaveTooltipAnchor", LayoutPoint(kWaveBarX - 230.0f, kWaveBarY + 110.0f));
    hud->tooltipAnchor = anchor->get_transform();
    game::TooltipWindow* tip = MakeTooltipWindow(parts, root, "Tooltip", Vector3(0, 0, -1.5f));
    // Both fields hold the same window, so whatever is set through one also shows through the
    // other.
    hud->tooltip = tip;
    hud->secondaryTooltip = tip;
}

// Call it after the HUD is otherwise built: it reads trapCardPrefab and the root's parent. The
// returned tree is not under the HUD's root, so preparing or adopting the HUD does not cover it.
Go* AddPlacementParts(SceneParts& parts, Go* root, game::HudController* hud)
{
    // The selection window: its title, its second line, three stat lines and
    // its bar, sliding between its shown and hidden heights.
    Go* info = SceneParts::Part(root, "SelectionInfo", Vector3(0, 1.7f, -0.7f));
    auto* window = info->AddComponent<game::SelectionInfoWindow>();
    // The panel spans -0.9 to 0.9 across and -0.18 to 0.18 in height, so the texts at x = -0.8
    // start 0.1 inside its left edge and the bar at -0.12 stays above its foot.
    parts.Panel(SceneParts::Part(info, "Background", Vector3(0, 0, 0.02f)), "panel", 180, 36);
    window->titleText = SceneParts::Label(info, "Title", Vector3(-0.8f, 0.08f, -0.01f));
    window->titleText->SetAnchor(kTextMiddleLeft);
    window->secondLine = SceneParts::Label(info, "Second", Vector3(-0.8f, -0.02f, -0.01f));
    window->secondLine->SetAnchor(kTextMiddleLeft);
    window->statLine1 = SceneParts::Label(info, "Stat1", Vector3(0.3f, 0.08f, -0.01f));
    window->statLine2 = SceneParts::Label(info, "Stat2", Vector3(0.3f, -0.02f, -0.01f));
    window->statLine3 = SceneParts::Label(info, "Stat3", Vector3(0.75f, 0.03f, -0.01f));
    Go* bar = SceneParts::Part(info, "Bar", Vector3(-0.8f, -0.12f, -0.01f));
    Go* fill = SceneParts::Part(bar, "Fill", Vector3(0, 0, -0.005f));
    parts.Picture<game::px2dSprite>(fill, parts.Battle(), "bar-fill");
    bar->AddComponent<game::px2dUIProgressBar>()->scaledBar = fill->get_transform();
    window->bar = bar->GetComponent<game::px2dUIProgressBar>();
    info->SetActive(false);
    hud->infoPanel = window;
    // The caller has already set the layer on the HUD's tree before these parts were added, so
    // each new screen piece needs its own pass, run once its children exist. Without it the HUD's
    // camera, which draws only the interface layers, would miss them.
    SetTreeLayer(info, kInterfaceLayer);

    // The bar's cards give their kind to a drag onto the board.
    if (hud->trapCardPrefab != nullptr)
    {
        // The card must carry a px2dUIItem, as cards made to be tapped do. That item's target is
        // the card itself, so the press message reaches the CardDragSource added next; the click
        // message stays as it was.
        hud->trapCardPrefab->GetComponent<game::px2dUIItem>()->pressMessage =
            System::String::New(game::CardDragSource::kPressMessage);
        hud->trapCardPrefab->AddComponent<game::CardDragSource>();
    }

    // Made beside the HUD (under its scaffold, so that nothing wakes here).
    TavroEngine::Transform* holder = root->get_transform()->get_parent();
    // A root with no parent is allowed: the overlays are then made without one too.
    Go* board = SceneParts::Part(holder != nullptr ? holder->get_gameObject() : nullptr, "Board Overlays");
    // The preview of the kind being placed, its four facing arrows around it.
    Go* previewObject = SceneParts::Part(board, "Placement Preview", Vector3(0, 0, -1.0f));
    auto* marker = previewObject->AddComponent<game::PlacementMarker>();
    Go* ghost = SceneParts::Part(previewObject, "Preview");
    marker->preview = parts.Picture<game::px2dSprite>(ghost, parts.Icons(), "preview-spikes");
    marker->arrows = pravik::Array<game::px2dBaseSprite*>::New(4);
    // The index is the facing: 0 down, 1 left, 2 up, 3 right, the same order as the build menu's
    // arrows.
    const Vector3 sides[4] = {Vector3(0, -0.2f, -0.01f), Vector3(-0.2f, 0, -0.01f), Vector3(0, 0.2f, -0.01f),
                              Vector3(0.2f, 0, -0.01f)};
    for (int32_t side = 0; side < 4; ++side)
    {
        Go* arrow = SceneParts::Part(previewObject, ("Arrow " + std::to_string(side)).c_str(), sides[side]);
        // Each step turns a quarter clockwise, in keeping with the sides: down turned by -90
        // degrees is left, by -180 up, and by -270 right.
        arrow->get_transform()->set_localRotation(
            TavroEngine::Quaternion::FromEulerDegrees(0, 0, float(side) * -90.0f));
        marker->arrows->Data()[side] = parts.Picture<game::px2dSprite>(arrow, parts.Ui(), "pointer");
        arrow->SetActive(false);
    }
    previewObject->SetActive(false);
    hud->placementPreview = marker;

    // The area highlight: the frame around its square of cells, a marker
    // on each occupied cell around the centre and the pointer at the aimed
    // point on the board; its window and label on the screen.
    Go* highlightObject = SceneParts::Part(board, "Area Highlight", Vector3(0, 0, -0.9f));
    parts.Picture<game::px2dSlicedSprite>(highlightObject, parts.Battle(), "range")
        ->SetInsets(0.17f, 0.17f, 0.17f, 0.17f);
    auto* highlight = highlightObject->AddComponent<game::AreaHighlight>();
    // The frame is the highlight's own transform, so moving or scaling it carries the cell markers
    // and the pointer, which are its children.
    highlight->frame = highlightObject->get_transform();
    for (int32_t i = 0; i < game::AreaHighlight::kMarkers; ++i)
    {
        // No field is given these markers here; their names, built from the highlight's own
        // format, identify them. They count from 1, so i = 0 makes number 1 and the last is
        // kMarkers.
        System::String* name =
            System::String::Format(game::AreaHighlight::kMarkerNameFormat, pravik::Box(i + 1));
        Go* cellMarker =
            SceneParts::Part(highlightObject, System::String::ToUtf8(name).c_str(), Vector3(0, 0, -0.01f));
        parts.Picture<game::px2dSprite>(cellMarker, parts.Ui(), "dot");
        cellMarker->SetActive(false);
    }
    Go* pointer = SceneParts::Part(highlightObject, "Pointer", Vector3(0, 0, -0.02f));
    parts.Picture<game::px2dSprite>(pointer, parts.Ui(), "pointer");
    pointer->SetActive(false);
    highlight->pointer = pointer;
    // The window and label hang under the HUD's root, not the board's, so that the HUD's camera
    // draws them.
    Go* windowObject = SceneParts::Part(root, "Highlight Window", Vector3(0, 0, 0.5f));
    // Its material takes the window's place and size; the sprite itself is
    // clear.
    parts.Picture<game::px2dSprite>(windowObject, parts.Ui(), "black")
        ->SetColor(TavroEngine::Color(0, 0, 0, 0));
    windowObject->SetActive(false);
    highlight->window = windowObject;
    Go* label = SceneParts::Part(root, "Highlight Label", Vector3(0, 0, -0.3f));
    SceneParts::Caption(label, "Text", Vector3(0, 0, 0), "$hud.choose_target");
    label->SetActive(false);
    highlight->label = label;
    SetTreeLayer(windowObject, kInterfaceLayer);
    SetTreeLayer(label, kInterfaceLayer);
    // This hides only the frame and its children. The window and label are in another tree, which
    // is why they were switched off separately above.
    highlightObject->SetActive(false);
    hud->positionCursor = highlight;
    return board;
}
