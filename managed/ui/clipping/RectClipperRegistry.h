#pragma once
// The rectangle clippers (as opposed to stencil masks) that clip once per
// frame, between the layout and the graphic stages of the canvas rebuild,
// and the rectangle arithmetic they share.
#include "managed/engine/math/Rect.h"
#include "managed/ui/utility/OrderedSet.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine::UI
{

class RectMask2D;

class IRectClipper
{
    PRAVIK_INTERFACE(IRectClipper)
public:
    virtual void ApplyClipping() = 0;
};

class RectClipperRegistry final : public pravik::Object
{
    PRAVIK_OBJECT(RectClipperRegistry, pravik::Object)
public:
    void Ctor();

    static RectClipperRegistry* get_instance();
    // A null clipper is ignored; a clipper added twice clips once.
    static void AddClipper(IRectClipper* clipper);
    static void RemoveClipper(IRectClipper* clipper);
    // A clipper added while this runs clips in the same pass.
    static void ClipAll();

    static inline RectClipperRegistry* Instance = nullptr;
    OrderedSet<IRectClipper*>* m_Clippers;
};

class ClipRectUtility
{
public:
    // Touching rectangles meet in a zero-width or zero-height rectangle;
    // apart, they give (0, 0, 0, 0).
    static Rect IntersectTwoRects(Rect a, Rect b);
    // The canvas-space rectangles of all the masks intersected; an empty
    // list or an empty intersection is not valid and gives (0, 0, 0, 0).
    static Rect IntersectClipRects(System::Collections::Generic::List<RectMask2D*>* masks, bool& valid);
};

} // namespace TavroEngine::UI
