#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/foundation/system/DownloadTimeRemaining.h"

#include "runtime/foundation/threads/MonotonicClock.h"
#include "runtime/network/web/DownloadHandler.h"
#include "runtime/network/web/UploadHandler.h"

namespace
{
TEST(UploadHandlerTest, ReadBodyCopiesWhatRemainsThenNothing)
{
    const char body[] = "0123456789";
    UploadHandlerRaw handler(body, 10);
    char buffer[16] = {};
    EXPECT_EQ(handler.ReadBody(buffer, 2, 3), 6u);
    EXPECT_FLOAT_EQ(handler.GetProgress(), 0.6f);
    EXPECT_EQ(handler.GetRemaining(), 4u);
    EXPECT_EQ(handler.ReadBody(buffer + 6, 1, 10), 4u);
    EXPECT_EQ(std::memcmp(buffer, body, 10), 0);
    EXPECT_EQ(handler.ReadBody(buffer, 1, 10), 0u);
    handler.Rewind();
    EXPECT_EQ(handler.GetPosition(), 0u);
    EXPECT_EQ(handler.GetRemaining(), 10u);
}

TEST(UploadHandlerTest, AHandlerWithoutDataAnswersAllOnesAndReadsAsComplete)
{
    const char byte = 'x';
    for (UploadHandlerRaw* handler : {new UploadHandlerRaw(nullptr, 5), new UploadHandlerRaw(&byte, 0)})
    {
        char buffer[4];
        EXPECT_EQ(handler->ReadBody(buffer, 1, 4), 4294967295ull);
        EXPECT_EQ(handler->GetData(), nullptr);
        EXPECT_EQ(handler->GetRemaining(), 0u);
        EXPECT_FLOAT_EQ(handler->GetProgress(), 1.0f);
        delete handler;
    }
}

// A download with what a response announced and the chunks that arrived.
struct ProgressCase
{
    const char* name;
    uint64_t announced; // 0: none
    std::vector<uint64_t> chunks;
    bool complete;
    float progress;
    uint64_t capacity;
};

TEST(DownloadHandlerTest, ProgressReadsAgainstTheAnnouncedLengthOrTheCapacity)
{
    const ProgressCase cases[] = {
        {"nothing announced or received", 0, {}, false, 0.5f, 0},
        {"nothing announced, complete", 0, {}, true, 1.0f, 0},
        {"a quarter of 1000", 1000, {250}, false, 0.25f, 1000},
        {"1200 of 1000 announced", 1000, {1000, 200}, false, 0.6f, 2000},
        {"1200 of 1000, complete", 1000, {1200}, true, 1.0f, 2000},
        {"unannounced 3 bytes", 0, {3}, false, 1.0f, 3},
        {"unannounced, grown twice", 0, {3, 1, 1}, false, 5.0f / 6.0f, 6},
    };
    for (const ProgressCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        DownloadHandlerBuffer handler;
        if (c.announced != 0)
            handler.ReceiveContentLength(c.announced);
        std::vector<uint8_t> bytes(4096, 7);
        for (uint64_t chunk : c.chunks)
            EXPECT_EQ(handler.ReceiveData(bytes.data(), chunk), chunk);
        if (c.complete)
            handler.CompleteContent();
        EXPECT_FLOAT_EQ(handler.GetProgress(), c.progress);
        EXPECT_EQ(handler.GetContentLength(), c.capacity);
    }
}

TEST(DownloadHandlerTest, AnAnnouncedLengthReservesNoMoreThanTheLimit)
{
    uint64_t limit = DownloadHandlerBuffer::GetReservationLimit();
    DownloadHandlerBuffer::SetReservationLimit(1 << 20);
    DownloadHandlerBuffer handler;
    handler.ReceiveContentLength(4294967296ull);
    EXPECT_EQ(handler.GetContentLength(), uint64_t(1 << 20));
    std::vector<uint8_t> bytes(1 << 20, 1);
    handler.ReceiveData(bytes.data(), bytes.size());
    // Progress still reads against what was announced.
    EXPECT_FLOAT_EQ(handler.GetProgress(), float(1 << 20) / 4294967296.0f);
    DownloadHandlerBuffer::SetReservationLimit(limit);
}

TEST(EstimateTimeRemainingTest, TheRateCountsAtLeastATenthOfASecond)
{
    // A start in the future leaves no elapsed time: 0.1 s is used.
    double future = GetMonotonicTimeSeconds() + 1000.0;
    EXPECT_DOUBLE_EQ(EstimateDownloadTimeRemaining(100, 1100, future), 1.0);
    EXPECT_DOUBLE_EQ(EstimateDownloadTimeRemaining(500, 500, future), 0.0);
    EXPECT_DOUBLE_EQ(EstimateDownloadTimeRemaining(900, 500, future), 0.0);
    double past = GetMonotonicTimeSeconds() - 1000.0;
    double estimate = EstimateDownloadTimeRemaining(1000, 2000, past);
    // As long as the transfer has run: a second more of it means a second more.
    EXPECT_GE(estimate, 1000.0);
    EXPECT_LT(estimate, 1000.0 + 86400.0);
}
} // namespace
