// The effect registry: registered clips with their options, and the named
// effect groups the game draws random clips from.
#include "game/plugins/sound/SoundManager.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Resources.h"

namespace SoundDeck
{

namespace
{
using System::String;
using TavroEngine::AudioClip;
using TavroEngine::Object;

// Between a folder and a clip name.
constexpr const char* kPathSeparator = "/";

String* SoundManagerRegistryText(const char* text)
{
    return String::New(text);
}

void SoundManagerRegistryWarn(String* a, String* b = nullptr, String* c = nullptr, String* d = nullptr,
                              String* e = nullptr)
{
    String* text = String::Concat(String::Concat(a, b), String::Concat(c, d));
    TavroEngine::Debug::LogWarning(String::Concat(text, e));
}

// The asset at the path as a clip; another kind of asset raises the
// runtime's invalid-cast error.
AudioClip* LoadClipAt(String* path)
{
    return pravik::Cast<AudioClip>(TavroEngine::Resources::Load(path));
}
} // namespace

void SoundManager::SaveSfx(pravik::Array<AudioClip*>* clips)
{
    SoundManager* self = pravik::NotNull(get_Instance());
    pravik::NotNull(clips);
    for (uint32_t i = 0; i < clips->Length(); ++i)
    {
        AudioClip* clip = clips->Data()[i];
        if (Object::op_Equality(clip, nullptr))
            continue;
        String* name = clip->get_name();
        if (self->clipsByName->ContainsKey(name))
            continue;
        self->clipsByName->Add(name, clip);
        self->prepoolByName->Add(name, 0);
        self->baseVolumeByName->Add(name, 1.0f);
        self->volumeVariationByName->Add(name, 0.0f);
        self->pitchVariationByName->Add(name, 0.0f);
    }
}

void SoundManager::SaveSfx(AudioClip* clip, String* groupName)
{
    if (Object::op_Equality(clip, nullptr))
        return;
    SoundManager* self = pravik::NotNull(get_Instance());
    if (self->FindGroup(groupName) == nullptr)
        SoundManagerRegistryWarn(SoundManagerRegistryText("No effect group is called \""), groupName,
                                 SoundManagerRegistryText("\"; it is made for the clip."));
    SaveSfx(pravik::Array<AudioClip*>::New({clip}));
    self->AddClipToGroup(clip->get_name(), groupName);
}

void SoundManager::SaveSfx(AudioClip* clip, EffectGroup* group)
{
    if (Object::op_Equality(clip, nullptr))
        return;
    SoundManager* self = pravik::NotNull(get_Instance());
    String* groupName = pravik::NotNull(group)->name;
    EffectGroup* registered = self->FindGroup(groupName);
    if (registered == nullptr)
        self->groupsByName->set_Item(groupName, group);
    else if (registered != group)
        SoundManagerRegistryWarn(SoundManagerRegistryText("Another effect group is already called \""),
                                 groupName, SoundManagerRegistryText("\"; the registered one is kept."));
    SaveSfx(pravik::Array<AudioClip*>::New({clip}));
    self->AddClipToGroup(clip->get_name(), groupName);
}

EffectGroup* SoundManager::CreateGroup(String* name, int32_t cap)
{
    SoundManager* self = pravik::NotNull(get_Instance());
    if (self->FindGroup(name) != nullptr)
    {
        SoundManagerRegistryWarn(
            SoundManagerRegistryText("An effect group of that name exists already; none was made."));
        return nullptr;
    }
    auto* group = pravik::New<EffectGroup>(name, cap, pravik::Array<AudioClip*>::New(0));
    self->groupsByName->set_Item(name, group);
    return group;
}

void SoundManager::MoveClipToGroup(String* clipName, String* groupName)
{
    SoundManager* self = pravik::NotNull(get_Instance());
    if (self->groupNameByClip->ContainsKey(clipName))
        RemoveClipFromGroup(clipName);
    self->AddClipToGroup(clipName, groupName);
}

void SoundManager::RemoveClipFromGroup(String* clipName)
{
    SoundManager* self = pravik::NotNull(get_Instance());
    EffectGroup* group = self->GroupOfClip(clipName);
    if (group == nullptr)
        return;
    pravik::NotNull(group->clips)->Remove(LoadClip(clipName));
    self->groupNameByClip->Remove(clipName);
}

AudioClip* SoundManager::RandomClipFromGroup(String* groupName)
{
    SoundManager* self = pravik::NotNull(get_Instance());
    EffectGroup* group = self->FindGroup(groupName);
    if (group == nullptr)
    {
        TavroEngine::Debug::LogError(String::Concat(SoundManagerRegistryText("No effect group is called \""),
                                                    groupName, SoundManagerRegistryText("\".")));
        return nullptr;
    }
    int32_t count = pravik::NotNull(group->clips)->get_Count();
    if (count == 0)
    {
        SoundManagerRegistryWarn(SoundManagerRegistryText("The effect group \""), groupName,
                                 SoundManagerRegistryText("\" holds no clips."));
        return nullptr;
    }
    return group->clips->get_Item(TavroEngine::Random::Range(0, count));
}

pravik::Array<AudioClip*>* SoundManager::ClipsOfGroup(String* groupName)
{
    SoundManager* self = pravik::NotNull(get_Instance());
    EffectGroup* group = self->FindGroup(groupName);
    if (group == nullptr)
    {
        TavroEngine::Debug::LogError(String::Concat(SoundManagerRegistryText("No effect group is called \""),
                                                    groupName, SoundManagerRegistryText("\".")));
        return nullptr;
    }
    if (pravik::NotNull(group->clips)->get_Count() == 0)
    {
        SoundManagerRegistryWarn(SoundManagerRegistryText("The effect group \""), groupName,
                                 SoundManagerRegistryText("\" holds no clips."));
        return nullptr;
    }
    return group->clips->ToArray();
}

void SoundManager::SetSfxOptions(AudioClip* clip, int32_t prepool, float baseVolume, float volumeVariation,
                                 float pitchVariation)
{
    if (Object::op_Equality(clip, nullptr))
        return;
    SoundManager* self = pravik::NotNull(get_Instance());
    String* name = clip->get_name();
    AudioClip* registered = nullptr;
    if (!self->clipsByName->TryGetValue(name, &registered) || registered != clip)
        return;
    int32_t oldPrepool = self->prepoolByName->get_Item(name);
    self->prepoolByName->set_Item(name, prepool);
    self->baseVolumeByName->set_Item(name, baseVolume);
    self->volumeVariationByName->set_Item(name, volumeVariation);
    self->pitchVariationByName->set_Item(name, pitchVariation);
    EffectPool* pool = nullptr;
    if (self->poolsByClip->TryGetValue(clip, &pool))
    {
        pool->prepool = prepool;
        pool->baseVolume = baseVolume;
        pool->volumeVariation = volumeVariation;
        pool->pitchVariation = pitchVariation;
    }
    if (prepool > oldPrepool)
        self->AddPooledObjects(clip, prepool - oldPrepool);
}

void SoundManager::SetSfxOptions(String* clipName, int32_t prepool, float baseVolume, float volumeVariation,
                                 float pitchVariation)
{
    if (String::IsNullOrEmpty(clipName) || !HasClip(clipName))
        return;
    SetSfxOptions(get_Instance()->clipsByName->get_Item(clipName), prepool, baseVolume, volumeVariation,
                  pitchVariation);
}

void SoundManager::DeleteSfx(pravik::Array<AudioClip*>* clips)
{
    pravik::NotNull(clips);
    auto* names = pravik::Array<String*>::New(clips->Length());
    for (uint32_t i = 0; i < clips->Length(); ++i)
        if (Object::op_Inequality(clips->Data()[i], nullptr))
            names->Data()[i] = clips->Data()[i]->get_name();
    DeleteSfx(names);
}

void SoundManager::DeleteSfx(pravik::Array<String*>* names)
{
    SoundManager* self = pravik::NotNull(get_Instance());
    pravik::NotNull(names);
    for (uint32_t i = 0; i < names->Length(); ++i)
    {
        String* name = names->Data()[i];
        if (String::IsNullOrEmpty(name) || !self->clipsByName->ContainsKey(name))
            continue;
        // Out of its group first: the group lookup resolves the clip by name.
        RemoveClipFromGroup(name);
        self->clipsByName->Remove(name);
        self->prepoolByName->Remove(name);
        self->baseVolumeByName->Remove(name);
        self->volumeVariationByName->Remove(name);
        self->pitchVariationByName->Remove(name);
    }
}

void SoundManager::ClearSfxRegistry()
{
    SoundManager* self = pravik::NotNull(get_Instance());
    self->clipsByName->Clear();
    self->prepoolByName->Clear();
    self->baseVolumeByName->Clear();
    self->volumeVariationByName->Clear();
    self->pitchVariationByName->Clear();
    self->groupNameByClip->Clear();
    self->storedGroupClipNames->Clear();
    self->storedGroupNames->Clear();
    for (int32_t i = 0; i < self->storedGroups->get_Count(); ++i)
        if (EffectGroup* group = self->storedGroups->get_Item(i))
            pravik::NotNull(group->clips)->Clear();
}

AudioClip* SoundManager::LoadClip(String* name)
{
    return LoadClipFromFolder(name, String::Empty());
}

AudioClip* SoundManager::LoadClipFromFolder(String* name, String* folder)
{
    SoundManager* self = pravik::NotNull(get_Instance());
    AudioClip* clip = nullptr;
    if (!String::IsNullOrEmpty(folder))
    {
        String* separator = SoundManagerRegistryText(kPathSeparator);
        if (folder->EndsWith(separator))
            folder = folder->Substring(0, folder->get_Length() - separator->get_Length());
        clip = LoadClipAt(String::Concat(folder, separator, name));
    }
    if (!Object::op_Implicit(clip) && name != nullptr)
        self->clipsByName->TryGetValue(name, &clip);
    if (!Object::op_Implicit(clip))
        clip =
            LoadClipAt(String::Concat(self->resourcesPath, SoundManagerRegistryText(kPathSeparator), name));
    return Object::op_Implicit(clip) ? clip : nullptr;
}

EffectGroup* SoundManager::FindGroup(String* name)
{
    EffectGroup* group = nullptr;
    if (name != nullptr)
        groupsByName->TryGetValue(name, &group);
    return group;
}

EffectGroup* SoundManager::GroupOfClip(String* clipName)
{
    if (clipName == nullptr || !groupNameByClip->ContainsKey(clipName))
        return nullptr;
    return FindGroup(GroupNameOfClip(clipName));
}

String* SoundManager::GroupNameOfClip(String* clipName)
{
    return groupNameByClip->get_Item(clipName);
}

void SoundManager::AddClipToGroup(String* clipName, String* groupName)
{
    if (groupNameByClip->ContainsKey(clipName))
    {
        SoundManagerRegistryWarn(SoundManagerRegistryText("The clip \""), clipName,
                                 SoundManagerRegistryText("\" is in the effect group \""),
                                 GroupNameOfClip(clipName),
                                 SoundManagerRegistryText("\" already; it moves."));
        MoveClipToGroup(clipName, groupName);
        return;
    }
    AudioClip* clip = LoadClip(clipName);
    if (EffectGroup* group = FindGroup(groupName))
        pravik::NotNull(group->clips)->Add(clip);
    else
        groupsByName->set_Item(
            groupName, pravik::New<EffectGroup>(groupName, 0, pravik::Array<AudioClip*>::New({clip})));
    groupNameByClip->Add(clipName, groupName);
}

void SoundManager::RebuildSfxRegistry()
{
    clipsByName->Clear();
    prepoolByName->Clear();
    baseVolumeByName->Clear();
    volumeVariationByName->Clear();
    pitchVariationByName->Clear();

    // Scene lists come from outside: a missing option takes the default, a
    // clip named twice keeps its first entry.
    for (int32_t i = 0; i < storedClips->get_Count(); ++i)
    {
        AudioClip* clip = storedClips->get_Item(i);
        if (Object::op_Equality(clip, nullptr))
            continue;
        String* name = clip->get_name();
        if (clipsByName->ContainsKey(name))
        {
            SoundManagerRegistryWarn(
                SoundManagerRegistryText("The clip \""), name,
                SoundManagerRegistryText("\" is stored twice; its first entry is kept."));
            continue;
        }
        clipsByName->Add(name, clip);
        prepoolByName->Add(name, i < storedPrepool->get_Count() ? storedPrepool->get_Item(i) : 0);
        baseVolumeByName->Add(name,
                              i < storedBaseVolumes->get_Count() ? storedBaseVolumes->get_Item(i) : 1.0f);
        volumeVariationByName->Add(
            name, i < storedVolumeVariations->get_Count() ? storedVolumeVariations->get_Item(i) : 0.0f);
        pitchVariationByName->Add(
            name, i < storedPitchVariations->get_Count() ? storedPitchVariations->get_Item(i) : 0.0f);
    }
    storedClips->Clear();

    int32_t pairs = storedGroupClipNames->get_Count();
    if (storedGroupNames->get_Count() < pairs)
        pairs = storedGroupNames->get_Count();
    while (storedGroupClipNames->get_Count() > pairs)
        storedGroupClipNames->RemoveAt(storedGroupClipNames->get_Count() - 1);
    while (storedGroupNames->get_Count() > pairs)
        storedGroupNames->RemoveAt(storedGroupNames->get_Count() - 1);

    groupNameByClip->Clear();
    groupsByName->Clear();
    for (int32_t i = 0; i < pairs; ++i)
    {
        String* clipName = storedGroupClipNames->get_Item(i);
        String* groupName = storedGroupNames->get_Item(i);
        if (!HasClip(clipName) || groupName == nullptr)
            continue;
        if (groupNameByClip->ContainsKey(clipName))
        {
            SoundManagerRegistryWarn(
                SoundManagerRegistryText("The clip \""), clipName,
                SoundManagerRegistryText("\" is stored in two groups; its first entry is kept."));
            continue;
        }
        groupNameByClip->Add(clipName, groupName);
        AudioClip* clip = LoadClip(clipName);
        if (EffectGroup* group = FindGroup(groupName))
            pravik::NotNull(group->clips)->Add(clip);
        else
            groupsByName->set_Item(
                groupName, pravik::New<EffectGroup>(groupName, 0, pravik::Array<AudioClip*>::New({clip})));
    }
    for (int32_t i = 0; i < storedGroups->get_Count(); ++i)
    {
        EffectGroup* stored = storedGroups->get_Item(i);
        if (stored == nullptr)
            continue;
        if (EffectGroup* group = FindGroup(stored->name))
            group->cap = stored->cap;
    }
    storedGroups->Clear();
}

} // namespace SoundDeck
