// Overlay canvases through the frame hooks with the batch jobs on a queue of
// one worker: what the geometry job writes and what reaches the device.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/player/FrameModules.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/Shader.h"
#include "runtime/ui/CanvasBatchData.h"
#include "runtime/ui/CanvasManager.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/ScopedJobQueue.h"
#include "tests/ui/canvas/CanvasTestSupport.h"

using namespace UI;

namespace
{
// Draws overlay canvases through the frame hooks and compares what the geometry job wrote with
// hand-computed values. A test builds canvases, elements and meshes with the helpers of its base
// fixture, calls RunHooks, then reads the canvas's batch data, the recorded device calls and the
// bytes of the recorded vertex stream. The recorded calls and the recorded draws are kept apart:
// ClearCalls empties the first and leaves the second growing, so tests that run several frames
// index draws from the start or count them before the frame. The two constants here describe the
// packed vertex that the byte checks step through.
constexpr size_t kVertexStride = 60;
// The colour follows three position floats and three normal floats, 6 * 4 = 24 bytes in, and takes
// four bytes in the order r, g, b, a. The stride is 15 four-byte slots: 3 position, 3 normal, 1
// colour, 2 + 2 uv, 4 tangent.
constexpr size_t kColorOffset = 24;

class CanvasJobs : public CanvasDrawTest
{
protected:
    // The frame's canvas steps as the player loop runs them, up to the
    // overlay draw of display 0.
    void RunHooks()
    {
        // RenderOverlays comes last, so a test can read the batch data and the recorded draws as
        // soon as this returns.
        ICanvasFrame& canvases = GetCanvasFrame();
        canvases.Update();
        canvases.UpdateCameraCanvases();
        canvases.WillRender();
        canvases.RenderOverlays(0);
    }
    // The alpha of every vertex the draw's first range reads.
    std::vector<int> VertexAlphas(size_t draw)
    {
        // Every access goes through at(), so a draw, stream or range that was not recorded throws
        // and fails the test instead of reading past the end.
        const RecordingGfxDevice::Draw& recorded = Device().Draws().at(draw);
        std::vector<int> alphas;
        const std::vector<uint8_t>& bytes = recorded.streamBytes.at(0);
        const DrawRange& range = recorded.ranges.at(0);
        // Range vertices are relative to baseVertex. With baseVertex 0, vertex 1 has its alpha at
        // byte 1 * 60 + 24 + 3 = 87.
        for (uint32_t v = 0; v < range.vertexCount; ++v)
            alphas.push_back(bytes.at((range.baseVertex + v) * kVertexStride + kColorOffset + 3));
        return alphas;
    }
    // Collects the tail of each depth state's argument text from "func=" on, in creation order.
    // The comparison with "func=8" holds because nothing follows the function in that text; if
    // "func=" were absent, substr would throw.
    std::vector<std::string> DepthFunctions()
    {
        std::vector<std::string> functions;
        for (const RecordingGfxDevice::Call& call : Device().Calls())
            if (call.name == "CreateDepthState")
                functions.push_back(call.arguments.substr(call.arguments.find("func=")));
        return functions;
    }
    // As a fixture member the queue exists before SetUp runs and lasts until after TearDown, so
    // the jobs of a frame have their worker for the whole test.
    ScopedJobQueue m_Queue{1};
};
} // namespace

// A and D overlap but share material and texture, so they merge into one sub-batch of the root.
// The nested canvas takes the root's second batch entry as a marker, and its own quad costs the
// second draw call.
TEST_F(CanvasJobs, OverlappingQuadsShareASubBatchAndTheNestedCanvasDrawsAfter)
{
    Canvas& root = MakeCanvas("UI");
    RectOf(root).SetSizeDelta(Vector2f(800, 600));
    Material& material = MakeDrawnMaterial("M");
    Texture2D& white = MakeTexture(ColorRGBAf(1, 1, 1, 1));
    CanvasRenderer& a = ShowQuad(MakeElement("A", ObjectOf(root)), Rectf(-100, -100, 200, 200), material);
    CanvasRenderer& d = ShowQuad(MakeElement("D", ObjectOf(root)), Rectf(0, 0, 200, 200), material);
    Canvas& b = MakeNestedCanvas("B", ObjectOf(root));
    CanvasRenderer& c = ShowQuad(MakeElement("C", ObjectOf(b)), Rectf(200, 200, 50, 50), material);
    for (CanvasRenderer* element : {&a, &d, &c})
        element->SetTexture(&white);
    // Drops the calls made while setting up, so the DrawBuffers count and the depth states below
    // come from this one frame.
    Device().ClearCalls();
    RunHooks();

    // Depths run on through the nested canvas in hierarchy order, so C continues at 2 instead of
    // starting again at 0.
    EXPECT_EQ(a.GetAbsoluteDepth(), 0);
    EXPECT_EQ(d.GetAbsoluteDepth(), 1);
    EXPECT_EQ(c.GetAbsoluteDepth(), 2);
    // Two quads of 4 vertices and 6 indices. C is counted in B's instruction list, not here.
    EXPECT_EQ(root.GetInstructionList().vertexTotal, 8);
    EXPECT_EQ(root.GetInstructionList().indexTotal, 12);
    const CanvasBatchData& data = root.GetBatchData();
    ASSERT_EQ(data.batches.size(), 2u);
    EXPECT_FALSE(data.batches[0].nestedCanvas);
    EXPECT_EQ(data.batches[0].materialInstanceID, uint32_t(material.GetInstanceID()));
    ASSERT_EQ(data.batches[0].subBatchCount, 1u);
    EXPECT_EQ(data.subBatchCount, 1);
    // A spans -100 to 100 and D spans 0 to 200, so their union is 300 wide.
    EXPECT_FLOAT_EQ(data.bounds.m_Max.x - data.bounds.m_Min.x, 300.0f);
    EXPECT_EQ(data.subBatches[data.batches[0].firstSubBatch].range.indexCount, 12u);
    EXPECT_TRUE(data.batches[1].nestedCanvas);

    EXPECT_EQ(Device().CountCalls("DrawBuffers"), 2);
    const std::vector<std::string> functions = DepthFunctions();
    // Guards the back() below, which is undefined on an empty vector.
    ASSERT_FALSE(functions.empty());
    EXPECT_EQ(functions.back(), "func=8") << "the overlay's depth test is Always";
    // The comparison mode also has to reach shaders as a global float, and it must agree with the
    // depth state created on the device: both are 8.
    int32_t zTestMode = FastPropertyName::kNotInitialized;
    FastPropertyName::Init(zTestMode, "tavro_GUIZTestMode");
    float mode = 0.0f;
    uint32_t index = 0;
    ASSERT_TRUE(GetPassApplyContext().globalProperties.FindFloat(zTestMode, mode, index));
    EXPECT_EQ(mode, 8.0f);
    ASSERT_EQ(Device().Draws().size(), 2u);
    // The two quads' 12 indices, D's rebased after A's four vertices.
    const std::vector<uint16_t> indices = Device().Draws()[0].RangeIndices(0);
    // Both quads have the local indices 0, 1, 2, 2, 3, 0. D's become 4, 5, 6, 6, 7, 4 because the
    // merged range has a single base vertex.
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
}

// Enough elements for the conversion to run in blocks side by side (the
// worker and the waiting thread), of two materials in turn: every element is
// drawn, one batch a material once the sort has grouped them.
TEST_F(CanvasJobs, ThousandsOfElementsConvertInBlocksAndBatchByMaterial)
{
    Canvas& root = MakeCanvas("UI");
    RectOf(root).SetSizeDelta(Vector2f(800, 600));
    Material& first = MakeDrawnMaterial("M1");
    Material& second = MakeDrawnMaterial("M2");
    constexpr int kElements = 3000;
    // Lays out 60 columns by 50 rows. Cells are 12 apart and quads 10 wide, so none overlap and
    // grouping by material cannot change which quad covers which. Element 61 is in column 1, row
    // 1, at (-348, -288), and takes the second material.
    for (int i = 0; i < kElements; ++i)
        ShowQuad(MakeElement("E", ObjectOf(root)),
                 Rectf(float(i % 60) * 12.0f - 360.0f, float(i / 60) * 12.0f - 300.0f, 10, 10),
                 i % 2 == 0 ? first : second);
    Device().ClearCalls();
    RunHooks();
    const CanvasBatchData& data = root.GetBatchData();
    ASSERT_EQ(data.batches.size(), 2u);
    uint32_t vertices = 0;
    // Sums over the sub-batches because a batch may be split into several. The total has to be 4 *
    // 3000 = 12000, so an element lost or converted twice at a block boundary would show.
    for (const CanvasBatch& batch : data.batches)
        for (uint32_t s = batch.firstSubBatch; s < batch.firstSubBatch + batch.subBatchCount; ++s)
            vertices += data.subBatches[s].range.vertexCount;
    EXPECT_EQ(vertices, uint32_t(4 * kElements));
    EXPECT_EQ(Device().CountCalls("DrawBuffers"), 2);
}

TEST_F(CanvasJobs, AGroupAtHalfAlphaHalvesItsElementsVertexAlpha)
{
    Canvas& root = MakeCanvas("UI");
    Material& material = MakeDrawnMaterial("M");
    CanvasRenderer& a = ShowQuad(MakeElement("A", ObjectOf(root)), Rectf(0, 0, 100, 100), material);
    EngineString error;
    // The static_cast is unchecked, so the class name in the string must match the type. The group
    // sits on the element's own object.
    auto* group = static_cast<CanvasGroup*>(AddComponentByName(ObjectOf(a), "CanvasGroup", error));
    ASSERT_NE(group, nullptr) << error.c_str();
    group->SetAlpha(0.5f);
    RunHooks();
    ASSERT_EQ(Device().Draws().size(), 1u);
    // 0.5 * 255 + 0.5 = 128 after truncation.
    EXPECT_EQ(VertexAlphas(0), (std::vector<int>{128, 128, 128, 128}));
}

TEST_F(CanvasJobs, VertexColoursMultiplyTheElementColour)
{
    Canvas& root = MakeCanvas("UI");
    CanvasRenderer& a = MakeElement("A", ObjectOf(root));
    const ColorRGBAf orange(1.0f, 0.5f, 0.0f, 1.0f);
    // The quad takes an optional colour for its vertices; here it is orange, to be multiplied with
    // the element colour set below.
    a.SetMesh(&MakeQuad(Rectf(0, 0, 100, 100), &orange));
    a.SetMaterialCount(1);
    a.SetMaterial(&MakeDrawnMaterial("M"), 0);
    a.SetColor(ColorRGBAf(1.0f, 1.0f, 0.5f, 0.5f));
    RunHooks();
    ASSERT_EQ(Device().Draws().size(), 1u);
    const std::vector<uint8_t>& bytes = Device().Draws()[0].streamBytes.at(0);
    // Looks at the first vertex. Green is 0.5 * 1.0, which packs to 128; blue is 0 * 0.5 = 0;
    // alpha is 1.0 * 0.5, again 128.
    const uint8_t* color = &bytes.at(kColorOffset);
    EXPECT_EQ(color[0], 255);
    EXPECT_EQ(color[1], 128);
    EXPECT_EQ(color[2], 0);
    EXPECT_EQ(color[3], 128);
}

// The canvas vertex: position, normal, packed colour, two uv sets, tangent;
// a mesh without normals, tangents or a second uv set gets (0, 0, -1),
// (1, 0, 0, -1) and zeros. A second uv set of three floats gives its first two.
TEST_F(CanvasJobs, EveryChannelOfTheMeshLandsInItsPlaceInTheCanvasVertex)
{
    Canvas& root = MakeCanvas("UI");
    CanvasRenderer& a = MakeElement("A", ObjectOf(root));
    a.SetMaterialCount(1);
    a.SetMaterial(&MakeDrawnMaterial("M"), 0);
    const float uv0[8] = {0, 0, 0, 1, 1, 1, 1, 0};
    const float corners[8] = {0, 0, 0, 100, 100, 100, 100, 0};
    // The same four normals as the Vector3f array in the loop, flattened for comparison; change
    // both together.
    const float normals[12] = {0, 0, -1, 0, 1, 0, 1, 0, 0, 0, 0, 1};
    const float tangents[16] = {1, 0, 0, -1, 0, 1, 0, 1, 0, 0, 1, -1, 1, 0, 0, 1};
    // Three floats a vertex. The 9s are third components that must not reach the canvas vertex, so
    // a reader stepping by two floats would put them in the wrong place and fail.
    const float uv1[12] = {0.25f, 0.5f, 9, 0.75f, 1, 9, 2, 3, 9, 4, 5, 9};
    const float noNormals[12] = {0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1};
    const float noTangents[16] = {1, 0, 0, -1, 1, 0, 0, -1, 1, 0, 0, -1, 1, 0, 0, -1};
    const float noUv1[12] = {};
    // Both passes use the same element. The second gives it a fresh mesh, so values left over from
    // the full mesh would be caught as wrong defaults.
    for (const bool everyChannel : {true, false})
    {
        Mesh& mesh = MakeQuad(Rectf(0, 0, 100, 100));
        if (everyChannel)
        {
            const Vector3f vectors[4] = {Vector3f(0, 0, -1), Vector3f(0, 1, 0), Vector3f(1, 0, 0),
                                         Vector3f(0, 0, 1)};
            mesh.SetNormals(vectors, 4);
            mesh.SetTangents(tangents, 4);
            mesh.SetUvs(1, uv1, 3, 4);
        }
        a.SetMesh(&mesh);
        // Draws pile up across the two passes, so the check is for one more than before and the
        // newest is read with back().
        const size_t drawsBefore = Device().Draws().size();
        RunHooks();
        ASSERT_EQ(Device().Draws().size(), drawsBefore + 1);
        const std::vector<uint8_t>& bytes = Device().Draws().back().streamBytes.at(0);
        ASSERT_GE(bytes.size(), 4 * kVertexStride);
        const float* n = everyChannel ? normals : noNormals;
        const float* t = everyChannel ? tangents : noTangents;
        const float* second = everyChannel ? uv1 : noUv1;
        for (size_t v = 0; v < 4; ++v)
        {
            float f[15];
            // Copied out instead of cast, since a byte buffer may not be read through a float
            // pointer.
            std::memcpy(f, &bytes[v * kVertexStride], sizeof(f));
            const float expected[15] = {corners[2 * v],
                                        corners[2 * v + 1],
                                        0,
                                        n[3 * v],
                                        n[3 * v + 1],
                                        n[3 * v + 2],
                                        0,
                                        uv0[2 * v],
                                        uv0[2 * v + 1],
                                        second[3 * v],
                                        second[3 * v + 1],
                                        t[4 * v],
                                        t[4 * v + 1],
                                        t[4 * v + 2],
                                        t[4 * v + 3]};
            for (int k = 0; k < 15; ++k)
            {
                // Slot 6 is byte 24, the colour. Four 0xff bytes read as a float are a NaN, which
                // equals nothing, so they are compared as bytes below.
                if (k == 6)
                    continue; // the packed colour
                EXPECT_FLOAT_EQ(f[k], expected[k])
                    << "vertex " << v << ", float " << k << ", every channel " << everyChannel;
            }
            EXPECT_EQ(std::memcmp(&bytes[v * kVertexStride + kColorOffset], "\xff\xff\xff\xff", 4), 0);
        }
    }
}

// Each channel of mesh colour times element colour clamps to [0, 1] before
// it is rounded to a byte; a NaN channel packs to 0. Float and byte mesh
// colours alike.
TEST_F(CanvasJobs, PackedVertexColoursClampRoundAndTakeNaNToZero)
{
    Canvas& root = MakeCanvas("UI");
    CanvasRenderer& a = MakeElement("A", ObjectOf(root));
    a.SetMaterialCount(1);
    a.SetMaterial(&MakeDrawnMaterial("M"), 0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The expected packing, worked out independently of the job. NaN is tested first because
    // std::clamp passes it through and converting it to int is undefined.
    const auto pack = [](float value)
    {
        if (std::isnan(value))
            return 0;
        return int(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    struct Case
    {
        const char* what;
        ColorRGBAf meshColor;
        // Chooses between SetColors32 and SetColors. A byte case must keep its mesh colour within
        // [0, 1], because converting an out-of-range float to uint8_t is undefined.
        bool bytes;
        // Multiplied in before the clamp. In the third case green is 0.1 * 3.0 = 0.3, which packs
        // to 77; clamping the tint to 1 first would give 26.
        ColorRGBAf tint;
    } cases[] = {
        {"past both ends, a NaN", ColorRGBAf(1.5f, -0.25f, nan, 0.2f), false, ColorRGBAf(1, 1, 1, 1)},
        {"halves round up", ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f), false, ColorRGBAf(0.5f, 1.0f, 0.3f, 0.9f)},
        {"a tint above one", ColorRGBAf(0.75f, 0.1f, 0.0f, 1.0f), false, ColorRGBAf(2.0f, 3.0f, 1.0f, 1.0f)},
        {"byte colours", ColorRGBAf(1.0f, 128.0f / 255.0f, 0.0f, 64.0f / 255.0f), true,
         ColorRGBAf(1.0f, 0.5f, 1.0f, 0.7f)},
    };
    for (const Case& c : cases)
    {
        Mesh& mesh = MakeQuad(Rectf(0, 0, 100, 100));
        if (c.bytes)
        {
            // The case's colours are whole multiples of 1/255, so they survive this conversion:
            // 128/255 becomes byte 128, and the float product used for the expected value still
            // applies.
            const ColorRGBA bytes(
                uint8_t(c.meshColor.r * 255.0f + 0.5f), uint8_t(c.meshColor.g * 255.0f + 0.5f),
                uint8_t(c.meshColor.b * 255.0f + 0.5f), uint8_t(c.meshColor.a * 255.0f + 0.5f));
            const ColorRGBA four[4] = {bytes, bytes, bytes, bytes};
            mesh.SetColors32(four, 4);
        }
        else
        {
            const ColorRGBAf four[4] = {c.meshColor, c.meshColor, c.meshColor, c.meshColor};
            mesh.SetColors(four, 4);
        }
        a.SetMesh(&mesh);
        a.SetColor(c.tint);
        const size_t drawsBefore = Device().Draws().size();
        RunHooks();
        ASSERT_EQ(Device().Draws().size(), drawsBefore + 1) << c.what;
        const std::vector<uint8_t>& bytes = Device().Draws().back().streamBytes.at(0);
        const float mesh4[4] = {c.meshColor.r, c.meshColor.g, c.meshColor.b, c.meshColor.a};
        const float tint4[4] = {c.tint.r, c.tint.g, c.tint.b, c.tint.a};
        for (size_t v = 0; v < 4; ++v)
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(int(bytes.at(v * kVertexStride + kColorOffset + size_t(k))),
                          pack(mesh4[k] * tint4[k]))
                    << c.what << ", vertex " << v << ", channel " << k;
    }
}

// Runs three frames on one element: opaque, then alpha 0.2, then alpha 0. The vertex buffer must
// be the same object after the second, and the third must issue no draw.
TEST_F(CanvasJobs, ARebuildReusesItsBuffersAndFollowsTheChange)
{
    Canvas& root = MakeCanvas("UI");
    Material& material = MakeDrawnMaterial("M");
    CanvasRenderer& a = ShowQuad(MakeElement("A", ObjectOf(root)), Rectf(0, 0, 100, 100), material);
    RunHooks();
    const VertexBuffer* first = root.GetBatchData().vertexBuffer;
    ASSERT_NE(first, nullptr);
    a.SetColor(ColorRGBAf(1, 1, 1, 0.2f));
    Device().ClearCalls();
    RunHooks();
    EXPECT_EQ(root.GetBatchData().vertexBuffer, first) << "the buffers only grow";
    // The first frame's draw is still recorded despite ClearCalls, so this frame's is at index 1.
    // Its alpha is 0.2 * 255 = 51.
    ASSERT_EQ(Device().Draws().size(), 2u);
    EXPECT_EQ(VertexAlphas(1), (std::vector<int>{51, 51, 51, 51}));
    a.SetColor(ColorRGBAf(1, 1, 1, 0.0f));
    // Needed for the zero count below, which would otherwise include the previous frame's draw.
    Device().ClearCalls();
    RunHooks();
    EXPECT_EQ(Device().CountCalls("DrawBuffers"), 0) << "an invisible element draws nothing";
}

// The bad element keeps its place in the batch: its index slots are still filled, but with one
// repeated vertex, so its triangles have no area and the good element's indices stay where they
// are.
TEST_F(CanvasJobs, AnElementWhoseIndicesLeaveItsVertexRangeIsSkippedAndLoggedOnce)
{
    Canvas& root = MakeCanvas("UI");
    Material& material = MakeDrawnMaterial("M");
    CanvasRenderer& good = ShowQuad(MakeElement("Good", ObjectOf(root)), Rectf(0, 0, 100, 100), material);
    CanvasRenderer& bad = MakeElement("Bad", ObjectOf(root));
    Mesh& mesh = MakeQuad(Rectf(200, 0, 100, 100));
    // As a damaged file could give it: the range claims vertices 2 and 3,
    // the indices also read 0 and 1.
    SubMesh& range = mesh.GetSharedDataForWriting().subMeshes[0];
    range.firstVertex = 2;
    range.vertexCount = 2;
    bad.SetMesh(&mesh);
    bad.SetMaterialCount(1);
    bad.SetMaterial(&material, 0);
    (void)good;
    // Has to exist before the first frame, when the bad range is met and reported.
    ReportCapture log;
    RunHooks();
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_TRUE(log.Contains("lies outside its mesh")) << log.Console();
    // Changes the bad element so that the canvas is rebuilt and meets the same range again; the
    // message count must stay at 1.
    bad.SetColor(ColorRGBAf(1, 1, 1, 0.9f));
    RunHooks();
    EXPECT_EQ(log.Count(), 1u) << "reported once for the canvas";
    ASSERT_FALSE(Device().Draws().empty());
    // The bad element's indices all point at its first vertex: nothing drawn.
    const std::vector<uint16_t> indices = Device().Draws().back().RangeIndices(0);
    // Six indices from each element, the good one's first. The loop then checks that the last six
    // are all equal.
    ASSERT_EQ(indices.size(), 12u);
    for (size_t i = 6; i < 12; ++i)
        EXPECT_EQ(indices[i], indices[6]);
}

// Asks for the material twice and expects the same pointer, so callers share one object and a
// change made through one shows for all.
TEST_F(CanvasJobs, TheDefaultMaterialIsMadeFromTheDefaultShader)
{
    Material* material = GetDefaultCanvasMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->GetName(), "Default UI Material");
    EXPECT_EQ(material->GetHideFlags(), 61);
    EXPECT_EQ(material->GetShader(), &DefaultShader());
    EXPECT_EQ(GetDefaultCanvasMaterial(), material) << "made once";
    EXPECT_STREQ(DefaultShader().GetShaderName(), "UI/Default") << "the stored text parses";
}
