/*
 * Keeps one file open through a heap-allocated entry and accessor pair that is created by
 * OpenEntry and freed by Close. Transfers go to the accessor, which keeps its own place in the
 * file; m_Position only records where the last transfer ended and is never passed down. Without an
 * accessor, transfers fail or return 0.
 */
#include "runtime/persistence/files/File.h"

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/threads/Thread.h"
#include "runtime/persistence/files/FileAccessor.h"
#include "runtime/persistence/files/FileSystemEntry.h"
#include "runtime/persistence/files/FileSystemHandler.h"

namespace
{
constexpr uint32_t kFileOpenRetry = 2;
constexpr int kOpenAttempts = 5;
} // namespace

File::File() : m_Entry(nullptr), m_Accessor(nullptr), m_Position(0) {}

File::~File()
{
    Close();
}

bool File::Open(const char* path, int mode, uint32_t flags)
{
    FileSystemEntry entry(path);
    return OpenEntry(entry, mode, flags);
}

// Closes a file that is still open first. With kFileOpenRetry a failing open blocks the calling
// thread for about 0.8 s (four sleeps of 0.2 s).
bool File::OpenEntry(const FileSystemEntry& entry, int mode, uint32_t flags)
{
    Close();
    m_Position = 0;
    m_Entry = TavroNew<FileSystemEntry>(kMemResource, entry);
    m_Accessor = TavroNew<FileAccessor>(kMemResource);
    int attempts = (flags & kFileOpenRetry) != 0 ? kOpenAttempts : 1;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        if (attempt > 0)
            Thread::Sleep(0.2);
        if (m_Accessor->Open(*m_Entry, mode, 0))
            return true;
    }
    Close();
    return false;
}

uint64_t File::Read(void* buffer, uint64_t size)
{
    if (m_Accessor == nullptr)
        return 0;
    uint64_t count = 0;
    if (!m_Accessor->Read(size, buffer, count))
        return 0;
    m_Position += count;
    return count;
}

uint64_t File::ReadAt(uint64_t position, void* buffer, uint64_t size)
{
    if (m_Accessor == nullptr)
        return 0;
    uint64_t count = 0;
    if (!m_Accessor->ReadAt(position, size, buffer, count))
        return 0;
    m_Position = position + count;
    return count;
}

bool File::Write(const void* buffer, uint64_t size)
{
    if (m_Accessor == nullptr)
        return false;
    uint64_t count = 0;
    bool ok = m_Accessor->Write(size, buffer, count);
    // A partial write still advances the position: 10 of 16 bytes add 10 and return false.
    m_Position += count;
    return ok && count == size;
}

bool File::Lock(int mode)
{
    if (m_Accessor == nullptr)
        return false;
    FileSystemEntry& entry = m_Accessor->Entry();
    return entry.m_Handler != nullptr && entry.m_Handler->Lock(entry, mode);
}

uint64_t File::GetSize()
{
    if (m_Accessor == nullptr)
        return 0;
    return m_Accessor->Size();
}

// A failed open ends in Close, which clears both pointers, so they are set only after a successful
// open.
bool File::IsOpen() const
{
    return m_Entry != nullptr && m_Accessor != nullptr;
}

bool File::Close()
{
    bool ok = true;
    if (m_Accessor != nullptr && !m_Accessor->Close())
    {
        // The path comes from m_Entry, so the message must be built before the deletes below.
        EngineString message("Closing file ");
        message += m_Entry != nullptr ? m_Entry->Path() : "";
        ErrorString(message.c_str());
        ok = false;
    }
    TavroDelete(m_Accessor, kMemResource);
    TavroDelete(m_Entry, kMemResource);
    // Clearing the pointers makes a second Close, such as the destructor's, harmless.
    m_Accessor = nullptr;
    m_Entry = nullptr;
    return ok;
}
