/*
 * Encodes values as bytes and passes them to a Stream, in the layout that BinaryReader decodes.
 * The Write overloads for numbers, characters and strings end in WriteBytes, which picks between
 * the memory stream's native write and a temporary array for other streams. Ctor sets both stream
 * pointers and has to come before any write. Nothing is buffered here, so bytes reach the stream
 * in call order.
 */
#include "platform/pravik/io/BinaryWriter.h"

#include <cstring>

#include "platform/pravik/Cast.h"

namespace System::IO
{

namespace
{
const pravik::ClassGetter kWriterInterfaces[] = {&pravik::ClassOf<IDisposable>};
} // namespace

PRAVIK_DEFINE_CLASS(BinaryWriter, {.nameSpace = "System.IO",
                                   .name = "BinaryWriter",
                                   .flags = pravik::kTypePublic | pravik::kTypeSerializable,
                                   .interfaces = kWriterInterfaces});

void BinaryWriter::Ctor(Stream* output)
{
    if (!output)
        pravik::ThrowArgumentNull("output");
    m_Stream = output;
    m_Memory = pravik::As<MemoryStream>(output);
}

void BinaryWriter::Close()
{
    if (m_Stream)
        m_Stream->Close();
}

void BinaryWriter::WriteBytes(const void* bytes, size_t count)
{
    if (m_Memory)
    {
        m_Memory->WriteNative(bytes, count);
        return;
    }
    // Stream::Write takes a managed array, so the native bytes are copied into one first.
    auto* chunk = pravik::Array<uint8_t>::New(static_cast<uint32_t>(count));
    std::memcpy(chunk->Data(), bytes, count);
    pravik::NotNull(m_Stream)->Write(chunk, 0, static_cast<int32_t>(count));
}

void BinaryWriter::Write(Decimal value)
{
    // BinaryReader::ReadDecimal takes the four words back in this same order.
    const uint32_t words[4] = {value.lo, value.mid, value.hi, value.flags};
    WriteBytes(words, sizeof(words));
}

void BinaryWriter::Write(char16_t value)
{
    std::string utf8 = pravik::Utf16ToUtf8(std::u16string_view(&value, 1));
    WriteBytes(utf8.data(), utf8.size());
}

void BinaryWriter::Write7BitEncodedInt(int32_t value)
{
    // Unsigned, so that the shift below brings in zeros and the loop ends for negative values too;
    // -1 takes the full five bytes.
    auto v = static_cast<uint32_t>(value);
    uint8_t bytes[5];
    size_t n = 0;
    while (v >= 0x80)
    {
        // The cast keeps the low seven bits and the added top bit says that more follow: 300
        // becomes 0xAC, then 0x02.
        bytes[n++] = static_cast<uint8_t>(v | 0x80);
        v >>= 7;
    }
    bytes[n++] = static_cast<uint8_t>(v);
    WriteBytes(bytes, n);
}

void BinaryWriter::Write(String* value)
{
    if (!value)
        pravik::ThrowArgumentNull("value");
    // Short ASCII text, the usual tag or value, goes without a heap copy,
    // its byte count (one or two bytes) and its characters in one write.
    constexpr int32_t kShort = 256;
    if (value->Length() <= kShort)
    {
        uint8_t bytes[2 + kShort];
        const int32_t n = value->Length();
        size_t at = 0;
        // Same encoding as Write7BitEncodedInt, cut down to two bytes, which is enough up to 256:
        // a length of 200 gives 0xC8 0x01. The length equals the byte count only while the text is
        // ASCII.
        if (n >= 0x80)
            bytes[at++] = static_cast<uint8_t>(n | 0x80);
        bytes[at++] = static_cast<uint8_t>(n >= 0x80 ? n >> 7 : n);
        const char16_t* chars = value->Chars();
        bool plain = true;
        for (int32_t i = 0; i < n && plain; ++i)
        {
            plain = chars[i] < 0x80;
            bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(chars[i]);
        }
        // A character of 0x80 or above leaves plain false. Nothing has been written at that point,
        // so the general path below can start afresh with the real UTF-8 size.
        if (plain)
        {
            WriteBytes(bytes, at + static_cast<size_t>(n));
            return;
        }
    }
    std::string utf8 = value->ToUtf8();
    Write7BitEncodedInt(static_cast<int32_t>(utf8.size()));
    WriteBytes(utf8.data(), utf8.size());
}

void BinaryWriter::Write(pravik::Array<uint8_t>* buffer)
{
    if (!buffer)
        pravik::ThrowArgumentNull("buffer");
    Write(buffer, 0, buffer->get_Length());
}

void BinaryWriter::Write(pravik::Array<uint8_t>* buffer, int32_t index, int32_t count)
{
    if (!buffer)
        pravik::ThrowArgumentNull("buffer");
    if (m_Memory)
    {
        // The native write gets a bare pointer, so the range is checked here. The sum is taken in
        // 64 bits because index + count could overflow an int32_t.
        if (index < 0 || count < 0 || static_cast<int64_t>(index) + count > buffer->get_Length())
            pravik::ThrowArgument("Offset and length were out of bounds for the array.");
        m_Memory->WriteNative(buffer->Data() + index, static_cast<size_t>(count));
        return;
    }
    pravik::NotNull(m_Stream)->Write(buffer, index, count);
}

} // namespace System::IO
