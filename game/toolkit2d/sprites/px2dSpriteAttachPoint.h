#pragma once
// px2dSpriteAttachPoint: keeps one child transform per named attach point of
// the sprite's current record, re-placed on every sprite switch, so that
// objects parented to them move with the sprite's frames.
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "managed/engine/core/Transform.h"
#include "platform/pravik/collections/Dictionary.h"

namespace game
{

class px2dSpriteAttachPoint final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(px2dSpriteAttachPoint, TavroEngine::PravikBehaviour)
public:
    void Ctor();

    void RefreshPoints(px2dBaseSprite* sprite);
    // The object's name as first read: later renames are not seen.
    System::String* CachedName(TavroEngine::Object* object);

    // Engine messages.
    void Start();
    void OnEnable();
    void OnDisable();

    px2dBaseSprite* sprite;
    System::Collections::Generic::List<TavroEngine::Transform*>* pointTransforms;
    bool hideUnusedPoints;
    System::Collections::Generic::Dictionary<TavroEngine::Object*, System::String*>* nameCache;
    // Shared by every attach-point component; grown when a sprite needs more.
    static pravik::Array<bool>* usedMarks;
    px2dSpriteSwitchedHandler* switchedHandler; // run time: made once, so that it can be removed

private:
    void Place(px2dAttachPointRecord* point, TavroEngine::Transform* transform);
};

} // namespace game
