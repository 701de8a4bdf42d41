#pragma once
// System.IO.BinaryReader: the counterpart of BinaryWriter. A read that runs
// past the end of the stream raises EndOfStreamException.
#include "platform/pravik/Cast.h"
#include "platform/pravik/Decimal.h"
#include "platform/pravik/io/MemoryStream.h"

namespace System::IO
{

class BinaryReader final : public pravik::Object, public IDisposable
{
    PRAVIK_OBJECT(BinaryReader, pravik::Object)
public:
    // A null stream raises ArgumentNullException.
    void Ctor(Stream* input);

    Stream* get_BaseStream() { return m_Stream; }
    void Close();
    void Dispose() override { Close(); }

    bool ReadBoolean() { return ReadRaw<uint8_t>() != 0; }
    uint8_t ReadByte() { return ReadRaw<uint8_t>(); }
    int8_t ReadSByte() { return ReadRaw<int8_t>(); }
    int16_t ReadInt16() { return ReadRaw<int16_t>(); }
    uint16_t ReadUInt16() { return ReadRaw<uint16_t>(); }
    int32_t ReadInt32() { return ReadRaw<int32_t>(); }
    uint32_t ReadUInt32() { return ReadRaw<uint32_t>(); }
    int64_t ReadInt64() { return ReadRaw<int64_t>(); }
    uint64_t ReadUInt64() { return ReadRaw<uint64_t>(); }
    float ReadSingle() { return ReadRaw<float>(); }
    double ReadDouble() { return ReadRaw<double>(); }
    Decimal ReadDecimal();
    // One UTF-8 character (1 to 3 bytes; a malformed one reads as U+FFFD).
    char16_t ReadChar();
    // A count longer than the bytes left raises EndOfStreamException before
    // anything is allocated.
    String* ReadString();
    // At most `count` bytes: fewer at the end of the stream (a negative
    // count raises ArgumentOutOfRangeException).
    pravik::Array<uint8_t>* ReadBytes(int32_t count);
    int32_t Read7BitEncodedInt();

    Stream* m_Stream;
    MemoryStream* m_Memory; // see BinaryWriter

private:
    template <typename T> T ReadRaw()
    {
        T value;
        ReadExactly(&value, sizeof(T));
        return value;
    }
    void ReadExactly(void* bytes, size_t count);
};

} // namespace System::IO
