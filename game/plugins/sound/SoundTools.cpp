/*
 * Supplies the sound code with random draws, spatial blend switches and a reflective method
 * listing. Two static fields are filled on first use: the generator behind the list shuffles and
 * the attribute type the listing filters on. RandomAround and RandomAroundClamped draw from the
 * engine's generator instead, so replacing s_Generator affects the shuffles but not them.
 */
#include "game/plugins/sound/SoundTools.h"

#include <vector>

#include "managed/engine/core/Random.h"

namespace SoundDeck
{

namespace
{
pravik::FieldInfo kSoundToolsFields[] = {
    PRAVIK_STATIC_FIELD(SoundTools, s_Generator, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(SoundTools, s_ListingFilter, pravik::kFieldPrivate),
};
pravik::MethodInfo kSoundToolsMethods[] = {
    PRAVIK_METHOD(SoundTools, RandomAround, game::kStaticMethod),
    PRAVIK_METHOD(SoundTools, RandomAroundClamped, game::kStaticMethod),
    PRAVIK_METHOD(SoundTools, GetAllMethods, game::kStaticMethod),
};
pravik::MethodInfo kNotListedMethods[] = {
    PRAVIK_CTOR(NotListedAttribute, game::kPublicMethod),
};
pravik::MethodInfo kSoundToolsCallbackMethods[] = {
    PRAVIK_DELEGATE_METHODS(game::kVirtualMethod, SoundCallback),
};
} // namespace

// Sealed and abstract together are how .NET metadata marks a static class.
PRAVIK_DEFINE_CLASS(SoundTools, {.image = game::kGameImage,
                                 .nameSpace = "SoundDeck",
                                 .name = "SoundTools",
                                 .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeAbstract,
                                 .fields = kSoundToolsFields,
                                 .methods = kSoundToolsMethods});
PRAVIK_DEFINE_CLASS(SoundCallback, {.image = game::kGameImage,
                                    .nameSpace = "SoundDeck",
                                    .name = "SoundCallback",
                                    .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                    .methods = kSoundToolsCallbackMethods});

PRAVIK_DEFINE_CLASS(NotListedAttribute, {.image = game::kGameImage,
                                         .nameSpace = "SoundDeck",
                                         .name = "NotListedAttribute",
                                         .methods = kNotListedMethods});

System::Random* SoundTools::s_Generator = nullptr;
System::Type* SoundTools::s_ListingFilter = nullptr;

// Works by recursion: each call lists one type's own methods and appends the result for its base
// type, until the base is null and an empty array ends the chain.
pravik::Array<System::Reflection::MethodBase*>* SoundTools::GetAllMethods(System::Type* type)
{
    using System::Reflection::MethodBase;
    if (type == nullptr)
        return pravik::Array<MethodBase*>::New(0);
    // 54 is 2 + 4 + 16 + 32: declared only, instance, public and non-public. Without declared
    // only, inherited methods would be listed again at each level of the recursion.
    constexpr auto kOwnInstanceMethods = System::Reflection::BindingFlags(54);
    pravik::Array<MethodBase*>* own = type->GetMethods(kOwnInstanceMethods);
    pravik::Array<MethodBase*>* inherited = GetAllMethods(type->get_BaseType());
    if (s_ListingFilter == nullptr)
        s_ListingFilter = pravik::Typeof<NotListedAttribute>();
    // The result array has a fixed length, so the survivors are collected first and counted
    // afterwards. The inherited part was already filtered by its own call.
    std::vector<MethodBase*> kept;
    for (pravik::Array<MethodBase*>* part : {own, inherited})
        for (uint32_t i = 0; i < part->Length(); ++i)
            if (!part->Data()[i]->IsDefined(s_ListingFilter, true))
                kept.push_back(part->Data()[i]);
    auto* methods = pravik::Array<MethodBase*>::New(uint32_t(kept.size()));
    for (size_t i = 0; i < kept.size(); ++i)
        methods->Data()[i] = kept[i];
    return methods;
}

System::Random* SoundTools::Generator()
{
    if (s_Generator == nullptr)
        s_Generator = pravik::New<System::Random>();
    return s_Generator;
}

void SoundTools::MakeFlat(TavroEngine::AudioSource*& source)
{
    pravik::NotNull(source)->set_spatialBlend(0.0f);
}

void SoundTools::MakeSpatial(TavroEngine::AudioSource*& source)
{
    pravik::NotNull(source)->set_spatialBlend(1.0f);
}

// The spread is relative to the centre: x = 2 and v = 0.25 draw between 1.5 and 2.5, and v = 0
// always gives x.
float SoundTools::RandomAround(float x, float v)
{
    return TavroEngine::Random::Range((1.0f - v) * x, (1.0f + v) * x);
}

// Narrows the bounds before drawing instead of clamping the result, so draws do not pile up at the
// limits. With x = 1, v = 0.5, min = 0.8 and max = 1.2, the range 0.5 to 1.5 becomes 0.8 to 1.2.
float SoundTools::RandomAroundClamped(float x, float v, float min, float max)
{
    float low = (1.0f - v) * x;
    float high = (1.0f + v) * x;
    return TavroEngine::Random::Range(low > min ? low : min, high < max ? high : max);
}

// ShuffleTogether calls this once for each mismatched step, so a first list of four items can log
// three errors in one shuffle.
void SoundTools::LogCountMismatch(System::Type* elementType)
{
    TavroEngine::Debug::LogError(System::String::Concat(
        System::String::New("The lists shuffled together differ in length; the list of "),
        pravik::NotNull(elementType)->ToString(), System::String::New(" was left as it was in this step.")));
}

} // namespace SoundDeck
