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

// Finished background objects: work done on another thread whose completion
// step runs on the main thread. They wait in a queue of their own, drained at
// its own place in the frame (after the deferred platform events), and are
// made and freed like messages: Execute is the completion step.
void PostCompletedBackgroundObject(MainThreadMessage* object);
// The main thread: completes and frees every queued object in posting order.
void ProcessCompletedBackgroundObjects();
