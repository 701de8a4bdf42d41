#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <vector>

#include "runtime/foundation/threads/CommandStreamBuffer.h"
#include "runtime/foundation/threads/Thread.h"

namespace
{
std::vector<bool> g_HookCalls;
std::atomic<bool> g_ProducerBeganWaiting{false};
void RecordHook(bool begin)
{
    g_HookCalls.push_back(begin);
    if (begin)
        g_ProducerBeganWaiting.store(true);
}

uint32_t ReadU32(const char* at)
{
    uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}
} // namespace

TEST(CommandStreamBuffer, RingWrapsToTheStartWhenAWriteDoesNotFitAtTheEnd)
{
    CommandStreamBuffer buffer;
    buffer.Create(CommandStreamBuffer::kModeThreaded, 16);
    char* base = static_cast<char*>(buffer.GetBuffer());
    void* first = buffer.GetWriteDataPointer(12, 1);
    EXPECT_EQ(first, base);
    std::memset(first, 'a', 12);
    buffer.PublishWritePosition();
    EXPECT_EQ(buffer.GetReadDataPointer(12, 1), base);
    buffer.PublishReadPosition();
    // The 4 bytes at the end stay unused for this round.
    void* second = buffer.GetWriteDataPointer(12, 1);
    EXPECT_EQ(second, base);
    std::memset(second, 'b', 12);
    buffer.PublishWritePosition();
    const char* read = static_cast<const char*>(buffer.GetReadDataPointer(12, 1));
    EXPECT_EQ(read, base);
    EXPECT_EQ(read[11], 'b');
}

TEST(CommandStreamBuffer, ProducerSleepsUntilTheConsumerFreesSpace)
{
    CommandStreamBuffer buffer;
    buffer.Create(CommandStreamBuffer::kModeThreaded, 64);
    buffer.SetSpinCount(10);
    g_HookCalls.clear();
    g_ProducerBeganWaiting.store(false);
    buffer.SetProducerWaitHook(RecordHook);
    buffer.WriteValueType<uint64_t>(1);
    std::memset(buffer.GetWriteDataPointer(48, 1), 7, 48);
    buffer.PublishWritePosition();

    std::atomic<bool> consumerStarted{false};
    struct Context
    {
        CommandStreamBuffer* buffer;
        std::atomic<bool>* started;
    } context{&buffer, &consumerStarted};
    Thread consumer;
    consumer.Run(
        [](void* user) -> void*
        {
            Context* c = static_cast<Context*>(user);
            c->started->store(true);
            // The producer has run out of room before anything is read, however
            // late either thread is scheduled.
            while (!g_ProducerBeganWaiting.load())
                Thread::Sleep(0);
            c->buffer->ReadValueType<uint64_t>();
            c->buffer->GetReadDataPointer(48, 1);
            c->buffer->PublishReadPosition();
            return nullptr;
        },
        &context);
    while (!consumerStarted.load())
        Thread::Sleep(0);
    // 56 of 64 bytes are unread: 32 more do not fit until the consumer reads.
    std::memset(buffer.GetWriteDataPointer(32, 1), 9, 32);
    buffer.PublishWritePosition();
    consumer.WaitForExit();
    ASSERT_GE(g_HookCalls.size(), 2u);
    EXPECT_TRUE(g_HookCalls.front());
    EXPECT_FALSE(g_HookCalls.back());
    EXPECT_GT(buffer.GetProducerWaitTime(), 0.0);
}

TEST(CommandStreamBuffer, GrowableBufferGrowsByAtLeastTheGrowthStep)
{
    CommandStreamBuffer buffer;
    buffer.Create(CommandStreamBuffer::kModeGrowable, 0);
    buffer.WriteValueType<uint32_t>(5);
    EXPECT_EQ(buffer.GetCapacity(), 8192u);
    EXPECT_EQ(buffer.GetAllocatedSize(), 4u);
    buffer.GetWriteDataPointer(8000, 1);
    EXPECT_EQ(buffer.GetCapacity(), 8192u);
    buffer.GetWriteDataPointer(10000, 1);
    EXPECT_EQ(buffer.GetCapacity(), 8192u + 10000u);
    EXPECT_EQ(buffer.GetAllocatedSize(), 18004u);
    EXPECT_EQ(ReadU32(static_cast<char*>(buffer.GetBuffer())), 5u);
}

TEST(CommandStreamBuffer, StreamedBlockGoesInChunksEachWithItsMarker)
{
    CommandStreamBuffer buffer;
    buffer.Create(CommandStreamBuffer::kModeThreaded, 8 * 1024 * 1024);
    std::vector<char> data(10000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char(i * 7);
    buffer.WriteStreamingData(data.data(), 10000, 4, 4096);

    // Layout: the size, then each chunk followed by the marker.
    const char* at = static_cast<const char*>(buffer.GetBuffer());
    EXPECT_EQ(ReadU32(at), 10000u);
    const uint32_t chunks[] = {4096, 4096, 1808};
    uint32_t offset = 4;
    uint32_t copied = 0;
    for (uint32_t length : chunks)
    {
        EXPECT_EQ(std::memcmp(at + offset, data.data() + copied, length), 0);
        EXPECT_EQ(ReadU32(at + offset + length), CommandStreamBuffer::kStreamMarker);
        offset += length + 4;
        copied += length;
    }
    EXPECT_EQ(buffer.GetWritePosition(), offset);

    std::vector<char> back(10000);
    buffer.ReadStreamingData(back.data(), 10000, 4, 4096);
    EXPECT_EQ(back, data);
    EXPECT_EQ(buffer.GetReadPosition(), offset);
}

TEST(CommandStreamBuffer, StreamLargerThanTheRingPassesThroughPieceByPiece)
{
    CommandStreamBuffer buffer;
    buffer.Create(CommandStreamBuffer::kModeThreaded, 1024);
    std::vector<char> data(20000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char(i * 13 + 1);
    std::vector<char> back(data.size());
    std::vector<char> skipped(100);
    struct Context
    {
        CommandStreamBuffer* buffer;
        std::vector<char>* back;
    } context{&buffer, &back};
    Thread consumer;
    consumer.Run(
        [](void* user) -> void*
        {
            Context* c = static_cast<Context*>(user);
            c->buffer->ReadStreamingData(c->back->data(), uint32_t(c->back->size()), 16, 256);
            c->buffer->ReadStreamingData(nullptr, 100, 4, 64); // skipped without copying
            c->buffer->ReadValueType<uint32_t>();
            c->buffer->PublishReadPosition();
            return nullptr;
        },
        &context);
    buffer.WriteStreamingData(data.data(), uint32_t(data.size()), 16, 256);
    buffer.WriteStreamingData(skipped.data(), 100, 4, 64);
    buffer.WriteValueType<uint32_t>(99);
    buffer.PublishWritePosition();
    consumer.WaitForExit();
    EXPECT_EQ(back, data);
}

TEST(CommandStreamBuffer, ReadOnlyViewReadsWithoutWaiting)
{
    char block[100];
    for (int i = 0; i < 100; ++i)
        block[i] = char(i);
    CommandStreamBuffer buffer;
    buffer.CreateReadOnly(block, 100);
    EXPECT_EQ(buffer.GetMode(), CommandStreamBuffer::kModeReadOnly);
    EXPECT_EQ(buffer.GetReadDataPointer(100, 1), block);
    buffer.Destroy();
    EXPECT_EQ(buffer.GetBuffer(), nullptr);
    EXPECT_EQ(block[99], 99); // borrowed memory is left alone
}

// A threaded stream made where one processor only may run its two sides
// sleeps at once: spinning there only keeps the other side from running.
// With more it spins first; other modes never wait.
TEST(CommandStreamBuffer, ThreadedStreamsSpinOnlyWhereTheOtherSideCanRunMeanwhile)
{
    cpu_set_t previous;
    ASSERT_EQ(sched_getaffinity(0, sizeof(previous), &previous), 0);
    int first = 0;
    while (!CPU_ISSET(first, &previous))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    struct Case
    {
        const cpu_set_t* allowed;
        CommandStreamBuffer::Mode mode;
        bool spins;
    };
    const Case cases[] = {
        {&one, CommandStreamBuffer::kModeThreaded, false},
        {&previous, CommandStreamBuffer::kModeThreaded, CPU_COUNT(&previous) > 1},
        {&one, CommandStreamBuffer::kModeGrowable, true},
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(sched_setaffinity(0, sizeof(cpu_set_t), c.allowed), 0);
        CommandStreamBuffer buffer;
        buffer.Create(c.mode, 256);
        EXPECT_EQ(buffer.GetSpinCount() > 0, c.spins)
            << "mode " << int(c.mode) << " on " << CPU_COUNT(c.allowed);
    }
    sched_setaffinity(0, sizeof(previous), &previous);
}

namespace
{
std::atomic<bool> g_SpinnerSlept{false};
void RecordSleep(bool begin)
{
    if (begin)
        g_SpinnerSlept.store(true);
}

// The process on one processor under a real-time schedule, where a thread
// keeps the processor until it blocks or yields: whether a spinning side lets
// the other one run then depends on the spin alone, not on the scheduler's
// time slices.
class OneProcessorFirstInFirstOut
{
public:
    OneProcessorFirstInFirstOut()
    {
        if (sched_getaffinity(0, sizeof(m_Previous), &m_Previous) != 0)
            return;
        int first = 0;
        while (!CPU_ISSET(first, &m_Previous))
            ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        if (sched_setaffinity(0, sizeof(one), &one) != 0)
            return;
        m_Pinned = true;
        sched_param param{};
        param.sched_priority = sched_get_priority_min(SCHED_FIFO);
        m_RealTime = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
    }
    ~OneProcessorFirstInFirstOut()
    {
        if (m_RealTime)
        {
            sched_param param{};
            pthread_setschedparam(pthread_self(), SCHED_OTHER, &param);
        }
        if (m_Pinned)
            sched_setaffinity(0, sizeof(m_Previous), &m_Previous);
    }
    OneProcessorFirstInFirstOut(const OneProcessorFirstInFirstOut&) = delete;
    OneProcessorFirstInFirstOut& operator=(const OneProcessorFirstInFirstOut&) = delete;

    bool Ready() const { return m_Pinned && m_RealTime; }

private:
    cpu_set_t m_Previous;
    bool m_Pinned = false;
    bool m_RealTime = false;
};
} // namespace

// A side that spins on the processor the other side needs offers it now and
// then, so that the other side can publish before the spin runs out and the
// spinning side never has to sleep: the scheduler often puts the thread a
// side has just woken, or waits for, on that side's processor.
TEST(CommandStreamBuffer, SpinningSideLetsTheOtherSideOnItsProcessorPublish)
{
    OneProcessorFirstInFirstOut schedule;
    if (!schedule.Ready())
        GTEST_SKIP() << "real-time scheduling on one processor is not permitted here";
    enum Spinner
    {
        kConsumer,
        kProducer
    };
    for (Spinner spinner : {kConsumer, kProducer})
    {
        SCOPED_TRACE(spinner == kConsumer ? "consumer spins" : "producer spins");
        CommandStreamBuffer buffer;
        buffer.Create(CommandStreamBuffer::kModeThreaded, 64);
        // Made on one processor the stream would sleep at once; the spin is
        // what is looked at.
        buffer.SetSpinCount(10000);
        g_SpinnerSlept.store(false);
        if (spinner == kConsumer)
            buffer.SetConsumerWaitHook(RecordSleep);
        else
        {
            buffer.SetProducerWaitHook(RecordSleep);
            std::memset(buffer.GetWriteDataPointer(56, 1), 1, 56);
            buffer.PublishWritePosition();
        }
        uint32_t received = 0;
        struct Context
        {
            CommandStreamBuffer* buffer;
            uint32_t* received;
        } context{&buffer, &received};
        Thread side;
        if (spinner == kConsumer)
            side.Run(
                [](void* user) -> void*
                {
                    Context* c = static_cast<Context*>(user);
                    *c->received = c->buffer->ReadValueType<uint32_t>();
                    c->buffer->PublishReadPosition();
                    return nullptr;
                },
                &context);
        else
            side.Run(
                [](void* user) -> void*
                {
                    Context* c = static_cast<Context*>(user);
                    // 56 of 64 bytes are unread: these 32 fit once they are.
                    std::memset(c->buffer->GetWriteDataPointer(32, 1), 2, 32);
                    c->buffer->PublishWritePosition();
                    return nullptr;
                },
                &context);
        // The new thread runs only once this one gives the processor up, and
        // keeps it until its spin offers it back.
        sched_yield();
        if (spinner == kConsumer)
        {
            buffer.WriteValueType<uint32_t>(77);
            buffer.PublishWritePosition();
        }
        else
        {
            buffer.GetReadDataPointer(56, 1);
            buffer.PublishReadPosition();
        }
        side.WaitForExit();
        EXPECT_FALSE(g_SpinnerSlept.load());
        if (spinner == kConsumer)
            EXPECT_EQ(received, 77u);
        else
            EXPECT_EQ(static_cast<const char*>(buffer.GetReadDataPointer(32, 1))[31], 2);
    }
}

namespace
{
std::atomic<int> g_IdlePolls{0};
std::atomic<int> g_PollsBeforeSleep{-1};
bool CountIdlePoll()
{
    g_IdlePolls.fetch_add(1);
    return false;
}
void RecordPollsBeforeSleep(bool begin)
{
    if (begin && g_PollsBeforeSleep.load() < 0)
        g_PollsBeforeSleep.store(g_IdlePolls.load());
}
} // namespace

// A side whose offer of its processor was taken for long, here by the other
// side, shares the processor with it: once it has its data, its next wait
// sleeps without spinning, so that the wake can put it on a processor of its
// own; the wait after that spins again.
TEST(CommandStreamBuffer, SideThatSharesItsProcessorSleepsAtItsNextWait)
{
    OneProcessorFirstInFirstOut schedule;
    if (!schedule.Ready())
        GTEST_SKIP() << "real-time scheduling on one processor is not permitted here";
    CommandStreamBuffer buffer;
    buffer.Create(CommandStreamBuffer::kModeThreaded, 256);
    buffer.SetSpinCount(10000);
    buffer.SetConsumerIdleCallback(CountIdlePoll);
    buffer.SetConsumerWaitHook(RecordPollsBeforeSleep);
    g_PollsBeforeSleep.store(-1);
    struct Context
    {
        CommandStreamBuffer* buffer;
        uint32_t received[3];
    } context{&buffer, {}};
    Thread consumer;
    consumer.Run(
        [](void* user) -> void*
        {
            Context* c = static_cast<Context*>(user);
            for (int value = 0; value < 3; ++value)
            {
                c->received[value] = c->buffer->ReadValueType<uint32_t>();
                c->buffer->PublishReadPosition();
                if (value == 0)
                    g_IdlePolls.store(0);
            }
            return nullptr;
        },
        &context);
    // The consumer starts its spin and offers the processor back; it is kept
    // well past the limit before the first value comes.
    sched_yield();
    const auto held = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
    while (std::chrono::steady_clock::now() < held)
    {
    }
    buffer.WriteValueType<uint32_t>(1);
    buffer.PublishWritePosition();
    // The consumer takes it and sleeps at once at its next wait; this thread
    // runs again only then.
    sched_yield();
    buffer.WriteValueType<uint32_t>(2);
    buffer.PublishWritePosition();
    // Its wait after that spins first, offering the processor as it goes.
    sched_yield();
    buffer.WriteValueType<uint32_t>(3);
    buffer.PublishWritePosition();
    consumer.WaitForExit();
    EXPECT_EQ(context.received[0], 1u);
    EXPECT_EQ(context.received[1], 2u);
    EXPECT_EQ(context.received[2], 3u);
    EXPECT_EQ(g_PollsBeforeSleep.load(), 0);
    EXPECT_GT(g_IdlePolls.load(), 0);
}
