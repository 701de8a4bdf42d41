/*
 * Hashes names and paths, binds animation curves to live objects and checks what each binding
 * reads and writes. A curve is described by a path hash, a class id, an attribute and a custom
 * type; BindCurve resolves it through the binding cache and fills a BoundCurve, which
 * SetBoundFloat and GetBoundFloat then use. BindCurve's answer gives the type of the value, while
 * bindType in the bound curve says how the target is reached. The cache is shared between tests,
 * so the test that registers a binding takes it out again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/animation/AnimationNameHash.h"
#include "runtime/animation/GenericBinding.h"
#include "runtime/animation/KinrovaAnimation.h"
#include "runtime/foundation/system/Checksums.h"
#include "tests/audio/AudioSceneTestSupport.h"
#include "tests/support/ReportCapture.h"

namespace
{
// Runs the foundation library's CRC-32 from start to finish over the bytes, as the result to
// compare the name hash with.
uint32_t ReferenceCrc(const std::string& text)
{
    return CRC32Finalize(CRC32Update(CRC32Init(), text.data(), text.size()));
}

TEST(AnimationNameHash, IsTheReflectedCrcOfTheBytes)
{
    EXPECT_EQ(ComputeNameHash("abc"), 0x352441C2u);
    EXPECT_EQ(ComputeNameHash("m_IsActive"), 0x7C5A22F6u);
    // Null and the empty string both hash to 0, the value that also stands for the animating
    // object itself.
    EXPECT_EQ(ComputeNameHash(""), 0u);
    EXPECT_EQ(ComputeNameHash(nullptr), 0u);
    // Every table entry: one byte of each value, and bytes above 0x7F taken unsigned.
    std::string all;
    for (int i = 0; i < 256; ++i)
    {
        // The length is passed along with the data because byte 0 would end a C string. Where char
        // is signed, char(i) is negative from 128 on.
        const std::string one(1, char(i));
        ASSERT_EQ(ComputeNameHash(one.data(), 1), ReferenceCrc(one)) << i;
        // Collects the bytes from 255 down to 0, so the long hash below ends on the zero byte.
        all.push_back(char(255 - i));
    }
    EXPECT_EQ(ComputeNameHash(all.data(), all.size()), ReferenceCrc(all));
    BuildCrcTable(); // again: harmless
    EXPECT_TRUE(IsCrcTableBuilt());
    EXPECT_EQ(ComputeNameHash("abc"), 0x352441C2u);
}

// A path state is the running CRC before its final inversion, so ~state is the hash of the pieces
// so far and the state itself can be extended. The separator goes before a piece unless the state
// is still empty: A adds no slash, and B after it adds /B.
TEST(AnimationNameHash, PathsAndFieldsAreHashedPieceByPiece)
{
    const uint32_t a = AppendPathHash(kEmptyPathState, "A");
    EXPECT_EQ(~a, ComputeNameHash("A"));
    // Extending a leaves it unchanged, so one parent's state can serve several children.
    EXPECT_EQ(~AppendPathHash(a, "B"), ComputeNameHash("A/B"));
    EXPECT_EQ(~AppendPathHash(AppendPathHash(a, "B"), "Hand"), ComputeNameHash("A/B/Hand"));
    EXPECT_EQ(~kEmptyPathState, 0u); // the animating object itself
    const uint32_t color = AppendPathHash(kEmptyPathState, "m_Color", '.');
    EXPECT_EQ(~AppendPathHash(color, "r", '.'), ComputeNameHash("m_Color.r"));
}

// A custom binding that records what reaches it and keeps one float.
class RecordingBinding : public AnimationPropertyBinding
{
public:
    float GetFloatValue(const BoundAnimationValue& bound) const override
    {
        reads.push_back(bound.value);
        return stored;
    }
    void SetFloatValue(const BoundAnimationValue& bound, float value) const override
    {
        writes.push_back(bound.value);
        stored = value;
    }
    void SetObjectReferenceValue(const BoundAnimationValue&, int32_t) const override {}
    int32_t GetObjectReferenceValue(const BoundAnimationValue&) const override { return 0; }
    bool GenerateBinding(const char*, bool, AnimationBindingRecord&) const override { return false; }
    int32_t GetValueType() const override { return kFloatValue; }
    // Refuses attribute 666 and otherwise stores twice the attribute, so 21 becomes 42 and the
    // bound value can be told from the raw one. BindCurve has to hand the answer 4242 back
    // unchanged.
    int32_t BindValue(Object& target, const AnimationBindingRecord& binding,
                      BoundAnimationValue& bound) const override
    {
        if (binding.attribute == 666)
            return kBindFailed;
        bound.target = &target;
        bound.value = binding.attribute * 2;
        return 4242;
    }
    // Mutable because the interface's read and write calls are const.
    mutable std::vector<uint32_t> reads, writes;
    mutable float stored = 0;
};

// Builds Root with one child that carries an audio source, so Root can serve as the object that
// lacks the component.
class GenericBindingTest : public AudioSceneTest
{
protected:
    void SetUp() override
    {
        AudioSceneTest::SetUp();
        ASSERT_NE(GetAnimationBindingCache(), nullptr);
        // The module object stands in front of the cache and forwards to it.
        ASSERT_EQ(GetAnimationBindingRegistry(), GetKinrovaAnimationModule());
        m_Root = &Make("Root");
        m_Child = &Make("Child");
        m_Child->FindTransform()->SetParent(m_Root->FindTransform());
        m_Source = &Add<AudioSource>(*m_Child);
    }

    // The test picks the object to bind on and BindCurve gets its transform directly, so
    // binding.path does not choose the target here.
    int32_t Bind(GenericBinding binding, GameObject& on, BoundCurve& out)
    {
        return BindCurve(*GetAnimationBindingCache(), binding, *on.FindTransform(), out);
    }
    // The default path of 1 is merely nonzero, since 0 means the animating object itself.
    static GenericBinding Field(uint16_t classID, const char* name, uint32_t path = 1)
    {
        GenericBinding binding;
        binding.path = path;
        binding.classID = classID;
        binding.attribute = ComputeNameHash(name);
        return binding;
    }

    GameObject* m_Root = nullptr;
    GameObject* m_Child = nullptr;
    AudioSource* m_Source = nullptr;
};

// Path 0 names the animating object, whose own activity cannot be bound. For a child the bound
// curve has a target object but no address, so values are not written in place.
TEST_F(GenericBindingTest, TheActivityCurveNeedsAChildPath)
{
    GenericBinding active = Field(1, "m_IsActive", 0);
    BoundCurve bound;
    EXPECT_EQ(Bind(active, *m_Root, bound), kBindFailed);
    EXPECT_EQ(bound.bindType, kUnbound);

    active.path = ComputeNameHash("Child");
    ASSERT_EQ(Bind(active, *m_Child, bound), kBoolLikeValue);
    EXPECT_EQ(bound.bindType, kBindGameObjectActive);
    EXPECT_EQ(bound.targetObject, m_Child);
    EXPECT_EQ(bound.targetAddress, nullptr);
    EXPECT_EQ(GetBoundFloat(bound), 1.0f);
    // 0.0005 is close enough to zero to switch the object off, while -0.002 switches it on: the
    // size counts, not the sign.
    EXPECT_FALSE(SetBoundFloat(bound, 0.0005f)); // activity never reports a change
    EXPECT_FALSE(m_Child->IsSelfActive());
    EXPECT_EQ(GetBoundFloat(bound), 0.0f);
    EXPECT_FALSE(SetBoundFloat(bound, -0.002f));
    EXPECT_TRUE(m_Child->IsSelfActive());

    // Another field of the game object is no binding.
    EXPECT_EQ(Bind(Field(1, "m_Layer"), *m_Child, bound), kBindFailed);
}

TEST_F(GenericBindingTest, NativeFieldsBindByTheirTypes)
{
    // result is what BindCurve answers and bindType is what it leaves in the bound curve. A failed
    // case must also leave no target.
    struct Case
    {
        const char* field;
        uint8_t isObjectReference;
        int32_t result;
        int32_t bindType;
    } const cases[] = {
        {"m_Volume", 0, kFloatValue, kBindFloat},
        {"Mute", 0, kBoolLikeValue, kBindBool},
        // A byte counts as a bool only with the flag that says so.
        {"m_Enabled", 0, kBoolLikeValue, kBindBool},
        {"Priority", 0, kBindFailed, kUnbound}, // an int
        {"m_Volume", 1, kBindFailed, kUnbound}, // not an object field
        {"NoSuchField", 0, kBindFailed, kUnbound},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.field);
        GenericBinding binding = Field(AudioSource::kClassID, c.field);
        binding.isObjectReference = c.isObjectReference;
        // Each case gets a fresh bound curve, so nothing left by the one before can pass for a
        // result.
        BoundCurve bound;
        EXPECT_EQ(Bind(binding, *m_Child, bound), c.result);
        EXPECT_EQ(bound.bindType, c.bindType);
        EXPECT_EQ(bound.targetObject, c.bindType == kUnbound ? nullptr : static_cast<Object*>(m_Source));
    }
    // A class the object lacks binds nothing; so does the animator's own
    // class, whose curves the controller reads (a float answer, no target).
    BoundCurve bound;
    EXPECT_EQ(Bind(Field(AudioSource::kClassID, "m_Volume"), *m_Root, bound), kBindFailed);
    EXPECT_EQ(Bind(Field(95, "Speed"), *m_Child, bound), kFloatValue);
    EXPECT_EQ(bound.bindType, kUnbound);
}

// A write returns whether the stored value changed, so writing 0.25 twice answers true and then
// false. For a bool the float is first turned into on or off, and 0.0005 on an unmuted source
// therefore changes nothing.
TEST_F(GenericBindingTest, BoundValuesAreWrittenInPlaceAndReportChanges)
{
    BoundCurve volume, mute, enabled;
    ASSERT_EQ(Bind(Field(AudioSource::kClassID, "m_Volume"), *m_Child, volume), kFloatValue);
    ASSERT_EQ(Bind(Field(AudioSource::kClassID, "Mute"), *m_Child, mute), kBoolLikeValue);
    ASSERT_EQ(Bind(Field(AudioSource::kClassID, "m_Enabled"), *m_Child, enabled), kBoolLikeValue);

    EXPECT_TRUE(SetBoundFloat(volume, 0.25f));
    EXPECT_FALSE(SetBoundFloat(volume, 0.25f));
    EXPECT_EQ(m_Source->GetVolume(), 0.25f);
    EXPECT_EQ(GetBoundFloat(volume), 0.25f);

    EXPECT_FALSE(m_Source->GetMute());
    EXPECT_FALSE(SetBoundFloat(mute, 0.0005f)); // still false
    EXPECT_TRUE(SetBoundFloat(mute, -0.002f));
    EXPECT_TRUE(m_Source->GetMute());
    EXPECT_EQ(GetBoundFloat(mute), 1.0f);

    EXPECT_TRUE(SetBoundFloat(enabled, 0.0f));
    EXPECT_FALSE(m_Source->GetEnabled());

    // One table serves every binding of the class.
    AnimationBindingCache& cache = *GetAnimationBindingCache();
    // The table is kept for the class: asking again gives the same pointer.
    const PropertyBindingTable* table = cache.GetClassTable(*m_Source);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(cache.GetClassTable(*m_Source), table);
    // Entries stand in rising order of hash, as a binary search would need; equal neighbours are
    // accepted.
    for (size_t i = 1; i < table->entries.size(); ++i)
        EXPECT_LE(table->entries[i - 1].hash, table->entries[i].hash);
}

TEST_F(GenericBindingTest, CustomBindingsBindThroughTheirSlot)
{
    // Slot 25 is free: the modules' own bindings keep theirs for the other tests.
    AnimationBindingCache& cache = *GetAnimationBindingCache();
    RecordingBinding custom;
    // The registered binding is a local object, so it has to be unregistered before the test ends.
    cache.RegisterBinding(AudioSource::kClassID, 25, &custom);
    EXPECT_EQ(cache.GetCustomBinding(25), &custom);

    GenericBinding binding;
    binding.path = 1;
    binding.classID = AudioSource::kClassID;
    binding.customType = 25;
    binding.attribute = 21;
    BoundCurve bound;
    ASSERT_EQ(Bind(binding, *m_Child, bound), 4242);
    // For a custom curve the bind type is the slot number itself.
    EXPECT_EQ(bound.bindType, 25);
    EXPECT_EQ(bound.customBinding, &custom);
    EXPECT_EQ(bound.targetObject, m_Source);
    EXPECT_EQ(bound.customValue.value, 42u);
    EXPECT_FALSE(SetBoundFloat(bound, 3.0f)); // a custom write reports no change
    EXPECT_EQ(GetBoundFloat(bound), 3.0f);
    // One entry in each list shows that the write and the read each reached the binding once, with
    // the bound value 42.
    EXPECT_EQ(custom.writes, std::vector<uint32_t>{42});
    EXPECT_EQ(custom.reads, std::vector<uint32_t>{42});

    // The binding's refusal, an empty slot and a missing component all fail.
    binding.attribute = 666;
    EXPECT_EQ(Bind(binding, *m_Child, bound), kBindFailed);
    // The same bound curve held a good binding until now, so a refusal has to reset it.
    EXPECT_EQ(bound.bindType, kUnbound);
    binding.attribute = 21;
    EXPECT_EQ(Bind(binding, *m_Root, bound), kBindFailed);
    binding.customType = 19; // no module registers this one
    EXPECT_EQ(Bind(binding, *m_Child, bound), kBindFailed);

    cache.UnregisterBinding(AudioSource::kClassID, 25);
    EXPECT_EQ(cache.GetCustomBinding(25), nullptr);
}

// The last slot is 25, so 26 and -1 are the nearest values outside on either side. A refused
// registration is reported and leaves the list unchanged, and looking up such a type gives null.
TEST_F(GenericBindingTest, CustomTypesOutsideTheSlotsAreRefused)
{
    AnimationBindingCache& cache = *GetAnimationBindingCache();
    RecordingBinding custom;
    // The modules have registered bindings of their own by now, so the count is compared with this
    // starting value and not with zero.
    const size_t registered = cache.GetRegistrations().size();
    ReportCapture log;
    cache.RegisterBinding(AudioSource::kClassID, 26, &custom);
    cache.RegisterBinding(AudioSource::kClassID, -1, &custom);
    EXPECT_EQ(log.CountContaining("out of range"), 2);
    EXPECT_EQ(cache.GetRegistrations().size(), registered);
    EXPECT_EQ(cache.GetCustomBinding(26), nullptr);
    EXPECT_EQ(cache.GetCustomBinding(-1), nullptr);
    cache.UnregisterBinding(AudioSource::kClassID, 300); // nothing to undo, nothing touched

    // A curve naming such a type binds nothing.
    GenericBinding binding;
    binding.classID = AudioSource::kClassID;
    binding.customType = 200;
    BoundCurve bound;
    EXPECT_EQ(Bind(binding, *m_Child, bound), kBindFailed);
}
} // namespace
