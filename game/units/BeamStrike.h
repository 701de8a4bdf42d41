#pragma once
// BeamStrike: a one-shot beam of stacked, endlessly scrolling tiled layers
// shown from a point far past its target back to where it came from. It
// waits, swells, takes the units along its line with a circle cast, hurts
// each of them 0.1 s later, shrinks and destroys itself. The stage flow
// instantiates the prefab and fires it.
#include <cstdint>

#include "game/board/GameBehaviour.h"
#include "managed/engine/math/Vector2.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Routine.h"
#include "platform/pravik/collections/List.h"

namespace game
{

class px2dTiledSprite;

class BeamStrike : public GameBehaviour
{
    PRAVIK_OBJECT(BeamStrike, GameBehaviour)
public:
    using Vector2 = TavroEngine::Vector2;

    // How far past the start, toward the target, the beam stands.
    static constexpr float kReach = 10.0f;
    static constexpr float kCastRadius = 0.35f;
    static constexpr float kCastLength = 15.0f;
    static constexpr float kDamage = 100.0f;
    static constexpr float kLayerLength = 1000.0f;

    void Ctor();
    void Fire(Vector2 start, Vector2 target);
    void Update();
    pravik::Routine StrikeRoutine();

    float get_Width() { return width; }
    void set_Width(float value) { width = value; }

    TavroEngine::Transform* pivot; // carries the layers, turned to the beam's direction
    System::Collections::Generic::List<px2dTiledSprite*>* layers; // back to front
    Vector2 startPoint;
    pravik::Array<float>* scrollOffsets; // one per layer
    float width;
};

} // namespace game
