/*
 * Loads a scene's sound effects into the SoundManager as soon as the component wakes. Awake runs
 * Register, which builds a map from clip name to group, consults the manager's loadedPockets to
 * decide whether to replace, add or do nothing, and saves the clips with their options. The
 * component then destroys itself, so the registrations live on in the manager. The option lists
 * run parallel to the clips, while the two group lists are parallel only to each other.
 */
#include "game/plugins/sound/SoundPocket.h"

#include "game/plugins/sound/SoundManager.h"
#include "managed/engine/core/Transform.h"

namespace SoundDeck
{

namespace
{
using System::String;
using TavroEngine::AudioClip;
using TavroEngine::Object;

pravik::FieldInfo kPocketFields[] = {
    PRAVIK_FIELD(SoundPocket, pocketName, pravik::kFieldPublic),
    PRAVIK_FIELD(SoundPocket, pocketMode, pravik::kFieldPublic),
    PRAVIK_FIELD(SoundPocket, clips, pravik::kFieldPublic),
    PRAVIK_FIELD(SoundPocket, clipNotes, pravik::kFieldPublic),
    PRAVIK_FIELD(SoundPocket, groupClipNames, pravik::kFieldPublic),
    PRAVIK_FIELD(SoundPocket, groupNames, pravik::kFieldPublic),
    PRAVIK_FIELD(SoundPocket, prepool, pravik::kFieldPublic),
    PRAVIK_FIELD(SoundPocket, baseVolumes, pravik::kFieldPublic),
    PRAVIK_FIELD(SoundPocket, volumeVariations, pravik::kFieldPublic),
    PRAVIK_FIELD(SoundPocket, pitchVariations, pravik::kFieldPublic),
    PRAVIK_FIELD(SoundPocket, groupByClipName, pravik::kFieldPublic),
    PRAVIK_FIELD(SoundPocket, clipFlags, pravik::kFieldPublic),
    PRAVIK_FIELD(SoundPocket, pocketVolume, pravik::kFieldPublic),
};
pravik::MethodInfo kPocketMethods[] = {
    PRAVIK_CTOR(SoundPocket, game::kPublicMethod),
    PRAVIK_METHOD(SoundPocket, Awake, game::kPrivateMethod),
};

// Lets an option list be missing or shorter than the clips. With three clips and base volumes
// holding only 0.5, the clips get 0.5, 1 and 1. The index must not be negative, as only the upper
// end is checked.
template <typename T> T EntryOr(System::Collections::Generic::List<T>* list, int32_t index, T otherwise)
{
    return list != nullptr && index < list->get_Count() ? list->get_Item(index) : otherwise;
}
} // namespace

PRAVIK_DEFINE_CLASS(SoundPocket, {.image = game::kGameImage,
                                  .nameSpace = "SoundDeck",
                                  .name = "SoundPocket",
                                  .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                  .fields = kPocketFields,
                                  .methods = kPocketMethods});

// The lists start empty, not null, because Register and BuildGroupMap ask for their counts without
// a null check.
void SoundPocket::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    pocketName = String::New("Sound pocket");
    pocketMode = 0;
    clips = pravik::New<List<AudioClip*>>();
    clipNotes = pravik::New<List<String*>>();
    groupClipNames = pravik::New<List<String*>>();
    groupNames = pravik::New<List<String*>>();
    prepool = pravik::New<List<int32_t>>();
    baseVolumes = pravik::New<List<float>>();
    volumeVariations = pravik::New<List<float>>();
    pitchVariations = pravik::New<List<float>>();
    groupByClipName = pravik::New<System::Collections::Generic::Dictionary<String*, String*>>();
    clipFlags = pravik::New<List<bool>>();
    pocketVolume = 1.0f;
}

// RemoveSelf runs even when Register returns early, so a pocket that is already loaded disappears
// too.
void SoundPocket::Awake()
{
    Register();
    RemoveSelf();
}

void SoundPocket::BuildGroupMap()
{
    groupByClipName->Clear();
    int32_t count = groupClipNames->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        String* clipName = groupClipNames->get_Item(i);
        // The type is spelled out because a bare nullptr would make the template deduction
        // conflict. A missing group name comes back null, and its clip is later saved without a
        // group.
        String* groupName = EntryOr<String*>(groupNames, i, nullptr);
        if (clipName == nullptr || groupName == nullptr)
            continue;
        // Scene data: a clip named twice keeps its first group.
        if (groupByClipName->ContainsKey(clipName))
        {
            TavroEngine::Debug::LogWarning(
                String::Concat(String::New("Sound pocket: the clip \""), clipName,
                               String::New("\" is grouped twice; its first group is kept.")));
            continue;
        }
        groupByClipName->Add(clipName, groupName);
    }
}

void SoundPocket::Register()
{
    BuildGroupMap();
    SoundManager* manager = pravik::NotNull(SoundManager::get_Instance());
    List<String*>* loaded = manager->loadedPockets;
    // Pockets are told apart by name alone. In replace mode nothing happens if this name is the
    // only one loaded; with two loaded, even if this is one of them, the registry is cleared and
    // filled afresh. In the other modes a name already loaded ends the call.
    if (pocketMode == kReplaceMode)
    {
        if (loaded->get_Count() == 1 && String::Equals(loaded->get_Item(0), pocketName))
            return;
        SoundManager::ClearSfxRegistry();
        loaded->Clear();
    }
    else if (loaded->Contains(pocketName))
    {
        return;
    }
    for (int32_t i = 0; i < clips->get_Count(); ++i)
    {
        AudioClip* clip = clips->get_Item(i);
        // An empty slot is skipped but still uses up its index, which keeps the options of later
        // clips aligned.
        if (!Object::op_Implicit(clip))
            continue;
        String* groupName = nullptr;
        if (groupByClipName->TryGetValue(clip->get_name(), &groupName))
            SoundManager::SaveSfx(clip, groupName);
        else
            SoundManager::SaveSfx(pravik::Array<AudioClip*>::New({clip}));
        SoundManager::SetSfxOptions(clip, EntryOr(prepool, i, 0), EntryOr(baseVolumes, i, 1.0f),
                                    EntryOr(volumeVariations, i, 0.0f), EntryOr(pitchVariations, i, 0.0f));
    }
    // Both early returns above rely on this entry to recognise the pocket next time.
    loaded->Add(pocketName);
}

void SoundPocket::RemoveSelf()
{
    // The game object goes with the pocket when the pocket was all it carried
    // (its transform aside).
    pravik::Array<TavroEngine::Component*>* all =
        get_gameObject()->GetComponents(pravik::Typeof<TavroEngine::Component>());
    pravik::Array<TavroEngine::Transform*>* transforms =
        get_gameObject()->GetComponents<TavroEngine::Transform>();
    // The full list includes the transform and this pocket. Those two alone give 2 - 1 = 1 and the
    // whole object goes; an extra AudioSource gives 3 - 1 = 2, and only the pocket is removed.
    if (int32_t(all->Length()) - int32_t(transforms->Length()) == 1)
        Object::Destroy(get_gameObject());
    else
        Object::Destroy(this);
}

} // namespace SoundDeck
