/*
 * Turns the state set on a UI element into the render instructions of the canvas that draws it.
 * Setters and transform messages store the new value, add change bits to m_PendingChanges and mark
 * the renderer in the CanvasManager under its current canvas. ApplyPendingChanges later copies the
 * flagged state into the main instruction and, when the pop handle is bound, into a second one.
 * Changes of structure, such as a new sibling order, flag the instruction list for recollection
 * instead. Nothing is applied until AttachToCanvas has bound the main handle; until then the bits
 * wait. SetCanvas changes only m_Canvas and leaves the handles bound where they are.
 */
#include "runtime/ui/CanvasRenderer.h"

#include <algorithm>
#include <cmath>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/SceneQueries.h"
#include "runtime/scene/TransferInstantiation.h"
#include "runtime/scene/Transform.h"
#include "runtime/shaders/Material.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasManager.h"

namespace UI
{
namespace
{
// These bits (0x013 together) still update the instruction on their own, but flag a batch rebuild
// only when kChangedNeedsRebuild is pending too.
constexpr uint16_t kBatchRebuildOnlyWithNeed = kChangedWorldBounds | kChangedMatrix | kChangedClipRect;
constexpr float kRendererFlatTolerance = 0.001f;

// The order in which pending changes are applied: the matrix before the
// bounds it moves, the totals before the mesh counts they sum.
constexpr uint16_t kApplyOrder[] = {kChangedOrder,       kChangedMatrix,      kChangedCull,     kChangedMesh,
                                    kChangedLocalBounds, kChangedWorldBounds, kChangedClipRect, kChangedColor,
                                    kChangedGroupAlpha,  kChangedMaterials};

Canvas* NearestCanvas(GameObject* gameObject)
{
    return gameObject != nullptr ? static_cast<Canvas*>(FindComponentInParents(*gameObject, Canvas::kClassID))
                                 : nullptr;
}

// Keeps the existing entries and sets new ones to 0, the ID used for "no material". The resize
// leaves new entries unset, so growing from 2 to 4 must write indices 2 and 3 here. A negative
// count empties the list.
void SetListSize(dynamic_array<int32_t>& list, int count)
{
    count = std::max(count, 0);
    const uint64_t previous = list.size();
    list.resize_uninitialized(uint64_t(count));
    for (uint64_t i = previous; i < list.size(); ++i)
        list[i] = 0;
}

// The static cast relies on the handler being registered for CanvasRenderer's class ID, as
// CanvasRendererClassInitialize does. The integer payload carries the transform change bits.
void OnTransformChangedMessage(Object* receiver, int, MessageData& data)
{
    static_cast<CanvasRenderer*>(receiver)->OnTransformChanged(uint32_t(data.intValue));
}

void OnCanvasGroupChangedMessage(Object* receiver, int, MessageData&)
{
    static_cast<CanvasRenderer*>(receiver)->OnCanvasGroupChanged();
}

void OnCanvasHierarchyChangedMessage(Object* receiver, int, MessageData&)
{
    static_cast<CanvasRenderer*>(receiver)->OnCanvasHierarchyChanged();
}
} // namespace

void CanvasRendererClassInitialize()
{
    AddMessageHandler(CanvasRenderer::kClassID, kOnTransformChanged, &OnTransformChangedMessage,
                      MessageIdentifier::kIntParameter);
    AddMessageHandler(CanvasRenderer::kClassID, kOnCanvasGroupChanged, &OnCanvasGroupChangedMessage, 0);
    AddMessageHandler(CanvasRenderer::kClassID, kOnCanvasHierarchyChanged, &OnCanvasHierarchyChangedMessage,
                      0);
}

// Starts from an alpha of 1 and passes the canvas's transform as the end of the walk; without a
// canvas that end is null.
float GetRendererGroupAlpha(CanvasRenderer& renderer)
{
    Canvas* canvas = renderer.GetCanvas();
    Transform* canvasTransform = canvas != nullptr ? ComponentTransform(*canvas) : nullptr;
    return GroupAlpha(ComponentTransform(renderer), canvasTransform, 1.0f);
}

IMPLEMENT_OBJECT_CLASS(CanvasRenderer, &CanvasRendererClassInitialize, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(CanvasRenderer)

CanvasRenderer::CanvasRenderer(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode), m_SubMeshes(kMemRenderer), m_Materials(kMemRenderer),
      m_PopMaterials(kMemRenderer)
{
}

CanvasRenderer::~CanvasRenderer()
{
    ReleaseCanvasMeshData(m_MeshData);
}

// None of the renderer's own fields are transferred, so mesh, materials, texture and colour have
// to be set again after a load.
template <class TransferFunction> void CanvasRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
INSTANTIATE_OBJECT_TRANSFER(CanvasRenderer)

// ---- lifecycle

void CanvasRenderer::ReleaseOnMainThread()
{
    // The batch job has to finish before the handles are unbound and the mesh data is released
    // below. A renderer with no bound handle has no instruction in a list, so it skips the wait.
    if (m_Canvas != nullptr && (m_MainHandle.IsBound() || m_PopHandle.IsBound()))
        WaitForCanvasBatchJob(*m_Canvas);
    DetachHandles();
    Clear();
    // This has to follow Clear, whose AddChanges marks the renderer dirty again, and has to
    // precede the reset of m_Canvas, which is the key the manager files it under. Otherwise the
    // manager would keep a pointer to a released renderer.
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->UnmarkRenderer(m_Canvas, *this);
    m_Canvas = nullptr;
    Super::ReleaseOnMainThread();
}

void CanvasRenderer::OnLoaded(int awakeMode)
{
    Super::OnLoaded(awakeMode);
    GameObject* gameObject = GetGameObjectPtr();
    // A renderer whose main handle is already bound keeps its canvas. Otherwise only the canvas is
    // looked up here and a recollection requested; the handle stays unbound until AttachToCanvas
    // runs.
    if (gameObject != nullptr && gameObject->IsActive() && (awakeMode & 1) == 0 && !m_MainHandle.IsBound())
    {
        SetCanvas(NearestCanvas(gameObject));
        if (m_Canvas != nullptr)
            m_Canvas->FlagUpwardsForRecollection();
    }
}

void CanvasRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_MainHandle.IsBound())
        m_MainHandle.list->Flag(CanvasInstructionList::kRecollect);
}

uint32_t CanvasRenderer::QueryMessageInterest()
{
    return kTransformChangedInterest;
}

// Takes the renderer out of the manager's dirty set, which holds plain pointers.
void CanvasRenderer::WillDestroyComponent()
{
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->UnmarkRenderer(m_Canvas, *this);
}

// ---- what scripts set

void CanvasRenderer::AddChanges(uint16_t bits)
{
    // Bits accumulate until ApplyPendingChanges clears them, so several setter calls between two
    // updates cost one application.
    m_PendingChanges = uint16_t(m_PendingChanges | bits);
    MarkDirty();
}

// Without a manager the renderer is not queued, but its pending bits are kept.
void CanvasRenderer::MarkDirty()
{
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->MarkRendererDirty(m_Canvas, *this);
}

void CanvasRenderer::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    AddChanges(kChangedColor | kChangedNeedsRebuild);
}

// An equal rectangle is ignored only while clipping is on. DisableRectClipping leaves m_ClipRect
// in place, so enabling again with the same rectangle must still record a change.
void CanvasRenderer::EnableRectClipping(const Rectf& rect)
{
    if (m_RectClipping && rect == m_ClipRect)
        return;
    m_ClipRect = rect;
    m_RectClipping = true;
    AddChanges(kChangedClipRect | kChangedNeedsRebuild);
}

void CanvasRenderer::DisableRectClipping()
{
    if (!m_RectClipping)
        return;
    m_RectClipping = false;
    AddChanges(kChangedClipRect | kChangedNeedsRebuild);
}

// The pop instruction is an extra entry in the canvas's list, so the list is recollected rather
// than a change bit added. RecomputeTotals picks up the new flag when the next mesh or cull change
// is applied, which attaching also triggers.
void CanvasRenderer::SetHasPopInstruction(bool value)
{
    if (value == m_HasPopInstruction)
        return;
    m_HasPopInstruction = value;
    if (m_Canvas != nullptr)
        m_Canvas->GetInstructionList().Flag(CanvasInstructionList::kRecollect);
}

void CanvasRenderer::SetMaterialCount(int count)
{
    if (count == GetMaterialCount())
        return;
    SetListSize(m_Materials, count);
    AddChanges(kChangedMaterials | kChangedNeedsRebuild);
}

void CanvasRenderer::SetPopMaterialCount(int count)
{
    if (count == GetPopMaterialCount())
        return;
    SetListSize(m_PopMaterials, count);
    AddChanges(kChangedMaterials | kChangedNeedsRebuild);
}

// Stores the material's instance ID rather than the pointer, with 0 for null. The list does not
// grow here: after SetMaterialCount(2), index 2 is refused. Setting the same material again
// succeeds without queuing anything.
bool CanvasRenderer::SetMaterial(Material* material, int index)
{
    if (index < 0 || index >= GetMaterialCount())
    {
        ErrorString("Failed setting material. Index is out of bounds.");
        return false;
    }
    const int32_t id = material != nullptr ? material->GetInstanceID() : 0;
    if (m_Materials[uint64_t(index)] != id)
    {
        m_Materials[uint64_t(index)] = id;
        AddChanges(kChangedMaterials | kChangedNeedsRebuild);
    }
    return true;
}

// Works as SetMaterial does, but on the separate pop list, whose length is set by
// SetPopMaterialCount.
bool CanvasRenderer::SetPopMaterial(Material* material, int index)
{
    if (index < 0 || index >= GetPopMaterialCount())
    {
        ErrorString("Failed setting material. Index is out of bounds.");
        return false;
    }
    const int32_t id = material != nullptr ? material->GetInstanceID() : 0;
    if (m_PopMaterials[uint64_t(index)] != id)
    {
        m_PopMaterials[uint64_t(index)] = id;
        AddChanges(kChangedMaterials | kChangedNeedsRebuild);
    }
    return true;
}

// Copies what the instruction needs out of the texture, so the texture object is not read again
// when changes are applied. The sizes are refreshed on each call, but only a different ID or
// alpha-only flag queues a change.
void CanvasRenderer::SetTexture(Texture* texture)
{
    const uint32_t previousID = m_TextureID;
    const bool previousAlphaOnly = m_AlphaOnly;
    if (texture == nullptr)
    {
        m_TextureID = 0;
        m_TexelSize[0] = m_TexelSize[1] = 0.0f;
        m_TextureSize[0] = m_TextureSize[1] = 0.0f;
        m_AlphaOnly = false;
    }
    else
    {
        m_TextureID = uint32_t(texture->GetTextureID());
        m_TexelSize[0] = texture->GetTexelSizeX();
        m_TexelSize[1] = texture->GetTexelSizeY();
        m_TextureSize[0] = float(texture->GetDataWidth());
        m_TextureSize[1] = float(texture->GetDataHeight());
        // A texture that is not a Texture2D never counts as alpha-only.
        Texture2D* texture2D = dynamic_object_cast<Texture2D>(texture);
        m_AlphaOnly = texture2D != nullptr && int(texture2D->GetTextureFormat()) == 1;
    }
    if (m_TextureID != previousID || m_AlphaOnly != previousAlphaOnly)
        AddChanges(kChangedMaterials | kChangedNeedsRebuild);
}

// Takes a reference to the shared mesh data and keeps its own copy of the submesh table and
// bounds. With null, the submesh list stays empty and the bounds stay the empty box, which ApplyTo
// does not transform.
void CanvasRenderer::SetMesh(Mesh* mesh)
{
    ReleaseCanvasMeshData(m_MeshData);
    m_SubMeshes.clear();
    m_LocalBounds = EmptyCanvasBounds();
    if (mesh != nullptr)
    {
        m_MeshData = mesh->AcquireSharedMeshData();
        m_LocalBounds = MinMaxAABB(mesh->GetBounds());
        const uint32_t count = mesh->GetSubMeshCount();
        if (count > uint32_t(kMaxCanvasSubMeshes))
            WarningString(
                FormatTempString("Mesh has more than the %d submeshes. Extra submeshes will be ignored.",
                                 kMaxCanvasSubMeshes)
                    .c_str());
        // Submeshes beyond the limit are stored as well; RecomputeTotals and ApplyTo cap the count
        // when they read the list.
        for (uint32_t i = 0; i < count; ++i)
            m_SubMeshes.push_back(mesh->GetSubMesh(i));
    }
    // The world bounds are derived from the local ones, so both have to be flagged.
    AddChanges(kChangedMesh | kChangedLocalBounds | kChangedWorldBounds | kChangedNeedsRebuild);
}

void CanvasRenderer::Clear()
{
    SetMesh(nullptr);
    if (!(m_Color == ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f)))
        m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    SetListSize(m_Materials, 0);
    SetTexture(nullptr);
    // 0xC6D is the colour, mesh, materials, local bounds and world bounds bits plus
    // kChangedCleared and kChangedNeedsRebuild. kChangedCleared lets ApplyPendingChanges run even
    // on an inactive object, so the instruction lets go of the old mesh. The cull flag and clip
    // rectangle are not reset.
    AddChanges(0xC6D);
}

void CanvasRenderer::SetCull(bool cull)
{
    if (cull == m_Cull)
        return;
    m_Cull = cull;
    AddChanges(kChangedCull | kChangedNeedsRebuild);
}

// ---- the canvas side

void CanvasRenderer::SetCanvas(Canvas* canvas)
{
    // The manager files dirty renderers by canvas, so the entry under the old canvas must go
    // before the pointer changes. The pending bits survive, but the renderer is not marked under
    // the new canvas until the next AddChanges.
    if (canvas == m_Canvas)
        return;
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->UnmarkRenderer(m_Canvas, *this);
    m_Canvas = canvas;
}

void CanvasRenderer::AttachToCanvas(Canvas& canvas, bool pop)
{
    SetCanvas(&canvas);
    InstructionHandle& handle = pop ? m_PopHandle : m_MainHandle;
    // A handle still bound into another canvas's list must leave it first:
    // that list would otherwise unbind it later, from under this one.
    if (handle.IsBound())
        handle.list->DetachHandle(handle);
    canvas.GetInstructionList().BindHandle(handle);
    // The new list has not counted this renderer yet, so the next RecomputeTotals must add the
    // full counts instead of a difference.
    m_VertexContribution = 0;
    m_IndexContribution = 0;
    // 0xBFF is every change bit except kChangedCleared: the newly bound instruction has to be
    // filled in completely.
    AddChanges(0xBFF);
}

void CanvasRenderer::DetachHandles()
{
    if (m_MainHandle.IsBound())
        m_MainHandle.list->DetachHandle(m_MainHandle);
    if (m_PopHandle.IsBound())
        m_PopHandle.list->DetachHandle(m_PopHandle);
}

// Keeps the list's totals by difference, so the other renderers need not be summed again. With 4
// vertices and a pop instruction the contribution is 8; if it was 4 before, the total grows by 4,
// and culling later takes the 8 off again. Needs a bound main handle, which ApplyPendingChanges
// checks first.
void CanvasRenderer::RecomputeTotals()
{
    int32_t vertices = 0, indices = 0;
    if (!m_Cull)
    {
        const uint64_t count = std::min<uint64_t>(m_SubMeshes.size(), kMaxCanvasSubMeshes);
        for (uint64_t i = 0; i < count; ++i)
        {
            vertices += int32_t(m_SubMeshes[i].vertexCount);
            indices += int32_t(m_SubMeshes[i].indexCount);
        }
    }
    if (m_HasPopInstruction)
    {
        vertices *= 2;
        indices *= 2;
    }
    CanvasInstructionList& list = *m_MainHandle.list;
    list.vertexTotal += vertices - m_VertexContribution;
    list.indexTotal += indices - m_IndexContribution;
    m_VertexContribution = vertices;
    m_IndexContribution = indices;
}

// Handles one change bit per call, since the switch matches single values; a combined mask would
// fall through to the default and do nothing.
void CanvasRenderer::ApplyTo(RenderInstruction& instruction, CanvasInstructionList& list, bool pop,
                             uint16_t bit)
{
    const dynamic_array<int32_t>& materials = pop ? m_PopMaterials : m_Materials;
    const int subMeshes = int(std::min<uint64_t>(m_SubMeshes.size(), kMaxCanvasSubMeshes));
    const int materialCount = int(materials.size());
    const InstructionHandle& handle = pop ? m_PopHandle : m_MainHandle;
    switch (bit)
    {
    case kChangedOrder:
        instruction.index = handle.instructionIndex;
        break;
    case kChangedMatrix:
    {
        Matrix4x4f world;
        if (Transform* transform = ComponentTransform(*this))
            transform->GetWorldMatrixCached(world);
        else
            world = Matrix4x4f::identity;
        // The matrix is relative to the list's reference matrix, so the bounds computed from it
        // below are in that space too.
        MultiplyAffineMatrices(list.ReferenceMatrix(), world, instruction.matrix);
        break;
    }
    case kChangedCull:
        instruction.cull = m_Cull;
        break;
    case kChangedMesh:
        // The instruction holds its own reference, separate from the renderer's. It therefore
        // drops the old one before taking the new one, and keeps the data alive if the renderer
        // later changes its mesh.
        ReleaseCanvasMeshData(instruction.meshData);
        if (m_MeshData != nullptr)
        {
            m_MeshData->AddRef();
            instruction.meshData = m_MeshData;
        }
        for (int i = 0; i < subMeshes; ++i)
            instruction.subMeshes[i] = m_SubMeshes[uint64_t(i)];
        // A submesh is drawn only if it has a material slot: 3 submeshes with 2 materials give 2.
        // The materials case repeats this, because either list can change alone.
        instruction.subMeshCount = std::min(std::min(subMeshes, materialCount), kMaxCanvasSubMeshes);
        break;
    case kChangedLocalBounds:
        instruction.localBounds = m_LocalBounds;
        break;
    case kChangedWorldBounds:
    {
        MinMaxAABB world = EmptyCanvasBounds();
        const MinMaxAABB& local = instruction.localBounds;
        // An empty box has min above max and must not be transformed, or it could turn into a real
        // area. Equality passes, so a flat mesh with z from 0 to 0 keeps its bounds.
        if (local.m_Min.x <= local.m_Max.x && local.m_Min.y <= local.m_Max.y &&
            local.m_Min.z <= local.m_Max.z)
            AABBThroughMatrixToMinMax(local, instruction.matrix, world);
        instruction.SetWorldBounds(world);
        break;
    }
    case kChangedClipRect:
        instruction.rectClipping = m_RectClipping;
        instruction.clipRect = m_ClipRect;
        break;
    case kChangedColor:
        instruction.color = m_Color;
        break;
    case kChangedGroupAlpha:
        instruction.alpha = GetRendererGroupAlpha(*this);
        break;
    case kChangedMaterials:
    {
        const int copied = std::min(materialCount, kMaxCanvasSubMeshes);
        // Slots past the copied ones are zeroed so that no ID from a longer, earlier list remains.
        for (int i = 0; i < kMaxCanvasSubMeshes; ++i)
            instruction.materials[i] = i < copied ? materials[uint64_t(i)] : 0;
        instruction.subMeshCount = std::min(std::min(subMeshes, materialCount), kMaxCanvasSubMeshes);
        instruction.textureID = m_TextureID;
        instruction.texelSize[0] = m_TexelSize[0];
        instruction.texelSize[1] = m_TexelSize[1];
        instruction.textureSize[0] = m_TextureSize[0];
        instruction.textureSize[1] = m_TextureSize[1];
        instruction.alphaOnly = m_AlphaOnly;
        break;
    }
    default:
        break;
    }
}

// Bits are kept, not dropped, while the main handle is unbound or the object inactive, so they are
// applied once it is bound and active. A pending kChangedCleared passes the inactive check and
// takes the other pending bits with it.
void CanvasRenderer::ApplyPendingChanges()
{
    if (!m_MainHandle.IsBound() || m_PendingChanges == 0)
        return;
    GameObject* gameObject = GetGameObjectPtr();
    if ((gameObject == nullptr || !gameObject->IsActive()) && (m_PendingChanges & kChangedCleared) == 0)
        return;
    const uint16_t bits = m_PendingChanges;
    InstructionHandle* targets[2] = {&m_MainHandle, m_PopHandle.IsBound() ? &m_PopHandle : nullptr};
    // Done once, outside the loop, because the count already includes the pop instruction; per
    // target it would be repeated.
    if ((bits & (kChangedCull | kChangedMesh)) != 0)
        RecomputeTotals();
    for (uint16_t bit : kApplyOrder)
    {
        if ((bits & bit) == 0)
            continue;
        // Decided per bit: 0x013 alone updates matrix, bounds and clipping without a rebuild,
        // while 0x813 rebuilds. A bit outside that group, such as colour, flags a rebuild by
        // itself.
        const bool flagsRebuild =
            (bit & kBatchRebuildOnlyWithNeed) == 0 || (bits & kChangedNeedsRebuild) != 0;
        for (int t = 0; t < 2; ++t)
        {
            InstructionHandle* handle = targets[t];
            if (handle == nullptr || !handle->IsBound())
                continue;
            CanvasInstructionList& list = *handle->list;
            dynamic_array<RenderInstruction>& instructions = list.Instructions();
            // The negative test comes first because the cast would turn -1 into a huge unsigned
            // index.
            if (handle->instructionIndex < 0 || uint64_t(handle->instructionIndex) >= instructions.size())
                continue;
            ApplyTo(instructions[uint64_t(handle->instructionIndex)], list, t == 1, bit);
            if (flagsRebuild)
                list.Flag(CanvasInstructionList::kRebuildBatches);
        }
    }
    m_PendingChanges = 0;
}

// ---- native messages

void CanvasRenderer::OnTransformChanged(uint32_t bits)
{
    // The flag is used up by a single message. If the move came through an ancestor, the matrix,
    // bounds and clip bits are queued without kChangedNeedsRebuild, so moving a canvas does not
    // rebuild its batches for each child. A pixel-perfect canvas outside world space takes the
    // full path below instead.
    if (m_CanvasMoved)
    {
        m_CanvasMoved = false;
        const bool pixelPerfect = m_Canvas != nullptr && m_Canvas->GetEffectiveRenderMode() != kWorldSpace &&
                                  m_Canvas->GetPixelPerfect();
        if ((bits & kChangedThroughAncestor) != 0 && !pixelPerfect)
        {
            AddChanges(kChangedWorldBounds | kChangedMatrix | kChangedClipRect);
            return;
        }
    }
    // Turned off once a recollection has been requested, since AttachToCanvas marks all the
    // placement bits itself.
    bool queue = true;
    if ((bits & kParentChanged) != 0)
    {
        // The handle still points into the list that holds the instruction, even after SetCanvas
        // has switched m_Canvas.
        CanvasInstructionList* previous = m_MainHandle.list;
        SetCanvas(NearestCanvas(GetGameObjectPtr()));
        if (m_Canvas == nullptr)
        {
            if (previous != nullptr)
            {
                previous->Flag(CanvasInstructionList::kRecollect);
                queue = false;
            }
        }
        else
        {
            m_Canvas->FlagUpwardsForRecollection();
            // When the renderer moves between canvases, the old list must be recollected too, or
            // it would keep an entry for an element it no longer draws.
            if (previous != nullptr && previous != &m_Canvas->GetInstructionList())
                previous->Flag(CanvasInstructionList::kRecollect);
            queue = false;
        }
    }
    if ((bits & kSiblingOrderChanged) != 0 && m_MainHandle.IsBound())
    {
        m_MainHandle.list->Flag(CanvasInstructionList::kRecollect);
        queue = false;
    }
    // On a pixel-perfect canvas outside world space, a move is also reported to the object's
    // components as a change of rectangle dimensions, so that they can respond to the new
    // position.
    if ((bits & kPositionRotationScaleChanged) != 0 && m_Canvas != nullptr &&
        m_Canvas->GetEffectiveRenderMode() != kWorldSpace && m_Canvas->GetPixelPerfect())
    {
        MessageData data;
        if (GameObject* gameObject = GetGameObjectPtr())
            gameObject->SendMessageToComponents(kOnRectTransformDimensionsChange, data);
    }
    if (queue)
        AddChanges(kChangedWorldBounds | kChangedMatrix | kChangedClipRect | kChangedNeedsRebuild);
}

void CanvasRenderer::OnCanvasGroupChanged()
{
    AddChanges(kChangedGroupAlpha | kChangedNeedsRebuild);
}

// The parent canvas is reached through m_Canvas, so it has to be flagged before the pointer is
// cleared. The handles stay bound; a later attach, load or parent change sets the canvas again.
void CanvasRenderer::OnCanvasHierarchyChanged()
{
    if (m_Canvas != nullptr && m_Canvas->GetParentCanvas() != nullptr)
        m_Canvas->GetParentCanvas()->FlagUpwardsForRecollection();
    SetCanvas(nullptr);
}
} // namespace UI
