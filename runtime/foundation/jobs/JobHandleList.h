#pragma once

#include "runtime/foundation/jobs/JobTypes.h"

// Collects the handles of several parallel jobs so that one handle can stand
// for all of them. While it is being filled the list lives in the first word
// of a JobHandle slot; its memory is one block under label 2 "TempJobAlloc".
struct JobHandleList
{
    uint32_t capacity;
    uint32_t count;
    uint32_t closed;
    uint32_t unused;
    JobHandle handles[1]; // capacity entries from byte 16

    // Waits for whatever the slot still refers to, then puts a list there
    // (nothing for capacity 0).
    static void Create(JobHandle& slot, uint32_t capacity);
    // Submits a parallel job and keeps its handle; never more than capacity.
    static void AddParallelJob(JobHandle& slot, JobForEachFunction function, void* userData, int count,
                               JobHandle dependency, JobFunction combine, uint32_t flags);
};

void CreateJobHandleList(JobHandle& slot, uint32_t capacity);
// Replaces the list in the slot by one handle that is done only when every
// listed handle is done; the list is freed by that job.
void CombineJobHandles(JobHandle& slot, uint32_t flags);
