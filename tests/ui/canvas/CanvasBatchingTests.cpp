// The depth grid, the sort and the batch cuts on hand-made records, and the
// collection pass on a canvas hierarchy.
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "runtime/ui/CanvasBatchData.h"
#include "runtime/ui/CanvasBatching.h"
#include "runtime/ui/CanvasManager.h"
#include "tests/ui/canvas/CanvasTestSupport.h"

using namespace UI;

namespace
{
// A flat record over the rectangle, drawn with the material and texture.
RenderRecord Record(int32_t material, uint32_t texture, const Rectf& rect, uint32_t vertices = 4,
                    uint32_t indices = 6)
{
    // The overlap vectors hold the far edges negated, so one "greater than" on all four lanes
    // tests both axes from both sides. For a rectangle 0..10 the low vector is {0, 0, -10, -10}.
    // One at x 10..20 has the high vector {20, 10, -10, 0}, and its third lane gives -10 > -10,
    // which is false: touching is not overlapping.
    RenderRecord record;
    record.materialID = material;
    record.textureID = texture;
    const float minX = rect.x, minY = rect.y, maxX = rect.x + rect.width, maxY = rect.y + rect.height;
    record.worldBounds.m_Min = Vector3f(minX, minY, 0);
    record.worldBounds.m_Max = Vector3f(maxX, maxY, 0);
    const float low[4] = {minX, minY, -maxX, -maxY};
    const float high[4] = {maxX, maxY, -minX, -minY};
    std::copy(low, low + 4, record.overlapMin);
    std::copy(high, high + 4, record.overlapMax);
    record.subMesh.vertexCount = vertices;
    record.subMesh.indexCount = indices;
    record.color = ColorRGBAf(1, 1, 1, 1);
    record.visible = true;
    return record;
}

// A marker has no geometry, material or bounds of its own; it only holds the place of a nested
// canvas in its parent's list.
RenderRecord Marker()
{
    RenderRecord record;
    record.nestedCanvas = true;
    record.visible = true;
    return record;
}

// The index must be set before AssignDepths reorders the records, since afterwards it is the only
// link back to the place a record was given in.
void Number(std::vector<RenderRecord>& records)
{
    for (size_t i = 0; i < records.size(); ++i)
        records[i].index = int32_t(i);
}

// "index:depth" of each record in sorted order.
std::string SortedDepths(std::vector<RenderRecord> records, int32_t cell = 1)
{
    // The records were passed by value, so the sort works on a copy and the caller's order stays
    // as it was.
    Number(records);
    // This both sets the depths and leaves the array in drawing order, which is why the loop below
    // can read it straight through.
    AssignDepths(records.data(), int(records.size()), cell);
    std::string out;
    for (const RenderRecord& record : records)
        out += (out.empty() ? "" : " ") + std::to_string(record.index) + ":" + std::to_string(record.depth);
    return out;
}

// Owns the arrays that BuildBatches fills, and turns the result into a short text that a test can
// compare.
struct Batched
{
    dynamic_array<CanvasBatch> batches{kMemTempAlloc};
    dynamic_array<SubBatch> subBatches{kMemTempAlloc};
    std::vector<GeometryItem> items;
    BatchOutput output;

    Batched() = default;
    // A copy's output would still point at the first object's arrays, and both destructors would
    // release the same sheets.
    Batched(const Batched&) = delete;
    ~Batched()
    {
        // A sub-batch holds a reference to its sheet, and the array does not drop it by itself.
        // Slots without a sheet are skipped.
        for (SubBatch& slot : subBatches)
            if (slot.sheet != nullptr)
                ThreadSharedObject::Release(slot.sheet, kMemRenderer);
    }
    // Takes the records in the order given: nothing is sorted here, so a test decides which
    // records are neighbours. Alpha is the canvas's, from 0 to 255.
    void Build(const std::vector<RenderRecord>& records, uint8_t alpha = 255, bool linear = false)
    {
        // One item per record at the same index, sized beforehand because BuildBatches gets only a
        // bare pointer to write through.
        items.assign(records.size(), GeometryItem());
        output.batches = &batches;
        output.subBatches = &subBatches;
        BuildBatches(records.data(), items.data(), int(records.size()), alpha, linear, output);
    }
    // Per batch: "N" for a nested canvas's, else its sub-batches' vertex and
    // index counts, "v/i" each.
    std::string Shape() const
    {
        std::string out;
        for (const CanvasBatch& batch : batches)
        {
            out += out.empty() ? "[" : " [";
            if (batch.nestedCanvas)
                out += "N";
            // A batch names its sub-batches as a run in the one array that all batches share, so
            // the index starts at firstSubBatch and not at 0.
            for (uint32_t s = batch.firstSubBatch; s < batch.firstSubBatch + batch.subBatchCount; ++s)
            {
                const DrawRange& range = subBatches[s].range;
                out += (s == batch.firstSubBatch ? "" : " ") + std::to_string(range.vertexCount) + "/" +
                       std::to_string(range.indexCount);
            }
            out += "]";
        }
        return out;
    }
};

using CanvasCollectionTest = CanvasTest;
} // namespace

TEST(CanvasBatching, DepthsFollowOverlapAndCompatibility)
{
    const Rectf a(0, 0, 10, 10), overlapping(5, 5, 10, 10), touching(10, 0, 10, 10), apart(50, 50, 10, 10);
    struct Case
    {
        const char* what;
        std::vector<RenderRecord> records;
        const char* expected;
    };
    // The expected text is in sorted order, not the order given: in "apart, other material" both
    // records have depth 0, and material 1 moves ahead of material 2. In the "deepest" case the
    // last record could join record 0 at depth 0, but it also overlaps record 1 at depth 1, whose
    // material differs, so it goes to 2.
    const Case cases[] = {
        {"overlap, same state: shared depth", {Record(1, 7, a), Record(1, 7, overlapping)}, "0:0 1:0"},
        {"overlap, other texture: one deeper", {Record(1, 7, a), Record(1, 8, overlapping)}, "0:0 1:1"},
        {"overlap, other material: one deeper", {Record(1, 7, a), Record(2, 7, overlapping)}, "0:0 1:1"},
        {"edges that only touch do not overlap", {Record(1, 7, a), Record(2, 8, touching)}, "0:0 1:0"},
        {"apart, other material", {Record(2, 7, a), Record(1, 7, apart)}, "1:0 0:0"},
        {"the deepest overlapped record decides",
         {Record(1, 7, a), Record(2, 7, a), Record(1, 7, overlapping)},
         "0:0 1:1 2:2"},
        {"a nested canvas starts a new base",
         {Record(1, 7, a), Marker(), Record(1, 7, apart)},
         "0:0 1:1 2:2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SortedDepths(c.records), c.expected) << c.what;
}

TEST(CanvasBatching, NonFlatRecordsTakeConsecutiveDepthsAndCloseTheGrid)
{
    const Rectf a(0, 0, 10, 10), apart(50, 50, 10, 10);
    // All four share one state, so as flat records they would all land at depth 0; only the two
    // cleared flags below push them apart.
    std::vector<RenderRecord> records = {Record(1, 7, a), Record(1, 7, a), Record(1, 7, a),
                                         Record(1, 7, apart)};
    records[1].flat = false;
    records[2].flat = false;
    // The run of two goes on top of what came before; the record after it,
    // overlapping nothing, still starts above the run.
    EXPECT_EQ(SortedDepths(records), "0:0 1:1 2:2 3:3");
}

TEST(CanvasBatching, RecordsOfADepthSortByMaterialThenTextureThenPosition)
{
    // The rectangles lie apart, so all depths are 0 and the state alone decides. Material 3 goes
    // before 5; within 5, texture 1 goes before 2; records 1 and 3 are equal in both and keep the
    // order they came in.
    const Rectf r0(0, 0, 1, 1), r1(10, 0, 1, 1), r2(20, 0, 1, 1), r3(30, 0, 1, 1);
    EXPECT_EQ(SortedDepths({Record(5, 2, r0), Record(3, 9, r1), Record(5, 1, r2), Record(3, 9, r3)}),
              "1:0 3:0 2:0 0:0");
}

// Cells crowded with records of a few states, many overlapping, some only
// touching, some degenerate: the grid must give every record the depth an
// all-pairs scan of the records before it gives.
TEST(CanvasBatching, CrowdedCellsGiveTheDepthsOfAnAllPairsScan)
{
    // A comparison with NaN is false, so one such lane is enough to fail the four-lane test.
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    // A fixed seed makes a failure repeatable.
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t range)
    {
        // The unsigned product wraps at 32 bits by design. The shift then drops the low eight
        // bits, which repeat after short cycles in a generator of this kind.
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    // The cell size may change how much work the grid does, never the depths. At 1 a rectangle
    // spreads over many cells; at 40 a few cells hold nearly everything.
    for (const int32_t cell : {1, 8, 40})
    {
        std::vector<RenderRecord> records;
        for (int i = 0; i < 300; ++i)
        {
            // Corners run from -20 to 19 and sides from 1 to 6, so 300 records crowd together, and
            // cells on the negative side are used as well.
            const Rectf rect(float(next(40)) - 20.0f, float(next(40)) - 20.0f, float(1 + next(6)),
                             float(1 + next(6)));
            // Two materials by two textures give four states, so that compatible and incompatible
            // overlaps both come up often.
            records.push_back(Record(int32_t(1 + next(2)), 7 + next(2), rect));
        }
        // An overlap vector with a NaN lane overlaps nothing.
        records[50].overlapMax[1] = kNaN;
        // The two records fail in opposite roles. Record 50 finds nothing beneath it but can still
        // be overlapped by later ones; record 51 can still land on earlier ones, but no later
        // record finds it.
        records[51].overlapMin[2] = kNaN;
        Number(records);

        std::vector<int32_t> depths(records.size(), 0);
        for (size_t i = 0; i < records.size(); ++i)
        {
            // -1 stands for "nothing overlapped yet", since 0 is already a real depth.
            int32_t deepest = -1;
            bool compatible = true;
            for (size_t j = 0; j < i; ++j)
            {
                bool overlap = true;
                for (int k = 0; k < 4; ++k)
                    overlap = overlap && records[i].overlapMax[k] > records[j].overlapMin[k];
                if (!overlap)
                    continue;
                // A deeper record makes the verdict on shallower ones worthless, so compatibility
                // starts over. The test below then runs for this same record as well, because its
                // depth now equals the deepest.
                if (depths[j] > deepest)
                {
                    deepest = depths[j];
                    compatible = true;
                }
                if (depths[j] == deepest)
                    compatible = compatible && RecordsBatchCompatible(records[j], records[i]);
            }
            // Depth 0 with nothing beneath; the deepest depth itself when all overlapped records
            // there can batch with this one; otherwise one more. Overlapping depths 0, 2 and 2
            // with one misfit among the 2s gives 3.
            depths[i] = deepest < 0 ? 0 : (compatible ? deepest : deepest + 1);
        }
        std::vector<RenderRecord> expected = records;
        for (size_t i = 0; i < expected.size(); ++i)
            expected[i].depth = depths[i];
        // The stable sort keeps records with equal keys in the order they came in, the last
        // tie-break the grid's sort must match.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const RenderRecord& a, const RenderRecord& b)
                         {
                             if (a.depth != b.depth)
                                 return a.depth < b.depth;
                             if (a.materialID != b.materialID)
                                 return a.materialID < b.materialID;
                             return a.textureID < b.textureID;
                         });
        std::string want;
        for (const RenderRecord& record : expected)
            want +=
                (want.empty() ? "" : " ") + std::to_string(record.index) + ":" + std::to_string(record.depth);
        EXPECT_EQ(SortedDepths(records, cell), want) << "cell " << cell;
    }
}

TEST(CanvasBatching, BatchesCutAtMaterialsNestedCanvasesAndDrawState)
{
    const Rectf r(0, 0, 1, 1);
    struct Case
    {
        const char* what;
        std::vector<RenderRecord> records;
        const char* expected;
    };
    // Differs from the plain record in its clip alone, so the cut in its row can have no other
    // cause.
    RenderRecord clipped = Record(1, 7, r);
    clipped.rectClipping = true;
    clipped.clipRect = Rectf(0, 0, 5, 5);
    // One record is 4/6, so "[8/12]" is two records joined in one draw. Brackets enclose a batch
    // and a space inside them separates its sub-batches.
    const Case cases[] = {
        {"one state joins", {Record(1, 7, r), Record(1, 7, r)}, "[8/12]"},
        {"a texture change opens a sub-batch", {Record(1, 7, r), Record(1, 8, r)}, "[4/6 4/6]"},
        {"a clip change opens a sub-batch", {Record(1, 7, r), clipped}, "[4/6 4/6]"},
        {"a material change opens a batch", {Record(1, 7, r), Record(2, 7, r)}, "[4/6] [4/6]"},
        {"a marker stands alone", {Record(1, 7, r), Marker(), Record(1, 7, r)}, "[4/6] [N] [4/6]"},
    };
    for (const Case& c : cases)
    {
        Batched batched;
        batched.Build(c.records);
        EXPECT_EQ(batched.Shape(), c.expected) << c.what;
    }
}

TEST(CanvasBatching, SubBatchesStopShortOf65536VerticesAndRebaseTheirItems)
{
    const Rectf r(0, 0, 1, 1);
    std::vector<RenderRecord> records;
    for (int i = 0; i < 7; ++i)
        records.push_back(Record(1, 7, r, 10000, 15000));
    // A record larger than the limit alone still gets its sub-batch.
    records.push_back(Record(1, 7, r, 70000, 6));
    Batched batched;
    batched.Build(records);
    // Six records make 60000 vertices, and a seventh would make 70000, beyond what a 16-bit index
    // reaches. The seventh cannot share with the eighth either, as together they hold 80000.
    EXPECT_EQ(batched.Shape(), "[60000/90000 10000/15000 70000/6]");
    EXPECT_EQ(batched.items[5].baseVertex, 0u);
    // An item's base is where its sub-batch starts among all the vertices, not where the item
    // itself starts: item 5 lies 50000 vertices in and still has base 0.
    EXPECT_EQ(batched.items[6].baseVertex, 60000u);
    EXPECT_EQ(batched.items[7].baseVertex, 70000u);
    // Indices take two bytes each, and the first sub-batch holds 90000 of them.
    EXPECT_EQ(batched.subBatches[1].range.firstIndexByte, 2u * 90000u);
}

TEST(CanvasBatching, ItemColoursCarryTheCanvasAndGroupAlpha)
{
    std::vector<RenderRecord> records = {Record(1, 7, Rectf(0, 0, 1, 1))};
    records[0].color = ColorRGBAf(0.5f, 1.0f, 0.0f, 0.5f);
    records[0].alpha = 0.5f;
    Batched gamma;
    gamma.Build(records, 255);
    // The colour's alpha 0.5 times the record's 0.5; a canvas alpha of 255 counts as 1 and changes
    // nothing.
    EXPECT_FLOAT_EQ(gamma.items[0].color.a, 0.25f);
    EXPECT_FLOAT_EQ(gamma.items[0].color.r, 0.5f);
    Batched linear;
    linear.Build(records, 51, true);
    // 51 / 255 = 0.2 is the canvas's share. Alpha is only multiplied, while red goes through the
    // sRGB curve; green at 1 maps to itself.
    EXPECT_FLOAT_EQ(linear.items[0].color.a, 0.2f * 0.25f);
    EXPECT_NEAR(linear.items[0].color.r, 0.214f, 0.002f) << "sRGB 0.5 in linear space";
    EXPECT_FLOAT_EQ(linear.items[0].color.g, 1.0f);
}

TEST_F(CanvasCollectionTest, NestedCanvasesLeaveOneMarkerAndPopsFollowTheirDescendants)
{
    Canvas& root = MakeCanvas("UI");
    Material& material = MakeMaterial("M");
    CanvasRenderer& a = ShowQuad(MakeElement("A", ObjectOf(root)), Rectf(0, 0, 10, 10), material);
    CanvasRenderer& child = ShowQuad(MakeElement("Child", ObjectOf(a)), Rectf(0, 0, 5, 5), material);
    Canvas& nested = MakeNestedCanvas("B", ObjectOf(root));
    CanvasRenderer& c = ShowQuad(MakeElement("C", ObjectOf(nested)), Rectf(0, 0, 5, 5), material);
    CanvasRenderer& d = ShowQuad(MakeElement("D", ObjectOf(root)), Rectf(0, 0, 10, 10), material);
    // The pop comes after all of A's descendants, so the child below A lands between A and its
    // pop.
    a.SetHasPopInstruction(true);
    UpdateFrame();

    const dynamic_array<RenderInstruction>& list = root.GetInstructionList().Instructions();
    ASSERT_EQ(list.size(), 5u);
    // A, A's child, A's pop, the marker of B, D.
    EXPECT_FALSE(list[2].nestedCanvas);
    EXPECT_TRUE(list[3].nestedCanvas);
    // Handles run parallel to the instructions, so the same index gives the handle an instruction
    // came from.
    EXPECT_EQ(root.GetInstructionList().Handles()[2], &a.GetPopHandle());
    EXPECT_EQ(nested.GetInstructionList().Instructions().size(), 1u);
    EXPECT_EQ(a.GetAbsoluteDepth(), 0);
    EXPECT_EQ(child.GetAbsoluteDepth(), 1);
    // C is first in its own canvas, so its depth is that of B's marker, 3, plus 0. D comes after
    // the marker and gets 4.
    EXPECT_EQ(c.GetAbsoluteDepth(), 3);
    EXPECT_EQ(d.GetAbsoluteDepth(), 4);
    // Four quads of four vertices: A, its child, A's pop, which repeats A's quad, and D. The
    // marker adds none.
    EXPECT_EQ(root.GetInstructionList().vertexTotal, 16) << "C counts in its own canvas's list";
    ASSERT_EQ(root.GetChildCanvases().size(), 1u);
    EXPECT_EQ(root.GetChildCanvases()[0], &nested);
}

TEST_F(CanvasCollectionTest, ChildCanvasesFollowTheirMarkersHierarchyOrder)
{
    Canvas& root = MakeCanvas("UI");
    Material& material = MakeMaterial("M");
    Canvas& first = MakeNestedCanvas("First", ObjectOf(root));
    Canvas& second = MakeNestedCanvas("Second", ObjectOf(root));
    // No renderer is placed under this canvas, so it leaves no marker in the root's list, though
    // it stays among the root's children.
    Canvas& empty = MakeNestedCanvas("Empty", ObjectOf(root));
    CanvasRenderer& inFirst = ShowQuad(MakeElement("InFirst", ObjectOf(first)), Rectf(0, 0, 5, 5), material);
    CanvasRenderer& inSecond =
        ShowQuad(MakeElement("InSecond", ObjectOf(second)), Rectf(0, 0, 5, 5), material);
    // Second moves in front of First: its marker, and so its depths, go first.
    RectOf(second).SetSiblingIndex(0, true);
    UpdateFrame();
    const dynamic_array<Canvas*>& children = root.GetChildCanvases();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0], &second);
    EXPECT_EQ(children[1], &first);
    EXPECT_EQ(children[2], &empty) << "a canvas without a marker sorts last";
    EXPECT_EQ(root.GetInstructionList().Instructions().size(), 2u);
    // The depths follow the markers: Second's now stands at 0 and First's at 1, the reverse of the
    // order they were created in.
    EXPECT_EQ(inSecond.GetAbsoluteDepth(), 0);
    EXPECT_EQ(inFirst.GetAbsoluteDepth(), 1);
}
