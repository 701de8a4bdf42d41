#pragma once

#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"

class FileAccessor;

// Result of reading an archive record: the record is there, the source ended
// before the record did (a source still being received may have it later), or
// the content cannot be an archive.
enum ArchiveReadResult : int
{
    kArchiveReadOK = 0,
    kArchiveReadShort = 1,
    kArchiveReadInvalid = -1,
};

// Reads the big-endian fields of archive records from an open accessor. Every
// read is bounded by the bytes the source holds from the current position
// (taken once, when the reader is made or moved), so that a size, count or
// string read from the archive can be checked against what can be there
// before anything is allocated for it.
class ArchiveRecordReader
{
public:
    explicit ArchiveRecordReader(FileAccessor& accessor);
    // Reads a record already in memory (size bytes at bytes, which outlive
    // the reader) with the same bounds: a field is then a copy, not a call
    // through the file layers and their lock, which a blocks info of
    // thousands of fields would pay at every open.
    ArchiveRecordReader(const void* bytes, uint64_t size);

    bool ReadU16(uint16_t& value);
    bool ReadU32(uint32_t& value);
    bool ReadU64(uint64_t& value);
    bool ReadBytes(void* destination, uint64_t size);
    // Appends bytes up to a zero byte (not kept); false when the source ends
    // or a read fails first.
    bool ReadCString(EngineString& text);

    // Moves to an absolute position; false (and nothing left to read) when the
    // source is shorter.
    bool Seek(uint64_t position);
    uint64_t Position() const { return m_Position; }
    // Bytes left from the current position.
    uint64_t Remaining() const { return m_End > m_Position ? m_End - m_Position : 0; }
    // Whether count entries of at least entrySize bytes each can still be there.
    bool CanHold(uint64_t count, uint64_t entrySize) const { return count <= Remaining() / entrySize; }

private:
    FileAccessor* m_Accessor; // null when reading from memory
    const uint8_t* m_Bytes;
    uint64_t m_Position;
    uint64_t m_End; // size of the source when the reader was made or moved
};

bool ReadBigEndianU32(FileAccessor& accessor, uint32_t& value);
bool ReadBigEndianU64(FileAccessor& accessor, uint64_t& value);

bool WriteBigEndianU16(FileAccessor& accessor, uint16_t value);
bool WriteBigEndianU32(FileAccessor& accessor, uint32_t value);
bool WriteBigEndianU64(FileAccessor& accessor, uint64_t value);
bool WriteBytes(FileAccessor& accessor, const void* data, uint64_t size);
// The bytes and the terminator.
bool WriteCString(FileAccessor& accessor, const char* text);

// Reads one string (stopping at the zero byte, the end of the source or a
// failed read) and tells whether it is one of the four archive signatures.
bool IsArchiveFileSignature(FileAccessor& accessor);
