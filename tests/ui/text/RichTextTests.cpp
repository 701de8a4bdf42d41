/*
 * Feeds markup strings to the rich text parser, compares the tag records it returns, and plays
 * such records into a format stack. Text is widened to 16-bit units, ParseRichTextTagName
 * recognises a single name, ParseRichTextTags turns a whole text into records of start, length,
 * flags and values, and TextFormatStack::Apply takes those records in order. Rejected markup comes
 * back as an empty list, so list sizes are asserted before the loops that index them.
 */
#include <gtest/gtest.h>

#include "runtime/text/RichText.h"
#include "tests/ui/text/TextTestSupport.h"

namespace
{
RichTextTags Parse(const std::string& text, bool* balanced = nullptr)
{
    std::vector<uint16_t> units = Units(text);
    RichTextTags tags;
    bool result = ParseRichTextTags(units.data(), int32_t(units.size()), tags);
    if (balanced != nullptr)
        *balanced = result;
    return tags;
}

struct ExpectedTag
{
    // Start and length count 16-bit units, brackets included. Flags add up: 0x1 for b, 0x2 for i,
    // 0x4 for color, 0x8 for size, 0x10 for material, 0x20 for quad, and 0x8000 marks a closing
    // record.
    int32_t start, length, flags;
};

struct ParseCase
{
    const char* text;
    std::vector<ExpectedTag> tags; // empty: the markup is dropped
};
} // namespace

TEST(RichTextTags, RecordsStartLengthAndFlagsOfEveryTag)
{
    // In the first case the opening tag starts at unit 1, after 'a', and runs for 17 units; 'b' is
    // unit 18 and the closing tag takes 19 to 26. A quad has no closing text, so its closing
    // record has length 0 at the same start. Its 0x38 is quad plus the material and size
    // attributes; x, y, width and height add no flag.
    const ParseCase cases[] = {
        {"a<color=#ff000080>b</color>", {{1, 17, 0x4}, {19, 8, 0x8004}}},
        {"<b>x</b>", {{0, 3, 0x1}, {4, 4, 0x8001}}},
        {"<B><i>x</i></B>", {{0, 3, 0x1}, {3, 3, 0x2}, {7, 4, 0x8002}, {11, 4, 0x8001}}},
        {"<b><b>x</b></b>", {{0, 3, 0x1}, {3, 3, 0x1}, {7, 4, 0x8001}, {11, 4, 0x8001}}},
        {"<size=20>x</size>", {{0, 9, 0x8}, {10, 7, 0x8008}}},
        {"<material=2>x</material>", {{0, 12, 0x10}, {13, 11, 0x8010}}},
        {"<quad material=1 size=40 x=0.5 y=0 width=0.5 height=1>", {{0, 54, 0x38}, {0, 0, 0x8038}}},
        // "b" with a value ends at its equals sign: the rest is text.
        {"<b=1>x</b>", {{0, 3, 0x1}, {6, 4, 0x8001}}},
        // br is no tag at all.
        {"<br>", {}},
        // Unbalanced, crossed or kindless tags drop the whole markup.
        {"<b>x</i>", {}},
        {"<b>x", {}},
        {"<width>x", {}},
        {"x</b>", {}},
    };
    for (const ParseCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        RichTextTags tags = Parse(c.text);
        ASSERT_EQ(tags.size(), c.tags.size());
        for (size_t i = 0; i < tags.size(); ++i)
        {
            EXPECT_EQ(tags[i].start, c.tags[i].start) << i;
            EXPECT_EQ(tags[i].length, c.tags[i].length) << i;
            EXPECT_EQ(tags[i].flags, c.tags[i].flags) << i;
        }
    }
}

TEST(RichTextTags, ReadsColourSizeAndQuadValues)
{
    struct ColorCase
    {
        const char* text;
        ColorRGBA color;
    };
    // Eight digits include alpha, 0x80 being 128; three digits are doubled, so f becomes ff. A
    // missing value or one of five digits gives white.
    const ColorCase colors[] = {
        {"<color=#ff000080>x</color>", ColorRGBA(255, 0, 0, 128)},
        {"<color=RED>x</color>", ColorRGBA(255, 0, 0, 255)},
        {"<color=#f00>x</color>", ColorRGBA(255, 0, 0, 255)},
        {"<color=#12345>x</color>", ColorRGBA(255, 255, 255, 255)},
        {"<color>x</color>", ColorRGBA(255, 255, 255, 255)},
        {"<color='blue'>x</color>", ColorRGBA(0, 0, 255, 255)},
    };
    for (const ColorCase& c : colors)
    {
        SCOPED_TRACE(c.text);
        RichTextTags tags = Parse(c.text);
        ASSERT_EQ(tags.size(), 2u);
        EXPECT_EQ(tags[0].color, c.color);
    }

    // Indexing [0] directly relies on the markup being accepted, since rejected markup has no
    // records.
    EXPECT_EQ(Parse("<size='20'>x</size>")[0].size, 20);
    EXPECT_EQ(Parse("<size=>x</size>")[0].size, 0);
    EXPECT_EQ(Parse("<size=1 2>x</size>")[0].size, 1); // values stop only at '>'
    // The length still covers the tag up to and including '>', 10 units, although the number ended
    // at the space.
    EXPECT_EQ(Parse("<size=1 2>x</size>")[0].length, 10);

    RichTextTags quad = Parse("<quad material=1 size=40 x=0.5 y=0 width=0.5 height=1 color=#00ff00>");
    ASSERT_EQ(quad.size(), 2u);
    EXPECT_EQ(quad[0].material, 1);
    EXPECT_EQ(quad[0].size, 40);
    EXPECT_FLOAT_EQ(quad[0].x, 0.5f);
    EXPECT_FLOAT_EQ(quad[0].y, 0.0f);
    EXPECT_FLOAT_EQ(quad[0].width, 0.5f);
    EXPECT_FLOAT_EQ(quad[0].height, 1.0f);
    EXPECT_EQ(quad[0].color, ColorRGBA(0, 255, 0, 255));
    EXPECT_EQ(quad[1].material, 1); // the closing record carries the attributes
    EXPECT_EQ(quad[0].flags, 0x3C);

    // A quad whose attributes run to the end of the text ends with its last unit.
    RichTextTags open = Parse("ab<quad x=0.25 width=0.");
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0].start, 2);
    // The tag starts at unit 2 of a text of 23 units, which leaves 21.
    EXPECT_EQ(open[0].length, 21);
    EXPECT_FLOAT_EQ(open[0].x, 0.25f);
    EXPECT_FLOAT_EQ(open[0].width, 0.0f);
}

TEST(RichTextTags, NamesMatchOnlyBeforeTheirTerminators)
{
    struct NameCase
    {
        const char* text;
        int32_t name;
        bool closing;
        int32_t position; // after the name
    };
    // The position is the index of the terminator, not of the unit after it: in the first row, 2
    // is the '>'. A space ends quad but not size, and '=' does not end a closing name.
    const NameCase cases[] = {
        {"<b>", kRichTextNameB, false, 2},       {"</B>", kRichTextNameB, true, 3},
        {"<b=", kRichTextNameB, false, 2},       {"</b=", kRichTextNameNone, true, 0},
        {"<quad ", kRichTextNameQuad, false, 5}, {"<Color=", kRichTextNameColor, false, 6},
        {"<b", kRichTextNameNone, false, 0},     {"<", kRichTextNameNone, false, 0},
        {"<size ", kRichTextNameNone, false, 0}, {"<height>", kRichTextNameHeight, false, 7},
    };
    for (const NameCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::vector<uint16_t> units = Units(c.text);
        int32_t position = 0;
        bool closing = false;
        EXPECT_EQ(ParseRichTextTagName(units.data(), int32_t(units.size()), position, closing), c.name);
        if (c.name != kRichTextNameNone)
        {
            EXPECT_EQ(closing, c.closing);
            EXPECT_EQ(position, c.position);
        }
    }
    // A unit outside ASCII never matches a letter.
    std::vector<uint16_t> wide = {'<', 0x162, '>'};
    int32_t position = 0;
    bool closing = false;
    // The low byte of 0x162 is 0x62, the letter 'b', so a comparison cut to eight bits would
    // wrongly match.
    EXPECT_EQ(ParseRichTextTagName(wide.data(), 3, position, closing), kRichTextNameNone);
}

TEST(TextFormatStack, OpeningTagsPushAccumulatedFormatsAndClosingTagsPop)
{
    TextFormatStack stack;
    stack.Reset(ColorRGBA(1, 2, 3, 4), 16, 0);
    RichTextTags tags = Parse("<i><b><color=red><size=30><material=3>x</material></size></color></b></i>");
    // Records 0 to 4 open and 5 to 9 close, innermost first.
    ASSERT_EQ(tags.size(), 10u);
    for (int i = 0; i < 5; ++i)
        stack.Apply(tags[size_t(i)]);
    // Italic 2 and bold 1 combined: an opening tag keeps what the entry below had and changes its
    // own field.
    EXPECT_EQ(stack.Top().style, 3);
    EXPECT_EQ(stack.Top().color, ColorRGBA(255, 0, 0, 255));
    EXPECT_EQ(stack.Top().size, 30);
    EXPECT_EQ(stack.Top().material, 3);
    // Pops the material entry and uncovers the one below, which has size 30 but still the base
    // material 0.
    stack.Apply(tags[5]);
    EXPECT_EQ(stack.Top().material, 0);
    EXPECT_EQ(stack.Top().size, 30);
    for (int i = 6; i < 10; ++i)
        stack.Apply(tags[size_t(i)]);
    EXPECT_EQ(stack.Depth(), 1u);
    EXPECT_EQ(stack.Top().color, ColorRGBA(1, 2, 3, 4));
    EXPECT_EQ(stack.Top().size, 16);
    // The base entry stays whatever closes.
    stack.Apply(tags[9]);
    EXPECT_EQ(stack.Depth(), 1u);
}
