#pragma once
// SoundDeck.SoundPocket: a component a scene carries to bring its own sound
// effects into the manager's registry. On waking it registers its clips with
// their options and group memberships, notes its name among the loaded
// pockets and removes itself. Mode 1 replaces what is registered; any other
// mode adds to it.
#include "game/plugins/GameMetadata.h"
#include "managed/engine/audio/AudioClip.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/collections/Dictionary.h"
#include "platform/pravik/collections/List.h"

namespace SoundDeck
{

class SoundPocket final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(SoundPocket, TavroEngine::PravikBehaviour)
public:
    template <typename T> using List = System::Collections::Generic::List<T>;

    static constexpr int32_t kReplaceMode = 1;

    void Ctor();
    void Awake();
    void Register();
    void BuildGroupMap();
    void RemoveSelf();

    System::String* pocketName;
    int32_t pocketMode;
    List<TavroEngine::AudioClip*>* clips;
    List<System::String*>* clipNotes;
    List<System::String*>* groupClipNames;
    List<System::String*>* groupNames;
    List<int32_t>* prepool;
    List<float>* baseVolumes;
    List<float>* volumeVariations;
    List<float>* pitchVariations;
    System::Collections::Generic::Dictionary<System::String*, System::String*>* groupByClipName;
    List<bool>* clipFlags;
    float pocketVolume;
};

} // namespace SoundDeck
