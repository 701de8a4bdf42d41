/*
 * Feeds input scripts as text to UIKitParseInputScript and checks the events, or the error, that
 * come back. A script is read line by line, each line holding a frame number and one event, and
 * frames may repeat but never go back. Parsing is all or nothing: one bad line gives false, an
 * error that starts with file and line, and no events. Key names are judged by a function the
 * caller passes in, so these tests bring their own small one. The last test damages a good script
 * in many ways and checks only the rules that must hold for any input.
 */
#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "platform/uikit/UIKitInputScript.h"
#include "platform/uikit/UIKitTouch.h"

namespace
{
// Stands in for the host's list of key names. The match is exact, so "Space" and the empty name
// are both unknown.
bool KnownKey(const char* name)
{
    return std::string(name) == "space" || std::string(name) == "left ctrl";
}
} // namespace

TEST(UIKitInputScript, EveryKindOfLineIsRead)
{
    // Besides the kinds of event, the text tries the layout: a comment, an empty line, a line
    // ending in CR LF, leading spaces and a last line without a line feed. Ten lines give eight
    // events, as the first two hold none.
    const std::string text = "# a comment\n"
                             "\n"
                             "1 touch 7 began 10.5 -2\r\n"
                             "  1 key \"left ctrl\" down\n"
                             "2 accel 0 -1 0.25\n"
                             "2 pad 3 connect\n"
                             "2 pad 3 leftStickY -0.5\n"
                             "3 pad 3 disconnect\n"
                             "3 text \"h\\\"i \\\\ ü\"\n"
                             "9 keyboard return";
    UIKitInputScript script;
    std::string error;
    ASSERT_TRUE(UIKitParseInputScript("in.txt", text, &KnownKey, script, error)) << error;
    ASSERT_EQ(script.events.size(), 8u);
    const UIKitScriptEvent& touch = script.events[0];
    EXPECT_EQ(touch.kind, UIKitScriptEventKind::kTouch);
    EXPECT_EQ(touch.frame, 1);
    // Comments and empty lines count towards the line number, so an error can point at the right
    // place in the file.
    EXPECT_EQ(touch.line, 3);
    EXPECT_EQ(touch.identifier, 7);
    EXPECT_EQ(touch.phase, kUIKitTouchBegan);
    // Exact comparison works because 10.5, like the other fractions in this script, has an exact
    // binary form.
    EXPECT_EQ(touch.values[0], 10.5);
    EXPECT_EQ(touch.values[1], -2.0);
    EXPECT_EQ(script.events[1].text, "left ctrl");
    EXPECT_TRUE(script.events[1].down);
    EXPECT_EQ(script.events[2].values[2], 0.25);
    EXPECT_EQ(script.events[3].kind, UIKitScriptEventKind::kPadConnect);
    EXPECT_EQ(script.events[4].element, UIKitPadElement::kLeftStickY);
    EXPECT_EQ(script.events[4].values[0], -0.5);
    EXPECT_EQ(script.events[5].kind, UIKitScriptEventKind::kPadDisconnect);
    // Inside quotes a backslash protects a quote or another backslash, and bytes beyond ASCII pass
    // through as they are.
    EXPECT_EQ(script.events[6].text, "h\"i \\ ü");
    EXPECT_EQ(script.events[7].kind, UIKitScriptEventKind::kKeyboard);
    EXPECT_EQ(script.events[7].text, "return");
    EXPECT_STREQ(UIKitPadElementName(UIKitPadElement::kButtonA), "a");
}

TEST(UIKitInputScript, ABadLineRefusesTheFileWithItsPlace)
{
    struct Case
    {
        const char* line;
        const char* reason;
    };
    // Each row breaks one rule and names the reason expected for it. The long frame number has
    // twenty digits and does not fit in 64 bits, and 1e999 is beyond the range of a double; both
    // must be refused, not clamped. "nan" is refused as well, although common number parsers
    // accept it.
    const Case cases[] = {
        {"x touch 1 began 0 0", "a line starts with its frame, a whole number from 1"},
        {"0 touch 1 began 0 0", "a line starts with its frame, a whole number from 1"},
        {"99999999999999999999 accel 0 0 0", "a line starts with its frame, a whole number from 1"},
        {"1 tuch 1 began 0 0", "unknown event"},
        {"1", "an event name must follow the frame"},
        {"1 touch one began 0 0", "a touch needs a whole-number ID"},
        {"1 touch 1 began 0", "a touch needs an X and a Y in view points"},
        {"1 touch 1 began nan 0", "a touch needs an X and a Y in view points"},
        {"1 touch 1 began 1e999 0", "a touch needs an X and a Y in view points"},
        {"1 touch 1 lifted 0 0", "a touch phase is one of began, moved, stationary, ended, cancelled"},
        {"1 touch 1 began 0 0 0", "unexpected words at the end of the line"},
        {"1 key space down", "a key needs its name in quotes"},
        {"1 key \"space down", "a key needs its name in quotes"},
        {"1 key \"Space\" down", "unknown key name"},
        {"1 key \"\" down", "unknown key name"},
        {"1 key \"space\" pressed", "a key goes down or up"},
        {"1 accel 0 0", "an acceleration needs X, Y and Z"},
        {"1 pad 0 connect", "a pad needs a number from 1"},
        {"1 pad 1", "a pad needs connect, disconnect or an element"},
        {"1 pad 1 start 1", "unknown pad element"},
        {"1 pad 1 a", "a pad element needs a value"},
        {"1 text hello", "typed text goes in quotes"},
        {"1 keyboard close", "a keyboard action is one of done, cancel, return"},
        {"1 keyboard", "a keyboard action is one of done, cancel, return"},
    };
    for (const Case& c : cases)
    {
        UIKitInputScript script;
        std::string error;
        const std::string text = std::string("1 accel 0 0 0\n# fine so far\n") + c.line + "\n";
        EXPECT_FALSE(UIKitParseInputScript("in.txt", text, &KnownKey, script, error)) << c.line;
        EXPECT_EQ(error, std::string("in.txt:3: ") + c.reason) << c.line;
        EXPECT_TRUE(script.events.empty()) << c.line;
    }
    UIKitInputScript script;
    std::string error;
    EXPECT_FALSE(UIKitParseInputScript("in.txt", "5 accel 0 0 0\n4 accel 0 0 0\n", nullptr, script, error));
    EXPECT_EQ(error, "in.txt:2: the frame goes back");
    // A file that cannot be read, a folder among them, is refused with why.
    const std::string folder = ::testing::TempDir();
    for (const auto& [path, reason] :
         {std::pair<std::string, const char*>{"/nonexistent/in.txt", std::strerror(ENOENT)},
          {folder, std::strerror(EISDIR)}})
    {
        EXPECT_FALSE(UIKitReadInputScript(path, nullptr, script, error)) << path;
        EXPECT_EQ(error, path + ":0: the input file cannot be read: " + reason);
    }
}

// Cut short or with bits flipped, a script reads or is refused with a place;
// it never crashes and never yields an event that breaks the rules.
TEST(UIKitInputScript, DamagedScriptsReadOrAreRefusedWithAPlace)
{
    const std::string text = "1 pad 1 connect\n2 touch 1 began 10 20\n2 key \"space\" down\n"
                             "3 text \"abc\"\n4 keyboard done\n5 accel 1 2 3\n6 pad 1 rightTrigger 1\n";
    // Holds for any input: a refusal names the file at the very start of its error, and an
    // accepted script has frames from 1 that never decrease.
    auto check = [](const std::string& damaged)
    {
        UIKitInputScript script;
        std::string error;
        if (!UIKitParseInputScript("in.txt", damaged, &KnownKey, script, error))
        {
            // rfind with position 0 looks at the start only, which makes it a test for a prefix.
            EXPECT_EQ(error.rfind("in.txt:", 0), 0u) << error;
            return;
        }
        int64_t frame = 1;
        for (const UIKitScriptEvent& event : script.events)
        {
            EXPECT_GE(event.frame, frame);
            frame = event.frame;
        }
    };
    // Every possible cut, from the empty text to the whole script, so each quote, number and word
    // is broken off at each of its characters.
    for (size_t size = 0; size <= text.size(); ++size)
        check(text.substr(0, size));
    // The seed is fixed, so all 500 rounds are the same on every run.
    std::mt19937 random(37);
    for (int round = 0; round < 500; ++round)
    {
        std::string flipped = text;
        for (int i = 0; i < 1 + round % 3; ++i)
        {
            const size_t bit = random() % (flipped.size() * 8);
            // Flips a single bit: bit 10 is byte 1 with the mask 1 << 2. Drawing the same bit
            // twice in a round puts it back.
            flipped[bit / 8] = char(flipped[bit / 8] ^ (1 << (bit % 8)));
        }
        check(flipped);
    }
}
