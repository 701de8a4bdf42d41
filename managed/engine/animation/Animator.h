#pragma once
// The animation records scripts see and the animator members they call:
// TavroEngine.AnimationEvent (filled by the engine when a clip fires an event
// into a script method), the animator's state and transition records, the
// human limit and bone records, the skeleton bone, and the trigger, hash and
// controller members of TavroEngine.Animator.
#include <cstddef>

#include "managed/engine/core/Component.h"
#include "managed/engine/core/Object.h"
#include "managed/engine/math/Quaternion.h"
#include "managed/engine/math/Vector3.h"

namespace TavroEngine
{

// A state of the legacy animation component, as an event names its sender.
class AnimationState final : public pravik::Object
{
    PRAVIK_OBJECT(AnimationState, pravik::Object)
};

struct AnimatorClipInfo
{
    int32_t m_ClipInstanceID;
    float m_Weight;
};
PRAVIK_VALUE_TYPE(AnimatorClipInfo);

struct AnimatorStateInfo
{
    int32_t nameHash;
    int32_t pathHash;
    int32_t fullPathHash;
    float normalizedTime;
    float length;
    float speed;
    float speedMultiplier;
    int32_t tagHash;
    int32_t loop; // non-zero: looping

    // The name's hash against the full path, the name and the path.
    bool IsName(System::String* name) const;
    bool IsTag(System::String* tag) const;
    int32_t get_fullPathHash() const { return fullPathHash; }
    int32_t get_nameHash() const { return nameHash; }
    int32_t get_pathHash() const { return pathHash; }
    float get_normalizedTime() const { return normalizedTime; }
    float get_length() const { return length; }
    float get_speed() const { return speed; }
    float get_speedMultiplier() const { return speedMultiplier; }
    int32_t get_tagHash() const { return tagHash; }
    bool get_loop() const { return loop != 0; }
};
PRAVIK_VALUE_TYPE(AnimatorStateInfo);

struct AnimatorTransitionInfo
{
    // Bits of transitionType.
    static constexpr int32_t kEntry = 2;
    static constexpr int32_t kExit = 4;

    int32_t fullPathHash;
    int32_t userNameHash;
    int32_t nameHash;
    float normalizedTime;
    bool anyState; // four bytes 0 or 1 in the native record
    int32_t transitionType;

    bool IsName(System::String* name) const;
    bool IsUserName(System::String* name) const;
    int32_t get_fullPathHash() const { return fullPathHash; }
    int32_t get_nameHash() const { return nameHash; }
    int32_t get_userNameHash() const { return userNameHash; }
    float get_normalizedTime() const { return normalizedTime; }
    bool get_anyState() const { return anyState; }
    bool get_entry() const { return (transitionType & kEntry) != 0; }
    bool get_exit() const { return (transitionType & kExit) != 0; }
};
PRAVIK_VALUE_TYPE(AnimatorTransitionInfo);

// The meanings of the values are the animation system's.
struct HumanLimit
{
    Vector3 m_Min;
    Vector3 m_Max;
    Vector3 m_Center;
    float m_AxisLength;
    int32_t m_UseDefaultValues;
};
PRAVIK_VALUE_TYPE(HumanLimit);

struct HumanBone
{
    System::String* m_BoneName;
    System::String* m_HumanName;
    HumanLimit limit;

    System::String* get_boneName() const { return m_BoneName; }
    void set_boneName(System::String* value) { m_BoneName = value; }
    System::String* get_humanName() const { return m_HumanName; }
    void set_humanName(System::String* value) { m_HumanName = value; }
};
PRAVIK_VALUE_TYPE(HumanBone);

struct SkeletonBone
{
    System::String* name;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
    int32_t transformModified;
};
PRAVIK_VALUE_TYPE(SkeletonBone);

class AnimationEvent final : public pravik::Object
{
    PRAVIK_OBJECT(AnimationEvent, pravik::Object)
public:
    // Who fired the event (m_Source).
    static constexpr int32_t kFiredByLegacy = 1;
    static constexpr int32_t kFiredByAnimator = 2;

    // Time, numbers and source 0, texts empty, references null.
    void Ctor();

    System::String* get_stringData() { return m_StringParameter; }
    void set_stringData(System::String* value) { m_StringParameter = value; }
    System::String* get_stringParameter() { return m_StringParameter; }
    void set_stringParameter(System::String* value) { m_StringParameter = value; }
    float get_floatParameter() { return m_FloatParameter; }
    void set_floatParameter(float value) { m_FloatParameter = value; }
    int32_t get_intParameter() { return m_IntParameter; }
    void set_intParameter(int32_t value) { m_IntParameter = value; }
    Object* get_objectReferenceParameter() { return m_ObjectReferenceParameter; }
    void set_objectReferenceParameter(Object* value) { m_ObjectReferenceParameter = value; }
    System::String* get_functionName() { return m_FunctionName; }
    void set_functionName(System::String* value) { m_FunctionName = value; }
    float get_time() { return m_Time; }
    void set_time(float value) { m_Time = value; }
    SendMessageOptions get_messageOptions() { return SendMessageOptions(m_MessageOptions); }
    void set_messageOptions(SendMessageOptions value) { m_MessageOptions = int32_t(value); }
    bool get_isFiredByLegacy() { return m_Source == kFiredByLegacy; }
    bool get_isFiredByAnimator() { return m_Source == kFiredByAnimator; }
    // Each logs an error when the event came from the other source (or
    // none), and returns what is stored in any case.
    AnimationState* get_animationState();
    AnimatorStateInfo get_animatorStateInfo();
    AnimatorClipInfo get_animatorClipInfo();
    // hash(functionName) * 33 + the time's bits, wrapping.
    int32_t GetHashCode() override;

    float m_Time;
    System::String* m_FunctionName;
    System::String* m_StringParameter;
    Object* m_ObjectReferenceParameter;
    float m_FloatParameter;
    int32_t m_IntParameter;
    int32_t m_MessageOptions;
    int32_t m_Source;
    AnimationState* m_StateSender;
    AnimatorStateInfo m_AnimatorStateInfo;
    AnimatorClipInfo m_AnimatorClipInfo;

    static constexpr const char* kNotLegacyMessage =
        "AnimationEvent.animationState is only set for events fired by a legacy animation.";
    static constexpr const char* kNotAnimatorStateMessage =
        "AnimationEvent.animatorStateInfo is only set for events fired by an animator.";
    static constexpr const char* kNotAnimatorClipMessage =
        "AnimationEvent.animatorClipInfo is only set for events fired by an animator.";
};

class RuntimeAnimatorController : public Object
{
    PRAVIK_OBJECT(RuntimeAnimatorController, Object)
};

class Animator final : public Behaviour
{
    PRAVIK_OBJECT(Animator, Behaviour)
public:
    // The engine hashes the name as StringToHash does and logs a name that
    // is no trigger parameter.
    void SetTrigger(System::String* name) { SetTriggerString(name); }
    void ResetTrigger(System::String* name) { ResetTriggerString(name); }
    RuntimeAnimatorController* get_runtimeAnimatorController();
    // The CRC-32 of the name's UTF-8 bytes; 0 for null and for "".
    static int32_t StringToHash(System::String* name);

    void SetTriggerString(System::String* name);
    void ResetTriggerString(System::String* name);
};

} // namespace TavroEngine
