/*
 * Builds animation sets from clips, binds them to a small scene and checks the values that travel
 * between the two. Building merges equal curves of several clips into slots and gives each clip
 * maps from slots to its sample positions. Binding resolves the slots to scene objects and starts
 * their values at what the scene holds; writing then carries changed values back to transforms,
 * audio sources, renderers and rect transforms. The fixture supplies two clips, a third source
 * without a constant, and a root with one child.
 */
#include <gtest/gtest.h>

#include <vector>

#include "runtime/animation/AnimationNameHash.h"
#include "runtime/animation/AnimationSet.h"
#include "runtime/animation/kinrova/values/ValueArrayConversions.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/graphics/renderers/RendererAnimationBinding.h"
#include "runtime/scene/RectTransform.h"
#include "runtime/shaders/Material.h"
#include "tests/audio/AudioSceneTestSupport.h"
#include "tests/support/animation/AnimationBuilder.h"
#include "tests/support/animation/CountingAllocator.h"

namespace AnimationSetTests
{
namespace
{

using animation_test::TestClip;

// A transform curve carries its kind, such as position or scale, in the attribute field, where the
// float curves here carry a hashed property name.
GenericBinding TransformCurve(const char* path, uint32_t kind, uint8_t customType = 0)
{
    GenericBinding binding;
    binding.path = ComputeNameHash(path);
    binding.classID = 4;
    binding.attribute = kind;
    binding.customType = customType;
    return binding;
}

GenericBinding VolumeCurve(const char* path)
{
    GenericBinding binding;
    binding.path = ComputeNameHash(path);
    binding.classID = AudioSource::kClassID;
    binding.attribute = ComputeNameHash("m_Volume");
    return binding;
}

// Two clips over a root and its child "Child" (with an audio source):
// clip A animates the child's position and volume and holds its rotation
// and scale; clip B turns the child by Euler angles, animates the volume
// and holds the same scale and the root's position.
class AnimationSetTest : public AudioSceneTest
{
protected:
    void SetUp() override
    {
        AudioSceneTest::SetUp();
        TestClip::Description a;
        a.denseCount = 4;
        // Each frame holds x, y, z of the position and then the volume: (0, 0, 0) and 0.2, then
        // (1, 2, 3) and 0.4.
        a.denseSamples = {0, 0, 0, 0.2f, 1, 2, 3, 0.4f};
        // The held curves follow the dense ones: a quaternion of four values, then a scale of
        // three. The binding list below must keep this order, as samples are matched to bindings
        // by position.
        a.constants = {0, 0, 0, 1, 1, 1, 1};
        m_ClipA = std::make_unique<TestClip>(a);
        m_BindingsA = {TransformCurve("Child", kTransformPosition), VolumeCurve("Child"),
                       TransformCurve("Child", kTransformRotation), TransformCurve("Child", kTransformScale)};
        TestClip::Description b;
        b.denseCount = 4;
        b.denseSamples = {0, 90, 0, 0.6f, 0, 90, 0, 0.6f};
        b.constants = {1, 1, 1, 0, 0, 0};
        m_ClipB = std::make_unique<TestClip>(b);
        m_BindingsB = {TransformCurve("Child", kTransformEulerRotation, 14), VolumeCurve("Child"),
                       TransformCurve("Child", kTransformScale), TransformCurve("", kTransformPosition)};
        // The source keeps raw pointers to the constant and the bindings, so neither may be
        // replaced or resized while the sources are in use.
        m_Sources[0] = AnimationSetClipSource{nullptr, &m_ClipA->Constant(), m_BindingsA.data(),
                                              uint32_t(m_BindingsA.size()), 7};
        m_Sources[1] = AnimationSetClipSource{nullptr, &m_ClipB->Constant(), m_BindingsB.data(),
                                              uint32_t(m_BindingsB.size()), 8};
        m_Sources[2] = AnimationSetClipSource{}; // no compiled constant

        m_Root = &Make("Root");
        m_Child = &Make("Child");
        // The path "Child" is resolved from the root, so the parenting has to be in place before a
        // test binds.
        m_Child->FindTransform()->SetParent(m_Root->FindTransform());
        m_Source = &Add<AudioSource>(*m_Child);
    }
    void TearDown() override
    {
        // The bound set goes first, then the set it was made from, then the scene its targets live
        // in.
        DestroyBoundAnimationSet(m_Bound);
        DestroyAnimationSet(m_Set, m_Allocator);
        AudioSceneTest::TearDown();
    }

    // Samples the clip (the first in the set's map) at the time, reads the
    // samples into the bound set's values over the scene's defaults and
    // writes transforms and floats back.
    void SampleAndWriteBack(TestClip& testClip, float time)
    {
        const AnimationSetClip& clip = m_Set->clipMap->clips[0];
        const kinrova::ClipCurves& curves = *testClip.Constant().curves;
        // Memory is sized by sampleCount, which leaves out trailing curves that are constant
        // across the set.
        kinrova::ClipSampleMemory* memory =
            kinrova::CreateClipSampleMemory(curves, uint32_t(clip.sampleCount), m_Allocator);
        kinrova::ClipValueBuffer* samples = kinrova::CreateClipValueBuffer(curves, m_Allocator);
        ASSERT_NE(memory, nullptr);
        ASSERT_NE(samples, nullptr);
        kinrova::ValueArrayMask* mask = kinrova::CreateValueArrayMask(*m_Bound->valueConstant, m_Allocator);
        kinrova::ValueArray* defaults = kinrova::CreateValueArray(*m_Bound->valueConstant, m_Allocator);
        // The bound values serve twice, as the source of the defaults and as the target of the
        // read, so the scene's values are copied out before they are overwritten.
        kinrova::ValueArrayCopy(*m_Bound->values, *defaults);
        kinrova::SampleClipCurves(curves, time, *memory, *samples);
        // Each map is indexed by slot within its kind and gives the first sample of that curve, or
        // -1 where the clip has none; the Euler orders go alongside.
        const kinrova::ValueArrayCurveMap map{
            clip.positions.data(), clip.rotations.data(), clip.eulers.data(), clip.eulerOrders.data(),
            clip.scales.data(),    clip.floats.data(),    clip.objects.data()};
        kinrova::ValueArrayFromClipCurves(*defaults, samples->values, map, *m_Bound->values, *mask, 0, {});
        WriteBoundTransforms(*m_Bound, *m_Bound->values, nullptr);
        WriteBoundFloats(*m_Bound, *m_Bound->values);
        kinrova::DestroyValueArray(defaults, m_Allocator);
        kinrova::DestroyValueArrayMask(mask, m_Allocator);
        kinrova::DestroyClipValueBuffer(samples, m_Allocator);
        kinrova::DestroyClipSampleMemory(memory, m_Allocator);
    }

    CountingAllocator m_Allocator;
    std::unique_ptr<TestClip> m_ClipA, m_ClipB;
    std::vector<GenericBinding> m_BindingsA, m_BindingsB;
    AnimationSetClipSource m_Sources[3];
    AnimationSet* m_Set = nullptr;
    BoundAnimationSet* m_Bound = nullptr;
    GameObject* m_Root = nullptr;
    GameObject* m_Child = nullptr;
    AudioSource* m_Source = nullptr;
};

TEST_F(AnimationSetTest, DistinctCurvesGetOneSlotEachAndEveryClipItsCurveMaps)
{
    m_Set = BuildAnimationSet(m_Sources, 3, 1, nullptr, m_Allocator);
    ASSERT_NE(m_Set, nullptr);
    ASSERT_EQ(m_Set->floats.size(), 1u);
    EXPECT_EQ(m_Set->floats[0].attribute, ComputeNameHash("m_Volume"));
    EXPECT_EQ(m_Set->objects.size(), 0u);
    // Animated: the child's position and its rotation (a quaternion curve in
    // one clip, Euler in the other, one slot). Constant in every clip with
    // the same values: the root's position, then the child's scale.
    ASSERT_EQ(m_Set->transforms.size(), 4u);
    // Slots from this index on are held at one value by the whole set and need no sampling.
    EXPECT_EQ(m_Set->firstConstantTransform, 2u);
    const uint32_t child = ComputeNameHash("Child");
    EXPECT_EQ(m_Set->transforms[0].path, child);
    EXPECT_EQ(m_Set->transforms[0].kind, uint32_t(kTransformPosition));
    EXPECT_EQ(m_Set->transforms[1].kind, uint32_t(kTransformRotation));
    EXPECT_EQ(m_Set->transforms[2].path, 0u);
    EXPECT_EQ(m_Set->transforms[2].kind, uint32_t(kTransformPosition));
    EXPECT_EQ(m_Set->transforms[3].kind, uint32_t(kTransformScale));
    EXPECT_EQ(std::vector<float>(m_Set->constantValues.begin(), m_Set->constantValues.end()),
              (std::vector<float>{0, 0, 0, 1, 1, 1}));

    const AnimationSetClipMap& map = *m_Set->clipMap;
    ASSERT_NE(map.values, nullptr);
    EXPECT_EQ(map.values->m_ValueArray.count, 5u);
    EXPECT_EQ(map.gravityWeightIndex, -1);
    ASSERT_EQ(map.clips.size(), 3u);
    const AnimationSetClip& a = map.clips[0];
    // Clip A lays out its samples as position 0 to 2, volume 3, rotation 4 to 7 and scale 8 to 10;
    // the map gives where each starts.
    EXPECT_EQ(a.positions[0], 0);
    // Position slot 1 is the root's, which clip A does not touch.
    EXPECT_EQ(a.positions[1], -1);
    EXPECT_EQ(a.floats[0], 3);
    EXPECT_EQ(a.rotations[0], 4);
    EXPECT_EQ(a.eulers[0], -1);
    EXPECT_EQ(a.scales[0], 8);
    // 3 + 1 + 4 = 8: position, volume and rotation are sampled, while the scale beyond them is
    // constant in the whole set.
    EXPECT_EQ(a.sampleCount, 8); // the held rotation is animated by the other clip
    EXPECT_EQ(a.userValue, 7u);
    const AnimationSetClip& b = map.clips[1];
    // Clip B starts with three Euler values, so the volume is again at 3, followed by the scale at
    // 4 and the root's position at 7. Rotation slot 0 is served through eulers here and through
    // rotations in clip A, and the unused one of the pair is -1.
    EXPECT_EQ(b.eulers[0], 0);
    EXPECT_EQ(b.eulerOrders[0], 4);
    EXPECT_EQ(b.rotations[0], -1);
    EXPECT_EQ(b.floats[0], 3);
    EXPECT_EQ(b.scales[0], 4);
    EXPECT_EQ(b.positions[1], 7);
    // Both held curves are constant in the set, so sampling ends after the Euler angles and the
    // volume.
    EXPECT_EQ(b.sampleCount, 4);
    // A source without a constant keeps its place in the list, so clip indices still match the
    // source indices.
    EXPECT_TRUE(map.clips[2].positions.empty());
}

TEST_F(AnimationSetTest, ConstantCurvesThatRestateThePoseAreDroppedAtBind)
{
    m_Set = BuildAnimationSet(m_Sources, 3, 1, nullptr, m_Allocator);
    m_Bound = BindAnimationSetWithHierarchy(*m_Set, *m_Root->FindTransform(), nullptr, true, m_Allocator);
    ASSERT_NE(m_Bound, nullptr);
    // The held root position (0, 0, 0) and child scale (1, 1, 1) equal the scene's, so two of the
    // four transforms go.
    EXPECT_EQ(m_Bound->transforms.size(), 2u);
    EXPECT_TRUE(m_Bound->constantsMatchPose);
    EXPECT_EQ(m_Bound->changeMask, 3u);
    ASSERT_NE(m_Bound->values, nullptr);
    EXPECT_EQ(m_Bound->values->m_PositionCount, 1u);
    EXPECT_EQ(m_Bound->values->m_ScaleCount, 0u);
    // Freed here because the pointer is about to be reused for the second bind.
    DestroyBoundAnimationSet(m_Bound);

    // A scale that differs keeps every constant up to it.
    m_Child->FindTransform()->SetLocalScale(Vector3f(3, 3, 3));
    m_Bound = BindAnimationSetWithHierarchy(*m_Set, *m_Root->FindTransform(), nullptr, true, m_Allocator);
    // The root's position still matches but comes before the scale in slot order, so it stays as
    // well.
    EXPECT_EQ(m_Bound->transforms.size(), 4u);
    EXPECT_FALSE(m_Bound->constantsMatchPose);
    EXPECT_EQ(m_Bound->changeMask, 11u);
    // Slots count per kind: position 0 is the child's, 1 the root's.
    EXPECT_EQ(m_Bound->rootPositionSlot, 1);
    // The defaults are the scene's values.
    EXPECT_EQ(m_Bound->values->m_ScaleValues[0][0], 3.0f);
    EXPECT_EQ(m_Bound->values->m_FloatValues[0], m_Source->GetVolume());
}

TEST_F(AnimationSetTest, EvaluatedValuesAreWrittenBackUntilTheirTargetIsDestroyed)
{
    m_Set = BuildAnimationSet(m_Sources, 3, 1, nullptr, m_Allocator);
    // With false the constants stay although they match, which the last check needs: transforms[2]
    // is the root's held position.
    m_Bound = BindAnimationSetWithHierarchy(*m_Set, *m_Root->FindTransform(), nullptr, false, m_Allocator);
    ASSERT_NE(m_Bound->values, nullptr);
    kinrova::ValueArray& values = *m_Bound->values;
    values.m_PositionValues[0] = kinrova::math::float4{1, 2, 3, 0};
    values.m_QuaternionValues[0] = kinrova::math::float4{0, 0, 2, 0}; // normalised on the way
    values.m_FloatValues[0] = 0.5f;
    WriteBoundTransforms(*m_Bound, values, nullptr);
    WriteBoundFloats(*m_Bound, values);
    const Transform& child = *m_Child->FindTransform();
    EXPECT_EQ(child.GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_FLOAT_EQ(child.GetLocalRotation().z, 1.0f);
    EXPECT_EQ(m_Source->GetVolume(), 0.5f);
    // The excluded transform is skipped.
    values.m_PositionValues[0] = kinrova::math::float4{4, 5, 6, 0};
    WriteBoundTransforms(*m_Bound, values, m_Child->FindTransform());
    EXPECT_EQ(child.GetLocalPosition(), Vector3f(1, 2, 3));

    DestroyObjectWithChecks(m_Child, true);
    EXPECT_EQ(m_Bound->transforms[0].targetObject, nullptr);
    EXPECT_EQ(m_Bound->floats[0].bindType, kUnbound);
    // The destruction cleared the transform target and unbound the float, so these writes pass
    // them over instead of following a stale pointer.
    values.m_FloatValues[0] = 0.75f;
    WriteBoundTransforms(*m_Bound, values, nullptr);
    WriteBoundFloats(*m_Bound, values);
    // The root's own curves still reach it.
    EXPECT_EQ(m_Bound->transforms[2].targetObject, m_Root->FindTransform());
}

// End to end: a builder clip sampled, its samples read into the bound set's
// values through the clip's curve map, and written back to the scene.
TEST_F(AnimationSetTest, ASampledClipDrivesTheChildsPositionAndVolume)
{
    m_Set = BuildAnimationSet(m_Sources, 1, 1, nullptr, m_Allocator);
    m_Bound = BindAnimationSetWithHierarchy(*m_Set, *m_Root->FindTransform(), nullptr, true, m_Allocator);
    ASSERT_NE(m_Bound->values, nullptr);
    // No frame rate is set in the description, so this step relies on its default being 30.
    const float frameTime = 1.0f / 30.0f; // the second dense frame
    SampleAndWriteBack(*m_ClipA, frameTime);
    EXPECT_EQ(m_Child->FindTransform()->GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_FLOAT_EQ(m_Source->GetVolume(), 0.4f);
    EXPECT_EQ(m_Root->FindTransform()->GetLocalPosition(), Vector3f(0, 0, 0));
}

// The same road for a material value of the child's renderer: the curve
// binds through the renderer's custom binding, starts from the material's
// colour and ends in the renderer's own property block.
TEST_F(AnimationSetTest, ASampledClipDrivesAMaterialValueOfTheChildsRenderer)
{
    MeshRenderer& renderer = Add<MeshRenderer>(*m_Child);
    renderer.SetMaterialCount(1);
    Material* material = Material::NewMaterialObject();
    FastPropertyName color("_Color");
    // The colour is set before binding, as the bind below reads it for the default.
    material->SetColor(color.index, ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    renderer.SetMaterialAt(material->GetInstanceID(), 0);

    AnimationPropertyBinding* materials =
        GetAnimationBindingCache()->GetCustomBinding(kRendererMaterialPropertyBindingType);
    ASSERT_NE(materials, nullptr);
    AnimationBindingRecord record;
    // Turns the property's text into the attribute that the clip's binding must carry; a plain
    // name hash is not used here.
    ASSERT_TRUE(materials->GenerateBinding("material._Color.g", false, record));
    GenericBinding green;
    green.path = ComputeNameHash("Child");
    green.classID = Renderer::kClassID;
    green.customType = uint8_t(kRendererMaterialPropertyBindingType);
    green.attribute = record.attribute;

    TestClip::Description d;
    d.denseCount = 4;
    // Position first, green fourth: it runs from 0.1 to 0.9, both away from the material's 0.5.
    d.denseSamples = {0, 0, 0, 0.1f, 1, 2, 3, 0.9f};
    TestClip clip(d);
    std::vector<GenericBinding> bindings{TransformCurve("Child", kTransformPosition), green};
    const AnimationSetClipSource source{nullptr, &clip.Constant(), bindings.data(), 2, 0};
    m_Set = BuildAnimationSet(&source, 1, 1, nullptr, m_Allocator);
    m_Bound = BindAnimationSetWithHierarchy(*m_Set, *m_Root->FindTransform(), nullptr, true, m_Allocator);
    ASSERT_EQ(m_Bound->floats.size(), 1u);
    const BoundCurve& bound = m_Bound->floats[0];
    EXPECT_EQ(bound.bindType, kRendererMaterialPropertyBindingType);
    EXPECT_EQ(bound.customBinding, materials);
    EXPECT_EQ(bound.targetObject, &renderer);
    EXPECT_FLOAT_EQ(m_Bound->values->m_FloatValues[0], 0.5f); // the material's green as the default

    SampleAndWriteBack(clip, 1.0f / 30.0f);
    EXPECT_EQ(m_Child->FindTransform()->GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_FLOAT_EQ(GetBoundFloat(bound), 0.9f);
    ShaderPropertySheet* block = renderer.GetCustomProperties();
    ASSERT_NE(block, nullptr);
    // The colour sits in the block as a vector, so green is y. The position is checked before use,
    // because a negative one would mean that the property is absent.
    const int position = block->FindPosition(ShaderPropertySheet::kTypeVector, color.index);
    ASSERT_GE(position, 0);
    EXPECT_FLOAT_EQ(block->GetVector(position).y, 0.9f);
    // The shared material keeps its colour.
    EXPECT_FLOAT_EQ(material->GetColor(color.index).g, 0.5f);
    // The test made the material itself, so it also destroys it.
    DestroyObjectWithChecks(material, true);
}

// The source hears once, after its last changed value, that animation moved
// it: its consistency check then clamps the pitch. Values that did not
// change tell it nothing.
TEST_F(AnimationSetTest, AChangedTargetHearsOnceAndAnUnchangedOneNotAtAll)
{
    TestClip::Description d;
    d.denseCount = 2;
    d.denseSamples = {0.3f, 1.0f};
    TestClip clip(d);
    GenericBinding pitch = VolumeCurve("Child");
    pitch.attribute = ComputeNameHash("m_Pitch");
    std::vector<GenericBinding> bindings{VolumeCurve("Child"), pitch};
    const AnimationSetClipSource source{nullptr, &clip.Constant(), bindings.data(), 2, 0};
    m_Set = BuildAnimationSet(&source, 1, 1, nullptr, m_Allocator);
    m_Bound = BindAnimationSetWithHierarchy(*m_Set, *m_Root->FindTransform(), nullptr, true, m_Allocator);
    ASSERT_EQ(m_Bound->floats.size(), 2u);
    // The set picks the slot order, so the pitch is found by its attribute and the volume has the
    // other slot.
    const uint32_t pitchSlot = m_Set->floats[0].attribute == pitch.attribute ? 0 : 1;
    const uint32_t volumeSlot = 1 - pitchSlot;
    ASSERT_EQ(m_Bound->floats[pitchSlot].bindType, kBindFloat);
    kinrova::ValueArray& values = *m_Bound->values;

    values.m_FloatValues[volumeSlot] = 0.3f;
    // Above the range the source accepts: the check brings 5 down to 3.
    values.m_FloatValues[pitchSlot] = 5.0f;
    WriteBoundFloats(*m_Bound, values);
    EXPECT_FLOAT_EQ(m_Source->GetVolume(), 0.3f);
    EXPECT_EQ(m_Source->GetPitch(), 3.0f); // checked after both were written

    // The pitch set behind the source's back stays: no value changed.
    SetBoundFloat(m_Bound->floats[pitchSlot], 7.0f);
    // Equal to what the source holds now, so nothing counts as changed. Had the check run, the
    // pitch would be back at 3.
    values.m_FloatValues[pitchSlot] = 7.0f;
    WriteBoundFloats(*m_Bound, values);
    EXPECT_EQ(m_Source->GetPitch(), 7.0f);
}

// A rect transform's own float moved by animation is flagged on it, and only
// when the value changed.
TEST_F(AnimationSetTest, AnAnimatedRectTransformValueMarksItsAnimatedChange)
{
    GameObject* panel = CreateGameObject("Panel", "RectTransform", nullptr);
    ASSERT_NE(panel, nullptr);
    m_Objects.push_back(panel);
    auto* rect = dynamic_object_cast<RectTransform>(panel->FindTransform());
    ASSERT_NE(rect, nullptr);
    rect->SetParent(m_Root->FindTransform());
    // Gives the curve a starting value of 5 that differs from the clip's zeros.
    rect->SetAnchoredPosition(Vector2f(5, 6));

    TestClip::Description d;
    d.denseCount = 1;
    d.denseSamples = {0, 0};
    TestClip clip(d);
    GenericBinding anchoredX;
    anchoredX.path = ComputeNameHash("Panel");
    anchoredX.classID = RectTransform::kClassID;
    anchoredX.attribute = ComputeNameHash("m_AnchoredPosition.x");
    const AnimationSetClipSource source{nullptr, &clip.Constant(), &anchoredX, 1, 0};
    m_Set = BuildAnimationSet(&source, 1, 1, nullptr, m_Allocator);
    m_Bound = BindAnimationSetWithHierarchy(*m_Set, *m_Root->FindTransform(), nullptr, true, m_Allocator);
    ASSERT_EQ(m_Bound->floats.size(), 1u);
    ASSERT_EQ(m_Bound->floats[0].bindType, kBindFloat);
    EXPECT_EQ(m_Bound->floats[0].targetObject, rect);
    kinrova::ValueArray& values = *m_Bound->values;
    EXPECT_EQ(values.m_FloatValues[0], 5.0f); // the scene's value as the default

    // Writes 5 over 5, which must leave no flag.
    WriteBoundFloats(*m_Bound, values);
    EXPECT_EQ(rect->GetAnimatedChangeFlags(), 0);
    values.m_FloatValues[0] = 8.0f;
    WriteBoundFloats(*m_Bound, values);
    EXPECT_EQ(rect->GetAnchoredPosition().x, 8.0f);
    EXPECT_EQ(rect->GetAnimatedChangeFlags() & 1, 1);
}

TEST_F(AnimationSetTest, TheRootKeepsItsPlaceWhileRootMotionMovesIt)
{
    TestClip::Description d;
    d.denseCount = 6;
    d.denseSamples = {1, 2, 3, 2, 2, 2};
    TestClip clip(d);
    std::vector<GenericBinding> bindings{TransformCurve("", kTransformPosition),
                                         TransformCurve("", kTransformScale)};
    const AnimationSetClipSource source{nullptr, &clip.Constant(), bindings.data(), 2, 0};
    m_Set = BuildAnimationSet(&source, 1, 1, nullptr, m_Allocator);
    m_Bound = BindAnimationSetWithHierarchy(*m_Set, *m_Root->FindTransform(), nullptr, true, m_Allocator);
    // Each root slot is an index within its kind, so position and scale can both be 0; -1 means
    // that the clip has no such curve.
    EXPECT_EQ(m_Bound->rootPositionSlot, 0);
    EXPECT_EQ(m_Bound->rootRotationSlot, -1);
    EXPECT_EQ(m_Bound->rootScaleSlot, 0);
    EXPECT_TRUE(HasRootTransformValues(*m_Bound, true));
    kinrova::ValueArray& values = *m_Bound->values;
    values.m_PositionValues[0] = kinrova::math::float4{1, 2, 3, 0};
    values.m_ScaleValues[0] = kinrova::math::float4{2, 2, 2, 1};
    Transform& root = *m_Root->FindTransform();
    // With root motion on, the position is left to the motion while the scale is still written.
    WriteRootTransform(*m_Bound, values, root, true);
    EXPECT_EQ(root.GetLocalPosition(), Vector3f(0, 0, 0));
    EXPECT_EQ(root.GetLocalScale(), Vector3f(2, 2, 2));
    // With root motion off the same values also move the root to (1, 2, 3).
    WriteRootTransform(*m_Bound, values, root, false);
    EXPECT_EQ(root.GetLocalPosition(), Vector3f(1, 2, 3));
}
} // namespace

namespace
{
TEST_F(AnimationSetTest, EveryClipWithAConstantGetsSamplingMemoryAndOneSharedValueBuffer)
{
    m_Set = BuildAnimationSet(m_Sources, 3, 1, nullptr, m_Allocator);
    ASSERT_NE(m_Set, nullptr);
    // Taken after the set is built, so what is compared below is the clip memory alone.
    const size_t live = m_Allocator.LiveCount();
    for (const bool stored : {true, false})
    {
        AnimationSetClipMemory* memory = CreateAnimationSetClipMemory(*m_Set, stored, m_Allocator);
        ASSERT_NE(memory, nullptr);
        ASSERT_EQ(memory->clips.size(), 3u);
        EXPECT_NE(memory->clips[0], nullptr);
        EXPECT_NE(memory->clips[1], nullptr);
        // The source without a constant gets a null entry instead of being left out, so indices
        // keep matching the set's clips.
        EXPECT_EQ(memory->clips[2], nullptr);
        ASSERT_NE(memory->values, nullptr);
        EXPECT_NE(memory->values->values, nullptr);
        DestroyAnimationSetClipMemory(memory);
        // A return to the earlier count, in both modes, shows that the clip memory and the shared
        // buffer were given back.
        EXPECT_EQ(m_Allocator.LiveCount(), live);
    }
}
} // namespace
} // namespace AnimationSetTests
