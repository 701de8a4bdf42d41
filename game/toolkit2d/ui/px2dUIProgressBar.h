#pragma once
// px2dUIProgressBar: shows a fraction 0..1 with one bar: a clipped sprite
// cut at the fraction, else a transform scaled to it along x, else a sliced
// sprite whose width runs from its two end bands to its full width. Reaching
// 1 announces completion once until the value drops below 1 again.
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dClippedSprite.h"
#include "game/toolkit2d/sprites/px2dSlicedSprite.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/core/Transform.h"
#include "platform/pravik/Delegate.h"

namespace game
{

class px2dUIProgressBar final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(px2dUIProgressBar, TavroEngine::PravikBehaviour)
public:
    // Clamped to 0..1; outside play mode only the number is kept.
    void SetValue(float value);
    float get_Value() { return fraction; }
    // Once: the sliced bar's full size as configured, and its empty width
    // (the two end bands in source pixels).
    void PrepareSlicedSizes();

    void add_Completed(System::Action* handler) { pravik::EventAdd(Completed, handler); }
    void remove_Completed(System::Action* handler) { pravik::EventRemove(Completed, handler); }

    // Engine messages.
    void Start();

    TavroEngine::Transform* scaledBar;
    px2dClippedSprite* clippedBar;
    px2dSlicedSprite* slicedBar;
    bool slicedSizesReady;
    TavroEngine::Vector2 emptySize;
    TavroEngine::Vector2 fullSize;
    TavroEngine::Vector2 currentSize;
    float fraction;
    bool completeRaised;
    TavroEngine::GameObject* completeTarget;
    System::String* completeMessage;
    System::Action* Completed;
};

} // namespace game
