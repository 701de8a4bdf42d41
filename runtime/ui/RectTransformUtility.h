#pragma once

#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/Rectf.h"
#include "runtime/foundation/math/Vector2f.h"
#include "runtime/foundation/math/Vector3f.h"

class Camera;
class RectTransform;
class Transform;

namespace UI
{
class Canvas;

// The inverse of a transform's local translation-rotation-scale matrix; a
// scale of magnitude 1e-5 or less inverts to 0.
Matrix4x4f GetInverseLocalTRSMatrix(const Transform& transform);

// Whether a screen point lies on the rect transform's rectangle: through the
// camera's ray when there is a camera, else as a point in the rectangle's
// world x and y (its edges included).
bool RectangleContainsScreenPoint(RectTransform* rectTransform, const Vector2f& screenPoint, Camera* camera);

// The sum, over the transforms from t's parent up to (not including) the
// canvas's, of how far whole-pixel rounding moves each local position.
Vector3f GetRoundingOffset(Transform& transform, Transform* canvasTransform, float scale);

// A point in the element's space snapped to the canvas's pixel grid.
Vector2f PixelAdjustPoint(const Vector2f& point, Transform* transform, Canvas* canvas);
Rectf PixelAdjustRect(RectTransform* rectTransform, Canvas* canvas);
} // namespace UI
