/*
 * Checks a font's glyph tables, how it is written and read, and how it takes old and damaged
 * files. The table tests push glyph records straight into m_CharacterRects, and lookups see them
 * after RebuildCharacterTables. The serialization tests write a font, or a struct with an older
 * layout, as object 1 of a file in memory and read it into a fresh font through ReadFont. A grid
 * font needs one more step: OnLoaded turns its cell units into pixels once a texture is assigned.
 */
#include <random>

#include <gtest/gtest.h>

#include "runtime/persistence/serializedfile/SerializedFile.h"
#include "tests/support/CorruptedFiles.h"
#include "tests/support/ReportCapture.h"
#include "tests/ui/text/TextTestSupport.h"
#include "tools/serializedfile/MemorySerializedFile.h"
#include "tools/serializedfile/SerializedFileWriter.h"

using TextRenderingPrivate::Font;

namespace
{
// An engine object of the test's, deleted at the end of its scope.
template <class T> class Owned
{
public:
    // Reset runs right after creation, so each test starts from the class's default values.
    // Copying is deleted because two owners would delete the same object twice.
    Owned() : m_Object(static_cast<T*>(CreateObjectOfClass(T::kClassID))) { m_Object->Reset(); }
    ~Owned() { DeleteObjectLocked(m_Object); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    T* operator->() const { return m_Object; }
    T& operator*() const { return *m_Object; }

private:
    T* m_Object;
};

// Makes a record whose vert is as wide as its advance and which leaves uv and the other fields at
// their defaults. Size 0 stands for the font's own size.
CharacterInfo Glyph(uint32_t index, float advance, int32_t size = 0)
{
    CharacterInfo info;
    info.index = index;
    info.advance = advance;
    info.size = size;
    info.vert = Rectf(0.0f, 0.0f, advance, -1.0f);
    return info;
}

dynamic_array<uint8_t> FileOf(SerializedFileWriter& writer)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    // A failed write is recorded without stopping the test, and the bytes are returned either way.
    EXPECT_TRUE(writer.Write(bytes));
    return bytes;
}

template <class T> dynamic_array<uint8_t> FileWithValue(T& value, bool bigEndian = false)
{
    SerializedFileWriter::Settings settings;
    settings.bigEndian = bigEndian;
    SerializedFileWriter writer(settings);
    // The value is stored under Font's class ID and type name, so the reader takes an old layout
    // for a Font and converts it.
    writer.AddValue(1, Font::kClassID, "Font", value);
    return FileOf(writer);
}

dynamic_array<uint8_t> FileWithFont(Font& font, bool bigEndian = false)
{
    SerializedFileWriter::Settings settings;
    settings.bigEndian = bigEndian;
    SerializedFileWriter writer(settings);
    // Stores the font through its own Transfer, in the current layout, where FileWithValue takes
    // the layout of the struct it is given.
    writer.AddEngineObject(1, font);
    return FileOf(writer);
}

// Returns false when the file does not open or the object does not read cleanly. In the second
// case the font may already hold some of the values, which the corruption test relies on.
bool ReadFont(const uint8_t* bytes, size_t size, Font& font)
{
    int32_t result = 0;
    SerializedFile* file = OpenSerializedFileFromMemory(bytes, size, 0, result);
    if (file == nullptr)
        return false;
    bool clean = file->ReadObject(1, true, 1, nullptr, nullptr, font);
    // Released on this path whether or not the read was clean; the early return above has no file
    // to release.
    file->Release();
    return clean;
}

// Glyph records as older files stored them: the advance under its former
// name "width".
struct OldCharacterInfo
{
    uint32_t index = 0;
    Rectf uv;
    Rectf vert;
    float width = 0.0f;
    bool flipped = false;
    // Must equal the current type's name, or the records would not be matched with the font's
    // glyph records.
    static const char* GetTypeString() { return "CharacterInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        TRANSFER(index);
        TRANSFER(uv);
        TRANSFER(vert);
        // The member's name is what gets stored as the field name, so renaming it would change the
        // file the test builds.
        TRANSFER(width);
        TRANSFER(flipped);
        // Pads after the one-byte flag, so that the next record starts aligned.
        transfer.Align();
    }
};

// A font as version 1 and 3 files stored it (the grid fields only in 3).
struct OldFont
{
    // Set by each test before writing; it is both the stored version and the switch for the grid
    // fields below.
    int32_t version = 1;
    EngineString m_Name = EngineString("old");
    float m_LineSpacing = 1.5f;
    int32_t m_ConvertCase = 0;
    std::vector<OldCharacterInfo> m_CharacterRects;
    bool m_GridFont = false;
    int32_t m_FontCountX = 0;
    int32_t m_FontCountY = 0;
    std::vector<std::pair<int32_t, float>> m_PerCharacterKerning;
    // A float with a fraction, so that the conversion to a whole size can be seen: 12.9 is read as
    // 12.
    float m_FontSize = 12.9f;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        TRANSFER(m_Name);
        TRANSFER(m_LineSpacing);
        TRANSFER(m_ConvertCase);
        TRANSFER(m_CharacterRects);
        // Versions 1 and 3 both pass this check, so both write the grid fields; in version 1 they
        // hold the defaults, with m_GridFont false.
        if (version <= 3)
        {
            TRANSFER(m_GridFont);
            TRANSFER(m_FontCountX);
            TRANSFER(m_FontCountY);
            TRANSFER(m_PerCharacterKerning);
        }
        TRANSFER(m_FontSize);
    }
};
} // namespace

TEST(FontGlyphTables, CaseFoldingUsesOnlyTheLowByte)
{
    Owned<Font> font;
    // Mode 1 folds to upper case and mode 2, further down, to lower case.
    font->m_ConvertCase = 1;
    font->m_CharacterRects.push_back(Glyph('A', 7.0f));
    font->RebuildCharacterTables();
    EXPECT_EQ(font->CharacterToIndex('a'), 'A');
    // 0x141 has the low byte 0x41, which is 'A'; the high byte is dropped.
    EXPECT_EQ(font->CharacterToIndex(0x141), 'A');
    EXPECT_FLOAT_EQ(font->GetCharacterAdvance('a', 0, 0), 7.0f);
    EXPECT_FLOAT_EQ(font->GetCharacterAdvance(0x141, 0, 0), 7.0f);
    // 0xE1 is 225, and as a signed byte 225 - 256 = -31.
    EXPECT_EQ(font->CharacterToIndex(0xE1), -31); // a low byte of 128-255 counts as negative
    // CharacterToIndex reads the mode on each call, so no rebuild is needed here.
    font->m_ConvertCase = 2;
    EXPECT_EQ(font->CharacterToIndex('Q'), 'q');
}

// The doubled records show two rules: for 'x' the last one counts, for 300 the first.
TEST(FontGlyphTables, LaterLowRecordsAndEarlierHighRecordsWin)
{
    Owned<Font> font;
    font->m_CharacterRects.push_back(Glyph('x', 1.0f));
    font->m_CharacterRects.push_back(Glyph('x', 2.0f));
    font->m_CharacterRects.push_back(Glyph(300, 3.0f));
    font->m_CharacterRects.push_back(Glyph(300, 4.0f));
    // Filler that puts the next record at position 7.
    for (int i = 0; i < 3; ++i)
        font->m_CharacterRects.push_back(Glyph(400 + uint32_t(i), 1.0f));
    font->m_CharacterRects.push_back(Glyph(0xFFFFFFFFu, 5.0f));
    font->RebuildCharacterTables();
    EXPECT_FLOAT_EQ(font->GetCharacterAdvance('x', 0, 0), 2.0f);
    EXPECT_FLOAT_EQ(font->GetCharacterAdvance(300, 0, 0), 3.0f);
    // A record with index 0xFFFFFFFF takes its own position in the list as its index, here 7, and
    // is found under that character.
    EXPECT_EQ(font->m_CharacterRects[7].index, 7u);
    EXPECT_FLOAT_EQ(font->GetCharacterAdvance(7, 0, 0), 5.0f);

    // A slot without advance is not in the texture but still gives its advance.
    font->m_CharacterRects.push_back(Glyph('z', 0.0f));
    font->RebuildCharacterTables();
    EXPECT_FALSE(font->IsCharacterInTexture('z', 0, 0));
    EXPECT_FLOAT_EQ(font->GetCharacterAdvance('z', 0, 0), 0.0f);
    EXPECT_TRUE(font->IsCharacterInTexture('x', 0, 0));
    // Tracking is applied at lookup, without a rebuild: the stored advance of 2 comes back as 4.
    font->m_Tracking = 2.0f;
    EXPECT_FLOAT_EQ(font->GetCharacterAdvance('x', 0, 0), 4.0f);
}

TEST(FontGlyphTables, StaticFontsRefuseSizeAndStyleOverrides)
{
    Owned<Font> font;
    font->m_FontSize = 14;
    font->m_CharacterRects.push_back(Glyph('x', 6.0f));
    font->RebuildCharacterTables();
    // Starts before the first lookup, so the count of 0 below covers the call with the font's own
    // size.
    ReportCapture reports;
    EXPECT_FLOAT_EQ(font->GetCharacterAdvance('x', 14, 0), 6.0f); // its own size is the default
    EXPECT_EQ(reports.Count(), 0u);
    // Size 20 and style 1 are both overrides, yet they cause a single report, and the advance
    // still comes from the font's own record.
    EXPECT_FLOAT_EQ(font->GetCharacterAdvance('x', 20, 1), 6.0f);
    EXPECT_EQ(reports.CountContaining("Font size and style overrides are only supported for dynamic fonts."),
              1);
    EXPECT_FALSE(font->IsDynamic());
    EXPECT_TRUE(font->HasCharacter('x', 0, 0));
    EXPECT_FALSE(font->HasCharacter('y', 0, 0));
}

TEST(FontGlyphTables, CharactersThatFitCountUntilTheSumPassesTheWidth)
{
    Owned<Font> font;
    for (char c : std::string("abc"))
        font->m_CharacterRects.push_back(Glyph(uint32_t(c), 5.0f));
    font->RebuildCharacterTables();
    std::vector<uint16_t> text = Units("abc");
    // 5 + 5 = 10 equals the width and still fits; the third glyph would make 15. At width 4 the
    // first glyph is already too wide.
    EXPECT_EQ(font->GetCharacterIndexAtWidth(text.data(), 3, 0, 0, 10.0f), 2);
    EXPECT_EQ(font->GetCharacterIndexAtWidth(text.data(), 3, 0, 0, 15.0f), 3);
    EXPECT_EQ(font->GetCharacterIndexAtWidth(text.data(), 3, 0, 0, 4.0f), 0);
    // A character without advance ends the count before it.
    std::vector<uint16_t> gap = Units("ab?c");
    // '?' has no record and so no advance. The count stops at 2 although most of the 100 pixels
    // are left.
    EXPECT_EQ(font->GetCharacterIndexAtWidth(gap.data(), 4, 0, 0, 100.0f), 2);
}

TEST(FontSerialization, DynamicFontsWriteNoGlyphRecordsAndRoundTripTheRest)
{
    TextTestDevice device;
    for (bool bigEndian : {false, true})
    {
        Owned<Font> stored;
        stored->m_CharacterRects.push_back(Glyph('a', 3.0f));
        // The dynamic mark is a value of m_ConvertCase, so this line alone decides that the record
        // pushed above is not written.
        stored->m_ConvertCase = Font::kDynamicFont;
        stored->m_FontSize = 17;
        stored->m_Ascent = 13.5f;
        stored->m_FontNames.emplace_back("DejaVu Sans");
        stored->m_FontNames.emplace_back("Arial");
        stored->m_KerningValues.push_back({{'A', 'V'}, -1.5f});
        const char bytes[] = "abc";
        // Three bytes, without the terminating zero of the literal.
        stored->m_FontData.assign(bytes, bytes + 3);
        stored->m_FontRenderingMode = 2;
        dynamic_array<uint8_t> file = FileWithFont(*stored, bigEndian);

        Owned<Font> read;
        ASSERT_TRUE(ReadFont(file.data(), file.size(), *read)) << bigEndian;
        EXPECT_TRUE(read->m_CharacterRects.empty());
        EXPECT_EQ(read->m_FontSize, 17);
        EXPECT_FLOAT_EQ(read->m_Ascent, 13.5f);
        ASSERT_EQ(read->m_FontNames.size(), 2u);
        EXPECT_EQ(read->m_FontNames[1], "Arial");
        ASSERT_EQ(read->m_KerningValues.size(), 1u);
        // An ASSERT, because the next line dereferences the result.
        ASSERT_NE(read->m_KerningValues.Find('A', 'V'), nullptr);
        EXPECT_FLOAT_EQ(*read->m_KerningValues.Find('A', 'V'), -1.5f);
        EXPECT_EQ(read->m_FontData.size(), 3u);
        EXPECT_EQ(read->m_FontRenderingMode, 2);

        // A static font keeps its records.
        Owned<Font> bitmap;
        // m_ConvertCase keeps its value from Reset, which is not the dynamic one.
        bitmap->m_CharacterRects.push_back(Glyph('a', 3.0f));
        dynamic_array<uint8_t> bitmapFile = FileWithFont(*bitmap, bigEndian);
        Owned<Font> readBitmap;
        ASSERT_TRUE(ReadFont(bitmapFile.data(), bitmapFile.size(), *readBitmap));
        ASSERT_EQ(readBitmap->m_CharacterRects.size(), 1u);
        EXPECT_FLOAT_EQ(readBitmap->m_CharacterRects[0].advance, 3.0f);
    }
}

TEST(FontSerialization, OlderFilesAreBroughtUpToDate)
{
    // Version 1: the line spacing gains 1; the size is truncated; glyph
    // records read their former "width" as the advance, then their vert width.
    OldFont one;
    OldCharacterInfo glyph;
    glyph.index = 'a';
    glyph.vert = Rectf(0.0f, 0.0f, 9.0f, -1.0f);
    glyph.width = 4.0f;
    one.m_CharacterRects.push_back(glyph);
    dynamic_array<uint8_t> file = FileWithValue(one);
    Owned<Font> read;
    ASSERT_TRUE(ReadFont(file.data(), file.size(), *read));
    // 1.5 in the file plus 1.
    EXPECT_FLOAT_EQ(read->m_LineSpacing, 2.5f);
    EXPECT_EQ(read->m_FontSize, 12);
    ASSERT_EQ(read->m_CharacterRects.size(), 1u);
    // The stored width of 4 is replaced by the vert width of 9.
    EXPECT_FLOAT_EQ(read->m_CharacterRects[0].advance, 9.0f);

    // Version 3 grid font: 16 x 8 cells.
    OldFont three;
    three.version = 3;
    three.m_GridFont = true;
    three.m_FontCountX = 16;
    three.m_FontCountY = 8;
    // Character 17 appears twice, and the later value, 0.75, is the one expected below.
    three.m_PerCharacterKerning = {{17, 0.5f}, {17, 0.75f}};
    dynamic_array<uint8_t> gridFile = FileWithValue(three);
    Owned<Font> grid;
    ASSERT_TRUE(ReadFont(gridFile.data(), gridFile.size(), *grid));
    EXPECT_FLOAT_EQ(grid->m_LineSpacing, 1.5f);
    // Until a texture is known, the scale holds the column count negated, -16.
    EXPECT_FLOAT_EQ(grid->m_PixelScale, -16.0f);
    ASSERT_EQ(grid->m_CharacterRects.size(), 128u);
    // Cell 17 of 16 columns is column 1 of row 1. Rows count from the top, so its uv starts at y =
    // 1 - 1/8 - 1/8 = 0.75.
    const CharacterInfo& cell = grid->m_CharacterRects[17];
    EXPECT_FLOAT_EQ(cell.uv.x, 1.0f / 16.0f);
    EXPECT_FLOAT_EQ(cell.uv.y, 1.0f - 1.0f / 8.0f - 1.0f / 8.0f);
    EXPECT_FLOAT_EQ(cell.uv.width, 1.0f / 16.0f);
    EXPECT_FLOAT_EQ(cell.uv.height, 1.0f / 8.0f);
    EXPECT_FLOAT_EQ(cell.advance, 0.75f);
    // No kerning entry names 16, so its advance stays one whole cell.
    EXPECT_FLOAT_EQ(grid->m_CharacterRects[16].advance, 1.0f);

    // Loading measures the cells against the texture: 256 pixels wide.
    TextTestDevice device;
    Owned<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(256, 128, kTexFormatAlpha8, 0, 1, -1, 0));
    // Must be set before OnLoaded, which takes the cell size from it.
    grid->m_Texture = &*texture;
    grid->OnLoaded(kAwakeFromLoadFromFile);
    // 16 columns / 256 pixels = 0.0625. A cell is 256 / 16 = 16 wide and 128 / 8 = 16 high, so an
    // advance of 1 cell becomes 16 pixels.
    EXPECT_FLOAT_EQ(grid->m_PixelScale, 0.0625f);
    EXPECT_EQ(grid->m_CharacterRects[3].vert, Rectf(0.0f, 0.0f, 16.0f, -16.0f));
    EXPECT_FLOAT_EQ(grid->GetCharacterAdvance(16, 0, 0), 16.0f);
}

TEST(FontCorruption, DamagedFontFilesReadSafely)
{
    TextTestDevice device;
    Owned<Font> stored;
    stored->m_ConvertCase = 0;
    for (char c : std::string("abcd"))
        stored->m_CharacterRects.push_back(Glyph(uint32_t(c), 2.0f));
    stored->m_FontNames.emplace_back("Name");
    stored->m_KerningValues.push_back({{'a', 'b'}, 1.0f});
    const char bytes[] = "font bytes";
    // Ten characters, again without the terminating zero.
    stored->m_FontData.assign(bytes, bytes + 10);
    ReportCapture reports;
    for (bool bigEndian : {false, true})
    {
        dynamic_array<uint8_t> file = FileWithFont(*stored, bigEndian);
        // Run on each damaged copy with a fresh font, so nothing carries over from one copy to the
        // next. An unclean read is an accepted result; the font must still load, answer a lookup
        // and keep its data within the limit.
        auto open = [](const uint8_t* bytes, uint64_t size)
        {
            Owned<Font> read;
            bool clean = ReadFont(bytes, size, *read);
            // Whatever was read loads and answers lookups.
            read->OnLoaded(kAwakeFromLoadFromFile);
            read->GetCharacterAdvance('a', 0, 0);
            EXPECT_LE(read->m_FontData.size(), size_t(Font::kMaxFontDataSize));
            return clean;
        };
        OpenEveryTruncation(file, open, "Font");
        // Fixed seeds make the flipped bits the same on each run, so a failure can be repeated.
        std::mt19937 random(bigEndian ? 5 : 9);
        OpenBitFlippedCopies(file, open, random, 400);
    }
}
