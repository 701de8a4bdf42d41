#pragma once
// Elements never redo their layout or geometry at once: they queue here,
// and once per frame, just before the canvases render, the registry runs
// the layout stages (parents first), asks the rectangle clippers to clip
// and runs the graphic stages.
#include <cstdint>

#include "managed/ui/utility/OrderedSet.h"

namespace TavroEngine
{
class Transform;
}

namespace TavroEngine::UI
{

// 0-2 are the layout stages, 3-4 the graphic stages.
enum class CanvasRebuildStage : int32_t
{
    BeforeLayout = 0,
    Layout = 1,
    AfterLayout = 2,
    BeforeRender = 3,
    LateBeforeRender = 4,
};
PRAVIK_ENUM(CanvasRebuildStage);

class ICanvasRebuildable
{
    PRAVIK_INTERFACE(ICanvasRebuildable)
public:
    virtual void RebuildForStage(CanvasRebuildStage stage) = 0;
    // The context of a logged failure and the key of the depth sort.
    virtual Transform* ElementTransform() = 0;
    virtual void LayoutRebuildDone() = 0;
    virtual void GraphicRebuildDone() = 0;
    virtual bool IsElementDestroyed() = 0;
};

class CanvasRebuildRegistry final : public pravik::Object
{
    PRAVIK_OBJECT(CanvasRebuildRegistry, pravik::Object)
public:
    using Queue = OrderedSet<ICanvasRebuildable*>;

    // Hooks the registry to the canvases' will-render event.
    void Ctor();
    static CanvasRebuildRegistry* get_instance();

    // False when already queued. Allowed while the layout stages run.
    static bool TryQueueForLayoutRebuild(ICanvasRebuildable* element);
    static void QueueForLayoutRebuild(ICanvasRebuildable* element) { TryQueueForLayoutRebuild(element); }
    // Refused (and logged) while the graphic stages run.
    static bool TryQueueForGraphicRebuild(ICanvasRebuildable* element);
    static void QueueForGraphicRebuild(ICanvasRebuildable* element) { TryQueueForGraphicRebuild(element); }
    // The element is told it is done with each queue, queued or not;
    // refused (and logged) for a queue whose stages run.
    static void RemoveFromRebuildQueues(ICanvasRebuildable* element);
    static bool IsRebuildingLayout() { return get_instance()->m_RebuildingLayout; }
    static bool IsRebuildingGraphics() { return get_instance()->m_RebuildingGraphics; }

    // The will-render handler.
    void RunRebuilds();

    static int32_t CompareByHierarchyDepth(ICanvasRebuildable* a, ICanvasRebuildable* b);

    bool m_RebuildingLayout;
    bool m_RebuildingGraphics;
    Queue* m_LayoutQueue;
    Queue* m_GraphicQueue;

    static inline CanvasRebuildRegistry* Instance = nullptr;
    static inline Queue::Comparison* s_DepthComparison = nullptr;

private:
    bool InternalQueueForLayout(ICanvasRebuildable* element);
    bool InternalQueueForGraphic(ICanvasRebuildable* element);
    void InternalRemoveFromLayout(ICanvasRebuildable* element);
    void InternalRemoveFromGraphic(ICanvasRebuildable* element);
    void DropInvalidElements();
    void RunStages(Queue* queue, CanvasRebuildStage first, CanvasRebuildStage last);
    void FinishQueue(Queue* queue, bool layout);
};

} // namespace TavroEngine::UI
