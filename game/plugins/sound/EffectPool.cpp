/*
 * Keeps one clip's pooled objects and their audio sources in two lists matched by index. SourceAt
 * answers from the source list and has FindSources rebuild it first when the two counts differ.
 * Equal counts are the only test of the match, so changes to the objects belong in AddObject,
 * RemoveObjectAt and ClearObjects.
 */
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
    PRAVIK_FIELD(EffectPool, sources, pravik::kFieldPrivate),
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

// Both lists are kept by reference, so the caller and the pool share them. The source list starts
// empty: if poolObjects already holds 3 objects, the counts are 3 and 0 and the first SourceAt
// fills it.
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
    sources = pravik::New<SourceList>();
}

// Adds an entry for each object, null for a destroyed one, so that an index means the same in both
// lists and the counts agree afterwards.
void EffectPool::FindSources()
{
    sources->Clear();
    for (int32_t i = 0; i < pravik::NotNull(objects)->get_Count(); ++i)
    {
        TavroEngine::GameObject* gameObject = objects->get_Item(i);
        sources->Add(TavroEngine::Object::op_Implicit(gameObject)
                         ? gameObject->GetComponent<TavroEngine::AudioSource>()
                         : nullptr);
    }
}

TavroEngine::AudioSource* EffectPool::SourceAt(int32_t index)
{
    if (sources->get_Count() != pravik::NotNull(objects)->get_Count())
        FindSources();
    return sources->get_Item(index);
}

void EffectPool::AddObject(TavroEngine::GameObject* gameObject, TavroEngine::AudioSource* source)
{
    // Compared before the add, because afterwards the object list is one longer.
    bool inStep = sources->get_Count() == pravik::NotNull(objects)->get_Count();
    objects->Add(gameObject);
    if (inStep)
        sources->Add(source);
}

void EffectPool::RemoveObjectAt(int32_t index)
{
    bool inStep = sources->get_Count() == pravik::NotNull(objects)->get_Count();
    objects->RemoveAt(index);
    // Taking the same index out of both lists moves the later entries down together: object 3 and
    // source 3 both become number 2.
    if (inStep)
        sources->RemoveAt(index);
}

// Leaves both counts at 0, which is in step, so the next AddObject stores its source directly.
// expiryTimes is not touched.
void EffectPool::ClearObjects()
{
    pravik::NotNull(objects)->Clear();
    sources->Clear();
}

} // namespace SoundDeck
