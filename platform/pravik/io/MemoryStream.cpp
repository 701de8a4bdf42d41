/*
 * Keeps a byte stream in one managed array, where m_Length ends the valid bytes and m_Position is
 * the next byte to read or write. The constructors set m_Open, which reads, writes and seeks test
 * before they touch anything else. The writers here make room with EnsureCapacity, zero any gap
 * between length and position, copy, then move both marks. The position may lie past the length,
 * but the length stays within the array. The base class builds its single-byte calls and CopyTo on
 * the virtual Read and Write alone.
 */
#include "platform/pravik/io/MemoryStream.h"

#include <algorithm>
#include <cstring>

#include "platform/pravik/Exception.h"

namespace System::IO
{

namespace
{
using pravik::kMethodPublic;
constexpr uint16_t kVirtual = kMethodPublic | pravik::kMethodVirtual;
// These numbers repeat the enumerators of SeekOrigin in the header, so a change there has to be
// made here too.
const pravik::EnumValue kSeekOriginNames[] = {{"Begin", 0}, {"Current", 1}, {"End", 2}};
const pravik::ClassGetter kStreamInterfaces[] = {&pravik::ClassOf<IDisposable>};
pravik::MethodInfo kStreamMethods[] = {
    PRAVIK_METHOD(Stream, Read, kVirtual | pravik::kMethodAbstract),
    PRAVIK_METHOD(Stream, Write, kVirtual | pravik::kMethodAbstract),
    PRAVIK_METHOD(Stream, ReadByte, kVirtual),
    PRAVIK_METHOD(Stream, WriteByte, kVirtual),
    PRAVIK_METHOD(Stream, Close, kVirtual),
    PRAVIK_METHOD(Stream, Dispose, kMethodPublic),
};
pravik::MethodInfo kMemoryStreamMethods[] = {
    PRAVIK_CTOR(MemoryStream, kMethodPublic),
    PRAVIK_METHOD(MemoryStream, Read, kVirtual),
    PRAVIK_METHOD(MemoryStream, Write, kVirtual),
    PRAVIK_METHOD(MemoryStream, ToArray, kVirtual),
    PRAVIK_METHOD(MemoryStream, get_Length, kVirtual | pravik::kMethodSpecialName),
};
} // namespace

PRAVIK_DEFINE_ENUM(SeekOrigin, {.nameSpace = "System.IO",
                                .name = "SeekOrigin",
                                .enumBase = &pravik::ClassOf<int32_t>,
                                .enumValues = kSeekOriginNames});
PRAVIK_DEFINE_CLASS(Stream, {.nameSpace = "System.IO",
                             .name = "Stream",
                             .flags = pravik::kTypePublic | pravik::kTypeAbstract | pravik::kTypeSerializable,
                             .interfaces = kStreamInterfaces,
                             .methods = kStreamMethods});
PRAVIK_DEFINE_CLASS(MemoryStream, {.nameSpace = "System.IO",
                                   .name = "MemoryStream",
                                   .flags = pravik::kTypePublic | pravik::kTypeSerializable,
                                   .methods = kMemoryStreamMethods});

// Goes through the virtual Read with a one-element array, so a derived stream that only supplies
// Read works. Each call allocates, which is why MemoryStream overrides it.
int32_t Stream::ReadByte()
{
    auto* one = pravik::Array<uint8_t>::New(1);
    return Read(one, 0, 1) == 0 ? -1 : one->Data()[0];
}

void Stream::WriteByte(uint8_t value)
{
    Write(pravik::Array<uint8_t>::New({value}), 0, 1);
}

void Stream::CopyTo(Stream* destination)
{
    if (!destination)
        pravik::ThrowArgumentNull("destination");
    auto* chunk = pravik::Array<uint8_t>::New(81920);
    // Read may return fewer bytes than asked, so only n are passed on. From a MemoryStream with
    // 200000 bytes left the rounds are 81920, 81920, 36160 and then 0, which ends the loop.
    for (int32_t n; (n = Read(chunk, 0, 81920)) > 0;)
        destination->Write(chunk, 0, n);
}

void MemoryStream::Ctor(int32_t capacity)
{
    if (capacity < 0)
        pravik::ThrowArgumentOutOfRange("capacity");
    Ctor();
    // A capacity of 0 leaves m_Buffer null, as the plain constructor does; the first write that
    // needs room then allocates it.
    if (capacity > 0)
        m_Buffer = pravik::Array<uint8_t>::New(static_cast<uint32_t>(capacity));
}

void MemoryStream::Ctor(pravik::Array<uint8_t>* buffer)
{
    Ctor(buffer, true);
}

void MemoryStream::Ctor(pravik::Array<uint8_t>* buffer, bool writable)
{
    if (!buffer)
        pravik::ThrowArgumentNull("buffer");
    // The caller's array is used itself, not copied, so writes to the stream show in it. The whole
    // array counts as content from the start, and with m_Expandable false a write past its end
    // throws.
    m_Buffer = buffer;
    m_Length = static_cast<int32_t>(buffer->Length());
    m_Writable = writable;
    m_Expandable = false;
    m_Open = true;
}

void MemoryStream::CheckOpen() const
{
    if (!m_Open)
        pravik::ThrowObjectDisposed("MemoryStream");
}

void MemoryStream::CheckWritable() const
{
    CheckOpen();
    if (!m_Writable)
        pravik::ThrowNotSupported("Stream does not support writing.");
}

void MemoryStream::EnsureCapacity(int64_t needed)
{
    // A null m_Buffer counts as capacity 0, so a request for 0 bytes returns here and leaves it
    // null.
    if (needed <= get_Capacity())
        return;
    if (!m_Expandable)
        pravik::ThrowNotSupported("Memory stream is not expandable.");
    if (needed > 0x7FFFFFC7)
        pravik::Throw(pravik::NewException<IO::IOException>("Stream was too long."));
    // Doubling from at least 256 keeps the number of copies low for many small appends. With
    // capacity 256 and 1000 needed it goes 512, then 1024. The sum is 64-bit because doubling can
    // pass the int32 range.
    int64_t capacity = get_Capacity() < 256 ? 256 : get_Capacity();
    while (capacity < needed)
        capacity *= 2;
    // Doubling 0x40000000 gives 0x80000000, over the limit. Cutting it back still covers the
    // request, since needed was checked against the same limit above.
    if (capacity > 0x7FFFFFC7)
        capacity = 0x7FFFFFC7;
    auto* bigger = pravik::Array<uint8_t>::New(static_cast<uint32_t>(capacity));
    // Only the valid bytes move over; what lies beyond m_Length has no set content, which is why
    // the writers zero a gap themselves.
    if (m_Length)
        std::memcpy(bigger->Data(), m_Buffer->Data(), static_cast<size_t>(m_Length));
    // An array handed out earlier by GetBuffer is no longer the stream's storage after this.
    m_Buffer = bigger;
}

int32_t MemoryStream::Read(pravik::Array<uint8_t>* buffer, int32_t offset, int32_t count)
{
    CheckOpen();
    if (!buffer)
        pravik::ThrowArgumentNull("buffer");
    if (offset < 0)
        pravik::ThrowArgumentOutOfRange("offset");
    if (count < 0)
        pravik::ThrowArgumentOutOfRange("count");
    // Added as 64-bit so that a large offset plus a large count cannot wrap round and pass the
    // check.
    if (static_cast<int64_t>(offset) + count > buffer->Length())
    {
        pravik::ThrowArgument("Offset and length were out of bounds for the array.");
    }
    int32_t available = m_Length - m_Position;
    // After a seek past the end available is negative: length 10 and position 15 give -5, so n is
    // 0 and the position stays at 15.
    int32_t n = available < count ? (available > 0 ? available : 0) : count;
    if (n > 0)
        std::memcpy(buffer->Data() + offset, m_Buffer->Data() + m_Position, static_cast<size_t>(n));
    m_Position += n;
    return n;
}

void MemoryStream::Write(pravik::Array<uint8_t>* buffer, int32_t offset, int32_t count)
{
    CheckWritable();
    if (!buffer)
        pravik::ThrowArgumentNull("buffer");
    if (offset < 0)
        pravik::ThrowArgumentOutOfRange("offset");
    if (count < 0)
        pravik::ThrowArgumentOutOfRange("count");
    if (static_cast<int64_t>(offset) + count > buffer->Length())
    {
        pravik::ThrowArgument("Offset and length were out of bounds for the array.");
    }
    // With a count of 0 past the end this still extends the stream: length 10 and position 15 give
    // a length of 15 with five zeros added.
    int64_t end = static_cast<int64_t>(m_Position) + count;
    EnsureCapacity(end);
    // Writing past the end after a seek leaves zeros in the gap.
    if (m_Position > m_Length)
        std::memset(m_Buffer->Data() + m_Length, 0, static_cast<size_t>(m_Position - m_Length));
    // The source may be the stream's own array, from GetBuffer or the constructor, so the ranges
    // can overlap and memcpy would not do. The count test also keeps a null m_Buffer from being
    // used.
    if (count)
        std::memmove(m_Buffer->Data() + m_Position, buffer->Data() + offset, static_cast<size_t>(count));
    m_Position = static_cast<int32_t>(end);
    if (m_Position > m_Length)
        m_Length = m_Position;
}

void MemoryStream::WriteNativeGrowing(const void* bytes, size_t count)
{
    CheckWritable();
    int64_t end = static_cast<int64_t>(m_Position) + static_cast<int64_t>(count);
    EnsureCapacity(end);
    if (m_Position > m_Length)
        std::memset(m_Buffer->Data() + m_Length, 0, static_cast<size_t>(m_Position - m_Length));
    // Unlike Write, this uses memcpy, so bytes must not overlap the place being written.
    if (count)
        std::memcpy(m_Buffer->Data() + m_Position, bytes, count);
    m_Position = static_cast<int32_t>(end);
    if (m_Position > m_Length)
        m_Length = m_Position;
}

size_t MemoryStream::ReadNative(void* bytes, size_t count)
{
    CheckOpen();
    int64_t available = static_cast<int64_t>(m_Length) - m_Position;
    size_t n = available <= 0 ? 0 : std::min(count, static_cast<size_t>(available));
    if (n)
        std::memcpy(bytes, m_Buffer->Data() + m_Position, n);
    m_Position += static_cast<int32_t>(n);
    return n;
}

int32_t MemoryStream::ReadByte()
{
    CheckOpen();
    if (m_Position >= m_Length)
        return -1;
    return m_Buffer->Data()[m_Position++];
}

void MemoryStream::WriteByte(uint8_t value)
{
    CheckWritable();
    EnsureCapacity(static_cast<int64_t>(m_Position) + 1);
    if (m_Position > m_Length)
        std::memset(m_Buffer->Data() + m_Length, 0, static_cast<size_t>(m_Position - m_Length));
    m_Buffer->Data()[m_Position++] = value;
    if (m_Position > m_Length)
        m_Length = m_Position;
}

// Moves only the position, and may put it past the end; the array grows at the next write. An
// origin other than Begin or Current counts from the end, so End with -4 on a length of 10 gives
// 6.
int64_t MemoryStream::Seek(int64_t offset, SeekOrigin origin)
{
    CheckOpen();
    int64_t base = origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::Current ? m_Position : m_Length;
    int64_t target = base + offset;
    if (target < 0)
        pravik::Throw(pravik::NewException<IO::IOException>(
            "An attempt was made to move the position before the beginning of the stream."));
    if (target > 0x7FFFFFC7)
        pravik::ThrowArgumentOutOfRange("offset");
    m_Position = static_cast<int32_t>(target);
    return m_Position;
}

int64_t MemoryStream::get_Length()
{
    CheckOpen();
    return m_Length;
}

int64_t MemoryStream::get_Position()
{
    CheckOpen();
    return m_Position;
}

void MemoryStream::set_Position(int64_t value)
{
    CheckOpen();
    if (value < 0 || value > 0x7FFFFFC7)
        pravik::ThrowArgumentOutOfRange("value");
    m_Position = static_cast<int32_t>(value);
}

void MemoryStream::SetLength(int64_t value)
{
    CheckWritable();
    if (value < 0 || value > 0x7FFFFFC7)
        pravik::ThrowArgumentOutOfRange("value");
    EnsureCapacity(value);
    // A length cut earlier leaves its old bytes in the array, so growing again has to clear them
    // or they would reappear.
    if (value > m_Length)
        std::memset(m_Buffer->Data() + m_Length, 0, static_cast<size_t>(value - m_Length));
    m_Length = static_cast<int32_t>(value);
    if (m_Position > m_Length)
        m_Position = m_Length;
}

// Makes a copy, so later writes don't show in it. It has no open check: Close only clears m_Open,
// and the bytes can still be fetched afterwards.
pravik::Array<uint8_t>* MemoryStream::ToArray()
{
    auto* out = pravik::Array<uint8_t>::New(static_cast<uint32_t>(m_Length));
    if (m_Length)
        std::memcpy(out->Data(), m_Buffer->Data(), static_cast<size_t>(m_Length));
    return out;
}

pravik::Array<uint8_t>* MemoryStream::GetBuffer()
{
    // The empty array is stored as well as returned, so that repeated calls give the same one
    // until the stream grows.
    if (!m_Buffer)
        m_Buffer = pravik::Array<uint8_t>::New(0);
    return m_Buffer;
}

} // namespace System::IO
