#include "runtime/persistence/archive/ArchiveFileSystem.h"

#include "runtime/persistence/archive/ArchiveReadFile.h"
#include "runtime/persistence/archive/AssetBundleFileSystem.h"
#include "runtime/persistence/files/FileAccessor.h"
#include "runtime/persistence/files/FileSystem.h"
#include "runtime/persistence/files/FileSystemEntry.h"
#include "runtime/persistence/files/LocalFileSystemHandler.h"
#include "tests/persistence/archive/ArchiveTestSupport.h"

namespace
{
// Tests that change the global file system leave a fresh one behind.
class GlobalFileSystemTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        DestroyAssetBundleFileSystem();
        DestroyFileSystem();
    }
};

std::vector<TestNode> DataNodes()
{
    return {{"level0", PatternBytes(9000, 1), 4},
            {"sharedassets0.assets", PatternBytes(3000, 2), 4},
            {"both.txt", PatternBytes(100, 3), 0}};
}

Bytes ReadThroughAccessor(FileAccessor& accessor)
{
    Bytes bytes(accessor.Size());
    uint64_t count = 0;
    if (!bytes.empty())
    {
        EXPECT_TRUE(accessor.Read(bytes.size(), bytes.data(), count));
    }
    bytes.resize(count);
    return bytes;
}

TEST_F(GlobalFileSystemTest, DataArchiveAnswersToAbsoluteRelativeAndRootedPaths)
{
    TemporaryFolder folder;
    std::vector<TestNode> nodes = DataNodes();
    ASSERT_TRUE(WriteTestArchive(folder / "data.tavro3d", nodes, WriterLayout()));
    ASSERT_TRUE(WriteWholeFile(folder / "both.txt", {'d', 'i', 's', 'k'}));
    ASSERT_TRUE(WriteWholeFile(folder / "loose.txt", {'l', 'o', 'o', 's', 'e'}));
    GetFileSystem().MountPlayerDataArchive(folder.Path().c_str(), (folder / "data.tavro3d").c_str());
    ASSERT_NE(GetFileSystem().GetDataArchiveHandler(), nullptr);

    const std::string paths[] = {folder.Path() + "/level0", "level0", "/level0"};
    for (const std::string& path : paths)
    {
        SCOPED_TRACE(path);
        FileAccessor accessor;
        ASSERT_TRUE(accessor.Open(path.c_str(), kFileOpenRead));
        EXPECT_STREQ(accessor.Entry().m_Handler->GetName(), "Archive");
        EXPECT_EQ(ReadThroughAccessor(accessor), nodes[0].data);
        EXPECT_TRUE(accessor.Close());
    }
    // The archive shadows a loose file of the same name; loose files are
    // still found.
    FileAccessor both;
    ASSERT_TRUE(both.Open((folder / "both.txt").c_str(), kFileOpenRead));
    EXPECT_EQ(ReadThroughAccessor(both), nodes[2].data);
    FileAccessor loose;
    ASSERT_TRUE(loose.Open((folder / "loose.txt").c_str(), kFileOpenRead));
    EXPECT_EQ(ReadThroughAccessor(loose), (Bytes{'l', 'o', 'o', 's', 'e'}));
}

TEST(ArchiveFileSystemTest, PrefixClaimsOnlyPathsThatBeginWithIt)
{
    ArchiveFileSystem fileSystem("/games/Data/");
    EXPECT_EQ(std::string(fileSystem.GetPrefix().c_str()), "/games/Data");
    struct ClaimCase
    {
        const char* path;
        bool claimed;
        const char* nodeName;
    };
    const ClaimCase cases[] = {
        {"/games/Data/level0", true, "level0"},
        {"/games/Data", true, ""},
        {"/other/games/Data/level0", false, "other/games/Data/level0"},
        {"/games/Datax/level0", false, "games/Datax/level0"},
        {"level0", false, "level0"},
        {"/level0", false, "level0"},
    };
    for (const ClaimCase& c : cases)
    {
        EXPECT_EQ(fileSystem.IsHandled(c.path), c.claimed) << c.path;
        EXPECT_EQ(std::string(fileSystem.GetNodeName(c.path).c_str()), c.nodeName) << c.path;
    }
    EXPECT_EQ(std::string(fileSystem.ToAbsolute("level0").c_str()), "/games/Data/level0");
}

TEST(ArchiveFileSystemTest, MountingTheSamePathTwiceKeepsTheFirst)
{
    TemporaryFolder folder;
    ReportCapture log;
    std::vector<TestNode> nodes = DataNodes();
    ASSERT_TRUE(WriteTestArchive(folder / "a.tavro", nodes, WriterLayout()));
    ASSERT_TRUE(WriteWholeFile(folder / "junk", NoiseBytes(100, 1)));
    ArchiveFileSystem fileSystem(folder.Path().c_str());
    EXPECT_FALSE(fileSystem.HasReaders());
    EXPECT_FALSE(fileSystem.MountArchive((folder / "junk").c_str(), nullptr));
    EXPECT_FALSE(fileSystem.MountArchive((folder / "none").c_str(), nullptr));
    EXPECT_FALSE(fileSystem.HasReaders());
    ASSERT_TRUE(fileSystem.MountArchive((folder / "a.tavro").c_str(), nullptr));
    EXPECT_FALSE(fileSystem.MountArchive((folder / "a.tavro").c_str(), "other/"));
    FileSystemEntry entry("level0");
    fileSystem.InitEntry(entry);
    EXPECT_TRUE(fileSystem.Exists(entry));
    EXPECT_EQ(fileSystem.Size(entry), nodes[0].data.size());
    FileSystemEntry other("other/level0");
    fileSystem.InitEntry(other);
    EXPECT_FALSE(fileSystem.Exists(other));
    EXPECT_EQ(fileSystem.Size(other), 0u);
}

TEST(ArchiveFileSystemTest, FilesSeekToTheEndAndReadAsTheReaderDoes)
{
    Bytes first = PatternBytes(100, 1);
    Bytes last = PatternBytes(50, 2);
    MemoryArchive archive(
        CurrentFormArchive({{0, Concat({first, last}), 150}}, {{"first", 0, 100, 0}, {"last", 100, 50, 0}}));
    ArchiveStorageReader* reader = TavroNew<ArchiveStorageReader>(kMemFile);
    ASSERT_EQ(reader->ReadHeader(archive.Entry(), 0), 0);
    {
        ArchiveReadFile file(reader, &reader->GetDirectory()[0]);
        ASSERT_TRUE(file.IsOpen());
        EXPECT_EQ(reader->GetOpenCount(), 2);
        struct SeekCase
        {
            int64_t offset;
            int origin;
            bool accepted;
            uint64_t position;
        };
        const SeekCase cases[] = {
            {0, 3, true, 100}, {1, 3, true, 99},    {101, 3, false, 99}, {10, 1, true, 10},
            {5, 2, true, 15},  {-16, 2, false, 15}, {100, 1, true, 100}, {101, 1, false, 100},
        };
        for (const SeekCase& c : cases)
        {
            EXPECT_EQ(file.Seek(c.offset, c.origin), c.accepted) << c.offset << " " << c.origin;
            EXPECT_EQ(file.Tell(), c.position) << c.offset << " " << c.origin;
        }
        uint64_t count = 7;
        uint8_t byte = 0;
        // At the end of a node inside the data space: the reader's answer for
        // 0 bytes.
        EXPECT_TRUE(file.ReadAt(100, 1, &byte, count));
        EXPECT_EQ(count, 0u);
        EXPECT_FALSE(file.ReadAt(101, 1, &byte, count));
        Bytes read(200);
        ASSERT_TRUE(file.ReadAt(90, 200, read.data(), count));
        EXPECT_EQ(count, 10u);
        EXPECT_EQ(file.Tell(), 100u);
        EXPECT_FALSE(file.Write(1, &byte, count));
        EXPECT_FALSE(file.SetSize(1));
    }
    {
        ArchiveReadFile file(reader, &reader->GetDirectory()[1]);
        uint64_t count = 0;
        uint8_t byte = 0;
        // The node ends the data space: the reader refuses a read there.
        EXPECT_FALSE(file.ReadAt(50, 1, &byte, count));
        ASSERT_TRUE(file.Seek(1, 3));
        ASSERT_TRUE(file.Read(1, &byte, count));
        EXPECT_EQ(byte, last.back());
    }
    EXPECT_EQ(reader->GetOpenCount(), 1);
    ThreadSharedObject::Release(reader, kMemFile);
}

TEST(ArchiveFileSystemTest, OnlyReadingIsOffered)
{
    TemporaryFolder folder;
    ReportCapture log;
    std::vector<TestNode> nodes = DataNodes();
    ASSERT_TRUE(WriteTestArchive(folder / "a.tavro", nodes, WriterLayout()));
    ArchiveFileSystem fileSystem(folder.Path().c_str());
    ASSERT_TRUE(fileSystem.MountArchive((folder / "a.tavro").c_str(), nullptr));
    FileSystemEntry entry((folder / "level0").c_str());
    fileSystem.InitEntry(entry);
    EXPECT_FALSE(fileSystem.Open(entry, kFileOpenWrite, 0));
    EXPECT_FALSE(fileSystem.CreateFile(entry));
    EXPECT_FALSE(fileSystem.Delete(entry, false));
    FileSystemEntry target((folder / "x").c_str());
    EXPECT_FALSE(fileSystem.Move(entry, target));
    EXPECT_EQ(entry.m_Error, uint32_t(kFileErrorNotSupported));

    // A node whose archive has gone away cannot be opened: error 14, and the
    // reader's open count stays as it was.
    std::remove((folder / "a.tavro").c_str());
    FileSystemEntry gone((folder / "level0").c_str());
    fileSystem.InitEntry(gone);
    EXPECT_FALSE(fileSystem.Open(gone, kFileOpenRead, 0));
    EXPECT_EQ(gone.m_Error, uint32_t(kFileErrorOther));
    EXPECT_TRUE(log.Contains("Unable to open archive file:"));
}

TEST(ArchiveFileSystemTest, EnumerationListsChildrenOfDirectoryNodes)
{
    std::vector<RawNode> nodes = {{"d", 0, 0, 1},     {"d/a", 0, 1, 0},   {"d/b", 1, 1, 1},
                                  {"d/b/c", 2, 1, 0}, {"d-x", 3, 1, 0},   {"CVS", 4, 1, 0},
                                  {"x~", 5, 1, 0},    {"f.TMP", 6, 1, 0}, {"keep.txt", 7, 1, 0}};
    MemoryArchive archive(CurrentFormArchive({{0, PatternBytes(8, 1), 8}}, nodes));
    ArchiveStorageReader* reader = TavroNew<ArchiveStorageReader>(kMemFile);
    ASSERT_EQ(reader->ReadHeader(archive.Entry(), 0), 0);
    ArchiveFileSystem fileSystem("/data");
    fileSystem.AddReader(reader);

    auto list = [&](const char* path, bool recursive, uint32_t flags)
    {
        dynamic_array<FileEntryInfo> items(kMemFile);
        std::vector<std::string> paths;
        if (fileSystem.Enumerate(path, items, recursive, nullptr, flags))
            for (const FileEntryInfo& item : items)
                paths.push_back(std::string(item.path) + (item.isDirectory ? "/" : ""));
        else
            paths.push_back("<false>");
        return paths;
    };
    using Paths = std::vector<std::string>;
    EXPECT_EQ(list("d", false, 0), (Paths{"d/a", "d/b/"}));
    EXPECT_EQ(list("d/", true, 0), (Paths{"d/a", "d/b/", "d/b/c"}));
    EXPECT_EQ(list("/data/d", false, 0), (Paths{"/data/d/a", "/data/d/b/"}));
    EXPECT_EQ(list("d", false, 0x10), (Paths{"d/a"}));
    EXPECT_EQ(list("nothing", false, 0), (Paths{"<false>"}));
    EXPECT_EQ(list("", false, 0x40 | 0x20 | 0x10), (Paths{"d-x", "keep.txt"}));
    EXPECT_EQ(list("", false, 0), (Paths{"CVS", "d/", "d-x", "f.TMP", "keep.txt", "x~"}));

    FileSystemEntry directory("/data/d/b");
    fileSystem.InitEntry(directory);
    EXPECT_TRUE(fileSystem.IsDir(directory));
    EngineString parent;
    EXPECT_TRUE(fileSystem.GetParent("/data/d/b/c", parent));
    EXPECT_EQ(std::string(parent.c_str()), "/data/d/b");
    fileSystem.RemoveReader(reader);
    EXPECT_FALSE(fileSystem.HasReaders());
    EXPECT_EQ(list("", false, 0), (Paths{"<false>"}));
    ThreadSharedObject::Release(reader, kMemFile);
}

TEST_F(GlobalFileSystemTest, BundlePathsGoToTheMountedArchivesWhileAnyIsMounted)
{
    TemporaryFolder folder;
    std::vector<TestNode> first = {{"CAB-1", PatternBytes(4000, 1), 4},
                                   {"CAB-1.resS", PatternBytes(500, 2), 0}};
    std::vector<TestNode> second = {{"CAB-2", PatternBytes(3000, 3), 4}};
    ASSERT_TRUE(WriteTestArchive(folder / "one.bundle", first, WriterLayout()));
    ASSERT_TRUE(WriteTestArchive(folder / "two.bundle", second, WriterLayout()));
    AssetBundleFileSystem* bundles = GetAssetBundleFileSystem();
    EXPECT_EQ(std::string(bundles->ToAbsolute("name/file").c_str()), "archive:/name/file");

    FileSystemEntry before("archive:/CAB-1/CAB-1");
    EXPECT_EQ(before.m_Handler, GetFileSystem().GetLocalHandler()) << "not claimed before any mount";
    EXPECT_FALSE(bundles->MountArchive(nullptr));
    EXPECT_FALSE(bundles->IsRegistered()) << "a failed first mount leaves it unregistered";

    ArchiveStorageReader* one = TavroNew<ArchiveStorageReader>(kMemFile);
    ArchiveStorageReader* two = TavroNew<ArchiveStorageReader>(kMemFile);
    ASSERT_EQ(one->OpenArchive((folder / "one.bundle").c_str(), 0), 0);
    ASSERT_EQ(two->OpenArchive((folder / "two.bundle").c_str(), 0), 0);
    one->SetMountName("CAB-1/");
    two->SetMountName("CAB-2/");
    ASSERT_TRUE(bundles->MountArchive(one));
    ASSERT_TRUE(bundles->MountArchive(two));
    EXPECT_TRUE(bundles->IsRegistered());

    FileSystemEntry entry("archive:/CAB-1/CAB-1");
    EXPECT_EQ(entry.m_Handler, bundles->GetArchiveFileSystem());
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(entry, kFileOpenRead));
    EXPECT_EQ(ReadThroughAccessor(accessor), first[0].data);
    FileAccessor secondAccessor;
    ASSERT_TRUE(secondAccessor.Open("archive:/CAB-2/CAB-2", kFileOpenRead));
    FileSystemEntry resource("archive:/CAB-1/CAB-1.resS");
    EXPECT_TRUE(resource.Exists());

    // A file open before the unmount keeps reading.
    bundles->UnmountArchive(one);
    EXPECT_TRUE(bundles->IsRegistered());
    FileSystemEntry removed("archive:/CAB-1/CAB-1.resS");
    EXPECT_FALSE(removed.Exists());
    EXPECT_EQ(ReadThroughAccessor(secondAccessor), second[0].data);
    ASSERT_TRUE(accessor.Seek(0, kFileSeekBegin));
    EXPECT_EQ(ReadThroughAccessor(accessor), first[0].data);
    bundles->UnmountArchive(two);
    EXPECT_FALSE(bundles->IsRegistered());
    FileSystemEntry after("archive:/CAB-2/CAB-2");
    EXPECT_EQ(after.m_Handler, GetFileSystem().GetLocalHandler());
    accessor.Close();
    secondAccessor.Close();
    ThreadSharedObject::Release(one, kMemFile);
    ThreadSharedObject::Release(two, kMemFile);
}
} // namespace
