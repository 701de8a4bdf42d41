/*
 * Drives the shared reflection probe manager through a fixture that registers probes on scene
 * objects and removes them again afterwards. Blending tests add probes, rebuild the manager's
 * probe data and read back the two slots with their blend value. Rendering tests request a render
 * on a probe and then call ProcessRequests step by step, watching the request lists, the probe's
 * flags and the pooled render contexts. Since the manager outlives a single test, leftover probes
 * or requests would change the exact counts later tests expect. A separate table test at the end
 * covers the rule for light probes on a plain renderer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gi/ReflectionProbes.h"
#include "runtime/gi/RenderSettings.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/renderers/BaseRenderer.h"
#include "runtime/graphics/texture/Cubemap.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/graphics/texture/RenderTextureTempPool.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/shaders/BuiltinTextures.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/gfx/RecordingGfxDevice.h"
#include "tests/support/gfx/RenderTextureTestSupport.h"

// The reflection probe manager with test probes: which probes a renderer's
// bounds blend and by how much, how render requests are queued and worked
// off, and what finishing a probe leaves behind.
namespace
{
class ReflectionProbesTest : public ::testing::Test
{
protected:
    ReflectionProbesTest() : m_Current(&m_Device)
    {
        EnableRenderTextures(m_Caps.Get());
        m_Caps->hasRenderToCubemap = true;
        // The temporary pool is global and may exist already. The fixture creates one just when
        // there is none and remembers that, so the destructor does not take down a pool that
        // someone else made.
        if (GetRenderTextureTempPool() == nullptr)
        {
            CreateRenderTextureTempPool();
            m_OwnsPool = true;
        }
        m_Quality.Level().realtimeReflectionProbes = true;
        m_Probes = GetReflectionProbes();
        // With no default cubemap set, the tests can expect the builtin black cube in a slot that
        // no probe fills.
        m_Probes->SetDefaultReflection(0, 1.0f);
    }
    // The order matters. Probes leave the manager while they and their objects still exist, then
    // the manager's targets and gathered data are dropped, and the scene objects go after that.
    // The members, among them the probes and the cube targets, are destroyed once this body has
    // ended.
    ~ReflectionProbesTest() override
    {
        for (const std::unique_ptr<ReflectionProbe>& probe : m_Owned)
        {
            // Some tests unregister their probes themselves, so this can be the second call for
            // the same probe and has to be harmless.
            m_Probes->Unregister(*probe);
            // The probe holds its finished realtime texture as a bare pointer; deleting the probe
            // would not delete the texture, so it is destroyed here by hand.
            if (probe->realtimeTexture != nullptr)
                DestroyObjectUnchecked(probe->realtimeTexture);
        }
        m_Probes->ReleaseRenderTargets();
        m_Probes->RebuildProbeData();
        // A cube target of this test must not stay the active one, because m_Targets deletes those
        // textures right after this body.
        RenderTexture::SetActive(nullptr);
        for (GameObject* object : m_Objects)
            DestroyGameObjectHierarchy(*object);
        if (m_OwnsPool)
            DestroyRenderTextureTempPool();
    }

    // Makes a probe centred on its object's position; boxSize is the full edge length, so a size
    // of 4 gives extents of 2. The returned reference stays valid when more probes are added,
    // because the vector moves the owning pointers and not the probes.
    ReflectionProbe& AddProbe(const Vector3f& position, const Vector3f& boxSize, int32_t importance = 1)
    {
        GameObject* object = CreateGameObject("probe", "Transform", nullptr);
        object->FindTransform()->SetPosition(position);
        m_Objects.push_back(object);
        m_Owned.push_back(std::make_unique<ReflectionProbe>());
        ReflectionProbe& probe = *m_Owned.back();
        probe.gameObject = object;
        probe.boxSize = boxSize;
        probe.importance = importance;
        m_Probes->Register(probe);
        return probe;
    }
    // Sets the mode and the render settings after the probe is registered, so the tests depend on
    // the manager reading them at request or render time. The resolution equals the size of the
    // textures NewCubeTarget makes.
    ReflectionProbe& AddRealtimeProbe(int32_t slicing)
    {
        ReflectionProbe& probe = AddProbe(Vector3f(0, 0, 0), Vector3f(10, 10, 10));
        probe.mode = ReflectionProbe::kModeRealtime;
        probe.timeSlicing = slicing;
        probe.resolution = 16;
        probe.hdr = false;
        return probe;
    }
    // Rebuilds the gathered probe data before blending, so that probes added, removed or edited
    // since the last call count. An anchor of 0 means that no probe is forced.
    ReflectionProbeBlend Blend(const AABB& bounds, int32_t usage, int32_t anchor = 0)
    {
        m_Probes->RebuildProbeData();
        ReflectionProbeBlend out;
        m_Probes->ComputeBlendData(bounds, anchor, usage, out);
        return out;
    }
    // The fixture owns the texture; callers pass its instance ID to RequestRender and must not
    // delete it.
    RenderTexture* NewCubeTarget()
    {
        auto* texture = static_cast<RenderTexture*>(CreateObjectOfClass(RenderTexture::kClassID));
        texture->SetWidth(16);
        texture->SetHeight(16);
        texture->SetDimension(kTexDimCube);
        texture->OnLoaded(4);
        m_Targets.emplace_back(texture);
        return texture;
    }
    // Runs processing steps until one finishes a probe; how many it took.
    int StepsUntilFinished(int limit)
    {
        for (int step = 1; step <= limit; ++step)
            if (m_Probes->ProcessRequests())
                return step;
        // No probe finished within the limit. No test expects -1, so a stuck queue ends as a
        // failed comparison and not as an endless loop.
        return -1;
    }

    // Renders here have no blit shader to copy faces with; what they report
    // is kept off the test's output.
    ReportCapture m_Reports;
    ScopedTestScreen m_Screen{64, 64};
    ScopedQualityLevel m_Quality;
    ScopedGraphicsCaps m_Caps;
    // Must be declared before m_Current, which is built from its address and is destroyed before
    // it.
    RecordingGfxDevice m_Device;
    ScopedCurrentGfxDevice m_Current;
    ScopedSurfaceRegistry m_Registry;
    ReflectionProbes* m_Probes = nullptr;
    std::vector<std::unique_ptr<ReflectionProbe>> m_Owned;
    std::vector<GameObject*> m_Objects;
    struct DestroyTexture
    {
        void operator()(RenderTexture* texture) const { DeleteObjectLocked(texture); }
    };
    // Declared after the device, the capabilities and the registry, so these textures are deleted
    // while those still exist.
    std::vector<std::unique_ptr<RenderTexture, DestroyTexture>> m_Targets;
    bool m_OwnsPool = false;
};

// A 2 x 2 x 2 renderer at the origin (volume 8).
const AABB kRenderer(Vector3f(0, 0, 0), Vector3f(1, 1, 1));

TEST_F(ReflectionProbesTest, WithoutCubeProbesOrOverlapARendererGetsTheDefaultReflection)
{
    const TextureID black = GetBuiltinBlackCubeTextureID();
    for (bool withDistantProbe : {false, true})
    {
        if (withDistantProbe)
            AddProbe(Vector3f(50, 0, 0), Vector3f(2, 2, 2));
        // The second round has a probe whose box spans x from 49 to 51, far from the renderer's
        // [-1, 1]. Being registered is not enough: without overlap the result has to equal that of
        // the first round.
        const ReflectionProbeBlend out = Blend(kRenderer, 1);
        EXPECT_EQ(out.blend, 0.0f) << withDistantProbe;
        for (const ReflectionProbeSample& slot : out.probes)
        {
            EXPECT_EQ(slot.cube, black);
            EXPECT_TRUE(std::isinf(slot.boxExtents.x) && std::isinf(slot.boxExtents.y) &&
                        std::isinf(slot.boxExtents.z));
            EXPECT_EQ(slot.boxCenter, Vector3f(0, 0, 0));
        }
    }
}

TEST_F(ReflectionProbesTest, OneProbeOverHalfTheRendererWeighsByItsUsage)
{
    // The box covers x in [0, 4]: half of the renderer's [-1, 1].
    AddProbe(Vector3f(2, 0, 0), Vector3f(4, 4, 4));
    // The overlap is 1 x 2 x 2 = 4 of the renderer's volume of 8. Usage 1 gives a lone probe the
    // full weight whatever it covers, while usage 2 gives it the covered share, 4 / 8 = 0.5, and
    // leaves the rest to the default in slot 1.
    struct Case
    {
        int32_t usage;
        float blend;
    } cases[] = {{1, 1.0f}, {2, 0.5f}};
    for (const Case& c : cases)
    {
        const ReflectionProbeBlend out = Blend(kRenderer, c.usage);
        EXPECT_FLOAT_EQ(out.blend, c.blend) << c.usage;
        EXPECT_EQ(out.probes[0].boxCenter, Vector3f(2, 0, 0));
        EXPECT_EQ(out.probes[0].boxExtents, Vector3f(2, 2, 2));
        EXPECT_TRUE(std::isinf(out.probes[1].boxExtents.x)) << "slot 1 holds the default";
    }
}

TEST_F(ReflectionProbesTest, TwoProbesBlendByImportanceThenContainment)
{
    struct Case
    {
        const char* what;
        Vector3f firstCenter, firstSize;
        int32_t firstImportance;
        Vector3f secondCenter, secondSize;
        int32_t secondImportance;
        Vector3f slot0Center;
        // The blend is the weight of slot 0. In the first two cases the small box spans 0 to 1 on
        // each axis and overlaps a volume of 1, which gives 0.875 when it comes second and 0.125
        // when its importance puts it first. In the third, the boxes cover x from -1 to 0 and from
        // 0.5 to 1 of the renderer, so the overlaps are 1 x 2 x 2 = 4 and 0.5 x 2 x 2 = 2.
        float blend;
    } cases[] = {
        // Equal importance, the small box lies inside the big one: the big
        // one overlaps more, so it comes first; w1 = 1 of v = 8.
        {"second inside the first", Vector3f(0, 0, 0), Vector3f(4, 4, 4), 1, Vector3f(0.5f, 0.5f, 0.5f),
         Vector3f(1, 1, 1), 1, Vector3f(0, 0, 0), 1.0f - 1.0f / 8.0f},
        // The less important probe overlaps the whole renderer, the more
        // important one an eighth of it: importance orders, w0 / v.
        {"importance first", Vector3f(0, 0, 0), Vector3f(4, 4, 4), 1, Vector3f(0.5f, 0.5f, 0.5f),
         Vector3f(1, 1, 1), 2, Vector3f(0.5f, 0.5f, 0.5f), 1.0f / 8.0f},
        // Side by side, equal: w0 / (w0 + w1) with 4 and 2 (of the renderer).
        {"neither inside", Vector3f(-1, 0, 0), Vector3f(2, 4, 4), 1, Vector3f(1.25f, 0, 0),
         Vector3f(1.5f, 4, 4), 1, Vector3f(-1, 0, 0), 4.0f / 6.0f},
    };
    for (const Case& c : cases)
    {
        ReflectionProbe& first = AddProbe(c.firstCenter, c.firstSize, c.firstImportance);
        ReflectionProbe& second = AddProbe(c.secondCenter, c.secondSize, c.secondImportance);
        const ReflectionProbeBlend out = Blend(kRenderer, 1);
        EXPECT_EQ(out.probes[0].boxCenter, c.slot0Center) << c.what;
        EXPECT_NEAR(out.blend, c.blend, 1e-5f) << c.what;
        // The next case must find its own two probes and no others, or these would compete for the
        // slots.
        m_Probes->Unregister(first);
        m_Probes->Unregister(second);
    }
}

TEST_F(ReflectionProbesTest, CandidatesOfEqualWeightOrderByDistanceWhateverTheirRegistrationOrder)
{
    // Three equal probes that each cover the whole renderer: only the box
    // centres' distances tell them apart.
    AddProbe(Vector3f(0.9f, 0, 0), Vector3f(6, 6, 6));
    AddProbe(Vector3f(0.1f, 0, 0), Vector3f(6, 6, 6));
    AddProbe(Vector3f(0.5f, 0, 0), Vector3f(6, 6, 6));
    // Registered as 0.9, 0.1, 0.5, so neither registration order nor its reverse gives the
    // expected result. The two nearest fill the slots and the one at 0.9 is left out.
    const ReflectionProbeBlend out = Blend(kRenderer, 1);
    EXPECT_EQ(out.probes[0].boxCenter, Vector3f(0.1f, 0, 0));
    EXPECT_EQ(out.probes[1].boxCenter, Vector3f(0.5f, 0, 0));
}

TEST_F(ReflectionProbesTest, BoxProjectionGrowsTheBoxOverTheRendererAndAnAnchorProbeIsForced)
{
    ReflectionProbe& box = AddProbe(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // The box reaches from -0.5 to 0.5 and the renderer from -1 to 1. Projection needs a box that
    // holds the whole renderer, so the extents grow to 1; the w of the position tells that
    // projection is on.
    box.boxProjection = true;
    ReflectionProbeBlend out = Blend(kRenderer, 2);
    EXPECT_EQ(out.probes[0].boxCenter, Vector3f(0, 0, 0));
    EXPECT_EQ(out.probes[0].boxExtents, Vector3f(1, 1, 1)) << "grown from 0.5 to hold the renderer";
    EXPECT_EQ(out.probes[0].position.w, 1.0f);

    // A probe far away but on the anchor's object is taken alone at weight 1.
    ReflectionProbe& anchored = AddProbe(Vector3f(40, 0, 0), Vector3f(1, 1, 1), 0);
    // The anchor is the instance ID of the Transform, not of the GameObject. This probe has no
    // overlap and a lower importance than the one at the origin, so nothing but the anchor can
    // bring it into slot 0.
    const int32_t anchor = anchored.gameObject->FindTransform()->GetInstanceID();
    out = Blend(kRenderer, 2, anchor);
    EXPECT_EQ(out.probes[0].boxCenter, Vector3f(40, 0, 0));
    EXPECT_EQ(out.blend, 1.0f);
}

TEST_F(ReflectionProbesTest, ProbeTexturesFollowTheModeAndAnUnknownModeIsReported)
{
    ReflectionProbe& probe = AddProbe(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    probe.bakedTextureID = 77;
    probe.customTextureID = 88;
    // A realtime probe that has not rendered yet falls back to the black cube, or to 0 when that
    // builtin cannot be found.
    const int32_t black = GetBuiltinBlackCube() != nullptr ? GetBuiltinBlackCube()->GetInstanceID() : 0;
    struct Case
    {
        int32_t mode;
        int32_t texture;
    } cases[] = {{ReflectionProbe::kModeBaked, 77},
                 {ReflectionProbe::kModeCustom, 88},
                 {ReflectionProbe::kModeRealtime, black}};
    for (const Case& c : cases)
    {
        probe.mode = c.mode;
        EXPECT_EQ(probe.GetTexture(), c.texture) << c.mode;
    }
    // A mode outside the known three gives no texture and one report naming the number.
    probe.mode = 7;
    EXPECT_EQ(probe.GetTexture(), 0);
    EXPECT_TRUE(m_Reports.Contains("Unknown probe mode: 7"));
}

TEST_F(ReflectionProbesTest, RequestsQueueTheSlicedStepsOnceAndWaitWhileRealtimeProbesAreOff)
{
    struct Case
    {
        int32_t slicing;
        size_t queued, immediate;
    } cases[] = {{ReflectionProbe::kSliceAllFacesAtOnce, 3, 0},
                 {ReflectionProbe::kSliceIndividualFaces, 8, 0},
                 {ReflectionProbe::kSliceNone, 0, 1}};
    // Slicing all faces at once queues 3 steps and slicing by face queues 8, five more, as six
    // single faces take the place of one joint step. Without slicing the queue stays empty and the
    // immediate list gets one entry.
    for (const Case& c : cases)
    {
        ReflectionProbe& probe = AddRealtimeProbe(c.slicing);
        const int32_t frame = probe.RequestRender(c.slicing, 0, false);
        EXPECT_EQ(m_Probes->GetQueuedRequestCount(), c.queued) << c.slicing;
        EXPECT_EQ(m_Probes->GetImmediateRequestCount(), c.immediate) << c.slicing;
        EXPECT_TRUE(probe.renderPending);
        // While a render is pending, an unforced request returns the number of the first one and
        // adds no steps, so a caller may ask repeatedly.
        EXPECT_EQ(probe.RequestRender(c.slicing, 0, false), frame) << "pending: nothing new";
        EXPECT_EQ(m_Probes->GetQueuedRequestCount(), c.queued);
        EXPECT_EQ(m_Probes->GetImmediateRequestCount(), c.immediate);

        // With the quality setting off, processing reports that nothing finished and leaves both
        // lists as they were, so the requests can go on once it is turned back on.
        m_Quality.Level().realtimeReflectionProbes = false;
        EXPECT_FALSE(m_Probes->ProcessRequests());
        EXPECT_EQ(m_Probes->GetQueuedRequestCount(), c.queued) << "frozen, not lost";
        EXPECT_EQ(m_Probes->GetImmediateRequestCount(), c.immediate);
        m_Quality.Level().realtimeReflectionProbes = true;
        // Unregistering also has to drop the probe's waiting requests: the next case expects 8
        // queued steps, not the 3 left here plus 8.
        m_Probes->Unregister(probe);
    }

    // An unregistered probe queues nothing.
    ReflectionProbe loose;
    // This probe lives on the stack, so a request kept for it would outlast it.
    loose.mode = ReflectionProbe::kModeRealtime;
    loose.RequestRender(ReflectionProbe::kSliceAllFacesAtOnce, 0, false);
    EXPECT_EQ(m_Probes->GetQueuedRequestCount(), 0u);
    EXPECT_FALSE(loose.renderPending);
}

TEST_F(ReflectionProbesTest, ASlicedProbeTakesEightStepsAndThenReflectsItsOwnTexture)
{
    ReflectionProbe& probe = AddRealtimeProbe(ReflectionProbe::kSliceIndividualFaces);
    probe.RequestRender(probe.timeSlicing, 0, false);
    // One step is worked off per call, which makes this the same 8 that were queued. The limit of
    // 20 leaves room for a wrong, larger count to show up in the failure.
    EXPECT_EQ(StepsUntilFinished(20), 8);
    EXPECT_TRUE(probe.realtimeTextureValid);
    ASSERT_NE(probe.realtimeTexture, nullptr);
    EXPECT_EQ(probe.GetTexture(), probe.realtimeTexture->GetInstanceID());
    EXPECT_FALSE(probe.renderPending);
    // On finishing, the probe lets go of its context, but the manager keeps it for reuse; hence
    // one context remains below.
    EXPECT_EQ(probe.context, nullptr);
    ASSERT_EQ(m_Probes->GetRenderContextCount(), 1u);
    ASSERT_NE(m_Probes->GetProbeCamera(), nullptr);
    EXPECT_STREQ(m_Probes->GetProbeCamera()->GetGameObject().GetName(), "Reflection Probes Camera");
    EXPECT_EQ(GetReflectionProbeRenderingDepth(), 0);

    // A probe without slicing renders whole in the immediate list.
    ReflectionProbe& whole = AddRealtimeProbe(ReflectionProbe::kSliceNone);
    whole.RequestRender(whole.timeSlicing, 0, false);
    m_Probes->ProcessRequests();
    EXPECT_TRUE(whole.realtimeTextureValid);
    EXPECT_EQ(m_Probes->GetImmediateRequestCount(), 0u);
    EXPECT_EQ(m_Probes->GetRenderContextCount(), 1u) << "the same kind of target is reused";
}

TEST_F(ReflectionProbesTest, AProbeRenderedIntoATargetCanAskAgainAndAForcedRequestFreesItsContext)
{
    RenderTexture* target = NewCubeTarget();
    ReflectionProbe& probe = AddRealtimeProbe(ReflectionProbe::kSliceAllFacesAtOnce);
    probe.RequestRender(probe.timeSlicing, target->GetInstanceID(), false);
    EXPECT_EQ(StepsUntilFinished(5), 3);
    EXPECT_FALSE(probe.renderPending) << "finishing into a target ends the request too";
    EXPECT_FALSE(probe.realtimeTextureValid);
    probe.RequestRender(probe.timeSlicing, target->GetInstanceID(), false);
    EXPECT_EQ(m_Probes->GetQueuedRequestCount(), 3u);

    // Half-way through, a forced request restarts: the context it held goes
    // back to the pool and the next sequence takes it again.
    EXPECT_FALSE(m_Probes->ProcessRequests());
    ASSERT_NE(probe.context, nullptr);
    ReflectionProbeRenderContext* held = probe.context;
    // One of the three queued steps has run, so two are left. Forcing adds three more behind them
    // without removing the old ones. The old sequence therefore ends after 2 further calls and the
    // new one after another 3.
    probe.RequestRender(probe.timeSlicing, 0, true);
    EXPECT_TRUE(held->free);
    EXPECT_EQ(probe.context, nullptr);
    EXPECT_EQ(StepsUntilFinished(10), 2) << "the old sequence's steps still run";
    EXPECT_EQ(StepsUntilFinished(10), 3);
    EXPECT_EQ(m_Probes->GetRenderContextCount(), 1u);
    // The forced request named no target, so this time the result lands in the probe's own
    // texture. The earlier render into a target left this flag false.
    EXPECT_TRUE(probe.realtimeTextureValid);
}

// Fills in the pure virtual methods with empty answers, so that a renderer can be made without a
// scene object; the test reads nothing but the fields of BaseRenderer.
class ProbeUser : public BaseRenderer
{
public:
    ProbeUser() : BaseRenderer(0) {}
    void Render(int, const VertexChannelBindings*) override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    MaterialReference GetMaterial(int) const override { return MaterialReference(0); }
    void UpdateTransformInfo() override {}
};

TEST(RendererLightProbes, UsageAndPermissionsAndNoLightmapDecide)
{
    struct Case
    {
        uint32_t usage;
        bool allow1, allow2;
        uint16_t lightmap, dynamicLightmap;
        bool uses;
    } cases[] = {
        {1, true, false, 0xFFFF, 0xFFFF, true}, {1, false, true, 0xFFFF, 0xFFFF, false},
        {2, false, true, 0xFFFE, 0xFFFF, true}, {2, true, false, 0xFFFF, 0xFFFF, false},
        {0, true, true, 0xFFFF, 0xFFFF, false}, {1, true, true, 3, 0xFFFF, false},
        {1, true, true, 0xFFFF, 0, false},
    };
    // Usage 1 needs the first permission and usage 2 the second; the other one does not stand in
    // for it, and usage 0 gets no probes even with both. A static index of 0xFFFF or 0xFFFE counts
    // as no lightmap, while 3 is a real one and turns probes off. For the dynamic index 0 is a
    // real lightmap too, so a test against zero would be wrong.
    for (const Case& c : cases)
    {
        ProbeUser renderer;
        renderer.m_LightProbeUsage = c.usage;
        renderer.m_LightmapIndex = c.lightmap;
        renderer.m_LightmapIndexDynamic = c.dynamicLightmap;
        EXPECT_EQ(RendererUsesLightProbes(renderer, c.allow1, c.allow2), c.uses)
            << c.usage << " " << c.allow1 << c.allow2 << " " << c.lightmap << " " << c.dynamicLightmap;
    }
}
} // namespace
