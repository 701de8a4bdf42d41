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
class SpriteRendererHooks
{
public:
    virtual ~SpriteRendererHooks();
    // False when the renderer's sprite reference does not resolve.
    virtual bool GetSpriteSize(Component& spriteRenderer, SpriteSize& out);
};

SpriteRendererHooks& GetSpriteRendererHooks();
void SetSpriteRendererHooks(SpriteRendererHooks* hooks);
