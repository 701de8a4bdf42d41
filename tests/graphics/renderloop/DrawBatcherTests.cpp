/*
 * Feeds renderers and table nodes to a batcher and compares a text log of the draws that come out.
 * Consecutive compatible adds are held as a run, which goes out on an incompatible add, a lightmap
 * property change or a flush, as one batch call or, for a single entry, a plain draw. Other tests
 * read back the device values and keywords set by the fade and scale sign helpers. The build's
 * dynamic batching setting is shared between tests, so the fixture restores it after each one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/gfxdevice/BuiltinShaderParams.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/graphics/renderloop/DrawBatcher.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/ShaderKeywords.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace DrawBatcherTests
{
namespace
{
using Log = std::vector<std::string>;

// A renderer that writes what it is asked to draw into a shared log.
class LoggingRenderer : public BaseRenderer
{
public:
    LoggingRenderer(const char* name, Log& log, bool canBatch = true, uint8_t type = kRendererMesh)
        : BaseRenderer(type), m_Name(name), m_Log(log), m_CanBatch(canBatch)
    {
    }
    void Render(int subset, const VertexChannelBindings*) override
    {
        m_Log.push_back(m_Name + " draw " + std::to_string(subset));
    }
    // One call stands for the whole run and reaches a single renderer, so a batch of a, b and c is
    // logged only under a's name.
    void RenderMultiple(const RenderBatch& batch, const VertexChannelBindings*) override
    {
        std::string line = m_Name + " batch " + std::to_string(batch.count);
        line += batch.allowDynamicBatching ? " dynamic" : " static-only";
        m_Log.push_back(line);
    }
    bool CanBatch() const override { return m_CanBatch; }
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 1; }
    MaterialReference GetMaterial(int) const override { return MaterialReference(); }
    void UpdateTransformInfo() override {}

private:
    std::string m_Name;
    // A reference, so that several renderers write to one log and their relative order is kept.
    // The log must outlive them.
    Log& m_Log;
    bool m_CanBatch;
};

class DrawBatcherTest : public ::testing::Test
{
protected:
    // Runs even when an assertion ends the test early, so a false setting cannot leak into later
    // tests.
    void TearDown() override { SetBuildDynamicBatchingEnabled(true); }

    RecordingGfxDevice m_Device;
    ScopedCurrentGfxDevice m_Current{&m_Device};
    Log m_Log;
    VertexChannelBindings m_PassA, m_PassB;
};

Matrix4x4f Translation(float x)
{
    Matrix4x4f m = Matrix4x4f::identity;
    m[12] = x;
    return m;
}
} // namespace

// Each row: renderers added in order (name, pass, batchable), and the draws
// that reach them.
TEST_F(DrawBatcherTest, RunsBreakOnPassKeyAndBatchability)
{
    LoggingRenderer a("a", m_Log), b("b", m_Log), c("c", m_Log);
    LoggingRenderer lone("lone", m_Log, false);
    // Differs from the others by type alone, which is enough to give it another batching key.
    LoggingRenderer other("other", m_Log, true, kRendererIntermediate);
    const DrawBatcherPass passA{&m_PassA, DrawBatcherPass::kCanBatch};
    const DrawBatcherPass passB{&m_PassB, DrawBatcherPass::kCanBatch};
    const DrawBatcherPass noBatch{&m_PassA, 0};
    struct Add
    {
        BaseRenderer* renderer;
        DrawBatcherPass pass;
    };
    struct Case
    {
        const char* name;
        std::vector<Add> adds;
        Log draws;
    };
    // In the third row a and b are queued, c's other pass sends them out as a batch of 2, and the
    // flush then draws c singly. In the fifth row a and b would match, but lone comes between
    // them; a must be drawn before it, so no run spans the gap.
    const Case cases[] = {
        {"a run of one is drawn singly", {{&a, passA}}, {"a draw 0"}},
        {"one pass, one key: one batch", {{&a, passA}, {&b, passA}, {&c, passA}}, {"a batch 3 dynamic"}},
        {"a new pass starts a run",
         {{&a, passA}, {&b, passA}, {&c, passB}},
         {"a batch 2 dynamic", "c draw 0"}},
        {"a new key starts a run", {{&a, passA}, {&other, passA}}, {"a draw 0", "other draw 0"}},
        {"a renderer that cannot batch is drawn at once",
         {{&a, passA}, {&lone, passA}, {&b, passA}},
         {"a draw 0", "lone draw 0", "b draw 0"}},
        {"a pass that cannot batch draws each at once",
         {{&a, noBatch}, {&b, noBatch}},
         {"a draw 0", "b draw 0"}},
    };
    for (const Case& c : cases)
    {
        m_Log.clear();
        {
            DrawBatcher batcher(m_Device);
            for (const Add& add : c.adds)
                batcher.AddRenderer(*add.renderer, Matrix4x4f::identity, 0, 0, add.pass);
            // The last run may still be queued here, with no further add to push it out.
            batcher.Flush();
        }
        EXPECT_EQ(m_Log, c.draws) << c.name;
    }
}

TEST_F(DrawBatcherTest, BatchesCarryTheBuildsDynamicBatchingSetting)
{
    LoggingRenderer a("a", m_Log), b("b", m_Log);
    const DrawBatcherPass pass{&m_PassA, DrawBatcherPass::kCanBatch};
    // The build setting alone turns dynamic batching off here. The two renderers still form a run
    // of 2; only the flag carried by the batch changes.
    SetBuildDynamicBatchingEnabled(false);
    DrawBatcher batcher(m_Device);
    batcher.AddRenderer(a, Matrix4x4f::identity, 0, 0, pass);
    batcher.AddRenderer(b, Matrix4x4f::identity, 0, 1, pass);
    batcher.Flush();
    SetBuildDynamicBatchingEnabled(true);
    // With the build setting on again, the batcher's own switch is turned off, and the flag must
    // come out the same.
    batcher.SetDynamicBatching(false);
    batcher.AddRenderer(a, Matrix4x4f::identity, 0, 0, pass);
    batcher.AddRenderer(b, Matrix4x4f::identity, 0, 1, pass);
    batcher.Flush();
    EXPECT_EQ(m_Log, (Log{"a batch 2 static-only", "a batch 2 static-only"}));
}

TEST_F(DrawBatcherTest, DirectDrawsSetTheMatrixAndPendingPropertiesGoFirst)
{
    LoggingRenderer lone("lone", m_Log, false);
    const DrawBatcherPass pass{&m_PassA, DrawBatcherPass::kCanBatch};
    DrawBatcher batcher(m_Device);
    FastPropertyName tint("_BatcherTint");
    batcher.SetVector(tint.index, Vector4f(1, 2, 3, 4), false);
    // Drops the calls recorded so far, so the counts below cover only the adds.
    m_Device.ClearCalls();
    batcher.AddRenderer(lone, Translation(7), 0, 2, pass);
    EXPECT_EQ(m_Device.CountCalls("ApplyPropertySheetCopy"), 1);
    EXPECT_TRUE(batcher.IsEmpty());
    EXPECT_EQ(m_Device.GetWorldMatrix(), Translation(7));
    // Nothing pending: nothing handed over again.
    batcher.AddRenderer(lone, Translation(8), 0, 2, pass);
    EXPECT_EQ(m_Device.CountCalls("ApplyPropertySheetCopy"), 1);
    EXPECT_EQ(m_Log, (Log{"lone draw 2", "lone draw 2"}));
}

TEST_F(DrawBatcherTest, TableEntriesUseTheirCallbacksAndNothingWithoutATable)
{
    static Log* s_Log = nullptr;
    // Assigned on every run because the log belongs to the current fixture object. The callbacks
    // capture nothing and reach it through the static pointer.
    s_Log = &m_Log;
    RenderNodeQueue table;
    for (int i = 0; i < 3; ++i)
    {
        RenderNode& node = table.nodes.emplace_back();
        std::memset(static_cast<void*>(&node), 0, sizeof(node));
        node.worldMatrix = Translation(float(i));
        node.flags = i == 2 ? 0 : 1;
        node.batchKind = 1;
        node.drawCallback = [](const RenderNodeQueue&, int index, const VertexChannelBindings*, int argument)
        { s_Log->push_back("node " + std::to_string(index) + " arg " + std::to_string(argument)); };
        node.drawBatchCallback =
            [](const RenderNodeQueue&, const RenderBatch& batch, const VertexChannelBindings*, int)
        { s_Log->push_back("nodes " + std::to_string(batch.count)); };
    }
    const DrawBatcherPass pass{&m_PassA, DrawBatcherPass::kCanBatch};
    {
        DrawBatcher batcher(m_Device, nullptr, &table);
        batcher.AddIndexed(0, 5, pass);
        batcher.AddIndexed(1, 6, pass);
        batcher.AddIndexed(2, 7, pass); // not batchable: the run before it is flushed first
        batcher.AddIndexed(0, 8, pass);
        batcher.Flush();
    }
    // Nodes 0 and 1 go out as one batch, whose callback does not log the arguments 5 and 6. Node 0
    // comes back alone after node 2, so it uses the single callback with its own argument 8.
    EXPECT_EQ(m_Log, (Log{"nodes 2", "node 2 arg 7", "node 0 arg 8"}));
    EXPECT_EQ(m_Device.GetWorldMatrix(), Translation(0));

    m_Log.clear();
    DrawBatcher without(m_Device);
    without.AddIndexed(0, 1, pass);
    without.Flush();
    EXPECT_TRUE(m_Log.empty());
    table.nodes.clear();
}

TEST_F(DrawBatcherTest, LODFadeSetsOneKeywordBySign)
{
    struct Case
    {
        float fade;
        bool percentage;
        bool crossfade;
        float deviceFade;
    };
    PassApplyContext context;
    for (Case c :
         {Case{-0.5f, true, false, 0.5f}, Case{0.5f, false, true, 0.5f}, Case{0.0f, false, false, 0.0f}})
    {
        // Both start enabled, so each row also shows that the call clears what it does not choose.
        // For -0.5 percentage stays on, crossfade goes off and the device gets the magnitude 0.5.
        context.keywords.Enable(kKeywordLODFadePercentage);
        context.keywords.Enable(kKeywordLODFadeCrossfade);
        SetLODFadeState(m_Device, context, c.fade);
        EXPECT_EQ(context.keywords.IsEnabled(kKeywordLODFadePercentage), c.percentage) << c.fade;
        EXPECT_EQ(context.keywords.IsEnabled(kKeywordLODFadeCrossfade), c.crossfade) << c.fade;
        EXPECT_EQ(m_Device.GetBuiltinParamValues().vectors[kShaderVecLODFade].x, c.deviceFade) << c.fade;
    }
}

TEST_F(DrawBatcherTest, OddNegativeScaleFlipsTheWorldTransformSign)
{
    int index = -1;
    // Stops the test before index, still -1 if the lookup leaves it alone, could be used as a
    // subscript.
    ASSERT_TRUE(FindBuiltinVector("tavro_WorldTransformParams", &index));
    SetOddNegativeScaleSign(m_Device, true);
    EXPECT_EQ(m_Device.GetBuiltinParamValues().vectors[index].w, -1.0f);
    SetOddNegativeScaleSign(m_Device, false);
    EXPECT_EQ(m_Device.GetBuiltinParamValues().vectors[index].w, 1.0f);
}

TEST_F(DrawBatcherTest, LightmapScaleOffsetFollowsTheRenderer)
{
    LoggingRenderer a("a", m_Log), b("b", m_Log);
    a.m_LightmapIndex = 3;
    a.m_LightmapTilingOffset = Vector4f(0.5f, 0.5f, 0.25f, 0);
    const DrawBatcherPass pass{&m_PassA, DrawBatcherPass::kCanBatch};
    FastPropertyName lightmapST("tavro_LightmapST");
    DrawBatcher batcher(m_Device);
    LightmapSTSetter setter(batcher, nullptr);

    batcher.AddRenderer(b, Matrix4x4f::identity, 0, 0, pass);
    batcher.AddRenderer(b, Matrix4x4f::identity, 0, 0, pass);
    // The two b draws were queued under the old scale and offset, so they have to go out before
    // the property changes.
    setter.SetForRenderer(a, false); // flushes the queued run first
    EXPECT_EQ(m_Log, (Log{"b batch 2 dynamic"}));
    EXPECT_FALSE(setter.IsDefault());
    int position = batcher.FindPosition(ShaderPropertySheet::kTypeVector, lightmapST.index);
    ASSERT_GE(position, 0);
    EXPECT_EQ(batcher.GetVector(position), Vector4f(0.5f, 0.5f, 0.25f, 0));

    // Statically batched: the combined mesh has final coordinates.
    setter.SetForRenderer(a, true);
    // Same renderer, same lightmap index: the flag alone brings back scale 1 and offset 0, which
    // leave coordinates unchanged.
    EXPECT_TRUE(setter.IsDefault());
    position = batcher.FindPosition(ShaderPropertySheet::kTypeVector, lightmapST.index);
    EXPECT_EQ(batcher.GetVector(position), Vector4f(1, 1, 0, 0));
}

TEST(LODFadeValues, EqualityFollowsSignAndStep)
{
    struct Case
    {
        float a, b;
        bool equal;
    };
    // The rows around 0.5 fit steps of 1/16: 0.51 * 16 is 8.16, in the same step as 8, while
    // 0.5626 * 16 is about 9.002, in the next. Zero is kept apart from 0.01 though both would fall
    // in step 0. The negative rows are told apart much more finely, and 0.5 and -0.5 differ by
    // sign alone.
    const Case cases[] = {
        {0.0f, 0.0f, true},         {0.0f, 0.01f, false},    {0.5f, 0.51f, true},  {0.5f, 0.5626f, false},
        {-0.5f, -0.5000005f, true}, {-0.5f, -0.501f, false}, {0.5f, -0.5f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LODFadeValuesEqual(c.a, c.b), c.equal) << c.a << " " << c.b;
}
} // namespace DrawBatcherTests
