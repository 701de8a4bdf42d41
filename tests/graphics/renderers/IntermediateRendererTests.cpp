/*
 * Creates canvas batches straight into an IntermediateRenderers list and checks what creation
 * stores, how clearing the list and owner notifications act on a batch, and what it draws. A
 * created batch is appended to the list and, when an owner is given, also linked into that owner's
 * IntermediateUsers. Clearing the list takes a batch out of both, while a notification from the
 * owner changes only the batch. The drawing tests make a RecordingGfxDevice current first, because
 * Render takes no device argument.
 */
#include <gtest/gtest.h>

#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/graphics/renderers/IntermediateRenderer.h"
#include "runtime/shaders/ShaderPropertySheet.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace
{
// Adds a batch with null buffers and a local box of half-size 1 around the origin. The fixed
// arguments come back in the tests: 24 as the stream stride, 3 as the batch sort index and 9 as
// the material's instance ID.
CanvasBatchIntermediateRenderer* NewCanvasBatch(IntermediateRenderers& list, int layer,
                                                IntermediateUsers* owner = nullptr,
                                                const Matrix4x4f& matrix = Matrix4x4f::identity)
{
    return CanvasBatchIntermediateRenderer::Create(owner, nullptr, nullptr, 24, nullptr, matrix, 3,
                                                   AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)),
                                                   MaterialReference(9), layer, 0, true, &list);
}

// Only the diagonal changes, so each column's length is the absolute value of its scale.
Matrix4x4f ScalingMatrix(float x, float y, float z)
{
    Matrix4x4f m = Matrix4x4f::identity;
    m.Get(0, 0) = x, m.Get(1, 1) = y, m.Get(2, 2) = z;
    return m;
}
} // namespace

TEST(IntermediateRenderer, LayersOutsideTheMaskAreStoredAsZero)
{
    IntermediateRenderers list;
    struct Case
    {
        int layer;
        int stored;
        uint32_t mask;
    };
    // Layers 0 and 31 are the ends of the 32-bit mask: 31 gives 1 << 31, which is 0x80000000. One
    // step outside on either side, 32 and -1, falls back to layer 0 and so to mask 1.
    for (Case c : {Case{0, 0, 1u}, Case{31, 31, 0x80000000u}, Case{32, 0, 1u}, Case{-1, 0, 1u}})
    {
        CanvasBatchIntermediateRenderer* renderer = NewCanvasBatch(list, c.layer);
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->GetLayer(), c.stored) << c.layer;
        EXPECT_EQ(renderer->GetLayerMask(), c.mask) << c.layer;
        // New batches go to the end of the list, so the one just made is at count - 1.
        EXPECT_EQ(list.GetNodes()[list.GetCount() - 1].layer, c.stored) << c.layer;
    }
    list.Clear(0);
}

TEST(IntermediateRenderer, CreationFixesMatrixBoundsAndVisibility)
{
    IntermediateRenderers list;
    Matrix4x4f moved = ScalingMatrix(2, 2, 2);
    // Element 12 is the x translation. The unit box scaled by 2 and moved by 5 must give centre
    // (5, 0, 0) and extent (2, 2, 2).
    moved[12] = 5;
    CanvasBatchIntermediateRenderer* renderer = NewCanvasBatch(list, 4, nullptr, moved);
    EXPECT_TRUE(renderer->IsVisibleInScene());
    EXPECT_EQ(renderer->GetBatchSortIndex(), 3);
    // Index 5 is past the single material and still returns it.
    EXPECT_EQ(renderer->GetMaterial(5).instanceID, 9);
    EXPECT_EQ(renderer->GetMaterialCount(), 1);
    EXPECT_EQ(renderer->GetMesh(), nullptr);
    EXPECT_EQ(renderer->GetTransformType(), 1);
    EXPECT_EQ(list.GetBounds()[0].m_Center, Vector3f(5, 0, 0));
    EXPECT_EQ(list.GetBounds()[0].m_Extent, Vector3f(2, 2, 2));
    EXPECT_EQ(list.GetNodes()[0].staticIndex, -1);
    list.Clear(0);
}

TEST(IntermediateRenderer, TransformTypeComesFromTheColumnLengths)
{
    struct Case
    {
        Matrix4x4f matrix;
        int type;
    };
    // Type 0 is unit length within a small tolerance, 1 is equal scaling and 2 is unequal scaling.
    // A scale of -1 still has column length 1, hence type 0. The zero matrix gives 2 although its
    // three lengths are equal.
    const Case cases[] = {
        {Matrix4x4f::identity, 0},   {ScalingMatrix(1.000001f, 1, 1), 0}, {ScalingMatrix(3, 3, 3), 1},
        {ScalingMatrix(1, 2, 1), 2}, {ScalingMatrix(-1, -1, -1), 0}, // mirroring is not detected
        {ScalingMatrix(0, 0, 0), 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeIntermediateTransformType(c.matrix), c.type);
}

TEST(IntermediateRenderer, ClearingFromAnIndexKeepsEarlierEntriesAndUnlinksOwners)
{
    IntermediateRenderers list;
    IntermediateUsers owner;
    CanvasBatchIntermediateRenderer* first = NewCanvasBatch(list, 1, &owner);
    NewCanvasBatch(list, 2, &owner);
    NewCanvasBatch(list, 3, &owner);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(owner.GetCountSlow(), 3);
    // Index 1 is the first entry to go, so batches 2 and 3 leave both the list and the owner,
    // taking both counts from 3 to 1.
    ClearIntermediateRenderers(list, 1);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetNodes()[0].renderer, first);
    // Only the first is still in its owner's list.
    EXPECT_EQ(owner.GetCountSlow(), 1);
    EXPECT_TRUE(first->intermediateUserNode.IsInList());
    ClearIntermediateRenderers(list, 0);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_TRUE(owner.IsEmpty());
}

// The owner's data going away leaves the batch listed but drawing nothing; new
// bounds change nothing.
TEST(IntermediateRenderer, ACanvasBatchToldItsSourceWentDrawsNothing)
{
    RecordingGfxDevice device;
    ScopedCurrentGfxDevice current(&device);
    IntermediateRenderers list;
    IntermediateUsers owner;
    CanvasBatchIntermediateRenderer* renderer = NewCanvasBatch(list, 0, &owner);
    ShaderPropertySheet sheet(kMemRenderer);
    DrawRange range;
    range.indexCount = 6, range.vertexCount = 4;
    renderer->AddSubBatch(range, &sheet);
    renderer->AddSubBatch(range, nullptr);
    // A bounds change must leave both sub-batches in place; only the deletion notice that follows
    // drops them.
    owner.Notify(kIntermediateSourceBoundsChanged);
    EXPECT_EQ(renderer->GetSubBatchCount(), 2);
    owner.Notify(kIntermediateSourceDeleted);
    EXPECT_EQ(renderer->GetSubBatchCount(), 0);
    VertexChannelBindings channels;
    renderer->Render(0, &channels);
    EXPECT_TRUE(device.Draws().empty());
    EXPECT_EQ(list.GetCount(), 1);
    list.Clear(0);
}

TEST(IntermediateRenderer, CanvasBatchDrawsEverySubBatchWithItsOwnSheet)
{
    RecordingGfxDevice device;
    ScopedCurrentGfxDevice current(&device);
    IntermediateRenderers list;
    CanvasBatchIntermediateRenderer* renderer = NewCanvasBatch(list, 0);
    ShaderPropertySheet sheet(kMemRenderer);
    FastPropertyName color("_CanvasTint");
    sheet.SetVector(color.index, Vector4f(1, 0, 0, 1), false);
    DrawRange first, second;
    first.indexCount = 6, first.vertexCount = 4;
    // The second range starts right after the first: six 16-bit indices take 12 bytes.
    second.firstIndexByte = 12, second.indexCount = 3, second.vertexCount = 3;
    renderer->AddSubBatch(first, &sheet);
    renderer->AddSubBatch(second, nullptr);
    ASSERT_EQ(renderer->GetSubBatchCount(), 2);
    EXPECT_NE(renderer->GetSubBatch(0).sheet, &sheet); // the sub-batch owns a copy

    VertexChannelBindings channels;
    renderer->Render(0, &channels);
    // The second sub-batch has no sheet, so the one ApplyPropertySheetCopy belongs to the first
    // and comes before its draw.
    EXPECT_EQ(device.CallNames(),
              (std::vector<std::string>{"ApplyPropertySheetCopy", "DrawBuffers", "DrawBuffers"}));
    ASSERT_EQ(device.Draws().size(), 2u);
    EXPECT_EQ(device.Draws()[1].ranges[0].firstIndexByte, 12u);
    EXPECT_EQ(device.Draws()[1].streams[0].stride, 24u);
    list.Clear(0);
}
