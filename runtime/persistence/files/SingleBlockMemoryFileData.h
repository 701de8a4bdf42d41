#pragma once

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/threads/Mutex.h"
#include "runtime/persistence/files/MemoryFileData.h"

// Content in one contiguous buffer, which may be memory the caller owns: such
// memory is served in place and writing cannot grow past its capacity.
class SingleBlockMemoryFileData : public MemoryFileData
{
public:
    // With data and size: refers to those bytes (freed with this object only
    // when takeOwnership is set; they must then come from LabelledAlloc under
    // label). With a size and no data: that much capacity, empty content.
    SingleBlockMemoryFileData(MemLabelId label, void* data, uint64_t size, bool takeOwnership);
    ~SingleBlockMemoryFileData() override;

    bool LockData(void*& data) override;
    void UnlockData(void* data) override;
    uint64_t Read(uint64_t offset, uint64_t size, void* destination) override;
    uint64_t Write(uint64_t offset, uint64_t size, const void* source) override;
    void SetSize(uint64_t size) override;
    uint64_t Size() override;

private:
    dynamic_array<uint8_t> m_Bytes;
    uint64_t m_ExternalCapacity; // capacity of caller memory not owned; 0 when owned
    void* m_OwnedExternal;       // caller memory handed over with takeOwnership
    Mutex m_Mutex;
};
