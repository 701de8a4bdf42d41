/*
 * Keeps the transform data and bounds of a drawable current and copies them, with its materials
 * and lighting state, into render nodes that a pass can draw from. The bounds getters and
 * AddAsRenderNode go through RefreshTransformInfoIfDirty, which calls the derived class's
 * UpdateTransformInfo when a dirty flag is set. AddAsRenderNode stores the fixed part in the
 * queue's node array and the per-material lists in its byte buffer, linked by offsets because both
 * arrays can move. The node takes counted references to shared material data and to the property
 * sheet, and RenderNodeQueue::Cleanup gives them back after the pass.
 */
#include "runtime/graphics/renderers/BaseRenderer.h"

#include <cstring>

#include "runtime/foundation/object/PPtr.h"
#include "runtime/foundation/utility/ThreadSharedObject.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/scene/Transform.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/ShaderPropertySheet.h"

BaseRenderer::BaseRenderer(uint8_t rendererType) : m_RendererType(rendererType) {}

BaseRenderer::~BaseRenderer() = default;

uint32_t MakeRendererSortingKey(int32_t layerValue, int32_t order)
{
    // Adding 0x8000 makes signed values sort correctly as unsigned ones, and the layer in the high
    // half outranks the order. Layer -1 with order 5 gives 0x7FFF and 0x8005, so the key is
    // 0x7FFF8005, below the 0x80008000 of layer 0 and order 0.
    uint32_t high = (uint32_t(int16_t(layerValue)) + 0x8000u) & 0xFFFFu;
    uint32_t low = (uint32_t(int16_t(order)) + 0x8000u) & 0xFFFFu;
    return (high << 16) | low;
}

void BaseRenderer::RefreshTransformInfoIfDirty()
{
    // The marks of writes and edits whose notices wait are set first.
    FlushTransformNoticesIfAny();
    FlushMeshNoticesIfAny();
    if (m_TransformDirty || m_BoundsDirty)
    {
        UpdateTransformInfo();
        // The flags are cleared only after the update, so an implementation of UpdateTransformInfo
        // can still see which of the two was set.
        m_TransformDirty = 0;
        m_BoundsDirty = 0;
    }
}

void BaseRenderer::GetWorldAABB(AABB& out)
{
    RefreshTransformInfoIfDirty();
    out = m_WorldAABB;
}

void BaseRenderer::GetLocalAABB(AABB& out)
{
    RefreshTransformInfoIfDirty();
    out = m_LocalAABB;
}

void BaseRenderer::RenderMultiple(const RenderBatch&, const VertexChannelBindings*) {}

int BaseRenderer::AddAsRenderNode(RenderNodeQueue& queue, int32_t valueA, int32_t valueB, int32_t tagID)
{
    int index = int(queue.nodes.size());
    RenderNode& node = queue.nodes.emplace_back_uninitialized();
    // The new element is raw memory, so zeroing it gives a defined value to the fields that are
    // not assigned below.
    std::memset(static_cast<void*>(&node), 0, sizeof(RenderNode));
    // This must come before the matrix, transform type and bounds are copied, or the node would
    // keep the values of an earlier state.
    RefreshTransformInfoIfDirty();

    const int materialCount = GetMaterialCount();
    node.batchKind = m_RendererType;
    node.renderer = this;
    node.materialCount = materialCount;
    node.valueA = valueA;
    node.valueB = valueB;
    node.kindFlag = 0;
    node.meshValue = 0;
    node.staticBatchID = 0;
    // Equal identities mean equal overrides; the sheet's address serves.
    node.customPropertiesIdentity =
        m_CustomProperties != nullptr ? int32_t(reinterpret_cast<uintptr_t>(m_CustomProperties) >> 4) : 0;

    node.worldMatrix = m_WorldMatrix;
    node.transformType = m_TransformType;
    node.worldAABB = m_WorldAABB;
    node.reflectionProbeUsage = m_ReflectionProbeUsage;

    // The lighting library looks up no probe data for render nodes: the node
    // holds none.
    node.probeData = ~uint64_t(0);
    node.probeIndex = -1;

    node.lightmapTilingOffset = m_LightmapTilingOffset;
    node.lightmapTilingOffsetDynamic = m_LightmapTilingOffsetDynamic;
    node.lightmapIndex = m_LightmapIndex;
    node.lightmapIndexDynamic = m_LightmapIndexDynamic;

    // A renderer with the default shadow fields and no batching gets 4; one that batches, has cast
    // mode 2 and receives shadows gets 1 + 2 + 4 = 7.
    node.flags = uint8_t((CanBatch() ? 1 : 0) | (m_CastShadows == 2 ? 2 : 0) | (m_ReceiveShadows ? 4 : 0));

    // A negative count reserves nothing and skips the loop below, instead of turning into a huge
    // unsigned size.
    uint32_t count = uint32_t(materialCount > 0 ? materialCount : 0);
    // Both lists are reserved before either is filled, and they are kept as offsets because the
    // second reservation can move the buffer.
    uint32_t materialOffset = queue.ReserveBytes(count * uint32_t(sizeof(RenderNodeMaterial)));
    uint32_t subsetOffset = queue.ReserveBytes(count * uint32_t(sizeof(int32_t)));
    // The queue may have moved: address the node again.
    RenderNode& stored = queue.nodes[uint64_t(index)];
    stored.materialListOffset = materialOffset;
    stored.subsetListOffset = subsetOffset;
    for (uint32_t slot = 0; slot < count; ++slot)
    {
        RenderNodeMaterial entry;
        // An empty slot, or one whose material is gone, draws with the default material.
        if (Material* material = PPtr<Material>(GetMaterial(int(slot)).instanceID).Get())
        {
            // This reference belongs to the node and is released in Cleanup, so the data outlives
            // a change of the renderer's material during the pass.
            entry.sharedMaterialData = material->AcquireSharedMaterialData();
            entry.tagValue = material->GetTag(tagID);
        }
        else
        {
            entry.sharedMaterialData = Material::GetDefaultStandardMaterial()->AcquireSharedMaterialData();
            entry.tagValue = -1;
        }
        std::memcpy(queue.At(materialOffset + slot * sizeof(RenderNodeMaterial)), &entry, sizeof(entry));
        int32_t subset = GetSubsetIndex(int(slot));
        std::memcpy(queue.At(subsetOffset + slot * sizeof(int32_t)), &subset, sizeof(subset));
    }

    // Plain renderer nodes have no custom data or callbacks; -1 marks the missing data because 0
    // is a valid offset.
    stored.customDataOffset = -1;
    stored.drawCallback = nullptr;
    stored.drawBatchCallback = nullptr;
    stored.cleanupCallback = nullptr;
    // The added reference keeps the sheet alive for the node even if the renderer drops it before
    // Cleanup.
    stored.customProperties = m_CustomProperties;
    if (m_CustomProperties != nullptr)
        m_CustomProperties->AddRef();
    return index;
}

uint32_t RenderNodeQueue::ReserveBytes(uint32_t size)
{
    // Rounds the start up to a multiple of 16: a buffer holding 20 bytes places the next block at
    // 32.
    uint64_t offset = (buffer.size() + 15) & ~uint64_t(15);
    uint64_t needed = offset + size;
    // With a capacity of 64, a need of 70 reserves 128 and a need of 200 reserves exactly 200.
    // Pointers from At are invalid after such a growth.
    if (needed > buffer.capacity())
        buffer.reserve(needed > buffer.capacity() * 2 ? needed : buffer.capacity() * 2);
    // The new bytes, padding included, hold no defined values until the caller writes them.
    buffer.resize_uninitialized(needed);
    return uint32_t(offset);
}

void RenderNodeQueue::Cleanup()
{
    for (uint64_t i = 0; i < nodes.size(); ++i)
    {
        RenderNode& node = nodes[i];
        // The callback runs first, while the node's sheet and material references are still held
        // and the buffer is intact.
        if (node.cleanupCallback != nullptr)
            node.cleanupCallback(*this, int(i));
        if (node.customProperties != nullptr)
            ThreadSharedObject::Release(node.customProperties, kMemRenderer);
        const RenderNodeMaterial* materials = GetMaterials(node);
        for (int m = 0; m < node.materialCount; ++m)
            if (materials[m].sharedMaterialData != nullptr)
                ThreadSharedObject::Release(materials[m].sharedMaterialData, kMemMaterial);
    }
    nodes.clear_dealloc();
    buffer.clear_dealloc();
}
