#pragma once
// The root of every managed object (System.Object).
//
// Header (16 bytes, the runtime's own): the C++ dispatch pointer, then the
// class record. Instance fields of derived classes start at byte 16. Monitors
// live in a side table (Monitor.h), never in the object.
//
// Managed classes are C++ classes with single inheritance from their managed
// base (interfaces are extra abstract bases). Their C++ constructors must do
// nothing but what the compiler does (no member initialisers): the runtime
// creates objects with zeroed fields and runs the managed constructor, a
// member named `Ctor`, separately. Objects come only from the collector
// (pravik::New, pravik_object_new), never from operator new.
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/pravik/Gc.h"
#include "platform/pravik/Metadata.h"

namespace System
{
class String;
}

namespace pravik
{

class Object
{
public:
    static ClassInfo s_Class;
    friend ClassInfo* PravikClassOf(Object const*) { return &s_Class; }

    virtual ~Object() = default;
    virtual System::String* ToString();
    virtual bool Equals(Object* other);
    virtual int32_t GetHashCode();
    // System.Object.Finalize: run by the collector once the object is
    // unreachable, for classes that declare needsFinalizer. An override
    // releases what the object owns and ends with its base's Finalize, also
    // when its own work throws (pravik::TryFinally); the exception then
    // reaches the collector, which catches it (pravik_set_finalizer_exception_hook).
    virtual void Finalize() {}

    ClassInfo* GetClass() const { return m_Class; }
    // Managed parameterless constructor of System.Object: nothing to do.
    void Ctor() {}

    Object() {}

private:
    friend Object* AllocateObject(ClassInfo* klass, size_t size, Object* (*construct)(void* memory));
    template <typename T> friend T* AllocateInstance(ClassInfo* klass);
    ClassInfo* m_Class;
};
static_assert(sizeof(Object) == 16, "the object header is 16 bytes");

// ---- class lookup for C++ types ----------------------------------------------
// ClassOf<T>() finds the class record of a C++ type through the function
// PravikClassOf(T const*), which each managed type provides (a hidden friend
// declared by PRAVIK_OBJECT / PRAVIK_INTERFACE, or a namespace-scope function
// declared by PRAVIK_VALUE_TYPE / PRAVIK_ENUM next to the type).
ClassInfo* PravikClassOf(bool const*);
ClassInfo* PravikClassOf(char16_t const*);
ClassInfo* PravikClassOf(int8_t const*);
ClassInfo* PravikClassOf(uint8_t const*);
ClassInfo* PravikClassOf(int16_t const*);
ClassInfo* PravikClassOf(uint16_t const*);
ClassInfo* PravikClassOf(int32_t const*);
ClassInfo* PravikClassOf(uint32_t const*);
ClassInfo* PravikClassOf(int64_t const*);
ClassInfo* PravikClassOf(uint64_t const*);
ClassInfo* PravikClassOf(float const*);
ClassInfo* PravikClassOf(double const*);
ClassInfo* VoidClass();

template <typename T> ClassInfo* ClassOf()
{
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_void_v<U>)
    {
        return VoidClass();
    }
    else
    {
        static_assert(!std::is_pointer_v<U>, "ClassOf takes the class, not a reference to it");
        return Linked(PravikClassOf(static_cast<U const*>(nullptr)));
    }
}

// The class of an element or argument type: a reference U* stands for U.
template <typename T> ClassInfo* ElementClassOf()
{
    return ClassOf<std::remove_pointer_t<T>>();
}

// True for C++ types that are managed references when held by pointer.
template <typename T> constexpr bool kIsManagedClass = std::is_base_of_v<Object, T>;
template <typename T>
concept ManagedInterface = !std::is_base_of_v<Object, T> && requires
{
    T::s_Class;
}
&&std::is_polymorphic_v<T>;
template <typename T> constexpr bool kIsReferenceType = kIsManagedClass<T> || ManagedInterface<T>;

namespace detail
{
// An interface subobject's dispatch pointer fixes the object's class and
// the subobject's place in it, so the distance to the object start is the
// same for every reference with that pointer: the cross cast (a search of
// the class's bases) is made once per dispatch pointer and thread, and
// hash keys held by interface (the UI registries) pay one load after that.
struct CrossCastEntry
{
    const void* dispatch;
    ptrdiff_t toObject;
};
inline thread_local CrossCastEntry t_CrossCasts[64];

template <typename T> Object* CrossCastToObject(T* p)
{
    const void* dispatch = *reinterpret_cast<const void* const*>(p);
    CrossCastEntry& entry = t_CrossCasts[(reinterpret_cast<uintptr_t>(dispatch) >> 4) & 63];
    if (entry.dispatch == dispatch)
        return reinterpret_cast<Object*>(reinterpret_cast<char*>(p) + entry.toObject);
    Object* object = dynamic_cast<Object*>(p);
    if (object)
        entry = {dispatch, reinterpret_cast<char*>(object) - reinterpret_cast<char*>(p)};
    return object;
}
} // namespace detail

// The object start of a managed reference held through any base.
template <typename T> Object* ToObject(T* p)
{
    if constexpr (kIsManagedClass<T>)
    {
        return const_cast<Object*>(static_cast<const Object*>(p));
    }
    else
    {
        static_assert(ManagedInterface<T>, "not a managed reference type");
        return p ? detail::CrossCastToObject(const_cast<std::remove_cv_t<T>*>(p)) : nullptr;
    }
}
inline Object* ToObject(std::nullptr_t)
{
    return nullptr;
}

// A managed reference of static type T* for an object known to be one.
template <typename T> T* FromObject(Object* o)
{
    if constexpr (std::is_same_v<std::remove_cv_t<T>, Object>)
    {
        return o;
    }
    else if constexpr (kIsManagedClass<T>)
    {
        return static_cast<T*>(o);
    }
    else
    {
        return o ? dynamic_cast<T*>(o) : nullptr;
    }
}

// ---- allocation --------------------------------------------------------------
// A new object of the class: zeroed fields, dispatch pointer and class set,
// no managed constructor run. Raises OutOfMemoryException on exhaustion.
// `size` 0 means the class's instance size (strings and arrays pass theirs).
Object* AllocateObject(ClassInfo* klass, size_t size);
// The same with the C++ object made by `construct` instead of the class's own
// constructor: a typed view of the class (System::ArrayOf<T>) is made as the
// type it is used as.
Object* AllocateObject(ClassInfo* klass, size_t size, Object* (*construct)(void* memory));
inline Object* AllocateObject(ClassInfo* klass)
{
    return AllocateObject(klass, 0);
}
// Runs the class's static constructor once (StaticConstructor.cpp).
void RunClassConstructor(ClassInfo* klass);
inline void EnsureClassConstructed(ClassInfo* klass)
{
    if (klass->decl.staticConstructor && klass->staticState.load(std::memory_order_acquire) != 2)
    {
        RunClassConstructor(klass);
    }
}

// AllocateObject for the class record of the C++ class T: an instance that
// needs no finalizer is built in place, without the generic path's indirect
// construction.
template <typename T> T* AllocateInstance(ClassInfo* klass)
{
    if constexpr (kIsManagedClass<T> && !std::is_abstract_v<T>)
    {
        if (!klass->decl.needsFinalizer && !klass->shape.pointerFree &&
            klass->shape.instanceSize == sizeof(T))
        {
            T* obj = ::new (gc::AllocExact(sizeof(T))) T;
            obj->Object::m_Class = klass;
            return obj;
        }
    }
    return static_cast<T*>(AllocateObject(klass));
}

// C#'s `new T(args...)`: the static constructor, allocation, then the managed
// constructor `Ctor(args...)`.
template <typename T, typename... A> T* New(A&&... args)
{
    ClassInfo* klass = ClassOf<T>();
    EnsureClassConstructed(klass);
    T* obj = AllocateInstance<T>(klass);
    obj->Ctor(std::forward<A>(args)...);
    return obj;
}

// The C++ object behind pravik_object_new for a class of C++ type T.
template <typename T> Object* ConstructInPlace(void* memory)
{
    return ToObject(::new (memory) T);
}

} // namespace pravik

namespace System
{
using Object = pravik::Object;
}
