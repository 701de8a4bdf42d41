// The bridge's texture copies on real engine textures: turns by quadrant,
// mirrors, scales with their rounding and degenerate factors, and the Base64
// and JSON forms with their damaged inputs.
#include <gtest/gtest.h>

#include <cmath>

#include "game/plugins/media/TextureUtility.h"
#include "game/plugins/platform/VectorUtility.h"
#include "game/plugins/web/WebRequest.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/rendering/Screen.h"
#include "managed/engine/rendering/Texture2D.h"
#include "runtime/bindings/scripting/ApplicationPlatform.h"
#include "runtime/scene/DelayedCallManager.h"
#include "tests/game/support/GameSceneTest.h"
#include "tests/support/ReportCapture.h"

namespace TextureUtilityTests
{
namespace
{
using game::TextureUtility;
using TavroEngine::Color32;
using TavroEngine::Texture2D;
using TavroEngine::Vector2;

// Each pixel's red and green channels give its column and row, so a copy's
// pixels tell where in the source they came from.
Texture2D* Numbered(int32_t width, int32_t height)
{
    // Column and row are stored in bytes, so they are unique up to 256 pixels a side and would
    // wrap beyond that. The alpha of 255 tells copied pixels from the transparent ones a turn may
    // leave.
    auto* texture = pravik::New<Texture2D>(width, height, TavroEngine::TextureFormat::RGBA32, false);
    auto* pixels = pravik::Array<Color32>::New(static_cast<uint32_t>(width * height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            pixels->Data()[y * width + x] = Color32(static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7, 255);
    texture->SetPixels32(pixels);
    texture->Apply();
    return texture;
}

// Reads by row, y * width + x, without a range check, and fetches all the pixels anew on every
// call, which suits the small textures used here.
Color32 At(Texture2D* texture, int32_t x, int32_t y)
{
    return texture->GetPixels32()->Data()[y * texture->get_width() + x];
}

bool Same(Color32 a, Color32 b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

class TextureCopies : public GameSceneTest
{
};

// (1, 0) turned by 90 degrees is (cos 90, sin 90) = (0, 1). The tolerances cover the rounding of
// sine and cosine in floats; a turn by 0 has to give back the exact input.
TEST(VectorUtility, RotatesCounterClockwiseByDegrees)
{
    Vector2 quarter = game::VectorUtility::Rotate(Vector2{1, 0}, 90);
    EXPECT_NEAR(quarter.x, 0, 1e-6);
    EXPECT_NEAR(quarter.y, 1, 1e-6);
    Vector2 half = game::VectorUtility::Rotate(Vector2{2, 1}, 180);
    EXPECT_NEAR(half.x, -2, 1e-5);
    EXPECT_NEAR(half.y, -1, 1e-5);
    Vector2 same = game::VectorUtility::Rotate(Vector2{3, -4}, 0);
    EXPECT_EQ(same.x, 3);
    EXPECT_EQ(same.y, -4);
}

TEST_F(TextureCopies, ATurnSwapsTheSidesByQuadrantOfTheAngleLessFortyFive)
{
    Texture2D* source = Numbered(6, 4);
    struct Case
    {
        float angle;
        int32_t width;
        int32_t height;
    };
    // Take 45 from the angle and count whole quarter turns, rounding down: an even count swaps the
    // sides and an odd one keeps them. 45 gives 0 and swaps, 135 gives 1 and keeps, 270 gives 2
    // and swaps, and -90 gives -135, so -2, and swaps. The pairs 44.9 and 45, and 134.9 and 135,
    // pin the two edges.
    const Case cases[] = {
        {0, 6, 4},   {44.9f, 6, 4}, {45, 4, 6},  {90, 4, 6},  {134.9f, 4, 6},
        {135, 6, 4}, {180, 6, 4},   {270, 4, 6}, {-90, 4, 6}, {360, 6, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.angle);
        Texture2D* turned = TextureUtility::Rotate(source, c.angle);
        ASSERT_NE(turned, nullptr);
        // A new texture is returned even for 0 and 360 degrees, where nothing moves.
        EXPECT_NE(turned, source);
        EXPECT_EQ(turned->get_width(), c.width);
        EXPECT_EQ(turned->get_height(), c.height);
        EXPECT_EQ(turned->get_format(), TavroEngine::TextureFormat::RGBA32);
    }
    EXPECT_EQ(source->get_width(), 6) << "the source is never changed";
}

TEST_F(TextureCopies, ATurnByNothingCopiesExactlyAndAQuarterTurnMovesThePicture)
{
    Texture2D* source = Numbered(5, 3);
    Texture2D* copy = TextureUtility::Rotate(source, 0);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_TRUE(Same(At(copy, x, y), At(source, x, y))) << x << "," << y;

    // 90 degrees: each result point samples the source centre plus the
    // offset turned counter-clockwise.
    Texture2D* turned = TextureUtility::Rotate(Numbered(4, 4), 90);
    int32_t matches = 0;
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c)
        {
            Color32 pixel = At(turned, c, r);
            // Points whose sample falls outside the source are transparent and have no source
            // position to compare.
            if (pixel.a == 0)
                continue;
            // The sampled column falls as the result row rises, the sampled
            // row rises with the result column.
            EXPECT_EQ(pixel.g, c) << r << "," << c;
            // The turned centre can land on either side of a pixel border, so two neighbouring
            // columns are accepted. Row 1, for example, may show source column 3 or 2.
            EXPECT_TRUE(pixel.r == 4 - r || pixel.r == 3 - r) << r << "," << c;
            ++matches;
        }
    // Keeps the loop from passing on an empty picture. Losing one whole row or column to the
    // border leaves 16 - 4 = 12 pixels.
    EXPECT_GE(matches, 12);

    // The corner lies (-4, -4) from the centre. Turned by 30 degrees, one of its coordinates
    // becomes -(4 x 0.5 + 4 x 0.866), about -5.46, past the edge at -4.
    Texture2D* slanted = TextureUtility::Rotate(Numbered(8, 8), 30);
    EXPECT_TRUE(Same(At(slanted, 0, 0), Color32(0, 0, 0, 0)))
        << "a corner outside the source is transparent black";
}

TEST_F(TextureCopies, MirrorsFlipRowsAndColumns)
{
    Texture2D* source = Numbered(3, 2);
    Texture2D* plain = TextureUtility::Mirror(source, false, false);
    Texture2D* both = TextureUtility::Mirror(source, true, true);
    // The first flag reverses the columns and the second the rows: in a 3 x 2 texture, column 0
    // comes from column 2 and row 0 from row 1.
    Texture2D* across = TextureUtility::Mirror(source, true, false);
    Texture2D* down = TextureUtility::Mirror(source, false, true);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
        {
            EXPECT_TRUE(Same(At(plain, x, y), At(source, x, y)));
            EXPECT_TRUE(Same(At(both, x, y), At(source, 2 - x, 1 - y)));
            EXPECT_TRUE(Same(At(across, x, y), At(source, 2 - x, y)));
            EXPECT_TRUE(Same(At(down, x, y), At(source, x, 1 - y)));
        }
    EXPECT_NE(plain, source);
    // Opened only now, so the report looked for must come from the next call and not from the four
    // mirrors above.
    ReportCapture reports;
    TextureUtility::Mirror(source, true, false);
    EXPECT_TRUE(reports.Contains("Mirrored texture: 3 x 2"));
}

TEST_F(TextureCopies, ScaleFactorsAndTheirRounding)
{
    Texture2D* square = Numbered(256, 256);
    // Unlike Rotate and Mirror, this can return the source itself, and factor 0 returns the
    // engine's shared black texture. A caller must not assume that the result is its own to change
    // or destroy.
    EXPECT_EQ(TextureUtility::Scale(square, 1.0f), square) << "factor 1 is the texture itself";
    EXPECT_EQ(TextureUtility::Scale(square, 0.0f), Texture2D::get_blackTexture());
    EXPECT_EQ(TextureUtility::Scale(square, -0.5f), nullptr) << "a negative factor gives none";
    Texture2D* half = TextureUtility::Scale(square, 0.5f);
    EXPECT_EQ(half->get_width(), 128);
    EXPECT_EQ(half->get_height(), 128);

    struct Case
    {
        int32_t side;
        float factor;
        int32_t scaled;
    };
    // The halves show the rule: 2.5 goes to 2, 3.5 to 4, and 4.5 to 4 in both of its cases.
    // Rounding halves up would give 3, 4 and 5.
    const Case cases[] = {{5, 0.5f, 2}, {7, 0.5f, 4}, {3, 1.5f, 4}, {9, 0.5f, 4}, {4, 2.0f, 8}};
    for (const Case& c : cases)
    {
        Texture2D* scaled = TextureUtility::Scale(Numbered(c.side, 2), c.factor);
        EXPECT_EQ(scaled->get_width(), c.scaled) << c.side << " x " << c.factor << " rounds half to even";
    }

    // Each result pixel is the source's bilinear sample at (j / (W - 1),
    // i / (H - 1)); a side of one pixel samples the centre instead of
    // dividing by zero.
    Texture2D* nine = Numbered(9, 9);
    // Compares red and green with the source's own bilinear sample, allowing one step of a byte
    // channel for rounding.
    auto expect = [nine](Texture2D* scaled, int32_t j, int32_t i, float u, float v)
    {
        TavroEngine::Color sample = nine->GetPixelBilinear(u, v);
        Color32 pixel = At(scaled, j, i);
        EXPECT_NEAR(pixel.r, sample.r * 255.0f, 1.0f) << j << "," << i;
        EXPECT_NEAR(pixel.g, sample.g * 255.0f, 1.0f) << j << "," << i;
    };
    Texture2D* third = TextureUtility::Scale(nine, 1.0f / 3.0f);
    ASSERT_EQ(third->get_width(), 3);
    // The result is 3 pixels wide, so the middle one samples at 1 / (3 - 1) = 0.5, while row 0
    // samples at 0.
    expect(third, 1, 1, 0.5f, 0.5f);
    expect(third, 1, 0, 0.5f, 0.0f);
    // 9 x 0.1 = 0.9 rounds to 1, which makes W - 1 zero and brings in the centre rule. Red above 0
    // confirms that the sample did not come from column 0.
    Texture2D* single = TextureUtility::Scale(nine, 0.1f);
    ASSERT_EQ(single->get_width(), 1);
    ASSERT_EQ(single->get_height(), 1);
    expect(single, 0, 0, 0.5f, 0.5f);
    EXPECT_GT(At(single, 0, 0).r, 0);
}

TEST_F(TextureCopies, TheJsonFormRoundTripsAndDamagedFormsGiveNone)
{
    Texture2D* source = Numbered(12, 6);
    System::String* json = TextureUtility::ToJSON(source, true);
    EXPECT_TRUE(json->ToUtf8().starts_with("{\"width\":12,\"height\":6,\"image\":\"")) << json->ToUtf8();
    Texture2D* back = TextureUtility::CreateFromJSON(json);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->get_width(), 12);
    EXPECT_EQ(back->get_height(), 6);
    EXPECT_TRUE(Same(At(back, 5, 3), At(source, 5, 3))) << "PNG keeps the pixels";

    // The size of 1 x 1 passed in does not limit the result, which takes its size from the decoded
    // image.
    Texture2D* jpeg = TextureUtility::CreateFromBase64(TextureUtility::ToBase64(source, false), 1, 1);
    ASSERT_NE(jpeg, nullptr);
    EXPECT_EQ(jpeg->get_width(), 12) << "the decoded image's own size";

    // A list and a null text give none without a report about a texture, whereas the damaged
    // objects below must each leave at least one.
    ReportCapture quiet;
    EXPECT_EQ(TextureUtility::CreateFromJSON(System::String::New("[1,2]")), nullptr);
    EXPECT_EQ(TextureUtility::CreateFromJSON(nullptr), nullptr);
    EXPECT_EQ(quiet.CountContaining("texture"), 0);

    // In order: no image at all, a width given as text, an image with a character outside the
    // Base64 alphabet, and one of valid characters that does not decode to a picture.
    const char* damaged[] = {
        R"({"width":2,"height":2})",
        R"({"width":"2","height":2,"image":"AAAA"})",
        R"({"width":2,"height":2,"image":"not*base64"})",
        R"({"width":2,"height":2,"image":"AAAAAAAA"})",
    };
    for (const char* text : damaged)
    {
        ReportCapture reports;
        EXPECT_EQ(TextureUtility::CreateFromJSON(System::String::New(text)), nullptr) << text;
        EXPECT_GE(reports.CountContaining("texture"), 1) << text;
    }
}

// The screen the engine's application natives report.
class SmallScreen final : public IApplicationPlatform
{
public:
    // Remembers the platform in place and puts it back on destruction, so the small screen lasts
    // only as long as the test's local variable.
    SmallScreen() : m_Previous(&GetApplicationPlatform()) { SetApplicationPlatform(this); }
    ~SmallScreen() override { SetApplicationPlatform(m_Previous); }
    int32_t GetScreenWidth() override { return 48; }
    int32_t GetScreenHeight() override { return 32; }

private:
    IApplicationPlatform* m_Previous;
};

TEST_F(TextureCopies, AScreenshotIsReadOnceTheFrameIsDrawn)
{
    SmallScreen screen;
    auto* runner = MakeGameObject("runner")->AddComponent<game::WebRequestRunner>();
    int32_t calls = 0;
    Texture2D* shot = nullptr;
    // The callback writes to the test's locals by reference, so the routine has to finish while
    // they are in scope; it does so at the first end of frame below.
    runner->StartCoroutine(TextureUtility::TakeScreenshot(pravik::NewDelegate<game::ScreenshotCompletion>(
        [&](Texture2D* texture)
        {
            ++calls;
            shot = texture;
        })));
    // Runs the calls due after the update, a phase too early for the screenshot, which waits for
    // the end of the frame.
    m_Calls->Update(kDelayedCallAfterUpdate);
    EXPECT_EQ(calls, 0) << "the frame is not drawn yet";
    m_Calls->Update(kDelayedCallEndOfFrame);
    ASSERT_EQ(calls, 1);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->get_width(), 48);
    EXPECT_EQ(shot->get_height(), 32);
    EXPECT_EQ(shot->get_format(), TavroEngine::TextureFormat::RGBA32);
    // A second end of frame finds nothing left to run, so the count stays at 1.
    m_Calls->Update(kDelayedCallEndOfFrame);
    EXPECT_EQ(calls, 1) << "one screenshot per routine";

    // Without a callback the routine still ends.
    runner->StartCoroutine(TextureUtility::TakeScreenshot(nullptr));
    m_Calls->Update(kDelayedCallEndOfFrame);
}

} // namespace
} // namespace TextureUtilityTests
