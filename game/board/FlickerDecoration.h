#pragma once
// FlickerDecoration: a burning wall decoration the board builder places: a
// flame and a glow picked from the tile set's sprite sets, and a light whose
// alpha flickers every 0.06 s of game time.
#include <cstdint>

#include "game/board/GameBehaviour.h"
#include "game/plugins/GameMetadata.h"
#include "platform/pravik/Routine.h"

namespace game
{

class px2dBaseSprite;

class FlickerDecoration : public GameBehaviour
{
    PRAVIK_OBJECT(FlickerDecoration, GameBehaviour)
public:
    static constexpr const char* kFlickerRoutine = "Flicker";

    void Ctor();

    // The board builder passes the empty text.
    void Init(System::String* text, pravik::Object* boardObject, int32_t slotIndex);
    pravik::Routine Flicker();

    px2dBaseSprite* flameSprite;
    px2dBaseSprite* glowSprite;
    px2dBaseSprite* lightSprite;
    pravik::Object* owner;
    int32_t slot;
    int32_t setKey;
};

} // namespace game
