/*
 * Writes outputs to the disk cache, reads them back and checks what is refused, deleted or kept.
 * The fixture holds one material state with two outputs and hand-made results, so neither the kit
 * nor a package is needed. Pixels go from m_Results through WriteOutputsToCache to one file per
 * output, then through ReadOutputsFromCache into m_Read, while m_Cached gathers the uids that were
 * served. The result maps are keyed by texture instance id, the files by the upper half of the
 * output's uid.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/persistence/assetbundle/Cache.h"
#include "runtime/persistence/assetbundle/CacheInfoFiles.h"
#include "runtime/persistence/assetbundle/CachingManager.h"
#include "runtime/persistence/files/FileUtilities.h"
#include "runtime/shaders/substance/ProceduralMaterialState.h"
#include "runtime/shaders/substance/SubstanceSystem.h"
#include "tests/shaders/substance/SubstanceTestSupport.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"

namespace SubstanceOutputCacheTests
{
namespace
{
// Results as the kit delivers them: RGBA bytes of one level, a pattern per output.
SubstanceOutputResult MakeResult(uint16_t side, uint8_t seed, uint8_t mipmaps = 1)
{
    SubstanceOutputResult result;
    size_t bytes = size_t(side) * side * 4;
    // A count of 0 stands for the full chain down to 1 x 1: side 16 adds 8, 4, 2 and 1, which
    // makes 341 pixels or 1364 bytes.
    if (mipmaps == 0)
        for (uint32_t s = side / 2; s >= 1; s /= 2)
            bytes += size_t(s) * s * 4;
    result.buffer = SubstanceSystem::OnMalloc(bytes, 16);
    for (size_t i = 0; i < bytes; ++i)
        static_cast<uint8_t*>(result.buffer)[i] = uint8_t(seed + i / 7);
    result.width = side;
    result.height = side;
    result.mipmaps = mipmaps;
    return result;
}

// Clearing the map after freeing lets a test call this midway and TearDown call it again without a
// second free.
void FreeResults(SubstanceOutputResults& results)
{
    for (auto& entry : results)
        SubstanceSystem::OnFree(entry.second.buffer);
    results.clear();
}

class SubstanceOutputCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_State.m_LoadingBehavior = kSubstanceCacheAtLoad;
        m_State.m_Hash.bytes[0] = 0xAB;
        m_State.m_Hash.bytes[15] = 0x01;
        for (int32_t i = 0; i < 2; ++i)
        {
            SubstanceOutputInfo info;
            info.textureInstanceID = 1000 + i;
            // File 77 belongs to texture 1000 and file 78 to texture 1001. The lower half, 900 and
            // 901, must not reach the file name.
            info.m_SubstanceTextureUID = uint64_t(77 + i) << 32 | uint64_t(900 + i);
            m_State.m_OutputInfos.push_back(info);
        }
        m_Results[1000] = MakeResult(8, 10);
        m_Results[1001] = MakeResult(16, 90, 0);
    }
    void TearDown() override
    {
        FreeResults(m_Results);
        FreeResults(m_Read);
    }
    std::string File(uint32_t uid) const
    {
        return m_State.GetCacheFolder().c_str() + ("/" + std::to_string(uid) + ".cache");
    }
    bool SamePixels(int32_t texture, size_t bytes) const
    {
        return m_Read.count(texture) != 0 &&
               std::memcmp(m_Read.at(texture).buffer, m_Results.at(texture).buffer, bytes) == 0;
    }

    // Declared first, so the temporary root is built before the state and the results and removed
    // after them.
    TemporaryCacheRoot m_Library;
    ProceduralMaterialState m_State;
    SubstanceOutputResults m_Results;
    SubstanceOutputResults m_Read;
    std::set<uint32_t> m_Cached;
};

TEST_F(SubstanceOutputCacheTest, WrittenOutputsReadBackWithoutTheKit)
{
    // The second argument lists uids already in the cache; with an empty set both outputs are
    // written.
    m_State.WriteOutputsToCache(m_Results, {});
    EXPECT_NE(m_State.m_Flags & kSubstanceCached, 0u);
    std::string folder = m_State.GetCacheFolder().c_str();
    EXPECT_EQ(folder, m_Library.Shared() + "/ab000000000000000000000000000001");
    std::string first = ReadTestFile(File(77));
    ASSERT_GT(first.size(), 20u);
    uint32_t compressed = 0;
    // The header takes 20 bytes, with the compressed size at offset 12 and the pixel size at
    // offset 16.
    std::memcpy(&compressed, first.data() + 12, 4);
    EXPECT_EQ(first.size(), compressed + 20u) << "a file is its compressed size and the header";
    // The length is passed because the bytes contain a zero, which would otherwise end the string
    // early.
    EXPECT_EQ(first.substr(0, 4), std::string("\x01\x0D\x00\xF0", 4));
    uint32_t pixels = 0;
    std::memcpy(&pixels, first.data() + 16, 4);
    EXPECT_EQ(pixels, 8u * 8 * 4);

    ProceduralMaterialState fresh = m_State;
    // The copy carries kSubstanceCached over from the write; clearing the flags makes it look like
    // a material that has not used the cache yet.
    fresh.m_Flags = 0;
    ASSERT_TRUE(fresh.ReadOutputsFromCache(m_Cached, m_Read));
    EXPECT_EQ(m_Cached, (std::set<uint32_t>{77, 78}));
    EXPECT_TRUE(SamePixels(1000, 8 * 8 * 4));
    EXPECT_TRUE(SamePixels(1001, (256 + 64 + 16 + 4 + 1) * 4)) << "the full chain of a 0 mip count";
    EXPECT_EQ(m_Read[1001].mipmaps, 0);
    EXPECT_EQ(m_Read[1000].width, 8);
}

TEST_F(SubstanceOutputCacheTest, FolderNamesNeverCollide)
{
    Hash128 a, b, zero, full;
    // Unpadded decimal would turn both 1, 23 and 12, 3 into 123. Two hex digits per byte give 0117
    // and 0c03, so the names differ.
    a.bytes[0] = 1;
    a.bytes[1] = 23;
    b.bytes[0] = 12;
    b.bytes[1] = 3;
    std::memset(full.bytes, 255, 16);
    EXPECT_NE(GetCacheFolderName(a), GetCacheFolderName(b));
    EXPECT_EQ(GetCacheFolderName(zero), EngineString(32, '0'));
    EXPECT_EQ(GetCacheFolderName(full), EngineString(32, 'f'));
    EXPECT_EQ(GetCacheFileName(m_State.m_OutputInfos[0]), "77.cache");
}

TEST_F(SubstanceOutputCacheTest, OnlyCachingBehavioursWithUnchangedInputsUseIt)
{
    for (int32_t behavior : {0, 1, 2, 3, 9})
    {
        m_State.m_LoadingBehavior = behavior;
        m_State.WriteOutputsToCache(m_Results, {});
        EXPECT_FALSE(m_State.ReadOutputsFromCache(m_Cached, m_Read)) << behavior;
    }
    EXPECT_FALSE(DirectoryExistsAtPath(m_State.GetCacheFolder().c_str()) &&
                 FileExistsAtPath(File(77).c_str()));

    m_State.m_LoadingBehavior = kSubstanceCacheOnDemand;
    // Pixels from altered inputs would land under a hash that did not change with them, so writing
    // and reading are both refused.
    m_State.m_Flags = kSubstanceInputsChanged;
    m_State.WriteOutputsToCache(m_Results, {});
    EXPECT_FALSE(FileExistsAtPath(File(77).c_str()));
    m_State.m_Flags = 0;
    m_State.WriteOutputsToCache(m_Results, {});
    ASSERT_TRUE(FileExistsAtPath(File(77).c_str()));
    m_State.m_Flags = kSubstanceInputsChanged;
    EXPECT_FALSE(m_State.ReadOutputsFromCache(m_Cached, m_Read));
    EXPECT_TRUE(m_Read.empty());
}

// Cache files come from disk: a damaged one is deleted and its output
// computed again; the others still serve.
TEST_F(SubstanceOutputCacheTest, DamagedFilesAreDeletedAndLeftToTheKit)
{
    m_State.WriteOutputsToCache(m_Results, {});
    std::string good = ReadTestFile(File(77));
    struct Damage
    {
        const char* what;
        std::string bytes;
    };
    std::string longer = good + "x";
    std::string flipped = good;
    flipped[20] = char(flipped[20] ^ 0x40); // the first token's literal length
    std::string magic = good;
    magic[0] = 2;
    std::string forged = good; // claims more pixels than its header's image
    // The pixel size is 256, stored as bytes 00 01 00 00, so adding 4 to the lowest makes it 260
    // while 8 x 8 x 4 stays 256.
    forged[16] = char(forged[16] + 4);
    std::string format = good;
    // Kit code 3 has no texture format.
    format[8] = 3;
    std::string levels = good;
    // An 8 x 8 image has four levels: 8, 4, 2 and 1.
    levels[10] = 9;
    const Damage damages[] = {{"one byte longer", longer},
                              {"cut", good.substr(0, good.size() - 1)},
                              {"header only", good.substr(0, 20)},
                              {"a flipped block byte", flipped},
                              {"magic", magic},
                              {"forged pixel size", forged},
                              {"unknown format", format},
                              {"more levels than the chain", levels}};
    for (const Damage& damage : damages)
    {
        WriteTestFile(File(77), damage.bytes);
        m_Cached.clear();
        // The last round's read left a buffer for texture 1001 here; it is freed before the next
        // read delivers that texture again.
        FreeResults(m_Read);
        // One failed output makes the whole read answer false, yet 78 is still delivered and
        // listed.
        EXPECT_FALSE(m_State.ReadOutputsFromCache(m_Cached, m_Read)) << damage.what;
        EXPECT_EQ(m_Cached, (std::set<uint32_t>{78})) << damage.what;
        EXPECT_EQ(m_Read.count(1000), 0u) << damage.what;
        EXPECT_FALSE(FileExistsAtPath(File(77).c_str())) << damage.what;
        // The kit's result goes back in: only the missing output is written.
        m_State.m_Flags &= ~kSubstanceCached;
        m_State.WriteOutputsToCache(m_Results, m_Cached);
        EXPECT_EQ(ReadTestFile(File(77)), good) << damage.what;
    }
}

TEST_F(SubstanceOutputCacheTest, AnEmptiedListDeletesTheFolder)
{
    m_State.WriteOutputsToCache(m_Results, {});
    std::string folder = m_State.GetCacheFolder().c_str();
    // Three bytes can't hold the 20-byte header, so both files are refused, and with no listed
    // file left the folder goes too.
    WriteTestFile(File(77), "bad");
    WriteTestFile(File(78), "bad");
    EXPECT_FALSE(m_State.ReadOutputsFromCache(m_Cached, m_Read));
    EXPECT_FALSE(DirectoryExistsAtPath(folder.c_str()));
}

// The list below is dated long past the expiry: an index still running
// would delete the folder under the test.
TEST_F(SubstanceOutputCacheTest, TheCacheIsIndexedBeforeTheTestWritesAnEntry)
{
    // No output is written here: the fixture's setup alone has to bring the index to ready.
    EXPECT_TRUE(GetCachingManager().GetCurrentCache().IsIndexReady());
}

TEST_F(SubstanceOutputCacheTest, ListedPathsOutsideTheFolderAreNeverTouched)
{
    m_State.WriteOutputsToCache(m_Results, {});
    std::string folder = m_State.GetCacheFolder().c_str();
    std::string outside = m_Library.Shared() + "/../keep.cache";
    WriteTestFile(outside, "precious");
    EngineStringList names;
    names.emplace_back(outside.c_str());
    names.emplace_back((folder + "/77.cache").c_str());
    ASSERT_NE(WriteEntryInfo(folder.c_str(), names, 1), 0u);
    // The damaged 77 sends the read into its deleting step, where a listed path that leads out of
    // the folder could be removed along with it.
    WriteTestFile(File(77), "bad");
    EXPECT_FALSE(m_State.ReadOutputsFromCache(m_Cached, m_Read));
    EXPECT_EQ(ReadTestFile(outside), "precious");
}

TEST_F(SubstanceOutputCacheTest, FilesOfUploadedTexturesAreKept)
{
    m_State.WriteOutputsToCache(m_Results, {});
    std::string stamp = "kept as it is";
    for (int32_t state : {0, 1, 3, 4})
    {
        // Stamped again each round, since a round with state 0 or 1 replaces the file. States 3
        // and 4 answer true as well, although the file stays as it was.
        WriteTestFile(File(77), stamp);
        m_State.m_OutputInfos[0].uploadState = state;
        EngineString path;
        ASSERT_TRUE(m_State.WriteCachedOutput(path, m_State.GetCacheFolder(), m_State.m_OutputInfos[0],
                                              m_Results[1000]));
        EXPECT_EQ(ReadTestFile(File(77)) == stamp, state == 3 || state == 4) << state;
    }
}
} // namespace
} // namespace SubstanceOutputCacheTests
