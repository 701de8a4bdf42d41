#include "tools/databuilder/game/StageHudParts.h"

#include "game/battle/hud/WaveRow.h"
#include "game/flow/HudController.h"
#include "game/flow/LocalizedTextMesh.h"
#include "game/menus/TooltipWindow.h"
#include "game/toolkit2d/sprites/px2dSlicedSprite.h"
#include "game/toolkit2d/sprites/px2dSprite.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/toolkit2d/ui/px2dUIItem.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/math/Transform.h"

namespace
{
using Go = TavroEngine::GameObject;
using TavroEngine::Vector3;

// A wave's icon in points, and where the bar's next wave stands.
constexpr float kIconWidth = 28.0f;
constexpr float kIconHeight = 36.0f;
constexpr float kBarX = 466.0f;
constexpr float kBarY = 150.0f;
} // namespace

game::TooltipWindow* MakeTooltipWindow(SceneParts& parts, Go* parent, const char* name, Vector3 at)
{
    Go* tipObject = SceneParts::Part(parent, name, at);
    auto* tip = tipObject->AddComponent<game::TooltipWindow>();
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

void AnchorTooltipLines(game::TooltipWindow* tip)
{
    tip->titleText->SetAnchor(int32_t(game::px2dSpriteAnchor::TopLeft));
    tip->bodyText->SetAnchor(int32_t(game::px2dSpriteAnchor::TopLeft));
    tip->priceText->SetAnchor(int32_t(game::px2dSpriteAnchor::TopRight));
}

void AddWaveBar(SceneParts& parts, Go* root, Go* templates, game::HudController* hud)
{
    // The icon: its frame, the overlay that fades as its wave comes, the
    // number (or the mark of a wave not yet known), tapped for its tooltip.
    Go* icon = SceneParts::Button(templates, "WaveIcon", Vector3(0, 0, 0), kIconWidth, kIconHeight, nullptr,
                                  "OnClicked");
    auto* row = icon->AddComponent<game::WaveRow>();
    icon->GetComponent<game::px2dUIItem>()->SetMessageTarget(icon);
    row->row = icon->get_transform();
    Go* back = SceneParts::Part(icon, "Background", Vector3(0, 0, 0.01f));
    row->background = parts.Panel(back, "panel", kIconWidth, kIconHeight);
    Go* overlay = SceneParts::Part(icon, "Overlay", Vector3(0, 0, -0.005f));
    row->overlay = parts.Panel(overlay, "frame", kIconWidth, kIconHeight);
    row->label = SceneParts::Label(icon, "Number", Vector3(0, 0, -0.01f));
    Go* mark = SceneParts::Part(icon, "Hidden", Vector3(0, 0, -0.01f));
    parts.Picture<game::px2dSprite>(mark, parts.Ui(), "dot");
    mark->SetActive(false);
    row->hiddenMark = mark;
    hud->waveIconPrefab = icon;

    // The bar: its icons stand 0.4 apart upward from the next wave's place.
    Go* bar = SceneParts::Part(root, "WaveBar", LayoutPoint(kBarX, kBarY, -0.2f));
    hud->waveBar = bar->get_transform();
    Go* anchor = SceneParts::Part(root, "WaveTooltipAnchor", LayoutPoint(kBarX - 120.0f, kBarY + 110.0f));
    hud->tooltipAnchor = anchor->get_transform();
    game::TooltipWindow* tip = MakeTooltipWindow(parts, root, "Tooltip", Vector3(0, 0, -1.5f));
    hud->tooltip = tip;
    hud->secondaryTooltip = tip;
}
