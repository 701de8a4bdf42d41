#include "game/plugins/sound/SoundUtility.h"

namespace SoundDeck
{

namespace
{
pravik::FieldInfo kSoundUtilityFields[] = {
    PRAVIK_STATIC_FIELD(SoundUtility, s_Generator, pravik::kFieldPrivate),
};
} // namespace

PRAVIK_DEFINE_CLASS(SoundUtility, {.image = game::kGameImage,
                                   .nameSpace = "SoundDeck",
                                   .name = "SoundUtility",
                                   .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeAbstract,
                                   .fields = kSoundUtilityFields});

System::Random* SoundUtility::s_Generator = nullptr;

System::Random* SoundUtility::Generator()
{
    if (s_Generator == nullptr)
        s_Generator = pravik::New<System::Random>();
    return s_Generator;
}

void SoundUtility::LogCountMismatch(System::Type* elementType)
{
    TavroEngine::Debug::LogError(System::String::Concat(
        System::String::New("The lists shuffled together differ in length; the list of "),
        pravik::NotNull(elementType)->ToString(), System::String::New(" was left as it was in this step.")));
}

} // namespace SoundDeck
