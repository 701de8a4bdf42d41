/*
 * Renders a camera on a graphics device that records its calls, then checks those calls, a shared
 * list of noted events and the shader keywords. The fixture installs hooks in process-wide places
 * (callback list, render-object sender, realtime GI pointer, script list), and each hook appends
 * to one list that tests compare with the order they expect. Because the hooks refer to the
 * fixture or to functions here, its destructor takes them out again. The call log is emptied at
 * the end of set-up, and several tests empty it again right before the step they measure.
 * Table-driven tests reuse one camera, so state left by one row reaches the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GfxPluginEvents.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/camera/CameraRegistry.h"
#include "runtime/graphics/camera/CameraRendering.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/graphics/image/TextureFormat.h"
#include "runtime/graphics/renderers/IntermediateRenderer.h"
#include "runtime/graphics/renderloop/RenderingCommandBuffer.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/graphics/texture/RenderTextureTempPool.h"
#include "runtime/persistence/blobs/ShaderKeywordMap.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/ScriptBehaviourHooks.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/ShaderKeywords.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/ScopedColorSpace.h"
#include "tests/support/ScopedJobQueue.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/gfx/RecordingGfxDevice.h"
#include "tests/support/gfx/RenderTextureTestSupport.h"

// A camera drawn on the recording device: what its render does in which
// order for each flag, how it clears for each clear mode, and which target
// and viewport its set-up binds.
namespace
{
using Events = std::vector<std::string>;
// Shared by the three hooks below and emptied by the fixture's constructor. A test that renders
// more than once has to clear it between renders if it compares the whole list.
Events g_Events;
// Set by a test: the script's "OnRenderObject" renders this camera again.
Camera* g_RenderAgain = nullptr;

// The text depends on the camera's state at the moment of the call, so an expected "before
// (rendering)" also proves that the camera is already marked as rendering when this callback runs.
void BeforeCameraRender(Camera& camera)
{
    g_Events.push_back(camera.IsRendering() ? "before (rendering)" : "before");
}

// A script of the camera registry's render-object list gets its message.
void RenderObjectScripts(PravikBehaviour&)
{
    // Noted before the nested render, so that a nested render which got this far would show as a
    // second entry.
    g_Events.push_back("scripts");
    if (Camera* camera = g_RenderAgain)
    {
        // Fresh results marked as culled: with an unculled set the render would return without
        // doing anything, and the refusal of a nested render would not be reached.
        CullResults results;
        results.culled = 1;
        camera->RenderWithCullResults(results, GetPassApplyContext(), 0);
    }
}

class NotingRealtimeGI : public ICameraRealtimeGI
{
public:
    void CameraRendered(Camera&) override { g_Events.push_back("gi"); }
};

// Members are built in the order of their declaration and destroyed in reverse, so the device
// exists before m_Current takes its address and outlives it. The constructor's body runs after
// that, which lets it change the capabilities and install the hooks.
class CameraRenderingTest : public ::testing::Test
{
protected:
    CameraRenderingTest() : m_Current(&m_Device)
    {
        EnableRenderTextures(m_Caps.Get());
        SetCameraRealtimeGI(&m_RealtimeGI);
        // A script behaviour without a script stands in for a script with the
        // method: the test links it into the script bridge's list itself.
        m_ScriptHolder = CreateGameObject("script", "Transform", nullptr);
        EngineString scriptError;
        m_Script.SetData(static_cast<PravikBehaviour*>(
            AddComponentOfClass(*m_ScriptHolder, PravikBehaviour::kClassID, nullptr, scriptError)));
        // The node is a member of the fixture, so it has to leave this list before the fixture
        // goes. The destructor unlinks it ahead of destroying the script's object.
        GetRenderObjectBehaviours().push_back(m_Script);
        CameraRegistry::SetRenderObjectSender(&RenderObjectScripts);
        GlobalCallbacks::Get().beforeCameraRender.Register(&BeforeCameraRender);
        g_Events.clear();
        g_RenderAgain = nullptr;

        m_Object = CreateGameObject("camera", "Transform", nullptr);
        EngineString error;
        m_Camera = static_cast<Camera*>(AddComponentOfClass(*m_Object, Camera::kClassID, nullptr, error));
        m_Camera->SetClearFlags(Camera::kClearSolidColor);
        // On the 200x100 screen this gives x = 0.25 * 200 = 50 and width = 0.5 * 200 = 100, the
        // "50,0,100,100" that the scissor and viewport checks expect. An origin other than 0 makes
        // a lost offset visible.
        m_Camera->SetNormalizedViewportRect(Rectf(0.25f, 0, 0.5f, 1));
        // Without this mark a render does nothing, as the test with unculled results shows.
        m_Results.culled = 1;
        m_Results.renderPath = Camera::kRenderPathForward;
        // Comes last, so that calls made while the objects were being created do not count in a
        // test.
        m_Device.ClearCalls();
    }
    ~CameraRenderingTest() override
    {
        // Unbinds first, so that no texture of the fixture is still active when it is deleted. The
        // camera is destroyed ahead of the textures for a similar reason: it may still have one of
        // them as its target.
        RenderTexture::SetActive(nullptr);
        DestroyGameObjectHierarchy(*m_Object);
        for (RenderTexture* texture : m_Textures)
            DeleteObjectLocked(texture);
        GlobalCallbacks::Get().beforeCameraRender.Unregister(&BeforeCameraRender);
        CameraRegistry::SetRenderObjectSender(nullptr);
        m_Script.RemoveFromList();
        DestroyGameObjectHierarchy(*m_ScriptHolder);
        SetCameraRealtimeGI(nullptr);
    }
    // The texture belongs to the fixture, which keeps it in m_Textures and deletes it in the
    // destructor, so a test must not delete it. The size has to be set before OnLoaded runs.
    RenderTexture* NewTexture(int width, int height)
    {
        auto* texture = static_cast<RenderTexture*>(CreateObjectOfClass(RenderTexture::kClassID));
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->OnLoaded(4);
        m_Textures.push_back(texture);
        return texture;
    }
    // A render with the fixture's results and the camera's own parameters.
    void Render(uint32_t flags) { m_Camera->Render(m_Results, m_Context, nullptr, flags); }

    ScopedTestScreen m_Screen{200, 100};
    ScopedQualityLevel m_Quality;
    ScopedGraphicsCaps m_Caps;
    RecordingGfxDevice m_Device;
    NotingRealtimeGI m_RealtimeGI;
    ScopedCurrentGfxDevice m_Current;
    ScopedSurfaceRegistry m_Registry;
    PassApplyContext m_Context;
    CullResults m_Results;
    GameObject* m_Object = nullptr;
    Camera* m_Camera = nullptr;
    GameObject* m_ScriptHolder = nullptr;
    ListNode<PravikBehaviour> m_Script{nullptr};
    std::vector<RenderTexture*> m_Textures;
};

// The new renderer joins the given list, and callers may drop the returned pointer: a camera's
// render empties its list unless it is told to keep it.
IntermediateRenderer* NewIntermediate(IntermediateRenderers& list)
{
    return CanvasBatchIntermediateRenderer::Create(
        nullptr, nullptr, nullptr, 24, nullptr, Matrix4x4f::identity, 0,
        AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), MaterialReference(0), 0, 0, true, &list);
}
} // namespace

// Mask 6 is 7 without the bit of value 1, which is the colour bit: a colour-only clear is recorded
// as flags=1. Values outside 1 to 4 fall back to the full clear, so 0 and 9 both give 7, while 4
// is the mode that clears nothing.
TEST(CameraClear, ClearFlagsSelectTheDeviceMask)
{
    struct Case
    {
        uint32_t clearFlags;
        uint32_t mask;
    };
    const Case cases[] = {{1, 7}, {2, 7}, {3, 6}, {4, 0}, {0, 7}, {9, 7}};
    for (const Case& c : cases)
        EXPECT_EQ(ClearMaskForClearFlags(c.clearFlags), c.mask) << c.clearFlags;
}

// A colour-only clear keeps just the colour bit of the mode's mask: solid colour gives 7 & 1 = 1,
// depth only gives 6 & 1 = 0. When no bit is left, no call is made at all, not even the scissor
// pair around the clear.
TEST_F(CameraRenderingTest, ClearsScissorToThePixelRectangleAndKeepWhatTheModeKeeps)
{
    m_Camera->SetBackgroundColor(ColorRGBAf(0.25f, 0.5f, 1.0f, 0.5f));
    struct Case
    {
        uint32_t clearFlags;
        bool colorOnly;
        const char* clear; // null: no clear at all
    };
    const Case cases[] = {
        {Camera::kClearSkybox, false, "flags=7 color=0.25,0.5,1,0.5 depth=1 stencil=0"},
        {Camera::kClearSolidColor, true, "flags=1 color=0.25,0.5,1,0.5 depth=1 stencil=0"},
        {Camera::kClearDepthOnly, false, "flags=6 color=0.25,0.5,1,0.5 depth=1 stencil=0"},
        {Camera::kClearDepthOnly, true, nullptr},
        {Camera::kClearNothing, false, nullptr},
    };
    for (const Case& c : cases)
    {
        m_Device.ClearCalls();
        m_Camera->SetClearFlags(c.clearFlags);
        m_Camera->Clear(c.colorOnly);
        if (c.clear == nullptr)
        {
            EXPECT_TRUE(m_Device.Calls().empty()) << c.clearFlags;
            continue;
        }
        // The scissor limits the clear to the camera's rectangle. It has to be switched off
        // afterwards, or later drawing would be cut to that rectangle too.
        EXPECT_EQ(m_Device.CallNames(),
                  (std::vector<std::string>{"SetScissorRect", "Clear", "DisableScissor"}))
            << c.clearFlags;
        EXPECT_EQ(m_Device.LastArguments("SetScissorRect"), "50,0,100,100");
        EXPECT_EQ(m_Device.LastArguments("Clear"), c.clear) << c.clearFlags;
    }
}

// The first two channels take the two branches of the sRGB curve. 0.04045 is the upper end of the
// straight part and gives 0.04045 / 12.92, about 0.00313; 0.5 lies on the power part and gives
// about 0.214. 1 is the same in both spaces, and the alpha of 0.5 must come through as it is.
TEST_F(CameraRenderingTest, InTheLinearColourSpaceTheClearColourIsConvertedButNotItsAlpha)
{
    ScopedColorSpace linear(1);
    m_Camera->SetBackgroundColor(ColorRGBAf(0.04045f, 0.5f, 1.0f, 0.5f));
    m_Camera->Clear(false);
    char expected[128];
    // The recorded arguments are text, so the expected numbers are written as text as well, with
    // %g rounding them to six significant digits.
    std::snprintf(expected, sizeof(expected), "flags=7 color=%g,%g,1,0.5 depth=1 stencil=0",
                  0.04045f / 12.92f, std::pow((0.5f + 0.055f) / 1.055f, 2.4f));
    EXPECT_EQ(m_Device.LastArguments("Clear"), expected);
}

TEST_F(CameraRenderingTest, SetupBindsTheTargetTextureOrTheBackBufferWithTheViewportOfEach)
{
    // Made once while the back buffer is the target and reused for the texture below. The
    // texture's viewport therefore cannot come from these parameters; it follows the camera's
    // current target: 0.25 * 64 = 16 and 0.5 * 64 = 32.
    const CameraRenderingParams params = m_Camera->MakeRenderingParams();
    // Without a target: the back buffer, the camera's pixel rectangle.
    m_Camera->SetupRender(m_Context, params, Camera::kRenderFlagSetTargetAndViewport);
    EXPECT_EQ(m_Device.LastArguments("SetViewport"), "50,0,100,100");
    EXPECT_EQ(m_Camera->GetCurrentTargetTexture(), nullptr);
    EXPECT_EQ(m_Device.GetActiveRenderColorSurface(0), m_Device.GetBackBufferColorSurface());

    // A target texture is created, bound and sets the pixel rectangle's size.
    RenderTexture* texture = NewTexture(64, 32);
    m_Camera->SetTargetTexture(texture->GetInstanceID());
    m_Device.ClearCalls();
    m_Camera->SetupRender(m_Context, params, Camera::kRenderFlagSetTargetAndViewport);
    EXPECT_TRUE(texture->IsCreated());
    EXPECT_EQ(m_Camera->GetCurrentTargetTexture(), texture);
    EXPECT_EQ(m_Device.GetActiveRenderColorSurface(0), texture->GetColorSurface());
    EXPECT_EQ(m_Device.LastArguments("SetViewport"), "16,0,32,32");

    // Without flag 2 neither target nor viewport changes; the matrices always do.
    RenderTexture::SetActive(nullptr);
    // Emptied after the unbinding above, so that calls caused by it are not counted against the
    // set-up.
    m_Device.ClearCalls();
    m_Camera->SetupRender(m_Context, params, 0);
    EXPECT_EQ(m_Device.CountCalls("SetViewport"), 0);
    EXPECT_EQ(m_Device.CountCalls("SetRenderTargets"), 0);
    EXPECT_EQ(m_Device.CountCalls("SetProjectionMatrix"), 1);
    m_Camera->SetTargetTexture(0);
}

// One context serves all rows, so set-up has to switch a keyword off as well as on: the third row
// follows one that left the HDR keyword enabled. The third and fourth rows share the linear colour
// space and differ only in antiAliasing, which singles out multisampling as the reason HDR is
// dropped.
TEST_F(CameraRenderingTest, HdrAndGammaKeywordsFollowTheCameraTheQualityAndTheColourSpace)
{
    const int hdr = ShaderKeywordMap::Create("TAVRO_HDR_ON");
    const int gamma = ShaderKeywordMap::Create("TAVRO_COLORSPACE_GAMMA");
    struct Case
    {
        bool hdr;
        int32_t antiAliasing;
        int colorSpace;
        bool hdrOn;
        bool gammaOn;
    };
    const Case cases[] = {
        {false, 0, 0, false, true},
        {true, 0, 0, true, true},
        {true, 4, 1, false, false}, // forward multisampling leaves HDR off
        {true, 0, 1, true, false},
    };
    for (const Case& c : cases)
    {
        ScopedColorSpace space(c.colorSpace);
        m_Quality.Level().antiAliasing = c.antiAliasing;
        m_Camera->SetHDR(c.hdr);
        m_Camera->SetupRender(m_Context, m_Camera->MakeRenderingParams(), 0);
        EXPECT_EQ(m_Context.keywords.IsEnabled(hdr), c.hdrOn) << c.hdr << " " << c.antiAliasing;
        EXPECT_EQ(m_Camera->GetEffectiveHDR(), c.hdrOn);
        EXPECT_EQ(m_Context.keywords.IsEnabled(gamma), c.gammaOn) << c.colorSpace;
    }
}

// Two separate reasons lead to a direct draw: the mode keeps the colour that is already there, or
// multisampling is on and the device cannot resolve it by itself. The fifth row shows the second
// reason holding even with a solid-colour clear. The last row shows that a target texture rules
// out a direct draw although nothing is cleared.
TEST_F(CameraRenderingTest, OnlyCamerasThatNeedNoClearOrCannotResolveDrawStraightIntoTheBackBuffer)
{
    struct Case
    {
        uint32_t clearFlags;
        bool targetTexture;
        bool multisampleWithoutResolve;
        bool direct;
    };
    const Case cases[] = {
        {Camera::kClearSkybox, false, false, false},   {Camera::kClearSolidColor, false, false, false},
        {Camera::kClearDepthOnly, false, false, true}, {Camera::kClearNothing, false, false, true},
        {Camera::kClearSolidColor, false, true, true}, {Camera::kClearNothing, true, false, false},
    };
    RenderTexture* texture = NewTexture(16, 16);
    for (const Case& c : cases)
    {
        m_Caps->hasMultiSample = c.multisampleWithoutResolve;
        m_Caps->hasMultiSampleAutoResolve = false;
        m_Quality.Level().antiAliasing = c.multisampleWithoutResolve ? 4 : 0;
        m_Camera->SetClearFlags(c.clearFlags);
        m_Camera->SetTargetTexture(c.targetTexture ? texture->GetInstanceID() : 0);
        EXPECT_EQ(m_Camera->RendersDirectlyToBackBuffer(), c.direct)
            << c.clearFlags << " " << c.targetTexture << " " << c.multisampleWithoutResolve;
    }
    m_Camera->SetTargetTexture(0);
}

// The disabled row still notes "before (rendering)", so that callback runs ahead of the check that
// stops a disabled camera. The no-messages flag takes away none of the three noted steps.
// Comparing whole lists also catches a step that runs twice.
TEST_F(CameraRenderingTest, ARenderRunsItsStepsInOrderAndFlagsLeaveOutWhatTheyName)
{
    struct Case
    {
        const char* name;
        uint32_t flags;
        bool enabled;
        Events events;
    };
    const Case cases[] = {
        {"enabled", 0, true, {"before (rendering)", "gi", "scripts"}},
        {"no messages", Camera::kRenderFlagNoMessages, true, {"before (rendering)", "gi", "scripts"}},
        // A disabled camera draws only on an explicit request.
        {"disabled", 0, false, {"before (rendering)"}},
        {"explicit", Camera::kRenderFlagExplicit, false, {"before (rendering)", "gi", "scripts"}},
    };
    for (const Case& c : cases)
    {
        g_Events.clear();
        m_Camera->SetEnabled(c.enabled);
        Render(c.flags);
        EXPECT_EQ(g_Events, c.events) << c.name;
        EXPECT_FALSE(m_Camera->IsRendering()) << c.name;
    }
    // The frame begins once; the target is set before the matrices.
    m_Camera->SetEnabled(true);
    // The renders above have already begun a frame. Ending it makes the next render begin a new
    // one, which the count of BeginFrame relies on.
    m_Device.EndFrame();
    m_Device.ClearCalls();
    Render(Camera::kRenderFlagSetTargetAndViewport);
    const std::vector<std::string> names = m_Device.CallNames();
    // Gives the position of the first call with that name. A name that was not recorded gives
    // names.size(), so the comparisons fail if BeginFrame or SetViewport is absent.
    auto at = [&](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    EXPECT_EQ(m_Device.CountCalls("BeginFrame"), 1);
    EXPECT_LT(at("BeginFrame"), at("SetViewport"));
    EXPECT_LT(at("SetViewport"), at("SetProjectionMatrix"));
}

// Plug-in events of the camera's command buffers, in the order they ran.
std::vector<int>& CommandBufferEvents()
{
    static std::vector<int> events;
    return events;
}
// A plain function, because the command stream carries its address. Every buffer uses the same
// one, and the number it receives tells which buffer ran.
void RecordCommandBufferEvent(int event)
{
    CommandBufferEvents().push_back(event);
}

// Every camera event gets a buffer, but a forward render runs only part of them: 10 to 13 and 16
// to 20 for an enabled camera, not 14, 15 or those below 10. A disabled camera also loses 18 to
// 20. The buffers are not rebuilt between rows, so the later rows show that a buffer can run
// again.
TEST_F(CameraRenderingTest, TheCamerasCommandBuffersRunAtTheirEventsAndGiveBackTheirTemporaries)
{
    // The pool is global. The test creates one only if there is none and later destroys only its
    // own, so a pool set up elsewhere survives.
    const bool ownPool = GetRenderTextureTempPool() == nullptr;
    if (ownPool)
        CreateRenderTextureTempPool();
    // One buffer per event: a plug-in event carrying the event's number and
    // a temporary texture held past the buffer's end.
    GetPluginRenderEventCallbacks().Register(&RecordCommandBufferEvent);
    std::vector<RenderingCommandBuffer*> buffers;
    for (int event = 0; event < Camera::kCameraEventCount; ++event)
    {
        RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create("Event");
        dynamic_array<uint8_t>& bytes = buffer->GetCommands();
        // Appends the raw bytes of a value, so the type at each call decides its width in the
        // stream. Changing one cast would shift whatever follows, and the commands would be read
        // from the wrong bytes.
        auto put = [&bytes](auto value)
        {
            const uint8_t* raw = reinterpret_cast<const uint8_t*>(&value);
            bytes.insert(bytes.end(), raw, raw + sizeof(value));
        };
        put(uint32_t(kRenderCmd_IssuePluginEventCallback));
        // This word puts the 8-byte function address at offset 8. The plug-in command takes 4 + 4
        // + 8 + 4 + 4 = 24 bytes, and the texture command behind it 4 + 8 * 4 = 36.
        put(uint32_t(0));
        put(uint64_t(reinterpret_cast<uintptr_t>(&RecordCommandBufferEvent)));
        put(int32_t(event));
        put(int32_t(0));
        put(uint32_t(kRenderCmd_AcquireTemporaryTexture));
        // The first field differs from buffer to buffer (event 10 gives 1010), so they do not
        // share one value for their textures. The stream has no command that gives the texture
        // back; that is left to whatever runs the buffer.
        for (int32_t field : {event + 1000, 8, 8, 0, 0, 0, 1, 0})
            put(field);
        ASSERT_TRUE(m_Camera->GetCommandBuffers().Add(event, buffer));
        buffers.push_back(buffer);
    }
    struct Case
    {
        const char* name;
        bool enabled;
        uint32_t flags;
        std::vector<int> events;
    };
    const Case cases[] = {
        {"enabled", true, 0, {10, 11, 12, 13, 16, 17, 18, 19, 20}},
        // The after-everything buffers run only where image effects do.
        {"disabled", false, 0, {10, 11, 12, 13, 16, 17}},
        {"explicit", false, Camera::kRenderFlagExplicit, {10, 11, 12, 13, 16, 17, 18, 19, 20}},
    };
    for (const Case& c : cases)
    {
        CommandBufferEvents().clear();
        m_Camera->SetEnabled(c.enabled);
        Render(c.flags);
        EXPECT_EQ(CommandBufferEvents(), c.events) << c.name;
        for (RenderingCommandBuffer* buffer : buffers)
            EXPECT_EQ(buffer->GetTemporaries().size(), 0u) << c.name;
        EXPECT_EQ(GetRenderTextureTempPool()->GetLentOut().size(), 0u) << c.name;
    }
    GetPluginRenderEventCallbacks().Unregister(&RecordCommandBufferEvent);
    // The lists hold their own references; releasing the camera drops them.
    for (RenderingCommandBuffer* buffer : buffers)
        EXPECT_EQ(buffer->GetRefCount(), 2);
    // Each count of 2 is made up of the reference from Create, which this test holds, and the one
    // in the camera's list. This call drops the second, and the Release below gives up the last.
    m_Camera->ReleaseOnMainThread();
    for (RenderingCommandBuffer* buffer : buffers)
    {
        EXPECT_EQ(buffer->GetRefCount(), 1);
        RenderingCommandBuffer::Release(buffer);
    }
    if (ownPool)
        DestroyRenderTextureTempPool();
}

TEST_F(CameraRenderingTest, RenderingFromInsideTheCamerasOwnRenderIsRefusedWithAWarning)
{
    ReportCapture log;
    g_RenderAgain = m_Camera;
    Render(0);
    // Reset before the second render below, which would otherwise nest again and log another
    // warning.
    g_RenderAgain = nullptr;
    // Has to end the test on a wrong count, because the next checks read the first report by
    // index.
    ASSERT_EQ(log.Count(), 1u) << log.Console();
    EXPECT_EQ(log.Reports()[0].mode, 512u);
    EXPECT_EQ(log.Reports()[0].instanceID, m_Camera->GetInstanceID());
    EXPECT_NE(
        log.Reports()[0].message.find("Attempting to render from a camera that is currently rendering."),
        std::string::npos);
    // The scripts ran once: the refused render added nothing.
    EXPECT_EQ(std::count(g_Events.begin(), g_Events.end(), "scripts"), 1);
    // Afterwards the camera renders again, with the same results.
    Render(0);
    // Still one report: had the refused call left the camera marked as rendering, this render
    // would have been refused with a second warning.
    EXPECT_EQ(log.Count(), 1u);
}

// Both conditions are checked before the first step. A disabled camera still notes "before
// (rendering)", but these renders leave neither an event nor a device call. The second render uses
// culled results, so only the zero-width viewport can stop it.
TEST_F(CameraRenderingTest, WithoutCulledResultsOrAViewportNothingHappens)
{
    CullResults unculled;
    m_Camera->Render(unculled, m_Context, nullptr, 0);
    m_Camera->SetNormalizedViewportRect(Rectf(0, 0, 0, 1));
    Render(0);
    EXPECT_TRUE(g_Events.empty());
    EXPECT_TRUE(m_Device.Calls().empty());
}

// The keeping render has to come first, since a render without the flag empties the list.
TEST_F(CameraRenderingTest, TheCamerasIntermediateRenderersGoAfterItsRenderUnlessKept)
{
    NewIntermediate(m_Camera->GetIntermediateRenderers());
    NewIntermediate(m_Camera->GetIntermediateRenderers());
    Render(Camera::kRenderFlagKeepIntermediates);
    EXPECT_EQ(m_Camera->GetIntermediateRenderers().GetCount(), 2);
    Render(0);
    EXPECT_EQ(m_Camera->GetIntermediateRenderers().GetCount(), 0);
}

// Soft particles need both the depth texture and a perspective camera: the third row publishes the
// texture but expects the keyword off. It follows a row that switched the keyword on, so it also
// shows that the render switches it off again.
TEST_F(CameraRenderingTest, ADepthTextureIsDrawnPublishedAndReturnedAndSoftParticlesFollowIt)
{
    // The depth pass sorts its records with the job workers.
    ScopedJobQueue jobs{0};
    const bool ownPool = GetRenderTextureTempPool() == nullptr;
    if (ownPool)
        CreateRenderTextureTempPool();
    // Device support and the quality setting are turned on for all rows, which leaves the depth
    // mode and the projection to decide the outcome.
    m_Caps->hasNativeDepthTexture = true;
    m_Caps->supportsRenderTextureFormat[kRTFormatDepth] = 1;
    m_Quality.Level().softParticles = true;
    // The published texture and the keyword are looked up in this global context, although Render
    // passes the fixture's own m_Context. What one row leaves here is visible to the next.
    PassApplyContext& context = GetPassApplyContext();
    const int softParticles = ShaderKeywordMap::Create("SOFTPARTICLES_ON");
    int32_t depthName = -1;
    FastPropertyName::Init(depthName, "_CameraDepthTexture");

    struct Case
    {
        const char* name;
        uint32_t mode;
        bool orthographic;
        bool depthTexture;
        bool softParticles;
    };
    const Case cases[] = {
        {"none asked", 0, false, false, false},
        {"depth", 1, false, true, true},
        {"orthographic depth", 1, true, true, false},
    };
    for (const Case& c : cases)
    {
        // Removes the texture that an earlier row or test may have published; otherwise
        // FindTexture could succeed in a row that publishes nothing.
        context.globalProperties.Clear(true);
        m_Camera->SetDepthTextureMode(c.mode);
        m_Camera->SetOrthographic(c.orthographic);
        m_Device.ClearCalls();
        Render(Camera::kRenderFlagSetTargetAndViewport);
        TextureID texture;
        int32_t dimension = 0;
        uint32_t index = 0;
        const bool published = context.globalProperties.FindTexture(depthName, texture, dimension, index);
        EXPECT_EQ(published, c.depthTexture) << c.name;
        EXPECT_EQ(context.keywords.IsEnabled(softParticles), c.softParticles) << c.name;
        EXPECT_EQ(GetRenderTextureTempPool()->GetLentOut().size(), 0u) << c.name;
        if (c.depthTexture)
        {
            bool named = false;
            // The pool has the texture back by now, but the object still exists, so a walk over
            // the list of render textures can find it by name.
            for (RenderTexture* t = RenderTexture::GetFirst(); t != nullptr; t = t->GetNextInList())
                named = named || std::string(t->GetName()) == "Camera DepthTexture";
            EXPECT_TRUE(named) << c.name;
        }
    }
    // The global context outlives this test. It is emptied before the pool is destroyed, so that
    // it does not go on naming a texture of that pool.
    context.keywords.Disable(softParticles);
    context.globalProperties.Clear(true);
    if (ownPool)
        DestroyRenderTextureTempPool();
}
