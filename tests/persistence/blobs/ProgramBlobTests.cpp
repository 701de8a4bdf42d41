/*
 * Builds program blobs in memory and checks what ParseProgramBlob makes of complete ones, of each
 * shorter prefix of a complete one, and of ones whose counts or lengths exceed the bytes present.
 * A small builder appends words and padded strings in the order the parser expects: header,
 * keywords, code, flags, channel bindings, constant buffers, resources. A rejected blob gives a
 * null pointer, while an accepted one gives parameters that the test must hand to
 * DestroyProgramParameters. Keywords land in the process-wide ShaderKeywordMap, so the test that
 * fills that map resets it before and after.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/persistence/blobs/ProgramBlob.h"
#include "runtime/persistence/blobs/ProgramParameters.h"
#include "runtime/persistence/blobs/ShaderKeywordMap.h"
#include "tests/support/ReportCapture.h"

namespace
{
// Writes blobs word by word, as the shader compiler lays them out.
class BlobBuilder
{
public:
    BlobBuilder& Word(uint32_t value)
    {
        // Lowest byte first whatever the host's byte order: 0x51 becomes 51 00 00 00.
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(value >> (8 * i)));
        return *this;
    }
    BlobBuilder& String(const std::string& text)
    {
        Word(uint32_t(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        // Padding is counted from the start of the whole buffer, not of the string, so it is right
        // only while everything before the string ends on a four-byte boundary. "BLOB_KEY_A" takes
        // 4 + 10 + 2 = 16 bytes.
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return *this;
    }
    // Five words, 20 bytes. The first two are what GetProgramBlobFormat looks at; the remaining
    // three are left at zero.
    BlobBuilder& Header(uint32_t format = 0x51)
    {
        return Word(kProgramBlobMagic).Word(format).Word(0).Word(0).Word(0);
    }
    // Returns null for a rejected blob; otherwise the caller owns the result and frees it with
    // DestroyProgramParameters.
    ProgramParameters* Parse() const { return ParseProgramBlob(bytes.data(), bytes.data() + bytes.size()); }

    std::vector<uint8_t> bytes;
};

// A complete blob: two keywords, five code bytes, two bindings, two constant
// buffers and four resources.
BlobBuilder FullBlob()
{
    BlobBuilder blob;
    blob.Header().Word(2).String("BLOB_KEY_A").String("BLOB_KEY_B");
    blob.Word(5);
    for (uint8_t b : {1, 2, 3, 4, 5})
        blob.bytes.push_back(b);
    // The raw code bytes bypass String(), so their padding is added by hand: 5 + 3 = 8. Without it
    // the following words would be misaligned and later strings would get the wrong padding.
    blob.bytes.insert(blob.bytes.end(), {0, 0, 0});
    // The flags word, then a count of two bindings, then the pairs (0, 3) and (1, 4) as source and
    // target.
    blob.Word(0x30).Word(2).Word(0).Word(3).Word(1).Word(4);
    blob.Word(2);
    blob.String("$Globals").Word(64).Word(2);
    // A parameter is a name and six words, w1 to w6. The fourth is 0 for the two parameters that
    // end up as vectors and 1 for the one that ends up as a matrix. The value kept as extra comes
    // from w3 for a vector and from w2 for a matrix, which is why those words differ within each
    // record here.
    blob.String("_Color").Word(0).Word(11).Word(4).Word(0).Word(99).Word(16);
    blob.String("_Matrix").Word(16).Word(4).Word(12).Word(1).Word(99).Word(64);
    blob.String("PerDraw").Word(128).Word(1);
    blob.String("_Scale").Word(2).Word(0).Word(3).Word(0).Word(0).Word(32);
    blob.Word(4);
    // A resource is a name, a kind, an index and one more word. For a texture the low byte of that
    // word is the dimension and the upper 24 bits are a signed sampler index: 0xFFFFFF02 gives
    // dimension 2 and sampler -1, and (5 << 8) | 3 gives dimension 3 and sampler 5.
    blob.String("_MainTex").Word(0).Word(0).Word(0xFFFFFF02u);
    blob.String("_Other").Word(0).Word(1).Word((5u << 8) | 3u);
    blob.String("sampler_Main").Word(1).Word(2).Word(0);
    blob.String("_Data").Word(3).Word(9).Word(0); // unknown kind, skipped
    return blob;
}
} // namespace

TEST(ProgramBlob, FormatWordNeedsMagicAndEightBytes)
{
    ReportCapture console;
    BlobBuilder onlyMagic;
    onlyMagic.Word(kProgramBlobMagic);
    EXPECT_EQ(GetProgramBlobFormat(onlyMagic.bytes.data(), onlyMagic.bytes.data() + 4), 0u);
    EXPECT_EQ(onlyMagic.Parse(), nullptr);

    BlobBuilder blob = FullBlob();
    EXPECT_EQ(GetProgramBlobFormat(blob.bytes.data(), blob.bytes.data() + blob.bytes.size()), 0x51u);
    // Flipping one bit of the first byte spoils the magic while leaving the length and the format
    // word intact, so the 0 can come only from the magic check.
    blob.bytes[0] ^= 1;
    EXPECT_EQ(GetProgramBlobFormat(blob.bytes.data(), blob.bytes.data() + blob.bytes.size()), 0u);
    EXPECT_EQ(blob.Parse(), nullptr);
}

TEST(ProgramBlob, ParsesEverySection)
{
    // The builder is a temporary that is gone after this statement, so the checks below also need
    // the parameters to hold their own copies of names and code rather than pointers into the
    // blob.
    ProgramParameters* parameters = FullBlob().Parse();
    ASSERT_NE(parameters, nullptr);
    EXPECT_EQ(parameters->m_Format, 0x51u);
    EXPECT_TRUE(parameters->HasKeyword(ShaderKeywordMap::Create("BLOB_KEY_A")));
    EXPECT_TRUE(parameters->HasKeyword(ShaderKeywordMap::Create("BLOB_KEY_B")));
    ASSERT_EQ(parameters->m_Code.size(), 5u);
    EXPECT_EQ(parameters->m_Code[4], 5);
    EXPECT_EQ(parameters->m_Flags, 0x30u);
    ASSERT_EQ(parameters->m_ChannelBindings.size(), 2u);
    EXPECT_EQ(parameters->m_ChannelBindings[1].source, 1u);
    EXPECT_EQ(parameters->m_ChannelBindings[1].target, 4u);

    // The first buffer record is read into the global lists, not added.
    ASSERT_EQ(parameters->m_ConstantBuffers.size(), 1u);
    EXPECT_EQ(parameters->m_ConstantBuffers[0]->name, "PerDraw");
    EXPECT_EQ(parameters->m_ConstantBuffers[0]->size, 128);
    ASSERT_EQ(parameters->m_VectorParams.size(), 1u);
    EXPECT_EQ(parameters->m_VectorParams[0]->name, "_Color");
    EXPECT_EQ(parameters->m_VectorParams[0]->index, 0);
    EXPECT_EQ(parameters->m_VectorParams[0]->w6, 16);
    EXPECT_EQ(parameters->m_VectorParams[0]->extra, 4); // w3
    ASSERT_EQ(parameters->m_MatrixParams.size(), 1u);
    EXPECT_EQ(parameters->m_MatrixParams[0]->extra, 4); // w2
    EXPECT_EQ(parameters->m_MatrixParams[0]->w6, 64);
    ASSERT_EQ(parameters->m_ConstantBuffers[0]->vectorParams.size(), 1u);
    EXPECT_EQ(parameters->m_ConstantBuffers[0]->vectorParams[0]->name, "_Scale");

    ASSERT_EQ(parameters->m_Textures.size(), 2u);
    EXPECT_EQ(parameters->m_Textures[0]->dimension, 2);
    EXPECT_EQ(parameters->m_Textures[0]->samplerIndex, -1);
    EXPECT_EQ(parameters->m_Textures[1]->dimension, 3);
    EXPECT_EQ(parameters->m_Textures[1]->samplerIndex, 5);
    EXPECT_EQ(parameters->m_Textures[1]->index, 1);
    ASSERT_EQ(parameters->m_Samplers.size(), 1u);
    EXPECT_EQ(parameters->m_Samplers[0]->index, 2);
    // The record of unknown kind must not turn up as a buffer either.
    EXPECT_TRUE(parameters->m_Buffers.empty());
    DestroyProgramParameters(parameters);
}

TEST(ProgramBlob, EveryTruncationFails)
{
    BlobBuilder blob = FullBlob();
    ReportCapture console;
    // The full blob is 348 bytes, so lengths 0 to 347 are tried. They cut inside words, strings,
    // padding and the skipped last record, and the parser has to notice each cut even when
    // everything before it was read correctly.
    for (size_t length = 0; length < blob.bytes.size(); ++length)
        EXPECT_EQ(ParseProgramBlob(blob.bytes.data(), blob.bytes.data() + length), nullptr) << length;
    EXPECT_TRUE(console.ConsoleContains("Compiled program data is truncated or malformed"));
}

TEST(ProgramBlob, CodeLongerThanTheRestFails)
{
    ReportCapture console;
    BlobBuilder blob;
    // No keywords, then nine code bytes announced with only eight following: one too many.
    blob.Header().Word(0).Word(9);
    for (int i = 0; i < 8; ++i)
        blob.bytes.push_back(0);
    EXPECT_EQ(blob.Parse(), nullptr);

    BlobBuilder fits;
    fits.Header().Word(0).Word(8);
    for (int i = 0; i < 8; ++i)
        fits.bytes.push_back(0);
    // Eight code bytes need no padding. The four zeros are the flags and the counts of bindings,
    // buffers and resources; a blob may leave those sections empty but may not omit their counts.
    fits.Word(0).Word(0).Word(0).Word(0);
    ProgramParameters* parameters = fits.Parse();
    ASSERT_NE(parameters, nullptr);
    DestroyProgramParameters(parameters);
}

TEST(ProgramBlob, StringsArePaddedToFourBytes)
{
    ReportCapture console;
    BlobBuilder blob;
    // 4 bytes of length and 5 of text make 9, rounded up to 12.
    blob.String("abcde");
    EXPECT_EQ(blob.bytes.size(), 12u);
    BlobBuilder huge;
    huge.Header().Word(1).Word(0xFFFFFFFFu); // a keyword longer than everything
    EXPECT_EQ(huge.Parse(), nullptr);
}

// Past the map's limit a blob's new keyword is not registered: it shares the
// last index, so the parameters still carry a keyword bit.
TEST(ProgramBlob, KeywordsPastTheMapsLimitShareTheLastIndex)
{
    // Starting from a fresh map means no LIMIT_TEST_ name is registered yet; one left over would
    // answer with its old index instead of i.
    ShaderKeywordMap::Cleanup();
    ShaderKeywordMap::Initialize();
    for (int i = ShaderKeywordMap::Count(); i < kMaxShaderKeywords; ++i)
        ASSERT_EQ(ShaderKeywordMap::Create(("LIMIT_TEST_" + std::to_string(i)).c_str()), i);
    ReportCapture console;
    BlobBuilder blob;
    // The first name is new and finds the map full, so it gets index 127, which LIMIT_TEST_127
    // already holds. The second was registered by Initialize and is looked up without needing
    // room.
    blob.Header().Word(2).String("LIMIT_TEST_OVER").String("FOG_EXP");
    blob.Word(0).Word(0).Word(0).Word(0).Word(0);
    ProgramParameters* parameters = blob.Parse();
    ASSERT_NE(parameters, nullptr);
    EXPECT_TRUE(parameters->HasKeyword(kMaxShaderKeywords - 1));
    EXPECT_TRUE(parameters->HasKeyword(kKeywordFogExp)); // known names still answer
    EXPECT_EQ(ShaderKeywordMap::Count(), kMaxShaderKeywords);
    EXPECT_TRUE(console.ConsoleContains("Maximum number (128) of shader keywords exceeded, keyword "
                                        "LIMIT_TEST_OVER will be ignored."));
    DestroyProgramParameters(parameters);
    // A full map would make new keywords of later tests share index 127 too, so the map is put
    // back to its initial state.
    ShaderKeywordMap::Cleanup();
    ShaderKeywordMap::Initialize();
}

// Every count and length the blob carries, set near the top of its 32 bits:
// none may wrap a bounds check (a length of 0xFFFFFFFD pads to zero in 32-bit
// arithmetic) or size an allocation before the bytes are known to be there.
TEST(ProgramBlob, CountsAndLengthsNearTheTopOfTheirRangeFail)
{
    // Each value breaks a different shortcut. 0xFFFFFFFC is already a multiple of four, but adding
    // the 4 bytes of its length word wraps to 0. 0x40000000 items of 4 or 8 bytes also come to 0
    // in 32 bits. 0x80000000 turns negative when stored as a signed int.
    const uint32_t values[] = {0xFFFFFFFFu, 0xFFFFFFFDu, 0xFFFFFFFCu, 0x80000000u, 0x40000000u};
    struct Field
    {
        // Each builder writes valid data up to the field named here and puts the value under test
        // there, so the parser gets that far before it fails. The lambdas capture nothing and
        // therefore convert to plain function pointers; their deduced return type is a value, so
        // the chained temporary is copied before it dies.
        const char* what;
        BlobBuilder (*build)(uint32_t value);
    } fields[] = {
        {"keyword count", [](uint32_t v) { return BlobBuilder().Header().Word(v).String("BLOB_KEY_A"); }},
        {"keyword length",
         [](uint32_t v)
         {
             BlobBuilder b;
             b.Header().Word(1).Word(v).Word(0).Word(0);
             return b;
         }},
        {"code size", [](uint32_t v) { return BlobBuilder().Header().Word(0).Word(v).Word(0).Word(0); }},
        {"binding count",
         [](uint32_t v) { return BlobBuilder().Header().Word(0).Word(0).Word(0).Word(v).Word(1); }},
        {"buffer count", [](uint32_t v)
         { return BlobBuilder().Header().Word(0).Word(0).Word(0).Word(0).Word(v).String("$Globals"); }},
        {"buffer name length", [](uint32_t v)
         { return BlobBuilder().Header().Word(0).Word(0).Word(0).Word(0).Word(1).Word(v).Word(0); }},
        {"parameter count",
         [](uint32_t v)
         {
             // The parameter count follows a complete buffer name and size, so those have to be
             // well formed for the parser to reach it.
             return BlobBuilder()
                 .Header()
                 .Word(0)
                 .Word(0)
                 .Word(0)
                 .Word(0)
                 .Word(1)
                 .String("$Globals")
                 .Word(16)
                 .Word(v);
         }},
        {"resource count",
         [](uint32_t v) {
             return BlobBuilder().Header().Word(0).Word(0).Word(0).Word(0).Word(0).Word(v).String("_MainTex");
         }},
    };
    ReportCapture console;
    for (const Field& field : fields)
        for (uint32_t value : values)
        {
            // Eight fields times five values run through one assertion, so the trace names the
            // failing pair.
            SCOPED_TRACE(std::string(field.what) + " " + std::to_string(value));
            EXPECT_EQ(field.build(value).Parse(), nullptr);
        }
    EXPECT_TRUE(console.ConsoleContains("Compiled program data is truncated or malformed"));
}
