#include "platform-ios/GameCenterCallbacks.h"

#include <deque>

#include "runtime/foundation/threads/Mutex.h"
#include "runtime/scripting/ScriptingInvocation.h"
#include "runtime/scripting/ScriptingLookups.h"

namespace
{
// The queue lives for the whole process: completion handlers may run late.
struct GameCenterCallbackQueue
{
    Mutex mutex;
    std::deque<GameCenterCallback> entries;
    Mutex workMutex;
    std::deque<std::function<void()>> work;
};

GameCenterCallbackQueue& Queue()
{
    static GameCenterCallbackQueue* queue = new GameCenterCallbackQueue;
    return *queue;
}

void Call(const GameCenterCallback& callback)
{
    ScriptingMethodPtr method = ScriptingFindMethodByNames(
        "TavroEngine.dll", "TavroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", callback.method);
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    if (callback.argument != kGameCenterCallbackNoArgument)
        invocation.AddInt(callback.argument);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}
} // namespace

void QueueGameCenterCallback(const char* method, int32_t argument)
{
    GameCenterCallbackQueue& queue = Queue();
    AutoLock lock(queue.mutex);
    queue.entries.push_back(GameCenterCallback{method, argument});
}

void QueueGameCenterCallbackNoArgs(const char* method)
{
    QueueGameCenterCallback(method, kGameCenterCallbackNoArgument);
}

void PostGameCenterMainThreadWork(std::function<void()> work)
{
    GameCenterCallbackQueue& queue = Queue();
    AutoLock lock(queue.workMutex);
    queue.work.push_back(std::move(work));
}

void RunGameCenterMainThreadWork()
{
    GameCenterCallbackQueue& queue = Queue();
    for (;;)
    {
        std::function<void()> next;
        {
            AutoLock lock(queue.workMutex);
            if (queue.work.empty())
                return;
            next = std::move(queue.work.front());
            queue.work.pop_front();
        }
        next();
    }
}

void DeliverPendingGameCenterCallback()
{
    RunGameCenterMainThreadWork();
    GameCenterCallbackQueue& queue = Queue();
    // The lock is recursive: a delivered method may queue the next signal.
    AutoLock lock(queue.mutex);
    if (queue.entries.empty())
        return;
    const GameCenterCallback front = queue.entries.front();
    if (front.method != nullptr)
        Call(front);
    queue.entries.pop_front();
}

int GetPendingGameCenterCallbackCount()
{
    GameCenterCallbackQueue& queue = Queue();
    AutoLock lock(queue.mutex);
    return int(queue.entries.size());
}
