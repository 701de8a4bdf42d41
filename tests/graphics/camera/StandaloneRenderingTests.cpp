/*
 * Renders one camera into cube maps or by itself and compares its state during and after the
 * render. SeeRender, hooked to beforeCameraRender, stores in g_Seen what camera and device hold at
 * that moment, so temporary values can be checked after they have been undone. The fixture starts
 * each test with an empty list, a fresh camera and no recorded calls; the tests then look at
 * g_Seen, the device's calls, captured reports and the state left behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/camera/CameraRegistry.h"
#include "runtime/graphics/camera/CameraRendering.h"
#include "runtime/graphics/texture/Cubemap.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/graphics/texture/RenderTextureTempPool.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/shaders/PassApplyContext.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/gfx/RecordingGfxDevice.h"
#include "tests/support/gfx/RenderTextureTestSupport.h"

// A camera rendered on request on the recording device: the cube-map
// capture's face views, what it saves and puts back, how it refuses misuse;
// and the stand-alone render's snapshot of device and registry state.
namespace
{
// What each camera render saw when it began.
struct SeenRender
{
    Matrix4x4f view;
    float fieldOfView;
    float aspect;
    int32_t path;
    bool clockwise;
    int32_t targetTexture;
};
// Global because the callback is a plain function that gets the camera and no other data. The
// fixture empties it before each test.
std::vector<SeenRender> g_Seen;
// Set by a test: each render also rebinds this global texture.
int32_t g_OverwriteTexture = -1;

void SeeRender(Camera& camera)
{
    GfxDevice& device = GetGfxDevice();
    g_Seen.push_back(SeenRender{camera.GetWorldToCameraMatrix(), camera.GetFieldOfView(), camera.GetAspect(),
                                camera.GetRenderingPath(), device.IsFrontFaceClockwise(),
                                camera.GetTargetTextureID()});
    // 99 marks a texture bound during the render: finding it afterwards means that the earlier one
    // was not put back. A negative ID skips this.
    if (g_OverwriteTexture >= 0)
        GetPassApplyContext().globalProperties.SetTextureByID(g_OverwriteTexture, TextureID(99), kTexDim2D);
}

bool Near(const Vector3f& a, const Vector3f& b)
{
    return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f;
}

class StandaloneRenderingTest : public ::testing::Test
{
protected:
    StandaloneRenderingTest() : m_Current(&m_Device)
    {
        EnableRenderTextures(m_Caps.Get());
        m_Caps->hasRenderToCubemap = true;
        // Creates the pool when none exists and remembers doing so, so the destructor does not
        // destroy a pool that was there before.
        if (GetRenderTextureTempPool() == nullptr)
        {
            CreateRenderTextureTempPool();
            m_OwnsPool = true;
        }
        GlobalCallbacks::Get().beforeCameraRender.Register(&SeeRender);
        g_Seen.clear();
        g_OverwriteTexture = -1;
        m_Object = CreateGameObject("camera", "Transform", nullptr);
        // Off the origin, so a view matrix that lacks the translation would fail.
        m_Object->FindTransform()->SetPosition(Vector3f(1, 2, 3));
        EngineString error;
        m_Camera = static_cast<Camera*>(AddComponentOfClass(*m_Object, Camera::kClassID, nullptr, error));
        m_Camera->SetClearFlags(Camera::kClearSolidColor);
        // Comes last, so that calls made during setup do not enter the tests' counts.
        m_Device.ClearCalls();
    }
    ~StandaloneRenderingTest() override
    {
        // Unbound first, since the active target may be one of the textures deleted below.
        RenderTexture::SetActive(nullptr);
        DestroyGameObjectHierarchy(*m_Object);
        for (Object* object : m_Objects)
            DeleteObjectLocked(object);
        // The callback list outlives the fixture, so SeeRender has to be taken out or it would be
        // added once more by the next test.
        GlobalCallbacks::Get().beforeCameraRender.Unregister(&SeeRender);
        if (m_OwnsPool)
            DestroyRenderTextureTempPool();
    }

    // With withData false, InitTexture is skipped and the cube map has no format yet, a state one
    // test needs. The destructor deletes what is made here.
    Cubemap* NewCubemap(int size, TextureFormat format, bool withData = true)
    {
        auto* cubemap = static_cast<Cubemap*>(CreateObjectOfClass(Cubemap::kClassID));
        if (withData)
            cubemap->InitTexture(size, size, format, 0, 6, 1, 0);
        m_Objects.push_back(cubemap);
        return cubemap;
    }
    RenderTexture* NewRenderTexture(int size, int dimension)
    {
        auto* texture = static_cast<RenderTexture*>(CreateObjectOfClass(RenderTexture::kClassID));
        texture->SetWidth(size);
        texture->SetHeight(size);
        texture->SetDimension(dimension);
        texture->OnLoaded(4);
        m_Objects.push_back(texture);
        return texture;
    }

    ScopedTestScreen m_Screen{200, 100};
    ScopedQualityLevel m_Quality;
    ScopedGraphicsCaps m_Caps;
    RecordingGfxDevice m_Device;
    ScopedCurrentGfxDevice m_Current;
    ScopedSurfaceRegistry m_Registry;
    GameObject* m_Object = nullptr;
    Camera* m_Camera = nullptr;
    std::vector<Object*> m_Objects;
    bool m_OwnsPool = false;
};
} // namespace

TEST_F(StandaloneRenderingTest, EachMaskedFaceLooksDownItsAxisFromTheCameraWithMirroredWinding)
{
    Cubemap* cubemap = NewCubemap(16, kTexFormatARGB32);
    // Bit n of the mask selects face n, and 0x3F selects all six.
    ASSERT_TRUE(m_Camera->RenderCubemap(cubemap, 0x3F, nullptr, nullptr));
    // +X, -X, +Y, -Y, +Z, -Z, and the world's up or forward that each face
    // shows at its top (cube-map faces are stored with y down).
    const Vector3f axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const Vector3f tops[6] = {{0, -1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {0, -1, 0}, {0, -1, 0}};
    ASSERT_EQ(g_Seen.size(), 6u);
    for (int face = 0; face < 6; ++face)
    {
        // Renders come in face order. View space has the eye at the origin, looking down -Z with
        // +Y up. For face 2 the view must therefore take world +Y to (0, 0, -1) and world +Z to
        // (0, 1, 0).
        const SeenRender& seen = g_Seen[face];
        EXPECT_TRUE(Near(seen.view.MultiplyPoint3(Vector3f(1, 2, 3)), Vector3f(0, 0, 0))) << face;
        EXPECT_TRUE(Near(seen.view.MultiplyVector3(axes[face]), Vector3f(0, 0, -1))) << face;
        EXPECT_TRUE(Near(seen.view.MultiplyVector3(tops[face]), Vector3f(0, 1, 0))) << face;
        // Six square views of 90 degrees meet edge to edge and together cover every direction.
        EXPECT_EQ(seen.fieldOfView, 90.0f);
        EXPECT_EQ(seen.aspect, 1.0f);
        EXPECT_FALSE(seen.clockwise) << "faces are drawn with the flipped winding";
        EXPECT_NE(seen.targetTexture, 0);
    }
    // There is one readback for each face rendered, but a single upload carries them all to the
    // cube map.
    EXPECT_EQ(m_Device.CountCalls("ReadbackImage"), 6);
    EXPECT_EQ(m_Device.CountCalls("UploadTextureCube"), 1);
    EXPECT_EQ(cubemap->GetStoredColorSpace(), 1);

    // The camera has its own view back.
    EXPECT_EQ(m_Camera->GetFieldOfView(), 60.0f);
    // The capture forces an aspect of 1. It has to bring back the automatic mode as well as the
    // value, here 200 / 100 = 2, or the camera would stop following the screen.
    EXPECT_TRUE(m_Camera->IsImplicitAspect());
    EXPECT_EQ(m_Camera->GetAspect(), 2.0f);
    EXPECT_EQ(m_Camera->GetTargetTextureID(), 0);
    EXPECT_TRUE(
        Near(m_Camera->GetWorldToCameraMatrix().MultiplyPoint3(Vector3f(1, 2, 4)), Vector3f(0, 0, -1)));
    EXPECT_TRUE(m_Device.IsFrontFaceClockwise());
    // Temporary targets borrowed for the capture have gone back to the pool.
    EXPECT_EQ(GetRenderTextureTempPool()->GetLentOut().size(), 0u);
}

TEST_F(StandaloneRenderingTest, AnEmptyMaskRendersNothingButStillSucceedsAndUploads)
{
    Cubemap* cubemap = NewCubemap(16, kTexFormatRGB24);
    EXPECT_TRUE(m_Camera->RenderCubemap(cubemap, 0, nullptr, nullptr));
    EXPECT_TRUE(g_Seen.empty());
    EXPECT_EQ(m_Device.CountCalls("ReadbackImage"), 0);
    EXPECT_EQ(m_Device.CountCalls("UploadTextureCube"), 1);
}

TEST_F(StandaloneRenderingTest, ADeferredCameraCapturesWithTheForwardPathAndGetsItsPathBack)
{
    // The device has to offer deferred shading, and the assertion below makes sure that path is in
    // effect; otherwise a forward capture would prove nothing.
    m_Caps->hasDeferredShading = true;
    m_Camera->SetRenderingPathSetting(Camera::kRenderPathDeferred);
    ASSERT_EQ(m_Camera->GetRenderingPath(), Camera::kRenderPathDeferred);
    // An aspect set by hand, unlike the one in the first test, has to come back as explicit, not
    // automatic.
    m_Camera->SetAspect(1.5f);
    ASSERT_TRUE(m_Camera->RenderCubemap(NewCubemap(8, kTexFormatARGB32), 1u << 4, nullptr, nullptr));
    ASSERT_EQ(g_Seen.size(), 1u);
    EXPECT_EQ(g_Seen[0].path, Camera::kRenderPathForward);
    EXPECT_EQ(m_Camera->GetRenderingPathSetting(), Camera::kRenderPathDeferred);
    EXPECT_FALSE(m_Camera->IsImplicitAspect());
    EXPECT_EQ(m_Camera->GetAspect(), 1.5f);
}

TEST_F(StandaloneRenderingTest, MisusedTargetsAreRefusedWithTheirMessage)
{
    Cubemap* unreadable = NewCubemap(8, kTexFormatARGB32);
    unreadable->SetIsReadable(false);
    struct Case
    {
        Texture* target;
        const char* message;
        bool cameraContext;
    };
    const Case cases[] = {
        {unreadable, "Unable to render to cubemap, make sure it's marked as'Readable'", false},
        {NewCubemap(8, kTexFormatRGBA32), "Unsupported cubemap format - needs to be ARGB32 or RGB24", true},
        {NewRenderTexture(8, kTexDim2D), "Render texture must be a cubemap", true},
        {nullptr, "A valid Cubemap texture or render texture must be provided", true},
    };
    // A new capture per case keeps the counts apart. One report is expected although six faces
    // were asked for: the target is refused before a face is drawn.
    for (const Case& c : cases)
    {
        ReportCapture reports;
        EXPECT_FALSE(m_Camera->RenderCubemap(c.target, 0x3F, nullptr, nullptr)) << c.message;
        ASSERT_EQ(reports.Count(), 1u) << c.message;
        const ReportCapture::Report report = reports.Reports()[0];
        EXPECT_EQ(report.message, c.message);
        EXPECT_EQ(report.mode & kLogModeError, uint32_t(kLogModeError));
        EXPECT_EQ(report.instanceID, c.cameraContext ? m_Camera->GetInstanceID() : 0) << c.message;
    }
    EXPECT_TRUE(g_Seen.empty());
    EXPECT_EQ(m_Device.CountCalls("UploadTextureCube"), 0);
}

TEST_F(StandaloneRenderingTest, ACubemapWithoutDataHasNoFormatToRefuseAndUnsupportedDevicesFailQuietly)
{
    {
        ReportCapture reports;
        // The return value is left open; what matters is that a missing format is not reported as
        // an unsupported one.
        m_Camera->RenderCubemap(NewCubemap(8, kTexFormatARGB32, false), 0, nullptr, nullptr);
        EXPECT_FALSE(reports.Contains("Unsupported cubemap format"));
    }

    m_Caps->hasRenderToCubemap = false;
    // The block above has ended its own capture, so the count of 0 belongs to the call below
    // alone.
    ReportCapture reports;
    EXPECT_FALSE(m_Camera->RenderCubemap(NewCubemap(8, kTexFormatARGB32), 0x3F, nullptr, nullptr));
    EXPECT_EQ(reports.Count(), 0u);
    EXPECT_TRUE(g_Seen.empty());
}

TEST_F(StandaloneRenderingTest, ADeviceThatCannotDrawFailsTheCaptureAndEndsTheFrameItBegan)
{
    // On an invalid device the frame begins but no camera render follows. The failure path still
    // has to close the frame, or the device would stay inside it.
    m_Device.SetValidState(false);
    EXPECT_FALSE(m_Camera->RenderCubemap(NewCubemap(8, kTexFormatARGB32), 0x3F, nullptr, nullptr));
    EXPECT_TRUE(g_Seen.empty());
    EXPECT_EQ(m_Device.CountCalls("BeginFrame"), 1);
    EXPECT_EQ(m_Device.CountCalls("EndFrame"), 1);
    EXPECT_FALSE(m_Device.IsInsideFrame());
}

TEST_F(StandaloneRenderingTest, AStandaloneRenderPutsDeviceAndRegistryStateBack)
{
    RenderTexture* active = NewRenderTexture(32, kTexDim2D);
    ASSERT_TRUE(active->Create());
    int32_t depthTexture = -1;
    FastPropertyName::Init(depthTexture, "_CameraDepthTexture");
    PassApplyContext& context = GetPassApplyContext();
    context.globalProperties.SetTextureByID(depthTexture, TextureID(7), kTexDim2D);
    g_OverwriteTexture = depthTexture;
    GetCameraRegistry().SetCurrentCameraID(12345);

    struct Case
    {
        uint32_t flags;
        bool restored;
    };
    // With flags 0 the render puts the state back; with kRenderFlagStandalone it leaves its own
    // behind. The setup is repeated inside the loop, so the second case does not depend on what
    // the first left.
    for (const Case c : {Case{0, true}, Case{Camera::kRenderFlagStandalone, false}})
    {
        RenderTexture::SetActive(active);
        GetCameraRegistry().SetCurrentCameraID(12345);
        context.globalProperties.SetTextureByID(depthTexture, TextureID(7), kTexDim2D);
        m_Device.SetViewport(RectInt{1, 2, 3, 4});
        Matrix4x4f projection;
        // An orthographic width of 2 gives element (0, 0) = 2 / 2 = 1. The camera's perspective at
        // 60 degrees and aspect 2 gives about 0.87, so this one value tells whose projection is
        // set.
        projection.SetOrtho(-1, 1, -1, 1, 0, 1);
        m_Device.SetProjectionMatrix(projection);
        g_Seen.clear();

        m_Camera->StandaloneRender(c.flags, nullptr, nullptr);
        ASSERT_EQ(g_Seen.size(), 1u) << c.flags;
        const int offset = context.globalProperties.FindTextureIndex(depthTexture);
        ASSERT_GE(offset, 0);
        const TextureID depthID = context.globalProperties.GetTextureValue(offset)->slot.textureID;
        if (c.restored)
        {
            EXPECT_EQ(GetCameraRegistry().GetCurrentCameraID(), 12345);
            EXPECT_EQ(RenderTexture::GetActive(), active);
            EXPECT_TRUE(m_Device.GetViewport() == (RectInt{1, 2, 3, 4}));
            EXPECT_EQ(m_Device.GetProjectionMatrix().Get(0, 0), 1.0f);
            // SeeRender changed the texture from 7 to 99 during the render; 7 again means the
            // earlier binding was restored.
            EXPECT_EQ(depthID, TextureID(7));
        }
        else
        {
            // The render set its own projection and bound no target of its own.
            EXPECT_EQ(GetCameraRegistry().GetCurrentCameraID(), m_Camera->GetInstanceID());
            EXPECT_EQ(m_Device.GetProjectionMatrix().Get(0, 0), m_Camera->GetProjectionMatrix().Get(0, 0));
            EXPECT_NE(m_Device.GetProjectionMatrix().Get(0, 0), 1.0f);
            EXPECT_EQ(depthID, TextureID(99));
        }
    }
    EXPECT_FALSE(m_Device.IsInsideFrame());
}

TEST_F(StandaloneRenderingTest, AStandaloneRenderOnADeviceThatCannotDrawLeavesTheCurrentCameraAlone)
{
    m_Device.SetValidState(false);
    GetCameraRegistry().SetCurrentCameraID(12345);
    m_Camera->StandaloneRender(0, nullptr, nullptr);
    EXPECT_TRUE(g_Seen.empty());
    // Were the failed render to leave its own camera current, that camera's ID would stand here
    // instead.
    EXPECT_EQ(GetCameraRegistry().GetCurrentCameraID(), 12345);
    EXPECT_EQ(m_Device.CountCalls("EndFrame"), 1);
}
