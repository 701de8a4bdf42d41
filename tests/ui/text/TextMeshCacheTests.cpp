/*
 * Exercises the shared cache of text meshes: GetGenerator returns an entry for a text, font and
 * settings, reusing a matching one if it exists. PurgeStaleMeshes removes entries by the frames
 * passed since their last use, and the caret functions answer from an entry and the rectangle it
 * is drawn in. The cache outlives a single test, so TearDown flushes it while the font, the stub
 * glyphs and the device still exist.
 */
#include <gtest/gtest.h>

#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/text/TextRenderingModule.h"
#include "tests/support/ReportCapture.h"
#include "tests/ui/text/TextTestSupport.h"

using TextRenderingPrivate::Font;

namespace
{
class TextMeshCache : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateTextRenderingModule();
        m_Text = GetTextRendering();
        ASSERT_NE(m_Text, nullptr);
    }
    void TearDown() override { m_Text->FlushCache(); }

    CachedTextMesh* Get(const std::string& text, ColorRGBA color = ColorRGBA(255, 255, 255, 255),
                        int32_t anchor = 0, float wrap = 0.0f)
    {
        // The buffer is new on each call and gone on return, so a hit has to come from equal text,
        // not an equal address.
        std::vector<uint16_t> units = Units(text);
        return m_Text->GetGenerator(units.data(), int32_t(units.size()), m_Font.Get(), anchor, 3, false, true,
                                    color, 0, wrap, 4.0f, 1.0f, 1.0f, 0);
    }

    TextTestDevice m_Device;
    TestFrames m_Frames;
    StubGlyphs m_Glyphs{10, 20};
    StubFont m_Font;
    TextRendering::ITextRendering* m_Text = nullptr;
};
} // namespace

TEST_F(TextMeshCache, SameRequestsShareAnEntryAndOtherColoursMakeAnother)
{
    CachedTextMesh* first = Get("ab");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Get("ab"), first);
    CachedTextMesh* red = Get("ab", ColorRGBA(255, 0, 0, 255));
    EXPECT_NE(red, first);
    EXPECT_EQ(TextRenderingModule::GetCachedMeshCount(), 2);
    // Anchor 9 matches an entry of any anchor and alignment.
    EXPECT_EQ(Get("ab", ColorRGBA(255, 255, 255, 255), 9), first);

    ASSERT_NE(first->mesh, nullptr);
    // Two letters and the end make 3 quads, and likewise 3 caret positions.
    EXPECT_EQ(first->mesh->GetVertexCount(), 12u);
    EXPECT_EQ(first->mesh->GetSubMeshCount(), 1u);
    EXPECT_EQ(first->bounds, Rectf(0.0f, 0.0f, 22.0f, 16.0f));
    EXPECT_EQ(first->caretPositions.size(), 3u);
}

TEST_F(TextMeshCache, EntriesDieAfterSixIdleFrames)
{
    CachedTextMesh* kept = Get("kept");
    Get("dropped");
    // Both entries are last used at frame 0. The request at frame 5 renews 'kept', so at frame 6
    // it is one frame old, while 'dropped' has been idle for 6 and goes.
    for (int frame = 1; frame <= 6; ++frame)
    {
        m_Frames.Step();
        if (frame % 5 == 0)
        {
            EXPECT_EQ(Get("kept"), kept);
        }
        TextRenderingModule::PurgeStaleMeshes();
        EXPECT_EQ(TextRenderingModule::GetCachedMeshCount(), frame < 6 ? 2 : 1) << frame;
    }
    EXPECT_EQ(Get("kept"), kept);
}

TEST_F(TextMeshCache, CaretQueriesFindPositionsAndIndices)
{
    CachedTextMesh* entry = Get("ab\ncd");
    ASSERT_NE(entry, nullptr);
    Rectf rect(100.0f, 50.0f, 200.0f, 100.0f);
    // Caret 1 is one advance on: 100 + 11. Indices past the end or below 0 are clamped to 5 and 0;
    // the end lies at (22, 16) within the text, on the second line.
    EXPECT_EQ(m_Text->GetCursorPosition(*entry, rect, 1), Vector2f(111.0f, 50.0f));
    EXPECT_EQ(m_Text->GetCursorPosition(*entry, rect, 99), Vector2f(122.0f, 66.0f)); // the end
    EXPECT_EQ(m_Text->GetCursorPosition(*entry, rect, -5), Vector2f(100.0f, 50.0f));

    EXPECT_EQ(m_Text->GetCursorIndexAtPoint(*entry, rect, Vector2f(112.0f, 60.0f)), 1);
    EXPECT_EQ(m_Text->GetCursorIndexAtPoint(*entry, rect, Vector2f(50.0f, 60.0f)), 0);  // left of line 1
    EXPECT_EQ(m_Text->GetCursorIndexAtPoint(*entry, rect, Vector2f(190.0f, 60.0f)), 2); // its line end
    EXPECT_EQ(m_Text->GetCursorIndexAtPoint(*entry, rect, Vector2f(50.0f, 75.0f)), 3);  // left of line 2
    EXPECT_EQ(m_Text->GetCursorIndexAtPoint(*entry, rect, Vector2f(190.0f, 75.0f)), 5);

    // Centred and lower anchors move the origin inside the rectangle.
    CachedTextMesh* centred = Get("ab", ColorRGBA(255, 255, 255, 255), 7);
    // Half the width of 200 gives x = 100 + 100. One line of 16 standing on the bottom edge gives
    // y = 50 + 100 - 16 = 134.
    EXPECT_EQ(centred->GetTextOffset(rect), Vector2f(200.0f, 134.0f));
}

TEST_F(TextMeshCache, StaticFontsIgnoreSizeAndStyleWithAWarning)
{
    // Not marked as dynamic, unlike StubFont, so the size 20 and style 1 requested below are
    // replaced by 0.
    Font* bitmap = static_cast<Font*>(CreateObjectOfClass(Font::kClassID));
    bitmap->Reset();
    bitmap->OnLoaded(kAwakeFromLoadFromFile);
    ReportCapture reports;
    std::vector<uint16_t> units = Units("x");
    CachedTextMesh* entry = m_Text->GetGenerator(units.data(), 1, bitmap, 0, 0, false, false, ColorRGBA(), 20,
                                                 0.0f, 4.0f, 1.0f, 1.0f, 1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->fontSize, 0);
    EXPECT_EQ(entry->style, 0);
    EXPECT_EQ(reports.CountContaining("Font size and style overrides are only supported for dynamic fonts."),
              1);
    // Has to come before the deletion, since the cached entry was made with this font.
    m_Text->FlushCache();
    DeleteObjectLocked(bitmap);
}
