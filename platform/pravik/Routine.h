#pragma once
// Iterator routines: C# iterator methods (`IEnumerator` routines) written as
// C++20 coroutines.
//
//   pravik::Routine Enemy::Patrol(int32_t steps) {
//     for (int32_t i = 0; i < steps; ++i) co_yield pravik::Box(i);
//     co_yield nullptr;
//   }
//
// Calling the method runs nothing: it returns the routine object, a managed
// IEnumerator. MoveNext runs the body to its next co_yield (true) or to its
// end (false); get_Current is the value yielded last; Dispose abandons a
// suspended routine (destructors of its live locals run); Reset raises
// NotSupportedException. An exception escaping the body ends the routine and
// leaves MoveNext. Routine frames are collector memory: the locals and
// parameters they hold are managed references like any other.
#include <coroutine>
#include <type_traits>

#include "platform/pravik/Boxing.h"
#include "platform/pravik/Gc.h"
#include "platform/pravik/Interfaces.h"

namespace pravik
{

class RoutineObject final : public Object, public System::Collections::IEnumerator, public System::IDisposable
{
    PRAVIK_OBJECT(RoutineObject, Object)
public:
    // Inline: the frame loop steps every running routine every frame.
    bool MoveNext() override
    {
        if (!m_Frame || m_State == -1)
        {
            // Finished, disposed, or re-entered from its own body.
            return false;
        }
        const std::coroutine_handle<> handle = std::coroutine_handle<>::from_address(m_Frame);
        m_State = -1;
        try
        {
            handle.resume();
        }
        catch (...)
        {
            Finish();
            throw;
        }
        if (handle.done())
        {
            Finish();
            return false;
        }
        m_State = 1;
        return true;
    }
    Object* get_Current() override { return m_Current; }
    void Reset() override;
    void Dispose() override;
    // 0 before the first step, 1 while suspended after a step, -1 while running
    // and after the end.
    int32_t State() const { return m_State; }

    // Destroys the frame (its live locals' destructors run) and ends the routine.
    [[gnu::noinline]] void Finish();

    void* m_Frame; // the coroutine frame while the routine can still run
    Object* m_Current;
    int32_t m_State;
};

struct RoutinePromise;

// What an iterator method returns: the routine object.
class Routine
{
public:
    using promise_type = RoutinePromise;
    using PravikManagedType = System::Collections::IEnumerator;

    explicit Routine(RoutineObject* object) : m_Object(object) {}
    Object* AsObject() const { return m_Object; }
    RoutineObject* Get() const { return m_Object; }
    operator System::Collections::IEnumerator*() const { return m_Object; }
    operator Object*() const { return m_Object; }

private:
    RoutineObject* m_Object;
};

struct RoutinePromise
{
    RoutineObject* object = nullptr;

    static void* operator new(size_t size) { return gc::Alloc(size); }
    static void operator delete(void* p) { gc::Free(p); }

    Routine get_return_object();
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { throw; }

    std::suspend_always yield_value(std::nullptr_t)
    {
        object->m_Current = nullptr;
        return {};
    }
    template <typename T> std::suspend_always yield_value(T* ref)
    {
        object->m_Current = ToObject(ref);
        return {};
    }
    // `yield return 5` boxes the value.
    template <typename T>
    requires(std::is_arithmetic_v<T> || std::is_enum_v<T>) std::suspend_always yield_value(T value)
    {
        object->m_Current = Box(value);
        return {};
    }
};

} // namespace pravik
