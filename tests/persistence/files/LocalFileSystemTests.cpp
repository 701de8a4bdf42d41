/*
 * Drives the local disk handler through FileAccessor, FileSystemEntry and the global FileSystem,
 * covering open modes, positions, path handling, enumeration, links, deletion, locks and free
 * space. Most tests lay out real files in a TemporaryFolder, make the calls, and compare return
 * values or what is left on disk. Enumeration results go through Names, which makes them relative
 * and sorted, so the expected lists do not depend on the order in which the disk returns entries.
 * One test changes the current directory held by FileSystem, which is shared state, and has to
 * restore it.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "runtime/persistence/files/FileAccessor.h"
#include "runtime/persistence/files/FileSystem.h"
#include "runtime/persistence/files/FileSystemEntry.h"
#include "runtime/persistence/files/LocalFileSystemPosix.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"

namespace
{
LocalFileSystemHandler& Local()
{
    return *GetFileSystem().GetLocalHandler();
}

// Turns listed paths into sorted names relative to base. The extra 1 drops the separator, so
// "/t/sub/f" with base "/t" becomes "sub/f"; base must therefore have no trailing slash, and the
// entries must lie below it. Sorting is by byte value: a dot comes before capitals, and capitals
// before small letters.
std::vector<std::string> Names(const dynamic_array<FileEntryInfo>& list, const std::string& base)
{
    std::vector<std::string> names;
    for (const FileEntryInfo& info : list)
        names.push_back(std::string(info.path).substr(base.size() + 1));
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

TEST(LocalFileSystem, OpenModes)
{
    TemporaryFolder folder;
    std::string missing = folder / "missing.bin";

    FileAccessor reader;
    // Read mode does not create the file, and the reason stays available from the accessor after
    // the failed open.
    EXPECT_FALSE(reader.Open(missing.c_str(), kFileOpenRead));
    EXPECT_EQ(reader.Error(), kFileErrorNotFound);

    FileAccessor readWrite;
    // Read-write mode creates the missing file. The steps below reuse it, so their order matters.
    ASSERT_TRUE(readWrite.Open(missing.c_str(), kFileOpenReadWrite));
    uint64_t count = 0;
    ASSERT_TRUE(readWrite.Write(10, "0123456789", count));
    EXPECT_EQ(count, 10u);
    EXPECT_TRUE(readWrite.Close());

    FileAccessor append;
    // Append mode keeps the ten bytes and starts behind them, so "ab" lands at offset 10.
    ASSERT_TRUE(append.Open(missing.c_str(), kFileOpenAppend));
    EXPECT_EQ(append.Tell(), 10u);
    ASSERT_TRUE(append.Write(2, "ab", count));
    append.Close();
    EXPECT_EQ(ReadTestFile(missing), "0123456789ab");

    FileAccessor writer;
    // Write mode empties an existing file on opening: the twelve bytes are gone although nothing
    // is written before the close.
    ASSERT_TRUE(writer.Open(missing.c_str(), kFileOpenWrite));
    writer.Close();
    EXPECT_EQ(ReadTestFile(missing), "");
}

TEST(LocalFileSystem, ReadsAtTheEndAndPastIt)
{
    TemporaryFolder folder;
    std::string path = folder / "data.bin";
    WriteTestFile(path, "hello");
    FileAccessor file;
    ASSERT_TRUE(file.Open(path.c_str(), kFileOpenRead));
    char buffer[16] = {};
    uint64_t count = 99;
    // Ten bytes are asked for at offset 2 of five, so three arrive and count is lowered to match.
    // The position becomes 2 + 3 = 5, the end of the file.
    EXPECT_TRUE(file.ReadAt(2, 10, buffer, count));
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(std::string(buffer, 3), "llo");
    EXPECT_EQ(file.Tell(), 5u);
    // Read at the end: false, no error, nothing read.
    EXPECT_FALSE(file.Read(4, buffer, count));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(file.Error(), kFileErrorNone);
    // Positioned read past the end: true with 0 bytes.
    EXPECT_TRUE(file.ReadAt(50, 4, buffer, count));
    EXPECT_EQ(count, 0u);
    // A positioned read leaves the position after what it read.
    EXPECT_TRUE(file.ReadAt(1, 2, buffer, count));
    // The positioned read took bytes 1 and 2, so this one continues at 3 and gets "lo".
    EXPECT_TRUE(file.Read(2, buffer, count));
    EXPECT_EQ(std::string(buffer, 2), "lo");
    EXPECT_EQ(file.Size(), 5u);
}

TEST(LocalFileSystem, SeekOriginsAndUnknownOriginsCountFromTheStart)
{
    TemporaryFolder folder;
    std::string path = folder / "seek.bin";
    WriteTestFile(path, "0123456789");
    FileAccessor file;
    ASSERT_TRUE(file.Open(path.c_str(), kFileOpenRead));
    struct Case
    {
        int64_t offset;
        int origin;
        uint64_t expected;
    };
    // The cases run on one open file, and the second depends on the first: origin 2 adds 2 to the
    // position 3 and gives 5. Origin 3 adds to the end, 10 - 4 = 6. Origins 0 and 7 count from the
    // start like origin 1.
    const Case cases[] = {{3, 1, 3}, {2, 2, 5}, {-4, 3, 6}, {7, 0, 7}, {1, 7, 1}};
    for (const Case& c : cases)
    {
        ASSERT_TRUE(file.Seek(c.offset, c.origin));
        EXPECT_EQ(file.Tell(), c.expected) << "origin " << c.origin;
    }
    FileAccessor closed;
    // Without an open file a seek fails, but closing still succeeds, so Close may be called
    // without checking first.
    EXPECT_FALSE(closed.Seek(0, 1));
    EXPECT_TRUE(closed.Close());
}

TEST(LocalFileSystem, AbsolutePathsAndParents)
{
    LocalFileSystemPosix& local = static_cast<LocalFileSystemPosix&>(Local());
    EngineString home = local.GetHomeFolder();
    EXPECT_EQ(local.ToAbsolute("/x/y"), "/x/y");
    // The tilde is replaced as plain text at the start of the path, so "~x" becomes the home
    // folder with "x" attached and is not looked up as a user name.
    EXPECT_EQ(local.ToAbsolute("~"), home);
    EXPECT_EQ(local.ToAbsolute("~x"), home + "x");
    EXPECT_EQ(local.ToAbsolute("~/a"), home + "/a");

    // The call returns the directory it replaces, which is kept for restoring below. Leaving the
    // new one in place would change how relative paths resolve in later tests.
    EngineString previous = FileSystem::SetCurrentDirectory("/work/here");
    EXPECT_EQ(GetFileSystem().ToAbsolutePath("rel/file"), "/work/here/rel/file");
    FileSystem::SetCurrentDirectory(previous.c_str());

    struct Case
    {
        const char* path;
        bool found;
        const char* parent;
    };
    // A trailing separator is dropped before the split, so "a\b\" has the parent "a". "/a" has a
    // parent that is the empty string, whereas "/" and "a" have none, and then the output string
    // is left alone. Callers need the return value to tell these apart.
    const Case cases[] = {
        {"/", false, ""}, {"/a", true, ""}, {"a\\b\\", true, "a"}, {"a/b/c", true, "a/b"}, {"a", false, ""}};
    for (const Case& c : cases)
    {
        EngineString parent("untouched");
        EXPECT_EQ(local.GetParent(c.path, parent), c.found) << c.path;
        EXPECT_EQ(parent, c.found ? c.parent : "untouched") << c.path;
    }
    EXPECT_STREQ(local.LastPathComponent("plain"), "plain");
    // A forward slash takes precedence: "a/b\c" is cut at the slash and keeps its backslash, which
    // separates only in a path without slashes, as in the next case.
    EXPECT_STREQ(local.LastPathComponent("a/b\\c"), "b\\c");
    EXPECT_STREQ(local.LastPathComponent("a\\b"), "b");
}

TEST(LocalFileSystem, EnumerateSkipFlags)
{
    TemporaryFolder folder;
    for (const char* file : {"CVS", "x~", "a.TMP", "plain.txt", ".hidden"})
        WriteTestFile(folder / file, "x");
    for (const char* directory : {".git", "b.tmp", "sub"})
        mkdir((folder / directory).c_str(), 0755);
    WriteTestFile(folder / "sub/inner.txt", "x");

    struct Case
    {
        uint32_t flags;
        bool recursive;
        std::vector<std::string> names;
    };
    // The hidden names have their own flags: kSkipFiles still lists the file .hidden, and
    // kSkipDirectories still lists the folder .git. With 0x60 the hidden names, CVS, x~ and a.TMP
    // disappear, whatever the case of the suffix, but the folder b.tmp stays.
    const Case cases[] = {
        {0, false, {".git", ".hidden", "CVS", "a.TMP", "b.tmp", "plain.txt", "sub", "x~"}},
        {0x60, false, {"b.tmp", "plain.txt", "sub"}},
        {kSkipFiles, false, {".git", ".hidden", "b.tmp", "sub"}},
        {kSkipDirectories, false, {".git", ".hidden", "CVS", "a.TMP", "plain.txt", "x~"}},
        {kSkipHiddenFiles | kSkipHiddenDirectories,
         false,
         {"CVS", "a.TMP", "b.tmp", "plain.txt", "sub", "x~"}},
        {0x60, true, {"b.tmp", "plain.txt", "sub", "sub/inner.txt"}},
    };
    for (const Case& c : cases)
    {
        dynamic_array<FileEntryInfo> list(kMemFile);
        ASSERT_TRUE(GetFileSystem().Enumerate(folder.Path().c_str(), list, c.recursive, c.flags));
        EXPECT_EQ(Names(list, folder.Path()), c.names) << "flags " << c.flags;
    }

    // Items of a folder follow the folder's own item.
    dynamic_array<FileEntryInfo> list(kMemFile);
    GetFileSystem().Enumerate(folder.Path().c_str(), list, true, 0x60);
    for (uint64_t i = 0; i < list.size(); ++i)
        if (std::string(list[i].path) == folder / "sub/inner.txt")
        {
            // Guards the next line, where i - 1 on an unsigned 0 would wrap round to a huge index.
            ASSERT_GT(i, 0u);
            EXPECT_EQ(std::string(list[i - 1].path), folder / "sub");
        }

    dynamic_array<FileEntryInfo> none(kMemFile);
    // A missing folder is a failure here, unlike ListDirectory, which returns true for it.
    EXPECT_FALSE(GetFileSystem().Enumerate((folder / "nothing").c_str(), none, false, 0));
    EXPECT_TRUE(none.empty());
}

TEST(LocalFileSystem, SymbolicLinkCyclesEndTheWalk)
{
    TemporaryFolder folder;
    mkdir((folder / "a").c_str(), 0755);
    mkdir((folder / "a/b").c_str(), 0755);
    WriteTestFile(folder / "a/b/file.txt", "x");
    // The link leads back to its own ancestor, so following it would produce a/b/up/b/up and so on
    // without end.
    ASSERT_EQ(symlink((folder / "a").c_str(), (folder / "a/b/up").c_str()), 0);
    ASSERT_EQ(symlink("loop", (folder / "a/loop").c_str()), 0); // a link to itself

    dynamic_array<FileEntryInfo> list(kMemFile);
    ReportCapture console;
    EXPECT_TRUE(GetFileSystem().Enumerate(folder.Path().c_str(), list, true, 0));
    EXPECT_TRUE(console.ConsoleContains("not following '" + (folder / "a/b/up") + "'"));
    std::vector<std::string> names = Names(list, folder.Path());
    // Both links are listed as entries, but nothing appears below "a/b/up". The link to itself
    // leads nowhere and still does not make the enumeration fail.
    EXPECT_EQ(names, (std::vector<std::string>{"a", "a/b", "a/b/file.txt", "a/b/up", "a/loop"}));
    for (const FileEntryInfo& info : list)
        if (std::string(info.path) == folder / "a/b/up")
        {
            // A link to a folder has both flags set, so code that descends on isDirectory alone
            // would enter the cycle.
            EXPECT_TRUE(info.isDirectory);
            EXPECT_TRUE(info.isLink);
        }

    FileSystemEntry top((folder / "a").c_str());
    // A folder's lock state depends on the files below it, so this query also has to end despite
    // the cycle. Nothing inside is locked.
    EXPECT_FALSE(top.IsLocked());
}

TEST(LocalFileSystem, DeleteFoldersAndLinks)
{
    TemporaryFolder folder;
    mkdir((folder / "tree").c_str(), 0755);
    mkdir((folder / "tree/inner").c_str(), 0755);
    WriteTestFile(folder / "tree/inner/f", "x");
    mkdir((folder / "target").c_str(), 0755);
    WriteTestFile(folder / "target/keep", "x");
    ASSERT_EQ(symlink((folder / "target").c_str(), (folder / "link").c_str()), 0);

    FileSystemEntry tree((folder / "tree").c_str());
    // A folder with content is refused and left in place unless the deletion is recursive.
    EXPECT_FALSE(tree.Delete(false));
    EXPECT_TRUE(tree.Exists());
    EXPECT_TRUE(tree.Delete(true));
    EXPECT_FALSE(tree.Exists());

    FileSystemEntry link((folder / "link").c_str());
    // Even a recursive deletion removes just the link; the folder it points to keeps its file.
    EXPECT_TRUE(link.Delete(true));
    EXPECT_FALSE(link.Exists());
    EXPECT_EQ(ReadTestFile(folder / "target/keep"), "x");
}

TEST(LocalFileSystem, LocksAreAdvisoryAndNonBlocking)
{
    TemporaryFolder folder;
    std::string path = folder / "lock";
    FileSystemEntry entry(path.c_str());
    ASSERT_TRUE(entry.m_Handler->Lock(entry, kFileLockExclusive)); // creates the file and keeps it open
    EXPECT_NE(entry.m_File, nullptr);
    // A fresh entry in the same process sees the lock, so it belongs to the opened file and not to
    // the process.
    EXPECT_TRUE(FileSystemEntry(path.c_str()).IsLocked());
    FileSystemEntry folderEntry(folder.Path().c_str());
    // A folder counts as locked while a file inside it is.
    EXPECT_TRUE(folderEntry.IsLocked());

    FileSystemEntry second(path.c_str());
    // The second attempt returns false at once instead of waiting, and leaves no open file in its
    // entry.
    EXPECT_FALSE(second.m_Handler->Lock(second, kFileLockExclusive));
    EXPECT_EQ(second.m_File, nullptr);

    EXPECT_TRUE(entry.m_Handler->Lock(entry, kFileLockUnlock));
    EXPECT_EQ(entry.m_File, nullptr);
    EXPECT_FALSE(FileSystemEntry(path.c_str()).IsLocked());
    EXPECT_FALSE(FileSystemEntry((folder / "none").c_str()).IsLocked());
    // The first unlock gave up the open file, so there is nothing left to release and the call
    // fails.
    EXPECT_FALSE(entry.m_Handler->Lock(entry, kFileLockUnlock));

    if (geteuid() != 0) // the superuser reads every file
    {
        WriteTestFile(folder / "secret", "x");
        chmod((folder / "secret").c_str(), 0);
        // A file that cannot be opened for lack of permission is reported as locked too, though
        // nobody holds a lock on it.
        EXPECT_TRUE(FileSystemEntry((folder / "secret").c_str()).IsLocked());
    }
}

TEST(LocalFileSystem, LinksResolveThroughTheRegistry)
{
    TemporaryFolder folder;
    WriteTestFile(folder / "real", "x");
    ASSERT_EQ(symlink((folder / "real").c_str(), (folder / "alias").c_str()), 0);
    FileSystemEntry alias((folder / "alias").c_str());
    FileSystemEntry target;
    EXPECT_TRUE(alias.m_Handler->IsSymLink(alias));
    ASSERT_TRUE(alias.m_Handler->ResolveLink(alias, target));
    EXPECT_EQ(std::string(target.Path()), folder / "real");
    FileSystemEntry real((folder / "real").c_str());
    // Resolving something that is not a link succeeds and yields the path itself, so callers need
    // not test IsSymLink first. The target entry can be reused.
    ASSERT_TRUE(real.m_Handler->ResolveLink(real, target));
    EXPECT_EQ(std::string(target.Path()), folder / "real");
}

TEST(LocalFileSystem, FreeSpaceAndFolders)
{
    TemporaryFolder folder;
    uint64_t bytes = 0;
    EXPECT_TRUE(GetFileSystem().GetAvailableDiskSpace(folder.Path().c_str(), bytes));
    EXPECT_GT(bytes, 0u);
    ReportCapture console;
    EXPECT_FALSE(GetFileSystem().GetAvailableDiskSpace((folder / "missing").c_str(), bytes));
    // The report carries the errno of the failed call, ENOENT for a missing path, together with
    // the path itself.
    EXPECT_TRUE(console.ConsoleContains("statvfs failed with errno=2; path was " + (folder / "missing")));
}

TEST(LocalFileSystem, SkipMaskLeavesOnlyTheTemporaryNamedFolder)
{
    TemporaryFolder folder;
    for (const char* file : {"CVS", "x~", "a.TMP"})
        WriteTestFile(folder / file, "x");
    mkdir((folder / ".git").c_str(), 0755);
    mkdir((folder / "b.tmp").c_str(), 0755);
    dynamic_array<FileEntryInfo> list(kMemFile);
    // The suffix test applies to files and not to folders: a.TMP is dropped while b.tmp remains.
    // The call still succeeds when most entries are filtered out.
    ASSERT_TRUE(GetFileSystem().Enumerate(folder.Path().c_str(), list, false, 0x60));
    EXPECT_EQ(Names(list, folder.Path()), std::vector<std::string>{"b.tmp"});
}
