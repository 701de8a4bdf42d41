#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// A lock-free record of which 16-byte aligned addresses are live blocks of one
// allocator: a four-level page table over the 48-bit address space with one bit
// per 16 bytes. Tables are created on demand (installed by compare-and-swap) and
// kept until the bitmap is destroyed, so readers never meet a freed table.
//
// The system heap gives no safe way to ask whether it owns a foreign pointer;
// this answers exactly, for any pointer, in four dependent loads.
class OwnershipBitmap
{
public:
    OwnershipBitmap() = default;
    ~OwnershipBitmap();
    OwnershipBitmap(const OwnershipBitmap&) = delete;
    OwnershipBitmap& operator=(const OwnershipBitmap&) = delete;

    // False when the address cannot be recorded (outside 48 bits, misaligned, or
    // no memory for a table).
    bool Set(const void* ptr);
    // True when the bit was set (and is now clear).
    bool Clear(const void* ptr);
    bool Test(const void* ptr) const;

    size_t GetTableBytes() const { return m_TableBytes.load(std::memory_order_relaxed); }

private:
    static constexpr int kRootBits = 12;   // address bits 36-47
    static constexpr int kMiddleBits = 12; // bits 24-35
    static constexpr int kLowBits = 11;    // bits 13-23
    static constexpr int kLeafWords = 8;   // bits 4-12: 512 bits

    struct Leaf
    {
        std::atomic<uint64_t> words[kLeafWords];
    };
    struct Low
    {
        std::atomic<Leaf*> leaves[1 << kLowBits];
    };
    struct Middle
    {
        std::atomic<Low*> lows[1 << kMiddleBits];
    };

    Leaf* FindLeaf(const void* ptr, bool create);
    template <class T> T* Install(std::atomic<T*>& slot);

    std::atomic<Middle*> m_Root[1 << kRootBits] = {};
    std::atomic<size_t> m_TableBytes{0};
};
