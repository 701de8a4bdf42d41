#pragma once

#include <cstdint>

#include "platform/gikit/GeoBase.h"

class FileAccessor;

// The kit's stream over an open engine file, which it does not own. Reads go
// through one 4096-byte page; a read that straddles pages goes straight to the
// file. Writes collect behind in the same buffer; the destructor does not
// flush them.
class TavroGeoStream : public Geo::IGeoStream
{
public:
    static constexpr uint64_t kPageSize = 4096;

    explicit TavroGeoStream(FileAccessor& file) : m_File(&file) {}
    ~TavroGeoStream() override {}

    size_t Write(const void* source, size_t elementSize, size_t count) override;
    size_t Read(void* destination, size_t elementSize, size_t count) override;
    uint64_t GetPosition() const override { return m_Position; }
    bool SetPosition(uint64_t position) override;
    bool IsEof() const override { return m_End; }
    bool IsOk() const override { return m_Good; }

private:
    bool InBuffer(uint64_t position, uint64_t length) const;

    FileAccessor* m_File;
    bool m_Good = true;
    bool m_End = false;
    uint64_t m_Position = 0;
    uint64_t m_BufferStart = 0;
    uint64_t m_BufferLength = 0;
    uint8_t m_Buffer[kPageSize];
};
