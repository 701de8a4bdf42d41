/*
 * Runs the render loop for one camera and checks the object lists it builds and the exact order of
 * steps it takes. Scripted renderers, camera and services all write into one log, so a whole frame
 * can be compared as a list of strings. The fixture attaches services that imitate the deferred
 * renderers and, on request, hand some objects back as leftovers. Tests fill the scene first and
 * then call Run, which rebuilds the opaque and transparent lists, so one scene can be run several
 * times with changed settings.
 */
#include <gtest/gtest.h>

#include <memory>

#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/shaders/tintforge/ShaderTags.h"
#include "tests/graphics/renderloop/RenderLoopTestSupport.h"
#include "tests/support/ScopedColorSpace.h"

namespace RenderLoopTests
{
using namespace renderlooptests;

namespace
{
constexpr int kAlways = Tintforge::kLightModeAlways;

// What the loop hands its deferred paths and depth passes and asks of the
// scene's fog, logged; the deferred paths run when told to, leaving the
// objects of one queue as leftovers.
class RecordingServices : public IRenderLoopLighting, public IRenderLoopPasses
{
public:
    // Registers only the lighting half, which is reached through a global hook. The passes half is
    // attached to the loop by the fixture.
    RecordingServices() { SetRenderLoopLighting(this); }
    ~RecordingServices() override { SetRenderLoopLighting(nullptr); }

    bool RenderDeferredShading(RenderLoop& loop, dynamic_array<RenderObject>& objects,
                               dynamic_array<RenderObject>& leftovers, RenderLoopDepthTextures& out) override
    {
        CurrentLog().push_back("deferred shading " + std::to_string(objects.size()));
        return RunDeferred(loop, objects, leftovers, out);
    }
    bool RenderPrePassLighting(RenderLoop& loop, dynamic_array<RenderObject>& objects,
                               dynamic_array<RenderObject>& leftovers, RenderLoopDepthTextures& out) override
    {
        CurrentLog().push_back("pre-pass lighting " + std::to_string(objects.size()));
        return RunDeferred(loop, objects, leftovers, out);
    }
    void AddForwardObjectsToDepthTextures(RenderLoop&, const dynamic_array<RenderObject>& objects,
                                          const RenderLoopDepthTextures&, bool skipDepth,
                                          bool restore) override
    {
        // The flags become suffixes, so a call with one object and both flags set logs "depth
        // textures 1 skip restore".
        CurrentLog().push_back("depth textures " + std::to_string(objects.size()) +
                               (skipDepth ? " skip" : "") + (restore ? " restore" : ""));
    }
    bool GetFog() override { return fog; }
    void SetFog(bool value) override
    {
        // The value is stored as well as logged, so a later GetFog sees what the loop has set.
        fog = value;
        CurrentLog().push_back(value ? "fog on" : "fog off");
    }

    bool deferredRuns = false;
    // The default of -1 equals no queue used in these tests, so a deferred run leaves nothing over
    // unless a test sets this.
    int leftoverQueue = -1;
    bool fog = true;

private:
    bool RunDeferred(RenderLoop&, dynamic_array<RenderObject>& objects,
                     dynamic_array<RenderObject>& leftovers, RenderLoopDepthTextures& out)
    {
        // False tells the loop that no deferred renderer did the work, and it then clears and
        // draws the opaque list forward. The attempt has already been logged by the caller, so it
        // still shows in the log.
        if (!deferredRuns)
            return false;
        for (const RenderObject& object : objects)
        {
            // With the value 2450, objects at queues 2000 and 2450 yield one leftover. The object
            // at 2000 counts as drawn by the deferred path and appears in no later log line.
            if (object.renderQueue == leftoverQueue)
                leftovers.push_back(object);
        }
        // A non-null address marks the depth texture as present. No texture exists behind it, so
        // it may be compared and passed on but not dereferenced.
        out.depth = reinterpret_cast<RenderTexture*>(&m_DepthStandIn);
        return true;
    }
    int m_DepthStandIn = 0;
};

class RenderLoopRun : public RenderLoopTest
{
protected:
    // A device that can run both deferred paths (the services decide here).
    RenderLoopRun()
    {
        m_Camera.logImageEffects = true;
        // The capabilities are shared by the whole process, so the former values are kept in
        // members and written back by the destructor.
        GraphicsCapabilities& caps = GetGraphicsCapabilities();
        m_SavedDeferred = caps.hasDeferredShading;
        m_SavedPrePass = caps.hasPrePassLighting;
        caps.hasDeferredShading = true;
        caps.hasPrePassLighting = true;
        // The base constructor has already created the loop, so the services can be attached here.
        m_Loop->passes = &m_Services;
    }
    ~RenderLoopRun() override
    {
        GetGraphicsCapabilities().hasDeferredShading = m_SavedDeferred;
        GetGraphicsCapabilities().hasPrePassLighting = m_SavedPrePass;
    }
    bool m_SavedDeferred = false;
    bool m_SavedPrePass = false;

    // A renderer drawn with one ALWAYS pass named after it, at the queue.
    TestRenderer& Add(const std::string& name, int queue, const Vector3f& center)
    {
        // One name serves as shader text, pass name and renderer name. That makes log lines pair
        // up as "apply solid" and "solid draw 0", and it must be unique within a test because the
        // forms are kept by name.
        Shader* shader = m_Shaders.Make(name, {{kAlways, name}});
        Material* material = m_Shaders.MakeMaterial(shader, queue);
        // Held through unique_ptr so that a renderer keeps its address when the vector grows. The
        // scene's record points at it, and callers may keep the returned reference.
        m_Renderers.push_back(
            std::make_unique<TestRenderer>(name, std::vector<int32_t>{material->GetInstanceID()}));
        m_Scene.Add(*m_Renderers.back(), center);
        return *m_Renderers.back();
    }
    // Turns each object into "name/slot", so the second material of renderer r reads "r/1". The
    // cast relies on the scene holding nothing but TestRenderer objects.
    std::vector<std::string> Names(const dynamic_array<RenderObject>& objects) const
    {
        std::vector<std::string> names;
        for (const RenderObject& object : objects)
            names.push_back(static_cast<const TestRenderer*>(object.visibleRenderer->renderer)->name + "/" +
                            std::to_string(object.materialSlot));
        return names;
    }

    std::vector<std::unique_ptr<TestRenderer>> m_Renderers;
    RecordingServices m_Services;
};
} // namespace

TEST_F(RenderLoopRun, RenderObjectsSplitAtQueue2500AndSkipRenderersThatAreNotDrawn)
{
    Add("opaque", 2000, Vector3f(0, 0, 5));
    Add("last-opaque", 2500, Vector3f(0, 0, 5));
    Add("first-transparent", 2501, Vector3f(0, 0, 5));
    // The value 3 keeps a renderer out of the lists altogether, while 2 in the next line leaves it
    // in its normal place among the opaque objects.
    Add("shadows-only", 2000, Vector3f(0, 0, 5)).m_CastShadows = 3;
    Add("casts-two-sided", 2000, Vector3f(0, 0, 5)).m_CastShadows = 2;
    // A renderer makes one object per material slot, so with no slots it adds nothing to either
    // list.
    TestRenderer empty("no-materials");
    m_Scene.Add(empty, Vector3f(0, 0, 5));
    Run();
    EXPECT_EQ(Names(m_Loop->opaqueObjects),
              (std::vector<std::string>{"opaque/0", "last-opaque/0", "casts-two-sided/0"}));
    EXPECT_EQ(Names(m_Loop->transparentObjects), (std::vector<std::string>{"first-transparent/0"}));
    EXPECT_EQ(m_Loop->cullResults, nullptr); // the run's references end with it
}

TEST_F(RenderLoopRun, EachMaterialSlotIsAnObjectAndAnEmptySlotTakesTheDefaultMaterial)
{
    Shader* shader = m_Shaders.Make("two", {{kAlways, "two"}});
    Material* first = m_Shaders.MakeMaterial(shader, 2000);
    // The second slot holds instance ID 0, which refers to no material.
    TestRenderer renderer("two", {first->GetInstanceID(), 0});
    renderer.fudge = 1.5f;
    renderer.m_LightmapIndex = 3;
    renderer.m_LightmapIndexDynamic = 7;
    m_Scene.Add(renderer, Vector3f(0, 3, 4));
    Run();
    ASSERT_EQ(m_Loop->opaqueObjects.size(), 2u);
    const RenderObject& a = m_Loop->opaqueObjects[0];
    const RenderObject& b = m_Loop->opaqueObjects[1];
    EXPECT_EQ(a.material, first);
    EXPECT_EQ(b.material, Material::GetDefaultStandardMaterial());
    EXPECT_EQ(a.materialSlot, 0);
    EXPECT_EQ(b.materialSlot, 1);
    EXPECT_EQ(a.visibleRenderer, b.visibleRenderer);
    // The centre (0, 3, 4) is 9 + 16 = 25 in squared distance from the camera at the origin, so
    // the key is -25 - 1.5 = -26.5. The view depth below uses z alone and is 4.
    EXPECT_FLOAT_EQ(a.sortDistance, -25.0f - 1.5f); // minus the squared distance, minus the fudge
    EXPECT_FLOAT_EQ(b.sortDistance, a.sortDistance);
    EXPECT_FLOAT_EQ(a.viewDepth, 4.0f);
    // m_LightmapIndex fills the low 16 bits and m_LightmapIndexDynamic the bits above: 3 + 7 *
    // 65536 = 458755.
    EXPECT_EQ(a.lightmapIndices, 3u | (7u << 16));
}

TEST_F(RenderLoopRun, TheSortDistanceFollowsTheTransparencySortMode)
{
    struct Case
    {
        bool orthographic;
        int mode;
        float distance; // of a renderer at (0, 3, 4)
    };
    // Mode 0 lets the projection decide. The last two rows pair a fixed mode with the projection
    // that would give the other result, so ignoring the mode would fail them.
    const Case cases[] = {
        {true, 0, -4.0f},   // orthographic: view depth (camera-space z)
        {false, 0, -25.0f}, // perspective: minus the squared distance
        {true, 1, -25.0f},
        {false, 2, -4.0f},
    };
    Add("object", 3000, Vector3f(0, 3, 4));
    for (const Case& c : cases)
    {
        m_Camera.orthographic = c.orthographic;
        m_Camera.transparencySortMode = c.mode;
        Run();
        // The renderer stays in the scene across the rows. A size of 1 shows that each run starts
        // its list afresh instead of adding to the last one.
        ASSERT_EQ(m_Loop->transparentObjects.size(), 1u);
        EXPECT_FLOAT_EQ(m_Loop->transparentObjects[0].sortDistance, c.distance)
            << "orthographic " << c.orthographic << " mode " << c.mode;
    }
}

TEST_F(RenderLoopRun, AReplacementShaderChoosesSubshadersByTagAndSkipsSlotsWithoutAMatch)
{
    // Arbitrary IDs: the matching depends only on which of them are equal.
    const int32_t tag = 901, opaqueValue = 11, cutoutValue = 12, otherValue = 13;
    Shader* replacement = m_Shaders.MakeTagged("replacement", tag, {opaqueValue, cutoutValue});
    Shader* plain = m_Shaders.Make("plain", {{kAlways, "plain"}});
    Material* opaque = m_Shaders.MakeMaterial(plain);
    opaque->SetTag(tag, opaqueValue);
    Material* cutout = m_Shaders.MakeMaterial(plain);
    cutout->SetTag(tag, cutoutValue);
    Material* other = m_Shaders.MakeMaterial(plain);
    other->SetTag(tag, otherValue);
    // Slots 0 and 1 carry values that subshaders 0 and 1 have. Slot 2 carries a value that no
    // subshader has, and slot 3 holds a shader's ID where a material's is expected. With the tag
    // in force the last two drop out, leaving "r/0" and "r/1".
    TestRenderer renderer("r", {opaque->GetInstanceID(), cutout->GetInstanceID(), other->GetInstanceID(),
                                plain->GetInstanceID()});
    m_Scene.Add(renderer, Vector3f(0, 0, 5));
    m_Scene.results.replacementShader = replacement;

    m_Scene.results.replacementTag = tag;
    Run();
    ASSERT_EQ(Names(m_Loop->opaqueObjects), (std::vector<std::string>{"r/0", "r/1"}));
    EXPECT_EQ(m_Loop->opaqueObjects[0].subShader, 0);
    EXPECT_EQ(m_Loop->opaqueObjects[1].subShader, 1);
    EXPECT_EQ(m_Loop->opaqueObjects[0].shader, replacement);
    EXPECT_TRUE(m_Loop->hasReplacementShader);

    // Without a tag every slot takes subshader 0; a slot holding no material
    // (here the shader's ID) draws with the default one.
    m_Scene.results.replacementTag = -1;
    Run();
    ASSERT_EQ(m_Loop->opaqueObjects.size(), 4u);
    for (const RenderObject& object : m_Loop->opaqueObjects)
        EXPECT_EQ(object.subShader, 0);
    EXPECT_EQ(m_Loop->opaqueObjects[3].material, Material::GetDefaultStandardMaterial());
}

TEST_F(RenderLoopRun, PathsDispatchTheOpaqueListAndFallBackToForwardWithoutADeferredRenderer)
{
    Add("solid", 2000, Vector3f(0, 0, 5));
    Add("leftover", 2450, Vector3f(0, 0, 6));
    Add("glass", 3000, Vector3f(0, 0, 7));
    struct Case
    {
        const char* name;
        int path;
        bool deferredRuns;
        Log log;
    };
    // Each row is the complete log of a run. When a deferred renderer reports success, "camera
    // clear" and the draw of the solid object are missing, because the loop leaves both to it and
    // draws only the leftover. When it reports failure, its line is followed by the same steps as
    // in the forward row.
    const Case cases[] = {
        {"vertex lit",
         kRenderLoopPathVertexLit,
         false,
         {"camera clear", "apply solid", "solid draw 0", "apply leftover", "leftover draw 0",
          "image effects opaque", "apply glass", "glass draw 0"}},
        {"forward",
         kRenderLoopPathForward,
         false,
         {"camera clear", "apply solid", "solid draw 0", "apply leftover", "leftover draw 0",
          "image effects opaque", "apply glass", "glass draw 0"}},
        {"legacy deferred without a renderer",
         kRenderLoopPathLegacyDeferred,
         false,
         {"pre-pass lighting 2", "camera clear", "apply solid", "solid draw 0", "apply leftover",
          "leftover draw 0", "image effects opaque", "apply glass", "glass draw 0"}},
        {"deferred shading without a renderer",
         kRenderLoopPathDeferred,
         false,
         {"deferred shading 2", "camera clear", "apply solid", "solid draw 0", "apply leftover",
          "leftover draw 0", "image effects opaque", "apply glass", "glass draw 0"}},
        {"legacy deferred: leftovers forward, keeping fog, then into the depth textures",
         kRenderLoopPathLegacyDeferred,
         true,
         {"pre-pass lighting 2", "apply leftover", "leftover draw 0", "depth textures 1 skip restore",
          "image effects opaque", "apply glass", "glass draw 0", "depth textures 1"}},
        {"deferred shading: leftovers without fog",
         kRenderLoopPathDeferred,
         true,
         {"deferred shading 2", "fog off", "apply leftover", "leftover draw 0",
          "depth textures 1 skip restore", "fog on", "image effects opaque", "apply glass", "glass draw 0",
          "depth textures 1"}},
    };
    // Drops the numbered event lines from the expected logs. The image-effect line stays, because
    // the camera logs it under a switch of its own.
    m_Camera.logCommandBuffers = false;
    // Queue 2450 is below the opaque limit of 2500, so this object is among the 2 handed to the
    // deferred path and comes back as the only leftover.
    m_Services.leftoverQueue = 2450;
    for (const Case& c : cases)
    {
        CurrentLog().clear();
        m_Services.deferredRuns = c.deferredRuns;
        Run(c.path);
        EXPECT_EQ(CurrentLog(), c.log) << c.name;
    }
}

TEST_F(RenderLoopRun, DeferredShadingWithoutLeftoversNeverTouchesFog)
{
    Add("solid", 2000, Vector3f(0, 0, 5));
    // The leftover queue keeps its default of -1, so the single object is taken as drawn. With an
    // empty leftover list, neither fog lines nor a depth-texture line may follow.
    m_Services.deferredRuns = true;
    Run(kRenderLoopPathDeferred);
    EXPECT_EQ(LogWithout({"commands", "image effects"}), (Log{"deferred shading 1"}));
}

TEST_F(RenderLoopRun, TheSkyboxStepFollowsTheOpaqueObjectsWhenTheCameraClearsToSkybox)
{
    Add("solid", 2000, Vector3f(0, 0, 5));
    Add("glass", 3000, Vector3f(0, 0, 5));
    m_Camera.clearFlags = kRenderLoopClearSkybox;
    Run();
    // Events 10 and 11 enclose the opaque draws, and the skybox comes after 11. Event 12 shows as
    // the image-effect line, 13 and 16 follow it, and 17 closes the transparent draws.
    EXPECT_EQ(CurrentLog(), (Log{"camera clear", "commands 10", "apply solid", "solid draw 0", "commands 11",
                                 "camera skybox", "image effects opaque", "commands 13", "commands 16",
                                 "apply glass", "glass draw 0", "commands 17"}));
}

TEST_F(RenderLoopRun, TheWireframeStateAndSRGBWritesAroundARun)
{
    Add("solid", 2000, Vector3f(0, 0, 5));
    // The flip comes at event 12, in the middle of the run. The state can match afterwards only if
    // the loop sets it back, and starting from both values rules out a loop that just forces one
    // of them.
    m_Camera.wireframeInImageEffects = true; // a callee flips it
    for (bool wireframe : {false, true})
    {
        m_Device.SetWireframe(wireframe);
        Run();
        EXPECT_EQ(m_Device.GetWireframe(), wireframe);
    }
    ScopedGraphicsCaps caps;
    caps->hasSRGBReadWrite = true;
    {
        // The inner block ends the linear setting before the gamma one begins, so the two scopes
        // never overlap. With the capability on, a run leaves sRGB writes on in linear space and
        // off in gamma space.
        ScopedColorSpace linear(1);
        Run();
        EXPECT_TRUE(m_Device.GetSRGBWrite());
    }
    ScopedColorSpace gamma(0);
    Run();
    EXPECT_FALSE(m_Device.GetSRGBWrite());
}

TEST_F(RenderLoopRun, TemporarySlotsAnswerTheActiveTargetAtSlotOneAndEmptyOnPrepare)
{
    int standIn = 0;
    // Just a non-null address to store and compare; nothing may read a texture through it.
    RenderTexture* texture = reinterpret_cast<RenderTexture*>(&standIn);
    RenderLoop::SetTemporary(*m_Loop, 4, texture);
    // Slots 1 and 15 are written although neither gives the pointer back: slot 1 answers with the
    // active target, which is null here, and 15 lies outside the table.
    RenderLoop::SetTemporary(*m_Loop, 1, texture);
    RenderLoop::SetTemporary(*m_Loop, 15, texture); // outside the table
    EXPECT_EQ(RenderLoop::GetTemporary(*m_Loop, 4), texture);
    EXPECT_EQ(RenderLoop::GetTemporary(*m_Loop, 1), nullptr); // the active render texture: the back buffer
    EXPECT_EQ(RenderLoop::GetTemporary(*m_Loop, 15), nullptr);
    // A run empties the table as it prepares, so the pointer set in slot 4 doesn't carry over from
    // one frame to the next.
    Run();
    EXPECT_EQ(RenderLoop::GetTemporary(*m_Loop, 4), nullptr);
}
} // namespace RenderLoopTests
