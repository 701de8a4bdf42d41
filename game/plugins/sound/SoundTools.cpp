#include "game/plugins/sound/SoundTools.h"

#include "managed/engine/core/Random.h"

namespace SoundDeck
{

namespace
{
pravik::FieldInfo kSoundToolsFields[] = {
    PRAVIK_STATIC_FIELD(SoundTools, s_Generator, pravik::kFieldPrivate),
};
pravik::MethodInfo kSoundToolsMethods[] = {
    PRAVIK_METHOD(SoundTools, RandomAround, game::kStaticMethod),
    PRAVIK_METHOD(SoundTools, RandomAroundClamped, game::kStaticMethod),
};
pravik::MethodInfo kCallbackMethods[] = {
    PRAVIK_METHOD_AS("Invoke", &SoundCallback::Invoke, game::kVirtualMethod),
};
} // namespace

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
                                    .methods = kCallbackMethods});

System::Random* SoundTools::s_Generator = nullptr;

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

float SoundTools::RandomAround(float x, float v)
{
    return TavroEngine::Random::Range((1.0f - v) * x, (1.0f + v) * x);
}

float SoundTools::RandomAroundClamped(float x, float v, float min, float max)
{
    float low = (1.0f - v) * x;
    float high = (1.0f + v) * x;
    return TavroEngine::Random::Range(low > min ? low : min, high < max ? high : max);
}

void SoundTools::LogCountMismatch(System::Type* elementType)
{
    TavroEngine::Debug::LogError(System::String::Concat(
        System::String::New("The lists shuffled together differ in length; the list of "),
        pravik::NotNull(elementType)->ToString(), System::String::New(" was left as it was in this step.")));
}

} // namespace SoundDeck
