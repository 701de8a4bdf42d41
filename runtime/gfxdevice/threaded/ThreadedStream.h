#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "runtime/foundation/threads/CommandStreamBuffer.h"
#include "runtime/gfxdevice/threaded/GfxCommands.h"

// The units of the render-thread stream, shared by the writer (the client) and
// the reader (the worker): each side must reserve exactly the same units in
// the same order, so both go through these few functions. A unit's size is
// rounded up to 4 bytes; an aligned unit starts at a multiple of 8; a unit
// never straddles the end of a ring (the buffer moves it to offset 0 on both
// sides alike).
namespace gfxstream
{
constexpr uint32_t kPieceSize = 4096;

constexpr uint32_t UnitSize(uint64_t size)
{
    return uint32_t((size + 3) & ~uint64_t(3));
}

// ---- writer

// Every unit goes through Reserve or Take, and most through the typed Write or
// Read over them, several times a draw: they are always in line, as a call
// would cost more than the unit's own work.
[[gnu::always_inline]] inline void* Reserve(CommandStreamBuffer& stream, uint64_t size, bool aligned)
{
    return stream.GetWriteDataPointer(UnitSize(size), aligned ? 8 : 1);
}

template <class T>
[[gnu::always_inline]] inline void Write(CommandStreamBuffer& stream, const T& value, bool aligned = false)
{
    static_assert(std::is_trivially_copyable_v<T>, "stream units are plain bytes");
    std::memcpy(Reserve(stream, sizeof(T), aligned), &value, sizeof(T));
}

template <class T> void WriteAligned(CommandStreamBuffer& stream, const T& value)
{
    Write(stream, value, true);
}

inline void WriteId(CommandStreamBuffer& stream, GfxCommand id)
{
    Write<uint32_t>(stream, uint32_t(id));
}

// A boolean as the caller's 32-bit value.
inline void WriteFlag(CommandStreamBuffer& stream, uint32_t value)
{
    Write<uint32_t>(stream, value);
}

inline void WriteInline(CommandStreamBuffer& stream, const void* data, uint64_t size)
{
    void* target = Reserve(stream, size, false);
    if (size > 0)
        std::memcpy(target, data, size_t(size));
}

// A length unit, then pieces of 4096 bytes each followed by a marker, the
// writer publishing after every piece and at the end.
inline void WriteChunked(CommandStreamBuffer& stream, const void* data, uint64_t size)
{
    stream.WriteStreamingData(data, uint32_t(size), 4, kPieceSize);
}

// A text as n = length + 1 and the bytes with their terminating zero.
inline void WriteString(CommandStreamBuffer& stream, const char* text)
{
    const char* value = text != nullptr ? text : "";
    uint32_t count = uint32_t(std::strlen(value) + 1);
    Write<uint32_t>(stream, count);
    WriteInline(stream, value, count);
}

// Bulk data: the caller's address when byPointer, chunked when it is larger
// than half the ring and no list is being recorded, else inline after a
// publication; published at the end in every case.
inline void WritePayload(CommandStreamBuffer& stream, const void* data, uint64_t size, bool byPointer,
                         bool recording)
{
    if (byPointer)
        WriteAligned<const void*>(stream, data);
    else if (size > stream.GetMaxNonStreamedSize() && !recording)
        WriteChunked(stream, data, size);
    else
    {
        stream.PublishWritePosition();
        WriteInline(stream, data, size);
    }
    stream.PublishWritePosition();
}

// ---- reader

[[gnu::always_inline]] inline const void* Take(CommandStreamBuffer& stream, uint64_t size, bool aligned)
{
    return stream.GetReadDataPointer(UnitSize(size), aligned ? 8 : 1);
}

template <class T> [[gnu::always_inline]] inline T Read(CommandStreamBuffer& stream, bool aligned = false)
{
    static_assert(std::is_trivially_copyable_v<T>, "stream units are plain bytes");
    T value;
    std::memcpy(&value, Take(stream, sizeof(T), aligned), sizeof(T));
    return value;
}

template <class T> T ReadAligned(CommandStreamBuffer& stream)
{
    return Read<T>(stream, true);
}

inline void ReadChunked(CommandStreamBuffer& stream, void* destination, uint64_t size)
{
    stream.ReadStreamingData(destination, uint32_t(size), 4, kPieceSize);
}

// The text of a string unit pair, in place.
inline const char* ReadString(CommandStreamBuffer& stream)
{
    uint32_t count = Read<uint32_t>(stream);
    return static_cast<const char*>(Take(stream, count, false));
}
} // namespace gfxstream
