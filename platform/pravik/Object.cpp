#include "platform/pravik/Object.h"

#include "platform/pravik/Gc.h"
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

void RunDestructor(void* object)
{
    static_cast<Object*>(object)->~Object();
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
    auto v = reinterpret_cast<uintptr_t>(this) >> 3;
    return static_cast<int32_t>(v ^ (v >> 32));
}

Object* AllocateObject(ClassInfo* klass, size_t size)
{
    Linked(klass);
    if (!klass->shape.construct)
    {
        // Abstract classes and interfaces have no instances.
        ThrowInvalidOperation("Cannot create an instance of an abstract class or interface.");
    }
    if (size == 0)
        size = klass->shape.instanceSize;
    void* memory = klass->shape.pointerFree ? gc::AllocPointerFree(size) : gc::Alloc(size);
    Object* obj = klass->shape.construct(memory);
    obj->m_Class = klass;
    if (klass->decl.needsFinalizer)
        gc::RegisterFinalizer(obj, &RunDestructor);
    return obj;
}

ClassInfo* ObjectClass()
{
    return Linked(&Object::s_Class);
}

} // namespace pravik
