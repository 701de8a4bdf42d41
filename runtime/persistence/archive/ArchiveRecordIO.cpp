#include "runtime/persistence/archive/ArchiveRecordIO.h"

#include <cstring>

#include "runtime/persistence/archive/ArchiveStorageHeader.h"
#include "runtime/persistence/files/FileAccessor.h"

namespace
{
template <class T> T FromBigEndianBytes(const uint8_t (&bytes)[sizeof(T)])
{
    T result = 0;
    for (uint8_t byte : bytes)
        result = T((result << 8) | byte);
    return result;
}

template <class T> bool ReadBigEndian(FileAccessor& accessor, T& value)
{
    uint8_t bytes[sizeof(T)];
    uint64_t count = 0;
    if (!accessor.Read(sizeof(T), bytes, count) || count != sizeof(T))
        return false;
    value = FromBigEndianBytes<T>(bytes);
    return true;
}

template <class T> bool WriteBigEndian(FileAccessor& accessor, T value)
{
    uint8_t bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = uint8_t(value >> (8 * (sizeof(T) - 1 - i)));
    return WriteBytes(accessor, bytes, sizeof(T));
}

template <class T> bool ReadBounded(ArchiveRecordReader& reader, T& value)
{
    uint8_t bytes[sizeof(T)];
    if (!reader.ReadBytes(bytes, sizeof(T)))
        return false;
    value = FromBigEndianBytes<T>(bytes);
    return true;
}
} // namespace

ArchiveRecordReader::ArchiveRecordReader(FileAccessor& accessor)
    : m_Accessor(&accessor), m_Bytes(nullptr), m_Position(accessor.Tell()), m_End(accessor.Size())
{
}

ArchiveRecordReader::ArchiveRecordReader(const void* bytes, uint64_t size)
    : m_Accessor(nullptr), m_Bytes(static_cast<const uint8_t*>(bytes)), m_Position(0),
      m_End(bytes != nullptr ? size : 0)
{
}

bool ArchiveRecordReader::ReadU16(uint16_t& value)
{
    return ReadBounded(*this, value);
}

bool ArchiveRecordReader::ReadU32(uint32_t& value)
{
    return ReadBounded(*this, value);
}

bool ArchiveRecordReader::ReadU64(uint64_t& value)
{
    return ReadBounded(*this, value);
}

bool ArchiveRecordReader::ReadBytes(void* destination, uint64_t size)
{
    if (size > Remaining())
        return false;
    if (size == 0)
        return true;
    if (m_Accessor == nullptr)
    {
        std::memcpy(destination, m_Bytes + m_Position, size_t(size));
        m_Position += size;
        return true;
    }
    uint64_t count = 0;
    if (!m_Accessor->Read(size, destination, count) || count != size)
        return false;
    m_Position += size;
    return true;
}

bool ArchiveRecordReader::ReadCString(EngineString& text)
{
    text.clear();
    if (m_Accessor == nullptr)
    {
        if (Remaining() == 0)
            return false;
        const uint8_t* start = m_Bytes + m_Position;
        const void* zero = std::memchr(start, 0, size_t(Remaining()));
        if (zero == nullptr)
        {
            // As from a file: what there was is kept, and the source is used up.
            text.append(reinterpret_cast<const char*>(start), size_t(Remaining()));
            m_Position = m_End;
            return false;
        }
        uint64_t length = uint64_t(static_cast<const uint8_t*>(zero) - start);
        text.append(reinterpret_cast<const char*>(start), size_t(length));
        m_Position += length + 1;
        return true;
    }
    // Read in small pieces and step back over what follows the terminator:
    // one call per byte would make long directories slow to open.
    char piece[64];
    while (Remaining() > 0)
    {
        uint64_t want = Remaining() < sizeof(piece) ? Remaining() : sizeof(piece);
        uint64_t count = 0;
        if (!m_Accessor->Read(want, piece, count) || count == 0)
            return false;
        const void* zero = std::memchr(piece, 0, size_t(count));
        if (zero != nullptr)
        {
            uint64_t length = uint64_t(static_cast<const char*>(zero) - piece);
            text.append(piece, size_t(length));
            m_Position += length + 1;
            return count == length + 1 || m_Accessor->Seek(int64_t(m_Position), 1);
        }
        text.append(piece, size_t(count));
        m_Position += count;
    }
    return false;
}

bool ArchiveRecordReader::Seek(uint64_t position)
{
    if (m_Accessor == nullptr)
    {
        m_Position = position > m_End ? m_End : position;
        return position <= m_End;
    }
    m_End = m_Accessor->Size();
    if (position > m_End || !m_Accessor->Seek(int64_t(position), 1))
    {
        m_Position = m_End;
        return false;
    }
    m_Position = position;
    return true;
}

bool ReadBigEndianU32(FileAccessor& accessor, uint32_t& value)
{
    return ReadBigEndian(accessor, value);
}

bool ReadBigEndianU64(FileAccessor& accessor, uint64_t& value)
{
    return ReadBigEndian(accessor, value);
}

bool WriteBigEndianU16(FileAccessor& accessor, uint16_t value)
{
    return WriteBigEndian(accessor, value);
}

bool WriteBigEndianU32(FileAccessor& accessor, uint32_t value)
{
    return WriteBigEndian(accessor, value);
}

bool WriteBigEndianU64(FileAccessor& accessor, uint64_t value)
{
    return WriteBigEndian(accessor, value);
}

bool WriteBytes(FileAccessor& accessor, const void* data, uint64_t size)
{
    if (size == 0)
        return true;
    uint64_t count = 0;
    return accessor.Write(size, data, count) && count == size;
}

bool WriteCString(FileAccessor& accessor, const char* text)
{
    return WriteBytes(accessor, text, std::strlen(text) + 1);
}

bool IsArchiveFileSignature(FileAccessor& accessor)
{
    ArchiveRecordReader reader(accessor);
    EngineString signature;
    char byte = 0;
    while (reader.ReadBytes(&byte, 1) && byte != 0)
    {
        // Longer than every signature: no need to read further.
        if (signature.size() == kArchiveLongestSignature)
            return false;
        signature.push_back(byte);
    }
    return ClassifyArchiveSignature(signature.c_str()) != kArchiveSignatureUnknown;
}
