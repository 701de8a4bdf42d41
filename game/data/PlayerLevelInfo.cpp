/*
 * Computes a player level's experience step and upgrade points from its number, and registers the
 * class so that the slot count can come from a document.
 */
#include "game/data/PlayerLevelInfo.h"

#include <cmath>

#include "game/data/RecordMetadata.h"

namespace game
{

void PlayerLevelInfo::Ctor(int32_t level)
{
    // slotCount is not touched here, because it comes from the document and not from the formula.
    exp = ExperienceStep(level);
    points = level > 1 ? level : 0;
}

// Level 5 gives a = 2 (from 2.25), so 2000 + 12500 - 1500 = 13000.
int32_t PlayerLevelInfo::ExperienceStep(int32_t level)
{
    // Single precision throughout, as the step table was tuned with it; the
    // reduction rounds to nearest, halves to even (the default rounding mode).
    const float l = float(level);
    const int32_t a = int32_t(l * (l * 0.09f));
    int32_t step = a * 1000 + level * 2500 - 1500;
    // The cut makes the step dip: level 19 gives 78000, while level 20 goes from 84500 to 76050
    // and then down to 76000.
    if (level >= 20)
        step = int32_t(std::nearbyint(float(step) * 0.9f));
    return step / 100 * 100;
}

namespace
{
// exp and points are marked private here, though public in C++, so that the reader leaves the
// computed values alone.
pravik::FieldInfo kLevelFields[] = {
    PRAVIK_FIELD(PlayerLevelInfo, slotCount, pravik::kFieldPublic),
    PRAVIK_FIELD(PlayerLevelInfo, exp, pravik::kFieldPrivate),
    PRAVIK_FIELD(PlayerLevelInfo, points, pravik::kFieldPrivate),
};
pravik::MethodInfo kLevelMethods[] = {
    PRAVIK_CTOR(PlayerLevelInfo, kPublicMethod),
    PRAVIK_METHOD_AS(".ctor", static_cast<void (PlayerLevelInfo::*)(int32_t)>(&PlayerLevelInfo::Ctor),
                     kPublicMethod | pravik::kMethodSpecialName | pravik::kMethodRTSpecialName),
};
} // namespace

PRAVIK_DEFINE_CLASS(PlayerLevelInfo, {.image = kGameImage,
                                      .name = "PlayerLevelInfo",
                                      .flags = kRecordFlags,
                                      .fields = kLevelFields,
                                      .methods = kLevelMethods});

} // namespace game
