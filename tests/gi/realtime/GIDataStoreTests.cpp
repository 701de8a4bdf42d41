/*
 * Checks the path of realtime GI data from files named by hash, through paged streams and sorted
 * sets, into a store that hands out systems and probe sets. The store tests write a complete
 * folder to a temporary place, then in some cases delete, shorten or replace files in it before
 * loading. A load puts its hash in a pending set, and CommitPending moves it to the loaded set, so
 * the order of load, commit and unload decides what each test sees. Failures are judged by the
 * return value, the captured report text and what the store still holds afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/gikit/EnlightenData.h"
#include "runtime/gi/realtime/GIDataFile.h"
#include "runtime/gi/realtime/GIValueGrid.h"
#include "runtime/gi/realtime/RadiosityDataStore.h"
#include "runtime/gi/realtime/TavroGeoStream.h"
#include "runtime/persistence/files/FileAccessor.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"
#include "tools/gidata/GIFixtureWriter.h"

namespace
{
// Fills the hash with sixteen consecutive byte values, so HashOf(3) is 03, 04 and so on up to 12
// in hex. Different starting values give different first bytes, and with them a predictable order
// in the sorted sets.
Hash128 HashOf(uint8_t first)
{
    Hash128 hash;
    for (int i = 0; i < 16; ++i)
        hash.bytes[i] = uint8_t(first + i);
    return hash;
}

// The two hashes run from 0x10 to 0x1F and from 0x40 to 0x4F. As the first byte names the
// subfolder, system and probe files land in separate ones.
const Hash128 kSystem = HashOf(0x10);
const Hash128 kProbes = HashOf(0x40);

// A scene's GI folder holding the floor-and-wall system and its probe set.
struct FixtureFolder
{
    TemporaryFolder folder;
    GIFixtureBlocks blocks = BuildFloorAndWall(4);
    // The members are initialised before this body runs, so the folder and the blocks are ready to
    // be written. EXPECT is used because the ASSERT macros return from the function, which a
    // constructor does not allow.
    FixtureFolder() { EXPECT_TRUE(WriteGIFolder(folder.Path(), blocks, kSystem.bytes, kProbes.bytes)); }
    std::string PathOf(const Hash128& hash, const char* extension) const
    {
        return folder / GIDataFileName(hash, extension).c_str();
    }
    void Replace(const Hash128& hash, const char* extension, const std::vector<uint8_t>& bytes) const
    {
        // Truncation matters when the new content is shorter than the old, since leftover bytes
        // would otherwise stay at the end. The stream closes on leaving the function, so a later
        // load sees the complete file.
        std::ofstream file(PathOf(hash, extension), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void Remove(const Hash128& hash, const char* extension) const
    {
        std::filesystem::remove(PathOf(hash, extension));
    }
};

bool Contains(SortedGuidSet<Hash128>& set, const Hash128& hash)
{
    return set.Find(KeyOf(hash)) != nullptr;
}
} // namespace

TEST(GIDataFileTest, NamesAreTheHashInHexUnderItsFirstByte)
{
    Hash128 hash;
    for (int i = 0; i < 16; ++i)
        hash.bytes[i] = uint8_t(i);
    EXPECT_EQ(GIDataFileName(hash, "vis"), "00/000102030405060708090a0b0c0d0e0f.vis");
    // Indices -1 and 5 share one tag, while 2, 4 and values outside the known range such as 6 and
    // -2 give "nil".
    const struct
    {
        int32_t index;
        const char* tag;
    } kTags[] = {{-1, "neo"}, {0, "ref"}, {1, "sse"}, {2, "nil"}, {3, "ps3"},
                 {4, "nil"},  {5, "neo"}, {6, "nil"}, {-2, "nil"}};
    for (const auto& row : kTags)
        EXPECT_STREQ(GIPlatformTag(row.index), row.tag) << row.index;
}

TEST(GIDataFileTest, MissingFileIsReportedUnlessQuiet)
{
    TemporaryFolder folder;
    ReportCapture capture;
    FileAccessor file;
    EXPECT_FALSE(OpenGIDataFile(file, folder.Path().c_str(), "ab/missing.vis", true));
    // This has to be checked before the second open, which does add a report to the same capture.
    EXPECT_EQ(capture.Count(), 0u);
    EXPECT_FALSE(OpenGIDataFile(file, folder.Path().c_str(), "ab/missing.vis", false));
    EXPECT_TRUE(capture.Contains("Failed opening GI file: 'ab/missing.vis'."));
}

TEST(GIDataFileTest, ValueGridOfWidthZeroKeepsItsValues)
{
    GIValueGrid* grid = GIValueGrid::Create(2, 1);
    grid->values[0] = 11;
    grid->values[1] = 22;
    // Eight zero bytes read as a width and a height of 0. Such a read succeeds but leaves the
    // grid's former size and values in place.
    std::vector<uint8_t> empty(8, 0);
    MemoryGeoStream zero(empty);
    EXPECT_TRUE(grid->Read(zero));
    EXPECT_EQ(grid->values[1], 22u);
    EXPECT_EQ(grid->width, 2);

    // A size past the data allocates nothing and fails.
    std::vector<uint8_t> huge(8, 0);
    // 65536 x 65536 is 2^32 cells, a product that would wrap to 0 in 32 bits and pass for an empty
    // grid.
    const int32_t side = 0x10000;
    std::memcpy(huge.data(), &side, 4);
    std::memcpy(huge.data() + 4, &side, 4);
    MemoryGeoStream past(huge);
    EXPECT_FALSE(grid->Read(past));
    EXPECT_EQ(grid->values[1], 22u);
    GIValueGrid::Destroy(grid);
}

TEST(TavroGeoStreamTest, PagedReadsAndAStraddlingReadGiveTheFileBytes)
{
    TemporaryFolder folder;
    // Three full pages of 4096 bytes and a short one of 100. The i * 7 part repeats every 256
    // bytes and so is the same in every page; adding the page number i >> 12 makes a read from the
    // wrong page show up.
    std::vector<uint8_t> bytes(3 * 4096 + 100);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7 + (i >> 12));
    {
        std::ofstream out(folder / "data.bin", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    FileAccessor file;
    ASSERT_TRUE(file.Open((folder / "data.bin").c_str(), 0));
    TavroGeoStream stream(file);
    // The last start also crosses a page edge: 12280 + 16 is 12296, past 12288 and into the short
    // final page.
    for (uint64_t at : {uint64_t(0), uint64_t(4088), uint64_t(4096), uint64_t(8190), uint64_t(12280)})
    {
        uint8_t read[16] = {};
        ASSERT_TRUE(stream.SetPosition(at));
        ASSERT_EQ(stream.Read(read, 16, 1), 1u) << at; // 4088 and 8190 straddle a page
        EXPECT_EQ(std::memcmp(read, bytes.data() + at, 16), 0) << at;
        EXPECT_EQ(stream.GetPosition(), at + 16);
    }
    EXPECT_TRUE(stream.IsOk());
    uint8_t past[16];
    // Only 8 bytes remain here. Read counts whole items, so a 16-byte item gives 0 rather than a
    // partial count, and the stream stops being ok. The earlier IsOk check must therefore come
    // before this read.
    stream.SetPosition(bytes.size() - 8);
    EXPECT_EQ(stream.Read(past, 16, 1), 0u);
    EXPECT_FALSE(stream.IsOk());
}

TEST(TavroGeoStreamTest, WritesCollectBehindAndReachTheFile)
{
    TemporaryFolder folder;
    {
        FileAccessor file;
        ASSERT_TRUE(file.Open((folder / "out.bin").c_str(), 1));
        TavroGeoStream stream(file);
        std::vector<uint8_t> big(5000, 0xAB);
        // On a little-endian machine the word is stored as 04 03 02 01, hence the 0x04 expected at
        // the start of each word.
        uint32_t word = 0x01020304;
        EXPECT_EQ(stream.Write(&word, 4, 1), 1u);
        EXPECT_EQ(stream.Write(big.data(), 1, big.size()),
                  big.size()); // past the window: straight to the file
        EXPECT_EQ(stream.Write(&word, 4, 1), 1u);
        stream.SetPosition(0);
        // Rewrites the first two bytes with the values they already had, so the file keeps its
        // length of 4 + 5000 + 4 = 5008 bytes. The second word then starts at 5004.
        EXPECT_EQ(stream.Write(&word, 2, 1), 1u); // flushes the pending word first
        EXPECT_TRUE(stream.IsOk());
    }
    std::ifstream in(folder / "out.bin", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(back.size(), 5008u);
    EXPECT_EQ(back[0], 0x04);
    EXPECT_EQ(back[4], 0xAB);
    EXPECT_EQ(back[5004], 0x04);
}

TEST(SortedGuidSetTest, KeepsTheFirstOfEqualKeysAndHashesEmptyToZero)
{
    struct Entry
    {
        Hash128 key;
        int32_t value;
    };
    SortedGuidSet<Entry> set;
    EXPECT_EQ(set.GetContentHash(), Hash128());
    set.Append({HashOf(9), 1});
    set.Append({HashOf(3), 2});
    // Key 9 is already present with value 1, so this entry is dropped instead of replacing it.
    // What remains is ordered by key: 3 with value 2, then 9 with value 1.
    set.Append({HashOf(9), 3});
    ASSERT_EQ(set.size(), 2u);
    EXPECT_EQ(set.begin()[0].value, 2);
    EXPECT_EQ(set.begin()[1].value, 1);
    EXPECT_NE(set.GetContentHash(), Hash128());

    SortedGuidSet<Hash128> wanted;
    wanted.Append(HashOf(3));
    wanted.Append(HashOf(5));
    dynamic_array<Hash128> toAdd;
    dynamic_array<Entry> toRemove;
    // The set holds 3 and 9 and the wanted keys are 3 and 5, so 5 is to be added and 9 removed.
    // The result counts both lists, and the removal list carries whole entries, not just keys.
    EXPECT_EQ(DiffSets(set, wanted, toAdd, toRemove), 2u);
    ASSERT_EQ(toAdd.size(), 1u);
    EXPECT_EQ(toAdd[0], HashOf(5));
    ASSERT_EQ(toRemove.size(), 1u);
    EXPECT_EQ(toRemove[0].value, 1);

    // Equal keys appended in opposite orders must show no difference.
    SortedGuidSet<Hash128> same;
    same.Append(HashOf(9));
    same.Append(HashOf(3));
    SortedGuidSet<Hash128> other;
    other.Append(HashOf(3));
    other.Append(HashOf(9));
    dynamic_array<Hash128> add, remove;
    EXPECT_EQ(DiffSets(same, other, add, remove), 0u);
}

TEST(RadiosityDataStoreTest, FixtureLoadsPendingAndIsLoadedAfterCommit)
{
    FixtureFolder fixture;
    RadiosityDataStore store;
    ReportCapture capture;
    EXPECT_TRUE(store.LoadSystemData(fixture.folder.Path().c_str(), kSystem));
    EXPECT_TRUE(store.LoadProbeSetData(fixture.folder.Path().c_str(), kProbes));
    EXPECT_EQ(capture.Count(), 0u);
    // Until the commit a system is found only in the pending set; afterwards it is only in the
    // loaded one.
    EXPECT_TRUE(Contains(store.GetPendingSystems(), kSystem));
    EXPECT_TRUE(Contains(store.GetPendingProbeSets(), kProbes));
    EXPECT_FALSE(Contains(store.GetLoadedSystems(), kSystem));
    store.CommitPending();
    EXPECT_TRUE(Contains(store.GetLoadedSystems(), kSystem));
    EXPECT_TRUE(Contains(store.GetLoadedProbeSets(), kProbes));
    EXPECT_TRUE(store.GetPendingSystems().empty());

    RadiosityData* data = store.FindSystemData(kSystem);
    ASSERT_NE(data, nullptr);
    EXPECT_NE(data->inputWorkspace, nullptr);
    EXPECT_NE(data->visibilityData, nullptr);
    EXPECT_NE(data->materialData, nullptr);
    EXPECT_NE(data->precomputedImage, nullptr);
    ASSERT_NE(data->chartMap, nullptr);
    EXPECT_EQ(data->chartMap->width, fixture.blocks.m_AlbedoWidth * 2);
    EXPECT_EQ(Enlighten::GetSystemGuid(data->system), fixture.blocks.m_SystemGuid);
    ProbeSetData* probes = store.FindProbeSetData(kProbes);
    ASSERT_NE(probes, nullptr);
    EXPECT_EQ(probes->positions->GetCount(), 3u);

    // An empty set of hashes to keep unloads everything.
    SortedGuidSet<Hash128> nothing;
    store.UnloadSystemsNotIn(nothing);
    store.UnloadProbeSetsNotIn(nothing);
    EXPECT_EQ(store.FindSystemData(kSystem), nullptr);
    EXPECT_EQ(store.FindProbeSetData(kProbes), nullptr);
    EXPECT_TRUE(store.GetLoadedSystems().empty());
}

TEST(RadiosityDataStoreTest, MissingImageUnloadsTheSystemButKeepsTheMaterialRecord)
{
    FixtureFolder fixture;
    fixture.Remove(kSystem, "rgb");
    RadiosityDataStore store;
    ReportCapture capture;
    EXPECT_FALSE(store.LoadSystemData(fixture.folder.Path().c_str(), kSystem));
    EXPECT_TRUE(
        capture.Contains("Failed opening GI file: '" + std::string(GIDataFileName(kSystem, "rgb").c_str())));
    EXPECT_TRUE(store.GetPendingSystems().empty());
    // The record outlives the failed load, so a non-null result does not mean that the system is
    // usable. Its workspace and system pointers are null while the material data stays.
    RadiosityData* data = store.FindSystemData(kSystem);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->inputWorkspace, nullptr);
    EXPECT_EQ(data->system, nullptr);
    EXPECT_NE(data->materialData, nullptr);
}

// Shortens one file at a time and expects a reading error, as opposed to the opening error of an
// absent file. A false result does not imply that nothing was registered: with a damaged iws, vis
// or caw file the system still becomes pending.
TEST(RadiosityDataStoreTest, RejectedSectionsReportTheReadingError)
{
    const struct
    {
        const char* extension;
        bool probeSet;
        size_t keep;  // bytes kept of the file
        bool pending; // rsc, rgb and ecm still read: the system is complete enough to register
    } kCases[] = {
        {"rsc.neo", false, 40, false},    {"iws.neo", false, 30, true}, {"vis", false, 6, true},
        {"ecm", false, 12, false},        {"caw", false, 20, true},     {"rpc.neo", true, 50, false},
        {"pos", true, 4 + 16 * 2, false},
    };
    for (const auto& row : kCases)
    {
        // Built anew for each row, because the damage done to a file would otherwise carry over to
        // the next case.
        FixtureFolder fixture;
        const Hash128& hash = row.probeSet ? kProbes : kSystem;
        std::ifstream in(fixture.PathOf(hash, row.extension), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The kept size must be below the file's real size, as resize would otherwise pad with
        // zeros instead of cutting.
        bytes.resize(row.keep);
        fixture.Replace(hash, row.extension, bytes);
        RadiosityDataStore store;
        ReportCapture capture;
        const bool loaded = row.probeSet ? store.LoadProbeSetData(fixture.folder.Path().c_str(), hash)
                                         : store.LoadSystemData(fixture.folder.Path().c_str(), hash);
        EXPECT_FALSE(loaded) << row.extension;
        const std::string name = GIDataFileName(hash, row.extension).c_str();
        EXPECT_TRUE(capture.Contains("Failed reading from: '" + name + "'.")) << row.extension;
        EXPECT_TRUE(store.GetPendingProbeSets().empty()) << row.extension;
        EXPECT_EQ(!store.GetPendingSystems().empty(), row.pending) << row.extension;
        if (row.probeSet)
        {
            // Unlike a system, a probe set that fails to load leaves no record behind.
            EXPECT_EQ(store.FindProbeSetData(hash), nullptr) << row.extension;
        }
    }
}

TEST(RadiosityDataStoreTest, EmptyPositionsLoadAndAVersion35CoreFails)
{
    FixtureFolder fixture;
    // Four zero bytes are a count of 0 with no positions after it, which is a valid file.
    fixture.Replace(kProbes, "pos", std::vector<uint8_t>(4, 0));
    std::ifstream in(fixture.PathOf(kSystem, "rsc.neo"), std::ios::binary);
    std::vector<uint8_t> core((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int32_t version = 35;
    // The version is stored 4 bytes into the core file. Only that field changes and the length
    // stays the same, so the failure comes from the version and not from missing data.
    std::memcpy(core.data() + 4, &version, 4);
    fixture.Replace(kSystem, "rsc.neo", core);
    RadiosityDataStore store;
    ReportCapture capture;
    EXPECT_TRUE(store.LoadProbeSetData(fixture.folder.Path().c_str(), kProbes));
    EXPECT_EQ(store.FindProbeSetData(kProbes)->positions->GetCount(), 0u);
    EXPECT_FALSE(store.LoadSystemData(fixture.folder.Path().c_str(), kSystem));
    EXPECT_TRUE(
        capture.Contains("Failed reading from: '" + std::string(GIDataFileName(kSystem, "rsc.neo").c_str())));
    EXPECT_TRUE(store.GetPendingSystems().empty());
}

TEST(RadiosityDataStoreTest, UnloadingAPendingHashKeepsACommitFromBringingItBack)
{
    FixtureFolder fixture;
    RadiosityDataStore store;
    ASSERT_TRUE(store.LoadSystemData(fixture.folder.Path().c_str(), kSystem));
    // The system is still only pending here, so the unload must also withdraw it from what the
    // next commit would move.
    store.UnloadSystemData(kSystem);
    store.CommitPending();
    EXPECT_TRUE(store.GetLoadedSystems().empty());
    EXPECT_EQ(store.FindSystemData(kSystem), nullptr);
}
