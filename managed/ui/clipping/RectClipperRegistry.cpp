/*
 * Keeps one shared set of rectangle clippers and runs them on request, and computes the overlap of
 * mask rectangles. Clippers enter and leave through static calls that reach the set by way of
 * get_instance, which builds the registry on first use; ClipAll then walks the set by index. The
 * rectangle helpers hold no state: IntersectClipRects folds a list of masks through
 * IntersectTwoRects and reports whether an area remains.
 */
#include "managed/ui/clipping/RectClipperRegistry.h"

#include <algorithm>

#include "managed/ui/UiMetadata.h"
#include "managed/ui/masking/RectMask2D.h"
#include "platform/pravik/Throw.h"

namespace TavroEngine::UI
{

namespace
{
pravik::MethodInfo kRectClipperMethods[] = {
    PRAVIK_METHOD(IRectClipper, ApplyClipping, kUiVirtualMethod | pravik::kMethodAbstract),
};
pravik::FieldInfo kClipperRegistryFields[] = {
    PRAVIK_STATIC_FIELD(RectClipperRegistry, Instance, pravik::kFieldPrivate),
    PRAVIK_FIELD(RectClipperRegistry, m_Clippers, pravik::kFieldPrivate),
};
pravik::MethodInfo kClipperRegistryMethods[] = {
    PRAVIK_METHOD(RectClipperRegistry, get_instance, kUiStaticMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(RectClipperRegistry, AddClipper, kUiStaticMethod),
    PRAVIK_METHOD(RectClipperRegistry, RemoveClipper, kUiStaticMethod),
    PRAVIK_METHOD(RectClipperRegistry, ClipAll, kUiStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(IRectClipper, {.image = kUiImage,
                                   .nameSpace = "TavroEngine.UI",
                                   .name = "IRectClipper",
                                   .methods = kRectClipperMethods});
PRAVIK_DEFINE_CLASS(RectClipperRegistry, {.image = kUiImage,
                                          .nameSpace = "TavroEngine.UI",
                                          .name = "RectClipperRegistry",
                                          .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                          .fields = kClipperRegistryFields,
                                          .methods = kClipperRegistryMethods});

void RectClipperRegistry::Ctor()
{
    pravik::Object::Ctor();
    // The static methods use m_Clippers without a null check, so it has to exist before
    // get_instance hands the object out.
    m_Clippers = pravik::New<OrderedSet<IRectClipper*>>();
}

RectClipperRegistry* RectClipperRegistry::get_instance()
{
    if (Instance == nullptr)
        Instance = pravik::New<RectClipperRegistry>();
    return Instance;
}

void RectClipperRegistry::AddClipper(IRectClipper* clipper)
{
    if (clipper == nullptr)
        return;
    get_instance()->m_Clippers->AddIfAbsent(clipper);
}

void RectClipperRegistry::RemoveClipper(IRectClipper* clipper)
{
    get_instance()->m_Clippers->Remove(clipper);
}

void RectClipperRegistry::ClipAll()
{
    OrderedSet<IRectClipper*>* clippers = get_instance()->m_Clippers;
    // The count is read again on each step, which is how a clipper registered from inside
    // ApplyClipping gets its turn.
    for (int32_t i = 0; i < clippers->get_Count(); ++i)
        clippers->get_Item(i)->ApplyClipping();
}

Rect ClipRectUtility::IntersectTwoRects(Rect a, Rect b)
{
    const float xMin = std::max(a.get_x(), b.get_x());
    const float xMax = std::min(a.get_x() + a.get_width(), b.get_x() + b.get_width());
    const float yMin = std::max(a.get_y(), b.get_y());
    const float yMax = std::min(a.get_y() + a.get_height(), b.get_y() + b.get_height());
    // With a = (0, 0, 10, 10) and b = (4, 6, 10, 10) the edges are x 4 to 10 and y 6 to 10, giving
    // (4, 6, 6, 4). If b starts at x = 12 instead, xMax is 10, below the xMin of 12, and the zero
    // rectangle is returned.
    if (xMax >= xMin && yMax >= yMin)
        return Rect(xMin, yMin, xMax - xMin, yMax - yMin);
    return Rect(0.0f, 0.0f, 0.0f, 0.0f);
}

Rect ClipRectUtility::IntersectClipRects(System::Collections::Generic::List<RectMask2D*>* masks, bool& valid)
{
    if (masks == nullptr)
        pravik::ThrowNullReference();
    if (masks->get_Count() == 0)
    {
        valid = false;
        return Rect(0.0f, 0.0f, 0.0f, 0.0f);
    }
    Rect current = masks->get_Item(0)->get_canvasRect();
    for (int32_t i = 0; i < masks->get_Count(); ++i)
        current = IntersectTwoRects(current, masks->get_Item(i)->get_canvasRect());
    // Stricter than IntersectTwoRects: masks that merely touch leave no area and count as invalid.
    // A zero size reached early can't grow again, since a further intersection does not widen the
    // result.
    if (current.get_width() <= 0.0f || current.get_height() <= 0.0f)
    {
        valid = false;
        return Rect(0.0f, 0.0f, 0.0f, 0.0f);
    }
    valid = true;
    const float xMax = current.get_x() + current.get_width();
    const float yMax = current.get_y() + current.get_height();
    return Rect(current.get_x(), current.get_y(), xMax - current.get_x(), yMax - current.get_y());
}

} // namespace TavroEngine::UI
