#pragma once

#include <cstdint>
#include <cstring>

#include "runtime/foundation/utility/ShortCopy.h"
#include "runtime/persistence/streams/CacheReaderBase.h"

struct ResourceImageGroup;

// A block of a cache that its caller holds locked (index -1: none), as
// LockCacheBlock gave it, with the cache's block size.
struct HeldCacheBlock
{
    int32_t index = -1;
    uint64_t blockSize = 0;
    uint8_t* start = nullptr;
    uint8_t* end = nullptr;

    uint64_t Base() const { return uint64_t(index) * blockSize; }
    // Whether [position, position + size) lies in the bytes the block holds.
    bool Holds(uint64_t position, uint64_t size) const
    {
        uint64_t base = Base();
        return index >= 0 && end >= start && position >= base && position + size >= position &&
               position + size <= base + uint64_t(end - start);
    }
};

// A read cursor over one block of a CacheReaderBase at a time, bounded to one
// absolute byte range. Scalar reads inside the current block are one compare
// and one copy; everything else goes out of line. Reads outside the data never
// touch foreign memory: they report the corrupted-file message once per failing
// check, set the out-of-bounds state for the reader's life and yield zeros.
//
// The cursor is kept as a signed offset from the current block's start rather
// than as a pointer, so that it may lie before or past the locked block (after
// a direct read or a positioned read) without forming an invalid pointer.
class BufferedStreamReader
{
public:
    BufferedStreamReader() = default;
    // A reader that starts on [start, start + size) in a block its caller
    // holds locked and that holds the whole range (held.Holds(start, size)),
    // as InitReadInLockedBlock would start it: every check of the start is
    // answered already, and each member is set once. The reader never unlocks
    // that block; blocks it moves to later are locked as usual.
    BufferedStreamReader(CacheReaderBase& cache, uint64_t start, uint64_t size, const HeldCacheBlock& held)
        : m_BlockStart(held.start), m_BlockLength(start + size - held.Base()),
          m_Offset(int64_t(start - held.Base())), m_Cache(&cache), m_Block(held.index),
          m_BlockSize(held.blockSize), m_RangeStart(start), m_RangeEnd(start + size),
          m_KnownStreamLength(held.Base() + uint64_t(held.end - held.start)), m_BlockBorrowed(true)
    {
    }
    BufferedStreamReader(const BufferedStreamReader&) = delete;
    BufferedStreamReader& operator=(const BufferedStreamReader&) = delete;
    ~BufferedStreamReader()
    {
        if (HoldsOwnLock())
            UnlockOwnBlock();
    }

    // Readable range is [start, start + size) of the cache's data.
    void InitRead(CacheReaderBase& cache, uint64_t start, uint64_t size);
    // The same when the caller already holds the lock on the block the range
    // starts in (a file that reads many small objects in order keeps one block
    // locked across them): the reader starts in that block without locking it
    // and never unlocks it; blocks it moves to later are locked as usual.
    // Inline: a file reading many small objects starts one per object.
    void InitReadInLockedBlock(CacheReaderBase& cache, uint64_t start, uint64_t size,
                               const HeldCacheBlock& held)
    {
        const uint64_t base = held.Base();
        if (held.index < 0 || held.blockSize == 0 || start < base || start - base >= held.blockSize)
        {
            // Not the block the range starts in: nothing to borrow.
            InitRead(cache, start, size);
            return;
        }
        ReleaseBlock();
        m_Cache = &cache;
        m_BlockSize = held.blockSize;
        m_Block = held.index;
        m_RangeStart = start;
        m_RangeEnd = start + size < start ? UINT64_MAX : start + size;
        m_OutOfBounds = 0;
        m_BlockBorrowed = true;
        m_BlockStart = held.start;
        uint64_t heldLength =
            held.start != nullptr && held.end > held.start ? uint64_t(held.end - held.start) : 0;
        // What the held block holds is in the stream.
        m_KnownStreamLength = base + heldLength;
        // Clipped to the range like a first block, so reads past it meet the range check.
        m_BlockLength = heldLength < m_RangeEnd - base ? heldLength : m_RangeEnd - base;
        if (!CheckBounds(start, 0))
            m_Offset = int64_t(start - base);
    }
    // Ends reading and returns the final absolute position.
    uint64_t EndRead()
    {
        if (m_Cache == nullptr)
            return 0;
        uint64_t position = GetPosition();
        CheckBounds(position, 0);
        ReleaseBlock();
        m_Block = -1;
        m_BlockStart = nullptr;
        m_BlockLength = 0;
        m_Offset = 0;
        return position;
    }

    // Whether the reader is in bounds and still in the block its caller holds,
    // which (as every reader's first block) is clipped to the range: then
    // bytes that lie in the block also lie in what remains of the range, and
    // a count they hold needs no other check.
    bool InBorrowedBlockInBounds() const { return m_BlockBorrowed && m_OutOfBounds == 0; }
    // Whether the reader is still in the block its caller holds, in bounds,
    // with its cursor at offset from that block's start: then EndRead would
    // answer that position with nothing to report and no lock to let go, so
    // a caller that knows where a clean read stops may skip it.
    bool StoppedInBorrowedBlockAt(int64_t offset) const
    {
        return m_BlockBorrowed && m_OutOfBounds == 0 && m_Offset == offset;
    }

    // The inline reads move the cursor before they copy: the destination may
    // lie anywhere (the build does not assume strict aliasing), so a cursor
    // stored after the copy would be read back from memory for the next read.
    void Read(void* destination, uint64_t length)
    {
        const int64_t offset = m_Offset;
        if (uint64_t(offset) + length <= m_BlockLength && offset >= 0) [[likely]]
        {
            const uint8_t* from = m_BlockStart + offset;
            m_Offset = offset + int64_t(length);
            // Before the first block the reader has no block at all, and an
            // empty read must not hand the C library its null start.
            if (length != 0)
                std::memcpy(destination, from, length);
            return;
        }
        ReadOutOfLine(destination, length);
    }
    // Read for a length known only at run time (a list's elements): a short
    // one is copied inline rather than through a call.
    void ReadVariable(void* destination, uint64_t length)
    {
        const int64_t offset = m_Offset;
        if (uint64_t(offset) + length <= m_BlockLength && offset >= 0) [[likely]]
        {
            const uint8_t* from = m_BlockStart + offset;
            m_Offset = offset + int64_t(length);
            CopyBytes(static_cast<uint8_t*>(destination), from, length);
            return;
        }
        ReadOutOfLine(destination, length);
    }
    // The next length bytes where they lie in the locked block, the cursor
    // moved past them; null (the cursor unmoved) when they do not all lie in
    // it. They stay valid while the reader stays in the block.
    const uint8_t* Borrow(uint64_t length)
    {
        const int64_t offset = m_Offset;
        if (uint64_t(offset) + length <= m_BlockLength && offset >= 0) [[likely]]
        {
            m_Offset = offset + int64_t(length);
            return m_BlockStart + offset;
        }
        return nullptr;
    }
    // At most one block size.
    void ReadSlow(void* destination, uint64_t length);
    void Skip(uint64_t length);
    void Align4() { m_Offset = (m_Offset + 3) & ~int64_t(3); }

    void ReadAt(void* destination, uint64_t length, uint64_t position);
    void ReadUInt8At(uint8_t& destination, uint64_t position) { ReadAt(&destination, 1, position); }
    void ReadInt32At(int32_t& destination, uint64_t position) { ReadAt(&destination, 4, position); }
    void ReadUInt32At(uint32_t& destination, uint64_t position) { ReadAt(&destination, 4, position); }
    void ReadUInt64At(uint64_t& destination, uint64_t position) { ReadAt(&destination, 8, position); }
    void ReadUInt8(uint8_t& destination) { Read(&destination, 1); }

    void SetPosition(uint64_t position);
    uint64_t GetPosition() const { return uint64_t(int64_t(m_Block) * int64_t(m_BlockSize) + m_Offset); }

    // Reports and records when [position, position + length) leaves the data or
    // the range; returns whether the reader is out of bounds.
    bool CheckBounds(uint64_t position, uint64_t length)
    {
        uint64_t end = position + length;
        if (m_OutOfBounds == 0 && end >= position && position >= m_RangeStart && end <= m_RangeEnd &&
            end <= m_KnownStreamLength)
            return false;
        return ReportBounds(position, length);
    }
    bool IsOutOfBounds() const { return m_OutOfBounds != 0; }
    // Puts the reader in the out-of-bounds state without a bounds message; the
    // caller has reported why (a count that cannot fit, for instance).
    void MarkCorrupted() { m_OutOfBounds = 1; }

    uint64_t GetRangeStart() const { return m_RangeStart; }
    uint64_t GetRangeEnd() const { return m_RangeEnd; }
    // Bytes left before the range end (0 when past it or out of bounds).
    uint64_t GetRemainingBytes() const
    {
        uint64_t position = GetPosition();
        return m_OutOfBounds || position >= m_RangeEnd ? 0 : m_RangeEnd - position;
    }
    CacheReaderBase* GetCache() const { return m_Cache; }

    void AttachResourceImages(ResourceImageGroup* images) { m_ResourceImages = images; }
    ResourceImageGroup* GetResourceImages() const { return m_ResourceImages; }

private:
    // Lengths up to 16 as two copies of fixed width that may overlap.
    static void CopyBytes(uint8_t* out, const uint8_t* in, uint64_t length)
    {
        if (length > 16)
            std::memcpy(out, in, length);
        else
            short_copy::UpTo16(out, in, size_t(length));
    }

    void LoadBlock();
    void LockBlock(int32_t block);
    // The borrowed mark first: a reader known to be in its caller's block (a read that
    // stopped there) then drops the question at its end without another load.
    bool HoldsOwnLock() const { return !m_BlockBorrowed && m_Cache != nullptr && m_Block >= 0; }
    void UnlockOwnBlock();
    // Lets go of the current block unless it belongs to the caller.
    void ReleaseBlock()
    {
        if (HoldsOwnLock())
            UnlockOwnBlock();
        m_BlockBorrowed = false;
    }
    void ReadOutOfLine(void* destination, uint64_t length);
    bool ReportBounds(uint64_t position, uint64_t length);

    uint8_t* m_BlockStart = nullptr;
    uint64_t m_BlockLength = 0; // readable bytes of the locked block
    int64_t m_Offset = 0;       // cursor relative to the block start
    CacheReaderBase* m_Cache = nullptr;
    int32_t m_Block = -1;
    uint64_t m_BlockSize = 0;
    uint64_t m_RangeStart = 0;
    uint64_t m_RangeEnd = 0;
    // A length the stream is known to have reached (it may have grown since):
    // checks within it need not ask the cache, checks beyond it ask again.
    uint64_t m_KnownStreamLength = 0;
    uint8_t m_OutOfBounds = 0;
    bool m_BlockBorrowed = false; // the current block's lock is the caller's
    ResourceImageGroup* m_ResourceImages = nullptr;
};
