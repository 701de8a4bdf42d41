/*
 * Decodes numbers, characters, strings and byte runs from a Stream, in the layout that
 * BinaryWriter produces. Ctor has to run first: it sets m_Stream and, for a memory stream,
 * m_Memory, a second view of the same stream that opens a shorter path. Fixed-size reads end in
 * ReadExactly, which either fills the whole request or raises. ReadString and ReadBytes compare
 * their count with the stream's length and position before they allocate, so they need a stream
 * that can report both.
 */
#include "platform/pravik/io/BinaryReader.h"

#include <cstring>

#include "platform/pravik/Cast.h"
#include "platform/pravik/Exception.h"

namespace System::IO
{

namespace
{
const pravik::ClassGetter kReaderInterfaces[] = {&pravik::ClassOf<IDisposable>};

[[noreturn]] void ThrowEndOfStream()
{
    pravik::Throw(pravik::NewException<EndOfStreamException>());
}
} // namespace

PRAVIK_DEFINE_CLASS(BinaryReader, {.nameSpace = "System.IO",
                                   .name = "BinaryReader",
                                   .flags = pravik::kTypePublic | pravik::kTypeSerializable,
                                   .interfaces = kReaderInterfaces});

void BinaryReader::Ctor(Stream* input)
{
    if (!input)
        pravik::ThrowArgumentNull("input");
    m_Stream = input;
    // Null for other kinds of stream; ReadExactly and ReadString test it to choose their path.
    m_Memory = pravik::As<MemoryStream>(input);
}

void BinaryReader::Close()
{
    if (m_Stream)
        m_Stream->Close();
}

void BinaryReader::ReadExactly(void* bytes, size_t count)
{
    if (m_Memory)
    {
        if (m_Memory->ReadNative(bytes, count) != count)
            ThrowEndOfStream();
        return;
    }
    auto* chunk = pravik::Array<uint8_t>::New(static_cast<uint32_t>(count));
    size_t got = 0;
    // Read may return fewer bytes than asked, so each pass continues at got. For a count of 8,
    // reads of 5 and then 3 fill the chunk.
    while (got < count)
    {
        int32_t n = pravik::NotNull(m_Stream)->Read(chunk, static_cast<int32_t>(got),
                                                    static_cast<int32_t>(count - got));
        if (n <= 0)
            ThrowEndOfStream();
        got += static_cast<size_t>(n);
    }
    std::memcpy(bytes, chunk->Data(), count);
}

Decimal BinaryReader::ReadDecimal()
{
    uint32_t words[4];
    ReadExactly(words, sizeof(words));
    return Decimal{words[0], words[1], words[2], words[3]};
}

char16_t BinaryReader::ReadChar()
{
    uint8_t bytes[3];
    bytes[0] = ReadByte();
    // The lead byte alone gives the length: 0x41 is 1, 0xC3 is 2, 0xE2 is 3. Another lead, such as
    // 0xF0, is taken as a single byte.
    size_t length = bytes[0] < 0x80 ? 1 : (bytes[0] & 0xE0) == 0xC0 ? 2 : (bytes[0] & 0xF0) == 0xE0 ? 3 : 1;
    for (size_t i = 1; i < length; ++i)
        bytes[i] = ReadByte();
    std::u16string text = pravik::Utf8ToUtf16(std::string_view(reinterpret_cast<char*>(bytes), length));
    return text.empty() ? u'\uFFFD' : text[0];
}

int32_t BinaryReader::Read7BitEncodedInt()
{
    uint32_t value = 0;
    // Groups of seven bits arrive lowest first: 0xAC 0x02 gives 0x2C + (2 << 7) = 300. A fifth
    // byte with its top bit still set leads to the format error.
    for (int shift = 0; shift < 35; shift += 7)
    {
        uint8_t b = ReadByte();
        value |= static_cast<uint32_t>(b & 0x7F) << shift;
        if ((b & 0x80) == 0)
            return static_cast<int32_t>(value);
    }
    pravik::ThrowFormat("Too many bytes in what should have been a 7 bit encoded Int32.");
}

String* BinaryReader::ReadString()
{
    int32_t length = Read7BitEncodedInt();
    // The fifth group can set bit 31, which turns the count negative.
    if (length < 0)
        pravik::Throw(pravik::NewException<IOException>("Invalid string length."));
    Stream* stream = pravik::NotNull(m_Stream);
    if (length > stream->get_Length() - stream->get_Position())
        ThrowEndOfStream();
    if (length == 0)
        return String::Empty();
    if (m_Memory)
    {
        const char* at = reinterpret_cast<const char*>(m_Memory->m_Buffer->Data()) + m_Memory->m_Position;
        String* text = String::New(at, static_cast<size_t>(length));
        // The text was taken straight from the buffer, so the position has to be advanced here or
        // the next read would see the same bytes.
        m_Memory->m_Position += length;
        return text;
    }
    std::string utf8(static_cast<size_t>(length), '\0');
    ReadExactly(utf8.data(), utf8.size());
    return String::New(utf8);
}

pravik::Array<uint8_t>* BinaryReader::ReadBytes(int32_t count)
{
    if (count < 0)
        pravik::ThrowArgumentOutOfRange("count");
    Stream* stream = pravik::NotNull(m_Stream);
    int64_t left = stream->get_Length() - stream->get_Position();
    // A position past the end makes left negative, which counts as 0 and gives an empty array.
    int32_t n = left < count ? static_cast<int32_t>(left > 0 ? left : 0) : count;
    auto* bytes = pravik::Array<uint8_t>::New(static_cast<uint32_t>(n));
    if (n > 0)
        ReadExactly(bytes->Data(), static_cast<size_t>(n));
    return bytes;
}

} // namespace System::IO
