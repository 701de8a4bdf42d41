#pragma once
// System.IO.BinaryWriter: little-endian numbers, UTF-8 characters and
// strings with a 7-bit variable-length byte count, over any stream.
#include "platform/pravik/Cast.h"
#include "platform/pravik/Decimal.h"
#include "platform/pravik/io/MemoryStream.h"

namespace System::IO
{

class BinaryWriter final : public pravik::Object, public IDisposable
{
    PRAVIK_OBJECT(BinaryWriter, pravik::Object)
public:
    // A null stream raises ArgumentNullException.
    void Ctor(Stream* output);

    Stream* get_BaseStream() { return m_Stream; }
    int64_t Seek(int32_t offset, SeekOrigin origin)
    {
        return pravik::NotNull(m_Stream)->Seek(offset, origin);
    }
    void Flush() { pravik::NotNull(m_Stream)->Flush(); }
    void Close();
    void Dispose() override { Close(); }

    void Write(bool value) { WriteRaw(static_cast<uint8_t>(value ? 1 : 0)); }
    void Write(uint8_t value) { WriteRaw(value); }
    void Write(int8_t value) { WriteRaw(value); }
    void Write(int16_t value) { WriteRaw(value); }
    void Write(uint16_t value) { WriteRaw(value); }
    void Write(int32_t value) { WriteRaw(value); }
    void Write(uint32_t value) { WriteRaw(value); }
    void Write(int64_t value) { WriteRaw(value); }
    void Write(uint64_t value) { WriteRaw(value); }
    void Write(float value) { WriteRaw(value); }
    void Write(double value) { WriteRaw(value); }
    void Write(Decimal value);
    // The character's UTF-8 bytes (a lone surrogate as U+FFFD).
    void Write(char16_t value);
    // Byte count as a 7-bit variable-length number, then the UTF-8 bytes. A
    // null string raises ArgumentNullException.
    void Write(String* value);
    // The bytes as they are (a null array raises ArgumentNullException).
    void Write(pravik::Array<uint8_t>* buffer);
    void Write(pravik::Array<uint8_t>* buffer, int32_t index, int32_t count);
    void Write7BitEncodedInt(int32_t value);

    Stream* m_Stream;
    // The memory stream behind m_Stream, when it is one: numbers go to its
    // buffer without a temporary array each.
    MemoryStream* m_Memory;

private:
    template <typename T> void WriteRaw(T value) { WriteBytes(&value, sizeof(T)); }
    void WriteBytes(const void* bytes, size_t count);
};

} // namespace System::IO
