#pragma once
// Sprite records and collections made by the tests, and a game object that
// draws (a mesh filter and a mesh renderer), for the sprite kinds' tests.
#include <initializer_list>

#include "game/toolkit2d/sprites/px2dSpriteCollectionData.h"
#include "managed/engine/core/GameObject.h"

namespace sprite_tests
{

// A quad of w x h local units centred on the origin, uvs over (u0, v0) ..
// (u1, v1), 0.01 units per texel.
game::px2dSpriteRecord* QuadRecord(const char* name, float width, float height, float u0 = 0, float v0 = 0,
                                   float u1 = 1, float v1 = 1);
// A record of `count` vertices in a fan (not a quad).
game::px2dSpriteRecord* FanRecord(const char* name, int count);

game::px2dSpriteCollectionData* MakeCollection(std::initializer_list<game::px2dSpriteRecord*> records);

// A game object with a mesh filter and a mesh renderer.
TavroEngine::GameObject* MakeDrawnObject(const char* name);

} // namespace sprite_tests
