/*
 * Carries bytes between two threads without a lock: Push copies into the tail block and then
 * advances its write position, while the reader repeats ReadableBytes, ReadPointer and Consume on
 * the head block. After Initialize, m_Tail belongs to the writer and m_Head to the reader, and the
 * two sides meet only in the atomics. Initialize and Free touch both ends, so neither thread may
 * be using the queue while they run.
 */
#include "runtime/persistence/persistentmanager/ChunkedQueue.h"

#include <cstring>
#include <new>

#include "runtime/foundation/memory/MemoryManager.h"

ChunkedQueue::Block* ChunkedQueue::AllocateBlock(uint32_t size)
{
    Block* block = new Block;
    block->data = static_cast<uint8_t*>(TAVRO_MALLOC_ALIGNED(m_Label, size, 16));
    block->ownsData = true;
    block->label = m_Label;
    block->size = size;
    block->readPosition.store(0);
    block->writePosition.store(0);
    block->next.store(nullptr);
    return block;
}

// firstBlockSize must be a power of two, since offsets are taken by masking with size - 1. A
// byteLimit of -1 becomes 4294967295 in Push's unsigned arithmetic, which is as good as no limit.
void ChunkedQueue::Initialize(uint32_t firstBlockSize, MemLabelId label, int32_t byteLimit)
{
    Free();
    m_Label = label;
    m_ByteLimit = byteLimit;
    m_Head = m_Tail = AllocateBlock(firstBlockSize);
    m_Capacity.store(int32_t(firstBlockSize));
    m_Used.store(0);
}

void ChunkedQueue::AppendBlock()
{
    // Rounds the present capacity up to a power of two: blocks of 4096 and 8192 make 12288, so the
    // next one gets 16384.
    uint32_t capacity = uint32_t(m_Capacity.load());
    uint32_t size = 1;
    while (size < capacity)
        size <<= 1;
    Block* block = AllocateBlock(size);
    m_Capacity.fetch_add(int32_t(size));
    Block* tail = m_Tail;
    m_Tail = block;
    // Published last: once the reader sees the successor, the writer has
    // finished with the old tail for good.
    tail->next.store(block);
}

bool ChunkedQueue::Push(const void* element, uint32_t size)
{
    for (;;)
    {
        Block* tail = m_Tail;
        uint32_t write = tail->writePosition.load();
        uint32_t read = tail->readPosition.load();
        uint32_t offset = write & (tail->size - 1);
        uint32_t toEnd = tail->size - offset;
        uint32_t freeBytes = tail->size + read - write;
        uint32_t room = toEnd < freeBytes ? toEnd : freeBytes;
        uint32_t allowed = uint32_t(m_ByteLimit) - uint32_t(m_Used.load());
        uint32_t wanted = size < allowed ? size : allowed;
        // Less than size means filler. With 24-byte elements in an unread block of 32768, the
        // write position reaches 32760 and n is 8: those 8 bytes are skipped, the block is full,
        // and the next round stores the element in the appended block.
        uint32_t n = room < wanted ? room : wanted;
        if (n == 0)
            return false;

        if (n == size)
            std::memcpy(tail->data + offset, element, size);
        // Advanced only after the copy, so the reader never counts bytes that are not there yet.
        tail->writePosition.fetch_add(n);
        m_Used.fetch_add(int32_t(n));
        bool full = tail->size + tail->readPosition.load() - tail->writePosition.load() == 0;
        if (full && uint32_t(m_Used.load()) < uint32_t(m_ByteLimit))
            AppendBlock();
        if (n == size)
            return true;
        // Filler before the block's end; the element goes on from the next position.
    }
}

uint32_t ChunkedQueue::ReadableBytes()
{
    Block* head = m_Head;
    if (head == nullptr)
        return 0;
    uint32_t read = head->readPosition.load();
    uint32_t unread = head->writePosition.load() - read;
    uint32_t toEnd = head->size - (read & (head->size - 1));
    return unread < toEnd ? unread : toEnd;
}

const uint8_t* ChunkedQueue::ReadPointer()
{
    return m_Head->data + (m_Head->readPosition.load() & (m_Head->size - 1));
}

void ChunkedQueue::FreeHeadIfDone()
{
    Block* head = m_Head;
    // The successor is read before the positions. The other way round, the writer could add bytes
    // and link a block between the two reads, and the head would be freed with data still unread.
    Block* next = head->next.load();
    if (next == nullptr || head->readPosition.load() != head->writePosition.load())
        return;
    m_Head = next;
    m_Capacity.fetch_sub(int32_t(head->size));
    if (head->ownsData)
        TAVRO_FREE(head->label, head->data);
    delete head;
}

void ChunkedQueue::Consume(uint32_t bytes)
{
    m_Head->readPosition.fetch_add(bytes);
    m_Used.fetch_sub(int32_t(bytes));
    FreeHeadIfDone();
}

bool ChunkedQueue::AdvancePastEmptyHead()
{
    Block* before = m_Head;
    if (before == nullptr)
        return false;
    FreeHeadIfDone();
    return m_Head != before;
}

int ChunkedQueue::GetBlockCount() const
{
    int count = 0;
    for (const Block* block = m_Head; block != nullptr; block = block->next.load())
        ++count;
    return count;
}

void ChunkedQueue::Free()
{
    Block* block = m_Head;
    while (block != nullptr)
    {
        Block* next = block->next.load();
        if (block->ownsData)
            TAVRO_FREE(block->label, block->data);
        delete block;
        block = next;
    }
    m_Head = m_Tail = nullptr;
    m_Capacity.store(0);
    m_Used.store(0);
}
