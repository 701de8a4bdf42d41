/*
 * Copies and moves files and folder trees through CopyEntry and MoveEntry, within the disk,
 * between disk and memory files, and between two devices. Each path is wrapped in a
 * FileSystemEntry, which finds the handler that claims it; the fixture registers a memory file
 * system under "cmem:/" to give the tests a second handler. A move that cannot be a plain rename
 * becomes a copy followed by a delete. Besides the result, the tests therefore check what is left
 * at the source, at the destination and under the .bak and .tmp names, after failures as well as
 * successes.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/persistence/files/CopyMoveEntry.h"
#include "runtime/persistence/files/FileAccessor.h"
#include "runtime/persistence/files/FileSystem.h"
#include "runtime/persistence/files/FileSystemEntry.h"
#include "runtime/persistence/files/FileUtilities.h"
#include "runtime/persistence/files/MemoryFileSystem.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"

namespace
{
class CopyMove : public ::testing::Test
{
protected:
    void SetUp() override { GetFileSystem().RegisterHandler(&m_Memory); }
    // The global file system holds only a pointer to the member, so it must be taken out before
    // the fixture is destroyed.
    void TearDown() override { GetFileSystem().UnregisterHandler(&m_Memory); }

    // Reads through whichever handler claims the path, so it works for disk and memory files
    // alike. A failed read gives "<missing>", which keeps an absent file distinct from an empty
    // one.
    static std::string Get(const std::string& path)
    {
        EngineString text;
        ReportCapture quiet;
        return ReadWholeFile(text, path.c_str()) ? std::string(text) : "<missing>";
    }
    // Covers the cases a tree copy can get wrong: a folder holding only another folder, an empty
    // file, and a file too long to pass for copied after one small read. Parents come first
    // because mkdir makes one level at a time.
    static void MakeTree(const std::string& root)
    {
        mkdir(root.c_str(), 0755);
        mkdir((root + "/sub").c_str(), 0755);
        mkdir((root + "/sub/deeper").c_str(), 0755);
        WriteTestFile(root + "/top.txt", "top");
        WriteTestFile(root + "/empty", "");
        WriteTestFile(root + "/sub/deeper/big.bin", std::string(200000, 'b'));
    }

    MemoryFileSystem m_Memory{"cmem:/"};
    TemporaryFolder m_Folder;
};
} // namespace

TEST_F(CopyMove, TreeCopiesFromDiskToMemoryAndBack)
{
    MakeTree(m_Folder / "tree");
    FileSystemEntry disk((m_Folder / "tree").c_str());
    FileSystemEntry memory("cmem:/tree");
    ASSERT_TRUE(CopyEntry(disk, memory, 0));
    EXPECT_TRUE(FileSystemEntry("cmem:/tree/sub/deeper").IsExistingDirectory());
    EXPECT_EQ(Get("cmem:/tree/top.txt"), "top");
    EXPECT_EQ(Get("cmem:/tree/empty"), "");
    EXPECT_EQ(Get("cmem:/tree/sub/deeper/big.bin"), std::string(200000, 'b'));

    // The second copy reads only from memory, so a file lost or shortened on the way in shows up
    // on disk as well.
    FileSystemEntry back((m_Folder / "back").c_str());
    ASSERT_TRUE(CopyEntry(memory, back, 0));
    EXPECT_EQ(ReadTestFile(m_Folder / "back/top.txt"), "top");
    EXPECT_EQ(ReadTestFile(m_Folder / "back/empty"), "");
    EXPECT_EQ(ReadTestFile(m_Folder / "back/sub/deeper/big.bin"), std::string(200000, 'b'));
}

TEST_F(CopyMove, CopyFlags)
{
    WriteTestFile(m_Folder / "source", "new");
    // Longer than the new contents on purpose: writing "new" over it without cutting the file
    // would leave "new contents".
    WriteTestFile(m_Folder / "dest", "old contents");
    FileSystemEntry source((m_Folder / "source").c_str());
    FileSystemEntry dest((m_Folder / "dest").c_str());
    // Flag 4: an existing source is enough.
    EXPECT_TRUE(CopyEntry(source, dest, kCopySucceedWhenSourceExists));
    EXPECT_EQ(ReadTestFile(m_Folder / "dest"), "old contents");
    EXPECT_TRUE(CopyEntry(source, dest, kCopyReplaceDestination));
    EXPECT_EQ(ReadTestFile(m_Folder / "dest"), "new");

    FileSystemEntry missing((m_Folder / "missing").c_str());
    EXPECT_FALSE(CopyEntry(missing, dest, 0));
    // An entry built without a path has no source to offer, and the copy must return false for it
    // just as for a missing file.
    FileSystemEntry unclaimed;
    EXPECT_FALSE(CopyEntry(unclaimed, dest, 0));
}

TEST_F(CopyMove, CopyOfALinkCycleStopsAndFails)
{
    MakeTree(m_Folder / "tree");
    // The link sub/up points at the tree's own root, so following it would give sub/up/sub/up and
    // so on without end.
    ASSERT_EQ(symlink((m_Folder / "tree").c_str(), (m_Folder / "tree/sub/up").c_str()), 0);
    FileSystemEntry from((m_Folder / "tree").c_str());
    FileSystemEntry to("cmem:/cycle");
    ReportCapture console;
    // False here does not mean that nothing was copied: the link is reported and left out, and the
    // copy goes on with the other entries.
    EXPECT_FALSE(CopyEntry(from, to, 0));
    EXPECT_TRUE(console.ConsoleContains("leads back into the folder"));
    EXPECT_EQ(Get("cmem:/cycle/top.txt"), "top"); // the rest was still copied
    EXPECT_FALSE(FileSystemEntry("cmem:/cycle/sub/up/top.txt").Exists());
}

TEST_F(CopyMove, MoveWithBackupLeavesNoBackup)
{
    WriteTestFile(m_Folder / "from", "fresh");
    WriteTestFile(m_Folder / "to", "stale");
    FileSystemEntry from((m_Folder / "from").c_str());
    FileSystemEntry to((m_Folder / "to").c_str());
    ASSERT_TRUE(MoveEntry(from, to, kMoveKeepBackup));
    EXPECT_EQ(ReadTestFile(m_Folder / "to"), "fresh");
    // The backup exists only while the move is under way; once the new file is in place it has to
    // be gone.
    EXPECT_FALSE(FileExistsAtPath((m_Folder / "to.bak").c_str()));
    EXPECT_FALSE(FileExistsAtPath((m_Folder / "from").c_str()));

    // Across handlers the move copies then deletes, also with a backup.
    WriteTestFile(m_Folder / "disk", "to memory");
    FileSystemEntry disk((m_Folder / "disk").c_str());
    FileSystemEntry memory("cmem:/moved");
    // Puts a file at the destination first, so that the move below has something to back up. At
    // this point "to" holds "fresh", which must give way to "to memory".
    ASSERT_TRUE(CopyEntry(to, memory, 0));
    ASSERT_TRUE(MoveEntry(disk, memory, kMoveKeepBackup));
    EXPECT_EQ(Get("cmem:/moved"), "to memory");
    EXPECT_FALSE(FileSystemEntry("cmem:/moved.bak").Exists());
    EXPECT_FALSE(FileExistsAtPath((m_Folder / "disk").c_str()));
}

TEST_F(CopyMove, FolderMoveAcrossHandlers)
{
    MakeTree(m_Folder / "tree");
    FileSystemEntry from((m_Folder / "tree").c_str());
    FileSystemEntry to("cmem:/tree");
    ASSERT_TRUE(MoveEntry(from, to, 0));
    EXPECT_FALSE(DirectoryExistsAtPath((m_Folder / "tree").c_str()));
    // The source may be renamed with a .tmp suffix on its way out, so its absence under the old
    // name alone would not prove that it was deleted.
    EXPECT_FALSE(DirectoryExistsAtPath((m_Folder / "tree.tmp").c_str()));
    EXPECT_EQ(Get("cmem:/tree/sub/deeper/big.bin"), std::string(200000, 'b'));
}

TEST_F(CopyMove, MoveWhoseCopyFailsCleansUpAndReportsFailure)
{
    // A destination folder that is a file cannot take the tree.
    MakeTree(m_Folder / "tree");
    WriteTestFile(m_Folder / "blocker", "file");
    FileSystemEntry from((m_Folder / "tree").c_str());
    FileSystemEntry to("cmem:/blocked");
    FileSystemEntry blocked("cmem:/blocked");
    ASSERT_TRUE(m_Memory.CreateFile(blocked)); // a file where the folder should go
    EXPECT_FALSE(MoveEntry(from, to, 0));
    // The source has to be back, or still there, under its own name and with its contents, since
    // no complete copy exists elsewhere.
    EXPECT_TRUE(DirectoryExistsAtPath((m_Folder / "tree").c_str()));
    EXPECT_EQ(ReadTestFile(m_Folder / "tree/top.txt"), "top");
}

TEST_F(CopyMove, MoveWhoseBackupCannotBeMadeLeavesTheSource)
{
    WriteTestFile(m_Folder / "from", "keep me");
    FileSystemEntry from((m_Folder / "from").c_str());
    FileSystemEntry to("cmem:/target");
    ASSERT_TRUE(m_Memory.CreateDir(to));
    FileSystemEntry bakBlocker("cmem:/target.bak");
    // With folders at both the target and its .bak name, the old target cannot be moved aside. The
    // move must give up at that step, before it touches the source.
    ASSERT_TRUE(m_Memory.CreateDir(bakBlocker)); // the backup path is taken by a folder
    EXPECT_FALSE(MoveEntry(from, to, kMoveKeepBackup));
    EXPECT_EQ(ReadTestFile(m_Folder / "from"), "keep me");
}

TEST_F(CopyMove, RenameAcrossDevicesFallsBackToCopyAndDelete)
{
    // /dev/shm is a memory file system on Linux; when it shares the temporary
    // folder's device there is no crossing to test.
    struct stat a, b;
    // The order matters: both stat calls have to succeed before the two device numbers are
    // compared, or one of the structures would be read unfilled.
    if (stat("/dev/shm", &b) != 0 || stat(m_Folder.Path().c_str(), &a) != 0 || a.st_dev == b.st_dev)
    {
        GTEST_SKIP() << "no second device available";
    }
    TemporaryFolder second("/dev/shm");
    std::string other = second.Path();
    ASSERT_TRUE(DirectoryExistsAtPath(other.c_str()));

    MakeTree(m_Folder / "tree");
    FileSystemEntry from((m_Folder / "tree").c_str());
    FileSystemEntry to((other + "/tree").c_str());
    // Separate entries for the direct handler call keep its error out of the entries used for the
    // real move. The refused rename leaves the tree where it was, ready for MoveEntry.
    FileSystemEntry probe((m_Folder / "tree").c_str());
    FileSystemEntry probeTarget((other + "/probe").c_str());
    EXPECT_FALSE(probe.m_Handler->Move(probe, probeTarget));
    EXPECT_EQ(probe.m_Error, kFileErrorCrossHandler);

    EXPECT_TRUE(MoveEntry(from, to, 0));
    EXPECT_EQ(ReadTestFile(other + "/tree/sub/deeper/big.bin"), std::string(200000, 'b'));
    EXPECT_FALSE(DirectoryExistsAtPath((m_Folder / "tree").c_str()));

    // A source that cannot be deleted makes the move fail truthfully.
    if (geteuid() != 0)
    {
        // Skipped for root, whom permission bits do not stop from deleting.
        MakeTree(m_Folder / "locked");
        // Mode 0555 still lets the folder be listed and read, so the copy can go through, but
        // removing "deeper" from it needs write permission, so the delete fails.
        chmod((m_Folder / "locked/sub").c_str(), 0555);
        FileSystemEntry lockedFrom((m_Folder / "locked").c_str());
        FileSystemEntry lockedTo((other + "/locked").c_str());
        EXPECT_FALSE(MoveEntry(lockedFrom, lockedTo, 0));
        // Depending on where the move stopped, the folder is under one name or the other. Both are
        // tried and the failing call is ignored; without write permission the leftovers could not
        // be removed.
        chmod((m_Folder / "locked.tmp/sub").c_str(), 0755);
        chmod((m_Folder / "locked/sub").c_str(), 0755);
    }
}

TEST_F(CopyMove, TheFileSystemsOwnMemoryFilesTakeATree)
{
    // Has to come before the "mem:/" entry is built, because an entry picks its handler on
    // construction and this one joins only when acquired.
    GetFileSystem().AcquireMemoryFileSystem();
    MakeTree(m_Folder / "tree");
    FileSystemEntry disk((m_Folder / "tree").c_str());
    // Written with capitals and read back below in lower case: this handler ignores case in paths.
    FileSystemEntry memory("mem:/Copied/Tree");
    EXPECT_STREQ(memory.m_Handler->GetName(), "Memory");
    ASSERT_TRUE(CopyEntry(disk, memory, 0));
    EXPECT_EQ(Get("mem:/copied/tree/sub/deeper/big.bin"), std::string(200000, 'b'));
    FileSystemEntry back((m_Folder / "again").c_str());
    ASSERT_TRUE(CopyEntry(memory, back, 0));
    EXPECT_EQ(ReadTestFile(m_Folder / "again/top.txt"), "top");
    // Folders of the memory file system need no parents: only the tree itself exists.
    EXPECT_FALSE(FileSystemEntry("mem:/copied").Exists());
    // The file system is shared by the whole process, so the tree would otherwise stay visible to
    // later tests. It is not empty, and passing true has to remove it with its contents.
    EXPECT_TRUE(FileSystemEntry("mem:/copied/tree").Delete(true));
}
