#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

// The GI kit's support library: the identifier of every piece of GI data, the
// allocator every kit block comes from, and the stream the kit reads its data
// through. Standard types only; the engine plugs in its allocator and streams.
namespace Geo
{
// 16 bytes; ordered by the first word, then the second, unsigned.
struct GeoGuid
{
    uint64_t A = 0;
    uint64_t B = 0;

    bool operator==(const GeoGuid& other) const { return A == other.A && B == other.B; }
    bool operator!=(const GeoGuid& other) const { return !(*this == other); }
    bool operator<(const GeoGuid& other) const { return A != other.A ? A < other.A : B < other.B; }
    static GeoGuid Invalid() { return GeoGuid{~0ull, ~0ull}; }
};

// Where every kit allocation goes. The label names the allocation for the
// installer's bookkeeping; alignment is a power of two.
class MemoryAllocator
{
public:
    virtual ~MemoryAllocator() = default;
    virtual void* Allocate(size_t size, size_t alignment, const char* label) = 0;
    virtual void Free(void* memory) = 0;
};

// The C library's aligned allocation; what the kit uses until another allocator
// is installed.
class AnsiAllocator : public MemoryAllocator
{
public:
    void* Allocate(size_t size, size_t alignment, const char* label) override;
    void Free(void* memory) override;
};

// Null restores the kit's own AnsiAllocator.
void SetMemoryAllocator(MemoryAllocator* allocator);
MemoryAllocator& GetMemoryAllocator();

void* GeoAlloc(size_t size, size_t alignment, const char* label);
void GeoFree(void* memory);

template <class T, class... Args> T* GeoNew(const char* label, Args&&... args)
{
    void* memory = GeoAlloc(sizeof(T), alignof(T) < 16 ? 16 : alignof(T), label);
    return memory ? new (memory) T(static_cast<Args&&>(args)...) : nullptr;
}
template <class T> void GeoDelete(T* object)
{
    if (object)
    {
        object->~T();
        GeoFree(object);
    }
}

// A byte stream the kit reads and writes in whole elements. A failed read or
// write clears the good flag; the kit's readers ask it after reading.
class IGeoStream
{
public:
    virtual ~IGeoStream() = default;
    // Both return the number of whole elements transferred.
    virtual size_t Write(const void* source, size_t elementSize, size_t count) = 0;
    virtual size_t Read(void* destination, size_t elementSize, size_t count) = 0;
    virtual uint64_t GetPosition() const = 0;
    virtual bool SetPosition(uint64_t position) = 0;
    virtual bool IsEof() const = 0;
    virtual bool IsOk() const = 0;
};

// True when the stream holds at least byteCount more bytes after its position;
// the position is left where it was. Readers ask before they allocate a size
// read from the data, so a corrupt length never allocates past the data's end.
bool StreamHasBytes(IGeoStream& stream, uint64_t byteCount);
} // namespace Geo
