#pragma once
// One pool of lists per element type, for every temporary list of the UI
// library, so that rebuilds reuse the lists (and their capacity) from frame
// to frame instead of allocating. A returned list must not be used again:
// the next Take hands it out.
#include "managed/ui/utility/ReusablePool.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine::UI
{

template <typename T> class SharedListPool
{
public:
    using ListType = System::Collections::Generic::List<T>;

    // An empty list.
    static ListType* Take() { return Pool()->Acquire(); }
    // Emptied on the way in; its capacity stays.
    static void Return(ListType* list) { Pool()->Recycle(list); }

    static ReusablePool<ListType>* Pool()
    {
        if (s_Pool == nullptr)
        {
            s_EmptyList = pravik::NewDelegate<typename ReusablePool<ListType>::Hook, &EmptyList>();
            s_Pool = pravik::New<ReusablePool<ListType>>(nullptr, s_EmptyList);
        }
        return s_Pool;
    }

private:
    // A null list raises NullReferenceException here, before the pool
    // takes it.
    static void EmptyList(ListType* list) { pravik::NotNull(list)->Clear(); }

    // Static data, which the collector scans.
    static inline ReusablePool<ListType>* s_Pool = nullptr;
    static inline typename ReusablePool<ListType>::Hook* s_EmptyList = nullptr;
};

// A pooled list for one scope, returned on every way out of it.
template <typename T> class PooledList
{
public:
    PooledList() : m_List(SharedListPool<T>::Take()) {}
    ~PooledList() { SharedListPool<T>::Return(m_List); }
    PooledList(const PooledList&) = delete;
    PooledList& operator=(const PooledList&) = delete;

    System::Collections::Generic::List<T>* get() const { return m_List; }
    System::Collections::Generic::List<T>* operator->() const { return m_List; }

private:
    System::Collections::Generic::List<T>* m_List;
};

} // namespace TavroEngine::UI
