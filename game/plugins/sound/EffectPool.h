#pragma once
// SoundDeck.EffectPool: the pooled effect objects of one clip, with copies
// of the clip's options. Objects below `prepool` stay for ever; the ones
// beyond are surplus and go once idle past their expiry time.
#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/GameObject.h"
#include "platform/pravik/Collections/List.h"

namespace SoundDeck
{

class EffectPool final : public pravik::Object
{
    PRAVIK_OBJECT(EffectPool, pravik::Object)
public:
    using ObjectList = System::Collections::Generic::List<TavroEngine::GameObject*>;
    using TimeList = System::Collections::Generic::List<float>;

    void Ctor(int32_t poolLastIndex, int32_t poolPrepool, float poolBaseVolume, float poolVolumeVariation,
              float poolPitchVariation, TimeList* poolExpiryTimes, ObjectList* poolObjects);

    int32_t lastIndex;
    int32_t prepool;
    float baseVolume;
    float volumeVariation;
    float pitchVariation;
    TimeList* expiryTimes;
    ObjectList* objects;
};

} // namespace SoundDeck
