#pragma once
// SoundDeck.EffectPool: the pooled effect objects of one clip, with copies
// of the clip's options. Objects below `prepool` stay for ever; the ones
// beyond are surplus and go once idle past their expiry time.
//
// Beside the object list the pool keeps each object's audio source, so that
// the per-frame upkeep does not search every object for its component. The
// manager changes both lists together; an object list changed from outside
// (its count no longer the sources' count) has its sources found afresh.
#include "game/plugins/GameMetadata.h"
#include "managed/engine/audio/AudioSource.h"
#include "managed/engine/core/GameObject.h"
#include "platform/pravik/collections/List.h"

namespace SoundDeck
{

class EffectPool final : public pravik::Object
{
    PRAVIK_OBJECT(EffectPool, pravik::Object)
public:
    using ObjectList = System::Collections::Generic::List<TavroEngine::GameObject*>;
    using TimeList = System::Collections::Generic::List<float>;
    using SourceList = System::Collections::Generic::List<TavroEngine::AudioSource*>;

    void Ctor(int32_t poolLastIndex, int32_t poolPrepool, float poolBaseVolume, float poolVolumeVariation,
              float poolPitchVariation, TimeList* poolExpiryTimes, ObjectList* poolObjects);

    int32_t lastIndex;
    int32_t prepool;
    float baseVolume;
    float volumeVariation;
    float pitchVariation;
    TimeList* expiryTimes;
    ObjectList* objects;

    // The audio source of object index (null for an object destroyed or
    // without one).
    TavroEngine::AudioSource* SourceAt(int32_t index);
    // The two lists' changes, made together.
    void AddObject(TavroEngine::GameObject* gameObject, TavroEngine::AudioSource* source);
    void RemoveObjectAt(int32_t index);
    void ClearObjects();

    // Kept by the operations above; read it through SourceAt.
    SourceList* sources;

private:
    void FindSources();
};

} // namespace SoundDeck
