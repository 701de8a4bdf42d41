/*
 * Creates arrays and does the checked work on them: copying and clearing ranges of elements. Both
 * New overloads end in the same allocation, which takes the array's class from its element class.
 * Copy and Clear check their arguments first and then work on raw memory, so a call that throws
 * has changed no element.
 */
#include "platform/pravik/Array.h"

#include <cstring>

#include "platform/pravik/Registration.h"

namespace System
{

// The parent is given as the address of a getter, so building this record reads no other class
// record. instanceSize covers the 32 bytes before the elements only.
pravik::ClassInfo Array::s_Class{
    pravik::ClassDecl{.nameSpace = "System",
                      .name = "Array",
                      .parent = &pravik::ClassOf<pravik::Object>,
                      .flags = pravik::kTypePublic | pravik::kTypeAbstract | pravik::kTypeSerializable},
    pravik::ClassShape{.kind = pravik::ClassKind::Class, .instanceSize = sizeof(Array)}};
static pravik::ClassRegistrar s_arrayRegistrar(&Array::s_Class);

Array* Array::New(pravik::ClassInfo* elementClass, uint32_t length)
{
    return New(elementClass, length, nullptr);
}

Array* Array::New(pravik::ClassInfo* elementClass, uint32_t length,
                  pravik::Object* (*construct)(void* memory))
{
    // The limit lies below the int32 maximum, so get_Length never turns negative.
    if (length > 0x7FFFFFC7u)
        pravik::ThrowOverflow("Arithmetic operation resulted in an overflow.");
    pravik::ClassInfo* arrayClass = pravik::ArrayClassOf(elementClass);
    // Three references take 32 + 3 * 8 = 56 bytes.
    size_t size = 32 + static_cast<size_t>(length) * pravik::ArrayElementSize(elementClass);
    auto* a = static_cast<Array*>(construct != nullptr ? pravik::AllocateObject(arrayClass, size, construct)
                                                       : pravik::AllocateObject(arrayClass, size));
    // The allocation is told only a byte size, so the element count has to be stored here.
    a->m_Length = length;
    return a;
}

pravik::ClassInfo* Array::ElementClass() const
{
    return GetClass()->elementClass;
}

uint32_t Array::ElementSize() const
{
    return pravik::ArrayElementSize(ElementClass());
}

void Array::Copy(Array* source, int32_t sourceIndex, Array* destination, int32_t destinationIndex,
                 int32_t length)
{
    if (!source)
        pravik::ThrowArgumentNull("sourceArray");
    if (!destination)
        pravik::ThrowArgumentNull("destinationArray");
    if (length < 0)
        pravik::ThrowArgumentOutOfRange("length");
    if (sourceIndex < 0)
        pravik::ThrowArgumentOutOfRange("sourceIndex");
    if (destinationIndex < 0)
        pravik::ThrowArgumentOutOfRange("destinationIndex");
    // The sums are made in 64 bits, because index 2147483647 plus length 1 would overflow an
    // int32. An index equal to the array's length is accepted when length is 0.
    if (static_cast<int64_t>(sourceIndex) + length > source->m_Length ||
        static_cast<int64_t>(destinationIndex) + length > destination->m_Length)
    {
        pravik::ThrowArgument("Destination array was not long enough.");
    }
    pravik::ClassInfo* se = source->ElementClass();
    pravik::ClassInfo* de = destination->ElementClass();
    // Strings may go into an object array, but not the other way round, and value types need the
    // same class on both sides.
    if (se != de && !(pravik::IsReferenceType(se) && pravik::IsAssignableFrom(de, se)))
    {
        pravik::ThrowArgument("Arrays must be of the same type.");
    }
    uint32_t size = source->ElementSize();
    // memmove, because source and destination may be overlapping ranges of one array.
    std::memmove(destination->ElementAddress(static_cast<uint32_t>(destinationIndex)),
                 source->ElementAddress(static_cast<uint32_t>(sourceIndex)),
                 static_cast<size_t>(length) * size);
}

void Array::Clear(Array* array, int32_t index, int32_t length)
{
    if (!array)
        pravik::ThrowArgumentNull("array");
    if (index < 0 || length < 0 || static_cast<int64_t>(index) + length > array->m_Length)
    {
        pravik::ThrowIndexOutOfRange();
    }
    // Zero bytes make references null and numbers 0.
    std::memset(array->ElementAddress(static_cast<uint32_t>(index)), 0,
                static_cast<size_t>(length) * array->ElementSize());
}

} // namespace System

namespace pravik
{
ClassInfo* ArrayBaseClass()
{
    return Linked(&System::Array::s_Class);
}
} // namespace pravik
