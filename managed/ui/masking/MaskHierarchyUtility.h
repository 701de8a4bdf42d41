#pragma once
// The hierarchy walks both kinds of masking need: how many stencil masks lie
// above an element (up to the canvas that sorts it), which canvas that is,
// and telling the elements below a mask that it changed.
#include <cstdint>

#include "platform/pravik/Object.h"
#include "platform/pravik/Registration.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine
{
class Component;
class Transform;
} // namespace TavroEngine

namespace TavroEngine::UI
{

class IRectClippable;
class RectMask2D;

class MaskHierarchyUtility final : public pravik::Object
{
    PRAVIK_OBJECT(MaskHierarchyUtility, pravik::Object)
public:
    // The stencil maskables below the mask's object and its active
    // descendants, the mask's own object left out.
    static void NotifyStencilChanged(Component* mask);
    // The same for the rectangle clippables.
    static void NotifyRectMaskChanged(Component* mask);
    // The nearest canvas that sorts on its own, else the outermost; null
    // without a canvas.
    static Transform* FindSortingRootCanvas(Transform* start);
    // Active masks with an active graphic between the transform's parent and
    // stopAt (included), one per object.
    static int32_t CountStencilDepth(Transform* transform, Transform* stopAt);
    // The nearest rectangle mask on the clippable's object or its active
    // ancestors; null without one.
    static RectMask2D* FindRectMaskForClippable(IRectClippable* clippable);
    // The rectangle masks on the clipper's object and its active ancestors,
    // nearest first, in place of what the list held.
    static void CollectRectMasks(RectMask2D* clipper, System::Collections::Generic::List<RectMask2D*>* masks);
};

} // namespace TavroEngine::UI
