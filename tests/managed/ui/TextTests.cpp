// UI texts on a real canvas with DejaVu Sans through the engine's text
// generator: one quad per laid-out character, the marks each setting makes,
// the generator units per canvas unit, the anchor points, the layout sizes;
// the font settings' defaults and load repairs; the rebuild tracker's
// entries, its engine subscription and its walk over a copy.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/RectTransform.h"
#include "managed/engine/rendering/Canvas.h"
#include "managed/ui/graphics/VertexHelper.h"
#include "managed/ui/rebuild/CanvasRebuildRegistry.h"
#include "managed/ui/text/FontRebuildTracker.h"
#include "managed/ui/text/FontSettings.h"
#include "managed/ui/text/UIText.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "runtime/ui/Canvas.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"
#include "tests/managed/ui/TextTestFont.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace TextTests
{
namespace
{
using TavroEngine::Canvas;
using TavroEngine::Font;
using TavroEngine::FontStyle;
using TavroEngine::GameObject;
using TavroEngine::Object;
using TavroEngine::RectTransform;
using TavroEngine::TextAnchor;
using TavroEngine::TextOverflow;
using TavroEngine::Vector2;
using TavroEngine::Vector3;
using TavroEngine::UI::CanvasRebuildRegistry;
using TavroEngine::UI::FontRebuildTracker;
using TavroEngine::UI::FontSettings;
using TavroEngine::UI::UIText;
using TavroEngine::UI::VertexHelper;

// Plain globals, because the delegates below are built from free functions given as template
// arguments and so carry no state of their own.
int g_GeometryMarks = 0;
int g_LayoutMarks = 0;
void CountGeometry()
{
    ++g_GeometryMarks;
}
void CountLayout()
{
    ++g_LayoutMarks;
}

// Gives each test a canvas, a dynamic test font and an empty vertex builder over a recording
// graphics device. Objects made through MakeRect are kept in m_Made, so a test need not destroy
// them itself.
class Texts : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // The capabilities are fixed before the device and the font's texture are made, so both
        // are created under the same known limits.
        GraphicsCapabilities& caps = m_Caps.Get();
        caps.npotSupport = 2;
        caps.maxTextureSize = 4096;
        caps.gles.glesLevel = 2;
        m_Device = new RecordingGfxDevice();
        m_Current = new ScopedCurrentGfxDevice(m_Device);
        m_Font = std::make_unique<TextTestFont>();
        m_Canvas = MakeRect("canvas", nullptr)->AddComponent<Canvas>();
        // The render mode is set on the native canvas, which is found through the managed canvas's
        // instance ID.
        static_cast<::UI::Canvas*>(FindLiveObjectByInstanceID(m_Canvas->GetInstanceID()))->SetRenderMode(0);
        m_Vertices = pravik::New<VertexHelper>();
        g_GeometryMarks = g_LayoutMarks = 0;
    }
    void TearDown() override
    {
        // Newest first, so the texts go before the canvas they hang from. The check skips objects
        // already destroyed, by a test or along with another object. The font is deleted after the
        // texts that use it, and the device last, once its current-device scope has ended.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (Object::op_Implicit(*it))
                Object::DestroyImmediate(*it);
        m_Made.clear();
        m_Font.reset();
        delete m_Current;
        delete m_Device;
        SceneTest::TearDown();
    }
    // Makes an object with a RectTransform from the start, since the type is passed to the
    // constructor. A null parent leaves it at the root, as for the canvas.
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
    // A 200 x 50 text on the canvas, pivot centred, in the test font.
    UIText* MakeText(const char* text)
    {
        GameObject* owner = MakeRect("text", m_Canvas->get_gameObject());
        auto* rect = pravik::As<RectTransform>(owner->get_transform());
        rect->set_sizeDelta(Vector2(200.0f, 50.0f));
        auto* made = owner->AddComponent<UIText>();
        made->set_font(m_Font->Managed());
        made->set_text(System::String::New(text));
        return made;
    }
    // The counters are zeroed after subscribing, so a test counts just the marks made after this
    // call. Call it once the text is fully set up.
    void CountMarks(UIText* text)
    {
        text->AddGeometryDirtyListener(pravik::NewDelegate<System::Action, &CountGeometry>());
        text->AddLayoutDirtyListener(pravik::NewDelegate<System::Action, &CountLayout>());
        g_GeometryMarks = g_LayoutMarks = 0;
    }

    ScopedGraphicsCaps m_Caps;
    RecordingGfxDevice* m_Device = nullptr;
    // Held by raw pointer, like the device, so that TearDown chooses when each ends; the scope has
    // to end before the device it refers to is deleted.
    ScopedCurrentGfxDevice* m_Current = nullptr;
    std::unique_ptr<TextTestFont> m_Font;
    Canvas* m_Canvas = nullptr;
    VertexHelper* m_Vertices = nullptr;
    std::vector<Object*> m_Made;
};

// Five characters give 4 x 5 + 4 = 24 generated vertices. The last four are left out of the mesh,
// so 20 vertices remain, with six indices for each of the five quads, 30 in all. The rect is 200 x
// 50 around a centred pivot, which puts its edges at x = -100 and 100 and its top at y = 25.
TEST_F(Texts, HelloGivesOneQuadPerCharacterInsideItsRect)
{
    UIText* text = MakeText("Hello");
    text->PopulateGeometry(m_Vertices);
    EXPECT_EQ(text->get_textGenerator()->get_vertexCount(), 24) << "4n + 4";
    ASSERT_EQ(m_Vertices->get_vertexCount(), 20) << "the closing quad is not drawn";
    EXPECT_EQ(m_Vertices->get_indexCount(), 30);
    for (int32_t i = 0; i < m_Vertices->get_vertexCount(); ++i)
    {
        const Vector3 p = m_Vertices->m_Positions->get_Item(i);
        EXPECT_GE(p.x, -100.0f);
        EXPECT_LE(p.x, 100.0f);
        EXPECT_LE(p.y, 25.0f) << "upper left: from the top edge down";
    }
    // The flag makes the text ignore font rebuild notices while it populates. Left set, it would
    // make the text deaf to later ones.
    EXPECT_FALSE(text->m_SuppressTextureCallback);

    text->set_font(nullptr);
    m_Vertices->Clear();
    // One vertex is planted beforehand, so that both clearing the builder and adding to it would
    // show in the count.
    m_Vertices->AddVertex(Vector3(1, 2, 3), TavroEngine::Color32(), Vector2(0, 0));
    text->PopulateGeometry(m_Vertices);
    EXPECT_EQ(m_Vertices->get_vertexCount(), 1) << "without a font the builder is not touched";
}

// Applies each change twice: the first must mark geometry exactly once, the second nothing.
// Aligning to the glyph bounds is the one case that leaves layout unmarked. The cases run on the
// same text and their changes pile up, so a new row needs a value that differs from what the text
// holds when its turn comes.
TEST_F(Texts, EachSettingMarksGeometryAndLayoutAsItsTableSays)
{
    UIText* text = MakeText("a");
    CountMarks(text);
    struct Case
    {
        const char* name;
        void (*change)(UIText*);
        bool marksLayout;
    };
    const Case cases[] = {
        {"rich text", [](UIText* t) { t->set_richText(false); }, true},
        {"best fit", [](UIText* t) { t->set_autoSize(true); }, true},
        {"best fit minimum", [](UIText* t) { t->set_autoSizeMin(5); }, true},
        {"best fit maximum", [](UIText* t) { t->set_autoSizeMax(50); }, true},
        {"alignment", [](UIText* t) { t->set_alignment(TextAnchor::MiddleCenter); }, true},
        {"align by geometry", [](UIText* t) { t->set_alignToGlyphBounds(true); }, false},
        {"font size", [](UIText* t) { t->set_fontSize(20); }, true},
        {"horizontal overflow", [](UIText* t) { t->set_horizontalWrap(TextOverflow::Overflow); }, true},
        {"vertical overflow", [](UIText* t) { t->set_verticalClip(TextOverflow::Overflow); }, true},
        {"line spacing", [](UIText* t) { t->set_lineSpacingScale(1.5f); }, true},
        {"font style", [](UIText* t) { t->set_fontStyle(FontStyle::Bold); }, true},
    };
    for (const Case& c : cases)
    {
        g_GeometryMarks = g_LayoutMarks = 0;
        c.change(text);
        EXPECT_EQ(g_GeometryMarks, 1) << c.name;
        EXPECT_EQ(g_LayoutMarks, c.marksLayout ? 1 : 0) << c.name;
        c.change(text);
        EXPECT_EQ(g_GeometryMarks, 1) << c.name << ": the same value again marks nothing";
    }
}

// Null and the empty string count as the same text: going from one to the other marks nothing, and
// after null is set the getter still returns an empty string. Setting "Hello" twice marks once,
// and emptying it marks once more, hence the counts 1 and then 2.
TEST_F(Texts, TheTextMarksOnChangeAndAnEmptiedTextMarksLayoutToo)
{
    UIText* text = MakeText("");
    CountMarks(text);
    text->set_text(System::String::New(""));
    text->set_text(nullptr);
    EXPECT_EQ(g_GeometryMarks, 0) << "already empty";
    text->set_text(System::String::New("Hello"));
    text->set_text(System::String::New("Hello"));
    EXPECT_EQ(g_GeometryMarks, 1);
    EXPECT_EQ(g_LayoutMarks, 1);
    text->set_text(nullptr);
    EXPECT_EQ(g_GeometryMarks, 2);
    EXPECT_EQ(g_LayoutMarks, 2) << "its preferred size changed too";
    ASSERT_NE(text->get_text(), nullptr);
    EXPECT_EQ(text->get_text()->get_Length(), 0);
}

// Which value wins depends on the font. A dynamic font, or none, takes the canvas scale; a fixed
// font takes its own size over the text's size, 32 / 16 = 2. A text size of 0 gives 1 instead of a
// division by zero, and so does a text with no canvas above it.
TEST_F(Texts, PixelsPerUnitFollowTheCanvasOrTheFixedFontsOwnSize)
{
    UIText* text = MakeText("Hello");
    m_Canvas->set_scaleFactor(2.0f);
    EXPECT_EQ(text->get_pixelsPerUnit(), 2.0f) << "a dynamic font follows the canvas";
    text->set_font(nullptr);
    EXPECT_EQ(text->get_pixelsPerUnit(), 2.0f);

    TextTestFont fixed(32, false);
    text->set_font(fixed.Managed());
    text->set_fontSize(16);
    EXPECT_EQ(text->get_pixelsPerUnit(), 2.0f) << "32 over 16";
    text->set_fontSize(0);
    EXPECT_EQ(text->get_pixelsPerUnit(), 1.0f);
    // The fixed font is a local and is deleted when this test body ends, before TearDown destroys
    // the text, so the text lets go of it here.
    text->set_font(nullptr);

    auto* types = pravik::Array<System::Type*>::New(1);
    types->Data()[0] = pravik::Typeof<RectTransform>();
    auto* loose = pravik::New<GameObject>(System::String::New("loose"), types);
    // Made without MakeRect, so it has to be added to the list by hand for TearDown to destroy it.
    m_Made.push_back(loose);
    EXPECT_EQ(loose->AddComponent<UIText>()->get_pixelsPerUnit(), 1.0f) << "no canvas";
}

// With the anchor as a number from 0 to 8, x is (anchor % 3) / 2 and y is 1 - (anchor / 3) / 2,
// the inner division being whole. Anchor 5 gives column 2 and row 1, so (1, 0.5). Values just
// outside the range, 9 and -1, are checked to fall back to 0.
TEST_F(Texts, AnchorPivotsRunRowByRowFromTheUpperLeft)
{
    const Vector2 expected[] = {{0, 1},    {0.5f, 1}, {1, 1},    {0, 0.5f}, {0.5f, 0.5f},
                                {1, 0.5f}, {0, 0},    {0.5f, 0}, {1, 0}};
    for (int32_t anchor = 0; anchor < 9; ++anchor)
    {
        const Vector2 pivot = UIText::AnchorPivot(static_cast<TextAnchor>(anchor));
        EXPECT_EQ(pivot.x, expected[anchor].x) << anchor;
        EXPECT_EQ(pivot.y, expected[anchor].y) << anchor;
    }
    EXPECT_EQ(UIText::AnchorPivot(static_cast<TextAnchor>(9)).x, 0.0f);
    EXPECT_EQ(UIText::AnchorPivot(static_cast<TextAnchor>(-1)).y, 0.0f);
}

// Measuring must not disturb what was drawn: after both preferred sizes are asked for, the drawing
// generator still holds the 24 vertices of "Hello". The width is also given in canvas units, so
// doubling the canvas scale may move it by rounding, here up to 2 units, but must not double it.
TEST_F(Texts, LayoutSizesComeFromTheirOwnGeneratorAndLeaveTheDrawnResultAlone)
{
    UIText* text = MakeText("Hello");
    text->PopulateGeometry(m_Vertices);
    const float width = text->PreferredWidth();
    EXPECT_GT(width, 20.0f);
    EXPECT_LT(width, 200.0f);
    EXPECT_GT(text->PreferredHeight(), 10.0f);
    EXPECT_EQ(text->get_textGenerator()->get_vertexCount(), 24) << "the drawing generator kept its result";
    m_Canvas->set_scaleFactor(2.0f);
    EXPECT_NEAR(text->PreferredWidth(), width, 2.0f) << "in canvas units at any scale";
    text->set_text(System::String::New("Hello Hello"));
    EXPECT_GT(text->PreferredWidth(), width * 1.5f);
    EXPECT_EQ(text->MinimumWidth(), 0.0f);
    EXPECT_EQ(text->FlexibleHeight(), -1.0f);
    EXPECT_EQ(text->LayoutPriority(), 0);
}

// Takes the three paths of FontTextureRebuilt in turn: outside a graphics rebuild it marks
// geometry, during one it doesn't mark, and while the text itself is populating it does nothing.
TEST_F(Texts, AFontRebuildDuringTheGraphicStageRemeshesAtOnce)
{
    UIText* text = MakeText("Hello");
    CountMarks(text);
    text->FontTextureRebuilt();
    EXPECT_EQ(g_GeometryMarks, 1) << "outside the rebuild: marked for the next one";
    g_GeometryMarks = 0;
    // The registry is a shared instance, so the flag is put back right after the call. Left on, it
    // would change how later notices are handled.
    CanvasRebuildRegistry::get_instance()->m_RebuildingGraphics = true;
    text->FontTextureRebuilt();
    CanvasRebuildRegistry::get_instance()->m_RebuildingGraphics = false;
    EXPECT_EQ(g_GeometryMarks, 0) << "inside it: rebuilt in the same frame";
    text->m_SuppressTextureCallback = true;
    text->FontTextureRebuilt();
    text->m_SuppressTextureCallback = false;
    EXPECT_EQ(g_GeometryMarks, 0) << "a rebuild while populating is ignored";
}

// Needs no scene or font, hence the plain test. A bare constructor leaves the size at 0, while the
// standard settings carry usable values.
TEST(FontSettingsRecord, StandardSettingsAndLoadRepairs)
{
    FontSettings* standard = FontSettings::StandardFontSettings();
    EXPECT_EQ(standard->get_fontSize(), 14);
    EXPECT_EQ(standard->get_autoSizeMin(), 10);
    EXPECT_EQ(standard->get_autoSizeMax(), 40);
    EXPECT_EQ(standard->get_lineSpacingScale(), 1.0f);
    EXPECT_TRUE(standard->get_richText());
    EXPECT_FALSE(standard->get_autoSize());
    EXPECT_EQ(standard->get_font(), nullptr);
    EXPECT_EQ(pravik::New<FontSettings>()->get_fontSize(), 0) << "the constructor leaves everything zero";

    struct Case
    {
        int32_t size, minimum, maximum;
        int32_t expectedSize, expectedMinimum, expectedMaximum;
    };
    // Size and maximum are capped at 300 and negatives become 0; then the minimum may not exceed
    // the size, nor the maximum fall below it. Row one: size 500 becomes 300 and lifts the maximum
    // from 40 to 300. Row two: the minimum 50 drops to the size, 14. Row three: the maximum 5
    // rises to 14.
    const Case cases[] = {
        {500, 10, 40, 300, 10, 300},
        {14, 50, 40, 14, 14, 40},
        {14, 10, 5, 14, 10, 14},
        {-3, -1, 400, 0, 0, 300},
    };
    for (const Case& c : cases)
    {
        FontSettings* settings = FontSettings::StandardFontSettings();
        settings->set_fontSize(c.size);
        settings->set_autoSizeMin(c.minimum);
        settings->set_autoSizeMax(c.maximum);
        // The repair compares the three values with each other, so it runs after all of them are
        // set.
        settings->OnAfterDeserialize();
        EXPECT_EQ(settings->get_fontSize(), c.expectedSize);
        EXPECT_EQ(settings->get_autoSizeMin(), c.expectedMinimum);
        EXPECT_EQ(settings->get_autoSizeMax(), c.expectedMaximum);
    }
}

// The tracker's table and the engine's event are static and outlive a test, so this one starts by
// checking that no listener is left and ends with both empty again.
TEST_F(Texts, TheTrackerListensExactlyWhileAFontIsTracked)
{
    EXPECT_EQ(Font::textureRebuilt, nullptr);
    UIText* text = MakeText("Hello");
    // The text is already tracked from being enabled with a font, so this second call must not add
    // another entry: the count stays 1.
    FontRebuildTracker::TrackText(text);
    ASSERT_TRUE(FontRebuildTracker::Tracked()->ContainsKey(m_Font->Managed()));
    EXPECT_EQ(FontRebuildTracker::Tracked()->get_Item(m_Font->Managed())->get_Count(), 1) << "tracked once";
    EXPECT_NE(Font::textureRebuilt, nullptr);

    TextTestFont other;
    FontRebuildTracker::UntrackText(text);
    EXPECT_EQ(Font::textureRebuilt, nullptr) << "the last text of the last font";
    FontRebuildTracker::TrackText(text);
    // Written straight to the settings, past the text's own setter, which leaves the table entry
    // under the old font.
    text->m_FontSettings->set_font(other.Managed()); // changed behind the tracker's back
    FontRebuildTracker::UntrackText(text);
    EXPECT_TRUE(FontRebuildTracker::Tracked()->ContainsKey(m_Font->Managed()))
        << "looked under the new font; the old entry stays";
    // With the old font back, disabling the text finds its entry and removes it, which also drops
    // the engine subscription.
    text->m_FontSettings->set_font(m_Font->Managed());
    text->set_enabled(false);
    EXPECT_EQ(FontRebuildTracker::Tracked()->get_Count(), 0);
    EXPECT_EQ(Font::textureRebuilt, nullptr);
}

// The destroyed text has to come first in the walk. Its removal then happens before the other is
// reached, which is where a walk over the live collection could fail or skip an entry.
TEST_F(Texts, ARebuildNoticeReachesEveryTextEvenWhenOneUntracksOnTheWay)
{
    UIText* gone = MakeText("gone");
    UIText* kept = MakeText("kept");
    // Tracked ahead of the other, then destroyed while disabled: its
    // disable cannot untrack it again.
    gone->set_enabled(false);
    // Disabling both untracks them, so the order can be set anew: "gone" by hand while still
    // disabled, then "kept" by being enabled.
    kept->set_enabled(false);
    FontRebuildTracker::TrackText(gone);
    kept->set_enabled(true);
    // Destroys just the text component; its game object stays in the list and goes in TearDown.
    Object::DestroyImmediate(gone);
    ASSERT_EQ(FontRebuildTracker::Tracked()->get_Item(m_Font->Managed())->get_Count(), 2);
    CountMarks(kept);
    Font::InvokeTextureRebuilt_Internal(m_Font->Managed());
    EXPECT_EQ(FontRebuildTracker::Tracked()->get_Item(m_Font->Managed())->get_Count(), 1)
        << "the destroyed text untracked itself";
    EXPECT_EQ(g_GeometryMarks, 1) << "and the text after it still heard";
}

} // namespace
} // namespace TextTests
