// Animation curves bound to script fields: the script's table of animatable
// fields comes from the type tree its fields generate.
#include <gtest/gtest.h>

#include "runtime/animation/AnimationNameHash.h"
#include "runtime/animation/AnimationSet.h"
#include "runtime/animation/GenericBinding.h"
#include "runtime/animation/kinrova/values/ValueArrayConversions.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/PravikScript.h"
#include "runtime/scripting/ScriptingManager.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"
#include "tests/scripting/serialization/FieldShapes.h"
#include "tests/support/animation/AnimationBuilder.h"
#include "tests/support/animation/CountingAllocator.h"

namespace ScriptPropertyBindingTests
{
namespace
{
using namespace FieldShapes;

// The engine's binding cache, installed for a test when the start-up had none.
struct EngineBindingCache
{
    // Whether a cache existed is recorded before one is installed. The destructor relies on that
    // answer and leaves a cache from the start-up in place.
    EngineBindingCache() : installedHere(GetAnimationBindingCache() == nullptr)
    {
        if (installedHere)
            InstallAnimationBindingCache();
    }
    ~EngineBindingCache()
    {
        if (installedHere)
            RemoveAnimationBindingCache();
    }
    AnimationBindingCache& Get() const { return *GetAnimationBindingCache(); }
    bool installedHere;
};

// Builds a root with one child and puts the script on the child, so that clips bound from the root
// reach it through the path "child". Add makes a script and an instance of it, and Bind connects
// one field of that instance to a curve.
class ScriptPropertyBinding : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        m_Root = CreateGameObject("root", "Transform", nullptr);
        m_Child = CreateGameObject("child", "Transform", nullptr);
        m_Child->FindTransform()->SetParent(m_Root->FindTransform());
    }
    void TearDown() override
    {
        // The hierarchy goes first because the behaviour on the child refers to its script by
        // instance ID; the scripts follow once nothing in the scene uses them. The base class is
        // torn down last, the reverse of SetUp.
        DestroyObjectWithChecks(m_Root, true);
        for (PravikScript* script : m_Scripts)
            DestroyObjectWithChecks(script, true);
        SceneTest::TearDown();
    }
    // Returns the managed instance behind a new behaviour on the child, and hands the script back
    // through the reference. The pointer is good until TearDown destroys the hierarchy.
    template <class T> T* Add(PravikScript*& script)
    {
        script = CreatePravikScriptForClass(FromPravik(pravik::ClassOf<T>()));
        m_Scripts.push_back(script);
        auto* behaviour = static_cast<PravikBehaviour*>(
            CreateObjectOfClass(PravikBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        behaviour->Reset();
        // The script is set before the behaviour is attached, and the instance is read only after
        // that, since it is the script that decides its class.
        behaviour->SetScript(script->GetInstanceID(), nullptr);
        m_Child->AttachComponentNoNotify(behaviour);
        return reinterpret_cast<T*>(behaviour->GetInstance());
    }
    // Uses the fixture's own cache, which keeps these tests independent of the installed one.
    int32_t Bind(const PravikScript& script, const char* field, bool objectReference, BoundCurve& out)
    {
        return Bind(m_Cache, script, field, objectReference, out);
    }
    int32_t Bind(AnimationBindingCache& cache, const PravikScript& script, const char* field,
                 bool objectReference, BoundCurve& out)
    {
        // The binding names path and field by hash, as a clip does. The child's transform is
        // passed in directly, so no search from the root takes place here. The result is the kind
        // of value bound, or kBindFailed.
        GenericBinding binding;
        binding.path = ComputeNameHash("child");
        binding.attribute = ComputeNameHash(field);
        binding.script = script.GetInstanceID();
        binding.classID = PravikBehaviour::kClassID;
        binding.isObjectReference = objectReference ? 1 : 0;
        return BindCurve(cache, binding, *m_Child->FindTransform(), out);
    }

    AnimationBindingCache m_Cache;
    ::GameObject* m_Root = nullptr;
    ::GameObject* m_Child = nullptr;
    // Scripts made by Add, kept for TearDown because they are not part of the hierarchy.
    std::vector<PravikScript*> m_Scripts;
};

TEST_F(ScriptPropertyBinding, FloatAndBoolFieldsOfTheScriptInstanceBind)
{
    PravikScript* script = nullptr;
    Primitives* fields = Add<Primitives>(script);
    ASSERT_NE(fields, nullptr);
    BoundCurve speed, flag, count;
    // Two results are checked: the returned value kind and the bind type stored in the curve. 2.5
    // has an exact float form, so plain equality is enough below.
    ASSERT_EQ(Bind(*script, "m_Float", false, speed), kFloatValue);
    EXPECT_EQ(speed.bindType, kBindFloat);
    EXPECT_TRUE(SetBoundFloat(speed, 2.5f));
    EXPECT_EQ(fields->m_Float, 2.5f);
    EXPECT_EQ(GetBoundFloat(speed), 2.5f);

    // A bool field is driven through the float interface as well, with 1 stored as true. An int
    // field is refused by the same call.
    ASSERT_EQ(Bind(*script, "m_Flag", false, flag), kBoolLikeValue);
    EXPECT_TRUE(SetBoundFloat(flag, 1));
    EXPECT_TRUE(fields->m_Flag);
    EXPECT_EQ(Bind(*script, "m_Int", false, count), kBindFailed);

    // A binding whose script is no script fails.
    GenericBinding notAScript;
    // Built by hand because the Bind helper accepts only a PravikScript. Everything but the script
    // ID would fit the m_Float field bound above.
    notAScript.path = ComputeNameHash("child");
    notAScript.attribute = ComputeNameHash("m_Float");
    notAScript.script = m_Child->GetInstanceID();
    notAScript.classID = PravikBehaviour::kClassID;
    EXPECT_EQ(BindCurve(m_Cache, notAScript, *m_Child->FindTransform(), speed), kBindFailed);
}

TEST_F(ScriptPropertyBinding, AnObjectFieldTakesOnlyObjectsOfItsClass)
{
    PravikScript* script = nullptr;
    Nested* fields = Add<Nested>(script);
    BoundCurve target;
    // For an object field the returned kind is the class ID the field accepts. A null field reads
    // as instance ID 0.
    ASSERT_EQ(Bind(*script, "m_Target", true, target), int32_t(::GameObject::kClassID));
    EXPECT_EQ(target.bindType, kBindScriptObjectReference);
    EXPECT_EQ(GetBoundObject(target), 0);

    EXPECT_TRUE(SetBoundObject(target, m_Root->GetInstanceID()));
    EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(fields->m_Target), ScriptingWrapperForObject(m_Root));
    EXPECT_EQ(GetBoundObject(target), m_Root->GetInstanceID());
    // The setter returns true when the field changed. Setting the same object again gives false,
    // just as an object of the wrong class does, so false alone doesn't tell the two cases apart.
    EXPECT_FALSE(SetBoundObject(target, m_Root->GetInstanceID()));

    // A transform is no game object: the field keeps what it held.
    EXPECT_FALSE(SetBoundObject(target, m_Root->FindTransform()->GetInstanceID()));
    EXPECT_EQ(GetBoundObject(target), m_Root->GetInstanceID());
    // ID 0 clears the field and counts as a change, because the field still held the root.
    EXPECT_TRUE(SetBoundObject(target, 0));
    EXPECT_EQ(fields->m_Target, nullptr);

    // A float curve on the object field does not bind.
    BoundCurve asFloat;
    EXPECT_EQ(Bind(*script, "m_Target", false, asFloat), kBindFailed);
}

// A new set-up of the script classes (a script reload) frees the installed
// cache's script tables, whose classes and offsets it may have replaced; the
// next bind builds the table again.
TEST_F(ScriptPropertyBinding, SettingUpTheScriptClassesAgainRebuildsTheScriptTables)
{
    const EngineBindingCache engineCache;
    AnimationBindingCache& cache = engineCache.Get();
    // A cache from the start-up may already hold tables of other scripts. Emptying it first makes
    // the counts below exact.
    cache.ClearScriptTables();
    PravikScript* script = nullptr;
    Primitives* fields = Add<Primitives>(script);
    BoundCurve speed;
    ASSERT_EQ(Bind(cache, *script, "m_Float", false, speed), kFloatValue);
    // Two fields of one script share a table, hence a count of 1 after two binds. This call also
    // leaves speed bound to m_Flag.
    ASSERT_EQ(Bind(cache, *script, "m_Flag", false, speed), kBoolLikeValue);
    EXPECT_EQ(cache.GetScriptTableCount(), 1u);

    GetScriptingManager().BuildCoreScriptingClasses();
    EXPECT_EQ(cache.GetScriptTableCount(), 0u);
    // speed has to be bound again before use: it last pointed at m_Flag, and the table behind it
    // is gone.
    ASSERT_EQ(Bind(cache, *script, "m_Float", false, speed), kFloatValue);
    EXPECT_EQ(cache.GetScriptTableCount(), 1u);
    EXPECT_TRUE(SetBoundFloat(speed, 4.5f));
    EXPECT_EQ(fields->m_Float, 4.5f);
}

// End to end: a builder clip's float curve on the script's field binds in an
// animation set over the hierarchy, is sampled into the set's values and
// written back into the script instance.
TEST_F(ScriptPropertyBinding, ASampledClipDrivesAScriptFloat)
{
    // The set is bound below without a cache argument, so an installed cache has to exist by then.
    const EngineBindingCache engineCache;
    PravikScript* script = nullptr;
    Primitives* fields = Add<Primitives>(script);
    // Set before binding, because the bound set takes its default values from the script at that
    // moment.
    fields->m_Float = 0.5f;
    GenericBinding speed;
    speed.path = ComputeNameHash("child");
    speed.attribute = ComputeNameHash("m_Float");
    speed.script = script->GetInstanceID();
    speed.classID = PravikBehaviour::kClassID;

    animation_test::TestClip::Description d;
    d.denseCount = 1;
    d.denseSamples = {1.0f, 3.0f};
    animation_test::TestClip clip(d);
    CountingAllocator allocator;
    const AnimationSetClipSource source{nullptr, &clip.Constant(), &speed, 1, 0};
    AnimationSet* set = BuildAnimationSet(&source, 1, 1, nullptr, allocator);
    ASSERT_NE(set, nullptr);
    BoundAnimationSet* bound =
        BindAnimationSetWithHierarchy(*set, *m_Root->FindTransform(), nullptr, true, allocator);
    ASSERT_NE(bound, nullptr);
    ASSERT_EQ(bound->floats.size(), 1u);
    EXPECT_EQ(bound->floats[0].bindType, kBindFloat);
    kinrova::ValueArray& values = *bound->values;
    EXPECT_EQ(values.m_FloatValues[0], 0.5f); // the script's value as the default

    const AnimationSetClip& entry = set->clipMap->clips[0];
    const kinrova::ClipCurves& curves = *clip.Constant().curves;
    kinrova::ClipSampleMemory* memory =
        kinrova::CreateClipSampleMemory(curves, uint32_t(entry.sampleCount), allocator);
    kinrova::ClipValueBuffer* samples = kinrova::CreateClipValueBuffer(curves, allocator);
    kinrova::ValueArrayMask* mask = kinrova::CreateValueArrayMask(*bound->valueConstant, allocator);
    kinrova::ValueArray* defaults = kinrova::CreateValueArray(*bound->valueConstant, allocator);
    // The defaults are copied while values still holds the script's own 0.5. Sampling writes into
    // values afterwards, so a later copy would lose them.
    kinrova::ValueArrayCopy(values, *defaults);
    // At 30 samples per second the frames are 1/30 s apart, so half of that falls midway between
    // 1.0 and 3.0 and gives 2.0.
    kinrova::SampleClipCurves(curves, 0.5f / 30.0f, *memory, *samples); // halfway between the frames
    const kinrova::ValueArrayCurveMap map{
        entry.positions.data(), entry.rotations.data(), entry.eulers.data(), entry.eulerOrders.data(),
        entry.scales.data(),    entry.floats.data(),    entry.objects.data()};
    kinrova::ValueArrayFromClipCurves(*defaults, samples->values, map, values, *mask, 0, {});
    // Until this call the sampled number exists only in the value array. The expected 2.0 differs
    // from the starting 0.5, so a curve that was not mapped or written back would show.
    WriteBoundFloats(*bound, values);
    EXPECT_FLOAT_EQ(fields->m_Float, 2.0f);

    // values belongs to the bound set, and the bound set was built on the animation set, so they
    // are released in that order. The live count then proves that each allocation was returned.
    kinrova::DestroyValueArray(defaults, allocator);
    kinrova::DestroyValueArrayMask(mask, allocator);
    kinrova::DestroyClipValueBuffer(samples, allocator);
    kinrova::DestroyClipSampleMemory(memory, allocator);
    DestroyBoundAnimationSet(bound);
    DestroyAnimationSet(set, allocator);
    EXPECT_EQ(allocator.LiveCount(), 0u);
}
} // namespace
} // namespace ScriptPropertyBindingTests
