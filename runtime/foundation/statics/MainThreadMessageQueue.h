#pragma once

// Work objects that other threads hand to the main thread. Make a message with
// TavroNew under label 89 "MessageLoop"; the queue destroys and frees it after
// Execute has run on the main thread.
class MainThreadMessage
{
public:
    virtual ~MainThreadMessage() = default;
    virtual void Execute() = 0;
};

// Any thread; lock-free.
void PostMainThreadMessage(MainThreadMessage* message);
// The main thread, once per frame: runs every queued message in posting order.
void ProcessMainThreadMessages();
