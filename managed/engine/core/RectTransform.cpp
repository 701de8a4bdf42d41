/*
 * Reads and writes a rectangle's layout values through engine bindings, and derives corners, edge
 * offsets and sizes from them. The engine holds the layout, so each setter that changes one
 * component first reads the whole vector and then writes it back. The utility class turns screen
 * points into rays, world points and local points, each step building on the one before, and
 * mirrors or transposes a layout, on request with its children. The only state kept here is the
 * static list of handlers for reapplying driven properties.
 */
#include "managed/engine/core/RectTransform.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/EngineMetadata.h"
#include "managed/engine/math/Plane.h"
#include "managed/engine/rendering/Camera.h"
#include "managed/engine/rendering/Canvas.h"
#include "platform/pravik/Cast.h"

namespace TavroEngine
{

// One delegate shared by all rectangles, null as long as no handler is registered.
RectTransform::ReapplyDrivenProperties* RectTransform::s_reapplyDrivenProperties;

namespace
{
using ReapplyHandler = RectTransform::ReapplyDrivenProperties;

Binding<void(RectTransform*, Rect&)>
    s_GetRect("TavroEngine.RectTransform::INTERNAL_get_rect(TavroEngine.Rect&)");
// Makes a getter and a setter binding for one Vector2 property. For anchorMin, #Name puts the text
// into the signature, giving INTERNAL_get_anchorMin(TavroEngine.Vector2&), and ## forms
// s_Get_anchorMin and s_Set_anchorMin. The last line has no semicolon because each use supplies
// it. The accessor macro further down relies on these variable names.
#define TAVRO_RECT_VALUE(Name)                                                                               \
    Binding<void(RectTransform*, Vector2&)> s_Get_##Name("TavroEngine.RectTransform::INTERNAL_get_" #Name    \
                                                         "(TavroEngine.Vector2&)");                          \
    Binding<void(RectTransform*, Vector2&)> s_Set_##Name("TavroEngine.RectTransform::INTERNAL_set_" #Name    \
                                                         "(TavroEngine.Vector2&)")
TAVRO_RECT_VALUE(anchorMin);
TAVRO_RECT_VALUE(anchorMax);
TAVRO_RECT_VALUE(anchoredPosition);
TAVRO_RECT_VALUE(sizeDelta);
TAVRO_RECT_VALUE(pivot);
#undef TAVRO_RECT_VALUE
Binding<bool(RectTransform*, Vector2&, Camera*)> s_RectangleContainsScreenPoint(
    "TavroEngine.RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint(TavroEngine.RectTransform,"
    "TavroEngine.Vector2&,TavroEngine.Camera)");
Binding<void(Vector2&, Transform*, Canvas*, Vector2&)>
    s_PixelAdjustPoint("TavroEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint(TavroEngine.Vector2&"
                       ",TavroEngine.Transform,"
                       "TavroEngine.Canvas,TavroEngine.Vector2&)");
Binding<void(RectTransform*, Canvas*, Rect&)> s_PixelAdjustRect(
    "TavroEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustRect(TavroEngine.RectTransform,"
    "TavroEngine.Canvas,TavroEngine.Rect&)");

constexpr const char* kLocalCornersError = "GetLocalCorners needs an array of at least 4 corners.";
constexpr const char* kWorldCornersError = "GetWorldCorners needs an array of at least 4 corners.";

// These numbers need to agree with the enumerators of Edge and Axis. Axis also serves directly as
// a vector index in SetSizeWithCurrentAnchors, where 0 is the horizontal component and 1 the
// vertical.
const pravik::EnumValue kEdgeNames[] = {{"Left", 0}, {"Right", 1}, {"Top", 2}, {"Bottom", 3}};
const pravik::EnumValue kAxisNames[] = {{"Horizontal", 0}, {"Vertical", 1}};

constexpr uint16_t kPublic = pravik::kMethodPublic;
constexpr uint16_t kAccessor = pravik::kMethodPublic | pravik::kMethodSpecialName;
constexpr uint16_t kStatic = pravik::kMethodPublic | pravik::kMethodStatic;

pravik::FieldInfo kRectTransformFields[] = {
    PRAVIK_STATIC_FIELD(RectTransform, s_reapplyDrivenProperties, pravik::kFieldPrivate),
};
pravik::MethodInfo kRectTransformMethods[] = {
    PRAVIK_METHOD(RectTransform, add_reapplyDrivenProperties, kStatic | pravik::kMethodSpecialName),
    PRAVIK_METHOD(RectTransform, remove_reapplyDrivenProperties, kStatic | pravik::kMethodSpecialName),
    PRAVIK_METHOD(RectTransform, get_rect, kAccessor),
    PRAVIK_METHOD(RectTransform, get_anchorMin, kAccessor),
    PRAVIK_METHOD(RectTransform, set_anchorMin, kAccessor),
    PRAVIK_METHOD(RectTransform, get_anchorMax, kAccessor),
    PRAVIK_METHOD(RectTransform, set_anchorMax, kAccessor),
    PRAVIK_METHOD(RectTransform, get_anchoredPosition, kAccessor),
    PRAVIK_METHOD(RectTransform, set_anchoredPosition, kAccessor),
    PRAVIK_METHOD(RectTransform, get_sizeDelta, kAccessor),
    PRAVIK_METHOD(RectTransform, set_sizeDelta, kAccessor),
    PRAVIK_METHOD(RectTransform, get_pivot, kAccessor),
    PRAVIK_METHOD(RectTransform, set_pivot, kAccessor),
    PRAVIK_METHOD(RectTransform, SendReapplyDrivenProperties,
                  pravik::kMethodAssembly | pravik::kMethodStatic),
    PRAVIK_METHOD(RectTransform, GetLocalCorners, kPublic),
    PRAVIK_METHOD(RectTransform, GetWorldCorners, kPublic),
    PRAVIK_METHOD(RectTransform, set_offsetMin, kAccessor),
    PRAVIK_METHOD(RectTransform, set_offsetMax, kAccessor),
    PRAVIK_METHOD(RectTransform, SetInsetAndSizeFromParentEdge, kPublic),
    PRAVIK_METHOD(RectTransform, SetSizeWithCurrentAnchors, kPublic),
};
pravik::MethodInfo kReapplyHandlerMethods[] = {
    PRAVIK_DELEGATE_METHODS(pravik::kMethodPublic | pravik::kMethodVirtual,
                            pravik::DelegateOf<void(RectTransform*)>),
};
pravik::MethodInfo kDrivenTransformTrackerMethods[] = {
    PRAVIK_METHOD(DrivenTransformTracker, Add, kPublic),
    PRAVIK_METHOD(DrivenTransformTracker, Clear, kPublic),
};
// PixelAdjustPoint has a public form that returns the point and a private one that fills a
// reference, and the casts keep the two apart.
pravik::MethodInfo kRectTransformUtilityMethods[] = {
    PRAVIK_METHOD(RectTransformUtility, RectangleContainsScreenPoint, kStatic),
    PRAVIK_METHOD_AS(
        "PixelAdjustPoint",
        static_cast<Vector2 (*)(Vector2, Transform*, Canvas*)>(&RectTransformUtility::PixelAdjustPoint),
        kStatic),
    PRAVIK_METHOD_AS("PixelAdjustPoint",
                     static_cast<void (*)(Vector2, Transform*, Canvas*, Vector2&)>(
                         &RectTransformUtility::PixelAdjustPoint),
                     kPrivateStatic),
    PRAVIK_METHOD(RectTransformUtility, INTERNAL_CALL_PixelAdjustPoint, kPrivateStatic),
    PRAVIK_METHOD(RectTransformUtility, PixelAdjustRect, kStatic),
    PRAVIK_METHOD(RectTransformUtility, INTERNAL_CALL_PixelAdjustRect, kPrivateStatic),
    PRAVIK_METHOD(RectTransformUtility, ScreenPointToRay, kStatic),
    PRAVIK_METHOD(RectTransformUtility, ScreenPointToWorldPointInRectangle, kStatic),
    PRAVIK_METHOD(RectTransformUtility, ScreenPointToLocalPointInRectangle, kStatic),
    PRAVIK_METHOD(RectTransformUtility, FlipLayoutOnAxis, kStatic),
    PRAVIK_METHOD(RectTransformUtility, FlipLayoutAxes, kStatic),
};

// The children of a rectangle that are rectangles themselves, in order, the
// count read again at every step.
template <typename Visit> void ForEachRectChild(RectTransform* rect, Visit&& visit)
{
    // The visit should leave the child list as it is. If it removed child 0, the former child 1
    // would move to index 0 and the next step, at index 1, would pass it by.
    for (int32_t i = 0; i < rect->get_childCount(); ++i)
    {
        auto* child = pravik::As<RectTransform>(rect->GetChild(i));
        if (TavroEngine::Object::op_Implicit(child))
            visit(child);
    }
}
} // namespace

// A nested type leaves the namespace empty and names RectTransform as its declaring type instead;
// Axis and the delegate type below follow the same pattern.
PRAVIK_DEFINE_ENUM(RectTransform::Edge, {.image = kEngineImage,
                                         .nameSpace = "",
                                         .name = "Edge",
                                         .declaringType = &pravik::ClassOf<RectTransform>,
                                         .flags = pravik::kTypeNestedPublic,
                                         .enumBase = &pravik::ClassOf<int32_t>,
                                         .enumValues = kEdgeNames});
PRAVIK_DEFINE_ENUM(RectTransform::Axis, {.image = kEngineImage,
                                         .nameSpace = "",
                                         .name = "Axis",
                                         .declaringType = &pravik::ClassOf<RectTransform>,
                                         .flags = pravik::kTypeNestedPublic,
                                         .enumBase = &pravik::ClassOf<int32_t>,
                                         .enumValues = kAxisNames});
PRAVIK_DEFINE_CLASS(RectTransform, {.image = kEngineImage,
                                    .nameSpace = "TavroEngine",
                                    .name = "RectTransform",
                                    .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                    .fields = kRectTransformFields,
                                    .methods = kRectTransformMethods});
PRAVIK_DEFINE_CLASS(RectTransform::ReapplyDrivenProperties,
                    {.image = kEngineImage,
                     .nameSpace = "",
                     .name = "ReapplyDrivenProperties",
                     .declaringType = &pravik::ClassOf<RectTransform>,
                     .flags = pravik::kTypeNestedPublic | pravik::kTypeSealed,
                     .methods = kReapplyHandlerMethods});
PRAVIK_DEFINE_VALUE_TYPE(DrivenTransformTracker,
                         {.image = kEngineImage,
                          .nameSpace = "TavroEngine",
                          .name = "DrivenTransformTracker",
                          .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeSequentialLayout,
                          .methods = kDrivenTransformTrackerMethods});
PRAVIK_DEFINE_CLASS(RectTransformUtility,
                    {.image = kEngineImage,
                     .nameSpace = "TavroEngine",
                     .name = "RectTransformUtility",
                     .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeAbstract,
                     .methods = kRectTransformUtilityMethods});

// Combine does not alter the delegate it is given but returns another, so the result has to be
// stored. It is typed as the base Delegate, hence the cast back.
void RectTransform::add_reapplyDrivenProperties(ReapplyDrivenProperties* value)
{
    s_reapplyDrivenProperties =
        pravik::Cast<ReapplyHandler>(System::Delegate::Combine(s_reapplyDrivenProperties, value));
}

// Removing the last handler leaves null, the state that SendReapplyDrivenProperties tests for. A
// handler added twice has to be removed twice.
void RectTransform::remove_reapplyDrivenProperties(ReapplyDrivenProperties* value)
{
    s_reapplyDrivenProperties =
        pravik::Cast<ReapplyHandler>(System::Delegate::Remove(s_reapplyDrivenProperties, value));
}

// The test is needed because with no handler there is no delegate object to invoke. With several,
// one call reaches them in the order they were added.
void RectTransform::SendReapplyDrivenProperties(RectTransform* driven)
{
    if (s_reapplyDrivenProperties != nullptr)
        s_reapplyDrivenProperties->Invoke(driven);
}

Rect RectTransform::get_rect()
{
    Rect value{};
    s_GetRect(this, value);
    return value;
}

// Writes the getter and setter of one property around the bindings made above. The engine takes a
// reference in both directions: the getter offers a zeroed local to be filled, and the setter
// offers its own by-value parameter, so the caller's vector is not exposed and a temporary may be
// passed.
#define TAVRO_RECT_ACCESSORS(Name)                                                                           \
    Vector2 RectTransform::get_##Name()                                                                      \
    {                                                                                                        \
        Vector2 value{};                                                                                     \
        s_Get_##Name(this, value);                                                                           \
        return value;                                                                                        \
    }                                                                                                        \
    void RectTransform::set_##Name(Vector2 value)                                                            \
    {                                                                                                        \
        s_Set_##Name(this, value);                                                                           \
    }
TAVRO_RECT_ACCESSORS(anchorMin)
TAVRO_RECT_ACCESSORS(anchorMax)
TAVRO_RECT_ACCESSORS(anchoredPosition)
TAVRO_RECT_ACCESSORS(sizeDelta)
TAVRO_RECT_ACCESSORS(pivot)
#undef TAVRO_RECT_ACCESSORS

void RectTransform::GetLocalCorners(pravik::Array<Vector3>* corners)
{
    // Null is tested first, so Length is not asked of a missing array. A longer array is accepted,
    // and its elements from index 4 on stay as they were.
    if (corners == nullptr || corners->Length() < 4)
    {
        Debug::LogError(System::String::New(kLocalCornersError));
        return;
    }
    Rect r = get_rect();
    Vector3* out = corners->Data();
    // Runs from the minimum corner along the left side, across the top and down the right. A rect
    // with x -50, y -25, width 100 and height 50 gives (-50, -25), (-50, 25), (50, 25) and (50,
    // -25), all with z 0. Callers may depend on this order.
    out[0] = Vector3(r.x, r.y, 0.0f);
    out[1] = Vector3(r.x, r.y + r.height, 0.0f);
    out[2] = Vector3(r.x + r.width, r.y + r.height, 0.0f);
    out[3] = Vector3(r.x + r.width, r.y, 0.0f);
}

void RectTransform::GetWorldCorners(pravik::Array<Vector3>* corners)
{
    // GetLocalCorners makes the same test but returns nothing, so its refusal could not be seen
    // from here and the loop would go on to use the bad array. Testing first also lets the message
    // name the method that was called.
    if (corners == nullptr || corners->Length() < 4)
    {
        Debug::LogError(System::String::New(kWorldCornersError));
        return;
    }
    GetLocalCorners(corners);
    // Converts in place: each element holds a local corner until it is replaced by its world
    // position, so the order of the corners carries over.
    for (uint32_t i = 0; i < 4; ++i)
        corners->Data()[i] = TransformPoint(corners->Data()[i]);
}

// Moves the minimum corner to the given offset and leaves the maximum corner where it is.
void RectTransform::set_offsetMin(Vector2 value)
{
    // The current minimum offset is the anchored position less size times pivot. The difference
    // has to be taken before the setters below change those values. With position 0, size 100 and
    // pivot 0.5 the minimum is -50, so a value of -30 gives an offset of 20.
    Vector2 offset = value - (get_anchoredPosition() - Vector2::Scale(get_sizeDelta(), get_pivot()));
    set_sizeDelta(get_sizeDelta() - offset);
    // The pivot point shifts by the share of the change that lies on its far side. Continuing the
    // example, size is now 80 and position 0 + 20 * 0.5 = 10, which puts the minimum at 10 - 40 =
    // -30 and keeps the maximum at 10 + 40 = 50.
    set_anchoredPosition(get_anchoredPosition() + Vector2::Scale(offset, Vector2::get_one() - get_pivot()));
}

// The mirror image of set_offsetMin: the maximum corner moves and the minimum stays.
void RectTransform::set_offsetMax(Vector2 value)
{
    // Here the size grows with the offset. From position 0, size 100 and pivot 0.5 the maximum is
    // 50; a value of 70 gives offset 20, size 120 and position 10, so the maximum is 70 and the
    // minimum still -50.
    Vector2 offset =
        value - (get_anchoredPosition() + Vector2::Scale(get_sizeDelta(), Vector2::get_one() - get_pivot()));
    set_sizeDelta(get_sizeDelta() + offset);
    set_anchoredPosition(get_anchoredPosition() + Vector2::Scale(offset, get_pivot()));
}

// Pins the rectangle to one edge of its parent on one axis. The other axis keeps its values, since
// each vector is read, changed in one component and written back.
void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size)
{
    int32_t axis = edge == Edge::Top || edge == Edge::Bottom ? 1 : 0;
    // Right and Top lie at the high end of their axis, where the anchor is 1 and an inset counts
    // towards lower coordinates.
    bool fromEnd = edge == Edge::Right || edge == Edge::Top;
    float anchor = fromEnd ? 1.0f : 0.0f;

    // Both anchors go to the same edge, so they span nothing on this axis and sizeDelta alone
    // gives the size. Were they apart, the size stored below would be added to a part of the
    // parent's.
    Vector2 anchorMin = get_anchorMin();
    anchorMin.set_Item(axis, anchor);
    set_anchorMin(anchorMin);
    Vector2 anchorMax = get_anchorMax();
    anchorMax.set_Item(axis, anchor);
    set_anchorMax(anchorMax);

    Vector2 sizeDelta = get_sizeDelta();
    sizeDelta.set_Item(axis, size);
    set_sizeDelta(sizeDelta);

    Vector2 position = get_anchoredPosition();
    float pivot = get_pivot().get_Item(axis);
    // The position is that of the pivot, not of the edge. For inset 10, size 100 and pivot 0.25,
    // the left edge gives 10 + 25 = 35, and the right edge gives -10 - 75 = -85, as three quarters
    // of the width lie between the pivot and that edge.
    position.set_Item(axis, fromEnd ? -inset - (1.0f - pivot) * size : inset + size * pivot);
    set_anchoredPosition(position);
}

// Keeps the anchors and sets sizeDelta so that the total comes to size on the chosen axis.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size)
{
    auto index = static_cast<int32_t>(axis);
    Vector2 sizeDelta = get_sizeDelta();
    Vector2 parentSize = GetParentSize();
    float span = get_anchorMax().get_Item(index) - get_anchorMin().get_Item(index);
    // The stretch between the anchors already supplies parent size times span, and sizeDelta holds
    // the rest. With a parent 400 wide, anchors at 0.25 and 0.75 and a wanted size of 300, that is
    // 300 - 400 * 0.5 = 100. A size below the stretched part gives a negative sizeDelta, and
    // anchors that coincide give size itself.
    sizeDelta.set_Item(index, size - parentSize.get_Item(index) * span);
    set_sizeDelta(sizeDelta);
}

// Returns zero when there is no parent or it is not a rectangle, in which case
// SetSizeWithCurrentAnchors stores the size unreduced.
Vector2 RectTransform::GetParentSize()
{
    Transform* parent = get_parent();
    // The null test has to come before GetClass. Comparing the exact class is enough because
    // RectTransform is defined as sealed, and it is what permits the static_cast below.
    if (parent == nullptr || parent->GetClass() != pravik::ClassOf<RectTransform>() ||
        !TavroEngine::Object::op_Implicit(parent))
        return Vector2(0.0f, 0.0f);
    Rect r = static_cast<RectTransform*>(parent)->get_rect();
    return Vector2(r.width, r.height);
}

// The point arrives by value, which gives the call below a variable to bind its reference to.
bool RectTransformUtility::RectangleContainsScreenPoint(RectTransform* rect, Vector2 screenPoint, Camera* cam)
{
    return INTERNAL_CALL_RectangleContainsScreenPoint(rect, screenPoint, cam);
}

bool RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint(RectTransform* rect,
                                                                      Vector2& screenPoint, Camera* cam)
{
    return s_RectangleContainsScreenPoint(rect, screenPoint, cam);
}

Ray RectTransformUtility::ScreenPointToRay(Camera* cam, Vector2 screenPoint)
{
    if (TavroEngine::Object::op_Implicit(cam))
        return cam->ScreenPointToRay(Vector3(screenPoint.x, screenPoint.y, 0.0f));
    // Without a camera, screen coordinates are taken as world coordinates: the point (320, 240)
    // gives a ray from (320, 240, -100) along positive z.
    return Ray(Vector3(screenPoint.x, screenPoint.y, -100.0f), Vector3(0.0f, 0.0f, 1.0f));
}

Vector2 RectTransformUtility::PixelAdjustPoint(Vector2 point, Transform* elementTransform, Canvas* canvas)
{
    Vector2 output{};
    PixelAdjustPoint(point, elementTransform, canvas, output);
    return output;
}

void RectTransformUtility::PixelAdjustPoint(Vector2 point, Transform* elementTransform, Canvas* canvas,
                                            Vector2& output)
{
    INTERNAL_CALL_PixelAdjustPoint(point, elementTransform, canvas, output);
}

void RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint(Vector2& point, Transform* elementTransform,
                                                          Canvas* canvas, Vector2& output)
{
    s_PixelAdjustPoint(point, elementTransform, canvas, output);
}

Rect RectTransformUtility::PixelAdjustRect(RectTransform* rectTransform, Canvas* canvas)
{
    Rect output{};
    INTERNAL_CALL_PixelAdjustRect(rectTransform, canvas, output);
    return output;
}

void RectTransformUtility::INTERNAL_CALL_PixelAdjustRect(RectTransform* rectTransform, Canvas* canvas,
                                                         Rect& output)
{
    s_PixelAdjustRect(rectTransform, canvas, output);
}

// Hits the endless plane in which the rectangle lies. No bounds are tested, so true does not mean
// that the point is within the rectangle; RectangleContainsScreenPoint is the call for that.
bool RectTransformUtility::ScreenPointToWorldPointInRectangle(RectTransform* rect, Vector2 screenPoint,
                                                              Camera* cam, Vector3& worldPoint)
{
    // Cleared before anything can fail, so a caller that gets false finds zero and not an old
    // point.
    worldPoint = Vector3(0.0f, 0.0f, 0.0f);
    Ray ray = ScreenPointToRay(cam, screenPoint);
    pravik::NotNull(rect);
    // The plane passes through the rectangle's position, and its normal is the rectangle's own
    // negative z direction turned into world space.
    Plane plane(Quaternion::op_Multiply(rect->get_rotation(), Vector3(0.0f, 0.0f, -1.0f)),
                rect->get_position());
    float enter = 0.0f;
    if (!plane.Raycast(ray, enter))
        return false;
    // The distance along the ray becomes a point. With no camera and an unrotated rectangle at z
    // 0, the ray from z -100 travels 100, so (320, 240) maps to (320, 240, 0).
    worldPoint = ray.GetPoint(enter);
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(RectTransform* rect, Vector2 screenPoint,
                                                              Camera* cam, Vector2& localPoint)
{
    localPoint = Vector2(0.0f, 0.0f);
    Vector3 worldPoint;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, cam, worldPoint))
        return false;
    // Reached only after a hit, by which time the inner call has checked rect for null. Building a
    // Vector2 from the local point drops its z.
    localPoint = Vector2(rect->InverseTransformPoint(worldPoint));
    return true;
}

// Mirrors the layout on one axis, 0 for horizontal and 1 for vertical. The size is left alone.
void RectTransformUtility::FlipLayoutOnAxis(RectTransform* rect, int32_t axis, bool keepPositioning,
                                            bool recursive)
{
    if (!TavroEngine::Object::op_Implicit(rect))
        return;
    // Children are always flipped with keepPositioning false, whatever the caller chose for the
    // top rectangle, so their places within the parent are mirrored even when the parent stays
    // put.
    if (recursive)
        ForEachRectChild(rect, [axis](RectTransform* child) { FlipLayoutOnAxis(child, axis, false, true); });

    Vector2 pivot = rect->get_pivot();
    pivot.set_Item(axis, 1.0f - pivot.get_Item(axis));
    rect->set_pivot(pivot);
    if (keepPositioning)
        return;

    // The position is an offset from the anchors, which are mirrored below, so it has to change
    // sign to match: 30 to the right of an anchor becomes 30 to the left of the mirrored one.
    Vector2 position = rect->get_anchoredPosition();
    position.set_Item(axis, -position.get_Item(axis));
    rect->set_anchoredPosition(position);

    Vector2 anchorMin = rect->get_anchorMin();
    Vector2 anchorMax = rect->get_anchorMax();
    // Mirroring swaps the two ends, so each new anchor comes from the opposite old one; anchors
    // 0.1 and 0.4 become 0.6 and 0.9, and the minimum stays the lower. The old minimum is saved
    // because anchorMin is overwritten before anchorMax needs it.
    float oldMin = anchorMin.get_Item(axis);
    anchorMin.set_Item(axis, 1.0f - anchorMax.get_Item(axis));
    anchorMax.set_Item(axis, 1.0f - oldMin);
    rect->set_anchorMin(anchorMin);
    rect->set_anchorMax(anchorMax);
}

void RectTransformUtility::FlipLayoutAxes(RectTransform* rect, bool keepPositioning, bool recursive)
{
    if (!TavroEngine::Object::op_Implicit(rect))
        return;
    // As in FlipLayoutOnAxis, descendants are handled in full, with keepPositioning false at every
    // level below the first.
    if (recursive)
        ForEachRectChild(rect, [](RectTransform* child) { FlipLayoutAxes(child, false, true); });

    // Pivot and size change even when keepPositioning is set; that flag holds back only the
    // anchored position and the two anchors.
    rect->set_pivot(GetTransposed(rect->get_pivot()));
    rect->set_sizeDelta(GetTransposed(rect->get_sizeDelta()));
    if (keepPositioning)
        return;
    rect->set_anchoredPosition(GetTransposed(rect->get_anchoredPosition()));
    rect->set_anchorMin(GetTransposed(rect->get_anchorMin()));
    rect->set_anchorMax(GetTransposed(rect->get_anchorMax()));
}

} // namespace TavroEngine
