/*
 * Checks how a path finds its handler and what happens when none takes it. Handlers registered
 * with a FileSystem are asked from the newest to the oldest and then the default one; a
 * HandlerChain applies the same order to several handlers that claim the same paths. A fake
 * handler with recognisable answers shows which of them was asked. The global file system keeps
 * pointers to handlers, so tests that register local ones must remove them again, while the
 * mounting tests use a FileSystem of their own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/persistence/files/FileAccessor.h"
#include "runtime/persistence/files/FileSystem.h"
#include "runtime/persistence/files/FileSystemEntry.h"
#include "runtime/persistence/files/HandlerChain.h"
#include "runtime/persistence/files/LocalFileSystemHandler.h"
#include "runtime/persistence/files/MemoryFileSystem.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"

namespace
{
// A handler claiming "fake:" paths that answers from a fixed set of names, to
// stand in for handlers of other libraries.
class FakeHandler : public FileSystemHandler
{
public:
    // Keeps the pointer, not a copy, so the prefix must outlive the handler; string literals do.
    explicit FakeHandler(const char* prefix) : m_Prefix(prefix) {}
    // A plain prefix match, so a handler made with "/" claims all absolute disk paths.
    bool IsHandled(const char* path) override
    {
        return std::strncmp(path, m_Prefix, std::strlen(m_Prefix)) == 0;
    }
    bool IsAbsolute(const char* path) override { return IsHandled(path); }
    const char* GetName() override { return "Fake"; }
    // Looks for the word anywhere in the path, folder names included.
    bool Exists(FileSystemEntry& entry) override { return std::strstr(entry.m_Path, "present") != nullptr; }
    // 42 differs from the 4 bytes of the "disk" files, so a size alone tells which handler
    // answered.
    uint64_t Size(FileSystemEntry& entry) override { return Exists(entry) ? 42 : 0; }
    // Reading is the only mode accepted. On success the handler puts itself into the entry, so
    // later calls reach it directly; its own address serves as a non-null file, as there is
    // nothing real to open. On failure only the error is set and the entry's handler stays as it
    // was.
    bool Open(FileSystemEntry& entry, int mode, uint32_t) override
    {
        if (mode != kFileOpenRead || !Exists(entry))
        {
            entry.m_Error = kFileErrorNotFound;
            return false;
        }
        entry.m_Handler = this;
        entry.m_AccessorHandler = this;
        entry.m_File = this;
        return true;
    }
    // There is no end of file: each read is filled completely, whatever Size says.
    bool Read(FileSystemEntry&, uint64_t length, void* buffer, uint64_t& count) override
    {
        std::memset(buffer, 'F', length);
        count = length;
        return true;
    }

private:
    const char* m_Prefix;
};

// Remembers the handler made by the latest successful mount, so that a test can compare it with
// the one the file system installed.
FakeHandler* g_MountedFake = nullptr;

FileSystemHandler* MountFake(const char*, const char* archivePath)
{
    // Null is how a mount function reports failure; the variable above then keeps its earlier
    // value.
    if (std::strstr(archivePath, "broken") != nullptr)
        return nullptr;
    g_MountedFake = TavroNew<FakeHandler>(kMemFile, "/");
    return g_MountedFake;
}
} // namespace

TEST(FileSystemRouting, RegisteredHandlersAreAskedLastFirst)
{
    FileSystem& fileSystem = GetFileSystem();
    FakeHandler first("fake:");
    FakeHandler second("fake:");
    fileSystem.RegisterHandler(&first);
    fileSystem.RegisterHandler(&second);
    // A null handler must be dropped, since a stored one would be called by the next lookup.
    fileSystem.RegisterHandler(nullptr);
    EXPECT_EQ(fileSystem.FindHandler("fake:/x"), &second);
    EXPECT_EQ(fileSystem.FindHandler("/tmp/x"), fileSystem.GetDefaultHandler());
    EXPECT_EQ(fileSystem.ToAbsolutePath("fake:rel"), "fake:rel");
    EXPECT_TRUE(fileSystem.IsAbsolutePath("fake:rel"));
    // Now registered twice. Were only one occurrence removed, the lookup below would still find
    // it, and a pointer to a local object would outlive this test.
    fileSystem.RegisterHandler(&second);
    fileSystem.UnregisterHandler(&second); // every occurrence
    EXPECT_EQ(fileSystem.FindHandler("fake:/x"), &first);
    fileSystem.UnregisterHandler(&first);
    EXPECT_EQ(fileSystem.FindHandler("fake:/x"), fileSystem.GetDefaultHandler());
}

TEST(FileSystemRouting, EntriesConvertBackslashesAndNameTheirLastComponent)
{
    FileSystemEntry entry("a\\b\\c.txt");
    EXPECT_STREQ(entry.Path(), "a/b/c.txt");
    EXPECT_STREQ(entry.LastPathComponent(), "c.txt");
    // Without a slash the whole path is its last component.
    FileSystemEntry plain("plain");
    EXPECT_STREQ(plain.LastPathComponent(), "plain");
    FileSystemEntry copy(entry);
    EXPECT_STREQ(copy.Path(), "a/b/c.txt");
    EXPECT_EQ(copy.m_Handler, entry.m_Handler);
    EXPECT_EQ(copy.m_File, nullptr);
}

TEST(FileSystemRouting, PathsTooLongAreRefusedNotCut)
{
    TemporaryFolder folder;
    // A file whose name is the first 1039 characters of the long path must
    // never be the one opened.
    std::string longPath = folder.Path() + "/" + std::string(kMaxPathLength + 20 - folder.Path().size(), 'n');
    ReportCapture console;
    FileSystemEntry entry(longPath.c_str());
    // A refused entry has no handler and an empty path, so the calls below must cope with the null
    // handler and answer as for a missing file.
    EXPECT_EQ(entry.m_Handler, nullptr);
    EXPECT_STREQ(entry.Path(), "");
    EXPECT_EQ(entry.m_Error, kFileErrorOther);
    EXPECT_TRUE(console.ConsoleContains("Path is too long"));
    EXPECT_FALSE(entry.Exists());
    EXPECT_FALSE(entry.CreateDir());
    EXPECT_EQ(entry.Size(), 0u);

    FileAccessor accessor;
    // Opening for writing matters most here: a shortened path would create a file under the wrong
    // name.
    EXPECT_FALSE(accessor.Open(longPath.c_str(), kFileOpenWrite));

    // The longest path accepted, leaving one character for the terminating zero.
    std::string exact(kMaxPathLength - 1, 'x');
    FileSystemEntry fits(exact.c_str());
    EXPECT_NE(fits.m_Handler, nullptr);

    EngineString before = FileSystem::CurrentDirectory();
    EXPECT_EQ(FileSystem::SetCurrentDirectory(longPath.c_str()), before);
    EXPECT_EQ(FileSystem::CurrentDirectory(), before);
}

TEST(FileSystemRouting, AccessorWithoutHandlerOrNeverOpened)
{
    FileAccessor accessor;
    EXPECT_TRUE(accessor.Close());
    // Starts at 7 so that the 0 below shows that the failed read set it.
    uint64_t count = 7;
    char buffer[4];
    EXPECT_FALSE(accessor.Read(4, buffer, count));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(accessor.Size(), 0u);
    EXPECT_EQ(accessor.Tell(), 0u);
}

TEST(FileSystemRouting, ChainAsksTheLastAddedFirst)
{
    TemporaryFolder folder;
    WriteTestFile(folder / "present.txt", "disk");
    WriteTestFile(folder / "disk-only.txt", "disk");

    // Claims the same disk paths as the local handler, so only the order in the chain decides
    // between them.
    FakeHandler archive("/");
    HandlerChain chain;
    chain.Add(GetFileSystem().GetLocalHandler());
    chain.Add(&archive);

    FileSystemEntry both((folder / "present.txt").c_str());
    // Replaces the handler chosen by the entry's constructor with the chain itself.
    chain.InitEntry(both);
    EXPECT_TRUE(chain.Exists(both));
    EXPECT_EQ(chain.Size(both), 42u); // the archive answers first
    ASSERT_TRUE(chain.Open(both, kFileOpenRead, 0));
    // Opening hands the entry over to the member that succeeded, so later reads and the close
    // bypass the chain.
    EXPECT_EQ(both.m_Handler, &archive);

    FileSystemEntry diskOnly((folder / "disk-only.txt").c_str());
    chain.InitEntry(diskOnly);
    EXPECT_TRUE(chain.Exists(diskOnly));
    EXPECT_EQ(chain.Size(diskOnly), 4u);
    ASSERT_TRUE(chain.Open(diskOnly, kFileOpenRead, 0));
    EXPECT_EQ(diskOnly.m_Handler, GetFileSystem().GetLocalHandler());
    // This one holds a real open file, unlike the fake's, so it is closed through the handler that
    // opened it.
    diskOnly.m_Handler->Close(diskOnly);

    FileSystemEntry neither((folder / "nothing").c_str());
    chain.InitEntry(neither);
    EXPECT_FALSE(chain.Exists(neither));
    EXPECT_FALSE(chain.Open(neither, kFileOpenRead, 0));
    // When no member can open the file the entry stays with the chain and can be tried again.
    EXPECT_EQ(neither.m_Handler, &chain);
    EXPECT_EQ(chain.Size(neither), 0u);
    EXPECT_STREQ(chain.GetName(), "Chain");
}

TEST(FileSystemRouting, PlayerDataArchiveMountsOnce)
{
    TemporaryFolder folder;
    WriteTestFile(folder / "data.tavro3d", "archive");
    WriteTestFile(folder / "broken.tavro3d", "archive");
    WriteTestFile(folder / "present.txt", "disk");
    FileSystem fileSystem;
    ReportCapture console;

    // A missing archive is an ordinary case: nothing is mounted and nothing is printed. An archive
    // that exists but cannot be mounted is reported, and neither outcome prevents a later mount.
    fileSystem.MountPlayerDataArchive(folder.Path().c_str(), (folder / "missing.tavro3d").c_str(), MountFake);
    EXPECT_EQ(fileSystem.GetDataArchiveHandler(), nullptr);
    EXPECT_EQ(console.Console(), "");

    fileSystem.MountPlayerDataArchive(folder.Path().c_str(), (folder / "broken.tavro3d").c_str(), MountFake);
    EXPECT_EQ(fileSystem.GetDataArchiveHandler(), nullptr);
    EXPECT_TRUE(console.ConsoleContains(
        "Failed to install Player data archive: " + (folder / "broken.tavro3d") + "!"));

    fileSystem.MountPlayerDataArchive(folder.Path().c_str(), (folder / "data.tavro3d").c_str(), MountFake);
    ASSERT_EQ(fileSystem.GetDataArchiveHandler(), g_MountedFake);
    // The default handler is now a chain, so disk paths pass through it and the archive gets its
    // turn.
    EXPECT_STREQ(fileSystem.GetDefaultHandler()->GetName(), "Chain");
    EXPECT_EQ(fileSystem.FindHandler((folder / "present.txt").c_str()), fileSystem.GetDefaultHandler());

    console.Clear();
    fileSystem.MountPlayerDataArchive(folder.Path().c_str(), (folder / "data.tavro3d").c_str(), MountFake);
    EXPECT_TRUE(console.ConsoleContains("Player data archive is already mounted!"));
    // Had MountFake run again while the old handler stayed installed, these two pointers would
    // differ.
    EXPECT_EQ(fileSystem.GetDataArchiveHandler(), g_MountedFake);
}

TEST(FileSystemRouting, MemoryFileSystemJoinsOnFirstUse)
{
    FileSystem fileSystem;
    // Converted to std::string so that the names are compared by content rather than by address.
    EXPECT_NE(std::string(fileSystem.FindHandler("mem:/x")->GetName()), "Memory");
    MemoryFileSystem* memory = fileSystem.AcquireMemoryFileSystem();
    EXPECT_EQ(fileSystem.FindHandler("mem:/x"), memory);
    // Acquiring again returns the same object, so files already stored in it remain reachable.
    EXPECT_EQ(fileSystem.AcquireMemoryFileSystem(), memory);
    EXPECT_EQ(fileSystem.ToAbsolutePath("mem:/a"), "mem:/a");
    EXPECT_EQ(fileSystem.FindHandler("/tmp/x"), fileSystem.GetDefaultHandler());
}
