/*
 * Gives the kit buffered reads and writes at a movable position in an engine file. One buffer
 * serves both directions: m_BufferStart is its file offset and m_BufferLength the bytes it holds.
 * Transfers that do not fit it go straight to the file, and a failed one clears m_Good and leaves
 * the position unchanged.
 */
#include "runtime/gi/realtime/TavroGeoStream.h"

#include <cstring>

#include "runtime/persistence/files/FileAccessor.h"

bool TavroGeoStream::InBuffer(uint64_t position, uint64_t length) const
{
    // Compares by subtraction, since position + length could wrap. With start 4096 and 100 bytes
    // held, position 4150 leaves 46: length 46 fits, 47 does not.
    return position >= m_BufferStart && position - m_BufferStart <= m_BufferLength &&
           length <= m_BufferLength - (position - m_BufferStart);
}

size_t TavroGeoStream::Read(void* destination, size_t elementSize, size_t count)
{
    if (elementSize != 0 && count > UINT64_MAX / elementSize)
    {
        m_Good = false;
        return 0;
    }
    const uint64_t length = uint64_t(elementSize) * count;
    if (length == 0)
        return 0;
    if (!InBuffer(m_Position, length))
    {
        // Position 5000 lies in the page at 4096. Ten bytes at 4090 would end at 4100, so they
        // bypass the page.
        const uint64_t page = m_Position / kPageSize * kPageSize;
        if (m_Position - page + length <= kPageSize)
        {
            uint64_t read = 0;
            if (!m_File->ReadAt(page, kPageSize, m_Buffer, read))
            {
                m_BufferLength = 0;
                m_Good = false;
                return 0;
            }
            m_BufferStart = page;
            m_BufferLength = read;
        }
    }
    if (InBuffer(m_Position, length))
        std::memcpy(destination, m_Buffer + (m_Position - m_BufferStart), size_t(length));
    else
    {
        // A page cut short by the end of the file also leads here; the count returned covers whole
        // elements only.
        uint64_t read = 0;
        if (!m_File->ReadAt(m_Position, length, destination, read) || read != length)
        {
            m_Good = false;
            return size_t(read / elementSize);
        }
    }
    m_Position += length;
    return count;
}

size_t TavroGeoStream::Write(const void* source, size_t elementSize, size_t count)
{
    const uint64_t length = uint64_t(elementSize) * count;
    // The held bytes go out first when the new ones start before the window, end past it, or would
    // leave a gap after m_BufferLength.
    if (m_Position < m_BufferStart || m_Position + length > m_BufferStart + kPageSize ||
        m_Position > m_BufferStart + m_BufferLength)
    {
        uint64_t written = 0;
        if (m_BufferLength &&
            (!m_File->WriteAt(m_BufferStart, m_BufferLength, m_Buffer, written) || written != m_BufferLength))
        {
            m_Good = false;
            return 0;
        }
        m_BufferStart = m_Position;
        m_BufferLength = 0;
    }
    if (m_Position + length <= m_BufferStart + kPageSize)
    {
        std::memcpy(m_Buffer + (m_Position - m_BufferStart), source, size_t(length));
        const uint64_t end = m_Position + length - m_BufferStart;
        if (end > m_BufferLength)
            m_BufferLength = end;
        m_Position += length;
        return count;
    }
    uint64_t written = 0;
    if (!m_File->WriteAt(m_Position, length, source, written) || written != length)
    {
        m_Good = false;
        return 0;
    }
    m_Position += length;
    return count;
}

bool TavroGeoStream::SetPosition(uint64_t position)
{
    m_Position = position;
    return true;
}
