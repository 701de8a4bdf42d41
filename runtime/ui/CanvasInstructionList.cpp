/*
 * Turns a canvas's transform hierarchy into a flat list of render instructions, one for each bound
 * renderer handle and one marker for each nested canvas met on the way. CollectInstructions clears
 * the list, walks the tree, sorts the child canvases by the order the walk gave them and then
 * numbers depths across the whole canvas tree. Handles and instructions refer to each other by
 * position, so entries are not erased singly; a detached handle leaves a null slot until the next
 * collection.
 */
#include "runtime/ui/CanvasInstructionList.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/scene/GameObject.h"
#include "runtime/scene/RectTransform.h"
#include "runtime/scene/SceneQueries.h"
#include "runtime/scene/Transform.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasRenderer.h"

namespace UI
{
namespace
{
constexpr float kFlatTolerance = 0.001f;

// The marker of a nested canvas: its rectangle, placed in this canvas's space.
void AppendMarker(CanvasInstructionList& list, Canvas& nested)
{
    const int index = list.AppendInstruction();
    // Taken after the append, because growing the array may move its elements; the reference must
    // not be kept across another append.
    RenderInstruction& marker = list.Instructions()[uint64_t(index)];
    marker.nestedCanvas = true;
    marker.index = index;
    Matrix4x4f world = Matrix4x4f::identity;
    Rectf rect;
    if (RectTransform* rectTransform = dynamic_object_cast<RectTransform>(ComponentTransform(nested)))
    {
        rectTransform->GetWorldMatrixCached(world);
        rect = rectTransform->GetRect();
    }
    MultiplyAffineMatrices(nested.GetReferenceMatrix(), world, marker.matrix);
    // A negative size still gives an ordered box: x = 10 with width = -4 spans 6 to 10.
    marker.localBounds = MinMaxAABB(
        Vector3f(std::min(rect.x, rect.x + rect.width), std::min(rect.y, rect.y + rect.height), 0.0f),
        Vector3f(std::max(rect.x, rect.x + rect.width), std::max(rect.y, rect.y + rect.height), 0.0f));
    MinMaxAABB bounds;
    AABBThroughMatrixToMinMax(marker.localBounds, marker.matrix, bounds);
    marker.SetWorldBounds(bounds);
}

// One depth-first walk for one canvas. The counter hands out positions to the child canvases in
// the order they are first met.
struct Collection
{
    Canvas& canvas;
    int32_t counter = 0;

    void Visit(Transform& node)
    {
        GameObject* gameObject = node.GetGameObjectPtr();
        CanvasRenderer* renderer =
            gameObject != nullptr
                ? static_cast<CanvasRenderer*>(gameObject->FindComponentExact(CanvasRenderer::kClassID))
                : nullptr;
        // A node that draws nothing itself may still have drawing descendants, so the walk goes on
        // below it.
        if (renderer == nullptr || !gameObject->IsActive())
        {
            VisitChildren(node);
            return;
        }
        Canvas* owner = static_cast<Canvas*>(FindComponentInParents(*gameObject, Canvas::kClassID));
        if (owner == &canvas)
        {
            renderer->AttachToCanvas(canvas, false);
            VisitChildren(node);
            // The pop instruction is bound after the children, so it follows the whole sub-tree in
            // the list.
            if (renderer->GetHasPopInstruction() && gameObject->IsActive())
                renderer->AttachToCanvas(canvas, true);
            return;
        }
        if (owner == nullptr)
            return;
        // Climbs to the canvas directly below this one: with A over B over C, a renderer owned by
        // C is counted for B while A is collected. The walk does not descend further from this
        // node, since its renderers belong to the nested canvas's own list.
        while (owner->GetParentCanvas() != nullptr && owner->GetParentCanvas() != &canvas)
            owner = owner->GetParentCanvas();
        // CollectInstructions resets the order to -1, so a child canvas gets its marker at the
        // first of its renderers met and no second one later.
        if (owner->GetOrderInParent() == -1.0f)
        {
            AppendMarker(canvas.GetInstructionList(), *owner);
            owner->SetOrderInParent(float(counter++));
        }
    }

    void VisitChildren(Transform& node)
    {
        for (int i = 0; i < node.GetChildCount(); ++i)
            Visit(*node.GetChild(i));
    }
};

// Orders child canvases by sorting layer (skipped for overlay), then sorting order, then hierarchy
// position. Those the walk never met keep -1 and go last: 0, 2, -1.
bool ChildCanvasBefore(Canvas* a, Canvas* b)
{
    if (a->GetEffectiveRenderMode() != kScreenSpaceOverlay &&
        a->GetSortingLayerRank() != b->GetSortingLayerRank())
        return a->GetSortingLayerRank() < b->GetSortingLayerRank();
    const int16_t orderA = a->GetSortingOrder(), orderB = b->GetSortingOrder();
    if (orderA != orderB)
        return orderA < orderB;
    if (a->GetOrderInParent() == -1.0f)
        return false;
    if (b->GetOrderInParent() == -1.0f)
        return true;
    return a->GetOrderInParent() < b->GetOrderInParent();
}

// Gives handles one running depth across nested canvases. A gap in the instruction positions
// stands for a marker, and the next sorted child is numbered there. With handles at positions 0
// and 2, a child of three handles between them and the counter at 5, the first handle gets 5, the
// child's get 6 to 8 and the last gets 9.
void NumberDepths(Canvas& canvas, int32_t& counter)
{
    const dynamic_array<Canvas*>& children = canvas.GetChildCanvases();
    uint64_t nextChild = 0;
    int32_t position = 0;
    for (InstructionHandle* handle : canvas.GetInstructionList().Handles())
    {
        if (handle == nullptr)
            continue;
        while (handle->instructionIndex > position)
        {
            if (nextChild < children.size())
                NumberDepths(*children[nextChild++], counter);
            ++position;
        }
        handle->absoluteDepth = counter++;
        ++position;
    }
    // Children whose markers follow the last handle, or that have no marker, are numbered at the
    // end.
    while (nextChild < children.size())
        NumberDepths(*children[nextChild++], counter);
}
} // namespace

MinMaxAABB EmptyCanvasBounds()
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    return MinMaxAABB(Vector3f(kInfinity, kInfinity, kInfinity),
                      Vector3f(-kInfinity, -kInfinity, -kInfinity));
}

void ReleaseCanvasMeshData(SharedMeshData*& meshData)
{
    if (meshData != nullptr)
        ThreadSharedObject::Release(meshData, kMemVertexData);
    meshData = nullptr;
}

// Negating the second pair lets one lane-wise less-than test both ends of both axes. For x ranges
// 0 to 10 and 5 to 15 it checks 0 < 15 and -10 < -5, an overlap; against 10 to 20 it checks -10 <
// -10, so boxes that merely touch do not overlap.
void RenderInstruction::SetWorldBounds(const MinMaxAABB& world)
{
    worldBounds = world;
    overlapMin[0] = world.m_Min.x;
    overlapMin[1] = world.m_Min.y;
    overlapMin[2] = -world.m_Max.x;
    overlapMin[3] = -world.m_Max.y;
    overlapMax[0] = world.m_Max.x;
    overlapMax[1] = world.m_Max.y;
    overlapMax[2] = -world.m_Min.x;
    overlapMax[3] = -world.m_Min.y;
    flat = std::fabs(world.m_Min.z) <= kFlatTolerance && std::fabs(world.m_Max.z) <= kFlatTolerance;
}

CanvasInstructionList::CanvasInstructionList() : m_Handles(kMemRenderer), m_Instructions(kMemRenderer) {}

CanvasInstructionList::~CanvasInstructionList()
{
    Release();
}

int CanvasInstructionList::AppendInstruction()
{
    m_Instructions.emplace_back();
    return int(m_Instructions.size() - 1);
}

// The handle must be unbound beforehand, as its old position is overwritten. The list keeps its
// address, so it must stay in place until it is detached or the list is cleared.
void CanvasInstructionList::BindHandle(InstructionHandle& handle)
{
    handle.list = this;
    handle.instructionIndex = AppendInstruction();
    handle.handleIndex = int32_t(m_Handles.size());
    m_Handles.push_back(&handle);
    Flag(kRebuildBatches | kRecollect);
}

void CanvasInstructionList::DetachHandle(InstructionHandle& handle)
{
    if (handle.list == this)
    {
        if (handle.instructionIndex >= 0 && uint64_t(handle.instructionIndex) < m_Instructions.size())
            ReleaseCanvasMeshData(m_Instructions[uint64_t(handle.instructionIndex)].meshData);
        // Nulling the slot instead of erasing it keeps the handleIndex of the other handles valid.
        if (handle.handleIndex >= 0 && uint64_t(handle.handleIndex) < m_Handles.size())
            m_Handles[uint64_t(handle.handleIndex)] = nullptr;
        handle.Reset();
    }
    Flag(kRebuildBatches | kRecollect);
}

void CanvasInstructionList::Clear()
{
    // A handle that now belongs to another list is left alone.
    for (InstructionHandle* handle : m_Handles)
        if (handle != nullptr && handle->list == this)
            handle->Reset();
    for (RenderInstruction& instruction : m_Instructions)
        ReleaseCanvasMeshData(instruction.meshData);
    m_Handles.clear();
    m_Instructions.clear();
    vertexTotal = 0;
    indexTotal = 0;
}

void CanvasInstructionList::Release()
{
    Clear();
    m_Handles.clear_dealloc();
    m_Instructions.clear_dealloc();
}

void CollectInstructions(Canvas& canvas)
{
    // A running batch job may still read the instructions that Clear is about to drop.
    WaitForCanvasBatchJob(canvas);
    CanvasInstructionList& list = canvas.GetInstructionList();
    list.Clear();
    dynamic_array<Canvas*>& children = canvas.GetChildCanvasesInternal();
    for (Canvas* child : children)
        child->SetOrderInParent(-1.0f);
    Collection collection{canvas};
    if (Transform* root = ComponentTransform(canvas))
        collection.Visit(*root);
    std::sort(children.begin(), children.end(), &ChildCanvasBefore);
    int32_t counter = 0;
    NumberDepths(*canvas.GetSortingRoot(), counter);
    // BindHandle raises kRecollect during the walk, so lowering it earlier would make the next
    // update collect again.
    list.Unflag(CanvasInstructionList::kRecollect);
    list.Flag(CanvasInstructionList::kRebuildBatches);
}
} // namespace UI
