/*
 * Maintains the intrusive doubly linked list of a device's buffers. Link, Unlink and the buffer
 * destructor keep head, neighbours and count in step, so a destroyed buffer leaves no dangling
 * link.
 */
#include "runtime/gfxdevice/GfxBuffer.h"

GfxBuffer::~GfxBuffer()
{
    GfxBufferList::Unlink(this);
}

void GfxBufferList::Link(GfxBuffer* buffer)
{
    // Unlinking also nulls both links, which the new head needs: its m_ListPrev has to be null for
    // a later Unlink to move m_First.
    Unlink(buffer);
    buffer->m_ListNext = m_First;
    if (m_First != nullptr)
        m_First->m_ListPrev = buffer;
    m_First = buffer;
    buffer->m_List = this;
    ++m_Count;
}

void GfxBufferList::Unlink(GfxBuffer* buffer)
{
    GfxBufferList* list = buffer->m_List;
    if (list == nullptr)
        return;
    if (buffer->m_ListPrev != nullptr)
        buffer->m_ListPrev->m_ListNext = buffer->m_ListNext;
    else
        list->m_First = buffer->m_ListNext;
    if (buffer->m_ListNext != nullptr)
        buffer->m_ListNext->m_ListPrev = buffer->m_ListPrev;
    buffer->m_ListNext = buffer->m_ListPrev = nullptr;
    buffer->m_List = nullptr;
    --list->m_Count;
}

void GfxBufferList::Clear()
{
    GfxBuffer* buffer = m_First;
    while (buffer != nullptr)
    {
        GfxBuffer* next = buffer->m_ListNext;
        buffer->m_ListNext = buffer->m_ListPrev = nullptr;
        buffer->m_List = nullptr;
        buffer = next;
    }
    m_First = nullptr;
    m_Count = 0;
}
