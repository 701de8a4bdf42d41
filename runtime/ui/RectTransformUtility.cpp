/*
 * Tests screen points against a rectangle's four transformed corners, and snaps element points and
 * rectangles to a canvas's scaled grid. Both snapping functions first ask SnappingCanvas whether
 * snapping applies, then add the rounding offset of the element's parents and hand the point to
 * SnapPoint, which projects it into canvas space, rounds it there and projects it back. When no
 * canvas qualifies or the matrix has no inverse, they give back the unsnapped value. No state is
 * kept between calls.
 */
#include "runtime/ui/RectTransformUtility.h"

#include <algorithm>
#include <cmath>

#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/culling/Intersection.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/RectTransform.h"
#include "runtime/ui/Canvas.h"

namespace UI
{
namespace
{
constexpr float kProjectiveEpsilon = 1e-7f;

float InverseScale(float scale)
{
    return std::fabs(scale) <= 1e-5f ? 0.0f : 1.0f / scale;
}

// p through m with the divide by w; the origin when w is (nearly) 0.
Vector3f ProjectPoint(const Matrix4x4f& m, const Vector3f& p)
{
    // Elements are stored column by column, so m[12] to m[14] hold the translation. With a last
    // row of 0, 0, 0, 1, w is 1 and the divide changes nothing.
    const float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    const float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    const float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    if (std::fabs(w) <= kProjectiveEpsilon)
        return Vector3f(0.0f, 0.0f, 0.0f);
    return Vector3f(x / w, y / w, z / w);
}

float DistanceToSegment(const Vector3f& p, const Vector3f& a, const Vector3f& b)
{
    const Vector3f ab = b - a;
    const float lengthSq = Dot(ab, ab);
    // Equal ends, as in a rectangle of zero width, would make the division below 0 / 0.
    if (lengthSq == 0.0f)
        return Magnitude(p - a);
    // The clamp makes a point beyond an end measure to that end: p (12, 0) against (0, 0) to (10,
    // 0) gives 120 / 100 = 1.2, held to 1, so the distance is 2.
    const float t = std::clamp(Dot(p - a, ab) / lengthSq, 0.0f, 1.0f);
    return Magnitude(p - (a + ab * t));
}

RectTransform* CanvasRectTransform(Canvas& canvas)
{
    GameObject* gameObject = canvas.GetGameObjectPtr();
    return gameObject != nullptr ? dynamic_object_cast<RectTransform>(gameObject->FindTransform()) : nullptr;
}

// Whether snapping applies: a canvas that is not in world space, whose root
// scales, with a rect transform of its own.
RectTransform* SnappingCanvas(Canvas* canvas)
{
    // Rejecting a scale of 0 here protects the divisions by scale in GetRoundingOffset and
    // SnapPoint.
    if (canvas == nullptr || canvas->GetEffectiveRenderMode() == kWorldSpace ||
        canvas->GetScaleFactor() == 0.0f)
        return nullptr;
    return CanvasRectTransform(*canvas);
}

// False when the element's matrix to the canvas cannot be inverted.
bool SnapPoint(const Vector3f& point, Transform& element, RectTransform& canvasRect, float scale,
               Vector2f& out)
{
    Matrix4x4f world;
    element.GetWorldMatrixCached(world);
    const Matrix4x4f m = GetInverseLocalTRSMatrix(canvasRect) * world;
    Matrix4x4f back;
    if (!InvertMatrixGeneral(m, back))
        return false;
    const Rectf rect = canvasRect.GetRect();
    Vector3f canvasPoint = ProjectPoint(m, point);
    // Rounds the scaled coordinate to a whole number of steps from rect.x. With scale 2, rect.x
    // -100 and x 10.3: floor(20.6 + 100 + 0.5) = 121, then (-100 + 121) / 2 = 10.5.
    canvasPoint.x = (rect.x + std::floor(scale * canvasPoint.x - rect.x + 0.5f)) / scale;
    canvasPoint.y = (rect.y + std::floor(scale * canvasPoint.y - rect.y + 0.5f)) / scale;
    const Vector3f snapped = ProjectPoint(back, canvasPoint);
    out = Vector2f(snapped.x, snapped.y);
    return true;
}
} // namespace

Matrix4x4f GetInverseLocalTRSMatrix(const Transform& transform)
{
    Matrix4x4f matrix;
    matrix.SetTRInverse(transform.GetLocalPosition(), transform.GetLocalRotation());
    const Vector3f& scale = transform.GetLocalScale();
    // Undoing the scale comes last, so it multiplies whole rows, translation included: position 10
    // and scale 2 without rotation turn row 0 from (1, 0, 0, -10) into (0.5, 0, 0, -5), which
    // takes 14 to 2.
    const float inverse[3] = {InverseScale(scale.x), InverseScale(scale.y), InverseScale(scale.z)};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            matrix.Get(row, column) *= inverse[row];
    return matrix;
}

bool RectangleContainsScreenPoint(RectTransform* rectTransform, const Vector2f& screenPoint, Camera* camera)
{
    if (rectTransform == nullptr)
        return false;
    const Rectf rect = rectTransform->GetRect();
    // The corners run around the outline; the two triangles, which share the diagonal from 0 to 2,
    // and both edge loops below depend on that order.
    const Vector3f corners[4] = {
        rectTransform->TransformPoint(Vector3f(rect.x, rect.y, 0.0f)),
        rectTransform->TransformPoint(Vector3f(rect.x, rect.y + rect.height, 0.0f)),
        rectTransform->TransformPoint(Vector3f(rect.x + rect.width, rect.y + rect.height, 0.0f)),
        rectTransform->TransformPoint(Vector3f(rect.x + rect.width, rect.y, 0.0f)),
    };
    if (camera != nullptr)
    {
        const Ray ray = camera->ScreenPointToRay(Vector3f(screenPoint.x, screenPoint.y, 0.0f));
        return IntersectRayTriangle(ray, corners[0], corners[1], corners[2]) ||
               IntersectRayTriangle(ray, corners[0], corners[2], corners[3]);
    }
    // Even-odd crossings of a ray to the right of the point.
    bool inside = false;
    for (int i = 0, j = 3; i < 4; j = i++)
    {
        const Vector3f& a = corners[i];
        const Vector3f& b = corners[j];
        // An edge counts only when its ends lie on different sides of the point's y, so a level
        // edge is skipped before the division by b.y - a.y, and a corner shared by two edges is
        // not counted twice.
        if ((a.y > screenPoint.y) != (b.y > screenPoint.y) &&
            screenPoint.x < (b.x - a.x) * (screenPoint.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    if (inside)
        return true;
    // The strict comparison above misses points on some edges, such as the right one, so an exact
    // distance of 0 counts as a hit. Depth is dropped to measure in x and y alone.
    const Vector3f point(screenPoint.x, screenPoint.y, 0.0f);
    float nearest = INFINITY;
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f a(corners[i].x, corners[i].y, 0.0f);
        const Vector3f b(corners[(i + 1) % 4].x, corners[(i + 1) % 4].y, 0.0f);
        nearest = std::min(nearest, DistanceToSegment(point, a, b));
    }
    return nearest == 0.0f;
}

Vector3f GetRoundingOffset(Transform& transform, Transform* canvasTransform, float scale)
{
    Vector3f offset(0.0f, 0.0f, 0.0f);
    // The element's own position is left out. If canvasTransform is not among the parents, the
    // walk goes on to the root.
    for (Transform* t = transform.GetParent(); t != nullptr && t != canvasTransform; t = t->GetParent())
    {
        const Vector3f& p = t->GetLocalPosition();
        // With 0.4999 an exact half rounds down: 2.5 becomes 2, an offset of -0.5, which the final
        // division turns back into unscaled units.
        offset.x += std::floor(p.x * scale + 0.4999f) - p.x * scale;
        offset.y += std::floor(p.y * scale + 0.4999f) - p.y * scale;
    }
    return Vector3f(offset.x / scale, offset.y / scale, 0.0f);
}

Vector2f PixelAdjustPoint(const Vector2f& point, Transform* transform, Canvas* canvas)
{
    RectTransform* canvasRect = transform != nullptr ? SnappingCanvas(canvas) : nullptr;
    if (canvasRect == nullptr)
        return point;
    const float scale = canvas->GetScaleFactor();
    const Vector3f offset = GetRoundingOffset(*transform, canvasRect, scale);
    // A singular matrix cannot take the point back: it stays where it was.
    Vector2f snapped;
    if (!SnapPoint(Vector3f(point.x + offset.x, point.y + offset.y, 0.0f), *transform, *canvasRect, scale,
                   snapped))
        return point;
    return snapped;
}

Rectf PixelAdjustRect(RectTransform* rectTransform, Canvas* canvas)
{
    if (rectTransform == nullptr)
        return Rectf();
    const Rectf rect = rectTransform->GetRect();
    RectTransform* canvasRect = SnappingCanvas(canvas);
    if (canvasRect == nullptr)
        return rect;
    const float scale = canvas->GetScaleFactor();
    const Vector3f o = GetRoundingOffset(*rectTransform, canvasRect, scale);
    Vector2f left, bottom, right, top;
    auto snap = [&](float x, float y, Vector2f& out)
    { return SnapPoint(Vector3f(x + o.x, y + o.y, 0.0f), *rectTransform, *canvasRect, scale, out); };
    // Snaps the middle of each edge and keeps just the coordinate that edge fixes: x for left and
    // right, y for bottom and top. One failure leaves the whole rectangle unsnapped.
    if (!snap(rect.x, rect.y + rect.height / 2.0f, left) ||
        !snap(rect.x + rect.width / 2.0f, rect.y, bottom) ||
        !snap(rect.x + rect.width, rect.y + rect.height / 2.0f, right) ||
        !snap(rect.x + rect.width / 2.0f, rect.y + rect.height, top))
        return rect;
    return Rectf(left.x, bottom.y, right.x - left.x, top.y - bottom.y);
}
} // namespace UI
