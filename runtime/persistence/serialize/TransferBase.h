#pragma once

#include <cstdint>

#include "runtime/foundation/memory/MemoryLabels.h"
#include "runtime/persistence/serialize/SerializeTraits.h"
#include "runtime/persistence/serialize/TransferFlags.h"

// The members every transfer object starts with, and the answers class code
// gets when it asks which variant runs it. Each variant overrides the queries
// that differ.
class TransferBase
{
public:
    explicit TransferBase(uint32_t flags = 0, MemLabelId label = kMemDefault)
        : m_Flags(flags), m_MemLabel(label)
    {
    }

    uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(uint32_t flags) { m_Flags = flags; }
    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* userData) { m_UserData = userData; }
    MemLabelId GetMemoryLabel() const { return m_MemLabel; }

    // References convert between instance IDs and (file ID, path ID).
    bool NeedsInstanceIDRemapping() const { return (m_Flags & kReadWriteFromSerializedFile) != 0; }
    bool ConvertEndianess() const { return (m_Flags & kSwapEndianess) != 0; }

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return false; }
    static constexpr bool IsRemapPPtrTransfer() { return false; }
    static constexpr bool IsTypeTreeGeneration() { return false; }

    // Version queries only the tolerant reader can answer from stored data; the
    // other variants run only when the stored layout is the current one.
    bool FieldVersionIsCurrent() const { return true; }
    bool FieldVersionEquals(int32_t) const { return false; }
    bool FieldVersionAtMost(int32_t) const { return false; }
    bool DidReadLastField() const { return true; }
    void SetVersion(int32_t) {}

protected:
    uint32_t m_Flags;
    void* m_UserData = nullptr;
    MemLabelId m_MemLabel;
};
