#pragma once
// CardDragSource: beside a build-bar card, the press of the card's UI item
// offers the card's kind to a drag: the finger that leaves the card for the
// board takes the kind and places it where it lets go (HudController's drag
// placement). A press that ends on the card stays the card's click.
#include "managed/engine/core/PravikBehaviour.h"

namespace game
{

class CardDragSource final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(CardDragSource, TavroEngine::PravikBehaviour)
public:
    static constexpr const char* kPressMessage = "OnHeld";

    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    // The card's UI item's press message.
    void OnHeld();
};

} // namespace game
