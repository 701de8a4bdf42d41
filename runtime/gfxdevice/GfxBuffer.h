#pragma once

#include <cstdint>

class GfxBufferList;

// Base of the device's vertex and index buffers. Their contents go through the
// device only (UpdateBuffer, BeginBufferWrite / EndBufferWrite, DrawBuffers);
// each device derives its own buffer classes. Created empty (size 0) by the
// device, freed by DeleteBuffer; the creator owns the buffer.
class GfxBuffer
{
public:
    enum Kind : int32_t
    {
        kKindVertex = 0,
        kKindIndex = 1,
    };

    explicit GfxBuffer(Kind kind) : m_Kind(kind) {}
    virtual ~GfxBuffer();
    GfxBuffer(const GfxBuffer&) = delete;
    GfxBuffer& operator=(const GfxBuffer&) = delete;

    // A buffer with several backing stores replaces the current one with a
    // fresh store of the same size; the others do nothing.
    virtual void ResetStorage() {}

    Kind GetKind() const { return Kind(m_Kind); }
    // 0 static, 1 dynamic, 2 streamed, 3 and above device-defined.
    int32_t GetUsageMode() const { return m_UsageMode; }
    int32_t GetTag() const { return m_Tag; }
    // Bytes of the current storage.
    int32_t GetSize() const { return m_Size; }

    // For the devices' UpdateBuffer.
    void SetStorage(int32_t usageMode, int32_t tag, int32_t size)
    {
        m_UsageMode = usageMode;
        m_Tag = tag;
        m_Size = size;
    }

    GfxBufferList* GetList() const { return m_List; }
    GfxBuffer* GetNextInList() const { return m_ListNext; }

private:
    friend class GfxBufferList;

    GfxBuffer* m_ListNext = nullptr;
    GfxBuffer* m_ListPrev = nullptr;
    GfxBufferList* m_List = nullptr;
    int32_t m_Kind;
    int32_t m_UsageMode = 0;
    int32_t m_Tag = 0;
    int32_t m_Size = 0;
};

class VertexBuffer : public GfxBuffer
{
public:
    VertexBuffer() : GfxBuffer(kKindVertex) {}
};

class IndexBuffer : public GfxBuffer
{
public:
    IndexBuffer() : GfxBuffer(kKindIndex) {}
};

// The device's record of every buffer of one kind it created: links inside the
// buffers, so joining and leaving never allocate. The list owns nothing.
class GfxBufferList
{
public:
    GfxBufferList() = default;
    ~GfxBufferList() { Clear(); }
    GfxBufferList(const GfxBufferList&) = delete;
    GfxBufferList& operator=(const GfxBufferList&) = delete;

    // Moves the buffer here from whatever list held it.
    void Link(GfxBuffer* buffer);
    static void Unlink(GfxBuffer* buffer);
    // Forgets every buffer (their links are cleared; nothing is deleted).
    void Clear();

    GfxBuffer* First() const { return m_First; }
    int Count() const { return m_Count; }

private:
    GfxBuffer* m_First = nullptr;
    int m_Count = 0;
};
