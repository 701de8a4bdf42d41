/*
 * Runs lists of image filters over the temporary textures that PrepareTemporaries takes from the
 * pool, with a callback that records its arguments instead of drawing. The fixture attaches three
 * components to one object, and the tests name a filter by its component's index, which
 * RecordFilter recovers by searching a shared list. A test adds filters, prepares the temporaries
 * and then runs the chain, since the run reads the slots that the preparation filled. The recorded
 * sources and destinations show how textures pass between filters, and the pool's lent-out list
 * shows whether they were returned.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/graphics/renderers/MeshFilter.h"
#include "runtime/graphics/renderloop/GraphicsBlit.h"
#include "runtime/graphics/renderloop/ImageEffects.h"
#include "runtime/graphics/renderloop/ImageFilters.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/graphics/texture/RenderTextureTempPool.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/shaders/ScriptMapper.h"
#include "tests/graphics/renderloop/RenderLoopTestSupport.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/gfx/RecordingGfxDevice.h"
#include "tests/support/gfx/RenderTextureTestSupport.h"

// The image-effect chain on the recording device: the order filters run in,
// what each reads and writes, HDR giving way to LDR, the blit of an opaque
// chain's output when the final list is empty, and what goes back to the
// pool.
namespace
{
using namespace renderlooptests;

// One filter call: which component, from what into what.
struct FilterCall
{
    // Index into Components(), or -1 when the callback was given a component that is not in that
    // list.
    int component;
    RenderTexture* source;
    RenderTexture* destination;
};

std::vector<FilterCall>& Calls()
{
    static std::vector<FilterCall> calls;
    return calls;
}

std::vector<Component*>& Components()
{
    static std::vector<Component*> components;
    return components;
}

// The callback is a plain function with no context argument, so it reaches the test through the
// static lists. The casts to RenderTexture are unchecked, and a null target stays null.
void RecordFilter(Component& behaviour, Object* source, Object* destination)
{
    int index = -1;
    for (size_t i = 0; i < Components().size(); ++i)
        if (Components()[i] == &behaviour)
            index = int(i);
    Calls().push_back({index, static_cast<RenderTexture*>(source), static_cast<RenderTexture*>(destination)});
}

class ImageEffectChainTest : public ::testing::Test
{
protected:
    ImageEffectChainTest()
    {
        EnableRenderTextures(m_Caps.Get());
        // The temporaries take their size from this rectangle, which is why the first test expects
        // 64 by 32.
        m_Camera.Set(Rectf(0, 0, 64, 32), true);
        CreateRenderTextureTempPool();
        m_Object = CreateGameObject("filters", "Transform", nullptr);
        // Both lists are function statics that outlive the fixture. Without clearing them,
        // component pointers and calls of the preceding test would still be there and the indices
        // would be off.
        Components().clear();
        Calls().clear();
        for (int i = 0; i < 3; ++i)
        {
            auto* component = static_cast<Component*>(CreateObjectOfClass(MeshFilter::kClassID));
            m_Object->AttachComponentNoNotify(component);
            Components().push_back(component);
        }
    }
    ~ImageEffectChainTest() override
    {
        // The active target is dropped before the pool goes, so no pooled texture is still current
        // at that point.
        RenderTexture::SetActive(nullptr);
        DestroyGameObjectHierarchy(*m_Object);
        DestroyRenderTextureTempPool();
        // The table entry is cleared before the mapper is destroyed, so the table never points at
        // a dead object. m_Mapper stays null in tests that need no blit shader.
        SetManagerPtrInTable(kManagerScriptMapper, nullptr);
        if (m_Mapper != nullptr)
            DestroyObjectUnchecked(m_Mapper);
        ClearBlitMaterial();
    }

    // The component is an unchecked index, 0 to 2. The opaque flag sends the entry to the opaque
    // list instead of the final one, and toLDR marks the filter from which an HDR chain goes on in
    // LDR.
    void Add(int component, bool opaque = false, bool toLDR = false)
    {
        ImageFilterEntry entry;
        entry.behaviour = Components()[size_t(component)];
        entry.invoke = &RecordFilter;
        entry.opaque = opaque ? 1 : 0;
        entry.transformsToLDR = toLDR ? 1 : 0;
        m_Filters.Add(entry);
    }
    // Textures taken from the pool and not yet given back; a prepared chain holds two, a finished
    // one none.
    size_t Lent() { return GetRenderTextureTempPool()->GetLentOut().size(); }

    RecordingGfxDevice m_Device;
    ScopedCurrentGfxDevice m_Current{&m_Device};
    ScopedGraphicsCaps m_Caps;
    ScopedSurfaceRegistry m_Surfaces;
    ScopedCameraHooks m_Camera;
    GameObject* m_Object = nullptr;
    ImageFilters m_Filters;
    ScriptMapper* m_Mapper = nullptr;
};

TEST_F(ImageEffectChainTest, FiltersRunInComponentOrderEachReadingThePreviousOutput)
{
    // Enabled as C, A, B.
    Add(2);
    Add(0);
    Add(1);
    m_Filters.PrepareTemporaries(true, false, 1);
    RenderTexture* first = m_Filters.firstTexture;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(m_Filters.secondTexture, nullptr);
    EXPECT_EQ(first->GetWidth(), 64);
    EXPECT_EQ(first->GetHeight(), 32);
    EXPECT_EQ(first->GetDepthFormat(), 2);
    EXPECT_EQ(m_Filters.secondTexture->GetDepthFormat(), 0);
    EXPECT_STREQ(first->GetName(), "ImageEffects Temp");

    // The null target is where the last filter writes. With T for the texture that filter 0
    // writes, the three calls go from first to T, from T to first, and from first to null.
    RenderImageFilters(m_Filters, nullptr, true, false, false, false);
    ASSERT_EQ(Calls().size(), 3u);
    EXPECT_EQ(Calls()[0].component, 0);
    EXPECT_EQ(Calls()[1].component, 1);
    EXPECT_EQ(Calls()[2].component, 2);
    EXPECT_EQ(Calls()[0].source, first);
    EXPECT_NE(Calls()[0].destination, nullptr);
    EXPECT_EQ(Calls()[1].source, Calls()[0].destination);
    EXPECT_EQ(Calls()[2].source, Calls()[1].destination);
    // The old source is the next temporary: the chain ping-pongs.
    EXPECT_EQ(Calls()[1].destination, first);
    EXPECT_EQ(Calls()[2].destination, nullptr);
    EXPECT_FALSE(GetImageEffectState().inFilter);
    // After the final chain everything is back in the pool.
    EXPECT_EQ(m_Filters.firstTexture, nullptr);
    EXPECT_EQ(m_Filters.secondTexture, nullptr);
    EXPECT_EQ(Lent(), 0u);
}

TEST_F(ImageEffectChainTest, AnHDRChainTurnsLDRAtTheFirstFilterThatTransformsToIt)
{
    // Filter 0 reads the HDR texture and already writes LDR. Filter 1 reads that result and needs
    // another LDR texture to write, and filter 2 writes to the null target, so only the first two
    // destinations have a format to check.
    Add(0, false, true);
    Add(1);
    Add(2);
    m_Filters.PrepareTemporaries(true, true, 1);
    const int hdr = int(m_Device.GetDefaultHDRRenderTextureFormat());
    const int ldr = int(m_Device.GetDefaultRenderTextureFormat());
    // If the device gave the same format for both, the format checks below would pass without
    // proving anything.
    ASSERT_NE(hdr, ldr);
    EXPECT_EQ(m_Filters.firstTexture->GetColorFormat(), hdr);
    RenderImageFilters(m_Filters, nullptr, true, false, false, true);
    ASSERT_EQ(Calls().size(), 3u);
    EXPECT_EQ(Calls()[0].source->GetColorFormat(), hdr);
    for (int i : {0, 1})
    {
        ASSERT_NE(Calls()[size_t(i)].destination, nullptr) << i;
        EXPECT_EQ(Calls()[size_t(i)].destination->GetColorFormat(), ldr) << i;
    }
    // The HDR source was not taken up again by the LDR rest.
    EXPECT_NE(Calls()[1].destination, Calls()[0].source);
    EXPECT_EQ(Lent(), 0u);
}

TEST_F(ImageEffectChainTest, AnOpaqueChainWritesSlotTwoWhichTheEmptyFinalChainBlitsToTheTarget)
{
    TestShaders shaders;
    // The blit reads the pass count and passes of the form's first subshader.
    ActiveSubShaderPassForms forms;
    // Kept in the member, not in a local, because the fixture's destructor has to unhook and
    // destroy it even when an assertion ends the test early.
    m_Mapper = static_cast<ScriptMapper*>(CreateObjectOfClass(ScriptMapper::kClassID));
    m_Mapper->AddShader(shaders.Make("Copy", {{0, "copy"}}), EngineString("Hidden/BlitCopy"));
    SetManagerPtrInTable(kManagerScriptMapper, m_Mapper);

    Add(0, true);
    m_Filters.PrepareTemporaries(true, false, 1);
    RenderTexture* second = m_Filters.secondTexture;
    // The fourth argument picks the list: true runs the single opaque filter here, and false in
    // the later call runs the final list, which is empty.
    RenderImageFilters(m_Filters, nullptr, true, true, false, false);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].source, m_Filters.firstTexture);
    EXPECT_EQ(Calls()[0].destination, second);
    EXPECT_EQ(m_Filters.resultTexture, nullptr) << "the opaque chain's target: null, the back buffer";
    EXPECT_EQ(Lent(), 2u) << "the slots stay for the final chain";

    const size_t draws = m_Device.Draws().size();
    CurrentLog().clear();
    // No filter is left to carry the picture to the target, so the run makes one blit itself. The
    // filter call count stays at 1, one pass is applied, one draw is added, and both slots go
    // back.
    RenderImageFilters(m_Filters, nullptr, true, false, false, false);
    EXPECT_EQ(Calls().size(), 1u);
    EXPECT_EQ(CurrentLog(), (Log{"apply copy"}));
    EXPECT_EQ(m_Device.Draws().size(), draws + 1);
    EXPECT_EQ(Lent(), 0u);
}

TEST_F(ImageEffectChainTest, WithoutRenderTexturesOfAnySizeFiltersAreSkippedAndThatIsReportedOnce)
{
    Add(0);
    // At zero, PrepareTemporaries leaves firstTexture null, and the run that follows calls no
    // filter.
    m_Caps->npotRenderTextureSupport = 0;
    // Each round has its own capture, so a message from round 0 can't satisfy round 1. The text
    // must appear in round 0 and be absent in round 1.
    for (int pass = 0; pass < 2; ++pass)
    {
        ReportCapture reports;
        m_Filters.PrepareTemporaries(true, false, 1);
        RenderImageFilters(m_Filters, nullptr, true, false, false, false);
        EXPECT_EQ(reports.Contains("can't use image filters (npot-RT are not supported or RT are disabled "
                                   "completely)"),
                  pass == 0)
            << pass;
        EXPECT_EQ(m_Filters.firstTexture, nullptr);
    }
    EXPECT_TRUE(Calls().empty());

    // A render whose final chain never ran leaves its slots for the next one
    // to return.
    m_Caps->npotRenderTextureSupport = 2;
    m_Filters.PrepareTemporaries(true, false, 1);
    // This call has to return the pair taken by the call above before it takes its own. Otherwise
    // four textures would be lent out, not two.
    m_Filters.PrepareTemporaries(true, false, 1);
    EXPECT_EQ(Lent(), 2u);
}
} // namespace
