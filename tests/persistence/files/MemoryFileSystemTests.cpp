/*
 * Exercises the in-memory file tree and the data objects that hold file content. The fixture
 * registers a MemoryFileSystem with the global FileSystem, so paths starting with tmem: given to
 * FileAccessor or FileSystemEntry end up in m_Memory; some tests also call m_Memory directly. Put,
 * Get and List wrap the usual route of opening, transferring and closing. Two tests skip the tree
 * and work on data objects made with TavroNew and given up with Release, and one reads a memory
 * file through an entry that has no path.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/persistence/files/FileAccessor.h"
#include "runtime/persistence/files/FileSystem.h"
#include "runtime/persistence/files/FileSystemEntry.h"
#include "runtime/persistence/files/MemoryFile.h"
#include "runtime/persistence/files/MemoryFileSystem.h"
#include "runtime/persistence/files/MultiBlocksMemoryFileData.h"
#include "runtime/persistence/files/SingleBlockMemoryFileData.h"

namespace
{
// Each test works on a fresh tree registered under its own prefix.
class MemoryFiles : public ::testing::Test
{
protected:
    // The registry is given the address of a fixture member, so TearDown has to unregister it
    // before the fixture is destroyed.
    void SetUp() override { GetFileSystem().RegisterHandler(&m_Memory); }
    void TearDown() override { GetFileSystem().UnregisterHandler(&m_Memory); }

    // The accessor closes when it leaves scope, which matters because a file open for writing
    // cannot be opened again. A failed ASSERT leaves only this helper, and the calling test goes
    // on.
    void Put(const char* path, const std::string& bytes)
    {
        FileAccessor file;
        ASSERT_TRUE(file.Open(path, kFileOpenWrite)) << path;
        uint64_t count = 0;
        ASSERT_TRUE(file.Write(bytes.size(), bytes.data(), count));
    }
    // Returns a marker text for a file that cannot be opened, so a comparison fails visibly
    // instead of looking like an empty file.
    std::string Get(const char* path)
    {
        FileAccessor file;
        if (!file.Open(path, kFileOpenRead))
            return "<missing>";
        std::string bytes(file.Size(), '\0');
        uint64_t count = 0;
        file.ReadAt(0, bytes.size(), bytes.data(), count);
        return bytes;
    }
    // Marks folders with a trailing slash and keeps the order of the enumeration, unlike a sorted
    // list, so tests can check that order.
    std::vector<std::string> List(const char* path, bool recursive, uint32_t flags = 0)
    {
        dynamic_array<FileEntryInfo> list(kMemFile);
        EXPECT_TRUE(GetFileSystem().Enumerate(path, list, recursive, flags)) << path;
        std::vector<std::string> names;
        for (const FileEntryInfo& info : list)
            names.push_back(std::string(info.path) + (info.isDirectory ? "/" : ""));
        return names;
    }

    MemoryFileSystem m_Memory{"tmem:/"};
};
} // namespace

TEST_F(MemoryFiles, PathsFoldToOneKey)
{
    EXPECT_EQ(m_Memory.Prefix(), "tmem:");
    // The key drops everything up to and including the prefix, the slashes at both ends, and the
    // case: "x/tmem:/data/a.bin/" gives "data/a.bin". Spellings that differ in these points name
    // the same file.
    const char* paths[] = {"tmem:/Data/A.bin", "tmem:data/a.bin", "Data/A.bin", "x/tmem:/data/a.bin/"};
    for (const char* path : paths)
        EXPECT_EQ(m_Memory.MakeKey(path), "data/a.bin") << path;
    EXPECT_EQ(m_Memory.MakeKey("tmem:/data/"), "data");

    Put("tmem:/Data/A.bin", "abc");
    EXPECT_EQ(Get("tmem:data/a.bin"), "abc");
    // The prefix is recognised anywhere in a path when asking who handles it, but makes a path
    // absolute only at its start.
    EXPECT_TRUE(m_Memory.IsHandled("anything/tmem:x"));
    EXPECT_TRUE(m_Memory.IsAbsolute("tmem:x"));
    EXPECT_FALSE(m_Memory.IsAbsolute("x/tmem:"));
    EXPECT_EQ(m_Memory.ToAbsolute("a/b"), "tmem:/a/b");
}

TEST_F(MemoryFiles, OpeningRules)
{
    FileAccessor missing;
    EXPECT_FALSE(missing.Open("tmem:/none", kFileOpenRead));

    FileAccessor writer;
    ASSERT_TRUE(writer.Open("tmem:/f", kFileOpenWrite));
    EXPECT_EQ(writer.Size(), 0u);
    FileAccessor secondWriter, reader;
    // An open writer shuts out further writers and readers alike, and the entry reports the file
    // as locked until the writer closes.
    EXPECT_FALSE(secondWriter.Open("tmem:/f", kFileOpenWrite));
    EXPECT_FALSE(reader.Open("tmem:/f", kFileOpenRead));
    FileSystemEntry entry("tmem:/f");
    EXPECT_TRUE(entry.IsLocked());
    writer.Close();
    EXPECT_FALSE(entry.IsLocked());

    FileAccessor readerA, readerB;
    ASSERT_TRUE(readerA.Open("tmem:/f", kFileOpenRead));
    ASSERT_TRUE(readerB.Open("tmem:/f", kFileOpenRead));
    FileAccessor lateWriter;
    // The exclusion works one way: readers that are already open do not stop a later writer.
    EXPECT_TRUE(lateWriter.Open("tmem:/f", kFileOpenReadWrite));
    uint64_t count = 0;
    EXPECT_FALSE(readerA.Write(1, "x", count)); // readers cannot write

    FileSystemEntry directory("tmem:/folder");
    ASSERT_TRUE(directory.CreateDir());
    FileAccessor onFolder;
    EXPECT_FALSE(onFolder.Open("tmem:/folder", kFileOpenWrite));
    EXPECT_FALSE(onFolder.Open("tmem:/folder", kFileOpenRead));
}

TEST_F(MemoryFiles, PositionsSeeksAndShortReads)
{
    Put("tmem:/ten", "0123456789");
    FileAccessor file;
    ASSERT_TRUE(file.Open("tmem:/ten", kFileOpenAppend));
    EXPECT_EQ(file.Tell(), 10u);
    // The offset from the end counts backwards here, 10 - 4 = 6.
    EXPECT_TRUE(file.Seek(4, kFileSeekEnd));
    EXPECT_EQ(file.Tell(), 6u);
    // Targets outside 0 to 10 are refused, and the position stays at 6.
    EXPECT_FALSE(file.Seek(11, kFileSeekBegin));
    EXPECT_FALSE(file.Seek(-1, kFileSeekBegin));
    EXPECT_EQ(file.Tell(), 6u);
    file.Close();

    std::string hundred(100, 'h');
    Put("tmem:/hundred", hundred);
    FileAccessor reader;
    ASSERT_TRUE(reader.Open("tmem:/hundred", kFileOpenRead));
    char buffer[100];
    uint64_t count = 0;
    // Only five bytes remain behind offset 95, so count is 5. Reading exactly at the end is still
    // a success, with count 0.
    EXPECT_TRUE(reader.ReadAt(95, 100, buffer, count));
    EXPECT_EQ(count, 5u);
    EXPECT_TRUE(reader.ReadAt(100, 10, buffer, count));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(reader.Tell(), 100u);
}

TEST_F(MemoryFiles, MultiBlockContentReadsZerosWhereNothingWasWritten)
{
    MultiBlocksMemoryFileData* data = TavroNew<MultiBlocksMemoryFileData>(kMemFile, kMemFile, uint64_t(8192));
    const char one = 'z';
    // Writing beyond the end extends the content to 20000 + 1 bytes. The buffer below starts full
    // of 'q', so zeros in it must come from Read.
    EXPECT_EQ(data->Write(20000, 1, &one), 1u);
    EXPECT_EQ(data->Size(), 20001u);
    std::vector<char> all(20001, 'q');
    EXPECT_EQ(data->Read(0, all.size(), all.data()), 20001u);
    EXPECT_TRUE(std::all_of(all.begin(), all.end() - 1, [](char c) { return c == 0; }));
    EXPECT_EQ(all.back(), 'z');

    std::vector<char> bytes(10000);
    // The pattern repeats only after 256 bytes, so a small shift in the copied data would show in
    // the comparison.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    data->SetSize(0);
    data->Write(0, bytes.size(), bytes.data());
    data->SetSize(9000);
    std::vector<char> kept(9000);
    EXPECT_EQ(data->Read(0, 9000, kept.data()), 9000u);
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), bytes.begin()));
    // Growing again shows zeros, not the dropped bytes.
    char tail[10];
    // Byte 9000 held 63000 mod 256 = 24 before the cut, and none of the ten bytes checked was
    // zero, so leftovers would be noticed.
    data->SetSize(9010);
    EXPECT_EQ(data->Read(9000, 10, tail), 10u);
    EXPECT_TRUE(std::all_of(tail, tail + 10, [](char c) { return c == 0; }));

    void* locked = nullptr;
    // Locking yields the content as one continuous run, although 9000 bytes may lie in several
    // blocks. The pointer goes back through UnlockData before the object is released.
    ASSERT_TRUE(data->LockData(locked));
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(std::memcmp(locked, bytes.data(), 9000), 0);
    data->UnlockData(locked);
    data->Release();
}

TEST_F(MemoryFiles, SingleBlockOverCallerMemoryCannotGrowPastIt)
{
    char memory[16] = {};
    SingleBlockMemoryFileData* data =
        TavroNew<SingleBlockMemoryFileData>(kMemFile, kMemFile, memory, 16, false);
    // Of ten bytes at offset 10 only 16 - 10 = 6 fit into the caller's memory. The count tells how
    // many were stored; at offset 16 it is 0.
    EXPECT_EQ(data->Write(10, 10, "abcdefghij"), 6u);
    EXPECT_EQ(std::string(memory + 10, 6), "abcdef");
    EXPECT_EQ(data->Write(16, 4, "wxyz"), 0u);
    EXPECT_EQ(data->Write(0, 0, "x"), 0u);
    EXPECT_EQ(data->Size(), 16u);
    data->Release();

    SingleBlockMemoryFileData* owned =
        TavroNew<SingleBlockMemoryFileData>(kMemFile, kMemFile, nullptr, 64, false);
    EXPECT_EQ(owned->Size(), 0u);
    EXPECT_EQ(owned->Write(4, 3, "abc"), 3u);
    EXPECT_EQ(owned->Size(), 7u);
    void* bytes = nullptr;
    owned->LockData(bytes);
    EXPECT_EQ(std::memcmp(bytes, "\0\0\0\0abc", 7), 0);
    owned->UnlockData(bytes);
    owned->Release();
}

TEST_F(MemoryFiles, MemoryFileEntryReadsBytesWithoutAPath)
{
    char bytes[] = "payload";
    FileSystemEntry entry;
    // The length 7 leaves out the terminating zero; the zero-filled output buffer of eight
    // supplies it for the string comparison.
    CreateMemoryFileEntry(entry, kMemFile, kFileOpenRead, bytes, 7, false);
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(entry, kFileOpenRead));
    char out[8] = {};
    uint64_t count = 0;
    EXPECT_TRUE(accessor.Read(7, out, count));
    EXPECT_EQ(count, 7u);
    EXPECT_STREQ(out, "payload");
    EXPECT_EQ(accessor.Size(), 7u);
    EXPECT_TRUE(accessor.Seek(3, kFileSeekBegin));
    EXPECT_TRUE(accessor.Read(4, out, count));
    EXPECT_EQ(std::string(out, 4), "load");
    EXPECT_TRUE(accessor.Close());
    // Closing the accessor leaves the file usable through the entry.
    FileAccessor again;
    EXPECT_TRUE(again.Open(entry, kFileOpenRead));
}

TEST_F(MemoryFiles, DeleteKeepsSiblingsAndOpenFiles)
{
    FileSystemEntry data("tmem:/data");
    ASSERT_TRUE(data.CreateDir());
    // Creating a folder that already exists fails here, unlike the CreateDirectory helper for disk
    // paths.
    EXPECT_FALSE(data.CreateDir());
    Put("tmem:/data/child", "c");
    // In byte order '-' and '.' come before '/', so these keys sort between "data" and
    // "data/child". Deleting the folder must pass over them although they begin with the same
    // letters.
    Put("tmem:/data-x", "x");
    Put("tmem:/data.txt", "t");

    FileAccessor open;
    ASSERT_TRUE(open.Open("tmem:/data/child", kFileOpenRead));
    EXPECT_FALSE(data.Delete(false));
    EXPECT_TRUE(data.Exists());
    EXPECT_TRUE(data.Delete(true));
    EXPECT_FALSE(data.Exists());
    EXPECT_FALSE(FileSystemEntry("tmem:/data/child").Exists());
    EXPECT_EQ(Get("tmem:/data-x"), "x");
    EXPECT_EQ(Get("tmem:/data.txt"), "t");
    char byte = 0;
    uint64_t count = 0;
    // The open reader keeps the content alive after its name has left the tree.
    EXPECT_TRUE(open.ReadAt(0, 1, &byte, count));
    EXPECT_EQ(byte, 'c');

    FileSystemEntry root("tmem:/");
    // The root cannot be deleted, not even recursively.
    EXPECT_FALSE(root.Delete(true));
    EXPECT_FALSE(FileSystemEntry("tmem:/none").Delete(true));
}

TEST_F(MemoryFiles, EnumerateListsInKeyOrder)
{
    Put("tmem:/b.bin", "b");
    FileSystemEntry("tmem:/a").CreateDir();
    Put("tmem:/a/inner.txt", "i");
    Put("tmem:/a/x~", "i");
    Put("tmem:/a/c.TMP", "i");

    EXPECT_EQ(List("tmem:/", false), (std::vector<std::string>{"tmem:/a/", "tmem:/b.bin"}));
    EXPECT_EQ(List("tmem:/", true, 0x60),
              (std::vector<std::string>{"tmem:/a/", "tmem:/a/inner.txt", "tmem:/b.bin"}));
    // Skipping files leaves nothing in this folder, yet the enumeration still succeeds, as List
    // checks. A missing folder, by contrast, returns false.
    EXPECT_EQ(List("tmem:/a/", false, kSkipFiles), std::vector<std::string>{});

    // The root named without the prefix lists keys without it.
    dynamic_array<FileEntryInfo> list(kMemFile);
    EXPECT_TRUE(m_Memory.Enumerate("", list, false, nullptr, 0));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_STREQ(list[0].path, "a");
    EXPECT_FALSE(m_Memory.Enumerate("tmem:/missing", list, false, nullptr, 0));
}

TEST_F(MemoryFiles, MoveRules)
{
    Put("tmem:/src", "moved");
    FileSystemEntry from("tmem:/src");
    FileSystemEntry to("tmem:/dst");
    ASSERT_TRUE(m_Memory.Move(from, to));
    EXPECT_EQ(Get("tmem:/dst"), "moved");
    EXPECT_FALSE(from.Exists());

    Put("tmem:/src", "again");
    FileAccessor writer;
    ASSERT_TRUE(writer.Open("tmem:/dst", kFileOpenReadWrite));
    // A refused move leaves the source in place, so the same call works once the writer has
    // closed, and then replaces the existing destination.
    EXPECT_FALSE(m_Memory.Move(from, to)); // destination open for writing
    writer.Close();
    EXPECT_TRUE(m_Memory.Move(from, to));
    EXPECT_EQ(Get("tmem:/dst"), "again");

    FileSystemEntry folder("tmem:/folder");
    folder.CreateDir();
    Put("tmem:/src", "x");
    // Folders are accepted neither as destination nor as source of a move.
    EXPECT_FALSE(m_Memory.Move(from, folder));
    EXPECT_FALSE(m_Memory.Move(folder, to));
}
