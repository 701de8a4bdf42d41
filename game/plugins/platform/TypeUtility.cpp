/*
 * Answers two questions about run-time types: what a type's default value is, and which type
 * belongs to a numeric type code. The codes go through a constant table of getter functions, which
 * the first lookup turns into a managed array kept in a static field for later calls.
 */
#include "game/plugins/platform/TypeUtility.h"

#include "platform/pravik/DBNull.h"
#include "platform/pravik/DateTime.h"
#include "platform/pravik/Decimal.h"
#include "platform/pravik/Throw.h"

namespace game
{

namespace
{
pravik::FieldInfo kTypeUtilityFields[] = {
    PRAVIK_STATIC_FIELD(TypeUtility, s_TypeCodes, pravik::kFieldPrivate),
};
pravik::MethodInfo kTypeUtilityMethods[] = {
    PRAVIK_METHOD(TypeUtility, GetDefaultValue, kStaticMethod),
    PRAVIK_METHOD(TypeUtility, GetTypeFromTypeCode, kStaticMethod),
};

using Getter = System::Type* (*)();
// Gives every type a plain function of the same signature, so the table can hold pointers and no
// type is looked up until the array is built.
template <typename T> System::Type* TypeOf()
{
    return pravik::Typeof<T>();
}

// One row per type code, in code order; none where the code has no type.
const Getter kTypeCodeTable[TypeUtility::kTypeCodeCount] = {
    nullptr,                   // 0 empty
    &TypeOf<pravik::Object>,   // 1 object
    &TypeOf<System::DBNull>,   // 2 database null
    &TypeOf<bool>,             // 3
    &TypeOf<char16_t>,         // 4
    &TypeOf<int8_t>,           // 5
    &TypeOf<uint8_t>,          // 6
    &TypeOf<int16_t>,          // 7
    &TypeOf<uint16_t>,         // 8
    &TypeOf<int32_t>,          // 9
    &TypeOf<uint32_t>,         // 10
    &TypeOf<int64_t>,          // 11
    &TypeOf<uint64_t>,         // 12
    &TypeOf<float>,            // 13
    &TypeOf<double>,           // 14
    &TypeOf<System::Decimal>,  // 15
    &TypeOf<System::DateTime>, // 16
    nullptr,                   // 17 unassigned
    &TypeOf<System::String>,   // 18
};
} // namespace

PRAVIK_DEFINE_CLASS(TypeUtility, {.image = kGameImage,
                                  .name = "TypeUtility",
                                  .fields = kTypeUtilityFields,
                                  .methods = kTypeUtilityMethods});

pravik::Array<System::Type*>* TypeUtility::s_TypeCodes = nullptr;

pravik::Object* TypeUtility::GetDefaultValue(System::Type* type)
{
    if (type == nullptr)
        pravik::ThrowNullReference();
    if (!type->get_IsValueType())
        return nullptr;
    // The new object's zeroed content is the default: int32_t gives a boxed 0 and bool a boxed
    // false, while a reference type such as String has already left with null above.
    return pravik::AllocateObject(type->Class());
}

System::Type* TypeUtility::GetTypeFromTypeCode(int32_t code)
{
    if (s_TypeCodes == nullptr)
    {
        auto* table = pravik::Array<System::Type*>::New(kTypeCodeCount);
        // The row number is the code, so rows must stay in order and the empty ones must stay in
        // place; dropping row 17 would move String away from 18.
        for (int32_t i = 0; i < kTypeCodeCount; ++i)
            table->Data()[i] = kTypeCodeTable[i] != nullptr ? kTypeCodeTable[i]() : nullptr;
        // Stored only once filled, so the null test above cannot take a half-built array for a
        // finished one.
        s_TypeCodes = table;
    }
    // The array's own index check rejects codes such as -1 or 19.
    return (*s_TypeCodes)[code];
}

} // namespace game
