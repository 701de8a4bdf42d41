/*
 * Registers the group class with the pravik type system and builds a group from a name, a cap and
 * an array of clips. Both constructors end in the three-argument Ctor, the shorter one passing a
 * cap of 0. The clips are copied into a list the group owns, so a later change to the array does
 * not reach the group.
 */
#include "game/plugins/sound/EffectGroup.h"

namespace SoundDeck
{

namespace
{
using CtorWithCap = void (EffectGroup::*)(System::String*, int32_t, pravik::Array<TavroEngine::AudioClip*>*);
using CtorWithoutCap = void (EffectGroup::*)(System::String*, pravik::Array<TavroEngine::AudioClip*>*);

pravik::FieldInfo kEffectGroupFields[] = {
    PRAVIK_FIELD(EffectGroup, name, pravik::kFieldPublic),
    PRAVIK_FIELD(EffectGroup, cap, pravik::kFieldPublic),
    PRAVIK_FIELD(EffectGroup, clips, pravik::kFieldPublic),
    PRAVIK_FIELD(EffectGroup, randomVolume, pravik::kFieldPublic),
    PRAVIK_FIELD(EffectGroup, randomPitch, pravik::kFieldPublic),
    PRAVIK_FIELD(EffectGroup, volumeVariation, pravik::kFieldPublic),
    PRAVIK_FIELD(EffectGroup, pitchVariation, pravik::kFieldPublic),
};
// Both entries are named .ctor, and the cast picks which overload each one means; the bare address
// of Ctor would be ambiguous.
pravik::MethodInfo kEffectGroupMethods[] = {
    PRAVIK_METHOD_AS(".ctor", static_cast<CtorWithCap>(&EffectGroup::Ctor), game::kPublicMethod),
    PRAVIK_METHOD_AS(".ctor", static_cast<CtorWithoutCap>(&EffectGroup::Ctor), game::kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(EffectGroup, {.image = game::kGameImage,
                                  .nameSpace = "SoundDeck",
                                  .name = "EffectGroup",
                                  .flags = pravik::kTypePublic | pravik::kTypeSerializable,
                                  .fields = kEffectGroupFields,
                                  .methods = kEffectGroupMethods});

void EffectGroup::Ctor(System::String* groupName, int32_t groupCap,
                       pravik::Array<TavroEngine::AudioClip*>* groupClips)
{
    name = groupName;
    cap = groupCap;
    clips = pravik::New<ClipList>();
    randomVolume = false;
    randomPitch = false;
    volumeVariation = 1.0f;
    pitchVariation = 1.0f;
    // A null array leaves the list empty. Otherwise the entries are copied in order, repeated ones
    // included.
    if (groupClips != nullptr)
        for (uint32_t i = 0; i < groupClips->Length(); ++i)
            clips->Add(groupClips->Data()[i]);
}

} // namespace SoundDeck
