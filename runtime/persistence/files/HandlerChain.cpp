/*
 * Presents a list of file system handlers as one handler, passing each question about a path to
 * them from the last added to the first. Questions about an entry's properties, such as its size
 * or whether it is a folder, go to the first handler that has the entry, while actions and path
 * tests go down the list until one handler answers true. Open hands the entry over to the handler
 * that opened it, so the transfer functions here see just entries that no handler has opened, and
 * they report zero bytes. The list is not locked, so handlers should be added before other threads
 * use the chain.
 */
#include "runtime/persistence/files/HandlerChain.h"

#include <cstring>

#include "runtime/persistence/files/FileSystemEntry.h"

namespace
{
// Stops at the first true, so handlers added earlier are not asked after that. The result does not
// tell which handler answered.
template <class Call> bool AnyTrue(dynamic_array<FileSystemHandler*>& handlers, Call call)
{
    // The index is unsigned, so it is tested before it is decremented: with three handlers the
    // body sees 2, 1, 0, and with none it never runs.
    for (uint64_t i = handlers.size(); i-- > 0;)
        if (call(handlers[i]))
            return true;
    return false;
}
} // namespace

HandlerChain::HandlerChain() : m_Handlers(kMemFile) {}

void HandlerChain::Add(FileSystemHandler* handler)
{
    // The pointer is called without a null check later, so it must be valid and outlive the chain.
    m_Handlers.push_back(handler);
}

FileSystemHandler* HandlerChain::FirstHaving(FileSystemEntry& entry)
{
    for (uint64_t i = m_Handlers.size(); i-- > 0;)
        if (m_Handlers[i]->Exists(entry))
            return m_Handlers[i];
    return nullptr;
}

bool HandlerChain::Open(FileSystemEntry& entry, int mode, uint32_t flags)
{
    for (uint64_t i = m_Handlers.size(); i-- > 0;)
    {
        if (m_Handlers[i]->Open(entry, mode, flags))
            return true;
        // A handler may claim the entry before it fails, as LocalFileSystemPosix::Open does.
        // Putting the chain back keeps a later Open on the same entry going through all handlers.
        entry.m_Handler = this;
        entry.m_AccessorHandler = this;
    }
    return false;
}

bool HandlerChain::ReadAt(FileSystemEntry&, uint64_t, uint64_t, void*, uint64_t& count)
{
    count = 0;
    return false;
}
bool HandlerChain::Read(FileSystemEntry&, uint64_t, void*, uint64_t& count)
{
    count = 0;
    return false;
}
bool HandlerChain::WriteAt(FileSystemEntry&, uint64_t, uint64_t, const void*, uint64_t& count)
{
    count = 0;
    return false;
}
bool HandlerChain::Write(FileSystemEntry&, uint64_t, const void*, uint64_t& count)
{
    count = 0;
    return false;
}
bool HandlerChain::Close(FileSystemEntry&)
{
    // An entry still pointing at the chain has no open file, so there is nothing to close and that
    // counts as success.
    return true;
}
bool HandlerChain::Seek(FileSystemEntry&, int64_t, int)
{
    return false;
}
uint64_t HandlerChain::Tell(FileSystemEntry&)
{
    return 0;
}
bool HandlerChain::Truncate(FileSystemEntry&, uint64_t)
{
    return false;
}

uint64_t HandlerChain::Size(FileSystemEntry& entry)
{
    // Asking the owner first keeps shadowing consistent: if the last added handler has a 5-byte
    // file and an earlier one a 9-byte file of the same path, the answer is 5.
    FileSystemHandler* handler = FirstHaving(entry);
    return handler != nullptr ? handler->Size(entry) : 0;
}

bool HandlerChain::IsHandled(const char* path)
{
    return AnyTrue(m_Handlers, [&](FileSystemHandler* h) { return h->IsHandled(path); });
}

EngineString HandlerChain::ToAbsolute(const char* path)
{
    for (uint64_t i = m_Handlers.size(); i-- > 0;)
    {
        EngineString absolute = m_Handlers[i]->ToAbsolute(path);
        // An unchanged path counts as no answer, so the next handler is tried; a path that no
        // handler changes is returned as it came.
        if (absolute != path)
            return absolute;
    }
    return EngineString(path);
}

bool HandlerChain::IsAbsolute(const char* path)
{
    return AnyTrue(m_Handlers, [&](FileSystemHandler* h) { return h->IsAbsolute(path); });
}

void HandlerChain::InitEntry(FileSystemEntry& entry)
{
    entry.m_Handler = this;
    entry.m_AccessorHandler = this;
}

void HandlerChain::ReleaseEntry(FileSystemEntry&) {}

bool HandlerChain::GetParent(const char* path, EngineString& parent)
{
    return AnyTrue(m_Handlers, [&](FileSystemHandler* h) { return h->GetParent(path, parent); });
}

const char* HandlerChain::LastPathComponent(const char* path)
{
    for (uint64_t i = m_Handlers.size(); i-- > 0;)
        if (const char* component = m_Handlers[i]->LastPathComponent(path))
            return component;
    return nullptr;
}

bool HandlerChain::IsDir(FileSystemEntry& entry)
{
    // AnyTrue would be wrong here: a folder in an earlier handler could answer for a file that
    // shadows it.
    FileSystemHandler* handler = FirstHaving(entry);
    return handler != nullptr && handler->IsDir(entry);
}

bool HandlerChain::QueryEntryFlagA(FileSystemEntry& entry)
{
    FileSystemHandler* handler = FirstHaving(entry);
    return handler != nullptr && handler->QueryEntryFlagA(entry);
}

bool HandlerChain::IsSymLink(FileSystemEntry& entry)
{
    FileSystemHandler* handler = FirstHaving(entry);
    return handler != nullptr && handler->IsSymLink(entry);
}

FileTime HandlerChain::GetModificationTime(FileSystemEntry& entry)
{
    FileSystemHandler* handler = FirstHaving(entry);
    return handler != nullptr ? handler->GetModificationTime(entry) : FileTime();
}

bool HandlerChain::IsLocked(FileSystemEntry& entry)
{
    return AnyTrue(m_Handlers, [&](FileSystemHandler* h) { return h->IsLocked(entry); });
}

bool HandlerChain::QueryEntryFlagB(FileSystemEntry& entry)
{
    return AnyTrue(m_Handlers, [&](FileSystemHandler* h) { return h->QueryEntryFlagB(entry); });
}

bool HandlerChain::SetFileFlags(FileSystemEntry& entry, uint32_t mask, uint32_t values)
{
    return AnyTrue(m_Handlers, [&](FileSystemHandler* h) { return h->SetFileFlags(entry, mask, values); });
}

bool HandlerChain::CreateFile(FileSystemEntry& entry)
{
    return AnyTrue(m_Handlers, [&](FileSystemHandler* h) { return h->CreateFile(entry); });
}

bool HandlerChain::CreateDir(FileSystemEntry& entry)
{
    return AnyTrue(m_Handlers, [&](FileSystemHandler* h) { return h->CreateDir(entry); });
}

bool HandlerChain::Delete(FileSystemEntry& entry, bool recursive)
{
    // One successful handler ends the call, so an item of the same path in a handler added earlier
    // stays and becomes visible.
    return AnyTrue(m_Handlers, [&](FileSystemHandler* h) { return h->Delete(entry, recursive); });
}

bool HandlerChain::DeleteRecursive(FileSystemEntry& entry)
{
    // Uses the handlers' Delete, so the result is what they report for it.
    return Delete(entry, true);
}

bool HandlerChain::ResolveLink(FileSystemEntry& entry, FileSystemEntry& target)
{
    return AnyTrue(m_Handlers, [&](FileSystemHandler* h) { return h->ResolveLink(entry, target); });
}

bool HandlerChain::Lock(FileSystemEntry& entry, int mode)
{
    return AnyTrue(m_Handlers, [&](FileSystemHandler* h) { return h->Lock(entry, mode); });
}

bool HandlerChain::Copy(FileSystemEntry& from, FileSystemEntry& to)
{
    return AnyTrue(m_Handlers, [&](FileSystemHandler* h) { return h->Copy(from, to); });
}

bool HandlerChain::Move(FileSystemEntry& from, FileSystemEntry& to)
{
    return AnyTrue(m_Handlers, [&](FileSystemHandler* h) { return h->Move(from, to); });
}

FileEntryPair HandlerChain::QueryEntryPair(FileSystemEntry& entry)
{
    for (uint64_t i = m_Handlers.size(); i-- > 0;)
    {
        FileEntryPair pair = m_Handlers[i]->QueryEntryPair(entry);
        // A pair of two zeros means no answer, and the search goes on.
        if (pair.first != 0 || pair.second != 0)
            return pair;
    }
    return FileEntryPair();
}

bool HandlerChain::ExistsUnlessFlagged(FileSystemEntry& entry, uint32_t flags)
{
    return AnyTrue(m_Handlers, [&](FileSystemHandler* h) { return h->ExistsUnlessFlagged(entry, flags); });
}

bool HandlerChain::Enumerate(const char* path, dynamic_array<FileEntryInfo>& list, bool recursive,
                             void* userData, uint32_t filterFlags)
{
    bool any = false;
    for (uint64_t i = m_Handlers.size(); i-- > 0;)
        any = m_Handlers[i]->Enumerate(path, list, recursive, userData, filterFlags) || any;
    return any;
}

bool HandlerChain::QueryEntryFlagC(FileSystemEntry&)
{
    return false;
}

bool HandlerChain::Exists(FileSystemEntry& entry)
{
    return FirstHaving(entry) != nullptr;
}
