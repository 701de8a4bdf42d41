/*
 * Drives a RendererScene with small renderers that log what the scene tells them, and checks its
 * handles, deferred removals, visibility messages and dirty bounds. A handle is an index into the
 * node and bounds arrays, and a removal moves the last node into the gap, so handles can change
 * after one. Removals made while the scene is locked wait for ProcessPendingRemovals. Intermediate
 * renderers are kept in a list of their own, and the callback array is tested separately at the
 * end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/graphics/renderers/BaseRenderer.h"
#include "runtime/graphics/renderers/IntermediateRenderer.h"
#include "runtime/graphics/renderers/RendererScene.h"
#include "tests/support/ReportCapture.h"

namespace RendererSceneTests
{
namespace
{
// A renderer of the scene's own tests: it records what the scene tells it.
class NoteRenderer : public BaseRenderer
{
public:
    // The log is held by reference and shared by a test's renderers, so it shows the order of
    // messages between them. It must outlive them.
    explicit NoteRenderer(std::vector<std::string>& log, const char* name, float x = 0)
        : BaseRenderer(kRendererUnknown), m_Log(log), m_Name(name), m_X(x)
    {
    }
    void Render(int, const VertexChannelBindings*) override {}
    int GetLayer() const override { return 3; }
    int GetMaterialCount() const override { return 0; }
    MaterialReference GetMaterial(int) const override { return {}; }
    // Puts a box of half-size 1 at m_X and counts the call, so a test can tell a recomputation
    // from a stale box.
    void UpdateTransformInfo() override
    {
        ++updates;
        m_WorldAABB = AABB(Vector3f(m_X, 0, 0), Vector3f(1, 1, 1));
    }
    void RendererBecameVisible() override
    {
        BaseRenderer::RendererBecameVisible();
        m_Log.push_back(m_Name + " visible");
        // The hook runs inside the scene's own visibility pass, which lets a test call back into
        // the scene from there.
        if (onVisible)
            onVisible();
    }
    void RendererBecameInvisible() override
    {
        BaseRenderer::RendererBecameInvisible();
        m_Log.push_back(m_Name + " invisible");
    }
    // Marks only the renderer. The scene keeps its old bounds until MarkBoundsDirty is called for
    // the handle and UpdateDirtyBounds has run.
    void MoveTo(float x)
    {
        m_X = x;
        m_BoundsDirty = 1;
    }

    int updates = 0;
    std::function<void()> onVisible;

private:
    std::vector<std::string>& m_Log;
    std::string m_Name;
    float m_X;
};

using Log = std::vector<std::string>;
} // namespace

TEST(RendererSceneTests, SwapRemoveMovesTheLastNodeIntoTheGap)
{
    Log log;
    RendererScene scene;
    NoteRenderer a(log, "a", 1), b(log, "b", 2), c(log, "c", 3);
    EXPECT_EQ(scene.AddRenderer(a), 0);
    EXPECT_EQ(scene.AddRenderer(b), 1);
    EXPECT_EQ(scene.AddRenderer(c), 2);
    EXPECT_EQ(scene.GetBounds()[1].m_Center.x, 2.0f);
    EXPECT_EQ(scene.GetNodes()[1].layer, 3);

    // The order a, b, c becomes c, b: c moves from handle 2 to 0 and its bounds move with it,
    // while b stays at 1.
    EXPECT_EQ(scene.RemoveRenderer(0), &a);
    ASSERT_EQ(scene.GetNodeCount(), 2u);
    EXPECT_EQ(scene.GetNodes()[0].renderer, &c);
    EXPECT_EQ(scene.GetBounds()[0].m_Center.x, 3.0f);
    // The last node goes without moving anything.
    EXPECT_EQ(scene.RemoveRenderer(1), &b);
    ASSERT_EQ(scene.GetNodeCount(), 1u);
    EXPECT_EQ(scene.GetNodes()[0].renderer, &c);
}

TEST(RendererSceneTests, InvalidHandlesAreReportedAndChangeNothing)
{
    Log log;
    RendererScene scene;
    NoteRenderer a(log, "a");
    scene.AddRenderer(a);
    // A negative handle, the first one past the end and one far past it. Each gets a fresh
    // capture, so a message from an earlier handle cannot satisfy the check.
    for (int32_t handle : {-1, 1, 99})
    {
        ReportCapture capture;
        EXPECT_EQ(scene.RemoveRenderer(handle), nullptr);
        EXPECT_TRUE(capture.Contains("Invalid SceneHandle")) << handle;
    }
    EXPECT_EQ(scene.GetNodeCount(), 1u);
}

TEST(RendererSceneTests, WhileLockedAdditionsAreRefusedAndRemovalsWaitThenGoHighestFirst)
{
    Log log;
    RendererScene scene;
    NoteRenderer r0(log, "0", 0), r1(log, "1", 1), r2(log, "2", 2), r3(log, "3", 3), late(log, "late");
    for (NoteRenderer* r : {&r0, &r1, &r2, &r3})
        scene.AddRenderer(*r);
    scene.SetPreventAddRemove(true);
    EXPECT_EQ(scene.AddRenderer(late), -1);
    // The caller gets the renderer back at once, but its node stays in place and is only flagged,
    // so indices hold while the scene is locked.
    EXPECT_EQ(scene.RemoveRenderer(1), &r1);
    EXPECT_EQ(scene.RemoveRenderer(3), &r3);
    EXPECT_EQ(scene.GetNodeCount(), 4u);
    EXPECT_EQ(scene.GetNodes()[1].removalPending, 1);
    scene.SetPreventAddRemove(false);
    // The order matters. Removing 1 first would move node 3 into its slot, and the waiting handle
    // 3 would then be past the end.
    scene.ProcessPendingRemovals();
    // 3 went first (the last node), then 1, into whose slot 2 moved.
    ASSERT_EQ(scene.GetNodeCount(), 2u);
    EXPECT_EQ(scene.GetNodes()[0].renderer, &r0);
    EXPECT_EQ(scene.GetNodes()[1].renderer, &r2);
    EXPECT_EQ(scene.GetPendingRemovalCount(), 0u);
}

TEST(RendererSceneTests, OneBecameVisiblePerFrameWhateverTheCamerasAndOneBecameInvisibleAfter)
{
    Log log;
    RendererScene scene;
    NoteRenderer a(log, "a"), b(log, "b");
    scene.AddRenderer(a);
    scene.AddRenderer(b);
    const int32_t seen[] = {0};
    // Two cameras see a in the first frame.
    scene.OnCameraCulled(seen, 1, nullptr, 0);
    // The second camera passes a in the other list. Either list counts as seen, and a renderer
    // already seen in this frame gets no second message.
    scene.OnCameraCulled(nullptr, 0, seen, 1);
    EXPECT_EQ(log, (Log{"a visible"}));
    EXPECT_TRUE(a.IsVisibleInScene());
    // Still seen in the next frame: nothing new.
    scene.EndOfFrameVisibility();
    scene.OnCameraCulled(seen, 1, nullptr, 0);
    scene.EndOfFrameVisibility();
    EXPECT_EQ(log, (Log{"a visible"}));
    // Not seen in a rendered frame: one became-invisible, then silence.
    scene.EndOfFrameVisibility();
    EXPECT_EQ(log, (Log{"a visible", "a invisible"}));
    scene.EndOfFrameVisibility();
    EXPECT_EQ(log.size(), 2u);
}

TEST(RendererSceneTests, RemovalsFromInsideABecameVisibleMessageWaitForTheCamera)
{
    Log log;
    RendererScene scene;
    NoteRenderer a(log, "a"), b(log, "b"), c(log, "c");
    scene.AddRenderer(a);
    scene.AddRenderer(b);
    scene.AddRenderer(c);
    // The test never locks the scene itself, so the waiting removals show that the scene does so
    // while it sends messages.
    a.onVisible = [&]
    {
        scene.RemoveRenderer(0);
        scene.RemoveRenderer(2);
    };
    const int32_t seen[] = {0};
    scene.OnCameraCulled(seen, 1, nullptr, 0);
    EXPECT_EQ(scene.GetNodeCount(), 3u);
    EXPECT_EQ(scene.GetPendingRemovalCount(), 2u);
    // Handle 2 goes first, then 0, whose slot is taken by b, the last node left.
    scene.ProcessPendingRemovals();
    ASSERT_EQ(scene.GetNodeCount(), 1u);
    EXPECT_EQ(scene.GetNodes()[0].renderer, &b);
}

TEST(RendererSceneTests, DirtyBoundsAreRecomputedOncePerHandle)
{
    Log log;
    RendererScene scene;
    NoteRenderer a(log, "a", 1);
    scene.AddRenderer(a);
    // Adding a renderer may already have updated it, so the test counts from here.
    int before = a.updates;
    a.MoveTo(7);
    // The second mark finds the handle already queued, so it adds no entry and causes no second
    // update.
    scene.MarkBoundsDirty(0);
    scene.MarkBoundsDirty(0);
    EXPECT_EQ(scene.GetDirtyCount(), 1u);
    scene.UpdateDirtyBounds();
    EXPECT_EQ(a.updates, before + 1);
    EXPECT_EQ(scene.GetBounds()[0].m_Center.x, 7.0f);
    EXPECT_EQ(scene.GetDirtyCount(), 0u);
    EXPECT_EQ(scene.GetNodes()[0].boundsDirty, 0);
}

// An intermediate renderer that notes its destruction.
class NotedIntermediate : public IntermediateRenderer
{
public:
    NotedIntermediate(Log& log, const char* name) : m_Log(log), m_Name(name) {}
    void Render(int, const VertexChannelBindings*) override {}
    void ReleaseDrawData() override {}
    // Logs and frees nothing, so the test can keep these renderers on the stack.
    void Destroy() override { m_Log.push_back(m_Name + " destroyed"); }

private:
    Log& m_Log;
    std::string m_Name;
};

TEST(RendererSceneTests, IntermediateRenderersAreDestroyedFromTheIndexOnInListOrder)
{
    Log log;
    RendererScene scene;
    NotedIntermediate a(log, "a"), b(log, "b"), c(log, "c");
    scene.AddIntermediateRenderer(a);
    scene.AddIntermediateRenderer(b);
    scene.AddIntermediateRenderer(c);
    ASSERT_EQ(scene.GetIntermediateCount(), 3u);
    EXPECT_EQ(scene.GetIntermediateRenderers().GetNodes()[1].renderer, &b);
    EXPECT_EQ(scene.GetIntermediateRenderers().GetNodes()[1].staticIndex, -1);
    // Clears from index 1 to the end, so a survives until the call with 0.
    scene.ClearIntermediateRenderers(1);
    EXPECT_EQ(log, (Log{"b destroyed", "c destroyed"}));
    EXPECT_EQ(scene.GetIntermediateCount(), 1u);
    scene.ClearIntermediateRenderers(0);
    EXPECT_EQ(scene.GetIntermediateCount(), 0u);
    EXPECT_EQ(log.back(), "a destroyed");
}

TEST(CallbackArrayTests, AFullArrayRefusesAndUnregisterRemovesTheFirstEntryOnly)
{
    using Function = void (*)();
    // Static because a lambda that captures nothing converts to a plain function pointer, and such
    // a lambda can still reach a static variable.
    static int calls = 0;
    Function first = [] { calls += 1; };
    Function second = [] { calls += 10; };
    CallbackArray<Function> array;
    array.Register(first);
    array.Register(second);
    array.Register(first);
    // The array holds first, second, first. Only the leading entry goes and the rest close up in
    // order, so Invoke adds 10 and then 1.
    array.Unregister(first);
    ASSERT_EQ(array.Count(), 2);
    EXPECT_EQ(array.Get(0), second);
    EXPECT_EQ(array.Get(1), first);
    array.Invoke();
    EXPECT_EQ(calls, 11);

    CallbackArray<Function> full;
    // Repeated callbacks are accepted and each takes a slot, so 64 copies fill the array. The next
    // registration returns false, reports the failure and leaves the last slot unchanged.
    for (int i = 0; i < 64; ++i)
        full.Register(first);
    ReportCapture capture;
    EXPECT_FALSE(full.Register(second));
    EXPECT_TRUE(capture.Contains("Callback registration failed. Increase kMaxCallback."));
    EXPECT_EQ(full.Count(), 64);
    EXPECT_EQ(full.Get(63), first);
}
} // namespace RendererSceneTests
