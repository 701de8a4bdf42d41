#pragma once

#include <cstdint>
#include <functional>

// Game Center's completion signals reach scripts on the main thread: the
// operation's completion handler (any thread) queues the name of a static
// method of the managed GameCenterPlatform class with its argument, and the
// frame delivers one queued signal per frame, in queue order.

// The argument that makes the method be called without one.
constexpr int32_t kGameCenterCallbackNoArgument = -1000;

// One queued signal; the method name is static text, never freed.
struct GameCenterCallback
{
    const char* method = nullptr;
    int32_t argument = kGameCenterCallbackNoArgument;
};

// Any thread: work that must run on the main thread (the completion of a
// Game Center operation); the next frame's delivery runs it, in posting order,
// before it delivers a signal.
void PostGameCenterMainThreadWork(std::function<void()> work);
// Any thread.
void QueueGameCenterCallback(const char* method, int32_t argument);
void QueueGameCenterCallbackNoArgs(const char* method);
// The main thread, once per frame (the player loop's Game Center step): takes
// the front signal, if any, and calls its method (a null name calls nothing).
// A method the managed assembly lacks calls nothing; the signal is used up.
void DeliverPendingGameCenterCallback();
// Runs the main-thread work posted so far (and what it posts meanwhile).
void RunGameCenterMainThreadWork();
// The signals still waiting.
int GetPendingGameCenterCallbackCount();
