#pragma once
// TavroEngine.RectTransform: the transform of canvas elements, placing a
// rectangle in its parent's through anchors, a pivot, an anchored position
// and a size delta. The values live natively; the managed side composes
// them (corners, offsets, edge insets, sizing against the anchors) and
// carries the event through which the engine asks the layout code to
// re-apply what it drives.
//
// TavroEngine.RectTransformUtility: screen-space helpers for rectangles.
#include "managed/engine/core/Transform.h"
#include "managed/engine/math/Ray.h"
#include "managed/engine/math/Rect.h"
#include "managed/engine/math/Vector2.h"
#include "platform/pravik/Delegate.h"

namespace TavroEngine
{

class Camera;
class Canvas;

class RectTransform final : public Transform
{
    PRAVIK_OBJECT(RectTransform, Transform)
public:
    enum class Edge : int32_t
    {
        Left = 0,
        Right = 1,
        Top = 2,
        Bottom = 3,
    };
    enum class Axis : int32_t
    {
        Horizontal = 0,
        Vertical = 1,
    };
    class ReapplyDrivenProperties final : public pravik::DelegateOf<void(RectTransform*)>
    {
        PRAVIK_OBJECT(ReapplyDrivenProperties, pravik::DelegateOf<void(RectTransform*)>)
    };

    // The handler combined onto (taken out of) the static event; a result
    // of another delegate type raises InvalidCastException and leaves the
    // event as it was.
    static void add_reapplyDrivenProperties(ReapplyDrivenProperties* value);
    static void remove_reapplyDrivenProperties(ReapplyDrivenProperties* value);
    // Called by the engine by this name.
    static void SendReapplyDrivenProperties(RectTransform* driven);

    Rect get_rect();
    Vector2 get_anchorMin();
    void set_anchorMin(Vector2 value);
    Vector2 get_anchorMax();
    void set_anchorMax(Vector2 value);
    Vector2 get_anchoredPosition();
    void set_anchoredPosition(Vector2 value);
    Vector2 get_sizeDelta();
    void set_sizeDelta(Vector2 value);
    Vector2 get_pivot();
    void set_pivot(Vector2 value);

    // Clockwise from the bottom-left; an array shorter than 4 is logged as
    // an error and left as it is.
    void GetLocalCorners(pravik::Array<Vector3>* corners);
    void GetWorldCorners(pravik::Array<Vector3>* corners);
    void set_offsetMin(Vector2 value);
    void set_offsetMax(Vector2 value);
    // Top and Bottom work on y, the others on x; any other edge as Left.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
    // An axis other than 0 or 1 raises IndexOutOfRangeException before
    // anything is written.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    static ReapplyDrivenProperties* s_reapplyDrivenProperties; // null when nobody listens

private:
    // The parent's size when the parent is exactly a live RectTransform,
    // else (0, 0).
    Vector2 GetParentSize();
};
PRAVIK_ENUM(RectTransform::Edge);
PRAVIK_ENUM(RectTransform::Axis);

// TavroEngine.DrivenTransformTracker: where layout code notes the rectangle
// values it drives. Only an editor would use the notes; the player keeps none.
struct DrivenTransformTracker
{
    void Add(Object* driver, RectTransform* rectTransform, int32_t drivenProperties)
    {
        (void)driver, (void)rectTransform, (void)drivenProperties;
    }
    void Clear() {}
};
PRAVIK_VALUE_TYPE(DrivenTransformTracker);

class RectTransformUtility final : public pravik::Object
{
    PRAVIK_OBJECT(RectTransformUtility, pravik::Object)
public:
    static bool RectangleContainsScreenPoint(RectTransform* rect, Vector2 screenPoint, Camera* cam);
    static bool INTERNAL_CALL_RectangleContainsScreenPoint(RectTransform* rect, Vector2& screenPoint,
                                                           Camera* cam);
    // Snapped to whole pixels of the canvas's root, where it is drawn on the
    // screen; otherwise the point or the rectangle as it is.
    static Vector2 PixelAdjustPoint(Vector2 point, Transform* elementTransform, Canvas* canvas);
    static Rect PixelAdjustRect(RectTransform* rectTransform, Canvas* canvas);
    // Without a camera: from (x, y, -100) along (0, 0, 1).
    static Ray ScreenPointToRay(Camera* cam, Vector2 screenPoint);
    static bool ScreenPointToWorldPointInRectangle(RectTransform* rect, Vector2 screenPoint, Camera* cam,
                                                   Vector3& worldPoint);
    static bool ScreenPointToLocalPointInRectangle(RectTransform* rect, Vector2 screenPoint, Camera* cam,
                                                   Vector2& localPoint);
    // Children first, always with their positions flipped; an axis other
    // than 0 or 1 raises before anything changes.
    static void FlipLayoutOnAxis(RectTransform* rect, int32_t axis, bool keepPositioning, bool recursive);
    static void FlipLayoutAxes(RectTransform* rect, bool keepPositioning, bool recursive);

    // Private to managed code.
    static void PixelAdjustPoint(Vector2 point, Transform* elementTransform, Canvas* canvas, Vector2& output);
    static void INTERNAL_CALL_PixelAdjustPoint(Vector2& point, Transform* elementTransform, Canvas* canvas,
                                               Vector2& output);
    static void INTERNAL_CALL_PixelAdjustRect(RectTransform* rectTransform, Canvas* canvas, Rect& output);

private:
    static Vector2 GetTransposed(Vector2 input) { return Vector2(input.y, input.x); }
};

} // namespace TavroEngine
