#pragma once
// FloatingNotice: a text that pops up at its place, rises 0.12 units in
// 0.4 s of game time and blinks out. Shown again while it runs, it starts
// over from its place.
#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Color.h"
#include "managed/engine/math/Vector2.h"
#include "platform/pravik/Routine.h"

namespace game
{

class px2dTextMesh;

class FloatingNotice final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(FloatingNotice, TavroEngine::PravikBehaviour)
public:
    static constexpr const char* kRiseRoutine = "RiseRoutine";
    static constexpr float kRise = 0.12f;       // world units
    static constexpr float kRiseSeconds = 0.4f; // game time
    static constexpr int32_t kBlinkTicks = 50;
    static constexpr float kBlinkSeconds = 0.008f; // game time per tick

    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    // The resting place is where the prefab put it.
    void Awake();
    // At the resting place.
    void Show();
    // At the local point, with the text and its colour.
    void ShowAt(System::String* text, float x, float y, TavroEngine::Color colour);

    pravik::Routine RiseRoutine();

    TavroEngine::Vector2 home; // resting local x, y
    px2dTextMesh* label;

private:
    void Restart(float x, float y);
};

} // namespace game
