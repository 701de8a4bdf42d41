// The animation records scripts see and the animator's trigger, hash and
// controller members: layouts and native forms, the event's defaults, its
// source checks and hash, and the name hash through the bridge's native.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "managed/engine/animation/Animator.h"
#include "platform/pravik/Interop.h"
#include "platform/pravik/Pravik.h"
#include "tests/managed/engine/RecordingNatives.h"
#include "tests/managed/engine/TestHelpers.h"

namespace AnimationRecordsTests
{
namespace
{
using namespace TavroEngine;
using managed_tests::RaisedClass;
using managed_tests::RaisedMessage;

System::String* S(const char* text)
{
    return System::String::New(text);
}

// Separate from the record in RecordingNatives: only the trigger fakes below write here. It
// outlives a test, so the test that reads it clears it first.
std::vector<std::string> g_Calls;
// What the controller fake answers. It is global too, so whoever sets it puts it back to null.
pravik::Object* g_Controller = nullptr;

void SetTrigger(pravik::Object*, System::String* name)
{
    g_Calls.push_back("set " + name->ToUtf8());
}
void ResetTrigger(pravik::Object*, System::String* name)
{
    g_Calls.push_back("reset " + name->ToUtf8());
}
pravik::Object* GetController(pravik::Object*)
{
    return g_Controller;
}

// The cast drops the function's type, so a mismatch with the binding's real parameters would
// compile and fail only when called.
#define ROW(name, fn)                                                                                        \
    {                                                                                                        \
        name, reinterpret_cast<const void*>(&fn)                                                             \
    }
const managed_tests::NativeRow kRows[] = {
    ROW("TavroEngine.Animator::SetTriggerString", SetTrigger),
    ROW("TavroEngine.Animator::ResetTriggerString", ResetTrigger),
    ROW("TavroEngine.Animator::get_runtimeAnimatorController", GetController),
};
#undef ROW

TEST(AnimationRecords, StringToHashIsTheCrc32OfTheUtf8BytesAndZeroForNullOrEmpty)
{
    EXPECT_EQ(Animator::StringToHash(nullptr), 0);
    EXPECT_EQ(Animator::StringToHash(S("")), 0);
    // 123456789 is the customary check input of CRC-32 and CBF43926 its known result. The cast is
    // needed because the hash is returned signed, and this value has its top bit set.
    EXPECT_EQ(uint32_t(Animator::StringToHash(S("123456789"))), 0xCBF43926u);
    EXPECT_EQ(uint32_t(Animator::StringToHash(S("a"))), 0xE8B7BE43u);
    // Not ASCII: the bytes are the text's UTF-8 encoding (c3 a9 for é).
    EXPECT_EQ(uint32_t(Animator::StringToHash(S("\xc3\xa9"))), 0x0E048D3Eu);
}

TEST(AnimationRecords, StateAndTransitionRecordsKeepTheirLayoutsAndMatchNamesByHash)
{
    // Each record is measured twice, as the C++ struct and as the runtime's native form, since the
    // two must agree in length. The offsets pin single fields that a reordering could move without
    // changing the size.
    EXPECT_EQ(sizeof(AnimatorStateInfo), 36u);
    EXPECT_EQ(pravik::NativeSizeOf(pravik::ClassOf<AnimatorStateInfo>()), 36u);
    EXPECT_EQ(offsetof(AnimatorStateInfo, tagHash), 28u);
    EXPECT_EQ(sizeof(AnimatorTransitionInfo), 24u);
    EXPECT_EQ(pravik::NativeSizeOf(pravik::ClassOf<AnimatorTransitionInfo>()), 24u);
    // The flag is one byte in the managed struct and the integer after it needs four-byte
    // alignment, so three bytes of padding lie between 16 and 20.
    EXPECT_EQ(offsetof(AnimatorTransitionInfo, anyState), 16u);
    EXPECT_EQ(offsetof(AnimatorTransitionInfo, transitionType), 20u);
    EXPECT_EQ(sizeof(HumanLimit), 44u);
    EXPECT_EQ(pravik::NativeSizeOf(pravik::ClassOf<HumanLimit>()), 44u);
    EXPECT_EQ(offsetof(HumanLimit, m_UseDefaultValues), 40u);

    const int32_t run = Animator::StringToHash(S("Run"));
    const int32_t path = Animator::StringToHash(S("Base.Run"));
    const int32_t tag = Animator::StringToHash(S("moving"));
    // Each pass fills just one of the three hashes and leaves the others zero, which proves that
    // any one of them is enough for a name to match.
    for (int which = 0; which < 3; ++which)
    {
        AnimatorStateInfo state{};
        (which == 0 ? state.fullPathHash : which == 1 ? state.nameHash : state.pathHash) = run;
        EXPECT_TRUE(state.IsName(S("Run"))) << "hash slot " << which;
        EXPECT_FALSE(state.IsName(S("Walk")));
    }
    AnimatorStateInfo state{};
    state.tagHash = tag;
    // Any value other than zero has to read as looping, so 7 is used here and not 1.
    state.loop = 7;
    EXPECT_TRUE(state.IsTag(S("moving")));
    EXPECT_FALSE(state.IsTag(S("Run")));
    EXPECT_TRUE(state.get_loop());

    AnimatorTransitionInfo transition{};
    transition.nameHash = run;
    transition.fullPathHash = path;
    transition.userNameHash = tag;
    transition.anyState = true;
    // 6 is 2 + 4. The check with 2 alone further down gives entry without exit, so it is the added
    // 4 that makes the exit.
    transition.transitionType = 6;
    EXPECT_TRUE(transition.IsName(S("Run")));
    EXPECT_TRUE(transition.IsName(S("Base.Run")));
    // The user name has its own query; its hash must not satisfy the ordinary one.
    EXPECT_FALSE(transition.IsName(S("moving")));
    EXPECT_TRUE(transition.IsUserName(S("moving")));
    EXPECT_TRUE(transition.get_entry() && transition.get_exit()) << "6 is both";
    transition.transitionType = 2;
    EXPECT_TRUE(transition.get_entry());
    EXPECT_FALSE(transition.get_exit());

    // The native transition record widens the flag to four bytes.
    uint8_t native[24];
    // The filler exposes bytes that are left unwritten. If only the flag's first byte were stored,
    // the four-byte read below would pick up EE bytes and not equal 1.
    std::memset(native, 0xEE, sizeof(native));
    pravik::StructureToNative(transition, native);
    int32_t anyState;
    std::memcpy(&anyState, native + 16, 4);
    EXPECT_EQ(anyState, 1);
    AnimatorTransitionInfo back{};
    pravik::StructureFromNative(native, back);
    EXPECT_TRUE(back.anyState);
    // The value crossing here is the 2 assigned last, not the 6 before it.
    EXPECT_EQ(back.transitionType, 2);
}

TEST(AnimationRecords, BonesCrossWithTheirNamesAsUtf8)
{
    SkeletonBone bone{};
    bone.name = S("spine");
    bone.position = Vector3(1, 2, 3);
    bone.rotation = Quaternion(0, 0, 0, 1);
    bone.scale = Vector3(1, 1, 1);
    bone.transformModified = 1;
    // The size has to come from the runtime, because the name is a managed string on one side and
    // a character pointer on the other.
    const uint32_t size = pravik::NativeSizeOf(pravik::ClassOf<SkeletonBone>());
    std::vector<uint8_t> native(size);
    pravik::StructureToNative(bone, native.data());
    const char* name = nullptr;
    // The name is the first field, so its pointer occupies the first bytes of the native form. It
    // is copied out because the buffer is only raw bytes.
    std::memcpy(&name, native.data(), sizeof(name));
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "spine");
    SkeletonBone back{};
    pravik::StructureFromNative(native.data(), back);
    EXPECT_EQ(back.name->ToUtf8(), "spine");
    EXPECT_EQ(back.position.y, 2.0f);
    EXPECT_EQ(back.rotation.w, 1.0f);
    EXPECT_EQ(back.transformModified, 1);
    // The native form owns its copy of the text, and freeing the vector would release only the
    // pointer to it. The cleanup must come after the last read of the native name.
    pravik::StructureCleanup(pravik::ClassOf<SkeletonBone>(), native.data());
    std::memcpy(&name, native.data(), sizeof(name));
    EXPECT_EQ(name, nullptr) << "the copy is freed";

    HumanBone human{};
    human.set_boneName(S("hips"));
    human.set_humanName(S("Hips"));
    // The limit is a struct nested inside the bone, so this checks that inner fields cross along
    // with the two names.
    human.limit.m_AxisLength = 0.5f;
    std::vector<uint8_t> humanNative(pravik::NativeSizeOf(pravik::ClassOf<HumanBone>()));
    pravik::StructureToNative(human, humanNative.data());
    HumanBone humanBack{};
    pravik::StructureFromNative(humanNative.data(), humanBack);
    EXPECT_EQ(humanBack.get_boneName()->ToUtf8(), "hips");
    EXPECT_EQ(humanBack.get_humanName()->ToUtf8(), "Hips");
    EXPECT_EQ(humanBack.limit.m_AxisLength, 0.5f);
    pravik::StructureCleanup(pravik::ClassOf<HumanBone>(), humanNative.data());
}

TEST(AnimationRecords, ANewEventHasEmptyTextsNoSourceAndTheHashOfItsName)
{
    auto* event = pravik::New<AnimationEvent>();
    ASSERT_NE(event->get_functionName(), nullptr);
    EXPECT_EQ(event->get_functionName()->ToUtf8(), "");
    EXPECT_EQ(event->get_stringParameter()->ToUtf8(), "");
    EXPECT_EQ(event->get_objectReferenceParameter(), nullptr);
    EXPECT_FALSE(event->get_isFiredByLegacy());
    EXPECT_FALSE(event->get_isFiredByAnimator());
    // The hash is the name's hash times 33 plus the bits of the time, and a time of zero adds
    // nothing. The sum is done unsigned so that it wraps without signed overflow.
    EXPECT_EQ(event->GetHashCode(), int32_t(uint32_t(S("")->GetHashCode()) * 33u));

    event->set_stringData(S("old"));
    EXPECT_EQ(event->get_stringParameter()->ToUtf8(), "old") << "one storage";
    event->set_functionName(S("OnStep"));
    event->set_time(0.5f);
    // 3F000000 is the bit pattern of 0.5f, so the time enters as raw bits and not as a rounded
    // number.
    EXPECT_EQ(event->GetHashCode(), int32_t(uint32_t(S("OnStep")->GetHashCode()) * 33u + 0x3F000000u));
    event->set_functionName(nullptr);
    // The hash reads the name without a null check of its own, so an event whose name was cleared
    // can't be hashed.
    EXPECT_EQ(RaisedClass([&] { event->GetHashCode(); }), "NullReferenceException");

    // The record is the engine's to fill: it has no native form.
    std::vector<uint8_t> native(256);
    // Both directions must fail with the same text, naming the object reference field.
    // RaisedMessage returns the text only if the exception's class matches as well, so one
    // comparison covers both.
    const char* expected = "Cannot marshal field 'm_ObjectReferenceParameter' of type 'AnimationEvent': "
                           "Reference type field marshaling is not supported.";
    EXPECT_EQ(
        RaisedMessage([&] { pravik::StructureToNative(*event, native.data()); }, "MarshalDirectiveException"),
        expected);
    EXPECT_EQ(RaisedMessage([&] { pravik::StructureFromNative(native.data(), *event); },
                            "MarshalDirectiveException"),
              expected);
}

TEST(AnimationRecords, TheEventsSourceReadsLogForTheWrongSourceAndReturnTheStoredValues)
{
    auto* event = pravik::New<AnimationEvent>();
    event->m_Source = AnimationEvent::kFiredByAnimator;
    event->m_AnimatorStateInfo.nameHash = 42;
    event->m_AnimatorClipInfo.m_Weight = 0.25f;
    // Asking for the record binds the log native to its fake and empties the log, so it has to
    // precede the reads being checked.
    managed_tests::NativeRecord& record = managed_tests::RecordingNatives();
    EXPECT_EQ(event->get_animatorStateInfo().nameHash, 42);
    EXPECT_EQ(event->get_animatorClipInfo().m_Weight, 0.25f);
    EXPECT_TRUE(record.calls.empty());
    // The animator fired this event, so asking for the legacy state logs one message and still
    // returns the stored value, which is null here.
    EXPECT_EQ(event->get_animationState(), nullptr);
    ASSERT_EQ(record.calls.size(), 1u) << "not a legacy event";
    EXPECT_EQ(record.calls[0], "DebugLogHandler::Internal_Log(0, \"" +
                                   std::string(AnimationEvent::kNotLegacyMessage) + "\", null)");
    // Now the mismatch is reversed: the two animator reads are the wrong ones, each adding a line,
    // while the stored 42 still comes back.
    event->m_Source = AnimationEvent::kFiredByLegacy;
    record.calls.clear();
    EXPECT_EQ(event->get_animatorStateInfo().nameHash, 42) << "returned all the same";
    event->get_animatorClipInfo();
    EXPECT_EQ(record.calls.size(), 2u);
}

TEST(AnimationRecords, TriggersAndTheControllerGoThroughTheirBindings)
{
    // The table may be added once per program, and the test body can run again in the same process
    // when tests are repeated.
    static bool s_Registered = false;
    if (!s_Registered)
    {
        s_Registered = true;
        managed_tests::AddNativeRows(kRows);
    }
    g_Calls.clear();
    auto* animator = static_cast<Animator*>(pravik::AllocateObject(pravik::ClassOf<Animator>()));
    animator->SetTrigger(S("Jump"));
    animator->ResetTrigger(S("Jump"));
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"set Jump", "reset Jump"}));
    auto* controller = static_cast<RuntimeAnimatorController*>(
        pravik::AllocateObject(pravik::ClassOf<RuntimeAnimatorController>()));
    g_Controller = controller;
    EXPECT_EQ(animator->get_runtimeAnimatorController(), controller);
    // Checks that a null answer passes through, and also leaves nothing behind for a later run.
    g_Controller = nullptr;
    EXPECT_EQ(animator->get_runtimeAnimatorController(), nullptr);
}

} // namespace
} // namespace AnimationRecordsTests
