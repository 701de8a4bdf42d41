// A GUI style's background drawn on real OpenGL ES (Mesa llvmpipe through
// headless EGL) through the GUI texture material of the built-in resources:
// the texture shows inside the style's rect and the clip rect, and nothing
// outside.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/graphics/texture/TextureSettings.h"
#include "runtime/imgui/GUIClipState.h"
#include "runtime/imgui/GUIContent.h"
#include "runtime/imgui/GUIMaterials.h"
#include "runtime/imgui/GUIState.h"
#include "runtime/imgui/GUIStyleDrawing.h"
#include "runtime/persistence/persistentmanager/BuiltinResourceManager.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/scripting/GUIStyle.h"
#include "tests/support/LoadedObjects.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/gfx/LiveDevice.h"
#include "tools/databuilder/SampleDataBuilder.h"

namespace
{
// Side of the square target in pixels. Back buffer, projection, viewport and capture all use it,
// so one GUI unit is one pixel.
constexpr int kSize = 32;

const uint8_t* PixelAt(const std::vector<uint8_t>& pixels, int x, int y)
{
    // Rows are kSize pixels of four bytes: (16, 16) is byte (16 * 32 + 16) * 4 = 2112. The pointer
    // is valid only while the vector lives unchanged.
    return &pixels[size_t(y * kSize + x) * 4];
}
} // namespace

TEST(GUIDrawLive, AStyleBackgroundShowsInsideItsRectAndTheClipRectOnly)
{
    // Declared first and so destroyed last, after the clean-up at the end of the test has released
    // what was made on the device.
    LiveDevice live(SquareBackBuffer(kSize), true);
    ASSERT_LIVE(live);
    GfxDevice& device = *live.device;

    TemporaryFolder data;
    std::string error;
    ASSERT_TRUE(BuildSampleData(data.Path(), error)) << error;
    CreatePathNamePersistentManager();
    GetPersistentManager().SetPathRemap("library/tavro default resources",
                                        (data / "tavro default resources").c_str());
    InitializeBuiltinResources();
    CreateGUIStates();
    ASSERT_NE(GetGUITextureMaterial(), nullptr);

    Texture2D* background = static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID));
    ASSERT_TRUE(background->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, -1, 0));
    // One entry for each of the 4 x 4 texels.
    const std::vector<ColorRGBA> red(16, ColorRGBA(255, 0, 0, 255));
    ASSERT_TRUE(background->SetPixels32(0, red.data(), 16));
    background->Apply(false, false);
    GUIStyle style;
    style.m_Normal.m_Background.m_InstanceID = background->GetInstanceID();

    GUIState& state = *GetGUIStateForDisplay(0);
    state.clipState.BeginOnGUI(state.GetCurrentEvent());
    // GUI pixels onto the target, y down.
    Matrix4x4f projection;
    // Bottom is 32 and top is 0, which puts y = 0 at the upper edge as the GUI expects.
    projection.SetOrtho(0.0f, float(kSize), float(kSize), 0.0f, -1.0f, 100.0f);
    device.SetViewport(RectInt{0, 0, kSize, kSize});
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
    // Alpha is 0 too, so an alpha of 255 in the capture can only come from the draw.
    const float black[4] = {0, 0, 0, 0};
    device.Clear(kGfxClearAll, black, 1.0f, 0);

    DrawGUIStyle(style, state, Rectf(8.0f, 8.0f, 16.0f, 16.0f), GUIContent(), false, false, false, false);
    std::vector<uint8_t> pixels(kSize * kSize * 4);
    ASSERT_TRUE(device.CaptureScreenshot(0, 0, kSize, kSize, pixels.data()));
    // The rect covers 8 to 24 on both axes: (16, 16) and (9, 9) lie inside, (2, 2) and (28, 16)
    // outside. The points give the same answer if the captured rows run the other way, as row 9
    // becomes 22 and row 2 becomes 29.
    EXPECT_EQ(PixelAt(pixels, 16, 16)[0], 255);
    EXPECT_EQ(PixelAt(pixels, 16, 16)[3], 255);
    EXPECT_EQ(PixelAt(pixels, 9, 9)[0], 255);
    EXPECT_EQ(PixelAt(pixels, 2, 2)[0], 0);
    EXPECT_EQ(PixelAt(pixels, 28, 16)[0], 0);

    // A clip rect over the left half cuts the right half of the background away.
    device.Clear(kGfxClearAll, black, 1.0f, 0);
    SetGUIClipRect(Rectf(0.0f, 0.0f, 16.0f, float(kSize)));
    // The rect spans x from 8 to 24 and the clip ends at 16, so x = 10 stays red and x = 21 stays
    // black. The white colour leaves the texture's red as it is.
    DrawGUITextureClipped(Rectf(8.0f, 8.0f, 16.0f, 16.0f), background, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 0,
                          0, 0, 0);
    ASSERT_TRUE(device.CaptureScreenshot(0, 0, kSize, kSize, pixels.data()));
    EXPECT_EQ(PixelAt(pixels, 10, 16)[0], 255);
    EXPECT_EQ(PixelAt(pixels, 21, 16)[0], 0);

    state.clipState.EndOnGUI(state.GetCurrentEvent());
    DestroyGUIStates();
    // The materials are let go before the built-in resources they come from are unloaded, and the
    // persistent manager goes last.
    ReleaseGUIMaterials();
    DeleteObjectLocked(background);
    GetBuiltinResourceManager().UnloadAllResources();
    GetPersistentManager().IntegrateAllThreadedObjects();
    DeleteLoadedObjects();
    DestroyPersistentManager();
}
