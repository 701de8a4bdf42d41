/*
 * Arms a drag when a build card is pressed. The HUD only remembers the kind at this point; its
 * StartCardDrag later selects it and starts the placement.
 */
#include "game/hud/CardDragSource.h"

#include "game/hud/BuildCard.h"
#include "game/hud/HudController.h"
#include "game/plugins/GameMetadata.h"
#include "game/plugins/Live.h"

namespace game
{

void CardDragSource::OnHeld()
{
    BuildCard* card = GetComponent<BuildCard>();
    HudController* hud = HudController::Instance;
    // A card that holds no kind reports kNoTrap and arms nothing.
    if (!Live(card) || !Live(hud) || card->get_TrapIndex() == HudController::kNoTrap)
        return;
    hud->BeginCardDrag(card->get_TrapIndex());
}

namespace
{
pravik::MethodInfo kCardDragSourceMethods[] = {
    PRAVIK_CTOR(CardDragSource, kPublicMethod),
    PRAVIK_METHOD(CardDragSource, OnHeld, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(CardDragSource,
                    {.image = kGameImage, .name = "CardDragSource", .methods = kCardDragSourceMethods});

} // namespace game
