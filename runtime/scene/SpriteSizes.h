#pragma once

#include "runtime/foundation/math/Vector2f.h"
#include "runtime/foundation/object/ClassTable.h"

class Component;

// What a rect transform added next to a sprite renderer reads of its sprite:
// the sprite rectangle's size, its pixels per unit and the minimum corner of
// its local bounds.
struct SpriteSize
{
    float rectWidth = 0;
    float rectHeight = 0;
    float pixelsToUnits = 1;
    Vector2f boundsMin;
};

// Rendering installs its answer; until then no sprite reference resolves.
class ISpriteSizes
{
public:
    virtual ~ISpriteSizes();
    // False when the renderer's sprite reference does not resolve.
    virtual bool GetSpriteSize(Component& spriteRenderer, SpriteSize& out);
};

ISpriteSizes& GetSpriteSizes();
void SetSpriteSizes(ISpriteSizes* spriteSizes);
