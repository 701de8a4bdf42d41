#pragma once
// System.IO.Stream and System.IO.MemoryStream: a stream over a growable
// byte array (or over a fixed array given to it).
#include <cstring>

#include "platform/pravik/Interfaces.h"
#include "platform/pravik/Registration.h"
#include "platform/pravik/String.h"

namespace System::IO
{

enum class SeekOrigin : int32_t
{
    Begin = 0,
    Current = 1,
    End = 2
};
PRAVIK_ENUM(SeekOrigin);

class Stream : public pravik::Object, public IDisposable
{
    PRAVIK_OBJECT(Stream, pravik::Object)
public:
    virtual int32_t Read(pravik::Array<uint8_t>* buffer, int32_t offset, int32_t count) = 0;
    virtual void Write(pravik::Array<uint8_t>* buffer, int32_t offset, int32_t count) = 0;
    // -1 at the end of the stream.
    virtual int32_t ReadByte();
    virtual void WriteByte(uint8_t value);
    virtual int64_t Seek(int64_t offset, SeekOrigin origin) = 0;
    virtual int64_t get_Length() = 0;
    virtual int64_t get_Position() = 0;
    virtual void set_Position(int64_t value) = 0;
    virtual void Flush() {}
    virtual void Close() {}
    void Dispose() override { Close(); }
    // Copies the rest of this stream into `destination`.
    void CopyTo(Stream* destination);
};

class MemoryStream final : public Stream
{
    PRAVIK_OBJECT(MemoryStream, Stream)
public:
    void Ctor()
    {
        m_Expandable = true;
        m_Writable = true;
        m_Open = true;
    }
    void Ctor(int32_t capacity);
    // Over an existing array: fixed size, writable.
    void Ctor(pravik::Array<uint8_t>* buffer);
    void Ctor(pravik::Array<uint8_t>* buffer, bool writable);

    int32_t Read(pravik::Array<uint8_t>* buffer, int32_t offset, int32_t count) override;
    void Write(pravik::Array<uint8_t>* buffer, int32_t offset, int32_t count) override;
    int32_t ReadByte() override;
    void WriteByte(uint8_t value) override;
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    int64_t get_Length() override;
    int64_t get_Position() override;
    void set_Position(int64_t value) override;
    void SetLength(int64_t value);
    int32_t get_Capacity() const { return m_Buffer ? static_cast<int32_t>(m_Buffer->Length()) : 0; }
    // The bytes written so far.
    pravik::Array<uint8_t>* ToArray();
    // The underlying array (may be longer than the stream).
    pravik::Array<uint8_t>* GetBuffer();
    void Close() override { m_Open = false; }
    // Write and Read over native bytes, for the class library's own readers
    // and writers (no temporary array per call). An append that fits the
    // array, the usual write of a writer filling a stream, stays inline: a
    // save of many small entries makes several for each.
    void WriteNative(const void* bytes, size_t count)
    {
        if (m_Open && m_Writable && m_Buffer != nullptr && m_Position == m_Length &&
            count <= static_cast<size_t>(get_Capacity() - m_Position))
        {
            if (count != 0)
                std::memcpy(m_Buffer->Data() + m_Position, bytes, count);
            m_Position += static_cast<int32_t>(count);
            m_Length = m_Position;
            return;
        }
        WriteNativeGrowing(bytes, count);
    }
    size_t ReadNative(void* bytes, size_t count);

    pravik::Array<uint8_t>* m_Buffer;
    int32_t m_Length;
    int32_t m_Position;
    bool m_Expandable;
    bool m_Writable;
    bool m_Open;

private:
    void CheckOpen() const;
    void CheckWritable() const;
    void EnsureCapacity(int64_t needed);
    // WriteNative's other cases: closed, read-only, growing, after a seek.
    void WriteNativeGrowing(const void* bytes, size_t count);
};

} // namespace System::IO
