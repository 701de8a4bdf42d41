#include <gtest/gtest.h>

#include <random>

#include "runtime/shaders/tintforge/ShaderPlatforms.h"
#include "tests/shaders/tintforge/TintforgeTestSupport.h"

using namespace tintforge_test;

namespace
{
// Parses a damaged text twice: it must give a tree or a failure with an error
// entry, and the second parse (after the first registered any new tag texts)
// must give back every allocation it made.
void ExpectTreeOrCleanError(const std::string& text, const char* what, size_t where)
{
    auto first = ParseText(text);
    if (first->tree == nullptr)
    {
        EXPECT_TRUE(first->errors.HasErrors()) << what << " at " << where;
    }
    first.reset();
    int before = LiveShaderHeapAllocations();
    ParseText(text);
    EXPECT_EQ(LiveShaderHeapAllocations(), before) << what << " at " << where;
}

class TintforgeParseCorruption : public ::testing::Test
{
protected:
    void SetUp() override { Tintforge::RegisterShaderPlatformName("glcore "); }
    void TearDown() override { Tintforge::ClearShaderPlatformNames(); }
};

TEST_F(TintforgeParseCorruption, EveryTruncation)
{
    for (const std::string& fixture : FixtureShaders())
        for (size_t length = 0; length < fixture.size(); ++length)
            ExpectTreeOrCleanError(fixture.substr(0, length), "truncated", length);
}

TEST_F(TintforgeParseCorruption, SeededFlips)
{
    std::mt19937 random(0x7F0C3u);
    for (const std::string& fixture : FixtureShaders())
    {
        for (int round = 0; round < 1500; ++round)
        {
            std::string text = fixture;
            int flips = 1 + int(random() % 3);
            size_t where = 0;
            for (int i = 0; i < flips; ++i)
            {
                where = random() % text.size();
                // Mostly single bit flips; sometimes a byte the scanner treats specially.
                static const char kSpecial[] = {'{', '}', '"',  '[',  ']',  '/',
                                                '*', '#', '\0', '\r', '\n', char(0x80)};
                if (random() % 4 == 0)
                    text[where] = kSpecial[random() % sizeof(kSpecial)];
                else
                    text[where] = char(text[where] ^ (1 << (random() % 8)));
            }
            ExpectTreeOrCleanError(text, "flipped", where);
        }
    }
}
} // namespace
