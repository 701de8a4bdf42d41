#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/foundation/threads/LockFreeQueue.h"
#include "runtime/foundation/threads/VersionedHead.h"

struct JobGroup;

// A fence on submitted work: done once the group's version has moved past the
// started state. Empty when group is null. A handle whose group was recycled
// for other work reads as done, because a group's version only grows.
struct JobHandle
{
    JobGroup* group = nullptr;
    uint32_t version = 0;

    bool IsEmpty() const { return group == nullptr; }
};

using JobFunction = void (*)(void* userData);
using JobForEachFunction = void (*)(void* userData, unsigned index);

// One entry of a job list submission.
struct JobDescription
{
    JobFunction function;
    void* userData;
};

// Submission flags.
enum JobFlags : uint32_t
{
    kJobFlagDeferred = 0,   // a worker starts the group
    kJobFlagStartNow = 1,   // started by the submitting thread
    kJobFlagNoDefault = 2,  // for a batch: no default dependency
    kJobFlagMainThread = 4, // runs on the main thread
};

// A job record (label 10, recycled). With bit 31 of index set the function is
// called with the low 31 bits as index. A record whose function is the waiter
// signal is a sleeping thread's wake-up request, not a job.
struct JobInfo
{
    JobInfo* next;
    void* function;
    void* userData;
    uint32_t index;
    JobGroup* group;
};

// The pool node that stands for a group in queues and free lists:
// {next, group, two cleared words}, the same shape as a queue node.
using JobGroupNode = LockFreeQueueNode;

inline JobGroup* GroupOfNode(JobGroupNode* node)
{
    return static_cast<JobGroup*>(GetQueuePayload(node, 0));
}

// Work submitted together (label 10, recycled, never freed while queues exist).
// state: before start its first job, while started its waiters and the jobs of
// other groups parked on it; the version says created (even), started (odd),
// done (next even).
struct JobGroup
{
    VersionedHead state;
    std::atomic<uint32_t> count{0}; // jobs left, plus 1 for a combine step; bit 31 = deferred
    JobInfo* lastJob = nullptr;
    JobFunction combine = nullptr;
    void* combineData = nullptr;
    JobGroupNode* node = nullptr;
    JobGroup* dependency = nullptr;
    uint32_t dependencyVersion = 0;
    // Read by threads that hold only an old handle, while the group may be
    // set up again for new work: atomic.
    std::atomic<uint32_t> flags{0};
};
