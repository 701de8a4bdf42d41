/*
 * Implements the root managed class and the generic allocation path that objects are created
 * through. Allocation links the class record, picks a collector call by shape and size, constructs
 * the C++ object in that memory, then stamps its class. Classes that need a finalizer are also
 * registered with RunFinalizer, which later reports an escaping managed exception through the
 * process-wide hook.
 */
#include "platform/pravik/Object.h"

#include <atomic>

#include "platform/pravik/Exception.h"
#include "platform/pravik/Gc.h"
#include "platform/pravik/Pravik.h"
#include "platform/pravik/Primitives.h"
#include "platform/pravik/Registration.h"
#include "platform/pravik/String.h"

namespace pravik
{

namespace
{

MethodInfo kObjectMethods[] = {
    PRAVIK_CTOR(Object, kMethodPublic),
    PRAVIK_METHOD(Object, ToString, kMethodPublic | kMethodVirtual),
    PRAVIK_METHOD(Object, Equals, kMethodPublic | kMethodVirtual),
    PRAVIK_METHOD(Object, GetHashCode, kMethodPublic | kMethodVirtual),
};

std::atomic<PravikFinalizerExceptionHook> g_finalizerExceptionHook{nullptr};

// The collector's boundary: a managed exception that leaves Finalize stops
// here (the collector is C code and cannot unwind). The C++ destructor runs
// after Finalize in every case.
void RunFinalizer(void* object)
{
    auto* obj = static_cast<Object*>(object);
    try
    {
        obj->Finalize();
    }
    catch (const ManagedException& e)
    {
        // Loaded once, so the hook tested is the hook called even if another thread replaces it
        // meanwhile.
        if (PravikFinalizerExceptionHook hook = g_finalizerExceptionHook.load(std::memory_order_acquire))
            hook(e.Get());
    }
    // The virtual destructor reaches the most derived type; the memory itself is not freed here.
    obj->~Object();
}

} // namespace

ClassInfo Object::s_Class{ClassDecl{.image = "mscorlib.dll",
                                    .nameSpace = "System",
                                    .name = "Object",
                                    .flags = kTypePublic | kTypeSerializable,
                                    .methods = kObjectMethods},
                          ClassShape{.kind = ClassKind::Class,
                                     .instanceSize = sizeof(Object),
                                     .elementType = kTypeObject,
                                     .construct = &ConstructInPlace<Object>}};
static ClassRegistrar s_objectRegistrar(&Object::s_Class);

System::String* Object::ToString()
{
    char name[512] = "";
    AppendTypeName(&GetClass()->byval, name, sizeof(name), '+');
    return System::String::New(name);
}

bool Object::Equals(Object* other)
{
    return this == other;
}

int32_t Object::GetHashCode()
{
    // Identity hash: drops the low alignment bits, then folds the high half into the low. Address
    // 0x1000000040 gives v = 0x200000008, and 8 ^ 2 = 10.
    auto v = reinterpret_cast<uintptr_t>(this) >> 3;
    return static_cast<int32_t>(v ^ (v >> 32));
}

Object* AllocateObject(ClassInfo* klass, size_t size)
{
    // Linked before the call because shape is read while its arguments are evaluated.
    Linked(klass);
    return AllocateObject(klass, size, klass->shape.construct);
}

Object* AllocateObject(ClassInfo* klass, size_t size, Object* (*construct)(void* memory))
{
    Linked(klass);
    // The class's own constructor is checked too, so passing a construct function cannot
    // instantiate an abstract class.
    if (!klass->shape.construct || !construct)
    {
        // Abstract classes and interfaces have no instances.
        ThrowInvalidOperation("Cannot create an instance of an abstract class or interface.");
    }
    void* memory;
    if (klass->shape.pointerFree)
        memory = gc::AllocPointerFree(size != 0 ? size : klass->shape.instanceSize);
    else if (size == 0)
        memory = gc::AllocExact(klass->shape.instanceSize); // an instance: nothing follows its fields
    else
        memory = gc::Alloc(size); // a string's or an array's elements run to its end

    Object* obj = construct(memory);
    // The C++ constructor leaves m_Class unset, so GetClass is valid only from here on.
    obj->m_Class = klass;
    // Registered last, so the collector only gets a fully built object to finalize.
    if (klass->decl.needsFinalizer)
        gc::RegisterFinalizer(obj, &RunFinalizer);
    return obj;
}

ClassInfo* ObjectClass()
{
    return Linked(&Object::s_Class);
}

} // namespace pravik

void pravik_set_finalizer_exception_hook(PravikFinalizerExceptionHook hook)
{
    pravik::g_finalizerExceptionHook.store(hook, std::memory_order_release);
}
