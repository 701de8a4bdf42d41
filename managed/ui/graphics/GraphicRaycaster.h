#pragma once
// The raycaster of a canvas: the canvas's graphics under a pointer, the
// front-most (deepest drawn) first, optionally hidden behind 2-D or 3-D
// physics objects in front of them.
#include <cstdint>

#include "managed/ui/eventsystem/RaycasterBase.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine
{
class Canvas;
}

namespace TavroEngine::UI
{

class Graphic;

// Which physics objects can hide graphics.
enum class RaycastBlocking : int32_t
{
    NoBlocking = 0,
    Flat2D = 1,
    Solid3D = 2,
    AllBlocking = 3,
};
PRAVIK_ENUM(RaycastBlocking);

class GraphicRaycaster : public EventSystems::RaycasterBase
{
    PRAVIK_OBJECT(GraphicRaycaster, EventSystems::RaycasterBase)
public:
    using GraphicList = System::Collections::Generic::List<Graphic*>;
    using RaycastList = System::Collections::Generic::List<EventSystems::RaycastResult>;

    void Ctor();

    bool get_skipBackFacing() { return skipBackFacing; }
    void set_skipBackFacing(bool value) { skipBackFacing = value; }
    RaycastBlocking get_blockingKind() { return blockingKind; }
    void set_blockingKind(RaycastBlocking value) { blockingKind = value; }
    int32_t get_blockingMask() { return blockingMask; }
    void set_blockingMask(int32_t value) { blockingMask = value; }

    int32_t sortOrderPriority() override;
    int32_t renderOrderPriority() override;
    // None for an overlay canvas, or a camera canvas without a camera.
    Camera* EventCamera() override;
    void Raycast(EventSystems::PointerData* pointer, RaycastList* results) override;
    // The canvas's raycast targets under the point, deepest first, appended
    // to the output. Not reentrant: one shared scratch list.
    static void CollectGraphicHits(Canvas* canvas, Camera* eventCamera, Vector2 screenPoint,
                                   GraphicList* output);

    bool skipBackFacing;          // serialized; read from "ignoreReversedGraphics" too
    RaycastBlocking blockingKind; // serialized; read from "blockingObjects" too
    int32_t blockingMask;         // layers that can block
    Canvas* cachedCanvas;         // looked up again whenever destroyed
    GraphicList* hitList;         // reused for every raycast

private:
    Canvas* OwnCanvas();

    static inline GraphicList* s_SortedGraphics = nullptr;
};

} // namespace TavroEngine::UI
