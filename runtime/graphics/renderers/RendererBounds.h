#pragma once

#include "runtime/foundation/math/AABB.h"

class GameObject;

// The world box of the game object's renderer (its first component derived
// from Renderer), refreshed first when stale; false, with a zero box, when it
// has none or the box has no extent.
bool GetRendererWorldBounds(GameObject& gameObject, AABB& bounds);
AABB GetRendererWorldBounds(GameObject& gameObject);
// The renderer's local box carried into the game object's transform space
// (colliders fit themselves to it); false, with a zero box, as above.
bool GetRendererBoundsInTransformSpace(GameObject& gameObject, AABB& bounds);
