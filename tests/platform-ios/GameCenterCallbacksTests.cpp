#include <gtest/gtest.h>

#include "platform-ios/GameCenterCallbacks.h"
#include "runtime/foundation/threads/Thread.h"

namespace
{
void DeliverAll()
{
    while (GetPendingGameCenterCallbackCount() > 0)
        DeliverPendingGameCenterCallback();
}
} // namespace

// Completion signals queued on GameKit's threads reach the main thread one
// per frame, in queue order; a method the assembly lacks (there is no managed
// Game Center class here) and a null name use their signal up all the same.
TEST(GameCenterCallbacks, OneSignalIsDeliveredPerFrameInQueueOrder)
{
    DeliverAll();
    Thread completion;
    completion.Run(
        [](void*) -> void*
        {
            QueueGameCenterCallback("AuthenticateCallbackWrapper", 1);
            QueueGameCenterCallbackNoArgs("TriggerUsersCallbackWrapper");
            QueueGameCenterCallback(nullptr, 0);
            return nullptr;
        },
        nullptr);
    completion.WaitForExit();
    ASSERT_EQ(GetPendingGameCenterCallbackCount(), 3);
    for (int left = 2; left >= 0; --left)
    {
        DeliverPendingGameCenterCallback();
        EXPECT_EQ(GetPendingGameCenterCallbackCount(), left);
    }
    DeliverPendingGameCenterCallback(); // nothing waits: nothing happens
    EXPECT_EQ(GetPendingGameCenterCallbackCount(), 0);
}
