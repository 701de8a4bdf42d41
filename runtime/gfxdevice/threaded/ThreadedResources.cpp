/*
 * Converts the client's wrapper objects to the real device objects they hold, and makes and frees
 * wrappers; the real objects are left alone.
 */
#include "runtime/gfxdevice/threaded/ThreadedResources.h"

#include "runtime/foundation/memory/MemoryManager.h"

ThreadedBuffer* AsThreadedBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return nullptr;
    // ThreadedBuffer is a second base of both wrapper classes, so the cast has to pass through the
    // exact class for the address to be adjusted.
    if (buffer->GetKind() == GfxBuffer::kKindVertex)
        return static_cast<ThreadedVertexBuffer*>(static_cast<VertexBuffer*>(buffer));
    return static_cast<ThreadedIndexBuffer*>(static_cast<IndexBuffer*>(buffer));
}

GfxBuffer* RealBuffer(GfxBuffer* buffer)
{
    ThreadedBuffer* threaded = AsThreadedBuffer(buffer);
    return threaded != nullptr ? threaded->real : nullptr;
}

VertexBuffer* RealVertexBuffer(VertexBuffer* buffer)
{
    return static_cast<VertexBuffer*>(RealBuffer(buffer));
}

IndexBuffer* RealIndexBuffer(IndexBuffer* buffer)
{
    return static_cast<IndexBuffer*>(RealBuffer(buffer));
}

void DestroyThreadedBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    // The staging block of a write still open goes first, as the wrapper holds its address.
    if (ThreadedBuffer* threaded = AsThreadedBuffer(buffer); threaded->staging != nullptr)
        TAVRO_FREE(kMemGfxThread, threaded->staging);
    if (buffer->GetKind() == GfxBuffer::kKindVertex)
        TavroDelete(static_cast<ThreadedVertexBuffer*>(static_cast<VertexBuffer*>(buffer)), kMemGfxThread);
    else
        TavroDelete(static_cast<ThreadedIndexBuffer*>(static_cast<IndexBuffer*>(buffer)), kMemGfxThread);
}

VertexDeclaration* ThreadedVertexDeclarationCache::CreateDeclaration(const VertexChannelsLayout&)
{
    // The layout plays no part here: the wrapper starts with a null real declaration and created
    // false.
    return TavroNew<ThreadedVertexDeclaration>(kMemGfxThread);
}

void ThreadedVertexDeclarationCache::DestroyDeclaration(VertexDeclaration* declaration)
{
    TavroDelete(static_cast<ThreadedVertexDeclaration*>(declaration), kMemGfxThread);
}
