#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "runtime/persistence/files/AsyncReadManager.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"

namespace
{
class AsyncReads : public ::testing::Test
{
protected:
    void SetUp() override { CreateAsyncReadManager(); }
    void TearDown() override { DestroyAsyncReadManager(); }

    // Reads size bytes at offset of path and waits; returns the status.
    int32_t ReadNow(const std::string& path, uint64_t offset, uint64_t size, std::string& bytes)
    {
        bytes.assign(size, '\0');
        AsyncReadRequest request;
        request.path.assign(path);
        request.buffer = bytes.data();
        request.offset = offset;
        request.size = size;
        GetAsyncReadManager()->Request(request);
        GetAsyncReadManager()->WaitForRequest(request);
        return request.status;
    }

    // Replaces the file under its name; a file already open keeps reading
    // the old bytes, so a read tells whether the manager had it open.
    void Replace(const std::string& path, const std::string& bytes)
    {
        unlink(path.c_str());
        WriteTestFile(path, bytes);
    }

    TemporaryFolder m_Folder;
};
} // namespace

TEST_F(AsyncReads, ReadsAndWaitsReturnAtOnceWhenNothingIsQueued)
{
    WriteTestFile(m_Folder / "f", "0123456789");
    std::string bytes;
    EXPECT_EQ(ReadNow(m_Folder / "f", 3, 4, bytes), kAsyncReadDone);
    EXPECT_EQ(bytes, "3456");

    AsyncReadRequest idle;
    EXPECT_EQ(idle.status, kAsyncReadIdle);
    GetAsyncReadManager()->WaitForRequest(idle);
    EXPECT_EQ(idle.status, kAsyncReadIdle);
}

TEST_F(AsyncReads, MissingFilesShortReadsAndUnknownKindsFail)
{
    ReportCapture console;
    std::string bytes;
    std::string missing = m_Folder / "missing";
    EXPECT_EQ(ReadNow(missing, 0, 4, bytes), kAsyncReadFailed);
    EXPECT_TRUE(console.ConsoleContains("Could not open file " + missing + " for read"));
    console.Clear();
    EXPECT_EQ(ReadNow(missing, 0, 4, bytes), kAsyncReadFailed);
    EXPECT_TRUE(console.ConsoleContains("Could not open file " + missing + " for read")); // once per attempt

    WriteTestFile(m_Folder / "short", "abc");
    EXPECT_EQ(ReadNow(m_Folder / "short", 1, 10, bytes), kAsyncReadFailed);
    EXPECT_TRUE(console.ConsoleContains("the file is too short"));

    AsyncReadRequest odd;
    odd.kind = 7;
    GetAsyncReadManager()->Request(odd);
    GetAsyncReadManager()->WaitForRequest(odd);
    EXPECT_EQ(odd.status, kAsyncReadFailed);
}

TEST_F(AsyncReads, OpenFilesAreKeptAndTheLeastRecentlyUsedIsClosed)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 6; ++i)
    {
        paths.push_back(m_Folder / ("file" + std::to_string(i)));
        WriteTestFile(paths.back(), "old" + std::to_string(i));
    }
    std::string bytes;
    // Consecutive reads of one file use the handle opened first.
    ASSERT_EQ(ReadNow(paths[0], 0, 2, bytes), kAsyncReadDone);
    Replace(paths[0], "new0");
    ASSERT_EQ(ReadNow(paths[0], 2, 2, bytes), kAsyncReadDone);
    EXPECT_EQ(bytes, "d0");

    for (int i = 1; i < 5; ++i)
        ASSERT_EQ(ReadNow(paths[size_t(i)], 0, 4, bytes), kAsyncReadDone);
    // Five files are open; a sixth closes file0, the least recently used.
    ASSERT_EQ(ReadNow(paths[5], 0, 4, bytes), kAsyncReadDone);
    ASSERT_EQ(ReadNow(paths[0], 0, 4, bytes), kAsyncReadDone);
    EXPECT_EQ(bytes, "new0"); // reopened
    // Reopening file0 closed file1, the least recently used of the rest.
    Replace(paths[1], "new1");
    Replace(paths[2], "new2");
    ASSERT_EQ(ReadNow(paths[2], 0, 4, bytes), kAsyncReadDone);
    EXPECT_EQ(bytes, "old2"); // still open
    ASSERT_EQ(ReadNow(paths[1], 0, 4, bytes), kAsyncReadDone);
    EXPECT_EQ(bytes, "new1");
}

TEST_F(AsyncReads, CloseCachedFileLetsTheNextReadSeeTheNewFile)
{
    std::string path = m_Folder / "cached";
    WriteTestFile(path, "first");
    std::string bytes;
    ASSERT_EQ(ReadNow(path, 0, 5, bytes), kAsyncReadDone);
    Replace(path, "again");
    GetAsyncReadManager()->CloseCachedFile(path.c_str());
    ASSERT_EQ(ReadNow(path, 0, 5, bytes), kAsyncReadDone);
    EXPECT_EQ(bytes, "again");
    GetAsyncReadManager()->CloseCachedFile((m_Folder / "never-read").c_str()); // returns without effect
    // Queued without waiting, the close still comes before every read queued
    // after it.
    Replace(path, "later");
    GetAsyncReadManager()->CloseCachedFileLater(path.c_str());
    ASSERT_EQ(ReadNow(path, 0, 5, bytes), kAsyncReadDone);
    EXPECT_EQ(bytes, "later");

    AsyncReadRequest closeAll;
    closeAll.kind = kAsyncReadCloseAllFiles;
    Replace(path, "third");
    GetAsyncReadManager()->Request(closeAll);
    GetAsyncReadManager()->WaitForRequest(closeAll);
    EXPECT_EQ(closeAll.status, kAsyncReadDone);
    ASSERT_EQ(ReadNow(path, 0, 5, bytes), kAsyncReadDone);
    EXPECT_EQ(bytes, "third");
}

// Closes queued without waiting belong to the manager: those it has not
// carried out when it stops are freed with it (the leak check sees any that
// are not), and the thread frees the others as it goes.
TEST(AsyncReadsStopping, ClosesQueuedWithoutWaitingAreFreedWhenTheManagerStops)
{
    TemporaryFolder folder;
    std::string path = folder / "f";
    WriteTestFile(path, "0123");
    for (int round = 0; round < 3; ++round)
    {
        CreateAsyncReadManager();
        for (int i = 0; i < 64; ++i)
            GetAsyncReadManager()->CloseCachedFileLater(path.c_str());
        AsyncReadRequest read;
        std::string bytes(4, '\0');
        read.path.assign(path);
        read.buffer = bytes.data();
        read.size = 4;
        GetAsyncReadManager()->Request(read);
        for (int i = 0; i < 64; ++i)
            GetAsyncReadManager()->CloseCachedFileLater(path.c_str());
        GetAsyncReadManager()->WaitForRequest(read);
        EXPECT_EQ(read.status, kAsyncReadDone);
        EXPECT_EQ(bytes, "0123");
        DestroyAsyncReadManager();
    }
}

TEST_F(AsyncReads, ManyThreadsQueueAndWait)
{
    std::string content(4096, '\0');
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = char('a' + i % 26);
    for (int f = 0; f < 8; ++f)
        WriteTestFile(m_Folder / ("shared" + std::to_string(f)), content);

    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < 50; ++i)
                {
                    char buffer[64];
                    AsyncReadRequest request;
                    request.path.assign(m_Folder / ("shared" + std::to_string((t + i) % 8)));
                    request.buffer = buffer;
                    request.offset = uint64_t((i * 61) % 4000);
                    request.size = sizeof(buffer);
                    GetAsyncReadManager()->Request(request);
                    GetAsyncReadManager()->WaitForRequest(request);
                    if (request.status != kAsyncReadDone ||
                        std::memcmp(buffer, content.data() + request.offset, sizeof(buffer)) != 0)
                        ++failures[size_t(t)];
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    for (int count : failures)
        EXPECT_EQ(count, 0);
}

// A data request the thread has not picked up is carried out on the caller;
// one the thread already has is left to it. Which of the two a request meets
// depends on the thread, so every request is checked for the same outcome:
// its bytes, or for a missing file the thread's own failure and message.
TEST_F(AsyncReads, QueuedReadsMayBeCarriedOutByTheCaller)
{
    std::string content(1 << 16, '\0');
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = char('a' + (i * 7) % 26);
    WriteTestFile(m_Folder / "big", content);
    constexpr int kRequests = 32;
    std::vector<std::string> buffers(kRequests, std::string(content.size(), '#'));
    std::vector<AsyncReadRequest> requests(kRequests);
    AsyncReadManager& manager = *GetAsyncReadManager();
    for (int i = 0; i < kRequests; ++i)
    {
        requests[size_t(i)].path.assign(m_Folder / "big");
        requests[size_t(i)].buffer = buffers[size_t(i)].data();
        requests[size_t(i)].size = content.size() - uint64_t(i);
        requests[size_t(i)].offset = uint64_t(i);
        manager.Request(requests[size_t(i)]);
    }
    for (int i = kRequests - 1; i >= 0; --i)
    {
        AsyncReadRequest& request = requests[size_t(i)];
        if (!manager.TryPerformHere(request))
            manager.WaitForRequest(request);
        EXPECT_EQ(request.status, kAsyncReadDone) << i;
        EXPECT_EQ(buffers[size_t(i)].substr(0, content.size() - size_t(i)), content.substr(size_t(i))) << i;
        // A finished request is not carried out again.
        EXPECT_FALSE(manager.TryPerformHere(request));
    }
    AsyncReadRequest idle;
    EXPECT_FALSE(manager.TryPerformHere(idle));
    EXPECT_EQ(idle.status, kAsyncReadIdle);

    ReportCapture capture;
    char byte = 0;
    AsyncReadRequest missing;
    missing.path.assign(m_Folder / "missing");
    missing.buffer = &byte;
    missing.size = 1;
    manager.Request(missing);
    if (!manager.TryPerformHere(missing))
        manager.WaitForRequest(missing);
    EXPECT_EQ(missing.status, kAsyncReadFailed);
    EXPECT_TRUE(capture.Contains("Could not open file"));
}

// A queued read taken back before the thread begins it is left idle and
// unread, and the thread never touches its buffer afterwards (the owner may
// free it at once); one the thread already has is carried out as usual.
TEST_F(AsyncReads, QueuedReadsMayBeWithdrawn)
{
    std::string content(1 << 16, 'w');
    WriteTestFile(m_Folder / "withdrawn", content);
    constexpr int kRequests = 32;
    std::vector<std::string> buffers(kRequests, std::string(content.size(), '#'));
    std::vector<AsyncReadRequest> requests(kRequests);
    AsyncReadManager& manager = *GetAsyncReadManager();
    for (int i = 0; i < kRequests; ++i)
    {
        requests[size_t(i)].path.assign(m_Folder / "withdrawn");
        requests[size_t(i)].buffer = buffers[size_t(i)].data();
        requests[size_t(i)].size = content.size();
        manager.Request(requests[size_t(i)]);
    }
    for (int i = kRequests - 1; i >= 0; --i)
    {
        AsyncReadRequest& request = requests[size_t(i)];
        if (manager.Withdraw(request))
        {
            EXPECT_EQ(LoadRequestStatus(request), kAsyncReadIdle) << i;
            buffers[size_t(i)].assign(content.size(), '#');
            continue;
        }
        manager.WaitForRequest(request);
        EXPECT_EQ(LoadRequestStatus(request), kAsyncReadDone) << i;
        EXPECT_EQ(buffers[size_t(i)], content) << i;
        EXPECT_FALSE(manager.Withdraw(request));
    }
    // Every request is finished or withdrawn; a read queued now is the last
    // one the thread does, and withdrawn buffers stay as they were left.
    AsyncReadRequest last;
    std::string lastBuffer(content.size(), '#');
    last.path.assign(m_Folder / "withdrawn");
    last.buffer = lastBuffer.data();
    last.size = content.size();
    manager.Request(last);
    manager.WaitForRequest(last);
    for (int i = 0; i < kRequests; ++i)
    {
        bool withdrawn = LoadRequestStatus(requests[size_t(i)]) == kAsyncReadIdle;
        EXPECT_TRUE(!withdrawn || buffers[size_t(i)] == std::string(content.size(), '#')) << i;
    }
    AsyncReadRequest idle;
    EXPECT_FALSE(manager.Withdraw(idle));
}

TEST_F(AsyncReads, TheThreadCarriesItsName)
{
    // The system keeps the first 15 characters of a thread's name.
    bool found = false;
    FILE* names = popen(("cat /proc/" + std::to_string(getpid()) + "/task/*/comm").c_str(), "r");
    ASSERT_NE(names, nullptr);
    char line[64];
    while (fgets(line, sizeof(line), names) != nullptr)
        found = found || std::string(line) == "AsyncReadManage\n";
    pclose(names);
    EXPECT_TRUE(found);
}
