/*
 * Registers the byte-order wrapper classes with the runtime, using one macro that writes the same
 * field and method tables for each class.
 */
#include "game/types/ByteOrderInteger.h"

#include "platform/pravik/Cast.h"

namespace game
{

// Name is pasted into the table names, so the five expansions can share this file's unnamed
// namespace without clashing. The class definition itself stands outside that namespace. Both
// fields are registered as private, although the C++ classes declare them public.
#define TAVRO_BYTE_ORDER_METADATA(Name)                                                                      \
    namespace                                                                                                \
    {                                                                                                        \
    pravik::FieldInfo k##Name##Fields[] = {                                                                  \
        PRAVIK_FIELD(Name, bytes, pravik::kFieldPrivate),                                                    \
        PRAVIK_FIELD(Name, isLittleEndian, pravik::kFieldPrivate),                                           \
    };                                                                                                       \
    pravik::MethodInfo k##Name##Methods[] = {                                                                \
        PRAVIK_CTOR(Name, kPublicMethod),                                                                    \
        PRAVIK_METHOD(Name, ToValue, kStaticAccessor),                                                       \
        PRAVIK_METHOD(Name, FromValue, kStaticAccessor),                                                     \
    };                                                                                                       \
    }                                                                                                        \
    PRAVIK_DEFINE_CLASS(                                                                                     \
        Name, {.image = kGameImage, .name = #Name, .fields = k##Name##Fields, .methods = k##Name##Methods});

// The macro body already ends in a semicolon, so these lines carry none. Each name here needs a
// wrapper class of the same name from the header, and a new wrapper needs a line here to be
// registered.
TAVRO_BYTE_ORDER_METADATA(ByteOrderInt16)
TAVRO_BYTE_ORDER_METADATA(ByteOrderInt64)
TAVRO_BYTE_ORDER_METADATA(ByteOrderUInt16)
TAVRO_BYTE_ORDER_METADATA(ByteOrderUInt32)
TAVRO_BYTE_ORDER_METADATA(ByteOrderUInt64)

} // namespace game

#undef TAVRO_BYTE_ORDER_METADATA
