#pragma once
// Objects whose change notices wait for the next read of what they mark, in
// the order they were held. Each object keeps its own index into the list,
// so dropping one is a look-up, not a search; a dropped one leaves null
// behind, and the caller's counter (readable from any thread, relaxed)
// counts the live ones, so an inline check can skip the flush when nothing
// waits. The list itself is used on the main thread only.
#include <atomic>
#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"

template <class T> class HeldNoticeList
{
public:
    explicit HeldNoticeList(std::atomic<uint32_t>& count) : m_Held(kMemDynamicArray), m_Count(count) {}

    // Puts object at the end; index is where it stands until it is dropped
    // or flushed.
    void Hold(T* object, uint32_t& index)
    {
        index = uint32_t(m_Held.size());
        m_Held.push_back(object);
        m_Count.fetch_add(1, std::memory_order_relaxed);
    }

    // Takes object out if it still stands at index; the list empties once no
    // live entry is left (not while a flush walks it).
    void Drop(const T* object, uint32_t index)
    {
        if (index >= m_Held.size() || m_Held[index] != object)
            return;
        m_Held[index] = nullptr;
        if (m_Count.fetch_sub(1, std::memory_order_relaxed) == 1 && !m_Flushing)
            m_Held.clear();
    }

    // Hands every live object to deliver in the order it was held, each taken
    // out first; one that deliver holds again is delivered in the same pass.
    // A flush called from inside deliver does nothing.
    template <class Deliver> void Flush(Deliver deliver)
    {
        if (m_Flushing)
            return;
        m_Flushing = true;
        for (uint64_t i = 0; i < m_Held.size(); ++i)
        {
            T* object = m_Held[i];
            if (object == nullptr)
                continue;
            m_Held[i] = nullptr;
            m_Count.fetch_sub(1, std::memory_order_relaxed);
            deliver(*object);
        }
        m_Held.clear();
        m_Count.store(0, std::memory_order_relaxed);
        m_Flushing = false;
    }

private:
    dynamic_array<T*> m_Held;
    std::atomic<uint32_t>& m_Count;
    bool m_Flushing = false;
};

// The few message handlers whose receivers let a held notice wait. A handler
// joins once; past Capacity none joins, so such notices go at once.
template <class Handler, int Capacity> class HeldNoticeHandlers
{
public:
    // True when handler joined now (not null, not already in, room left).
    bool Allow(Handler handler)
    {
        if (handler == nullptr || Contains(handler) || m_Count == Capacity)
            return false;
        m_Handlers[m_Count++] = handler;
        return true;
    }
    bool Contains(Handler handler) const
    {
        for (int i = 0; i < m_Count; ++i)
            if (m_Handlers[i] == handler)
                return true;
        return false;
    }
    bool Empty() const { return m_Count == 0; }

private:
    Handler m_Handlers[Capacity] = {};
    int m_Count = 0;
};
