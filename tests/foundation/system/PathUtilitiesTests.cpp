/*
 * Checks the path helpers as pure text operations: joining, parent folders, extensions,
 * components, prefixes and splitting. Nearly all tests walk a table of inputs and expected texts
 * and name the input on failure. The paths need not exist, since the results follow from the
 * characters alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/foundation/system/PathUtilities.h"

namespace
{
struct PathCase
{
    const char* input;
    const char* expected;
};

struct PairCase
{
    const char* a;
    const char* b;
    const char* expected;
};
} // namespace

TEST(PathUtilities, AppendJoinsWithExactlyOneSeparator)
{
    // Only the slashes at the joint are merged. "a/" and "/b" lose one of their two, while "a//"
    // and "/b" keep the double slash that was already in the first part. An empty side adds no
    // separator.
    const PairCase cases[] = {
        {"a/", "/b", "a/b"}, {"a", "b", "a/b"},  {"", "b", "b"},  {"a", "", "a"},
        {"a/", "b", "a/b"},  {"a", "/b", "a/b"}, {"/", "/", "/"}, {"a//", "/b", "a//b"},
    };
    for (const PairCase& c : cases)
        EXPECT_EQ(PathAppend(c.a, c.b), c.expected) << c.a << " + " << c.b;
}

TEST(PathUtilities, ParentFolder)
{
    // Trailing slashes are ignored before the last component is cut off, so "a/b//" gives "a", and
    // a run of slashes before that component goes with it. The root is the parent of "/a" but has
    // no parent of its own.
    const PathCase cases[] = {
        {"a/b/c", "a/b"}, {"a/b/", "a"}, {"/a", "/"},    {"a", ""},      {"a//b", "a"},
        {"", ""},         {"/", ""},     {"//a//", "/"}, {"/a/b", "/a"}, {"a/b//", "a"},
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(PathParentFolder(c.input), c.expected) << c.input;
}

TEST(PathUtilities, ExtensionsBelongToTheLastComponent)
{
    // A dot counts only after the last slash, so "dir.x/file" has no extension, and of several
    // dots the last one decides.
    const PathCase extensions[] = {
        {"dir.x/file", ""}, {"file.tar.gz", "gz"}, {"a/b.txt", "txt"}, {"noext", ""}, {"trailing.", ""},
    };
    for (const PathCase& c : extensions)
        EXPECT_EQ(PathGetExtension(c.input), c.expected) << c.input;

    const PathCase removed[] = {
        {"dir.x/file", "dir.x/file"},
        {"file.tar.gz", "file.tar"},
        {"a/b.txt", "a/b"},
        {"noext", "noext"},
    };
    for (const PathCase& c : removed)
        EXPECT_EQ(PathRemoveExtension(c.input), c.expected) << c.input;

    EXPECT_EQ(PathAppendExtension("a/b", "tmp"), "a/b.tmp");
    EXPECT_EQ(PathAppendExtension("a/b", ""), "a/b");
}

TEST(PathUtilities, ComponentsAndLeadingSlashes)
{
    const PathCase last[] = {{"a/b/c.txt", "c.txt"}, {"c.txt", "c.txt"}, {"a/", ""}};
    for (const PathCase& c : last)
        EXPECT_EQ(PathLastComponent(c.input), c.expected) << c.input;

    const PathCase afterFirst[] = {{"a/b/c", "b/c"}, {"abc", ""}, {"/x", "x"}};
    for (const PathCase& c : afterFirst)
        EXPECT_EQ(PathAfterFirstSeparator(c.input), c.expected) << c.input;

    // One leading slash is removed, but a double one stays whole, and so does a path that is
    // nothing but a slash.
    const PathCase leading[] = {{"/a", "a"}, {"//server", "//server"}, {"/", "/"}, {"a", "a"}, {"", ""}};
    for (const PathCase& c : leading)
        EXPECT_EQ(PathRemoveLeadingSlash(c.input), c.expected) << c.input;

    EngineString text("a\\b\\c");
    ConvertBackslashesToSlashes(text);
    EXPECT_EQ(text, "a/b/c");
}

TEST(PathUtilities, SkipPathPrefix)
{
    // The slashes after the prefix are skipped along with it. With true, leading slashes go even
    // when the prefix is absent; with false, the prefix is also found in the middle of the text,
    // and a text without it comes back whole.
    const char* text = "mem://data/x";
    EXPECT_STREQ(SkipPathPrefix(text, "mem:", 4, true), "data/x");
    EXPECT_STREQ(SkipPathPrefix("/data/x", "mem:", 4, true), "data/x");
    EXPECT_STREQ(SkipPathPrefix("abc/mem:/q", "mem:", 4, false), "q");
    EXPECT_STREQ(SkipPathPrefix("abc", "mem:", 4, false), "abc");
}

TEST(PathUtilities, SplitStringLeavesOutEmptyPieces)
{
    struct Case
    {
        const char* text;
        std::vector<const char*> pieces;
    };
    const Case cases[] = {
        {",a,,b,", {"a", "b"}},
        {"", {}},
        {",,,", {}},
        {"single", {"single"}},
    };
    for (const Case& c : cases)
    {
        EngineStringList pieces = SplitString(c.text, std::strlen(c.text), ',');
        // The sizes must agree before the loop reads c.pieces at the same index.
        ASSERT_EQ(pieces.size(), c.pieces.size()) << c.text;
        for (size_t i = 0; i < pieces.size(); ++i)
            EXPECT_EQ(pieces[i], c.pieces[i]);
    }
    // The length bounds the text.
    EngineStringList cut = SplitString("ab,cd", 4, ',');
    // Four characters of "ab,cd" are "ab,c", so the second piece ends after "c".
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[1], "c");
}
