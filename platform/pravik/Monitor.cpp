// The lock table keys on the object's address kept hidden from the
// collector (an object is alive while a thread holds its lock, because that
// thread references it); an entry goes away when its last holder leaves.
#include "platform/pravik/Monitor.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/pravik/Exception.h"

namespace System::Threading
{

PRAVIK_EXCEPTION_CLASS(SynchronizationLockException, SystemException,
                       "Object synchronization method was called from an unsynchronized block of code.");
PRAVIK_DEFINE_CLASS(SynchronizationLockException,
                    {.nameSpace = "System.Threading", .name = "SynchronizationLockException"});

namespace
{

struct Entry
{
    std::thread::id owner;
    int32_t depth = 0;
    int32_t waiting = 0;
};

struct Table
{
    std::mutex mutex;
    std::condition_variable released;
    std::unordered_map<uintptr_t, Entry> entries;
};
Table& Locks()
{
    static Table* t = new Table();
    return *t;
}

uintptr_t Key(pravik::Object* obj)
{
    return ~reinterpret_cast<uintptr_t>(obj);
}

} // namespace

void Monitor::Enter(pravik::Object* obj)
{
    if (!obj)
        pravik::ThrowArgumentNull("obj");
    Table& t = Locks();
    std::unique_lock lock(t.mutex);
    Entry& e = t.entries[Key(obj)];
    auto self = std::this_thread::get_id();
    if (e.depth > 0 && e.owner == self)
    {
        ++e.depth;
        return;
    }
    ++e.waiting;
    t.released.wait(lock, [&] { return t.entries[Key(obj)].depth == 0; });
    Entry& mine = t.entries[Key(obj)];
    --mine.waiting;
    mine.owner = self;
    mine.depth = 1;
}

bool Monitor::TryEnter(pravik::Object* obj)
{
    if (!obj)
        pravik::ThrowArgumentNull("obj");
    Table& t = Locks();
    std::lock_guard lock(t.mutex);
    Entry& e = t.entries[Key(obj)];
    auto self = std::this_thread::get_id();
    if (e.depth > 0 && e.owner != self)
        return false;
    e.owner = self;
    ++e.depth;
    return true;
}

void Monitor::Exit(pravik::Object* obj)
{
    if (!obj)
        pravik::ThrowArgumentNull("obj");
    Table& t = Locks();
    std::unique_lock lock(t.mutex);
    auto it = t.entries.find(Key(obj));
    if (it == t.entries.end() || it->second.depth == 0 || it->second.owner != std::this_thread::get_id())
    {
        lock.unlock();
        pravik::Throw(pravik::NewException<SynchronizationLockException>());
    }
    if (--it->second.depth == 0)
    {
        if (it->second.waiting == 0)
        {
            t.entries.erase(it);
        }
        else
        {
            t.released.notify_all();
        }
    }
}

bool Monitor::IsEntered(pravik::Object* obj)
{
    if (!obj)
        pravik::ThrowArgumentNull("obj");
    Table& t = Locks();
    std::lock_guard lock(t.mutex);
    auto it = t.entries.find(Key(obj));
    return it != t.entries.end() && it->second.depth > 0 && it->second.owner == std::this_thread::get_id();
}

} // namespace System::Threading
