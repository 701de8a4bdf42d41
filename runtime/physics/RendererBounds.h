#pragma once

#include "runtime/foundation/math/Vector3f.h"

class GameObject;

// The centre and extents of the bounds of the game object's first renderer,
// in the game object's local space, for colliders that fit themselves to what
// is drawn; false, with zero bounds, without a renderer.
bool GetLocalRendererBounds(GameObject& gameObject, Vector3f& centre, Vector3f& extents);
