#pragma once

#include <string>

#include <gtest/gtest.h>

#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/Object.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/network/web/WWW.h"
#include "runtime/scene/DelayedCallManager.h"
#include "tests/support/LoopbackHttpServer.h"

// A clock the test moves frame by frame.
class FrameClock : public DelayedCallClock
{
public:
    double GetFixedTime() override { return now; }
    double GetFrameTime() override { return now; }
    double GetCurrentTime() override { return now; }
    int32_t GetFrameCount() override { return frame; }
    double now = 0;
    int32_t frame = 0;
};

// Web request tests: a delayed-call manager with a stepped clock, and
// requests released at the end.
class WebRequestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDelayedCallClock(&m_Clock);
        m_Manager =
            dynamic_object_cast<DelayedCallManager>(CreateObjectOfClass(DelayedCallManager::kClassID));
        SetManagerPtrInTable(kManagerDelayedCallManager, m_Manager);
    }
    void TearDown() override
    {
        if (GetDelayedCallManager() != nullptr)
            DestroyObjectUnchecked(m_Manager);
        SetDelayedCallClock(nullptr);
    }
    // One frame of the delayed calls, as the player loop runs them.
    void Frame()
    {
        ++m_Clock.frame;
        m_Clock.now += 1.0 / 30.0;
        GetDelayedCallManager()->Update(kDelayedCallAfterUpdate);
    }
    // Blocks until the transfer has finished.
    static void Finish(WWW& request)
    {
        request.BlockUntilDone();
        EXPECT_TRUE(request.IsTransferDone());
    }

    FrameClock m_Clock;
    DelayedCallManager* m_Manager = nullptr;
};

// Releases a request at the end of the scope.
struct RequestHolder
{
    explicit RequestHolder(WWW* request) : request(request) {}
    ~RequestHolder()
    {
        if (request != nullptr)
            request->Release();
    }
    RequestHolder(const RequestHolder&) = delete;
    RequestHolder& operator=(const RequestHolder&) = delete;
    WWW* operator->() const { return request; }
    WWW& operator*() const { return *request; }
    WWW* request;
};

inline std::string DataOf(WWW& request)
{
    return std::string(reinterpret_cast<const char*>(request.GetData()), size_t(request.GetSize()));
}
