#pragma once
// GameBehaviour: the game's common behaviour base. Its 2-D position is the
// local (x, y); setting it also sets z = y + depthOffset, so that depth
// follows height on the board.
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Transform.h"
#include "managed/engine/math/Vector2.h"

namespace game
{

class px2dBaseSprite;

class GameBehaviour : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(GameBehaviour, TavroEngine::PravikBehaviour)
public:
    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    virtual TavroEngine::Vector2 get_Position();
    virtual void set_Position(TavroEngine::Vector2 position);
    float get_X() { return get_Position().x; }
    float get_Y() { return get_Position().y; }

    // The transform, looked up once.
    TavroEngine::Transform* CachedTransform();

    px2dBaseSprite* sprite;                  // the object's sprite, from its prefab; may be null
    TavroEngine::Transform* cachedTransform; // may be null until first used
    float depthOffset;
};

} // namespace game
