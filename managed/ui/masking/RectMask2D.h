#pragma once
// A rectangle mask: clips the graphics below it to its own rectangle, and
// to the rectangles of the rectangle masks above it, on their canvas
// renderers instead of through the stencil, culls those wholly outside, and
// turns away hits outside it.
#include "managed/engine/math/Rect.h"
#include "managed/engine/math/Vector2.h"
#include "managed/engine/math/Vector3.h"
#include "managed/ui/clipping/RectClipperRegistry.h"
#include "managed/ui/eventsystem/UIComponentBase.h"
#include "managed/ui/graphics/GraphicInterfaces.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine
{
class Camera;
class Canvas;
class RectTransform;
} // namespace TavroEngine

namespace TavroEngine::UI
{

class IRectClippable;

// Converts a rect transform into the space of a canvas, reusing its corner
// buffers.
class CanvasRectMeasurer final : public pravik::Object
{
    PRAVIK_OBJECT(CanvasRectMeasurer, pravik::Object)
public:
    void Ctor();
    Rect CanvasRect(RectTransform* transform, Canvas* canvas);

    pravik::Array<Vector3>* m_WorldCorners;
    pravik::Array<Vector3>* m_CanvasCorners;
};

class RectMask2D : public EventSystems::UIComponentBase, public IRectClipper, public ICanvasHitFilter
{
    PRAVIK_OBJECT(RectMask2D, EventSystems::UIComponentBase)
public:
    void Ctor();

    // The own rectangle in the space of the outermost canvas above.
    Rect get_canvasRect();
    RectTransform* get_rectTransform();

    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;
    void OnCanvasHierarchyChanged() override;
    bool IsHitLocationValid(Vector2 screenPoint, Camera* eventCamera) override;

    void AddClipTarget(IRectClippable* clippable);
    void RemoveClipTarget(IRectClippable* clippable);
    void ApplyClipping() override;

    CanvasRectMeasurer* m_Measurer;
    RectTransform* m_RectTransform;
    System::Collections::Generic::List<IRectClippable*>* m_ClipTargets;
    bool m_ShouldRecalculateClipRects;
    System::Collections::Generic::List<RectMask2D*>* m_Clippers;
    Rect m_LastClipRectCanvasSpace;
    bool m_LastValidClipRect;
    bool m_ForceClip;
};

} // namespace TavroEngine::UI
