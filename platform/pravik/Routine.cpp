/*
 * Creates the managed object for a new coroutine frame and tears that frame down again. From
 * get_return_object on, the object and the promise point at each other; Finish cuts the link and
 * destroys the frame, whether MoveNext reached the end, the body threw or Dispose was called.
 */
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

void RoutineObject::Finish()
{
    if (m_Frame)
    {
        // The field is cleared before destroy(), so a local's destructor that calls MoveNext or
        // Dispose on this routine finds no frame and cannot destroy it twice.
        void* frame = m_Frame;
        m_Frame = nullptr;
        Handle::from_address(frame).destroy();
    }
    m_State = -1;
}

void RoutineObject::Reset()
{
    ThrowNotSupported();
}

void RoutineObject::Dispose()
{
    // State -1 is shared by running and ended routines; only the frame tells them apart.
    if (m_State == -1 && m_Frame)
        return; // running: the body disposes itself later
    Finish();
}

} // namespace pravik
