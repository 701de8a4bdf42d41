#include "runtime/persistence/archive/Compressor.h"

#include "runtime/persistence/archive/LzmaDecompressor.h"
#include "tests/persistence/archive/ArchiveTestSupport.h"

namespace
{
struct FactoryCase
{
    uint32_t kind;
    bool hasCompressor;
    bool hasDecompressor;
    uint32_t decoderType;
};

// Which kinds can be encoded and decoded.
constexpr FactoryCase kFactoryCases[] = {
    {0, false, false, 0}, {1, false, true, 1},  {2, true, true, 2},
    {3, false, true, 2},  {4, false, false, 0}, {63, false, false, 0},
};

TEST(CompressorFactoryTest, GivesTheCodersOfEachKind)
{
    for (const FactoryCase& c : kFactoryCases)
    {
        SCOPED_TRACE(c.kind);
        ICompressor* compressor = CreateCompressor(c.kind, kMemFile);
        IDecompressor* decompressor = CreateDecompressor(c.kind, kMemFile);
        EXPECT_EQ(compressor != nullptr, c.hasCompressor);
        EXPECT_EQ(decompressor != nullptr, c.hasDecompressor);
        if (decompressor != nullptr)
        {
            EXPECT_EQ(decompressor->GetCompressionType(), c.decoderType);
        }
        DestroyCompressor(compressor, kMemFile);
        DestroyDecompressor(decompressor, kMemFile);
    }
}

TEST(Lz4CompressorTest, BoundFollowsTheLibraryLimits)
{
    struct BoundCase
    {
        uint64_t size;
        uint64_t bound;
    };
    const BoundCase cases[] = {
        {0, 16}, {255, 272}, {0x7E000000, 0x7E000000ull + 0x7E000000ull / 255 + 16}, {0x7E000001, 0}};
    ICompressor* compressor = CreateCompressor(kCompressionLz4, kMemFile);
    for (const BoundCase& c : cases)
        EXPECT_EQ(compressor->GetMaxCompressedSize(c.size), c.bound) << c.size;
    DestroyCompressor(compressor, kMemFile);
}

TEST(Lz4CompressorTest, RoundTripsAndRefusesWhatDoesNotFit)
{
    ICompressor* compressor = CreateCompressor(kCompressionLz4, kMemFile);
    IDecompressor* decompressor = CreateDecompressor(kCompressionLz4, kMemFile);
    Bytes data = PatternBytes(50000, 3);
    Bytes encoded(compressor->GetMaxCompressedSize(data.size()));
    uint64_t encodedSize = encoded.size();
    ASSERT_TRUE(compressor->Compress(data.data(), data.size(), encoded.data(), encodedSize, 1));
    ASSERT_LT(encodedSize, data.size());

    Bytes decoded(data.size());
    uint64_t consumed = encodedSize;
    uint64_t produced = decoded.size();
    ASSERT_TRUE(decompressor->Decompress(encoded.data(), consumed, decoded.data(), produced));
    EXPECT_EQ(produced, data.size());
    EXPECT_EQ(decoded, data);

    Bytes noise = NoiseBytes(4096, 1);
    Bytes small(100);
    uint64_t smallSize = small.size();
    EXPECT_FALSE(compressor->Compress(noise.data(), noise.size(), small.data(), smallSize, 1));
    EXPECT_EQ(smallSize, 0u);

    void* state = nullptr;
    EXPECT_FALSE(compressor->CreateStreamState(state, 1));
    EXPECT_EQ(state, nullptr);
    DestroyCompressor(compressor, kMemFile);
    DestroyDecompressor(decompressor, kMemFile);
}

TEST(Lz4DecompressorTest, RejectsDamagedBlocksWithoutOverrunning)
{
    IDecompressor* decompressor = CreateDecompressor(kCompressionLz4HC, kMemFile);
    Bytes data = PatternBytes(20000, 9);
    Bytes block = Lz4HCBlock(data);
    Bytes decoded(data.size());
    uint64_t consumed = block.size();
    uint64_t produced = decoded.size();
    ASSERT_TRUE(decompressor->Decompress(block.data(), consumed, decoded.data(), produced));
    EXPECT_EQ(decoded, data);

    // Too little room, a cut block and a garbage block all fail.
    Bytes tight(data.size() / 2);
    consumed = block.size();
    produced = tight.size();
    EXPECT_FALSE(decompressor->Decompress(block.data(), consumed, tight.data(), produced));
    consumed = block.size() / 2;
    produced = decoded.size();
    EXPECT_FALSE(decompressor->Decompress(block.data(), consumed, decoded.data(), produced));
    Bytes garbage = NoiseBytes(300, 4);
    consumed = garbage.size();
    produced = decoded.size();
    EXPECT_FALSE(decompressor->Decompress(garbage.data(), consumed, decoded.data(), produced));
    EXPECT_LE(produced, decoded.size());
    DestroyDecompressor(decompressor, kMemFile);
}

TEST(LzmaDecompressorTest, DecodesWholeBlocksAndRejectsCutOnes)
{
    IDecompressor* decompressor = CreateDecompressor(kCompressionLzma, kMemFile);
    Bytes data = PatternBytes(100000, 5);
    Bytes block = LzmaBlock(data);
    Bytes decoded(data.size());
    uint64_t consumed = block.size();
    uint64_t produced = decoded.size();
    ASSERT_TRUE(decompressor->Decompress(block.data(), consumed, decoded.data(), produced));
    EXPECT_EQ(produced, data.size());
    EXPECT_EQ(decoded, data);

    consumed = block.size() - 40;
    produced = decoded.size();
    EXPECT_FALSE(decompressor->Decompress(block.data(), consumed, decoded.data(), produced));
    consumed = 4;
    produced = decoded.size();
    EXPECT_FALSE(decompressor->Decompress(block.data(), consumed, decoded.data(), produced));
    DestroyDecompressor(decompressor, kMemFile);
}

TEST(LzmaDecompressorTest, StreamNeedsThePropertiesFirstAndThenDecodesInAnyPieces)
{
    IDecompressor* decompressor = CreateDecompressor(kCompressionLzma, kMemFile);
    Bytes data = PatternBytes(300000, 7);
    Bytes block = LzmaBlock(data);

    void* state = nullptr;
    ASSERT_TRUE(decompressor->CreateStreamState(state));
    Bytes decoded(data.size());
    uint64_t consumed = 3;
    uint64_t produced = decoded.size();
    EXPECT_FALSE(
        decompressor->DecompressStream(state, block.data(), consumed, decoded.data(), produced, false));
    EXPECT_FALSE(LzmaDecompressor::IsStreamStateInitialised(state));

    // Pieces of input and output of unrelated sizes give the same bytes.
    const uint64_t pieceSizes[] = {5, 1, 700, 33, 4096};
    const uint64_t windowSizes[] = {1000, 1, 65536, 7};
    uint64_t inputAt = 0;
    uint64_t outputAt = 0;
    for (int step = 0; outputAt < data.size() && step < 100000; ++step)
    {
        uint64_t offer = std::min<uint64_t>(pieceSizes[step % 5], block.size() - inputAt);
        uint64_t room = std::min<uint64_t>(windowSizes[step % 4], data.size() - outputAt);
        consumed = offer;
        produced = room;
        bool final = inputAt + offer == block.size();
        ASSERT_TRUE(decompressor->DecompressStream(state, block.data() + inputAt, consumed,
                                                   decoded.data() + outputAt, produced, final));
        inputAt += consumed;
        outputAt += produced;
    }
    EXPECT_TRUE(LzmaDecompressor::IsStreamStateInitialised(state));
    EXPECT_EQ(outputAt, data.size());
    EXPECT_EQ(decoded, data);

    // The same state serves a new stream after CreateStreamState again.
    ASSERT_TRUE(decompressor->CreateStreamState(state));
    EXPECT_FALSE(LzmaDecompressor::IsStreamStateInitialised(state));
    consumed = block.size();
    produced = decoded.size();
    ASSERT_TRUE(
        decompressor->DecompressStream(state, block.data(), consumed, decoded.data(), produced, true));
    EXPECT_EQ(produced, data.size());
    decompressor->DestroyStreamState(state);
    DestroyDecompressor(decompressor, kMemFile);
}

TEST(LzmaDecompressorTest, HugeDeclaredDictionaryIsCutToTheOutput)
{
    // A dictionary size of 4 GiB in the properties must not be reserved: the
    // decoder never needs more than the bytes the block decodes to.
    IDecompressor* decompressor = CreateDecompressor(kCompressionLzma, kMemFile);
    Bytes data = PatternBytes(10000, 2);
    Bytes block = LzmaBlock(data);
    for (int i = 1; i <= 4; ++i)
        block[i] = 0xFF;
    Bytes decoded(data.size());
    uint64_t consumed = block.size();
    uint64_t produced = decoded.size();
    ASSERT_TRUE(decompressor->Decompress(block.data(), consumed, decoded.data(), produced));
    EXPECT_EQ(decoded, data);

    void* state = nullptr;
    decompressor->CreateStreamState(state);
    decompressor->LimitStreamWindow(state, data.size());
    consumed = block.size();
    produced = decoded.size();
    ASSERT_TRUE(
        decompressor->DecompressStream(state, block.data(), consumed, decoded.data(), produced, true));
    EXPECT_EQ(decoded, data);
    decompressor->DestroyStreamState(state);
    DestroyDecompressor(decompressor, kMemFile);
}

TEST(DecodedSizeLimitTest, BoundsEveryKind)
{
    struct LimitCase
    {
        uint32_t kind;
        uint64_t stored;
        uint64_t most;
    };
    const LimitCase cases[] = {
        {0, 1000, 1000}, {1, 10, 10 * 16384 + 65536}, {2, 100, 100 * 255 + 64}, {3, 100, 100 * 255 + 64},
        {4, 100, 0},
    };
    for (const LimitCase& c : cases)
        EXPECT_EQ(MaxDecodedSize(c.kind, c.stored), c.most) << c.kind;
}
} // namespace
