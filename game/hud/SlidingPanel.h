#pragma once
// SlidingPanel: the HUD element holding the build bar. A press toggles it
// open or shut: the panel and a second part slide 0.42 units apart (up and
// down) with a sine ease over 0.3 s of unscaled time, so it also works while
// the game is paused, and a sprite flashes on game time. The HUD asks IsOpen
// before acting on the bar and parents its build cards under the panel.
#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Vector3.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Routine.h"

namespace TavroEngine
{
class Transform;
}

namespace game
{

class px2dBaseSprite;

class SlidingPanel final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(SlidingPanel, TavroEngine::PravikBehaviour)
public:
    static constexpr float kTravel = 0.42f;      // world units between the parts' rest and open places
    static constexpr float kSlideSeconds = 0.3f; // unscaled
    static constexpr float kFlashRise = 0.03f;   // game time
    static constexpr float kFlashFall = 0.1f;    // game time
    static constexpr const char* kSlideRoutine = "SlideRoutine";
    static constexpr const char* kMoveRoutine = "MoveRoutine";
    static constexpr const char* kFlashRoutine = "FlashRoutine";

    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    bool get_IsOpen() { return isOpen; }
    // The press handler: opens a shut panel, shuts an open one.
    void Toggle();
    void Open();
    void Close();

    // The places of both parts, from where the prefab put them, at the first
    // opening or closing. A bar in a layout that does not slide (its object
    // has no screen-edge anchor) opens where it stands.
    void CachePositions();

    pravik::Routine SlideRoutine();
    // (transform, target local position) boxed.
    pravik::Routine MoveRoutine(pravik::Array<pravik::Object*>* arguments);
    pravik::Routine FlashRoutine(px2dBaseSprite* sprite);

    bool positionsCached;
    bool isOpen;
    TavroEngine::Vector3 panelOpenPosition;
    TavroEngine::Vector3 panelClosedPosition;
    TavroEngine::Vector3 secondClosedPosition;
    TavroEngine::Vector3 secondOpenPosition;
    TavroEngine::Transform* secondTransform; // moves the other way
    px2dBaseSprite* openFlash;               // may be null
    px2dBaseSprite* closeFlash;              // may be null

private:
    void Begin(bool opening);
};

} // namespace game
