/*
 * Runs screenshot requests from the request to the finished PNG, with devices that paint known
 * pixels or note the camera's projection in place of real rendering. A request is only stored;
 * CaptureScreenshot takes it up, reads the device once or once for each sub-pixel render, and
 * hands the picture to a writer that finishes on its own. A test therefore waits for the writer
 * before it looks at a file or at the writer's reports. Screen size, super size and the counted
 * projection changes are globals shared by the screen, the camera answers and the painting device.
 */
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/image/ImageDecoder.h"
#include "runtime/player/PlayerLoop.h"
#include "runtime/player/Screenshot.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/settings/ScreenManager.h"
#include "tests/player/ManagersTestSupport.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace
{
// The factory builds the screen, so tests change its size through these two; SetUp puts them back
// to 3 by 2.
int32_t g_ScreenWidth = 3;
int32_t g_ScreenHeight = 2;

class SizedScreen : public ScreenManager
{
public:
    int32_t GetWidth() const override { return g_ScreenWidth; }
    int32_t GetHeight() const override { return g_ScreenHeight; }
};

// The renders of a super-sized capture, counted through the camera's
// projection changes: render k is sub-pixel (k mod n, k div n).
int g_ProjectionChanges = 0;
// Must equal the super size of the request, or PaintingDevice works out the wrong cell. SetUp
// leaves it alone, so the test that changes it sets it back to 1.
int g_SuperSize = 1;
std::vector<std::string> g_CameraCalls;

// One camera (77) with the whole screen; each projection change counted.
class OneCamera final : public IScreenshotCameras
{
public:
    int OnScreenCameras(int32_t* cameras, int capacity) override
    {
        // The answer is the number of cameras even when there is no room to store one, so the
        // array is touched only with a capacity above 0.
        if (capacity > 0)
            cameras[0] = 77;
        return 1;
    }
    void GetViewport(int32_t, float rect[4]) override
    {
        rect[0] = 0.0f;
        rect[1] = 0.0f;
        rect[2] = 1.0f;
        rect[3] = 1.0f;
    }
    void SetViewport(int32_t camera, const float rect[4]) override
    {
        // Notes the camera and the width of the rectangle as a whole number: the full viewport
        // reads "viewport 77 1".
        g_CameraCalls.push_back("viewport " + std::to_string(camera) + " " + std::to_string(int(rect[2])));
    }
    void Projection(int32_t, Matrix4x4f& matrix) override { matrix.SetIdentity(); }
    void SetProjection(int32_t, const Matrix4x4f&) override { ++g_ProjectionChanges; }
};

// Fills each read with x * 10 + column, y * 10 + row of the render in
// progress, and 7.
class PaintingDevice : public RecordingGfxDevice
{
public:
    bool CaptureScreenshot(int, int, int width, int height, uint8_t* rgba32) override
    {
        // A failed read leaves the buffer untouched and is not counted in reads.
        if (failReads)
            return false;
        // The projection is changed before the read, so the count is one ahead of the render. At
        // super size 2 the fourth read sees 4, which is render 3: column 1, row 1.
        const int render = g_ProjectionChanges - 1;
        // Without a super size the projection need not have changed and render can be -1, so
        // column and row are held at 0.
        const int column = g_SuperSize > 1 ? render % g_SuperSize : 0;
        const int row = g_SuperSize > 1 ? render / g_SuperSize : 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                uint8_t* pixel = rgba32 + (y * width + x) * 4;
                // Tens hold the source pixel and units the cell, so one byte tells where it came
                // from: x 2 in column 1 gives 21.
                pixel[0] = uint8_t(x * 10 + column);
                pixel[1] = uint8_t(y * 10 + row);
                pixel[2] = 7;
                pixel[3] = 255;
            }
        ++reads;
        return true;
    }
    bool failReads = false;
    int reads = 0;
};

class Screenshots : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Platform.factory = []() -> ScreenManager* { return TavroNew<SizedScreen>(kMemManager); };
        CreateScreenManager();
        g_ProjectionChanges = 0;
        g_CameraCalls.clear();
        g_ScreenWidth = 3;
        g_ScreenHeight = 2;
    }
    void TearDown() override
    {
        // The writer may still be busy with a file in m_Folder, which is destroyed with the
        // fixture right after this.
        WaitForScreenshotWriter();
        ReleaseScreenManager();
    }

    // The PNG's bytes, after the writer finished.
    std::vector<uint8_t> Written(const std::string& path)
    {
        // Reading earlier could find no file or half of one. A file that was never written gives
        // an empty vector, since a stream that did not open yields no bytes.
        WaitForScreenshotWriter();
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    OneCamera m_Cameras;
    RecordingPlatform m_Platform;
    PaintingDevice m_Device;
    // Declared after m_Device and so destroyed before it: the device is no longer current when it
    // goes away.
    ScopedCurrentGfxDevice m_Current{&m_Device};
    TemporaryFolder m_Folder;
};

// PNG stores its numbers with the highest byte first, so 0, 0, 0, 6 gives 6. The caller checks the
// size, as bytes at to at + 3 are read. The width lies at 16, behind 8 signature bytes, the
// chunk's length and its type; the height follows at 20.
uint32_t BigEndian(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
           bytes[at + 3];
}
} // namespace

TEST_F(Screenshots, TheSuperSizeIsClampedAndALaterRequestReplacesTheEarlierOne)
{
    struct Row
    {
        int32_t asked, kept;
    };
    for (const Row& row : {Row{-3, 0}, Row{0, 0}, Row{1, 1}, Row{16, 16}, Row{17, 16}, Row{1000, 16}})
    {
        // These requests are read back but not captured: the last of them is replaced by the two
        // below before CaptureScreenshot runs.
        RequestScreenshotAtPath("/tmp/a.png", row.asked);
        EXPECT_EQ(GetPendingScreenshotSuperSize(), row.kept) << row.asked;
    }
    // Inside the fixture's folder: a capture must never land in whatever
    // folder the test binary happens to run from.
    const std::string first = m_Folder / "first.png";
    const std::string second = m_Folder / "second.png";
    RequestScreenshotAtPath(first.c_str(), 0);
    RequestScreenshotAtPath(second.c_str(), 0);
    ASSERT_TRUE(IsScreenshotPending());
    EXPECT_EQ(std::string(GetPendingScreenshotPath()), second);
    CaptureScreenshot(m_Cameras);
    EXPECT_FALSE(IsScreenshotPending());
    // One read for two requests: the earlier one was dropped, not queued.
    EXPECT_EQ(m_Device.reads, 1);
    EXPECT_FALSE(Written(second).empty());
    EXPECT_TRUE(Written(first).empty());
}

TEST_F(Screenshots, ACaptureAtScreenSizeIsWrittenAsAnRGBPicture)
{
    const std::string path = m_Folder / "shot.png";
    RequestScreenshotAtPath(path.c_str(), 1);
    CaptureScreenshot(m_Cameras);
    const std::vector<uint8_t> bytes = Written(path);
    // Covers the highest index used below: byte 25 is the colour type, behind width, height and
    // bit depth.
    ASSERT_GT(bytes.size(), 26u);
    EXPECT_EQ(BigEndian(bytes, 16), 3u);
    EXPECT_EQ(BigEndian(bytes, 20), 2u);
    EXPECT_EQ(bytes[25], 2u); // RGB, no alpha
}

TEST_F(Screenshots, ASuperSizedCaptureScattersEachShiftedRenderIntoItsCellOfEveryPixel)
{
    // Set before the capture, because the device works out its cells during the reads.
    g_SuperSize = 2;
    const std::string path = m_Folder / "big.png";
    RequestScreenshotAtPath(path.c_str(), 2);
    CaptureScreenshot(m_Cameras);
    EXPECT_EQ(m_Device.reads, 4);
    EXPECT_EQ(g_ProjectionChanges, 4);
    // The camera's viewport is put back afterwards, which makes its projection implicit again.
    EXPECT_EQ(g_CameraCalls, (std::vector<std::string>{"viewport 77 1"}));
    const std::vector<uint8_t> bytes = Written(path);
    ASSERT_GT(bytes.size(), 26u);
    EXPECT_EQ(BigEndian(bytes, 16), 6u);
    EXPECT_EQ(BigEndian(bytes, 20), 4u);
    g_SuperSize = 1;

    PngDecoder decoder;
    decoder.SetMemorySource(bytes.data(), bytes.size());
    ASSERT_EQ(decoder.GetWidth(), 6);
    std::vector<uint8_t> pixels(6 * 4 * 4);
    ASSERT_TRUE(decoder.DecodeImage(pixels.data(), 6 * 4, true, kTexFormatRGBA32));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
        {
            // Output pixel (5, 3) comes from source pixel (2, 1) in cell (1, 1), so its first two
            // bytes are 21 and 11.
            const uint8_t* pixel = &pixels[size_t((y * 6 + x) * 4)];
            // Pixel (x, y) of render (j, i) lands on (x n + j, y n + i).
            EXPECT_EQ(pixel[0], (x / 2) * 10 + x % 2) << x << "," << y;
            EXPECT_EQ(pixel[1], (y / 2) * 10 + y % 2) << x << "," << y;
            EXPECT_EQ(pixel[2], 7);
        }
}

TEST_F(Screenshots, SubPixelShiftsMoveOrthographicTranslationsAndPerspectiveOffCentreTerms)
{
    Matrix4x4f ortho;
    ortho.SetIdentity();
    ShiftProjectionForSubPixel(ortho, true, 3, 0, 4, 100.0f, 50.0f);
    // Column 3 of 4 lies at 0.75, a quarter pixel past the centre; divided by half the width of
    // 100 that is -0.005. Row 0 lies half a pixel before the centre, hence the positive 0.5 / 25
    // below.
    EXPECT_FLOAT_EQ(ortho.Get(0, 3), -(0.75f - 0.5f) / 50.0f);
    EXPECT_FLOAT_EQ(ortho.Get(1, 3), 0.5f / 25.0f);
    EXPECT_FLOAT_EQ(ortho.Get(0, 2), 0.0f);
    Matrix4x4f perspective;
    perspective.SetIdentity();
    ShiftProjectionForSubPixel(perspective, false, 0, 1, 2, 100.0f, 50.0f);
    // The sign is opposite to the orthographic one: column 0 of 2 is half a pixel before the
    // centre and gives a negative term, since a perspective divide by -z turns it round. Row 1 of
    // 2 lies on the centre and gives 0.
    EXPECT_FLOAT_EQ(perspective.Get(0, 2), -0.5f / 50.0f);
    EXPECT_FLOAT_EQ(perspective.Get(1, 2), 0.0f);
    EXPECT_FLOAT_EQ(perspective.Get(0, 3), 0.0f);
}

TEST_F(Screenshots, AFailedReadOrAnImageTooBigToHoldIsReportedAndClearsTheRequest)
{
    m_Device.failReads = true;
    {
        ReportCapture log;
        RequestScreenshotAtPath((m_Folder / "none.png").c_str(), 0);
        CaptureScreenshot(m_Cameras);
        EXPECT_EQ(log.CountContaining("Failed to capture screen shot"), 1);
        EXPECT_FALSE(IsScreenshotPending());
    }
    m_Device.failReads = false;
    // At super size 16 each side would be 640000 pixels, over 1.6 million million bytes at 4 bytes
    // a pixel. The capture has to give up before the first read, so reads stays 0.
    g_ScreenWidth = 40000;
    g_ScreenHeight = 40000;
    {
        ReportCapture log;
        RequestScreenshotAtPath((m_Folder / "huge.png").c_str(), 16);
        CaptureScreenshot(m_Cameras);
        EXPECT_EQ(log.CountContaining("Failed to capture screen shot"), 1);
        EXPECT_EQ(m_Device.reads, 0);
    }
}

TEST_F(Screenshots, AFileThatCannotBeWrittenIsReportedByTheWriter)
{
    ReportCapture log;
    RequestScreenshotAtPath((m_Folder / "missing-folder/shot.png").c_str(), 0);
    CaptureScreenshot(m_Cameras);
    // The report comes from the writer and not from CaptureScreenshot, so it can be counted only
    // after this wait.
    WaitForScreenshotWriter();
    EXPECT_EQ(log.CountContaining("Failed to store screen shot"), 1);
}

namespace
{
// Notes the projection of the camera at every read-back: the projection the
// sub-pixel render was drawn with.
class ProjectionNotingDevice : public RecordingGfxDevice
{
public:
    bool CaptureScreenshot(int, int, int width, int height, uint8_t* rgba32) override
    {
        // The picture's content does not matter here, but the writer still encodes the buffer, so
        // it gets defined bytes.
        std::memset(rgba32, 0, size_t(width) * size_t(height) * 4);
        if (camera != nullptr)
            projections.push_back(camera->GetProjectionMatrix());
        return true;
    }
    Camera* camera = nullptr;
    std::vector<Matrix4x4f> projections;
};
} // namespace

// With no answers of a test's own, the registry's on-screen cameras are
// shifted for each sub-pixel render and given back their viewport and their
// implicit projection afterwards.
TEST_F(Screenshots, ASuperSizedCaptureShiftsTheRegisteredCamerasAndGivesThemBack)
{
    ProjectionNotingDevice device;
    // Takes the place of the fixture's painting device until the test ends.
    ScopedCurrentGfxDevice current{&device};
    GameObject* holder = CreateGameObject("capture camera", "Transform", nullptr);
    EngineString error;
    auto* camera = static_cast<Camera*>(AddComponentOfClass(*holder, Camera::kClassID, nullptr, error));
    ASSERT_NE(camera, nullptr) << error.c_str();
    camera->SetOrthographic(true);
    // Half the screen's width, so that a shift worked out from the whole screen would not match
    // the one expected from the camera's own pixel rectangle.
    const Rectf viewport(0.25f, 0.0f, 0.5f, 1.0f);
    camera->SetNormalizedViewportRect(viewport);
    const Matrix4x4f unshifted = camera->GetProjectionMatrix();
    const Rectf pixels = camera->GetPixelRect();
    device.camera = camera;

    const std::string path = m_Folder / "registered.png";
    RequestScreenshotAtPath(path.c_str(), 2);
    CaptureScreenshot();
    WaitForScreenshotWriter();

    ASSERT_EQ(device.projections.size(), 4u);
    for (int render = 0; render < 4; ++render)
    {
        Matrix4x4f expected = unshifted;
        // Renders go along a row first: render 1 is column 1 of row 0, render 2 is column 0 of row
        // 1.
        ShiftProjectionForSubPixel(expected, true, render % 2, render / 2, 2, pixels.width, pixels.height);
        SCOPED_TRACE(render);
        EXPECT_FLOAT_EQ(device.projections[size_t(render)].Get(0, 3), expected.Get(0, 3));
        EXPECT_FLOAT_EQ(device.projections[size_t(render)].Get(1, 3), expected.Get(1, 3));
    }
    // Fails if the shift did nothing, a case in which the comparisons in the loop would still
    // pass.
    EXPECT_NE(device.projections[0].Get(0, 3), device.projections[1].Get(0, 3));
    EXPECT_EQ(camera->GetNormalizedViewportRect().x, viewport.x);
    EXPECT_EQ(camera->GetNormalizedViewportRect().width, viewport.width);
    const Matrix4x4f after = camera->GetProjectionMatrix();
    EXPECT_FLOAT_EQ(after.Get(0, 3), unshifted.Get(0, 3));
    EXPECT_FLOAT_EQ(after.Get(1, 3), unshifted.Get(1, 3));
    DestroyGameObjectHierarchy(*holder);
}
