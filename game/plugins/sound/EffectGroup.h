#pragma once
// SoundDeck.EffectGroup: a named set of effect clips the game draws a random
// one from, with the most live effects of the group at once (0 no limit, -1
// the manager's default cap).
#include "game/plugins/GameMetadata.h"
#include "managed/engine/audio/AudioClip.h"
#include "platform/pravik/collections/List.h"

namespace SoundDeck
{

class EffectGroup final : public pravik::Object
{
    PRAVIK_OBJECT(EffectGroup, pravik::Object)
public:
    using ClipList = System::Collections::Generic::List<TavroEngine::AudioClip*>;

    void Ctor(System::String* groupName, int32_t groupCap,
              pravik::Array<TavroEngine::AudioClip*>* groupClips);
    void Ctor(System::String* groupName, pravik::Array<TavroEngine::AudioClip*>* groupClips)
    {
        Ctor(groupName, 0, groupClips);
    }

    System::String* name;
    int32_t cap;
    ClipList* clips;
    // Kept with the group's saved data; the manager does not read them.
    bool randomVolume;
    bool randomPitch;
    float volumeVariation;
    float pitchVariation;
};

} // namespace SoundDeck
