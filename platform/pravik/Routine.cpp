#include "platform/pravik/Routine.h"

#include "platform/pravik/Throw.h"

namespace pravik
{

namespace
{

using Handle = std::coroutine_handle<RoutinePromise>;
constexpr uint16_t kImpl = kMethodPublic | kMethodVirtual | kMethodFinal;

MethodInfo kRoutineMethods[] = {
    PRAVIK_METHOD(RoutineObject, MoveNext, kImpl),
    PRAVIK_METHOD(RoutineObject, get_Current, kImpl | kMethodSpecialName),
    PRAVIK_METHOD(RoutineObject, Reset, kImpl),
    PRAVIK_METHOD(RoutineObject, Dispose, kImpl),
};
const ClassGetter kRoutineInterfaces[] = {&ClassOf<System::Collections::IEnumerator>,
                                          &ClassOf<System::IDisposable>};

void Finish(RoutineObject* r)
{
    if (r->m_Frame)
    {
        void* frame = r->m_Frame;
        r->m_Frame = nullptr;
        Handle::from_address(frame).destroy();
    }
    r->m_State = -1;
}

} // namespace

PRAVIK_DEFINE_CLASS(RoutineObject, {.nameSpace = "System.Runtime.CompilerServices",
                                    .name = "IteratorRoutine",
                                    .flags = kTypeNotPublic | kTypeSealed,
                                    .interfaces = kRoutineInterfaces,
                                    .methods = kRoutineMethods});

Routine RoutinePromise::get_return_object()
{
    object = static_cast<RoutineObject*>(AllocateObject(ClassOf<RoutineObject>()));
    object->m_Frame = Handle::from_promise(*this).address();
    return Routine(object);
}

bool RoutineObject::MoveNext()
{
    if (!m_Frame || m_State == -1)
    {
        // Finished, disposed, or re-entered from its own body.
        return false;
    }
    Handle h = Handle::from_address(m_Frame);
    m_State = -1;
    try
    {
        h.resume();
    }
    catch (...)
    {
        Finish(this);
        throw;
    }
    if (h.done())
    {
        Finish(this);
        return false;
    }
    m_State = 1;
    return true;
}

void RoutineObject::Reset()
{
    ThrowNotSupported();
}

void RoutineObject::Dispose()
{
    if (m_State == -1 && m_Frame)
        return; // running: the body disposes itself later
    Finish(this);
}

} // namespace pravik
