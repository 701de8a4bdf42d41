// Objects carry no lock word, so each lock lives in a slot of a side table
// keyed on the object's address (kept hidden from the collector: an object
// is alive while a thread holds or waits for its lock, because that thread
// references it).
//
// A slot stays keyed to its object after the last holder leaves, so that a
// lock taken again and again (a list every operation of which locks) costs
// one compare-and-swap to enter and one to leave, as a plain mutex does;
// only a thread that finds no slot for its object takes the table's mutex,
// to key one, and it may then take over a slot that nobody holds, waits for
// or is about to hold. A slot left keyed to a dead object is as good as a
// fresh one for whatever object the address is given to next.
//
// A slot's state word packs the lock bit, a "someone sleeps on it" bit and
// the number of threads pinning the slot (holding, waiting or about to try):
// pinning and locking happen in one step, and a slot with pins is never
// taken over. The key is read again after pinning, so that a slot taken
// over between the first read and the pin is let go and looked for anew.
#include "platform/pravik/Monitor.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/pravik/Exception.h"

namespace System::Threading
{

PRAVIK_EXCEPTION_CLASS(SynchronizationLockException, SystemException,
                       "Object synchronization method was called from an unsynchronized block of code.");
PRAVIK_DEFINE_CLASS(SynchronizationLockException,
                    {.nameSpace = "System.Threading", .name = "SynchronizationLockException"});

namespace
{

constexpr uint32_t kLocked = 1;
constexpr uint32_t kSleepers = 2;
constexpr uint32_t kPin = 4;

constexpr uintptr_t kFree = 0;
constexpr uintptr_t kTakingOver = 1; // never an object's key: keys are inverted aligned addresses

struct alignas(64) Slot
{
    std::atomic<uintptr_t> key{kFree};
    std::atomic<uint32_t> state{0};
    std::atomic<std::thread::id> owner{};
    int32_t depth = 0; // the owner's alone
};

constexpr size_t kSlots = 4096;
constexpr size_t kWindow = 16; // slots an object's lock may sit in, from its hash on

struct Table
{
    Slot slots[kSlots];
    // Keys slots, and holds the slots made when an object's whole window is
    // pinned by other objects (never freed, taken over like the others).
    std::mutex keying;
    std::vector<std::unique_ptr<Slot>> spill;
};
// In line, as the lookups and the pin below: a list locked for each
// operation pays the calls on every one of them.
[[gnu::always_inline]] inline Table& Locks()
{
    static Table* t = new Table();
    return *t;
}

uintptr_t Key(pravik::Object* obj)
{
    return ~reinterpret_cast<uintptr_t>(obj);
}

size_t Home(uintptr_t key)
{
    uint64_t h = static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h >> 40) & (kSlots - 1);
}

[[gnu::always_inline]] inline Slot* FindInWindow(Table& t, uintptr_t key)
{
    size_t home = Home(key);
    for (size_t i = 0; i < kWindow; ++i)
    {
        Slot& s = t.slots[(home + i) & (kSlots - 1)];
        if (s.key.load(std::memory_order_acquire) == key)
            return &s;
    }
    return nullptr;
}

// Under the keying mutex: whether nobody pins the slot, keying it to `key`
// if so.
bool TakeOver(Slot& s, uintptr_t key)
{
    uintptr_t old = s.key.load();
    if (old == kFree)
    {
        s.key.store(key);
        return true;
    }
    if (!s.key.compare_exchange_strong(old, kTakingOver))
        return false;
    if (s.state.load() != 0)
    {
        s.key.store(old);
        return false;
    }
    s.key.store(key);
    return true;
}

// The slot keyed to the object, keying one when there is none.
[[gnu::noinline]] Slot* FindOrKey(Table& t, uintptr_t key)
{
    if (Slot* s = FindInWindow(t, key))
        return s;
    std::lock_guard held(t.keying);
    if (Slot* s = FindInWindow(t, key))
        return s;
    for (auto& s : t.spill)
        if (s->key.load() == key)
            return s.get();
    size_t home = Home(key);
    for (size_t i = 0; i < kWindow; ++i)
    {
        Slot& s = t.slots[(home + i) & (kSlots - 1)];
        if (TakeOver(s, key))
            return &s;
    }
    for (auto& s : t.spill)
        if (TakeOver(*s, key))
            return s.get();
    t.spill.push_back(std::make_unique<Slot>());
    t.spill.back()->key.store(key);
    return t.spill.back().get();
}

// Find's look under the keying mutex, out of line.
[[gnu::noinline]] Slot* FindKeyed(Table& t, uintptr_t key)
{
    std::lock_guard held(t.keying);
    if (Slot* s = FindInWindow(t, key))
        return s;
    for (auto& s : t.spill)
        if (s->key.load() == key)
            return s.get();
    return nullptr;
}

// The slot keyed to the object, or none (no new one is keyed).
[[gnu::always_inline]] inline Slot* Find(Table& t, uintptr_t key)
{
    if (Slot* s = FindInWindow(t, key))
        return s;
    return FindKeyed(t, key);
}

[[gnu::always_inline]] inline void Unpin(Slot& s, uint32_t alsoRelease)
{
    uint32_t old = s.state.load(std::memory_order_relaxed);
    uint32_t next;
    do
    {
        next = (old - kPin - alsoRelease) & ~(alsoRelease != 0 ? kSleepers : 0u);
    } while (!s.state.compare_exchange_weak(old, next, std::memory_order_release, std::memory_order_relaxed));
    if (alsoRelease != 0 && (old & kSleepers) != 0)
        s.state.notify_all();
}

// Pins the object's slot (locking it too when `lock` and it is free): the
// slot, with whether it was locked, once the pin holds on the object's key.
// `found` is the slot a lookup just found keyed to it, tried first.
[[gnu::always_inline]] inline Slot* Pin(Table& t, uintptr_t key, bool lock, bool& locked, Slot* found)
{
    for (;;)
    {
        Slot* s = found != nullptr ? found : FindOrKey(t, key);
        found = nullptr;
        uint32_t old = s->state.load(std::memory_order_relaxed);
        uint32_t next;
        do
        {
            locked = lock && (old & kLocked) == 0;
            next = old + kPin + (locked ? kLocked : 0);
        } while (
            !s->state.compare_exchange_weak(old, next, std::memory_order_seq_cst, std::memory_order_relaxed));
        if (s->key.load(std::memory_order_seq_cst) == key)
            return s;
        Unpin(*s, locked ? kLocked : 0);
    }
}

// With the slot pinned: sleeps until the lock is had, without spinning. A
// waiter that spun took the lock at nearly every release, so that the slot's
// line and what the lock guards crossed between two processors on every
// operation (a list locked for each Add ran at half the speed of a
// std::mutex); asleep, it leaves the holder to run on with both in its own
// cache, as std::mutex's waiters do.
[[gnu::noinline]] void Acquire(Slot& s)
{
    bool slept = false;
    for (;;)
    {
        uint32_t old = s.state.load(std::memory_order_relaxed);
        if ((old & kLocked) == 0)
        {
            // Someone else may sleep too: the bit stays set for the next release.
            uint32_t next = old | kLocked | (slept ? kSleepers : 0);
            if (s.state.compare_exchange_weak(old, next, std::memory_order_acquire,
                                              std::memory_order_relaxed))
                return;
            continue;
        }
        if ((old & kSleepers) == 0 &&
            !s.state.compare_exchange_weak(old, old | kSleepers, std::memory_order_relaxed))
            continue;
        s.state.wait(old | kSleepers, std::memory_order_relaxed);
        slept = true;
    }
}

void Own(Slot& s)
{
    s.owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    s.depth = 1;
}

} // namespace

void Monitor::Enter(pravik::Object* obj)
{
    if (!obj)
        pravik::ThrowArgumentNull("obj");
    Table& t = Locks();
    uintptr_t key = Key(obj);
    auto self = std::this_thread::get_id();
    Slot* mine = FindInWindow(t, key);
    if (mine != nullptr && mine->owner.load(std::memory_order_relaxed) == self && mine->depth > 0)
    {
        ++mine->depth;
        return;
    }
    bool locked = false;
    Slot* s = Pin(t, key, true, locked, mine);
    if (!locked)
    {
        // Held by this thread in a spilled slot, or by another thread.
        if (s->owner.load(std::memory_order_relaxed) == self && s->depth > 0)
        {
            Unpin(*s, 0);
            ++s->depth;
            return;
        }
        Acquire(*s);
    }
    Own(*s);
}

bool Monitor::TryEnter(pravik::Object* obj)
{
    if (!obj)
        pravik::ThrowArgumentNull("obj");
    Table& t = Locks();
    uintptr_t key = Key(obj);
    bool locked = false;
    Slot* s = Pin(t, key, true, locked, nullptr);
    if (locked)
    {
        Own(*s);
        return true;
    }
    Unpin(*s, 0);
    if (s->owner.load(std::memory_order_relaxed) == std::this_thread::get_id() && s->depth > 0)
    {
        ++s->depth;
        return true;
    }
    return false;
}

void Monitor::Exit(pravik::Object* obj)
{
    if (!obj)
        pravik::ThrowArgumentNull("obj");
    Table& t = Locks();
    Slot* s = Find(t, Key(obj));
    if (s == nullptr || s->owner.load(std::memory_order_relaxed) != std::this_thread::get_id() ||
        s->depth == 0)
        pravik::Throw(pravik::NewException<SynchronizationLockException>());
    if (--s->depth > 0)
        return;
    s->owner.store(std::thread::id(), std::memory_order_relaxed);
    Unpin(*s, kLocked);
}

bool Monitor::IsEntered(pravik::Object* obj)
{
    if (!obj)
        pravik::ThrowArgumentNull("obj");
    Slot* s = Find(Locks(), Key(obj));
    return s != nullptr && s->owner.load(std::memory_order_relaxed) == std::this_thread::get_id() &&
           s->depth > 0;
}

} // namespace System::Threading
