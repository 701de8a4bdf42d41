// The analytics batches on a test folder: the store's folders and what it
// discards, and the event buffer's current and pending batches through
// flagged events, a full batch, uploads and a pause.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/plugins/analytics/EventBuffer.h"
#include "tests/support/TemporaryFolder.h"

namespace EventBufferTests
{
namespace
{
using namespace game;
using System::String;

String* Str(const std::string& s)
{
    return String::New(s);
}

class AnalyticsBatches : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Freezes the clock at noon on 1 May 2016, which is 1462104000000 in milliseconds since
        // 1970. That number returns below as the name of saved batch folders and as the "t" of
        // events.
        AnalyticsTimeStamp::s_FrozenNowSet = true;
        AnalyticsTimeStamp::s_FrozenNow = System::DateTime::New(2016, 5, 1, 12, 0, 0);
        m_Files = pravik::New<DiskFileSystem>();
        m_Root = pravik::New<AnalyticsDirectory>(m_Files, Str(m_Folder.Path()));
        m_Store = pravik::New<BatchStore>(m_Root, m_Files, pravik::New<BatchHeaderFactory>(),
                                          pravik::New<EventQueueFactory>());
    }
    // The clock is static, so it has to be released for the tests that run after this one.
    void TearDown() override { AnalyticsTimeStamp::s_FrozenNowSet = false; }

    // The limit is set on the settings before the buffer is made from them; a small one lets a
    // test fill a batch with a few events.
    EventBuffer* Buffer(int64_t maxEvents = 300)
    {
        // Settings without a service to ask.
        auto* settings =
            pravik::New<AnalyticsSettings>(Str("IPhonePlayer"), false, Str("app"), nullptr, nullptr,
                                           Str("settings.json"), nullptr, Str("device"));
        settings->MaxEventsPerBatch = maxEvents;
        auto* buffer =
            pravik::New<EventBuffer>(Str("IPhonePlayer"), settings, m_Store,
                                     pravik::New<BatchHeaderFactory>(), pravik::New<EventQueueFactory>());
        return buffer;
    }
    // A stored batch has one folder directly under the root, so this is the number of batches on
    // the disk.
    int Folders() const
    {
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(m_Folder.Path()))
            n += entry.is_directory() ? 1 : 0;
        return n;
    }
    static AnalyticsEvent* Custom(const char* name) { return pravik::New<CustomEvent>(Str(name)); }

    TemporaryFolder m_Folder;
    DiskFileSystem* m_Files = nullptr;
    AnalyticsDirectory* m_Root = nullptr;
    BatchStore* m_Store = nullptr;
};

TEST_F(AnalyticsBatches, ASavedBatchIsTakenBackWholeAndDamagedFoldersAreDiscarded)
{
    BatchHeader* none = nullptr;
    EXPECT_EQ(m_Store->TakeFirst(&none), nullptr);

    std::filesystem::create_directories(m_Folder / "1000"); // no header
    std::filesystem::create_directories(m_Folder / "1001"); // a header that is no object
    WriteTestFile(m_Folder / "1001/header_1001", "[1]");
    std::filesystem::create_directories(m_Folder / "1002"); // no events file
    BatchHeader* header = BatchHeader::Create(Str("app"), Str("u"), 9, Str("IPhonePlayer"));
    // This header would load, so the folder is discarded for its missing events file alone.
    WriteTestFile(m_Folder / "1002/header_1002", String::ToUtf8(header->ToJson()));

    header->BatchId = 1462104000000;
    // The count matches the queue below, which has one line marked "@1|" and one without a mark.
    header->StartEventCount = 1;
    EventQueue* queue = pravik::New<EventQueue>();
    queue->Enqueue(Str("@1|{\"type\":\"session_start\"}"));
    queue->Enqueue(Str("{\"type\":\"custom\"}"));
    m_Store->Save(header, queue);
    EXPECT_NE(ReadTestFile(m_Folder / "1462104000000/header_1462104000000"), "<missing>");
    EXPECT_EQ(ReadTestFile(m_Folder / "1462104000000/events_1462104000000"),
              "@1|{\"type\":\"session_start\"}\n{\"type\":\"custom\"}\n");

    BatchHeader* taken = nullptr;
    EventQueue* back = m_Store->TakeFirst(&taken);
    ASSERT_NE(back, nullptr);
    // The header's text does not carry the id, so it has to be restored from the names on the
    // disk.
    EXPECT_EQ(taken->BatchId, 1462104000000);
    EXPECT_EQ(taken->SessionId, 9);
    EXPECT_EQ(taken->StartEventCount, 1);
    EXPECT_EQ(back->get_Count(), 2);
    // Taking a batch leaves its folder in place. It goes only with the Delete below, so a batch
    // that was taken but not yet uploaded is still on the disk.
    EXPECT_EQ(Folders(), 1) << "the three damaged folders went";

    m_Store->Delete(taken);
    EXPECT_EQ(Folders(), 0);
    m_Store->Delete(taken); // gone already: nothing
}

TEST_F(AnalyticsBatches, UnflaggedEventsStayInMemoryAndAConfirmedUploadTakesItsLines)
{
    EventBuffer* buffer = Buffer();
    // Without a session there is no batch to add to, and the event is refused.
    EXPECT_FALSE(buffer->AddEvent(Custom("early")));
    buffer->StartSession(Str("app"), Str("u"), 5);
    EXPECT_TRUE(buffer->HasOpenBatch());
    EXPECT_EQ(buffer->CurrentSessionId(), 5);
    for (const char* name : {"a", "b", "c"})
        EXPECT_TRUE(buffer->AddEvent(Custom(name)));
    EXPECT_TRUE(buffer->CanDefer());
    int32_t lines = 0, flagged = 0;
    // Building the body removes nothing. The lines leave the buffer when ConfirmUpload is given
    // their number: three events less the two built here leave one.
    String* body = buffer->BuildUploadBody(2, &lines, &flagged);
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(flagged, 0);
    EXPECT_EQ(
        String::ToUtf8(body),
        R"({"header":{"appid":"app","userid":"u","sessionid":5,"platform":"IPhonePlayer","client_version":"tavro-analytics-1.0"},"events":[{"type":"custom","t":1462104000000,"name":"a"},{"type":"custom","t":1462104000000,"name":"b"}]})");
    buffer->ConfirmUpload(2, 0);
    EXPECT_EQ(buffer->PendingLineCount(), 1);
    // None of the three events is flagged, so no folder was ever needed.
    EXPECT_EQ(Folders(), 0);
}

TEST_F(AnalyticsBatches, ASessionStartIsSavedAtOnceAndItsConfirmedUploadRemovesTheFolder)
{
    EventBuffer* buffer = Buffer();
    buffer->StartSession(Str("app"), Str("u"), 5);
    // A session start is a flagged event: its line gets the "@1|" mark and is saved without
    // waiting for a pause, and as long as it is pending the upload cannot be deferred.
    buffer->AddEvent(pravik::New<SessionStartEvent>());
    EXPECT_EQ(ReadTestFile(m_Folder / "1462104000000/events_1462104000000").substr(0, 3), "@1|");
    EXPECT_FALSE(buffer->CanDefer());
    int32_t lines = 0, flagged = 0;
    buffer->BuildUploadBody(30, &lines, &flagged);
    EXPECT_EQ(flagged, 1);
    // The counts handed back are the ones BuildUploadBody reported, so the marked line is taken
    // off the flagged count as well and deferring is allowed again.
    buffer->ConfirmUpload(lines, flagged);
    EXPECT_EQ(Folders(), 0);
    EXPECT_TRUE(buffer->CanDefer());
}

TEST_F(AnalyticsBatches, AFullPendingBatchStaysWholeAndTheNextEventStartsAFreshOne)
{
    // With a limit of 3, the events a, b and c fill the pending batch and d opens a new current
    // one.
    EventBuffer* buffer = Buffer(3);
    buffer->StartSession(Str("app"), Str("u"), 5);
    for (const char* name : {"a", "b", "c", "d"})
        buffer->AddEvent(Custom(name));
    EXPECT_TRUE(buffer->OwnsPendingBatch);
    EXPECT_EQ(buffer->PendingLineCount(), 3);
    EXPECT_EQ(buffer->CurrentQueue->get_Count(), 1);
    // The new batch has no id yet because it has not been saved; the one folder on the disk
    // belongs to the full batch.
    EXPECT_EQ(buffer->CurrentHeader->BatchId, 0);
    EXPECT_EQ(buffer->CurrentHeader->SessionId, 5);
    EXPECT_EQ(Folders(), 1);
    EXPECT_FALSE(buffer->CanDefer());

    // The stored pending batch uploaded whole goes, and the current batch
    // becomes pending without waiting for a pause.
    buffer->ConfirmUpload(3, 0);
    EXPECT_EQ(Folders(), 0);
    EXPECT_FALSE(buffer->OwnsPendingBatch);
    // This is the event d, pending now but still in memory, as the folder count of 0 shows.
    EXPECT_EQ(buffer->PendingLineCount(), 1);
}

TEST_F(AnalyticsBatches, APauseSavesTheCurrentBatchAndTakesItBackAsPending)
{
    EventBuffer* buffer = Buffer();
    buffer->StartSession(Str("app"), Str("u"), 5);
    buffer->Suspend();
    EXPECT_EQ(Folders(), 0) << "no events, no batch";
    buffer->Resume();
    for (const char* name : {"a", "b"})
        buffer->AddEvent(Custom(name));
    buffer->Suspend();
    EXPECT_EQ(Folders(), 1);
    EXPECT_TRUE(buffer->OwnsPendingBatch);
    // The batch is on the disk and in memory at once: both lines are pending again for upload, and
    // the current queue is empty.
    EXPECT_EQ(buffer->PendingLineCount(), 2);
    EXPECT_EQ(buffer->CurrentQueue->get_Count(), 0);

    int32_t lines = 0, flagged = 0;
    buffer->BuildUploadBody(30, &lines, &flagged);
    // Only one of the two lines built is confirmed, so the other stays pending and keeps its batch
    // alive.
    buffer->ConfirmUpload(1, 0);
    buffer->Suspend(); // the rest is saved again
    EXPECT_EQ(buffer->PendingLineCount(), 1);
    // Confirming the last line is what removes the folder.
    buffer->ConfirmUpload(1, 0);
    EXPECT_EQ(Folders(), 0);
}

} // namespace
} // namespace EventBufferTests
