/*
 * Exercises the process-wide camera registry: the order in which cameras render, on-screen and
 * offscreen lists, the current camera, and what happens when targets or cameras go away. The
 * fixture hooks beforeCameraRender, so each rendered camera adds its name to g_Rendered, and a
 * test can act in the middle of the registry's loop through g_DuringRender. Render runs the
 * offscreen cameras and then those of display 0, and returns the names. Camera counts are exact,
 * so each test has to leave the registry empty for the next.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/math/Rectf.h"
#include "runtime/gfxdevice/GfxDeviceResources.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/camera/CameraRegistry.h"
#include "runtime/graphics/renderers/IntermediateRenderer.h"
#include "runtime/graphics/renderers/RendererScene.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/ScriptBehaviourHooks.h"
#include "runtime/settings/ScreenManager.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/gfx/RecordingGfxDevice.h"
#include "tests/support/gfx/RenderTextureTestSupport.h"

namespace
{
using Log = std::vector<std::string>;
// Global, because the callback is a free function and has no fixture to write to.
Log g_Rendered;
// Runs inside a camera's render. Tests store lambdas that capture their locals by reference, so it
// must not be called after the test body has ended.
std::function<void(Camera&)> g_DuringRender;

// Gives null when the component cannot be added; the error text is dropped. The cast holds because
// the component is created from T's own class ID.
template <class T> T* AddComponentTo(GameObject& gameObject)
{
    EngineString error;
    return static_cast<T*>(AddComponentOfClass(gameObject, T::kClassID, nullptr, error));
}

// Every camera the registry culls and renders on the recording device.
void NoteRender(Camera& camera)
{
    g_Rendered.push_back(camera.GetName());
    if (g_DuringRender)
        g_DuringRender(camera);
}

class CameraRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(GetCameraRegistryPtr(), nullptr);
        EnableRenderTextures(m_Caps.Get());
        g_Rendered.clear();
        g_DuringRender = nullptr;
        GlobalCallbacks::Get().beforeCameraRender.Register(&NoteRender);
    }
    void TearDown() override
    {
        // Unregistered before the objects are destroyed, so nothing in the teardown can reach a
        // test's expired lambda.
        GlobalCallbacks::Get().beforeCameraRender.Unregister(&NoteRender);
        g_DuringRender = nullptr;
        // Destroying the objects takes their cameras out of the registry. The device members still
        // exist at this point, since they are destroyed after TearDown.
        for (GameObject* gameObject : m_Objects)
            DestroyGameObjectHierarchy(*gameObject);
        RenderTexture::SetActive(nullptr);
    }
    Camera& NewCamera(const char* name, float depth, bool enabled = true)
    {
        GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
        m_Objects.push_back(gameObject);
        auto* camera = AddComponentTo<Camera>(*gameObject);
        // Switched off while the depth is set, so that the camera enters the registry at its final
        // depth and not at the default one. With enabled false it stays off the lists.
        camera->SetEnabled(false);
        camera->SetDepth(depth);
        camera->SetEnabled(enabled);
        return *camera;
    }
    Log Render()
    {
        // The log starts afresh here only. A test that calls RenderCameras directly adds to what
        // is already there.
        g_Rendered.clear();
        GetCameraRegistry().RenderOffscreenCameras();
        GetCameraRegistry().RenderCameras(0);
        return g_Rendered;
    }

    ScopedGraphicsCaps m_Caps;
    RecordingGfxDevice m_Device;
    ScopedCurrentGfxDevice m_Current{&m_Device};
    ScopedSurfaceRegistry m_Surfaces;
    std::vector<GameObject*> m_Objects;
};
} // namespace

TEST_F(CameraRegistryTest, CamerasRenderInDepthOrderEqualDepthsAsTheyCame)
{
    // The depths arrive as 0, -1, 0, 2. The second camera sorts to the front, and "zero again"
    // stays behind "zero" because it came later.
    NewCamera("zero", 0);
    NewCamera("minus", -1);
    NewCamera("zero again", 0);
    NewCamera("two", 2);
    EXPECT_EQ(Render(), (Log{"minus", "zero", "zero again", "two"}));
    EXPECT_EQ(GetCameraRegistry().GetCameraCount(), 4);
}

TEST_F(CameraRegistryTest, AddingTwiceKeepsOneEntryAndATargetTextureRendersFirst)
{
    Camera& a = NewCamera("a", 0);
    Camera& target = NewCamera("target", 5);
    // The camera was registered when it was enabled, so this second add has to be ignored and the
    // count stays at two.
    GetCameraRegistry().AddCamera(a);
    EXPECT_EQ(GetCameraRegistry().GetCameraCount(), 2);
    auto* texture = static_cast<RenderTexture*>(CreateObjectOfClass(RenderTexture::kClassID));
    target.SetTargetTexture(texture->GetInstanceID());
    EXPECT_EQ(GetCameraRegistry().GetOffscreenCameras().size(), 1u);
    // The target has depth 5 and still comes before depth 0, because depth orders cameras only
    // within a list and the offscreen list is rendered first.
    EXPECT_EQ(Render(), (Log{"target", "a"}));
    // Setting the same texture again changes nothing; clearing it moves back.
    target.SetTargetTexture(texture->GetInstanceID());
    EXPECT_EQ(GetCameraRegistry().GetOffscreenCameras().size(), 1u);
    target.SetTargetTexture(0);
    // Back on screen the target is sorted by depth again and comes last.
    EXPECT_EQ(Render(), (Log{"a", "target"}));
    DestroyObjectWithChecks(texture, true);
}

TEST_F(CameraRegistryTest, ChangesMadeWhileRenderingWaitForTheEnd)
{
    Camera& first = NewCamera("first", 0);
    Camera& second = NewCamera("second", 1);
    Camera& late = NewCamera("late", 2, false);
    // Disables one camera and enables another while the registry is going through its list.
    g_DuringRender = [&](Camera& camera)
    {
        if (&camera == &first)
        {
            second.SetEnabled(false);
            late.SetEnabled(true);
        }
    };
    // second stays listed (but disabled, it draws nothing); late waits.
    EXPECT_EQ(Render(), (Log{"first"}));
    // Two cameras before and two after: one left and one came. The count alone could not show
    // that, so the next render checks the names.
    EXPECT_EQ(GetCameraRegistry().GetCameraCount(), 2);
    // Without this the second render would make the same changes again.
    g_DuringRender = nullptr;
    EXPECT_EQ(Render(), (Log{"first", "late"}));
}

// What was emitted for the frame goes at its end, rendered or not: the
// renderer scene's list and every listed camera's, on and off screen.
TEST_F(CameraRegistryTest, TheFramesEndAndASkippedFrameClearEveryIntermediateList)
{
    Camera& onscreen = NewCamera("onscreen", 0);
    Camera& offscreen = NewCamera("offscreen", 1);
    auto* texture = static_cast<RenderTexture*>(CreateObjectOfClass(RenderTexture::kClassID));
    offscreen.SetTargetTexture(texture->GetInstanceID());
    // A null list sends the renderer to the renderer scene instead of to a camera.
    const auto emit = [&](IntermediateRenderers* list)
    {
        CanvasBatchIntermediateRenderer::Create(nullptr, nullptr, nullptr, 24, nullptr, Matrix4x4f::identity,
                                                0, AABB(), MaterialReference(0), 0, 0, false, list);
    };
    for (void (CameraRegistry::*clear)() :
         {&CameraRegistry::ClearAllIntermediateRenderers, &CameraRegistry::SkipFrame})
    {
        emit(&onscreen.GetIntermediateRenderers());
        emit(&offscreen.GetIntermediateRenderers());
        emit(nullptr);
        (GetCameraRegistry().*clear)();
        EXPECT_EQ(onscreen.GetIntermediateRenderers().GetCount(), 0);
        EXPECT_EQ(offscreen.GetIntermediateRenderers().GetCount(), 0);
        // SkipFrame empties the cameras' lists but leaves the one renderer in the scene's list,
        // whereas ClearAllIntermediateRenderers removes that one too.
        const uint64_t sceneLeft = clear == &CameraRegistry::SkipFrame ? 1u : 0u;
        EXPECT_EQ(GetRendererScene().GetIntermediateCount(), sceneLeft);
        // Removes what SkipFrame left, since the renderer scene outlives this test.
        GetRendererScene().ClearIntermediateRenderers(0);
    }
    DestroyObjectWithChecks(texture, true);
}

TEST_F(CameraRegistryTest, RemovingTheCurrentCameraMakesTheFirstOnscreenCameraCurrent)
{
    Camera& a = NewCamera("a", 0);
    Camera& b = NewCamera("b", 1);
    GetCameraRegistry().SetCurrentCameraID(b.GetInstanceID());
    b.SetEnabled(false);
    // With b gone, a is the first camera left on screen and takes over. Once a is disabled as well
    // no camera remains, and the current ID becomes 0.
    EXPECT_EQ(GetCameraRegistry().GetCurrentCameraID(), a.GetInstanceID());
    GetCameraRegistry().SetCurrentCameraID(a.GetInstanceID());
    a.SetEnabled(false);
    EXPECT_EQ(GetCameraRegistry().GetCurrentCameraID(), 0);
}

TEST_F(CameraRegistryTest, ACameraOfDisplayOneIsNeverRendered)
{
    NewCamera("main", 0);
    Camera& other = NewCamera("other", 1);
    other.SetTargetDisplay(1);
    EXPECT_EQ(Render(), (Log{"main"}));
    GetCameraRegistry().RenderCameras(1);
    // RenderCameras was called directly, so the log was not cleared: "main" is left from the
    // render before, and display 1 has added nothing.
    EXPECT_EQ(g_Rendered, (Log{"main"}));
}

TEST_F(CameraRegistryTest, RenderObjectScriptsGetTheMessageThroughTheCameraRenderAndLateOnesWaitForTheNext)
{
    // Script behaviours without a script stand in for scripts with the method:
    // the test links them into the script bridge's list itself.
    auto script = [&](const char* name, bool active)
    {
        GameObject* holder = CreateGameObject(name, "Transform", nullptr);
        // Handing the holder to the fixture lets TearDown destroy it together with the cameras.
        m_Objects.push_back(holder);
        auto* behaviour = AddComponentTo<PravikBehaviour>(*holder);
        if (!active)
            holder->SetActive(false);
        return behaviour;
    };
    // These nodes are locals linked into a list that outlives the test, so they have to be taken
    // out again before the function returns.
    ListNode<PravikBehaviour> first{script("first", true)};
    ListNode<PravikBehaviour> inactive{script("inactive", false)};
    ListNode<PravikBehaviour> late{script("late", true)};
    // The sender lambda captures nothing and reaches the test's locals through these two static
    // pointers.
    static Log* calls = nullptr;
    static ListNode<PravikBehaviour>* toAdd = nullptr;
    Log log;
    calls = &log;
    toAdd = &late;
    CameraRegistry::SetRenderObjectSender(
        [](PravikBehaviour& behaviour)
        {
            calls->push_back(behaviour.GetName());
            // The late node is linked once, during the first message, and the pointer is then
            // cleared so that it is not linked twice.
            if (toAdd != nullptr)
            {
                GetRenderObjectBehaviours().push_front(*toAdd);
                toAdd = nullptr;
            }
        });
    GetRenderObjectBehaviours().push_back(first);
    GetRenderObjectBehaviours().push_back(inactive);
    GetCameraRegistry().CallRenderObjectScripts();
    EXPECT_EQ(log, (Log{"first"}));
    GetCameraRegistry().CallRenderObjectScripts();
    // The first pass logs "first" alone. Late now stands at the front of the list, so the second
    // pass logs "late" and then "first". The inactive script gets no message in either pass.
    EXPECT_EQ(log, (Log{"first", "late", "first"}));

    // A camera's render reaches the same scripts.
    log.clear();
    NewCamera("one", 0);
    EXPECT_EQ(Render(), (Log{"one"}));
    EXPECT_EQ(log, (Log{"late", "first"}));
    // The sender writes through calls, which points at the local log, so it must be gone before
    // the test ends.
    CameraRegistry::SetRenderObjectSender(nullptr);
    first.RemoveFromList();
    inactive.RemoveFromList();
    late.RemoveFromList();
}

TEST_F(CameraRegistryTest, RenderTexturesSeeTheCurrentCameraAndEveryCameraLetsGoOfWhatGoesAway)
{
    IRenderTextureCameras& cameras = GetRenderTextureCameras();
    Camera& target = NewCamera("target", 0);
    NewCamera("other", 1);
    auto* texture = static_cast<RenderTexture*>(CreateObjectOfClass(RenderTexture::kClassID));
    texture->SetWidth(128);
    texture->SetHeight(64);
    target.SetTargetTexture(texture->GetInstanceID());
    // Only this camera is HDR and only its target is 128 wide, so the hook below can tell from the
    // width which HDR value to expect.
    target.SetHDR(true);

    std::vector<Rectf> seen;
    g_DuringRender = [&](Camera&)
    {
        IRenderTextureCameras::CurrentCamera current;
        ASSERT_TRUE(cameras.GetCurrentCamera(current));
        seen.push_back(current.pixelRect);
        EXPECT_EQ(current.hdr, current.pixelRect.width == 128);
    };
    // Without a player the screen is 0 x 0.
    EXPECT_EQ(Render(), (Log{"target", "other"}));
    // The offscreen camera sees its texture's size and the other camera sees the empty screen.
    EXPECT_EQ(seen, (std::vector<Rectf>{Rectf(0, 0, 128, 64), Rectf(0, 0, 0, 0)}));

    // The texture goes: its camera lets go of it and renders on screen again.
    {
        ReportCapture capture;
        DestroyObjectWithChecks(texture, true);
        EXPECT_EQ(capture.CountContaining("Releasing render texture that is set as Camera.targetTexture!"),
                  1);
    }
    EXPECT_EQ(target.GetTargetTextureID(), 0);
    EXPECT_TRUE(GetCameraRegistry().GetOffscreenCameras().empty());
    g_DuringRender = nullptr;
    // The order is the same as before but has another cause: both cameras are now on screen and
    // sort by depth, 0 before 1.
    EXPECT_EQ(Render(), (Log{"target", "other"}));

    // A surface set with explicit target buffers goes: only its camera drops it.
    RenderSurfaceBase color{};
    RenderSurfaceBase depth{};
    RenderSurfaceBase unrelated{};
    RenderSurfaceBase* colors[1] = {&color};
    // One colour buffer and a depth buffer. The third surface is never set on a camera, so its
    // destruction must change nothing.
    target.SetTargetBuffers(0, 1, colors, &depth, nullptr);
    {
        ReportCapture capture;
        cameras.SurfaceDestroyed(&unrelated, nullptr);
        EXPECT_EQ(target.GetTargetColorBuffer(0), &color);
        // Losing the depth surface makes the camera drop the whole set, so the colour buffer is
        // null afterwards too, with a single message.
        cameras.SurfaceDestroyed(&depth, nullptr);
        EXPECT_EQ(capture.CountContaining("whose render buffer is set as Camera's target buffer"), 1);
    }
    EXPECT_EQ(target.GetTargetColorBuffer(0), nullptr);
    EXPECT_EQ(target.GetTargetDepthBuffer(), nullptr);

    // Starting at -1 shows that GetScreenSize really writes both values, the 0 x 0 that the camera
    // without a target saw above.
    int32_t width = -1, height = -1;
    GetScreenSize(width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
}
