/*
 * Mixes a type name into 32 bits, two code units at a time, then an odd last unit, then a fixed
 * run of closing shifts.
 */
#include "game/savegame/VaultTypeHash.h"

#include "game/plugins/GameMetadata.h"

namespace game
{

PRAVIK_DEFINE_CLASS(VaultTypeHash,
                    {.image = kGameImage,
                     .name = "VaultTypeHash",
                     .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeAbstract});

int32_t VaultTypeHash::Get(System::String* fullName)
{
    return fullName ? Get(fullName->View()) : 0;
}

int32_t VaultTypeHash::Get(std::u16string_view fullName)
{
    if (fullName.empty())
        return 0;
    // Unsigned on purpose: sums wrap and right shifts bring in zeros, where signed values would
    // give other hashes.
    uint32_t h = static_cast<uint32_t>(fullName.size());
    size_t pairs = fullName.size() / 2;
    for (size_t i = 0; i < pairs; ++i)
    {
        uint32_t c = fullName[2 * i];
        uint32_t d = fullName[2 * i + 1];
        uint32_t t = h + c;
        h = t ^ (d << 11) ^ (t << 16);
        h += h >> 11;
    }
    // "System.Int32" has 12 units, so it ends after six pairs. "A" comes straight here: h = 1, t =
    // 66, then 135234, then 135235.
    if (fullName.size() % 2 != 0)
    {
        uint32_t t = h + fullName.back();
        h = t ^ (t << 11);
        h += h >> 17;
    }
    h ^= h << 3;
    h += h >> 5;
    h ^= h << 4;
    h += h >> 17;
    h ^= h << 25;
    h += h >> 6;
    return static_cast<int32_t>(h);
}

} // namespace game
