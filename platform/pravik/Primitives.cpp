// Class records of System.ValueType, System.Enum, System.Void and the
// primitive value types, and the value helpers behind boxing.
#include "platform/pravik/Primitives.h"

#include <cmath>
#include <cstring>

#include "platform/pravik/NumberFormat.h"
#include "platform/pravik/Registration.h"
#include "platform/pravik/String.h"

namespace pravik
{

namespace
{

// The root of the value types is itself a reference class, so its kind is Class and it has no
// unboxed size. The parent is stored as a function's address, so this row can name a class defined
// in another unit without reading its record.
ClassInfo g_valueTypeClass{ClassDecl{.nameSpace = "System",
                                     .name = "ValueType",
                                     .parent = &ClassOf<Object>,
                                     .flags = kTypePublic | kTypeAbstract | kTypeSerializable},
                           ClassShape{.kind = ClassKind::Class, .instanceSize = 16}};
// Statics of one unit are initialised in the order they are defined, so each registrar has to
// stand after the record it registers.
ClassRegistrar s_valueTypeRegistrar(&g_valueTypeClass);

ClassInfo g_enumClass{ClassDecl{.nameSpace = "System",
                                .name = "Enum",
                                .parent = &ValueTypeBaseClass,
                                .flags = kTypePublic | kTypeAbstract | kTypeSerializable},
                      ClassShape{.kind = ClassKind::Class, .instanceSize = 16}};
ClassRegistrar s_enumRegistrar(&g_enumClass);

// Void has no values, so unlike the primitives it gets neither an unboxed size nor a construct
// function.
ClassInfo g_voidClass{
    ClassDecl{.nameSpace = "System",
              .name = "Void",
              .parent = &ValueTypeBaseClass,
              .flags = kTypePublic | kTypeSealed | kTypeSerializable},
    ClassShape{
        .kind = ClassKind::ValueType, .instanceSize = 16, .elementType = kTypeVoid, .pointerFree = true}};
ClassRegistrar s_voidRegistrar(&g_voidClass);

// A box is 16 bytes followed by the value, so Int32 gives an instance size of 20 and Double gives
// 24. pointerFree holds for IntPtr too, because its m_value is a plain address and not a managed
// reference.
template <typename T> constexpr ClassShape PrimitiveShape(uint8_t elementType)
{
    return ClassShape{.kind = ClassKind::ValueType,
                      .instanceSize = static_cast<uint32_t>(16 + sizeof(T)),
                      .unboxedSize = sizeof(T),
                      .elementType = elementType,
                      .pointerFree = true,
                      .construct = &ConstructInPlace<Boxed<T>>};
}

constexpr ClassDecl PrimitiveDecl(const char* name)
{
    return ClassDecl{.nameSpace = "System",
                     .name = name,
                     .parent = &ValueTypeBaseClass,
                     .flags = kTypePublic | kTypeSealed | kTypeSerializable | kTypeSequentialLayout};
}

} // namespace

// This accessor and the two below link the record before handing it out. The PravikClassOf
// functions made by the macro return theirs as it stands, which is why Underlying links what it is
// given.
ClassInfo* ValueTypeBaseClass()
{
    return Linked(&g_valueTypeClass);
}
ClassInfo* EnumBaseClass()
{
    return Linked(&g_enumClass);
}
ClassInfo* VoidClass()
{
    return Linked(&g_voidClass);
}

// One row per primitive: C++ type, managed name, element type. A row makes
// the class record, registers it and answers PravikClassOf for the type.
#define PRAVIK_PRIMITIVE(Type, Name, Code)                                                                   \
    namespace                                                                                                \
    {                                                                                                        \
    ClassInfo g_##Name##Class{PrimitiveDecl(#Name), PrimitiveShape<Type>(Code)};                             \
    ClassRegistrar s_##Name##Registrar(&g_##Name##Class);                                                    \
    }                                                                                                        \
    ClassInfo* PravikClassOf(Type const*)                                                                    \
    {                                                                                                        \
        return &g_##Name##Class;                                                                             \
    }

// Type fixes the size of the box and Code fixes how ReadInteger, ValueEquals and ValueHash read
// it, so the two must describe the same width and signedness.
PRAVIK_PRIMITIVE(bool, Boolean, kTypeBoolean)
PRAVIK_PRIMITIVE(char16_t, Char, kTypeChar)
PRAVIK_PRIMITIVE(int8_t, SByte, kTypeI1)
PRAVIK_PRIMITIVE(uint8_t, Byte, kTypeU1)
PRAVIK_PRIMITIVE(int16_t, Int16, kTypeI2)
PRAVIK_PRIMITIVE(uint16_t, UInt16, kTypeU2)
PRAVIK_PRIMITIVE(int32_t, Int32, kTypeI4)
PRAVIK_PRIMITIVE(uint32_t, UInt32, kTypeU4)
PRAVIK_PRIMITIVE(int64_t, Int64, kTypeI8)
PRAVIK_PRIMITIVE(uint64_t, UInt64, kTypeU8)
PRAVIK_PRIMITIVE(float, Single, kTypeR4)
PRAVIK_PRIMITIVE(double, Double, kTypeR8)
PRAVIK_PRIMITIVE(IntPtr, IntPtr, kTypeI)
#undef PRAVIK_PRIMITIVE

// ---- value helpers ---------------------------------------------------------------

namespace
{

// The class whose element type decides how a value of `klass` is read: the
// underlying type for enums.
ClassInfo* Underlying(ClassInfo* klass)
{
    Linked(klass);
    // An enum over int32_t yields the Int32 record here. An enum without an enumBase falls through
    // and stands for itself.
    if (klass->shape.kind == ClassKind::Enum && klass->decl.enumBase)
        return Linked(klass->decl.enumBase());
    return klass;
}

// Widens the value to 64 bits by its own signedness: an SByte of -1 gives -1, a Byte of 255 gives
// 255. Floating-point types and structs return false and leave *out unset, so callers must test
// the result first.
bool ReadInteger(ClassInfo* klass, const void* p, int64_t* out)
{
    switch (ElementTypeOf(Underlying(klass)))
    {
    case kTypeBoolean:
        *out = *static_cast<const bool*>(p);
        return true;
    case kTypeChar:
        *out = *static_cast<const char16_t*>(p);
        return true;
    case kTypeI1:
        *out = *static_cast<const int8_t*>(p);
        return true;
    case kTypeU1:
        *out = *static_cast<const uint8_t*>(p);
        return true;
    case kTypeI2:
        *out = *static_cast<const int16_t*>(p);
        return true;
    case kTypeU2:
        *out = *static_cast<const uint16_t*>(p);
        return true;
    case kTypeI4:
        *out = *static_cast<const int32_t*>(p);
        return true;
    case kTypeU4:
        *out = *static_cast<const uint32_t*>(p);
        return true;
    case kTypeI8:
        *out = *static_cast<const int64_t*>(p);
        return true;
    // Values above INT64_MAX come out negative, 2^64 - 1 as -1. Distinct values stay distinct,
    // which is enough for equality and hashing but not for ordering.
    case kTypeU8:
        *out = static_cast<int64_t>(*static_cast<const uint64_t*>(p));
        return true;
    case kTypeI:
        *out = reinterpret_cast<intptr_t>(static_cast<const IntPtr*>(p)->m_value);
        return true;
    default:
        return false;
    }
}

} // namespace

System::String* FormatValue(ClassInfo* klass, const void* value)
{
    // PrimitiveShape sets an element type and ShapeOfClass does not, which tells a plain struct
    // from a primitive. Enums have their own kind and go on to FormatPrimitive.
    if (klass->shape.kind == ClassKind::ValueType && !klass->shape.elementType)
    {
        // A struct without ToString of its own shows its type name.
        char name[512] = "";
        AppendTypeName(&klass->byval, name, sizeof(name), '+');
        return System::String::New(name);
    }
    return System::String::New(FormatPrimitive(klass, value, ""));
}

// Both pointers must address bare values of klass, not boxes; nothing here checks that their types
// agree.
bool ValueEquals(ClassInfo* klass, const void* a, const void* b)
{
    switch (ElementTypeOf(Underlying(klass)))
    {
    case kTypeR4:
    {
        float x = *static_cast<const float*>(a), y = *static_cast<const float*>(b);
        // Two NaNs count as equal here, although == says they differ; +0 and -0 are equal through
        // ==.
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    case kTypeR8:
    {
        double x = *static_cast<const double*>(a), y = *static_cast<const double*>(b);
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    default:
        break;
    }
    // Both reads use the same klass, so they succeed or fail together; failure leaves only the raw
    // byte comparison.
    int64_t x, y;
    if (ReadInteger(klass, a, &x) && ReadInteger(klass, b, &y))
        return x == y;
    return std::memcmp(a, b, klass->shape.unboxedSize) == 0;
}

int32_t ValueHash(ClassInfo* klass, const void* value)
{
    switch (ElementTypeOf(Underlying(klass)))
    {
    case kTypeR4:
    {
        float f = *static_cast<const float*>(value);
        if (f == 0.0f)
            return 0; // +0 and -0 are equal
        int32_t bits;
        // Copies the bit pattern rather than converting the number, so 1.0f hashes to 0x3F800000
        // and not to 1.
        std::memcpy(&bits, &f, 4);
        return bits;
    }
    case kTypeR8:
    {
        double d = *static_cast<const double*>(value);
        if (d == 0.0)
            return 0;
        int64_t bits;
        std::memcpy(&bits, &d, 8);
        return static_cast<int32_t>(bits) ^ static_cast<int32_t>(bits >> 32);
    }
    default:
        break;
    }
    // The two halves are folded together: 5 hashes to 5, 4294967296 to 1, and -1 to 0 because its
    // sign-extended halves cancel.
    int64_t v;
    if (ReadInteger(klass, value, &v))
        return static_cast<int32_t>(v) ^ static_cast<int32_t>(v >> 32);
    // Structs: hash of the raw bytes.
    uint32_t h = 2166136261u;
    // Bytes are read unsigned so that none is sign-extended, and the unsigned multiplication wraps
    // by definition. Each byte is mixed in before the multiplication, so their order affects the
    // hash.
    auto* p = static_cast<const unsigned char*>(value);
    for (uint32_t i = 0; i < klass->shape.unboxedSize; ++i)
        h = (h ^ p[i]) * 16777619u;
    return static_cast<int32_t>(h);
}

// Two different enums over Int32 also unbox as each other, since both reduce to the Int32 record.
// Int32 and UInt32 do not, though their sizes match, because their records differ.
bool CanUnbox(ClassInfo* boxClass, ClassInfo* target)
{
    if (boxClass == target)
        return true;
    // An enum and its underlying integer type unbox as each other.
    return IsValueType(boxClass) && IsValueType(target) && Underlying(boxClass) == Underlying(target) &&
           (boxClass->shape.kind == ClassKind::Enum || target->shape.kind == ClassKind::Enum);
}

} // namespace pravik
