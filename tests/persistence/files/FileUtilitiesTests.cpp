/*
 * Checks the path helpers, the whole-file and range readers, the File object and the persistent
 * data folder against files on disk. Each test builds its own TemporaryFolder and works below it,
 * so no test needs files left by another. Where a failure is also reported, a ReportCapture is
 * created before the failing call and its collected text is compared afterwards. The last test
 * swaps the process-wide file system shell and sets it back to null before its final comparison.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <sys/stat.h>
#include <thread>

#include "runtime/persistence/files/File.h"
#include "runtime/persistence/files/FileSystem.h"
#include "runtime/persistence/files/FileSystemShell.h"
#include "runtime/persistence/files/FileUtilities.h"
#include "runtime/persistence/files/LocalFileSystemHandler.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"

TEST(FileUtilities, ExistenceTellsFilesFromFolders)
{
    TemporaryFolder folder;
    WriteTestFile(folder / "file", "x");
    EXPECT_TRUE(FileExistsAtPath((folder / "file").c_str()));
    EXPECT_FALSE(DirectoryExistsAtPath((folder / "file").c_str()));
    EXPECT_TRUE(DirectoryExistsAtPath(folder.Path().c_str()));
    EXPECT_FALSE(FileExistsAtPath(folder.Path().c_str()));
    EXPECT_FALSE(FileExistsAtPath((folder / "none").c_str()));
    EXPECT_EQ(GetFileLength((folder / "file").c_str()), 1u);
    EXPECT_TRUE(PathIsAbsolute("/a"));
    EXPECT_FALSE(PathIsAbsolute("a"));
}

TEST(FileUtilities, CreateDirectoryNeedsItsParent)
{
    TemporaryFolder folder;
    ReportCapture console;
    // A folder that already exists counts as success, while a file of that name is a failure.
    EXPECT_TRUE(CreateDirectory(folder.Path().c_str()));
    WriteTestFile(folder / "file", "x");
    EXPECT_FALSE(CreateDirectory((folder / "file").c_str()));
    // Checked before the next call because the capture accumulates: neither the existing folder
    // nor the file in the way may have reported anything. A missing parent does report.
    EXPECT_EQ(console.Console(), "");
    EXPECT_FALSE(CreateDirectory((folder / "missing/child").c_str()));
    EXPECT_EQ(console.Console(), "CreateDirectory '" + (folder / "missing/child") + "' failed: \n");

    EXPECT_TRUE(CreateDirectoryRecursive((folder / "a/b/c").c_str()));
    EXPECT_TRUE(DirectoryExistsAtPath((folder / "a/b/c").c_str()));
    // An empty path has nothing to create and succeeds. A file at the end or in the middle of the
    // path makes the call fail.
    EXPECT_TRUE(CreateDirectoryRecursive(""));
    EXPECT_FALSE(CreateDirectoryRecursive((folder / "file").c_str()));
    EXPECT_FALSE(CreateDirectoryRecursive((folder / "file/below").c_str()));
}

TEST(FileUtilities, WholeFilesAndRanges)
{
    TemporaryFolder folder;
    std::string path = folder / "data";
    ASSERT_TRUE(WriteBytesToFile("0123456789", 10, path.c_str()));
    // Starts with other text to show that reading replaces the string instead of appending to it.
    EngineString text("untouched");
    ASSERT_TRUE(ReadWholeFile(text, path.c_str()));
    EXPECT_EQ(text, "0123456789");

    char buffer[4];
    // Offset 6 and length 4 take bytes 6 to 9, which ends exactly at the end of the ten bytes.
    EXPECT_TRUE(ReadFileRange(path.c_str(), buffer, 6, 4));
    EXPECT_EQ(std::string(buffer, 4), "6789");

    ReportCapture console;
    // 8 + 4 = 12 runs past the ten bytes, so the call fails instead of delivering the two that
    // exist.
    EXPECT_FALSE(ReadFileRange(path.c_str(), buffer, 8, 4));
    EXPECT_TRUE(console.ConsoleContains("the file is too short"));
    EngineString kept("kept");
    EXPECT_FALSE(ReadWholeFile(kept, (folder / "missing").c_str()));
    EXPECT_EQ(kept, "kept");
    EXPECT_TRUE(console.ConsoleContains("Could not open file '" + (folder / "missing") + "' for reading"));

    ASSERT_TRUE(WriteBytesToFile("", 0, (folder / "empty").c_str()));
    EngineString empty("x");
    // An empty file is a success that clears the string, whereas the failed open above left it as
    // it was. The return value tells the two apart.
    EXPECT_TRUE(ReadWholeFile(empty, (folder / "empty").c_str()));
    EXPECT_EQ(empty, "");
}

TEST(FileUtilities, ListAndDelete)
{
    TemporaryFolder folder;
    WriteTestFile(folder / "b", "x");
    WriteTestFile(folder / "a", "x");
    mkdir((folder / "dir").c_str(), 0755);
    WriteTestFile(folder / "dir/c", "x");
    EngineStringSet paths;
    EXPECT_TRUE(ListDirectory(folder.Path().c_str(), 0, paths));
    // Three entries are a, b and dir; dir/c is absent because the listing does not descend.
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(*paths.begin(), EngineString((folder / "a").c_str()));
    EngineStringSet none;
    // A missing folder gives true and an empty set, just as an empty folder would.
    EXPECT_TRUE(ListDirectory((folder / "missing").c_str(), 0, none));
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(DeletePathRecursive((folder / "dir").c_str()));
    EXPECT_FALSE(DirectoryExistsAtPath((folder / "dir").c_str()));
}

TEST(FileUtilities, UniqueTemporaryDirectories)
{
    TemporaryFolder folder;
    std::string base = folder / "cache-";
    EngineString made = CreateUniqueTemporaryDirectory(base.c_str(), 1);
    ASSERT_FALSE(made.empty());
    // The base is the start of a name, not a folder: 32 characters are appended directly to
    // "cache-".
    EXPECT_EQ(made.size(), base.size() + 32);
    EXPECT_TRUE(DirectoryExistsAtPath(made.c_str()));

    ReportCapture console;
    std::string missing = folder / "missing/x-";
    EngineString tried;
    EXPECT_EQ(CreateUniqueTemporaryDirectory(missing.c_str(), 2, &tried), "");
    EXPECT_TRUE(console.ConsoleContains("Failed to create temporary cache directory"));
    // The caller can name the folder that could not be made.
    EXPECT_EQ(tried.size(), missing.size() + 32);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // name begins with the requested base.
    EXPECT_EQ(std::string(tried).rfind(missing, 0), 0u);
    EXPECT_TRUE(console.ConsoleContains(std::string(tried)));
}

TEST(FileUtilities, FileObject)
{
    TemporaryFolder folder;
    std::string path = folder / "object";
    File file;
    EXPECT_TRUE(file.Close()); // nothing held
    ASSERT_TRUE(file.Open(path.c_str(), kFileOpenReadWrite));
    EXPECT_TRUE(file.IsOpen());
    EXPECT_TRUE(file.Write("abcdef", 6));
    EXPECT_EQ(file.GetPosition(), 6u);
    EXPECT_EQ(file.GetSize(), 6u);
    char buffer[4] = {};
    // Reading three bytes at offset 2 moves the position to 5, so the next read of four gets just
    // the "f" and the one after it gets 0.
    EXPECT_EQ(file.ReadAt(2, buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "cde");
    EXPECT_EQ(file.GetPosition(), 5u);
    EXPECT_EQ(file.Read(buffer, 4), 1u);
    EXPECT_EQ(file.Read(buffer, 4), 0u);
    EXPECT_TRUE(file.Lock(kFileLockExclusive));
    EXPECT_TRUE(IsPathLocked(path.c_str()));
    EXPECT_TRUE(file.Lock(kFileLockUnlock));
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.IsOpen());

    // Without the retry flag a failed open gives up at once; with it the
    // open is tried again (0.2 s apart), so a file that appears meanwhile opens.
    std::string late = folder / "late";
    File missing;
    EXPECT_FALSE(missing.Open(late.c_str(), kFileOpenRead, 1));
    EXPECT_FALSE(missing.IsOpen());
    std::thread creator(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            WriteTestFile(late, "x");
        });
    // The file appears after about 50 ms, inside the wait before the second try. This must stay an
    // EXPECT: an ASSERT would return before join, and destroying a joinable std::thread ends the
    // process.
    EXPECT_TRUE(missing.Open(late.c_str(), kFileOpenRead, 2));
    creator.join();
    EXPECT_TRUE(missing.IsOpen());
}

TEST(FileUtilities, PersistentDataLivesInTheShellsDocumentsFolderOrTheLocalHandlersOwn)
{
    TemporaryFolder folder;
    // Static because the member functions of a local class cannot use automatic variables of the
    // enclosing function.
    static std::string documents;
    documents = folder / "docs/inner";
    struct Documents final : IFileSystemShell
    {
        bool DocumentsFolder(const char*& folder) override
        {
            folder = known ? documents.c_str() : nullptr;
            return true;
        }
        bool known = true;
    };
    static Documents shell;
    shell.known = true;
    SetFileSystemShell(&shell);
    EXPECT_EQ(std::string(GetPersistentDataPath()), documents);
    // Neither docs nor inner existed before, so asking for the path also creates the folder with
    // its parents.
    EXPECT_TRUE(DirectoryExistsAtPath(documents.c_str()));
    // A shell that knows no documents folder: no persistent data.
    shell.known = false;
    // The earlier call had already produced a path, so this shows that the shell is asked again
    // and the old answer is not kept.
    EXPECT_EQ(std::string(GetPersistentDataPath()), "");
    // No shell: the local handler's persistent folder.
    SetFileSystemShell(nullptr);
    EXPECT_EQ(std::string(GetPersistentDataPath()),
              std::string(GetFileSystem().GetLocalHandler()->GetLocalPersistentPath()));
}
