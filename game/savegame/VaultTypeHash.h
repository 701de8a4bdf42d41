#pragma once
// VaultTypeHash: the 32-bit hash that names a stored type in an entry's
// header, computed over the UTF-16 code units of the type's full name
// ("System.Int32"). It starts from the number of code units, not bytes, so
// stored data sets keep their hashes only with exactly these steps.
#include <cstdint>
#include <string_view>

#include "platform/pravik/Registration.h"
#include "platform/pravik/String.h"

namespace game
{

class VaultTypeHash final : public pravik::Object
{
    PRAVIK_OBJECT(VaultTypeHash, pravik::Object)
public:
    // An empty or null name hashes to 0. The bits are those of the unsigned
    // hash, stored signed.
    static int32_t Get(System::String* fullName);
    static int32_t Get(std::u16string_view fullName);
};

} // namespace game
