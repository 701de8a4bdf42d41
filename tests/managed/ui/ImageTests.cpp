// Images on a real canvas: the plain quad with and without kept aspect, the
// nine slices, the linear and swept fills with their radial cuts, the setter
// rules, the after-load repairs, the layout sizes, the native size and the
// alpha hit test's early answers.
#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/RectTransform.h"
#include "managed/engine/rendering/Canvas.h"
#include "managed/engine/rendering/Sprite.h"
#include "managed/engine/rendering/Texture2D.h"
#include "managed/ui/effects/MeshEffects.h"
#include "managed/ui/graphics/RawImage.h"
#include "managed/ui/graphics/UIImage.h"
#include "managed/ui/graphics/VertexHelper.h"
#include "managed/ui/rebuild/CanvasRebuildRegistry.h"
#include "platform/pravik/Reflection.h"
#include "runtime/graphics/sprites/Sprite.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasBatchData.h"
#include "runtime/ui/CanvasManager.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace ImageTests
{
namespace
{
using TavroEngine::Canvas;
using TavroEngine::GameObject;
using TavroEngine::Object;
using TavroEngine::Rect;
using TavroEngine::RectTransform;
using TavroEngine::Sprite;
using TavroEngine::Texture2D;
using TavroEngine::Vector2;
using TavroEngine::Vector3;
using TavroEngine::UI::ImageDrawMode;
using TavroEngine::UI::ImageFillKind;
using TavroEngine::UI::RawImage;
using TavroEngine::UI::UIImage;
using TavroEngine::UI::VertexHelper;

// Holds positions and texture coordinates alike, so ExpectPoints can compare both.
struct Point
{
    float x, y;
};

class Images : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        GraphicsCapabilities& caps = m_Caps.Get();
        caps.npotSupport = 2;
        caps.maxTextureSize = 4096;
        caps.gles.glesLevel = 2;
        m_Device = new RecordingGfxDevice();
        m_Current = new ScopedCurrentGfxDevice(m_Device);
        // Made after the device has become current, since the canvas and the images on it are
        // drawn through that device. The canvas's object is the first entry in m_Made and so the
        // last to be destroyed.
        m_Canvas = MakeRect("canvas", nullptr)->AddComponent<Canvas>();
        static_cast<::UI::Canvas*>(FindLiveObjectByInstanceID(m_Canvas->GetInstanceID()))->SetRenderMode(0);
        // One builder shared by the whole test. Positions fills it, Uvs reads it, and the effect
        // tests change it in place.
        m_Vertices = pravik::New<VertexHelper>();
    }
    void TearDown() override
    {
        // Backwards, so an image goes before the canvas that holds it and a sprite before the
        // texture it was cut from. The device stays current until all of them are gone.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (Object::op_Implicit(*it))
                Object::DestroyImmediate(*it);
        m_Made.clear();
        delete m_Current;
        delete m_Device;
        SceneTest::TearDown();
    }
    GameObject* MakeRect(const char* name, GameObject* parent)
    {
        auto* types = pravik::Array<System::Type*>::New(1);
        types->Data()[0] = pravik::Typeof<RectTransform>();
        auto* made = pravik::New<GameObject>(System::String::New(name), types);
        if (parent != nullptr)
            made->get_transform()->SetParent(parent->get_transform(), false);
        m_Made.push_back(made);
        return made;
    }
    // A width x height image, pivot centred, on the canvas.
    UIImage* MakeImage(float width, float height)
    {
        GameObject* owner = MakeRect("image", m_Canvas->get_gameObject());
        auto* rect = pravik::As<RectTransform>(owner->get_transform());
        // With both anchors on the centre, the size delta is the full size. A 100 x 100 image then
        // spans -50 to 50 on both axes, which the expected points in the tests rely on.
        rect->set_anchorMin(Vector2(0.5f, 0.5f));
        rect->set_anchorMax(Vector2(0.5f, 0.5f));
        rect->set_sizeDelta(Vector2(width, height));
        return owner->AddComponent<UIImage>();
    }
    // A sprite over the whole of a texture, no padding.
    Sprite* MakeSprite(float width, float height, float pixelsPerUnit = 100.0f)
    {
        auto* texture = pravik::New<Texture2D>(int32_t(width), int32_t(height));
        // The texture is listed before its sprite, so TearDown destroys the sprite first.
        m_Made.push_back(texture);
        Sprite* sprite =
            Sprite::Create(texture, Rect(0, 0, width, height), Vector2(0.5f, 0.5f), pixelsPerUnit);
        m_Made.push_back(sprite);
        return sprite;
    }
    // The same, with a border (left, bottom, right, top) in pixels.
    Sprite* MakeBorderedSprite(float size, Vector4f border)
    {
        Sprite* sprite = MakeSprite(size, size);
        // The native sprite is filled again in place, now with a border. The managed object
        // returned to the caller keeps its instance ID and so sees the new contents.
        auto* native = static_cast<::Sprite*>(FindLiveObjectByInstanceID(sprite->GetInstanceID()));
        auto* texture =
            static_cast<::Texture2D*>(FindLiveObjectByInstanceID(sprite->get_texture()->GetInstanceID()));
        native->CreateFromTexture(texture, Rectf(0, 0, size, size), Vector2f(0.5f, 0.5f), 100.0f, 0, 0,
                                  border, false, nullptr);
        native->OnLoaded(0);
        return sprite;
    }
    std::vector<Point> Positions(UIImage* image)
    {
        // Builds the geometry directly, with no canvas update. Each call replaces what the builder
        // held, so results from two calls never mix. The points are in the image's own space,
        // about its pivot.
        image->PopulateGeometry(m_Vertices);
        std::vector<Point> out;
        for (int32_t i = 0; i < m_Vertices->get_vertexCount(); ++i)
        {
            const Vector3 p = m_Vertices->m_Positions->get_Item(i);
            out.push_back({p.x, p.y});
        }
        return out;
    }
    // Reads what the builder holds at the moment, so it belongs after a call to Positions or
    // PopulateGeometry and describes that geometry.
    std::vector<Point> Uvs()
    {
        std::vector<Point> out;
        for (int32_t i = 0; i < m_Vertices->get_vertexCount(); ++i)
        {
            const Vector2 p = m_Vertices->m_TexCoord0->get_Item(i);
            out.push_back({p.x, p.y});
        }
        return out;
    }
    static void ExpectPoints(const std::vector<Point>& actual, const std::vector<Point>& expected)
    {
        // A wrong count ends this helper before it can index past the shorter list. It does not
        // end the calling test, which goes on to its next check.
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_NEAR(actual[i].x, expected[i].x, 1e-4f) << "point " << i;
            EXPECT_NEAR(actual[i].y, expected[i].y, 1e-4f) << "point " << i;
        }
    }
    // The frame's canvas hooks up to the update; the jobs waited for.
    static void CanvasUpdate()
    {
        ::UI::UpdateCanvasRectTransforms();
        ::UI::PlaceCameraCanvases();
        ::UI::UpdateCanvases();
        // Without a manager there is nothing to wait for. The wait lets a test read the finished
        // batches straight after this call.
        if (::UI::CanvasManager* manager = ::UI::GetCanvasManagerPtr())
            for (::UI::Canvas* canvas : manager->GetCanvases())
                ::UI::WaitForCanvasJobs(*canvas);
    }

    std::vector<Object*> m_Made;
    ScopedGraphicsCaps m_Caps;
    RecordingGfxDevice* m_Device = nullptr;
    ScopedCurrentGfxDevice* m_Current = nullptr;
    Canvas* m_Canvas = nullptr;
    VertexHelper* m_Vertices = nullptr;
};

TEST_F(Images, ASweepOfAThirdFillsOneQuarterAndCutsTheNext)
{
    UIImage* image = MakeImage(100.0f, 100.0f);
    image->set_mainSprite(MakeSprite(100.0f, 100.0f));
    image->set_drawMode(ImageDrawMode::Filled);
    // Of the four quarters, 0.3 x 4 = 1.2 are covered: the bottom left one whole and 0.2 of the
    // top left one. A fifth of 90 degrees is 18, and 50 x tan 18° = 16.246, the height at which
    // the cut meets the left edge. The corner that falls away lands on the same point, so the
    // second quad repeats it.
    image->set_fillFraction(0.3f);
    ExpectPoints(
        Positions(image),
        {{-50, -50}, {-50, 0}, {0, 0}, {0, -50}, {-50, 0}, {-50, 16.24599f}, {-50, 16.24599f}, {0, 0}});
    // Two quads of two triangles each. The collapsed triangle in the cut quad is kept and counts
    // too.
    EXPECT_EQ(m_Vertices->get_indexCount(), 12);
    const std::vector<Point> uvs = Uvs();
    // Skips the whole quarter and checks the cut one. The texture is cut in step with the
    // position: 0.5 + 16.246 / 100 = 0.66246.
    ExpectPoints({uvs.begin() + 4, uvs.end()}, {{0, 0.5f}, {0, 0.66246f}, {0, 0.66246f}, {0.5f, 0.5f}});

    CanvasUpdate();
    ::UI::CanvasBatchData& batches =
        static_cast<::UI::Canvas*>(FindLiveObjectByInstanceID(m_Canvas->GetInstanceID()))->GetBatchData();
    ASSERT_EQ(batches.batches.size(), 1u);
    ASSERT_EQ(batches.batches[0].subBatchCount, 1u);
    // The same 12 indices have to arrive in the canvas's batch, so the fill holds for what is
    // drawn and not only for the builder.
    EXPECT_EQ(batches.subBatches[batches.batches[0].firstSubBatch].range.indexCount, 12u);

    // So small a fraction gives no vertices at all, not a sliver.
    image->set_fillFraction(0.0005f);
    EXPECT_TRUE(Positions(image).empty());
    // The setter clamps to the range 0 to 1. At exactly 1 the sweep is skipped and the image is
    // one plain quad of four vertices, not four quarters.
    image->set_fillFraction(1.5f);
    EXPECT_EQ(image->get_fillFraction(), 1.0f);
    ExpectPoints(Positions(image), {{-50, -50}, {-50, 50}, {50, 50}, {50, -50}});
    image->set_fillFraction(-1.0f);
    EXPECT_EQ(image->get_fillFraction(), 0.0f);
}

TEST_F(Images, FillsAlongAnAxisAndSweepsOfHalfAndQuarter)
{
    UIImage* image = MakeImage(100.0f, 100.0f);
    image->set_mainSprite(MakeSprite(100.0f, 100.0f));
    image->set_drawMode(ImageDrawMode::Filled);
    image->set_fillFraction(0.25f);
    image->set_fillKind(ImageFillKind::LinearX);
    // A quarter of 100 is 25, so the fill from the left ends at -50 + 25 = -25. Starting from the
    // other edge it covers 25 to 50, and the texture coordinates are cut to match, from 0.75 to 1.
    ExpectPoints(Positions(image), {{-50, -50}, {-50, 50}, {-25, 50}, {-25, -50}});
    image->set_fillStart(1);
    ExpectPoints(Positions(image), {{25, -50}, {25, 50}, {50, 50}, {50, -50}});
    ExpectPoints(Uvs(), {{0.75f, 0}, {0.75f, 1}, {1, 1}, {1, 0}});
    image->set_fillKind(ImageFillKind::LinearY);
    EXPECT_EQ(image->get_fillStart(), 0) << "a new kind starts again from its first edge";
    ExpectPoints(Positions(image), {{-50, -50}, {-50, -25}, {50, -25}, {50, -50}});
    image->set_fillStart(1);
    // Setting the kind it already has must not reset anything, or the start chosen in the line
    // above would be lost.
    image->set_fillKind(ImageFillKind::LinearY);
    EXPECT_EQ(image->get_fillStart(), 1) << "the same kind keeps its start";

    // A quarter sweep of half about the bottom-left corner: the diagonal.
    image->set_fillKind(ImageFillKind::Sweep90);
    image->set_fillFraction(0.5f);
    // At 45 degrees the cut runs through the far corner. The bottom right corner collapses onto
    // it, which is why (50, 50) appears twice and only the upper left triangle has any area.
    ExpectPoints(Positions(image), {{-50, -50}, {-50, 50}, {50, 50}, {50, 50}});
    // A half sweep of half: the left half, whole.
    image->set_fillKind(ImageFillKind::Sweep180);
    image->set_fillFraction(0.5f);
    // The sweep is made of two halves, and 0.5 x 2 = 1 covers the first one fully. The second gets
    // nothing and adds no vertices, so there are four points and not eight.
    ExpectPoints(Positions(image), {{-50, -50}, {-50, 50}, {0, 50}, {0, -50}});
    // Exactly full with a sweep kind: the plain quad.
    image->set_fillFraction(1.0f);
    ExpectPoints(Positions(image), {{-50, -50}, {-50, 50}, {50, 50}, {50, -50}});
}

TEST_F(Images, PlainQuadsKeepTheSpriteAspectAboutThePivot)
{
    UIImage* image = MakeImage(100.0f, 100.0f);
    image->set_mainSprite(MakeSprite(200.0f, 100.0f));
    ExpectPoints(Positions(image), {{-50, -50}, {-50, 50}, {50, 50}, {50, -50}});
    ExpectPoints(Uvs(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    image->set_keepAspect(true);
    // The sprite is twice as wide as it is high. In a square of 100 the width stays and the height
    // becomes 50, shared evenly about the centred pivot: -25 to 25.
    ExpectPoints(Positions(image), {{-50, -25}, {-50, 25}, {50, 25}, {50, -25}});

    // Nine slices need a border; without one the image draws plain.
    image->set_drawMode(ImageDrawMode::NineSlice);
    // Keeping the aspect is still switched on here, but it has no effect in this mode, so the quad
    // fills the whole rect again.
    ExpectPoints(Positions(image), {{-50, -50}, {-50, 50}, {50, 50}, {50, -50}});

    // An unknown mode draws nothing; no sprite draws the plain rect.
    image->set_drawMode(static_cast<ImageDrawMode>(9));
    EXPECT_TRUE(Positions(image).empty());
    image->set_mainSprite(nullptr);
    // The unknown mode is still set. Without a sprite the mode is not looked at, so the four
    // corners of the rect come back.
    EXPECT_EQ(Positions(image).size(), 4u);
}

TEST_F(Images, NineSlicesGoColumnByColumnAndNarrowBordersShrinkOnTheirAxis)
{
    UIImage* image = MakeImage(100.0f, 100.0f);
    image->set_mainSprite(MakeBorderedSprite(100.0f, Vector4f(10.0f, 20.0f, 30.0f, 40.0f)));
    image->set_drawMode(ImageDrawMode::NineSlice);
    ASSERT_TRUE(image->get_hasSpriteBorder());
    std::vector<Point> positions = Positions(image);
    // Nine quads of four vertices, and 9 x 6 = 54 indices. Vertices are not shared between
    // neighbouring slices.
    ASSERT_EQ(positions.size(), 36u);
    EXPECT_EQ(m_Vertices->get_indexCount(), 54);
    // Column 0: bottom-left corner, left edge, top-left corner.
    ExpectPoints({positions.begin(), positions.begin() + 12}, {{-50, -50},
                                                               {-50, -30},
                                                               {-40, -30},
                                                               {-40, -50},
                                                               {-50, -30},
                                                               {-50, 10},
                                                               {-40, 10},
                                                               {-40, -30},
                                                               {-50, 10},
                                                               {-50, 50},
                                                               {-40, 50},
                                                               {-40, 10}});
    const std::vector<Point> uvs = Uvs();
    // Point 2 is the inner corner of the bottom left slice, 10 and 20 pixels into a sprite of 100.
    EXPECT_NEAR(uvs[2].x, 0.1f, 1e-5f);
    EXPECT_NEAR(uvs[2].y, 0.2f, 1e-5f);
    // With a border set, the preferred size is what the borders need: 10 + 30 across and 20 + 40
    // upwards. The sprite's own 100 pixels do not count.
    EXPECT_FLOAT_EQ(image->PreferredWidth(), 40.0f) << "the border's width";
    EXPECT_FLOAT_EQ(image->PreferredHeight(), 60.0f);

    image->set_drawCentre(false);
    // Without the centre one quad of the nine is missing, so 36 - 4 vertices remain.
    EXPECT_EQ(Positions(image).size(), 32u);

    // 20 wide against 40 of border across: both sides shrink by half; the
    // height keeps its borders.
    pravik::As<RectTransform>(image->get_transform())->set_sizeDelta(Vector2(20.0f, 100.0f));
    positions = Positions(image);
    // The scale is 20 / 40 = 0.5, which makes the left border 5 and the right one 15. They meet at
    // -5, seen here from the left and in the last check from the right. Upwards, 60 of border fits
    // into 100, so the bottom border keeps its 20.
    EXPECT_FLOAT_EQ(positions[2].x, -10.0f + 5.0f);
    EXPECT_FLOAT_EQ(positions[1].y, -50.0f + 20.0f);
    EXPECT_FLOAT_EQ(positions[positions.size() - 4].x, 10.0f - 15.0f)
        << "the last quad starts at the right border";
}

TEST_F(Images, TilesRepeatAndClipAtTheEdgeAndStayUnderTheVertexLimit)
{
    UIImage* image = MakeImage(250.0f, 100.0f);
    image->set_mainSprite(MakeSprite(100.0f, 100.0f));
    image->set_drawMode(ImageDrawMode::Tiled);
    std::vector<Point> positions = Positions(image);
    // 250 / 100 is two and a half tiles, so a third quad covers the rest. It starts at -125 + 200
    // = 75 and ends at the rect's edge, 125, with half of the texture.
    ASSERT_EQ(positions.size(), 12u) << "three tiles, no edges without a border";
    EXPECT_FLOAT_EQ(positions[8].x, 75.0f);
    EXPECT_FLOAT_EQ(positions[10].x, 125.0f);
    EXPECT_FLOAT_EQ(Uvs()[10].x, 0.5f) << "the last tile is cut";
    image->set_drawCentre(false);
    // Without a border there is nothing but the centre to draw, so leaving it out gives no
    // vertices at all.
    EXPECT_TRUE(Positions(image).empty());
    image->set_drawCentre(true);

    // A tile of a fifth of a pixel over a wide area: capped, not endless.
    auto* rect = pravik::As<RectTransform>(image->get_transform());
    rect->set_sizeDelta(Vector2(10000.0f, 10000.0f));
    // The centre of this sprite is 100 - 99.8 = 0.2 wide. Repeating it at that size would take
    // about 49,500 columns by 100 rows, so the image has to settle for fewer tiles. The check for
    // more than 4 vertices makes sure it still draws something other than a single quad.
    image->set_mainSprite(MakeBorderedSprite(100.0f, Vector4f(49.9f, 0.0f, 49.9f, 0.0f)));
    positions = Positions(image);
    EXPECT_GT(positions.size(), 4u);
    EXPECT_LE(m_Vertices->get_vertexCount(), VertexHelper::kMaxVertexCount);

    // Borders wider than the sprite: one tile across the centre.
    rect->set_sizeDelta(Vector2(300.0f, 100.0f));
    // The borders add up to 120 on a sprite of 100, so the tile width left for the centre would be
    // negative and cannot be used to count columns.
    image->set_mainSprite(MakeBorderedSprite(100.0f, Vector4f(60.0f, 0.0f, 60.0f, 0.0f)));
    positions = Positions(image);
    // The top and bottom borders are 0 high here, yet their edge and corner quads are still
    // emitted and belong to the count.
    EXPECT_EQ(positions.size(), (1u + 2u + 2u + 4u) * 4u) << "one centre tile, its edges and the corners";
}

TEST_F(Images, LayoutSizesNativeSizeAndAfterLoadRepairs)
{
    UIImage* image = MakeImage(10.0f, 10.0f);
    EXPECT_EQ(image->PreferredWidth(), 0.0f);
    image->set_mainSprite(MakeSprite(200.0f, 100.0f));
    EXPECT_FLOAT_EQ(image->PreferredWidth(), 200.0f);
    EXPECT_FLOAT_EQ(image->PreferredHeight(), 100.0f);
    EXPECT_EQ(image->FlexibleWidth(), -1.0f);
    EXPECT_EQ(image->MinimumHeight(), 0.0f);
    // Also brings the anchors together. Only then is the size delta the size itself, which the
    // checks below read as 200 x 100.
    image->FitToContent();
    auto* rect = pravik::As<RectTransform>(image->get_transform());
    EXPECT_FLOAT_EQ(rect->get_sizeDelta().x, 200.0f);
    EXPECT_FLOAT_EQ(rect->get_sizeDelta().y, 100.0f);
    EXPECT_FLOAT_EQ(rect->get_anchorMax().x, rect->get_anchorMin().x);

    // A swapped sprite is shown, but the ratio stays the main sprite's.
    image->set_swapSprite(MakeSprite(50.0f, 50.0f, 50.0f));
    EXPECT_FLOAT_EQ(image->PreferredWidth(), 50.0f);
    EXPECT_FLOAT_EQ(image->get_spritePixelRatio(), 1.0f);

    // The start and the fraction as loaded, each beside the value expected after the repair.
    struct Case
    {
        ImageFillKind kind;
        int32_t start, repaired;
        float fraction, clamped;
    };
    // The linear kinds have two starts, 0 and 1, and the sweeps tested here accept up to 3. A
    // start out of range goes back to 0 and not to the nearest valid one: 2 on LinearX and 4 on
    // Sweep180 both give 0. The fraction is clamped, so 2 becomes 1 and -1 becomes 0.
    const Case cases[] = {
        {ImageFillKind::Sweep360, -1, 0, 2.0f, 1.0f}, {ImageFillKind::LinearX, 2, 0, -1.0f, 0.0f},
        {ImageFillKind::LinearY, 1, 1, 0.5f, 0.5f},   {ImageFillKind::Sweep90, 3, 3, 0.5f, 0.5f},
        {ImageFillKind::Sweep180, 4, 0, 0.5f, 0.5f},
    };
    for (const Case& c : cases)
    {
        // Written to the fields, as loading does. The setters would get in the way: a new kind
        // resets the start, and the fraction is clamped before the repair could see it.
        image->m_FillKind = c.kind;
        image->m_FillStart = c.start;
        image->m_FillFraction = c.fraction;
        image->OnAfterDeserialize();
        EXPECT_EQ(image->get_fillStart(), c.repaired) << "kind " << int(c.kind) << " start " << c.start;
        EXPECT_EQ(image->get_fillFraction(), c.clamped);
    }

    // Without a threshold below 1 every point is a hit.
    EXPECT_TRUE(image->IsHitLocationValid(Vector2(10000.0f, 10000.0f), nullptr));
    image->set_hitAlphaMinimum(0.5f);
    // The swapped sprite from above is still in place. The alpha test looks at the main sprite, so
    // with that gone the threshold is never applied.
    image->set_mainSprite(nullptr);
    EXPECT_TRUE(image->IsHitLocationValid(Vector2(0.0f, 0.0f), nullptr)) << "only a swapped sprite: a hit";
}

// The alpha test samples the sprite under the point: a clear left half and
// an opaque right half, sampled well inside each. A texture that cannot be read answers a hit and says
// why; so does a sprite with an empty texture rect.
TEST_F(Images, TheAlphaTestSamplesTheSpriteAndLetsAnUnreadableTextureHit)
{
    UIImage* image = MakeImage(100.0f, 100.0f);
    Sprite* sprite = MakeSprite(8.0f, 8.0f);
    auto* texture = pravik::As<Texture2D>(sprite->get_texture());
    auto* pixels = pravik::Array<TavroEngine::Color>::New(64);
    // The sprite is 8 x 8, and i % 8 is the column: 0 to 3 are clear, 4 to 7 opaque, the same in
    // each row.
    for (int32_t i = 0; i < 64; ++i)
        pixels->Data()[i] = TavroEngine::Color(1.0f, 1.0f, 1.0f, i % 8 < 4 ? 0.0f : 1.0f);
    texture->SetPixels(pixels);
    // The second argument is false so that the pixels stay readable for the hit test. Passing true
    // further down takes that away.
    texture->Apply(false, false);
    image->set_mainSprite(sprite);
    image->set_hitAlphaMinimum(0.5f);
    auto* corners = pravik::Array<Vector3>::New(4);
    pravik::As<RectTransform>(image->get_transform())->GetWorldCorners(corners);
    // Opposite corners, bottom left and top right, so the helper below can turn a fraction of the
    // image into a point on it. With no camera given, that point is used as it stands.
    const Vector3 low = corners->Data()[0], high = corners->Data()[2];
    auto at = [&](float x, float y)
    { return Vector2(low.x + (high.x - low.x) * x, low.y + (high.y - low.y) * y); };
    // 0.125 of 8 columns is 1, among the clear ones, and 0.8125 gives 6.5, among the opaque ones.
    // Both are far enough from the border at column 4 that blending with neighbours cannot change
    // the answer.
    EXPECT_FALSE(image->IsHitLocationValid(at(0.125f, 0.5f), nullptr)) << "over the clear half";
    EXPECT_TRUE(image->IsHitLocationValid(at(0.8125f, 0.5f), nullptr)) << "over the opaque half";
    image->set_hitAlphaMinimum(0.0f);
    EXPECT_TRUE(image->IsHitLocationValid(at(0.125f, 0.5f), nullptr)) << "any alpha reaches 0";

    // Raised again because at 0 any point would hit. The clear point missed at this threshold
    // before, so a hit now can come only from the texture no longer being readable.
    image->set_hitAlphaMinimum(0.5f);
    texture->Apply(false, true);
    {
        ReportCapture reports;
        EXPECT_TRUE(image->IsHitLocationValid(at(0.125f, 0.5f), nullptr));
        EXPECT_TRUE(reports.Contains("cannot be read for its hit test")) << reports.Console();
    }
    Sprite* empty = Sprite::Create(texture, Rect(0, 0, 0, 0), Vector2(0.5f, 0.5f), 100.0f);
    // Creating a sprite from an empty rect may give null, so this part runs only when there is a
    // sprite to test.
    if (empty != nullptr)
    {
        m_Made.push_back(empty);
        image->set_mainSprite(empty);
        ReportCapture reports;
        EXPECT_TRUE(image->IsHitLocationValid(at(0.125f, 0.5f), nullptr)) << "an empty texture rect";
        // The texture is still unreadable, but nothing is reported. The empty rect is therefore
        // answered before the texture is sampled.
        EXPECT_EQ(reports.CountContaining("hit test"), 0);
    }
}

TEST_F(Images, ARawImageMapsItsUvRectOntoOneQuadAndSizesToItsTexture)
{
    GameObject* owner = MakeRect("raw", m_Canvas->get_gameObject());
    auto* rect = pravik::As<RectTransform>(owner->get_transform());
    rect->set_anchorMin(Vector2(0.5f, 0.5f));
    rect->set_anchorMax(Vector2(0.5f, 0.5f));
    rect->set_sizeDelta(Vector2(100.0f, 100.0f));
    RawImage* raw = owner->AddComponent<RawImage>();
    // No texture: the white texture when there is one, else nothing.
    raw->PopulateGeometry(m_Vertices);
    // Whether there is a white texture depends on the environment, so the expected count follows
    // from what the image itself reports as its texture.
    EXPECT_EQ(m_Vertices->get_vertexCount(), Object::op_Implicit(raw->get_primaryTexture()) ? 4 : 0);

    auto* texture = pravik::New<Texture2D>(256, 128);
    m_Made.push_back(texture);
    raw->set_texture(texture);
    // The negative width mirrors the texture: across it runs from 0.5 to 0.5 - 0.5 = 0. The quad's
    // positions do not change, as the first corner shows.
    raw->set_textureRect(Rect(0.5f, 0.0f, -0.5f, 1.0f));
    raw->PopulateGeometry(m_Vertices);
    ExpectPoints(Uvs(), {{0.5f, 0}, {0.5f, 1}, {0, 1}, {0, 0}});
    const Vector3 first = m_Vertices->m_Positions->get_Item(0);
    EXPECT_FLOAT_EQ(first.x, -50.0f);
    EXPECT_FLOAT_EQ(first.y, -50.0f);

    raw->set_textureRect(Rect(0.0f, 0.0f, 0.5f, 1.0f));
    // The size is the texture's size times the part shown: 256 x 0.5 = 128 across and 128 x 1
    // upwards.
    raw->FitToContent();
    EXPECT_FLOAT_EQ(rect->get_sizeDelta().x, 128.0f);
    EXPECT_FLOAT_EQ(rect->get_sizeDelta().y, 128.0f);
    // Dividing by 256, a power of two, is exact in a float, so the product is exactly 2.5 and the
    // tie in rounding is really tested.
    raw->set_textureRect(Rect(0.0f, 0.0f, 2.5f / 256.0f, 1.0f));
    raw->FitToContent();
    EXPECT_FLOAT_EQ(rect->get_sizeDelta().x, 2.0f) << "2.5 rounds to the even 2";
}

// A quad (six records once de-indexed) through the effects beside it.
TEST_F(Images, ShadowsAndOutlinesCopyTheQuadUnderItselfTinted)
{
    UIImage* image = MakeImage(100.0f, 100.0f);
    GameObject* owner = image->get_gameObject();
    auto* shadow = owner->AddComponent<TavroEngine::UI::Shadow>();
    auto quad = [&](uint8_t alpha)
    {
        // Cleared first because ModifyMesh changes the builder in place, so each effect needs a
        // fresh quad to start from.
        m_Vertices->Clear();
        const TavroEngine::Color32 colour(255, 255, 255, alpha);
        m_Vertices->AddVertex(Vector3(0, 0, 0), colour, Vector2(0, 0));
        m_Vertices->AddVertex(Vector3(0, 1, 0), colour, Vector2(0, 1));
        m_Vertices->AddVertex(Vector3(1, 1, 0), colour, Vector2(1, 1));
        m_Vertices->AddVertex(Vector3(1, 0, 0), colour, Vector2(1, 0));
        m_Vertices->AppendTriangle(0, 1, 2);
        m_Vertices->AppendTriangle(2, 3, 0);
    };
    quad(128);
    shadow->ModifyMesh(m_Vertices);
    // The shadow works on separate triangles, so the quad's 4 vertices become 6 records. The copy
    // and the original make 12, with the copy in 0 to 5 and the original from 6 on.
    ASSERT_EQ(m_Vertices->get_vertexCount(), 12);
    EXPECT_FLOAT_EQ(m_Vertices->m_Positions->get_Item(0).x, 1.0f) << "the copy first, moved by (1, -1)";
    EXPECT_FLOAT_EQ(m_Vertices->m_Positions->get_Item(0).y, -1.0f);
    // The shadow's alpha is scaled by the vertex's own, so a half clear quad casts a fainter
    // shadow. 16256 / 255 is 63.75, which is cut down to 63 and not rounded.
    EXPECT_EQ(m_Vertices->m_Colours->get_Item(0).a, 63) << "(127 x 128) / 255";
    EXPECT_EQ(m_Vertices->m_Colours->get_Item(0).r, 0);
    EXPECT_FLOAT_EQ(m_Vertices->m_Positions->get_Item(6).x, 0.0f) << "then the original";
    EXPECT_EQ(m_Vertices->m_Colours->get_Item(6).a, 128);

    // Each axis is limited on its own to the range -600 to 600.
    shadow->set_shadowOffset(Vector2(1000.0f, -2000.0f));
    EXPECT_FLOAT_EQ(shadow->get_shadowOffset().x, 600.0f);
    EXPECT_FLOAT_EQ(shadow->get_shadowOffset().y, -600.0f);
    shadow->set_enabled(false);
    quad(255);
    shadow->ModifyMesh(m_Vertices);
    // Still 4 and not 6: an inactive effect does not even split the quad into separate triangles.
    EXPECT_EQ(m_Vertices->get_vertexCount(), 4) << "an inactive shadow leaves the mesh";
    Object::DestroyImmediate(shadow);

    auto* outline = owner->AddComponent<TavroEngine::UI::Outline>();
    outline->set_shadowOffset(Vector2(2.0f, 3.0f));
    quad(255);
    outline->ModifyMesh(m_Vertices);
    // Four copies and the original, six records each.
    ASSERT_EQ(m_Vertices->get_vertexCount(), 30);
    const float expected[4][2] = {{2, 3}, {2, -3}, {-2, 3}, {-2, -3}};
    for (int pass = 0; pass < 4; ++pass)
    {
        // Record pass x 6 is the first of each copy and comes from the vertex at the origin, so
        // its position is the offset itself. The four passes take each sign of x with each sign of
        // y.
        EXPECT_FLOAT_EQ(m_Vertices->m_Positions->get_Item(pass * 6).x, expected[pass][0]) << "pass " << pass;
        EXPECT_FLOAT_EQ(m_Vertices->m_Positions->get_Item(pass * 6).y, expected[pass][1]) << "pass " << pass;
    }
    EXPECT_EQ(m_Vertices->m_Colours->get_Item(24).a, 255) << "the originals last";

    auto* uv1 = owner->AddComponent<TavroEngine::UI::PositionAsUV1>();
    uv1->set_enabled(false);
    quad(255);
    uv1->ModifyMesh(m_Vertices);
    // The second texture coordinates are the vertex positions: vertex 2 sits at (1, 1) and vertex
    // 1 at (0, 1).
    EXPECT_FLOAT_EQ(m_Vertices->m_TexCoord1->get_Item(2).x, 1.0f) << "written even when inactive";
    EXPECT_FLOAT_EQ(m_Vertices->m_TexCoord1->get_Item(1).y, 1.0f);
}

// The vertex-list forms are declared only to tell old callers what to use;
// the mesh form of a modifier still works, so it only warns.
TEST(MeshEffectDeclarations, TheVertexListFormsAreErrorsAndTheMeshFormWarns)
{
    struct Case
    {
        pravik::ClassInfo* owner;
        const char* method; // null: the class itself
        int index;          // which of the methods of that name
        // Null when the method must carry no such attribute at all.
        const char* text;
        bool error;
    };
    // The texts are compared in full, so spacing counts too, including the two spaces before the
    // last word in one of them. The last two rows are the overloads of ModifyMesh, of which only
    // the first is marked.
    const Case cases[] = {
        {pravik::ClassOf<TavroEngine::UI::LegacyVertexEffect>(), nullptr, 0, "Use BaseMeshEffect instead",
         true},
        {pravik::ClassOf<TavroEngine::UI::LegacyVertexEffect>(), "ModifyVertexList", 0,
         "Use BaseMeshEffect.ModifyMeshes instead", true},
        {pravik::ClassOf<TavroEngine::UI::IVertexListModifier>(), nullptr, 0, "Use IMeshModifier instead",
         true},
        {pravik::ClassOf<TavroEngine::UI::IVertexListModifier>(), "ModifyVertexList", 0,
         "use IMeshModifier.ModifyMesh (VertexHelper verts)  instead", true},
        {pravik::ClassOf<TavroEngine::UI::IMeshModifier>(), "ModifyMesh", 0,
         "use IMeshModifier.ModifyMesh (VertexHelper verts) instead", false},
        {pravik::ClassOf<TavroEngine::UI::IMeshModifier>(), "ModifyMesh", 1, nullptr, false},
    };
    for (const Case& c : cases)
    {
        // Starts from the attributes of the class and is replaced by those of the method when the
        // case names one.
        std::span<const pravik::AttributeDecl> attributes = c.owner->decl.attributes;
        if (c.method != nullptr)
        {
            // Goes up only when the name matches, because the comparison with the index is reached
            // only then. The index therefore counts the overloads of one name in the order they
            // are declared, not all methods.
            int seen = 0;
            const pravik::MethodInfo* found = nullptr;
            for (const pravik::MethodInfo& method : c.owner->decl.methods)
                if (std::string(method.name) == c.method && seen++ == c.index)
                    found = &method;
            ASSERT_NE(found, nullptr) << c.method;
            attributes = found->attributes;
        }
        auto* made = pravik::CreateAttributes(attributes, pravik::ClassOf<System::ObsoleteAttribute>());
        const std::string where = std::string(c.owner->decl.name) + "." + (c.method ? c.method : "");
        if (c.text == nullptr)
        {
            // No attributes may come back as null or as an empty array, and both are accepted.
            EXPECT_TRUE(made == nullptr || made->Length() == 0) << where;
            continue;
        }
        // Ends the test on failure, because the element read next exists only if the array holds
        // one.
        ASSERT_TRUE(made != nullptr && made->Length() == 1) << where;
        auto* obsolete = static_cast<System::ObsoleteAttribute*>(
            static_cast<pravik::Array<pravik::Object*>*>(made)->Data()[0]);
        EXPECT_EQ(obsolete->get_Message()->ToUtf8(), c.text) << where;
        EXPECT_EQ(obsolete->get_IsError(), c.error) << where;
    }
}

} // namespace
} // namespace ImageTests
