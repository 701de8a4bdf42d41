#pragma once

#include <atomic>

// A reference-counted platform object (the advertising views' wrappers and
// other objects native code hands out as plain pointers): made with one
// reference; the last Release deletes it.
class UIKitObject
{
public:
    UIKitObject() = default;
    UIKitObject(const UIKitObject&) = delete;
    UIKitObject& operator=(const UIKitObject&) = delete;

    void Retain() { m_References.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    int ReferenceCount() const { return m_References.load(std::memory_order_relaxed); }

protected:
    virtual ~UIKitObject() = default;

private:
    std::atomic<int> m_References{1};
};
