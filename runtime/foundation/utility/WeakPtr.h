#pragma once

#include <atomic>
#include <cstdint>
#include <new>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/utility/ThreadSharedObject.h"

// The shared record behind weak pointers: a ThreadSharedObject that remembers
// the label it is freed under.
class WeakPtrSharedData : public ThreadSharedObject
{
public:
    explicit WeakPtrSharedData(MemLabelId label) : m_Label(label) {}

    MemLabelId GetLabel() const { return m_Label; }
    void Release() { ThreadSharedObject::Release(this, m_Label); }

private:
    MemLabelId m_Label;
};

static_assert(sizeof(WeakPtrSharedData) == 16, "dispatch pointer, count, label");

// A pointer that learns when its target is gone. The target owns one reference
// to the shared record; every WeakPtr holds another. When the target is
// destroyed it calls DetachTarget, after which every WeakPtr reads null.
template <class T> class WeakPtr
{
public:
    class SharedData : public WeakPtrSharedData
    {
    public:
        SharedData(T* target, MemLabelId label) : WeakPtrSharedData(label), m_Target(target) {}
        ~SharedData() override = default;

        // The target, or null once it is gone.
        virtual T* GetTarget() const { return m_Target.load(std::memory_order_acquire); }

        // For the target: a record pointing at target, allocated under label
        // (16-byte aligned) with the target's reference taken.
        static SharedData* Create(T* target, MemLabelId label)
        {
            void* memory = LabelledAlloc(label, sizeof(SharedData), kDefaultMemAlignment, 0, "", __LINE__);
            return new (memory) SharedData(target, label);
        }
        // For the target's destruction: clears the target and drops its reference.
        void DetachTarget()
        {
            m_Target.store(nullptr, std::memory_order_release);
            Release();
        }

    private:
        std::atomic<T*> m_Target;
    };

    WeakPtr() = default;
    explicit WeakPtr(SharedData* data) : m_Data(data)
    {
        if (m_Data != nullptr)
            m_Data->AddRef();
    }
    WeakPtr(const WeakPtr& other) : WeakPtr(other.m_Data) {}
    WeakPtr(WeakPtr&& other) noexcept : m_Data(other.m_Data) { other.m_Data = nullptr; }
    WeakPtr& operator=(const WeakPtr& other)
    {
        if (m_Data != other.m_Data)
        {
            if (other.m_Data != nullptr)
                other.m_Data->AddRef();
            Reset();
            m_Data = other.m_Data;
        }
        return *this;
    }
    WeakPtr& operator=(WeakPtr&& other) noexcept
    {
        if (this != &other)
        {
            Reset();
            m_Data = other.m_Data;
            other.m_Data = nullptr;
        }
        return *this;
    }
    ~WeakPtr() { Reset(); }

    T* Get() const { return m_Data != nullptr ? m_Data->GetTarget() : nullptr; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    SharedData* GetSharedData() const { return m_Data; }

    void Reset()
    {
        if (m_Data != nullptr)
            m_Data->Release();
        m_Data = nullptr;
    }

private:
    SharedData* m_Data = nullptr;
};
