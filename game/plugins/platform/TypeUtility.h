#pragma once
// Type helpers of the platform bridge: the zero value of a type and the type
// of each of the class library's type codes.
#include "game/plugins/GameMetadata.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Type.h"

namespace game
{

class TypeUtility final : public pravik::Object
{
    PRAVIK_OBJECT(TypeUtility, pravik::Object)
public:
    static constexpr int32_t kTypeCodeCount = 19;

    // A boxed all-zero value of a value type; none for any other type. A
    // none type raises NullReferenceException.
    static pravik::Object* GetDefaultValue(System::Type* type);
    // None for codes 0 (empty) and 17 (unassigned); a code outside 0..18
    // raises IndexOutOfRangeException.
    static System::Type* GetTypeFromTypeCode(int32_t code);

    static pravik::Array<System::Type*>* s_TypeCodes; // filled on first use
};

} // namespace game
