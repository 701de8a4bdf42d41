/*
 * Binds a path to the handler that claims it and forwards operations to that handler. Set drops
 * the old binding, stores the path with forward slashes, asks the global router for a handler and
 * lets that handler's InitEntry fill in the pointers. With no handler the forwarded calls return
 * false, and with no accessor handler Size returns 0.
 */
#include "runtime/persistence/files/FileSystemEntry.h"

#include <cstring>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/persistence/files/FileAccessor.h"
#include "runtime/persistence/files/FileSystem.h"
#include "runtime/persistence/files/FileSystemHandler.h"
#include "runtime/persistence/files/IFileAdapter.h"

FileSystemEntry::FileSystemEntry()
{
    Reset();
}

FileSystemEntry::FileSystemEntry(const char* path)
{
    // Set looks at m_Handler and m_OwnsAdapter to release an earlier binding, so both need defined
    // values first.
    Reset();
    Set(path);
}

FileSystemEntry::FileSystemEntry(const FileSystemEntry& other)
{
    Reset();
    *this = other;
}

FileSystemEntry& FileSystemEntry::operator=(const FileSystemEntry& other)
{
    // Without this test, Reset would empty the very path that is about to be copied.
    if (this == &other)
        return *this;
    ReleaseOwned();
    if (m_Handler != nullptr)
        m_Handler->ReleaseEntry(*this);
    Reset();
    std::memcpy(m_Path, other.m_Path, kMaxPathLength);
    m_Path[kMaxPathLength - 1] = '\0';
    m_Handler = other.m_Handler;
    m_AccessorHandler = other.m_AccessorHandler;
    // The open file, the error and the ownership flag stay as Reset left them, and the handler
    // sets the copy up as an entry of its own. An adapter is therefore freed once, by the entry
    // that owns it.
    if (m_Handler != nullptr)
        m_Handler->InitEntry(*this);
    return *this;
}

FileSystemEntry::~FileSystemEntry()
{
    if (m_Handler != nullptr)
        m_Handler->ReleaseEntry(*this);
    ReleaseOwned();
}

void FileSystemEntry::Reset()
{
    m_Path[0] = '\0';
    m_Handler = nullptr;
    m_AccessorHandler = nullptr;
    m_File = nullptr;
    m_Error = kFileErrorNone;
    m_OwnsAdapter = false;
}

void FileSystemEntry::ReleaseOwned()
{
    if (!m_OwnsAdapter)
        return;
    m_OwnsAdapter = false;
    DestroyFileAdapter(static_cast<IFileAdapter*>(m_AccessorHandler));
    m_AccessorHandler = nullptr;
    m_File = nullptr;
}

bool FileSystemEntry::Set(const char* path)
{
    if (m_Handler != nullptr)
        m_Handler->ReleaseEntry(*this);
    ReleaseOwned();
    Reset();
    if (path == nullptr)
        path = "";
    size_t length = std::strlen(path);
    // 1039 characters and the terminator just fill the buffer; 1040 are refused, with the path
    // left empty.
    if (length >= kMaxPathLength)
    {
        ReportMessageFormat(kLogModeError, 0, __LINE__,
                            "Path is too long for the file system (%zu characters, at most %zu): %.80s...",
                            length, kMaxPathLength - 1, path);
        m_Error = kFileErrorOther;
        return false;
    }
    std::memcpy(m_Path, path, length + 1);
    // Done before the lookup, so handlers are asked about "a/b" even when the caller passed "a\b".
    for (char* p = m_Path; *p != '\0'; ++p)
        if (*p == '\\')
            *p = '/';
    FileSystemHandler* handler = GetFileSystem().FindHandler(m_Path);
    if (handler != nullptr)
        handler->InitEntry(*this);
    return true;
}

bool FileSystemEntry::Exists() const
{
    // Handlers take a mutable entry because they record failures in m_Error, so even this const
    // query may change it.
    return m_Handler != nullptr && m_Handler->Exists(const_cast<FileSystemEntry&>(*this));
}

bool FileSystemEntry::IsDir() const
{
    return m_Handler != nullptr && m_Handler->IsDir(const_cast<FileSystemEntry&>(*this));
}

bool FileSystemEntry::IsExistingDirectory() const
{
    return IsDir() && Exists();
}

bool FileSystemEntry::CreateDir()
{
    return m_Handler != nullptr && m_Handler->CreateDir(*this);
}

bool FileSystemEntry::Delete(bool recursive)
{
    return m_Handler != nullptr && m_Handler->Delete(*this, recursive);
}

bool FileSystemEntry::SetFileFlags(uint32_t mask, uint32_t values)
{
    return m_Handler != nullptr && m_Handler->SetFileFlags(*this, mask, values);
}

bool FileSystemEntry::IsLocked()
{
    return m_Handler != nullptr && m_Handler->IsLocked(*this);
}

uint64_t FileSystemEntry::Size()
{
    return m_AccessorHandler != nullptr ? m_AccessorHandler->Size(*this) : 0;
}

const char* FileSystemEntry::LastPathComponent() const
{
    const char* slash = std::strrchr(m_Path, '/');
    if (slash == nullptr)
        slash = std::strrchr(m_Path, '\\');
    return slash != nullptr ? slash + 1 : m_Path;
}

bool FileSystemEntry::Lock(int mode, FileAccessor* accessor)
{
    if (m_Handler == nullptr || !m_Handler->Lock(*this, mode))
        return false;
    // Reached only once the lock is held, so a failed lock leaves the accessor untouched.
    if (accessor != nullptr)
        accessor->AdoptLockedEntry(*this);
    return true;
}
