/*
 * Describes the animation types to the pravik runtime and implements the members whose bodies are
 * not inline in the header. Field and method tables come first; a definition per type then hands
 * its tables over, so a new field or method needs a table entry as well as its declaration.
 * Animator's members call the engine through file-local Binding objects, each tied to an engine
 * function by its signature text. The name and tag tests of the state and transition records all
 * go through Animator::StringToHash, so they depend on that one binding. AnimationEvent holds its
 * own data, and m_Source decides which of its getters log an error.
 */
#include "managed/engine/animation/Animator.h"

#include <cstring>

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/EngineMetadata.h"

namespace TavroEngine
{

namespace
{
// The template argument gives the C++ signature with the receiver first; the text gives the
// managed signature, which leaves the receiver out. The two must be changed together. The bound
// name is SetTriggerString, which the inline SetTrigger forwards to.
Binding<void(Animator*, System::String*)>
    s_SetTrigger("TavroEngine.Animator::SetTriggerString(System.String)");
Binding<void(Animator*, System::String*)>
    s_ResetTrigger("TavroEngine.Animator::ResetTriggerString(System.String)");
Binding<RuntimeAnimatorController*(Animator*)>
    s_GetController("TavroEngine.Animator::get_runtimeAnimatorController()");
// StringToHash is static, so its signature has no Animator* in front, unlike the three bindings
// above.
Binding<int32_t(System::String*)> s_StringToHash("TavroEngine.Animator::StringToHash(System.String)");

// Entries follow the declaration order of the struct, as in the other field tables here. The
// fields are private in the metadata although the C++ struct leaves them open to native code.
pravik::FieldInfo kClipInfoFields[] = {
    PRAVIK_FIELD(AnimatorClipInfo, m_ClipInstanceID, pravik::kFieldPrivate),
    PRAVIK_FIELD(AnimatorClipInfo, m_Weight, pravik::kFieldPrivate),
};
// Nine four-byte fields. loop is described as the int32_t it is stored as; only get_loop turns it
// into a bool, so a stored 1 and a stored 2 both read as true.
pravik::FieldInfo kStateInfoFields[] = {
    PRAVIK_FIELD(AnimatorStateInfo, nameHash, pravik::kFieldPrivate),
    PRAVIK_FIELD(AnimatorStateInfo, pathHash, pravik::kFieldPrivate),
    PRAVIK_FIELD(AnimatorStateInfo, fullPathHash, pravik::kFieldPrivate),
    PRAVIK_FIELD(AnimatorStateInfo, normalizedTime, pravik::kFieldPrivate),
    PRAVIK_FIELD(AnimatorStateInfo, length, pravik::kFieldPrivate),
    PRAVIK_FIELD(AnimatorStateInfo, speed, pravik::kFieldPrivate),
    PRAVIK_FIELD(AnimatorStateInfo, speedMultiplier, pravik::kFieldPrivate),
    PRAVIK_FIELD(AnimatorStateInfo, tagHash, pravik::kFieldPrivate),
    PRAVIK_FIELD(AnimatorStateInfo, loop, pravik::kFieldPrivate),
};
pravik::MethodInfo kStateInfoMethods[] = {
    PRAVIK_METHOD(AnimatorStateInfo, IsName, kPublicMethod),
    PRAVIK_METHOD(AnimatorStateInfo, IsTag, kPublicMethod),
    PRAVIK_METHOD(AnimatorStateInfo, get_fullPathHash, kAccessorMethod),
    PRAVIK_METHOD(AnimatorStateInfo, get_nameHash, kAccessorMethod),
    PRAVIK_METHOD(AnimatorStateInfo, get_pathHash, kAccessorMethod),
    PRAVIK_METHOD(AnimatorStateInfo, get_normalizedTime, kAccessorMethod),
    PRAVIK_METHOD(AnimatorStateInfo, get_length, kAccessorMethod),
    PRAVIK_METHOD(AnimatorStateInfo, get_speed, kAccessorMethod),
    PRAVIK_METHOD(AnimatorStateInfo, get_speedMultiplier, kAccessorMethod),
    PRAVIK_METHOD(AnimatorStateInfo, get_tagHash, kAccessorMethod),
    PRAVIK_METHOD(AnimatorStateInfo, get_loop, kAccessorMethod),
};
// anyState is a C++ bool between four-byte fields. With a one-byte bool it sits at offset 16 and
// three bytes of padding put transitionType at 20, so the fields around it keep their four-byte
// steps.
pravik::FieldInfo kTransitionInfoFields[] = {
    PRAVIK_FIELD(AnimatorTransitionInfo, fullPathHash, pravik::kFieldPrivate),
    PRAVIK_FIELD(AnimatorTransitionInfo, userNameHash, pravik::kFieldPrivate),
    PRAVIK_FIELD(AnimatorTransitionInfo, nameHash, pravik::kFieldPrivate),
    PRAVIK_FIELD(AnimatorTransitionInfo, normalizedTime, pravik::kFieldPrivate),
    PRAVIK_FIELD(AnimatorTransitionInfo, anyState, pravik::kFieldPrivate),
    PRAVIK_FIELD(AnimatorTransitionInfo, transitionType, pravik::kFieldPrivate),
};
// get_entry and get_exit have no field of their own: they test bits 2 and 4 of transitionType. A
// value of 6 makes both true, 2 only the entry, and 0 neither.
pravik::MethodInfo kTransitionInfoMethods[] = {
    PRAVIK_METHOD(AnimatorTransitionInfo, IsName, kPublicMethod),
    PRAVIK_METHOD(AnimatorTransitionInfo, IsUserName, kPublicMethod),
    PRAVIK_METHOD(AnimatorTransitionInfo, get_fullPathHash, kAccessorMethod),
    PRAVIK_METHOD(AnimatorTransitionInfo, get_nameHash, kAccessorMethod),
    PRAVIK_METHOD(AnimatorTransitionInfo, get_userNameHash, kAccessorMethod),
    PRAVIK_METHOD(AnimatorTransitionInfo, get_normalizedTime, kAccessorMethod),
    PRAVIK_METHOD(AnimatorTransitionInfo, get_anyState, kAccessorMethod),
    PRAVIK_METHOD(AnimatorTransitionInfo, get_entry, kAccessorMethod),
    PRAVIK_METHOD(AnimatorTransitionInfo, get_exit, kAccessorMethod),
};
pravik::FieldInfo kHumanLimitFields[] = {
    PRAVIK_FIELD(HumanLimit, m_Min, pravik::kFieldPrivate),
    PRAVIK_FIELD(HumanLimit, m_Max, pravik::kFieldPrivate),
    PRAVIK_FIELD(HumanLimit, m_Center, pravik::kFieldPrivate),
    PRAVIK_FIELD(HumanLimit, m_AxisLength, pravik::kFieldPrivate),
    PRAVIK_FIELD(HumanLimit, m_UseDefaultValues, pravik::kFieldPrivate),
};
// limit is the one public field; the two names are private and reached through the accessors in
// the next table.
pravik::FieldInfo kHumanBoneFields[] = {
    PRAVIK_FIELD(HumanBone, m_BoneName, pravik::kFieldPrivate),
    PRAVIK_FIELD(HumanBone, m_HumanName, pravik::kFieldPrivate),
    PRAVIK_FIELD(HumanBone, limit, pravik::kFieldPublic),
};
pravik::MethodInfo kHumanBoneMethods[] = {
    PRAVIK_METHOD(HumanBone, get_boneName, kAccessorMethod),
    PRAVIK_METHOD(HumanBone, set_boneName, kAccessorMethod),
    PRAVIK_METHOD(HumanBone, get_humanName, kAccessorMethod),
    PRAVIK_METHOD(HumanBone, set_humanName, kAccessorMethod),
};
// Every field is public, which is why this record has no accessors and no method table.
pravik::FieldInfo kSkeletonBoneFields[] = {
    PRAVIK_FIELD(SkeletonBone, name, pravik::kFieldPublic),
    PRAVIK_FIELD(SkeletonBone, position, pravik::kFieldPublic),
    PRAVIK_FIELD(SkeletonBone, rotation, pravik::kFieldPublic),
    PRAVIK_FIELD(SkeletonBone, scale, pravik::kFieldPublic),
    PRAVIK_FIELD(SkeletonBone, transformModified, pravik::kFieldPublic),
};
// m_Source and the three fields after it have getters but no setters in the method table, so that
// table gives scripts no way to change who fired the event.
pravik::FieldInfo kAnimationEventFields[] = {
    PRAVIK_FIELD(AnimationEvent, m_Time, pravik::kFieldPrivate),
    PRAVIK_FIELD(AnimationEvent, m_FunctionName, pravik::kFieldPrivate),
    PRAVIK_FIELD(AnimationEvent, m_StringParameter, pravik::kFieldPrivate),
    PRAVIK_FIELD(AnimationEvent, m_ObjectReferenceParameter, pravik::kFieldPrivate),
    PRAVIK_FIELD(AnimationEvent, m_FloatParameter, pravik::kFieldPrivate),
    PRAVIK_FIELD(AnimationEvent, m_IntParameter, pravik::kFieldPrivate),
    PRAVIK_FIELD(AnimationEvent, m_MessageOptions, pravik::kFieldPrivate),
    PRAVIK_FIELD(AnimationEvent, m_Source, pravik::kFieldPrivate),
    PRAVIK_FIELD(AnimationEvent, m_StateSender, pravik::kFieldPrivate),
    PRAVIK_FIELD(AnimationEvent, m_AnimatorStateInfo, pravik::kFieldPrivate),
    PRAVIK_FIELD(AnimationEvent, m_AnimatorClipInfo, pravik::kFieldPrivate),
};
// stringData and stringParameter are two names for one field, m_StringParameter: setting either
// changes what both return. The messageOptions pair converts between SendMessageOptions and the
// int32_t that is stored. GetHashCode carries the override flag because it replaces the virtual
// one of the base.
pravik::MethodInfo kAnimationEventMethods[] = {
    PRAVIK_CTOR(AnimationEvent, kPublicMethod),
    PRAVIK_METHOD(AnimationEvent, get_stringData, kAccessorMethod),
    PRAVIK_METHOD(AnimationEvent, set_stringData, kAccessorMethod),
    PRAVIK_METHOD(AnimationEvent, get_stringParameter, kAccessorMethod),
    PRAVIK_METHOD(AnimationEvent, set_stringParameter, kAccessorMethod),
    PRAVIK_METHOD(AnimationEvent, get_floatParameter, kAccessorMethod),
    PRAVIK_METHOD(AnimationEvent, set_floatParameter, kAccessorMethod),
    PRAVIK_METHOD(AnimationEvent, get_intParameter, kAccessorMethod),
    PRAVIK_METHOD(AnimationEvent, set_intParameter, kAccessorMethod),
    PRAVIK_METHOD(AnimationEvent, get_objectReferenceParameter, kAccessorMethod),
    PRAVIK_METHOD(AnimationEvent, set_objectReferenceParameter, kAccessorMethod),
    PRAVIK_METHOD(AnimationEvent, get_functionName, kAccessorMethod),
    PRAVIK_METHOD(AnimationEvent, set_functionName, kAccessorMethod),
    PRAVIK_METHOD(AnimationEvent, get_time, kAccessorMethod),
    PRAVIK_METHOD(AnimationEvent, set_time, kAccessorMethod),
    PRAVIK_METHOD(AnimationEvent, get_messageOptions, kAccessorMethod),
    PRAVIK_METHOD(AnimationEvent, set_messageOptions, kAccessorMethod),
    PRAVIK_METHOD(AnimationEvent, get_isFiredByLegacy, kAccessorMethod),
    PRAVIK_METHOD(AnimationEvent, get_isFiredByAnimator, kAccessorMethod),
    PRAVIK_METHOD(AnimationEvent, get_animationState, kAccessorMethod),
    PRAVIK_METHOD(AnimationEvent, get_animatorStateInfo, kAccessorMethod),
    PRAVIK_METHOD(AnimationEvent, get_animatorClipInfo, kAccessorMethod),
    PRAVIK_METHOD(AnimationEvent, GetHashCode, kOverrideMethod),
};
// The two ...String methods are marked private here while C++ declares them public. They carry the
// names the bindings use; SetTrigger and ResetTrigger are the public way in.
pravik::MethodInfo kAnimatorMethods[] = {
    PRAVIK_METHOD(Animator, SetTrigger, kPublicMethod),
    PRAVIK_METHOD(Animator, ResetTrigger, kPublicMethod),
    PRAVIK_METHOD(Animator, get_runtimeAnimatorController, kAccessorMethod),
    PRAVIK_METHOD(Animator, StringToHash, kStaticMethod),
    PRAVIK_METHOD(Animator, SetTriggerString, pravik::kMethodPrivate),
    PRAVIK_METHOD(Animator, ResetTriggerString, pravik::kMethodPrivate),
};
} // namespace

// Sequential layout keeps the fields in declared order, so reordering a struct or its field table
// changes the layout that is described. AnimationEvent uses these flags too, although it is a
// class and not a value type.
constexpr uint32_t kRecordFlags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeSequentialLayout;

// The designators have to follow the declaration order of the descriptor's members, as C++20
// requires; a descriptor member that is left out takes its default.
PRAVIK_DEFINE_VALUE_TYPE(AnimatorClipInfo, {.image = kEngineImage,
                                            .nameSpace = "TavroEngine",
                                            .name = "AnimatorClipInfo",
                                            .flags = kRecordFlags,
                                            .fields = kClipInfoFields});
PRAVIK_DEFINE_VALUE_TYPE(AnimatorStateInfo, {.image = kEngineImage,
                                             .nameSpace = "TavroEngine",
                                             .name = "AnimatorStateInfo",
                                             .flags = kRecordFlags,
                                             .fields = kStateInfoFields,
                                             .methods = kStateInfoMethods});
PRAVIK_DEFINE_VALUE_TYPE(AnimatorTransitionInfo, {.image = kEngineImage,
                                                  .nameSpace = "TavroEngine",
                                                  .name = "AnimatorTransitionInfo",
                                                  .flags = kRecordFlags,
                                                  .fields = kTransitionInfoFields,
                                                  .methods = kTransitionInfoMethods});
PRAVIK_DEFINE_VALUE_TYPE(HumanLimit, {.image = kEngineImage,
                                      .nameSpace = "TavroEngine",
                                      .name = "HumanLimit",
                                      .flags = kRecordFlags,
                                      .fields = kHumanLimitFields});
PRAVIK_DEFINE_VALUE_TYPE(HumanBone, {.image = kEngineImage,
                                     .nameSpace = "TavroEngine",
                                     .name = "HumanBone",
                                     .flags = kRecordFlags,
                                     .fields = kHumanBoneFields,
                                     .methods = kHumanBoneMethods});
PRAVIK_DEFINE_VALUE_TYPE(SkeletonBone, {.image = kEngineImage,
                                        .nameSpace = "TavroEngine",
                                        .name = "SkeletonBone",
                                        .flags = kRecordFlags,
                                        .fields = kSkeletonBoneFields});
// Neither fields nor methods are described: the type exists so that AnimationEvent can refer to
// its sender by type.
PRAVIK_DEFINE_CLASS(AnimationState, {.image = kEngineImage,
                                     .nameSpace = "TavroEngine",
                                     .name = "AnimationState",
                                     .flags = pravik::kTypePublic | pravik::kTypeSealed});
// Defined as a class, so events are handled by reference, while the state and clip records inside
// it are value types stored in place.
PRAVIK_DEFINE_CLASS(AnimationEvent, {.image = kEngineImage,
                                     .nameSpace = "TavroEngine",
                                     .name = "AnimationEvent",
                                     .flags = kRecordFlags,
                                     .fields = kAnimationEventFields,
                                     .methods = kAnimationEventMethods});
// No flags are given, so the descriptor's default applies. The C++ class is not final either,
// unlike Animator.
PRAVIK_DEFINE_CLASS(RuntimeAnimatorController,
                    {.image = kEngineImage, .nameSpace = "TavroEngine", .name = "RuntimeAnimatorController"});
// There is no field table because Animator declares no fields; what it reports comes from the
// engine through the bindings.
PRAVIK_DEFINE_CLASS(Animator, {.image = kEngineImage,
                               .nameSpace = "TavroEngine",
                               .name = "Animator",
                               .flags = pravik::kTypePublic | pravik::kTypeSealed,
                               .methods = kAnimatorMethods});

// Accepts any of the three ways a state can be named, so a short name and a full path both match.
bool AnimatorStateInfo::IsName(System::String* name) const
{
    // Hashed once and compared three times, which costs a single engine call. Only hashes are
    // compared, never texts, so two names with the same hash count as equal.
    int32_t hash = Animator::StringToHash(name);
    return hash == fullPathHash || hash == nameHash || hash == pathHash;
}

// Tags are matched against tagHash alone; a state's name does not match here.
bool AnimatorStateInfo::IsTag(System::String* tag) const
{
    return Animator::StringToHash(tag) == tagHash;
}

// Unlike the state record there is no separate path hash to try, and a user-given name is not
// accepted here: that is what IsUserName is for.
bool AnimatorTransitionInfo::IsName(System::String* name) const
{
    int32_t hash = Animator::StringToHash(name);
    return hash == nameHash || hash == fullPathHash;
}

// Compares with userNameHash only, so a transition's own name or full path does not match unless
// the hashes happen to be equal.
bool AnimatorTransitionInfo::IsUserName(System::String* name) const
{
    return Animator::StringToHash(name) == userNameHash;
}

// Leaves the event with no source: m_Source 0 is neither kFiredByLegacy (1) nor kFiredByAnimator
// (2), so both isFiredBy getters return false and the three source-dependent getters log an error.
void AnimationEvent::Ctor()
{
    pravik::Object::Ctor();
    m_Time = 0.0f;
    // An empty string, not null: GetHashCode reads the function name through NotNull, so a new
    // event can be hashed before a name is set.
    m_FunctionName = System::String::New("");
    m_StringParameter = System::String::New("");
    m_ObjectReferenceParameter = nullptr;
    m_FloatParameter = 0.0f;
    m_IntParameter = 0;
    m_MessageOptions = 0;
    m_Source = 0;
    m_StateSender = nullptr;
}

// The source test only reports. There is no early return, so the caller gets m_StateSender either
// way, which is null on an event that has just been constructed.
AnimationState* AnimationEvent::get_animationState()
{
    if (m_Source != kFiredByLegacy)
        Debug::LogError(System::String::New(kNotLegacyMessage));
    return m_StateSender;
}

// Returns a copy of the record, so changes the caller makes to it do not reach the event. As with
// the legacy sender, a wrong source is logged and the stored record still returned.
AnimatorStateInfo AnimationEvent::get_animatorStateInfo()
{
    if (m_Source != kFiredByAnimator)
        Debug::LogError(System::String::New(kNotAnimatorStateMessage));
    return m_AnimatorStateInfo;
}

// Follows the same source rule as get_animatorStateInfo but logs its own message, so the log tells
// which of the two was read.
AnimatorClipInfo AnimationEvent::get_animatorClipInfo()
{
    if (m_Source != kFiredByAnimator)
        Debug::LogError(System::String::New(kNotAnimatorClipMessage));
    return m_AnimatorClipInfo;
}

// Depends on two fields that have setters, m_FunctionName and m_Time, so changing either one
// changes the hash of an event already used as a key.
int32_t AnimationEvent::GetHashCode()
{
    uint32_t bits;
    // Copying the bytes reads the float's bit pattern without breaking the aliasing rules; a cast
    // to an integer would drop the fraction, so 0.25 and 0.5 would both give 0.
    std::memcpy(&bits, &m_Time, sizeof(bits));
    uint32_t hash = uint32_t(pravik::NotNull(m_FunctionName)->GetHashCode());
    // Unsigned arithmetic wraps on overflow, where signed overflow would be undefined. For a name
    // hash of 10 and a time of 1.0 (bits 0x3F800000, or 1065353216) the result is 330 + 1065353216
    // = 1065353546.
    return int32_t(hash * 33u + bits);
}

RuntimeAnimatorController* Animator::get_runtimeAnimatorController()
{
    return s_GetController(this);
}

// Shared by the records' name and tag tests above, so they hash a name exactly as a script calling
// this does.
int32_t Animator::StringToHash(System::String* name)
{
    return s_StringToHash(name);
}

// The target of the inline SetTrigger; the name goes on as text and is not hashed on this side.
void Animator::SetTriggerString(System::String* name)
{
    s_SetTrigger(this, name);
}

void Animator::ResetTriggerString(System::String* name)
{
    s_ResetTrigger(this, name);
}

} // namespace TavroEngine
