/*
 * Lays structures out in a growing byte array and links them with offsets relative to each pointer
 * field. A stack of block records tracks the structure being written: WriteOffsetPointer stores
 * the distance to where the next block will start, and PushBlock then claims that place. m_End
 * drives the layout in both modes, so a size pass reaches the same length as a write that starts
 * from an empty array without sharing.
 */
#include "runtime/persistence/blobs/BlobWriter.h"

#include "runtime/foundation/memory/MemoryManager.h"

bool BlobWriter::TargetUses64BitOffsets(int32_t targetPlatform)
{
    // The platform plus 2 is the bit tested in the mask: -2 gives bit 0, 19 gives bit 21, and 24
    // and 25 give bits 26 and 27. The range check keeps the shift valid for other values.
    int64_t bit = int64_t(targetPlatform) + 2;
    return bit >= 0 && bit <= 27 && ((0x0C200001u >> bit) & 1u) != 0;
}

// Bytes already in the output stay, since writing starts at its current end.
BlobWriter::BlobWriter(dynamic_array<uint8_t>& output, uint32_t transferFlags, int32_t targetPlatform)
    : m_Flags(transferFlags), m_Output(&output), m_End(output.size()), m_TargetPlatform(targetPlatform),
      m_BeginBlockPending(true), m_ShareIdenticalData(false),
      m_64BitOffsets(TargetUses64BitOffsets(targetPlatform)),
      m_SwapBytes((transferFlags & kSwapBytesFlag) != 0), m_Chunks(kMemSerialization), m_Depth(0)
{
}

BlobWriter::BlobWriter(uint32_t transferFlags, int32_t targetPlatform)
    : m_Flags(transferFlags), m_Output(nullptr), m_End(0), m_TargetPlatform(targetPlatform),
      m_BeginBlockPending(true), m_ShareIdenticalData(false),
      m_64BitOffsets(TargetUses64BitOffsets(targetPlatform)),
      m_SwapBytes((transferFlags & kSwapBytesFlag) != 0), m_Chunks(kMemSerialization), m_Depth(0)
{
}

void BlobWriter::GrowTo(uint64_t size)
{
    if (size <= m_End)
        return;
    m_End = size;
    if (m_Output != nullptr)
        m_Output->resize_initialized(size, 0);
}

BlobWriter::~BlobWriter()
{
    for (Block* chunk : m_Chunks)
        TAVRO_FREE(kMemSerialization, chunk);
}

BlobWriter::Block& BlobWriter::Top()
{
    // Needs at least one pushed block. At depth 129 the index is 128, which is record 0 of the
    // second chunk.
    uint64_t index = m_Depth - 1;
    return m_Chunks[index / kRecordsPerChunk][index % kRecordsPerChunk];
}

void BlobWriter::PushBlock(uint64_t size, const void* source, uint64_t alignment)
{
    // With m_End at 10, an alignment of 8 starts the block at 16, and a size of 24 moves the end
    // to 40.
    uint64_t start = AlignUp(m_End, alignment);
    // Chunks stay allocated after PopBlock, so a new one is needed only when the depth goes beyond
    // all earlier ones.
    if (m_Depth / kRecordsPerChunk >= m_Chunks.size())
        m_Chunks.push_back(
            static_cast<Block*>(TAVRO_MALLOC(kMemSerialization, sizeof(Block) * kRecordsPerChunk)));
    ++m_Depth;
    Top() = Block{start, 0, source, size};
    GrowTo(start + size);
    m_BeginBlockPending = false;
}

void BlobWriter::PopBlock()
{
    if (m_Depth > 0)
        --m_Depth;
}

// Nothing here grows the array, so the position must lie in a block already pushed.
void BlobWriter::StoreBytes(uint64_t position, const void* bytes, size_t size)
{
    if (m_Output == nullptr)
        return;
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    uint8_t* out = m_Output->data() + position;
    if (m_SwapBytes)
        for (size_t i = 0; i < size; ++i)
            out[i] = in[size - 1 - i];
    else
        std::memcpy(out, in, size);
}

void BlobWriter::WriteOffsetAt(uint64_t position, int64_t value)
{
    if (m_64BitOffsets)
        StoreBytes(position, &value, 8);
    else
    {
        // With 4-byte offsets the distance must fit in an int32_t.
        int32_t narrow = int32_t(value);
        StoreBytes(position, &narrow, 4);
    }
}

void BlobWriter::WriteOffsetPointer(bool nonNull, OffsetPointerInfo* info, uint64_t alignment)
{
    Block& block = Top();
    // With the field at 8, the end at 20 and an alignment of 16, the target is 32 and the stored
    // offset 24. The pointee must be the next block pushed, with the same alignment, or it will
    // not land on the target.
    uint64_t target = AlignUp(m_End, alignment);
    uint64_t field = block.start + block.cursor;
    WriteOffsetAt(field, nonNull ? int64_t(target) - int64_t(field) : 0);
    m_BeginBlockPending = nonNull;
    if (info != nullptr)
        *info = nonNull ? OffsetPointerInfo{field, target, m_End}
                        : OffsetPointerInfo{kNoPosition, kNoPosition, kNoPosition};
    block.cursor += m_64BitOffsets ? 8 : 4;
}

void BlobWriter::ShareIdenticalData(const OffsetPointerInfo& info, uint64_t alignment)
{
    if (!m_ShareIdenticalData || info.target == kNoPosition || info.target == 0)
        return;
    uint64_t size = m_End;
    if (info.target > size)
        return;
    // Everything from the target to the end is compared, including blocks the pointee pushed
    // itself, so call this once the pointee is complete.
    uint64_t count = size - info.target;
    uint64_t step = alignment == 0 ? 1 : alignment;
    // An earlier copy must lie wholly in what stays: one overlapping the new
    // copy would point past the array once the new copy is dropped.
    for (uint64_t candidate = 0; candidate < info.target && candidate + count <= info.arraySize;
         candidate += step)
    {
        const uint8_t* bytes = m_Output->data();
        if (std::memcmp(bytes + candidate, bytes + info.target, count) != 0)
            continue;
        // Earlier copies give negative offsets: a field at 40 redirected to 16 stores -24. Cutting
        // back to arraySize then also drops the padding before the new copy.
        WriteOffsetAt(info.fieldPosition, int64_t(candidate) - int64_t(info.fieldPosition));
        m_End = info.arraySize;
        m_Output->resize_initialized(info.arraySize, 0);
        return;
    }
}
