#pragma once

#include <atomic>
#include <cstdint>

struct proctex_handle;

// Linked data of one batch of materials and the kit handle opened over it,
// shared by every material state and job state that refers to it. The counts
// change with full barriers; everything else is written before the record is
// shared. Allocated 32-byte aligned under the "Substance" label.
struct SubstanceLinkedData
{
    // One reference, the creator's; null when memory runs out.
    static SubstanceLinkedData* Create();

    void AddReference() { references.fetch_add(1, std::memory_order_seq_cst); }
    // The last reference closes the handle and frees the data (unless the
    // package's store owns it) and the record.
    void Release();
    void AddPendingUser() { pendingUsers.fetch_add(1, std::memory_order_seq_cst); }
    void RemovePendingUser() { pendingUsers.fetch_sub(1, std::memory_order_seq_cst); }

    void* data = nullptr;
    proctex_handle* handle = nullptr;
    std::atomic<int32_t> references{1};
    std::atomic<int32_t> pendingUsers{0};
    uint8_t packageOwnsData = 0;
    int32_t budgetCounter = 0;
    int32_t budgetLevel = 4;
};

// Bytes of kit memory per budget level: 0 -> 64 MiB, 1 -> 128 MiB, 2 ->
// 256 MiB, 3 -> 0, any other -> 1.
uint64_t GetSubstanceMemoryBudget(int32_t level);
