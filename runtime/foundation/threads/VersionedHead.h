#pragma once

#include <cstdint>

// A pointer and a 64-bit version read and changed together with single 128-bit
// atomic operations (cmpxchg16b). The version makes a compare-and-swap fail
// whenever the head changed in between, even if the same pointer came back, so
// nodes may be recycled through other lists at any time.
class alignas(16) VersionedHead
{
public:
    struct Value
    {
        void* pointer;
        uint64_t version;
    };

    VersionedHead() = default;
    VersionedHead(const VersionedHead&) = delete;
    VersionedHead& operator=(const VersionedHead&) = delete;

    Value Read() const
    {
        // A compare-and-swap of zero with zero reads the word atomically and
        // writes nothing new.
        Word word = __sync_val_compare_and_swap(const_cast<Word*>(&m_Word), Word(0), Word(0));
        return Unpack(word);
    }
    uint64_t ReadVersion() const { return Read().version; }
    void* ReadPointer() const { return Read().pointer; }
    void Store(void* pointer, uint64_t version)
    {
        Word old = __sync_val_compare_and_swap(&m_Word, Word(0), Word(0));
        Word desired = Pack(pointer, version);
        for (Word seen; (seen = __sync_val_compare_and_swap(&m_Word, old, desired)) != old;)
            old = seen;
    }
    // Both halves must match; full barrier either way.
    bool CompareAndSwap(Value expected, Value desired)
    {
        return __sync_bool_compare_and_swap(&m_Word, Pack(expected.pointer, expected.version),
                                            Pack(desired.pointer, desired.version));
    }

    // Sets {null, version} and returns the list that was there.
    void* ExchangeForVersion(uint64_t version)
    {
        for (;;)
        {
            Value old = Read();
            if (CompareAndSwap(old, {nullptr, version}))
                return old.pointer;
        }
    }
    // Pushes first..last (already linked) in front of the list while the
    // version is still expectedVersion; the version does not change.
    bool PushChainIfVersion(void* first, void* last, uint64_t expectedVersion);
    // {expectedPointer, expectedVersion} → {null, expectedVersion + 1}; the old
    // pointer on success, null when either half differed.
    void* ClaimIfUnchanged(void* expectedPointer, uint64_t expectedVersion)
    {
        if (CompareAndSwap({expectedPointer, expectedVersion}, {nullptr, expectedVersion + 1}))
            return expectedPointer;
        return nullptr;
    }

private:
    using Word = unsigned __int128;
    static Word Pack(void* pointer, uint64_t version)
    {
        return Word(reinterpret_cast<uintptr_t>(pointer)) | (Word(version) << 64);
    }
    static Value Unpack(Word word)
    {
        return {reinterpret_cast<void*>(uintptr_t(uint64_t(word))), uint64_t(word >> 64)};
    }

    Word m_Word = 0;
};

// Next links of lock-free nodes: the first pointer-sized field of a record.
// They are read while other threads may rewrite them, so every access is atomic.
inline void* LoadNextLink(void* node)
{
    return __atomic_load_n(static_cast<void**>(node), __ATOMIC_ACQUIRE);
}
inline void StoreNextLink(void* node, void* next)
{
    __atomic_store_n(static_cast<void**>(node), next, __ATOMIC_RELEASE);
}

// A processor hint inside busy-wait loops.
inline void SpinPause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

inline bool VersionedHead::PushChainIfVersion(void* first, void* last, uint64_t expectedVersion)
{
    for (;;)
    {
        Value old = Read();
        if (old.version != expectedVersion)
            return false;
        StoreNextLink(last, old.pointer);
        if (CompareAndSwap(old, {first, expectedVersion}))
            return true;
    }
}
