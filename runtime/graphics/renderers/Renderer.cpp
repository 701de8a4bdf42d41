/*
 * Ties a renderer component to the renderer scene and keeps its bounds, materials, submesh choice,
 * sorting and custom properties in step. Leaving the scene happens at once, while joining waits:
 * SetRenderable and OnLoaded link the renderer into a global pending list, and
 * ProcessPendingRendererUpdates later calls UpdateSceneRegistration on what it finds there. A
 * scene handle of -1 means the renderer is not in the scene. Transform and mesh changes just set
 * dirty marks, which UpdateTransformInfo reads when it rebuilds the matrix and the boxes.
 */
#include "runtime/graphics/renderers/Renderer.h"

#include <algorithm>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/utility/ThreadSharedObject.h"
#include "runtime/graphics/renderers/RendererAnimationBinding.h"
#include "runtime/graphics/renderers/RendererScene.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/TagManager.h"
#include "runtime/scene/TransferInstantiation.h"
#include "runtime/scene/Transform.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/ShaderPropertySheet.h"

namespace
{
constexpr int kRendererInvisibleEvent = 1;
constexpr int kRendererVisibleEvent = 0;
// The bit is tested both when the interest changes and when the scene node is refreshed; the two
// places must agree.
constexpr uint32_t kWillRenderInterest = 16;
constexpr int kStaticBatchRootHideFlags = 61;

List<Renderer> g_PendingRenderers;
// Renderers linked while a pending pass was running. They wait here until a pass is asked to merge
// them.
List<Renderer> g_DeferredRenderers;
Transform* g_StaticBatchRoot = nullptr;

void RendererOnTransformChanged(Object* receiver, int, MessageData&)
{
    static_cast<Renderer*>(receiver)->OnTransformChanged();
}

void RendererOnLayersChanged(Object* receiver, int, MessageData&)
{
    static_cast<Renderer*>(receiver)->OnLayersChanged();
}

int CountList(List<Renderer>& list)
{
    int count = 0;
    for (ListNode<Renderer>* node = list.begin_node(); node != list.end_node(); node = node->next)
        ++count;
    return count;
}
} // namespace

IMPLEMENT_OBJECT_CLASS(Renderer, &RendererClassInitialize, &RendererClassPostInitialize,
                       &RendererClassCleanup)
IMPLEMENT_OBJECT_SERIALIZE(Renderer)

void RendererClassInitialize()
{
    AddMessageHandler(Renderer::kClassID, kOnTransformChanged, &RendererOnTransformChanged,
                      MessageIdentifier::kIntParameter);
    // It only marks the renderer, whose bounds and matrix are read after
    // FlushTransformNotices: a moving sprite's writes wait for the next read.
    AllowHeldTransformNotices(&RendererOnTransformChanged);
    AddMessageHandler(Renderer::kClassID, kOnLayersChanged, &RendererOnLayersChanged, 0);
    RegisterRendererAnimationBindings();
}

void RendererClassPostInitialize()
{
    GameObject* root = CreateGameObjectWithHideFlags("RendererStaticBatchRoot", true,
                                                     kStaticBatchRootHideFlags, "Transform", nullptr);
    // Stays null when the game object could not be made; UpdateTransformInfo then falls back to
    // the identity matrix.
    g_StaticBatchRoot = root != nullptr ? root->FindTransform() : nullptr;
}

void RendererClassCleanup()
{
    g_StaticBatchRoot = nullptr;
    UnregisterRendererAnimationBindings();
}

Transform* GetRendererStaticBatchRoot()
{
    return g_StaticBatchRoot;
}

Renderer::Renderer(MemLabelId label, ObjectCreationMode mode, uint8_t rendererType)
    : Component(label, mode), BaseRenderer(rendererType), m_Materials(label), m_SubsetIndices(label)
{
    m_LightProbeUsage = 1;
    m_ReflectionProbeUsage = 1;
}

Renderer::~Renderer()
{
    ClearPropertyBlock();
    // The pending list links through a node inside the renderer, so a node left in it would dangle
    // after destruction.
    m_PendingNode.RemoveFromList();
}

template <class TransferFunction> void Renderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", 1);
    transfer.Align();
    transfer.Transfer(m_CastShadows, "m_CastShadows", 0);
    bool receiveShadows = m_ReceiveShadows != 0;
    transfer.Transfer(receiveShadows, "m_ReceiveShadows", 0);
    transfer.Align();
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", 0x800000);
    transfer.Transfer(m_LightmapIndexDynamic, "m_LightmapIndexDynamic", 0x800000);
    transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", 0x800000);
    transfer.Transfer(m_LightmapTilingOffsetDynamic, "m_LightmapTilingOffsetDynamic", 0x800000);
    transfer.Transfer(m_Materials, "m_Materials", 0);
    transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", 1);
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", 1);
    // The stored flag knows two states while the member is a number: usage 1 is written as true,
    // any other value as false, and reading gives back 1 or 0.
    bool useLightProbes = m_LightProbeUsage == 1;
    transfer.Transfer(useLightProbes, "m_UseLightProbes", 0);
    transfer.Align();
    transfer.Transfer(m_ReflectionProbeUsage, "m_ReflectionProbeUsage", 0);
    transfer.Transfer(m_ProbeAnchor, "m_ProbeAnchor", 0);
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", 1);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", 1);
    transfer.Align();
    // Writing passes leave the members alone; the locals go back just where the transfer may have
    // changed them.
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsRemapPPtrTransfer())
    {
        m_ReceiveShadows = receiveShadows ? 1 : 0;
        m_LightProbeUsage = useLightProbes ? 1 : 0;
    }
}
INSTANTIATE_OBJECT_TRANSFER(Renderer)

// ---- lifecycle

void Renderer::ReleaseOnMainThread()
{
    m_PendingNode.RemoveFromList();
    Super::ReleaseOnMainThread();
}

void Renderer::OnLoaded(int awakeMode)
{
    Super::OnLoaded(awakeMode);
    if ((awakeMode & 1) == 0)
        SetRenderable(m_Renderable);
    // The layer ID is stored, but its position among the sorting layers is not, so it is looked up
    // again here. A mode of 4 does the lookup, a mode of 2 skips it.
    if ((awakeMode & (1 | 4 | 8)) != 0)
    {
        TagManager* tags = GetTagManager();
        m_SortingLayerValue =
            int16_t(tags != nullptr ? tags->SortingLayerIndexOfID(uint32_t(m_SortingLayerID)) : 0);
    }
    GameObject* gameObject = GetGameObjectPtr();
    // Whether the game object is active decides alone here; UpdateSceneRegistration checks the
    // enabled and renderable flags when the pass gets to it.
    SetPendingSceneUpdate(gameObject != nullptr && gameObject->IsActive());
    RecomputeSortingKey();
}

void Renderer::CheckConsistency()
{
    Super::CheckConsistency();
    // Loaded data may hold a different number of subset indices than materials, and GetSubsetIndex
    // relies on the two matching.
    ValidateSubsetIndices();
}

void Renderer::Deactivate(int mode)
{
    Super::Deactivate(mode);
    RemoveFromScene();
    // Unlinking comes last, so a link made by the invisibility callbacks in RemoveFromScene is
    // dropped too, and the next pass does not bring the renderer back.
    m_PendingNode.RemoveFromList();
}

void Renderer::OnMessageInterestChanged(uint32_t bits)
{
    RendererScene* scene = GetRendererScenePtr();
    if (m_SceneHandle != -1 && scene != nullptr)
        scene->SetNodeInterest(m_SceneHandle, (bits & kWillRenderInterest) != 0);
}

// ---- membership

bool Renderer::ShouldBeInScene() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return m_Enabled && m_Renderable && gameObject != nullptr && gameObject->IsActive();
}

void Renderer::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    // Passing the unchanged flag makes SetRenderable compare wanted and actual membership again
    // with the new enabled state.
    SetRenderable(m_Renderable);
}

void Renderer::SetRenderable(bool renderable)
{
    m_Renderable = renderable;
    bool should = ShouldBeInScene();
    bool member = m_SceneHandle != -1;
    // A renderer that is still pending but no longer wanted may stay linked here, because
    // UpdateSceneRegistration checks again before adding it.
    if (should == member)
        return;
    if (!should)
    {
        RemoveFromScene();
        m_PendingNode.RemoveFromList();
        InvokeEvent(kRendererInvisibleEvent);
    }
    else if (!m_PendingNode.IsInList())
        g_PendingRenderers.push_front(m_PendingNode);
}

void Renderer::SetPendingSceneUpdate(bool pending)
{
    // The guard keeps a node that is already linked from being pushed a second time.
    if (pending == m_PendingNode.IsInList())
        return;
    if (pending)
        g_PendingRenderers.push_front(m_PendingNode);
    else
        m_PendingNode.RemoveFromList();
}

void ProcessPendingRendererUpdates(bool mergeDeferred)
{
    if (mergeDeferred)
        g_PendingRenderers.splice_back(g_DeferredRenderers);
    // Renderers that link themselves again during their update land at the
    // front, behind the walk: gather them separately so none is seen twice.
    List<Renderer> walk;
    walk.splice_back(g_PendingRenderers);
    ListNode<Renderer>* node = walk.first();
    while (node != nullptr && node != walk.end_node())
    {
        // The next node is read first, since unlinking clears this node's place in the walk and
        // the update may link it into another list.
        ListNode<Renderer>* next = node->next;
        node->RemoveFromList();
        node->GetData()->UpdateSceneRegistration();
        node = next;
    }
    // Take A and B pending, with A linking itself again during its update. Both are updated once,
    // the pending list ends empty and A waits in the deferred list. A pass without mergeDeferred
    // leaves it there; one with it updates A again.
    g_DeferredRenderers.splice_back(g_PendingRenderers);
}

int GetPendingRendererCount()
{
    return CountList(g_PendingRenderers);
}

int GetDeferredRendererCount()
{
    return CountList(g_DeferredRenderers);
}

void Renderer::UpdateSceneRegistration()
{
    // The state may have changed between linking and this pass, so membership is decided afresh.
    if (!ShouldBeInScene())
    {
        RemoveFromScene();
        return;
    }
    AddToScene();
    // This also runs for a renderer already in the scene, so a pending pass brings its bounds,
    // layer and interest up to date.
    RefreshSceneNode();
}

void Renderer::AddToScene()
{
    RendererScene* scene = GetRendererScenePtr();
    if (m_SceneHandle == -1 && scene != nullptr)
        m_SceneHandle = scene->AddRenderer(*this);
}

void Renderer::RemoveFromScene()
{
    if (m_SceneHandle == -1)
        return;
    bool wasVisible = IsVisibleInScene();
    int32_t handle = m_SceneHandle;
    // Visibility is read before the handle is cleared, and the handle is cleared before the scene
    // and the callbacks run. A callback that calls back into RemoveFromScene then finds -1 and
    // returns at once.
    m_SceneHandle = -1;
    if (RendererScene* scene = GetRendererScenePtr())
        scene->RemoveRenderer(handle);
    if (wasVisible)
        RendererBecameInvisible();
}

// ---- dirty marks

void Renderer::OnTransformChanged()
{
    m_TransformDirty = 1;
    MarkBoundsDirty();
}

void Renderer::OnLayersChanged()
{
    RendererScene* scene = GetRendererScenePtr();
    if (m_SceneHandle != -1 && scene != nullptr)
        scene->SetNodeLayer(m_SceneHandle, GetLayer());
}

void Renderer::RefreshSceneNode()
{
    RendererScene* scene = GetRendererScenePtr();
    if (m_SceneHandle == -1 || scene == nullptr)
        return;
    AABB bounds;
    GetWorldAABB(bounds);
    GameObject* gameObject = GetGameObjectPtr();
    bool interest = gameObject != nullptr && (gameObject->GetMessageInterest() & kWillRenderInterest) != 0;
    scene->RefreshNode(m_SceneHandle, bounds, GetLayer(), interest);
}

int Renderer::GetLayer() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? int(gameObject->GetLayer()) : 0;
}

// A statically batched renderer draws from a combined mesh whose vertices are in the batch root's
// space, so its own transform must not be applied again. Without a root of its own it uses the
// global one.
Transform* Renderer::GetBoundsTransform() const
{
    if (m_SubsetIndices.empty())
    {
        GameObject* gameObject = GetGameObjectPtr();
        return gameObject != nullptr ? gameObject->FindTransform() : nullptr;
    }
    if (Transform* root = m_StaticBatchRoot.Get())
        return root;
    return g_StaticBatchRoot;
}

void Renderer::UpdateTransformInfo()
{
    Transform* transform = GetBoundsTransform();
    // The matrix and the local box are rebuilt on their dirty marks, which are not cleared here.
    // The world box is computed on each call and needs both, so it comes last.
    if (m_TransformDirty)
    {
        if (transform != nullptr)
            m_TransformType = transform->GetWorldMatrixCached(m_WorldMatrix);
        else
        {
            // With the identity matrix the world box equals the local one, and type 0 has neither
            // the non-uniform scale nor the mirrored bit set.
            m_WorldMatrix = Matrix4x4f::identity;
            m_TransformType = 0;
        }
    }
    if (m_BoundsDirty)
        UpdateLocalAABB();
    AABBThroughMatrix(m_LocalAABB, m_WorldMatrix, m_WorldAABB);
}

// ---- visibility

void Renderer::RendererBecameVisible()
{
    BaseRenderer::RendererBecameVisible();
    InvokeEvent(kRendererVisibleEvent);
    MessageData data;
    SendMessageToGameObject(kOnBecameVisible, data);
}

void Renderer::RendererBecameInvisible()
{
    BaseRenderer::RendererBecameInvisible();
    // The two notices go out in the opposite order to RendererBecameVisible: the game object's
    // message first, the event last.
    MessageData data;
    SendMessageToGameObject(kOnBecameInvisible, data);
    InvokeEvent(kRendererInvisibleEvent);
}

// ---- materials and subsets

void Renderer::SetMaterialCount(int count)
{
    if (count < 0 || uint64_t(count) == m_Materials.size())
        return;
    if (uint64_t(count) > m_Materials.capacity())
        m_Materials.reserve(uint64_t(count));
    m_Materials.resize_initialized(uint64_t(count), MaterialReference());
    // The materials must have their new size by now, because the subset list is fitted to them.
    // Going from 2 to 4 slots turns subsets {5, 3} into {5, 3, 2, 3}.
    ValidateSubsetIndices();
    MarkBoundsDirty();
}

void Renderer::SetMaterialAt(int32_t materialID, int slot)
{
    if (slot < 0 || uint64_t(slot) >= m_Materials.size())
        return;
    m_Materials[uint64_t(slot)] = MaterialReference(materialID);
    MarkBoundsDirty();
}

int32_t Renderer::GetInstantiatedMaterial(int slot, int)
{
    bool exists = slot >= 0 && uint64_t(slot) < m_Materials.size();
    int32_t current = exists ? m_Materials[uint64_t(slot)].instanceID : 0;
    // The renderer's own copy (the default material's for an empty slot); the
    // same material when the renderer already owns it.
    Material* copy = Material::GetInstantiatedMaterial(PPtr<Material>(current).Get(), GetInstanceID(), false);
    int32_t instance = copy != nullptr ? copy->GetInstanceID() : 0;
    if (exists && instance == current)
        return instance;
    // The maximum lets the list grow but not shrink: asking for slot 3 of a renderer with one
    // material gives four slots, with 1 and 2 left null, while slot 0 of three keeps all three.
    SetMaterialCount(std::max(GetMaterialCount(), slot + 1));
    SetMaterialAt(instance, slot);
    return instance;
}

// Without a list, slot n draws submesh n. With one, the slot must lie inside it, which is not
// checked here.
int Renderer::GetSubsetIndex(int slot) const
{
    if (m_SubsetIndices.empty())
        return slot;
    return int(m_SubsetIndices[uint64_t(slot)]);
}

// Added slots get their own number as subset, existing entries stay, and surplus ones are cut.
// Shrinking to no materials empties the list, which also ends static batching for this renderer.
void Renderer::ValidateSubsetIndices()
{
    if (!m_SubsetIndices.empty() && m_SubsetIndices.size() != m_Materials.size())
    {
        uint64_t old = m_SubsetIndices.size();
        m_SubsetIndices.resize_initialized(m_Materials.size(), 0);
        for (uint64_t i = old; i < m_SubsetIndices.size(); ++i)
            m_SubsetIndices[i] = uint32_t(i);
    }
    MarkBoundsDirty();
}

void Renderer::SetSubsetIndex(int slot, int subset)
{
    // The list starts with each slot naming its own submesh, so the other slots keep drawing what
    // they drew: with 3 materials, setting slot 1 to 5 gives {0, 5, 2}. Once the list exists,
    // GetBoundsTransform uses the static batch root.
    if (m_SubsetIndices.empty())
    {
        m_SubsetIndices.resize_initialized(m_Materials.size(), 0);
        for (uint64_t i = 0; i < m_SubsetIndices.size(); ++i)
            m_SubsetIndices[i] = uint32_t(i);
    }
    if (slot >= 0 && uint64_t(slot) < m_SubsetIndices.size())
        m_SubsetIndices[uint64_t(slot)] = uint32_t(subset);
    MarkBoundsDirty();
}

void Renderer::ClearSubsetIndices()
{
    m_SubsetIndices.clear_dealloc();
    MarkBoundsDirty();
}

// ---- sorting

void Renderer::SetSortingLayerID(int32_t id)
{
    if (id == m_SortingLayerID)
        return;
    TagManager* tags = GetTagManager();
    // ID 0 is accepted even without a tag manager. An unknown ID is reported and changes nothing,
    // as the check comes before the first write.
    bool known = id == 0 || (tags != nullptr && tags->HasSortingLayerID(uint32_t(id)));
    if (!known)
    {
        ErrorStringObject(
            "Invalid layer id. Please use the unique id of the layer (which is not the same as its "
            "index in the list).",
            GetInstanceID());
        return;
    }
    m_SortingLayerID = id;
    // Sorting uses the layer's index and not its ID, so both are updated before the key is
    // computed again.
    m_SortingLayerValue = int16_t(tags != nullptr ? tags->SortingLayerIndexOfID(uint32_t(id)) : 0);
    RecomputeSortingKey();
}

void Renderer::SetSortingLayerName(const EngineString& name)
{
    TagManager* tags = GetTagManager();
    SetSortingLayerID(int32_t(tags != nullptr ? tags->SortingLayerIDFromName(name) : 0));
}

void Renderer::SetSortingOrder(int16_t order)
{
    if (order == m_SortingOrder)
        return;
    m_SortingOrder = order;
    RecomputeSortingKey();
}

// ---- custom properties

ShaderPropertySheet& Renderer::GetWritablePropertyBlock()
{
    // Copy on write: a count above 1 means something else, such as a draw that was given the sheet
    // as shared, may still read it. Writing then goes to a fresh copy, made before the old
    // reference is released because the copy reads from it. With a count of 2, the old sheet drops
    // to 1 and lives on with its other holder.
    if (m_CustomProperties == nullptr)
        m_CustomProperties = TavroNew<ShaderPropertySheet>(kMemRenderer, kMemRenderer);
    else if (m_CustomProperties->GetRefCount() > 1)
    {
        ShaderPropertySheet* copy =
            TavroNew<ShaderPropertySheet>(kMemRenderer, kMemRenderer, *m_CustomProperties);
        ThreadSharedObject::Release(m_CustomProperties, kMemRenderer);
        m_CustomProperties = copy;
    }
    return *m_CustomProperties;
}

void Renderer::ClearPropertyBlock()
{
    // This gives up just the renderer's own reference; other holders keep the sheet. The null
    // pointer makes a second call harmless and lets the next write start with an empty sheet.
    if (m_CustomProperties != nullptr)
        ThreadSharedObject::Release(m_CustomProperties, kMemRenderer);
    m_CustomProperties = nullptr;
}
