#pragma once
// GameBehaviour: the common base of the objects on the board. Its 2-D
// position is the local (x, y); every write also sets z = y + depthOffset,
// so that objects lower on the board draw in front of those behind them.
// Everything that moves a board object goes through the two virtual
// position operations, so a subclass that overrides them changes X, Y,
// set_X and set_Y as well.
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/math/Vector2.h"

namespace game
{

class px2dBaseSprite;
class px2dTextMesh;

class GameBehaviour : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(GameBehaviour, TavroEngine::PravikBehaviour)
public:
    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    // (x, y) of the local position; z is dropped.
    virtual TavroEngine::Vector2 get_Position();
    // Local (x, y, y + depthOffset).
    virtual void set_Position(float x, float y);
    float get_X() { return get_Position().x; }
    float get_Y() { return get_Position().y; }
    // Each reads the other coordinate through the virtual getter first.
    void set_X(float x) { set_Position(x, get_Y()); }
    void set_Y(float y) { set_Position(get_X(), y); }

    // The transform: the prefab's reference, or the object's own when the
    // prefab left it empty.
    TavroEngine::Transform* CachedTransform()
    {
        if (TavroEngine::Object::op_Equality(cachedTransform, nullptr))
            cachedTransform = get_transform();
        return cachedTransform;
    }

    px2dBaseSprite* sprite; // the object's sprite, from the prefab
    TavroEngine::Transform* cachedTransform;
    float depthOffset;
};

// A label that composes its text once, when it comes alive.
class ComposedLabel final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(ComposedLabel, TavroEngine::PravikBehaviour)
public:
    static constexpr const char* kFormat = "{0} {1}-{2} {3}";
    static constexpr const char* kFirstText = "Stage";
    static constexpr const char* kSecondText = "Ready";

    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }
    void Start();

    px2dTextMesh* label;
};

} // namespace game
