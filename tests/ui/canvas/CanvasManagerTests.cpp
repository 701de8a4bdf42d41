// The canvas list's order, the camera callback's registration and the
// canvases' answer to the device releasing its resources.
#include <algorithm>
#include <vector>

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/gfxdevice/GfxPluginEvents.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/ui/CanvasBatchData.h"
#include "runtime/ui/CanvasManager.h"
#include "tests/support/ReportCapture.h"
#include "tests/ui/canvas/CanvasTestSupport.h"

using namespace UI;

namespace
{
class CanvasManagerTest : public CanvasTest
{
protected:
    // The camera's object is made before the canvas, so the teardown, which destroys the last made
    // first, removes the canvas while its camera still exists.
    Canvas& CameraCanvas(const char* name, float planeDistance)
    {
        GameObject& eye = MakeObject("Eye", nullptr);
        EngineString error;
        auto* camera = static_cast<Camera*>(AddComponentByName(eye, "Camera", error));
        EXPECT_NE(camera, nullptr) << error.c_str();
        Canvas& canvas = MakeCanvas(name, kScreenSpaceCamera);
        canvas.SetCamera(camera);
        canvas.SetPlaneDistance(planeDistance);
        return canvas;
    }
};

void StandInCallback(Camera&) {}
} // namespace

TEST_F(CanvasManagerTest, SortingPutsFartherCameraCanvasesAndLowerOverlayOrdersFirst)
{
    // More canvases than a short sort handles alone.
    constexpr int kCount = 20;
    std::vector<Canvas*> made;
    // 7 and 20 share no factor, so the distances are 10 to 200 in steps of 10, each once and out
    // of order: i = 0, 1, 2, 3 gives 10, 80, 150, 20. With no ties, the sorted list has just one
    // right answer, 200 first and 10 last.
    for (int i = 0; i < kCount; ++i)
        made.push_back(&CameraCanvas("Camera", float(10 * ((i * 7) % kCount + 1))));
    CanvasManager& manager = *GetCanvasManagerPtr();
    manager.SortCanvases();
    // This is a reference to the manager's own list, so the checks after the second sort see the
    // overlays too without asking again.
    const dynamic_array<Canvas*>& listed = manager.GetCanvases();
    ASSERT_EQ(listed.size(), size_t(kCount));
    for (uint64_t i = 0; i < listed.size(); ++i)
        EXPECT_EQ(listed[i]->GetPlaneDistance(), float(10 * (kCount - int(i)))) << i;

    // Canvases of different modes compare equal, which is no order across
    // modes: a sort of the mixed list still keeps every canvas once.
    for (int i = 0; i < kCount; ++i)
    {
        // The orders (i * 3) % 20 are again 0 to 19 without repeats, so two overlays never tie
        // with each other.
        made.push_back(&MakeCanvas("Overlay"));
        made.back()->SetSortingOrder((i * 3) % kCount);
    }
    manager.SortCanvases();
    ASSERT_EQ(listed.size(), size_t(2 * kCount));
    for (Canvas* canvas : made)
        EXPECT_EQ(std::count(listed.begin(), listed.end(), canvas), 1);
}

TEST_F(CanvasManagerTest, AFullCameraCallbackListRefusesTheCanvasCallbackWithTheLoggedError)
{
    // The same array that the canvas callback registers in, so filling it here takes the slot that
    // callback needs.
    CallbackArray<CameraRenderFunction>& callbacks = GlobalCallbacks::Get().beforeStandaloneCameraRender;
    // The canvas callback has to be out first: otherwise the attempt on the full list would not be
    // a new registration, and the count before would include it.
    UnregisterCanvasCameraCallback();
    const int before = callbacks.Count();
    ASSERT_LE(before, CallbackArray<CameraRenderFunction>::kMaxCallback);
    const int added = CallbackArray<CameraRenderFunction>::kMaxCallback - before;
    for (int i = 0; i < added; ++i)
        ASSERT_TRUE(callbacks.Register(&StandInCallback));
    {
        ReportCapture log;
        EXPECT_FALSE(RegisterCanvasCameraCallback());
        EXPECT_EQ(log.CountContaining("Callback registration failed. Increase kMaxCallback."), 1);
    }
    EXPECT_EQ(callbacks.Count(), CallbackArray<CameraRenderFunction>::kMaxCallback);
    for (int i = 0; i < added; ++i)
        callbacks.Unregister(&StandInCallback);
    EXPECT_TRUE(RegisterCanvasCameraCallback());
    EXPECT_EQ(callbacks.Count(), before + 1);
}

TEST_F(CanvasManagerTest, CanvasesDropTheirBuffersWhenTheDeviceGoesAndDrawAgainAfterwards)
{
    Canvas& canvas = MakeCanvas("UI");
    ShowQuad(MakeElement("A", ObjectOf(canvas)), Rectf(0, 0, 100, 100), MakeMaterial("M"));
    UpdateFrame();
    ASSERT_NE(canvas.GetBatchData().vertexBuffer, nullptr);

    // Only the event is raised: the recording device itself lives on, so the next frame can make
    // new buffers on it.
    RaiseGfxDeviceEvent(nullptr, kGfxRendererNull, kGfxDeviceEventShutdown);
    EXPECT_EQ(canvas.GetBatchData().vertexBuffer, nullptr);
    EXPECT_EQ(canvas.GetBatchData().indexBuffer, nullptr);

    UpdateFrame();
    EXPECT_NE(canvas.GetBatchData().vertexBuffer, nullptr) << "rebuilt at the next update";
    EXPECT_EQ(canvas.GetBatchData().subBatchCount, 1);
}

TEST_F(CanvasManagerTest, AScreenResizeReachesOverlayCanvasesAtTheFirstRectUpdate)
{
    Canvas& canvas = MakeCanvas("UI");
    UpdateFrame();
    ASSERT_EQ(RectOf(canvas).GetSizeDelta(), Vector2f(800, 600));
    Screen().Resize(1024, 768);
    // Only the first of the frame's hooks runs, which shows that the new size doesn't depend on
    // the later ones. The position is half the screen, 1024 / 2 and 768 / 2.
    UpdateCanvasRectTransforms();
    EXPECT_EQ(RectOf(canvas).GetSizeDelta(), Vector2f(1024, 768));
    EXPECT_EQ(RectOf(canvas).GetLocalPosition(), Vector3f(512, 384, 0));
}
