#include "game/plugins/sound/EffectPool.h"

namespace SoundDeck
{

namespace
{
pravik::FieldInfo kEffectPoolFields[] = {
    PRAVIK_FIELD(EffectPool, lastIndex, pravik::kFieldPublic),
    PRAVIK_FIELD(EffectPool, prepool, pravik::kFieldPublic),
    PRAVIK_FIELD(EffectPool, baseVolume, pravik::kFieldPublic),
    PRAVIK_FIELD(EffectPool, volumeVariation, pravik::kFieldPublic),
    PRAVIK_FIELD(EffectPool, pitchVariation, pravik::kFieldPublic),
    PRAVIK_FIELD(EffectPool, expiryTimes, pravik::kFieldPublic),
    PRAVIK_FIELD(EffectPool, objects, pravik::kFieldPublic),
};
pravik::MethodInfo kEffectPoolMethods[] = {
    PRAVIK_METHOD_AS(".ctor", &EffectPool::Ctor, game::kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(EffectPool, {.image = game::kGameImage,
                                 .nameSpace = "SoundDeck",
                                 .name = "EffectPool",
                                 .flags = pravik::kTypePublic,
                                 .fields = kEffectPoolFields,
                                 .methods = kEffectPoolMethods});

void EffectPool::Ctor(int32_t poolLastIndex, int32_t poolPrepool, float poolBaseVolume,
                      float poolVolumeVariation, float poolPitchVariation, TimeList* poolExpiryTimes,
                      ObjectList* poolObjects)
{
    lastIndex = poolLastIndex;
    prepool = poolPrepool;
    baseVolume = poolBaseVolume;
    volumeVariation = poolVolumeVariation;
    pitchVariation = poolPitchVariation;
    expiryTimes = poolExpiryTimes;
    objects = poolObjects;
}

} // namespace SoundDeck
