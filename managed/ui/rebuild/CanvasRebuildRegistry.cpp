/*
 * Gathers the elements that asked for new layout or geometry and rebuilds them together when the
 * canvases are about to render. The static entry points go through one instance, made on first
 * use, which puts each element in a duplicate-free queue for layout or for graphics. RunRebuilds
 * drops null and destroyed entries, sorts the layout queue by depth, runs its stages, lets the
 * clippers work and then runs the graphic stages. Each queue has a flag that is set while its
 * stages run: it blocks removal from that queue and, for graphics, additions too.
 */
#include "managed/ui/rebuild/CanvasRebuildRegistry.h"

#include "managed/engine/core/Debug.h"
#include "managed/engine/core/Object.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/rendering/Canvas.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/clipping/RectClipperRegistry.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Exception.h"

namespace TavroEngine::UI
{

namespace
{
// The numbers repeat the enumerators of CanvasRebuildStage and must change with them. They must
// also stay consecutive, because RunStages steps from one stage to the next by adding one.
const pravik::EnumValue kStageNames[] = {
    {"BeforeLayout", 0}, {"Layout", 1}, {"AfterLayout", 2}, {"BeforeRender", 3}, {"LateBeforeRender", 4},
};
pravik::MethodInfo kRebuildableMethods[] = {
    PRAVIK_METHOD(ICanvasRebuildable, RebuildForStage, kUiAbstractMethod),
    PRAVIK_METHOD(ICanvasRebuildable, ElementTransform, kUiAbstractMethod),
    PRAVIK_METHOD(ICanvasRebuildable, LayoutRebuildDone, kUiAbstractMethod),
    PRAVIK_METHOD(ICanvasRebuildable, GraphicRebuildDone, kUiAbstractMethod),
    PRAVIK_METHOD(ICanvasRebuildable, IsElementDestroyed, kUiAbstractMethod),
};
pravik::FieldInfo kRegistryFields[] = {
    PRAVIK_FIELD(CanvasRebuildRegistry, m_RebuildingLayout, pravik::kFieldPrivate),
    PRAVIK_FIELD(CanvasRebuildRegistry, m_RebuildingGraphics, pravik::kFieldPrivate),
    PRAVIK_FIELD(CanvasRebuildRegistry, m_LayoutQueue, pravik::kFieldPrivate),
    PRAVIK_FIELD(CanvasRebuildRegistry, m_GraphicQueue, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(CanvasRebuildRegistry, Instance, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(CanvasRebuildRegistry, s_DepthComparison, pravik::kFieldPrivate),
};
pravik::MethodInfo kRegistryMethods[] = {
    PRAVIK_METHOD(CanvasRebuildRegistry, get_instance, kUiStaticMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(CanvasRebuildRegistry, TryQueueForLayoutRebuild, kUiStaticMethod),
    PRAVIK_METHOD(CanvasRebuildRegistry, QueueForLayoutRebuild, kUiStaticMethod),
    PRAVIK_METHOD(CanvasRebuildRegistry, TryQueueForGraphicRebuild, kUiStaticMethod),
    PRAVIK_METHOD(CanvasRebuildRegistry, QueueForGraphicRebuild, kUiStaticMethod),
    PRAVIK_METHOD(CanvasRebuildRegistry, RemoveFromRebuildQueues, kUiStaticMethod),
    PRAVIK_METHOD(CanvasRebuildRegistry, IsRebuildingLayout, kUiStaticMethod),
    PRAVIK_METHOD(CanvasRebuildRegistry, IsRebuildingGraphics, kUiStaticMethod),
    PRAVIK_METHOD(CanvasRebuildRegistry, RunRebuilds, pravik::kMethodPrivate),
    PRAVIK_METHOD(CanvasRebuildRegistry, CompareByHierarchyDepth,
                  pravik::kMethodPrivate | pravik::kMethodStatic),
};

// An element that is an engine object is usable while that object lives.
bool IsElementUsable(ICanvasRebuildable* element)
{
    // A null is refused first. An element that is no engine object has no engine lifetime to test
    // and falls through to true.
    if (element == nullptr)
        return false;
    if (auto* engineObject = pravik::As<TavroEngine::Object>(pravik::ToObject(element)))
        return TavroEngine::Object::op_Implicit(engineObject);
    return true;
}

// Gives 0 for a root and also for a null or destroyed transform, so an element without a live
// transform sorts alongside the roots.
int32_t CountAncestors(Transform* transform)
{
    if (!TavroEngine::Object::op_Implicit(transform))
        return 0;
    int32_t count = 0;
    for (Transform* parent = transform->get_parent(); parent != nullptr; parent = parent->get_parent())
        ++count;
    return count;
}

// Shared by both queues. The element stays queued after this message and is told it is done when
// FinishQueue reaches it.
void LogRefusedRemoval(ICanvasRebuildable* element)
{
    Debug::LogError(System::String::Format(
        "{0} cannot leave a rebuild queue while that queue is being rebuilt.", pravik::ToObject(element)));
}
} // namespace

PRAVIK_DEFINE_ENUM(CanvasRebuildStage, {.image = kUiImage,
                                        .nameSpace = "TavroEngine.UI",
                                        .name = "CanvasRebuildStage",
                                        .enumBase = &pravik::ClassOf<int32_t>,
                                        .enumValues = kStageNames});
PRAVIK_DEFINE_CLASS(ICanvasRebuildable, {.image = kUiImage,
                                         .nameSpace = "TavroEngine.UI",
                                         .name = "ICanvasRebuildable",
                                         .methods = kRebuildableMethods});
PRAVIK_DEFINE_CLASS(CanvasRebuildRegistry, {.image = kUiImage,
                                            .nameSpace = "TavroEngine.UI",
                                            .name = "CanvasRebuildRegistry",
                                            .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                            .fields = kRegistryFields,
                                            .methods = kRegistryMethods});

void CanvasRebuildRegistry::Ctor()
{
    pravik::Object::Ctor();
    // Both queues must exist before the handler is added, since RunRebuilds uses them without a
    // null check.
    m_LayoutQueue = pravik::New<Queue>();
    m_GraphicQueue = pravik::New<Queue>();
    Canvas::add_willRenderCanvases(
        pravik::NewDelegate<Canvas::WillRenderCanvases, &CanvasRebuildRegistry::RunRebuilds>(this));
}

CanvasRebuildRegistry* CanvasRebuildRegistry::get_instance()
{
    if (Instance == nullptr)
    {
        // The comparison is made before the registry because constructing the registry hooks
        // RunRebuilds to the canvas event, and RunRebuilds sorts with it.
        s_DepthComparison = pravik::NewDelegate<Queue::Comparison, &CompareByHierarchyDepth>();
        Instance = pravik::New<CanvasRebuildRegistry>();
    }
    return Instance;
}

bool CanvasRebuildRegistry::TryQueueForLayoutRebuild(ICanvasRebuildable* element)
{
    return get_instance()->InternalQueueForLayout(element);
}

bool CanvasRebuildRegistry::TryQueueForGraphicRebuild(ICanvasRebuildable* element)
{
    return get_instance()->InternalQueueForGraphic(element);
}

// The two queues are judged separately: while the layout stages run, the layout removal is refused
// but the element still leaves the graphic queue.
void CanvasRebuildRegistry::RemoveFromRebuildQueues(ICanvasRebuildable* element)
{
    CanvasRebuildRegistry* registry = get_instance();
    registry->InternalRemoveFromLayout(element);
    registry->InternalRemoveFromGraphic(element);
}

bool CanvasRebuildRegistry::InternalQueueForLayout(ICanvasRebuildable* element)
{
    // No flag is tested here, because RunStages picks up late arrivals. An element that joins
    // during stage 1 gets stages 1 and 2 in this run but not stage 0, and is then cleared with the
    // rest.
    return m_LayoutQueue->AddIfAbsent(element);
}

bool CanvasRebuildRegistry::InternalQueueForGraphic(ICanvasRebuildable* element)
{
    if (m_RebuildingGraphics)
    {
        Debug::LogError(
            System::String::Format("{0} asked for a graphic rebuild while the graphics are being rebuilt.",
                                   pravik::ToObject(element)));
        // False stands for a refusal here and for a duplicate below; only the logged error tells
        // them apart.
        return false;
    }
    return m_GraphicQueue->AddIfAbsent(element);
}

void CanvasRebuildRegistry::InternalRemoveFromLayout(ICanvasRebuildable* element)
{
    if (m_RebuildingLayout)
    {
        LogRefusedRemoval(element);
        return;
    }
    // The element is told before it is taken out, so if it queues itself again from within this
    // call it still counts as a duplicate and is removed all the same.
    pravik::NotNull(element)->LayoutRebuildDone();
    m_LayoutQueue->Remove(element);
}

void CanvasRebuildRegistry::InternalRemoveFromGraphic(ICanvasRebuildable* element)
{
    if (m_RebuildingGraphics)
    {
        LogRefusedRemoval(element);
        return;
    }
    pravik::NotNull(element)->GraphicRebuildDone();
    m_GraphicQueue->Remove(element);
}

// A negative result puts a first: a root against an element with two ancestors gives 0 - 2 = -2.
// The elements are used without a null check, which relies on DropInvalidElements having run
// before the sort.
int32_t CanvasRebuildRegistry::CompareByHierarchyDepth(ICanvasRebuildable* a, ICanvasRebuildable* b)
{
    return CountAncestors(a->ElementTransform()) - CountAncestors(b->ElementTransform());
}

void CanvasRebuildRegistry::DropInvalidElements()
{
    // Walks from the end, because RemoveAt shifts the later entries down: removing index 2 moves
    // only entries already visited.
    for (int32_t i = m_LayoutQueue->get_Count() - 1; i >= 0; --i)
    {
        ICanvasRebuildable* element = m_LayoutQueue->get_Item(i);
        if (element == nullptr)
        {
            m_LayoutQueue->RemoveAt(i);
        }
        else if (element->IsElementDestroyed())
        {
            // Unlike InternalRemoveFromLayout, this takes the element out first, so it is no
            // longer queued when it hears that it is done.
            m_LayoutQueue->RemoveAt(i);
            element->LayoutRebuildDone();
        }
    }
    // The graphic queue gets the same treatment with its own done call; an element destroyed while
    // in both queues is told once for each.
    for (int32_t i = m_GraphicQueue->get_Count() - 1; i >= 0; --i)
    {
        ICanvasRebuildable* element = m_GraphicQueue->get_Item(i);
        if (element == nullptr)
        {
            m_GraphicQueue->RemoveAt(i);
        }
        else if (element->IsElementDestroyed())
        {
            m_GraphicQueue->RemoveAt(i);
            element->GraphicRebuildDone();
        }
    }
}

// The count is read again every step: an element queued during a stage is
// rebuilt in that same stage.
void CanvasRebuildRegistry::RunStages(Queue* queue, CanvasRebuildStage first, CanvasRebuildStage last)
{
    // The last stage is included, and every element passes one stage before any meets the next.
    // With A and B queued for layout the order is A0, B0, A1, B1, A2, B2.
    for (int32_t stage = int32_t(first); stage <= int32_t(last); ++stage)
    {
        // An index keeps its meaning during the walk because removal from this queue is refused
        // while its flag is set.
        for (int32_t i = 0; i < queue->get_Count(); ++i)
        {
            ICanvasRebuildable* element = queue->get_Item(i);
            // An element that dies during the run is skipped but stays in the queue, so
            // FinishQueue still tells it that it is done.
            if (!IsElementUsable(element))
                continue;
            try
            {
                element->RebuildForStage(CanvasRebuildStage(stage));
            }
            catch (const pravik::ManagedException& failure)
            {
                // The failure is logged with the element's transform as context and the walk goes
                // on. The failed element stays queued and is called again in the next stage.
                Debug::LogException(failure.Get(), queue->get_Item(i)->ElementTransform());
            }
        }
    }
}

// Every element hears that it is done even when one of them fails, and the
// queue and its flag are cleared on every way out: a failure here would
// otherwise leave the flag set and refuse every later queuing.
void CanvasRebuildRegistry::FinishQueue(Queue* queue, bool layout)
{
    // The flag is still set during these calls, so an element trying to leave this queue is
    // refused and the queue cannot shrink under the index.
    for (int32_t i = 0; i < queue->get_Count(); ++i)
    {
        ICanvasRebuildable* element = queue->get_Item(i);
        try
        {
            if (layout)
                element->LayoutRebuildDone();
            else
                element->GraphicRebuildDone();
        }
        catch (const pravik::ManagedException& failure)
        {
            Debug::LogException(failure.Get());
        }
    }
    queue->Clear();
    (layout ? m_RebuildingLayout : m_RebuildingGraphics) = false;
}

// What escapes (the depth sort asking a failing element, a failing
// clipper) still leaves both queues empty and both flags clear for the
// next frame.
void CanvasRebuildRegistry::RunRebuilds()
{
    try
    {
        DropInvalidElements();
        m_RebuildingLayout = true;
        // Sorted once, after the flag is set. Elements queued during the stages come after the
        // sorted ones whatever their depth. The graphic queue is not sorted and runs in its own
        // order.
        m_LayoutQueue->SortBy(s_DepthComparison);
        RunStages(m_LayoutQueue, CanvasRebuildStage::BeforeLayout, CanvasRebuildStage::AfterLayout);
        FinishQueue(m_LayoutQueue, true);

        // Clipping sits between the two flags: layout is finished, and the graphic queue still
        // accepts elements, so a graphic rebuild asked for here runs in this same frame. A layout
        // rebuild asked for from here on waits for the next run.
        RectClipperRegistry::ClipAll();

        m_RebuildingGraphics = true;
        RunStages(m_GraphicQueue, CanvasRebuildStage::BeforeRender, CanvasRebuildStage::LateBeforeRender);
        FinishQueue(m_GraphicQueue, false);
    }
    catch (...)
    {
        // RunStages and FinishQueue catch only managed exceptions, so other kinds thrown by an
        // element also end up here. After the reset the failure goes on to whoever raised the
        // event.
        m_LayoutQueue->Clear();
        m_GraphicQueue->Clear();
        m_RebuildingLayout = false;
        m_RebuildingGraphics = false;
        throw;
    }
}

} // namespace TavroEngine::UI
