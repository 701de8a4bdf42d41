/*
 * Damages a working shader in two ways, by cutting it at each possible length and by flipping
 * single bits, first in its text and then in its program blob. Each damaged input goes through
 * Expect, which checks for an error entry and for leaked allocations. The random generators have
 * fixed seeds, so a failing round comes back on the next run.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "runtime/shaders/tintforge/ParsedShader.h"
#include "runtime/shaders/tintforge/ShaderPlatforms.h"
#include "tests/shaders/tintforge/ConversionFixtures.h"
#include "tests/shaders/tintforge/MapShaderLookup.h"
#include "tests/shaders/tintforge/TintforgeTestSupport.h"
#include "tests/support/ReportCapture.h"

using namespace tintforge_test;

namespace
{
// The lit shader converted from damaged texts and damaged program blobs: a
// runtime shader or null with an error entry, and a second conversion of the
// same input gives back every allocation it made (the first may register
// new names, tags and keywords for good).
class ConversionCorruption : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tintforge::ClearShaderPlatformNames();
        Tintforge::RegisterShaderPlatformName("glcore ");
        // The lit shader names this one in its UsePass and its fallback, so it has to be in the
        // lookup before the first parse.
        lookup.Add("Tests/Base", kBaseShaderText);
        lit = &lookup.Add("Tests/Lit", "");
        lit->blob = LitShaderBlob();
        // The undamaged shader must convert, or the failures provoked later would prove nothing.
        ASSERT_NE(lit->Parse(kLitShaderText), nullptr);
    }
    void TearDown() override { Tintforge::ClearShaderPlatformNames(); }

    void Expect(const std::string& text, const char* what, size_t where)
    {
        Tintforge::ParsedShader* form = lit->Parse(text);
        if (form == nullptr)
        {
            EXPECT_FALSE(lit->errors.IsEmpty()) << what << " at " << where;
        }
        // Parsing an empty text drops what the last parse left behind, so the count taken next is
        // a baseline without a converted shader.
        lit->Parse("");
        int before = LiveShaderHeapAllocations();
        lit->Parse(text);
        lit->Parse("");
        EXPECT_EQ(LiveShaderHeapAllocations(), before) << what << " at " << where;
    }

    ReportCapture quiet;
    TintforgeDevice device;
    MapShaderLookup lookup;
    TestShader* lit = nullptr;
};
} // namespace

TEST_F(ConversionCorruption, EveryTruncationOfTheText)
{
    const std::string text = kLitShaderText;
    for (size_t length = 0; length < text.size(); ++length)
        Expect(text.substr(0, length), "truncated", length);
}

TEST_F(ConversionCorruption, SeededFlipsOfTheText)
{
    std::mt19937 random(0x51A7u);
    const std::string original = kLitShaderText;
    for (int round = 0; round < 1200; ++round)
    {
        std::string text = original;
        size_t where = random() % text.size();
        // XOR with a mask of one set bit changes just that bit; bit 7 turns an ASCII character
        // into a byte outside ASCII.
        text[where] = char(text[where] ^ (1 << (random() % 8)));
        Expect(text, "flipped", where);
    }
}

TEST_F(ConversionCorruption, EveryTruncationAndSeededFlipsOfTheBlob)
{
    const std::vector<uint8_t> blob = LitShaderBlob();
    for (size_t length = 0; length < blob.size(); ++length)
    {
        lit->blob.assign(blob.begin(), blob.begin() + ptrdiff_t(length));
        Expect(kLitShaderText, "blob truncated", length);
    }
    std::mt19937 random(0xB10Bu);
    for (int round = 0; round < 1500; ++round)
    {
        // Restoring the whole blob first keeps the damage at one bit a round instead of letting it
        // pile up.
        lit->blob = blob;
        size_t where = random() % blob.size();
        lit->blob[where] = uint8_t(lit->blob[where] ^ (1 << (random() % 8)));
        Expect(kLitShaderText, "blob flipped", where);
    }
}
