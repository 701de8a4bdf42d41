/*
 * Writes command buffers byte by byte, executes them on a device that records its calls, and
 * compares those calls, the log of applied passes and the captured reports with what is expected.
 * State that exists only while a buffer runs is observed through plug-in events: a registered
 * callback copies it into a global, which the test reads after Execute. The fixture sets up the
 * device, the temporary texture pool, a two-pass material and one empty buffer, and clears the
 * shared logs and the record of messages already given. Commands accumulate in that buffer, so a
 * test that executes several sequences clears the bytes in between.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GfxPluginEvents.h"
#include "runtime/graphics/image/TextureFormat.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/graphics/renderloop/RenderingCommandBuffer.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/graphics/texture/RenderTextureTempPool.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/tintforge/ParsedShader.h"
#include "tests/graphics/renderloop/RenderLoopTestSupport.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/gfx/RecordingGfxDevice.h"
#include "tests/support/gfx/RenderTextureTestSupport.h"

namespace RenderingCommandBufferTests
{
// Recorded command buffers executed on the recording device: how the bytes
// are walked and where they stop, pass selection, render-target resolution
// and what an execution puts back, temporaries, and plug-in events.
namespace
{
using namespace renderlooptests;

// Writes commands in the recorded format: each at the next multiple of 4.
class CommandWriter
{
public:
    // Keeps a reference to the buffer's own byte array and appends to it. The buffer must outlive
    // the writer, and a second writer on the same buffer continues where the first stopped.
    explicit CommandWriter(RenderingCommandBuffer& buffer) : m_Bytes(buffer.GetCommands()) {}

    // Appends the value's bytes as they lie in memory, with no padding. The width of T is the
    // width of the field, which is why callers spell out int16_t or uint32_t for plain constants.
    template <class T> CommandWriter& Put(T value)
    {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
        for (size_t i = 0; i < sizeof(T); ++i)
            m_Bytes.push_back(bytes[i]);
        return *this;
    }
    // Pads with zeros up to a multiple counted from the start of the array, not from a memory
    // address: at size 6 an alignment of 4 adds two bytes, at size 8 none.
    CommandWriter& Align(size_t alignment)
    {
        while (m_Bytes.size() % alignment != 0)
            m_Bytes.push_back(0);
        return *this;
    }
    // The padding goes before the type, so a record need not end on a multiple of 4 itself.
    CommandWriter& Type(uint32_t type) { return Align(4).Put(type); }
    // Adds 64 bytes, the 16 floats in the matrix's own storage order.
    CommandWriter& Matrix(const Matrix4x4f& matrix)
    {
        for (int i = 0; i < 16; ++i)
            Put(matrix.GetPtr()[i]);
        return *this;
    }
    // Twelve bytes that name a target in one of three ways: by instance ID with type 0, by a
    // temporary's name with ID 0 and type 0, or by a built-in type, in which case the ID is
    // ignored.
    CommandWriter& Target(int32_t texture, int32_t type, int32_t name)
    {
        return Put(texture).Put(type).Put(name);
    }

    CommandWriter& SetGlobalFloat(int32_t name, float value)
    {
        return Type(kRenderCmd_SetGlobalFloat).Put(name).Put(value);
    }
    // The record is 92 bytes: 4 for the type, 64 for the matrix and six fields of 4. The pass
    // takes 32 bits here but 16 in DrawMesh.
    CommandWriter& DrawProcedural(int32_t material, int32_t pass, uint32_t vertices = 3)
    {
        return Type(kRenderCmd_DrawProcedural)
            .Matrix(Matrix4x4f::identity)
            .Put(material)
            .Put(pass)
            .Put(uint32_t(0))
            .Put(int32_t(vertices))
            .Put(int32_t(1))
            .Put(uint32_t(0));
    }
    // blockSize only announces how many bytes of property block follow; none are appended here. A
    // caller that passes a size other than 0 has to write the block itself, or leave it out on
    // purpose to overrun the end.
    CommandWriter& DrawMesh(int32_t mesh, int32_t material, int16_t pass, uint32_t blockSize = 0)
    {
        return Type(kRenderCmd_DrawMesh)
            .Matrix(Matrix4x4f::identity)
            .Put(mesh)
            .Put(material)
            .Put(int16_t(0))
            .Put(pass)
            .Put(blockSize);
    }
    CommandWriter& SetRenderTarget(int32_t texture, int32_t type, int32_t name)
    {
        return Type(kRenderCmd_SetRenderTarget).Target(texture, type, name).Put(int32_t(0)).Put(int32_t(-1));
    }
    CommandWriter& Acquire(int32_t name, int32_t width, int32_t height)
    {
        return Type(kRenderCmd_AcquireTemporaryTexture)
            .Put(name)
            .Put(width)
            .Put(height)
            .Put(int32_t(0)) // format
            .Put(int32_t(0)) // depth bits
            .Put(int32_t(1)) // filter
            .Put(int32_t(1)) // anti-aliasing
            .Put(int32_t(0));
    }
    CommandWriter& Release(int32_t name) { return Type(kRenderCmd_ReleaseTemporaryTexture).Put(name); }
    // The address is aligned to 8 after the type. For a command at offset 0 the type ends at 4,
    // four zeros follow and the address starts at 8; for one at offset 12 the type ends at 16 and
    // no padding is needed.
    CommandWriter& PluginEvent(uint64_t callback, int32_t event)
    {
        return Type(kRenderCmd_IssuePluginEventCallback).Align(8).Put(callback).Put(event).Put(int32_t(0));
    }

private:
    dynamic_array<uint8_t>& m_Bytes;
};

// Callbacks are plain function pointers and carry no state, so they leave their events in this one
// list. The fixture empties it before each test.
std::vector<int>& PluginEvents()
{
    static std::vector<int> events;
    return events;
}
void RecordPluginEvent(int event)
{
    PluginEvents().push_back(event);
}
// The negated number shows which of the two callbacks ran: event 4 is noted as -4 here and as 4 by
// the other.
void OtherPluginEvent(int event)
{
    PluginEvents().push_back(-event);
}

// The render texture active while a buffer runs, as a plug-in event sees it.
RenderTexture* g_ActiveDuring = nullptr;
void RecordActiveTarget(int)
{
    g_ActiveDuring = RenderTexture::GetActive();
}

// The world matrix's translation as the device holds it during a buffer.
Vector3f g_WorldDuring;
void RecordWorldTranslation(int)
{
    // The translation lies in elements 12 to 14 because the matrix is stored column by column.
    const float* m = GetGfxDevice().GetWorldMatrix().GetPtr();
    g_WorldDuring = Vector3f(m[12], m[13], m[14]);
}

// A shadow map's sampling and filter modes as a buffer leaves them meanwhile.
RenderTexture* g_ShadowMap = nullptr;
// Starts at -1, which is neither of the modes expected, so a callback that never ran cannot pass
// for one that did.
int g_SamplingDuring = -1, g_FilterDuring = -1;
// Dereferences g_ShadowMap, so the test has to set it before the buffer runs.
void RecordShadowMapModes(int)
{
    g_SamplingDuring = g_ShadowMap->GetShadowSamplingMode();
    g_FilterDuring = g_ShadowMap->GetSettings().m_FilterMode;
}

// What a plug-in event sees of the global context while its buffer runs.
void RecordStencilFlag(int)
{
    // Reads the global context, not the fixture's m_Context. The flag is seen only if the buffer
    // is executed with the global one.
    PluginEvents().push_back(GetPassApplyContext().stencilAllowed);
}

// Goes through uintptr_t so that the address fills the 64-bit field on platforms with narrower
// pointers too.
uint64_t Address(GfxPluginRenderEventFunction function)
{
    return uint64_t(reinterpret_cast<uintptr_t>(function));
}

// Turns a property name into the integer ID that commands carry and the property sheet is searched
// by.
int32_t Name(const char* text)
{
    int32_t id = -1;
    FastPropertyName::Init(id, text);
    return id;
}

class CommandBufferTest : public ::testing::Test
{
protected:
    CommandBufferTest()
    {
        // Some messages are given once per text. Without this a message already given in an
        // earlier test would be missing here.
        ClearLogMessageOnceSet();
        EnableRenderTextures(m_Caps.Get());
        m_CameraHooks.Set(Rectf(0, 0, 64, 32), true);
        CreateRenderTextureTempPool();
        // Passes 0 and 1 show up in the log as "apply first" and "apply second". Index 2 is thus
        // the first invalid one.
        m_Material = m_Shaders.MakeMaterial(m_Shaders.Make("Two Passes", {{0, "first"}, {0, "second"}}));
        m_Buffer = RenderingCommandBuffer::Create("Test Buffer");
        PluginEvents().clear();
        CurrentLog().clear();
    }
    ~CommandBufferTest() override
    {
        // Some tests leave temporaries in the buffer, so it is released while the pool that lent
        // them still exists. The active target is cleared before the textures are deleted, since
        // it may be one of them.
        RenderingCommandBuffer::Release(m_Buffer);
        RenderTexture::SetActive(nullptr);
        DestroyRenderTextureTempPool();
        for (RenderTexture* texture : m_Textures)
            DeleteObjectLocked(texture);
        ClearLogMessageOnceSet();
    }

    // The fixture owns the texture and deletes it in its destructor; a test must not delete it
    // too. The size is set before OnLoaded.
    RenderTexture* NewTexture(int width, int height)
    {
        auto* texture = static_cast<RenderTexture*>(CreateObjectOfClass(RenderTexture::kClassID));
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->OnLoaded(4);
        m_Textures.push_back(texture);
        return texture;
    }
    CommandWriter Write() { return CommandWriter(*m_Buffer); }
    // Runs with the fixture's own context, whose property sheet HasFloat searches. A camera is
    // needed only for built-in target types.
    void Execute(const CommandBufferCamera* camera = nullptr)
    {
        RenderingCommandBuffer::Execute(*m_Buffer, m_Context, camera);
    }
    // False both when the name is not on the sheet and when its value differs. Exact comparison is
    // fine because the float travels as bytes, without arithmetic.
    bool HasFloat(int32_t name, float expected) const
    {
        float value = 0;
        uint32_t index = 0;
        return m_Context.globalProperties.FindFloat(name, value, index) && value == expected;
    }

    // Declared before m_Current, which points to it. Members are destroyed in reverse order, so
    // the device stops being current before it goes away.
    RecordingGfxDevice m_Device;
    ScopedCurrentGfxDevice m_Current{&m_Device};
    ScopedGraphicsCaps m_Caps;
    ScopedSurfaceRegistry m_Surfaces;
    ScopedCameraHooks m_CameraHooks;
    TestShaders m_Shaders;
    // Pass counts and passes come from the form's first subshader.
    ActiveSubShaderPassForms m_Forms;
    Material* m_Material = nullptr;
    RenderingCommandBuffer* m_Buffer = nullptr;
    PassApplyContext m_Context;
    std::vector<RenderTexture*> m_Textures;
};

TEST_F(CommandBufferTest, AnUnknownCommandStopsTheBufferNamingTheCommandBeforeIt)
{
    const int32_t first = Name("_CommandFirst"), second = Name("_CommandSecond");
    {
        // As the first command its predecessor is 16 itself.
        ReportCapture reports;
        // An unknown type does not tell how long its record is, so the start of the next command
        // cannot be found. The valid float command behind it must therefore have no effect.
        Write().Type(16).SetGlobalFloat(first, 1.0f);
        Execute();
        EXPECT_FALSE(HasFloat(first, 1.0f));
        ASSERT_EQ(reports.CountContaining("Unknown RenderingCommandBuffer command"), 1);
        const ReportCapture::Report report = reports.Reports()[0];
        EXPECT_EQ(report.message,
                  "Unknown RenderingCommandBuffer command: 16 (previous command: 16) in Test Buffer");
        EXPECT_EQ(report.mode, 256u);
    }
    {
        ReportCapture reports;
        m_Buffer->GetCommands().clear();
        m_Buffer->SetName("Later");
        // The first float is set, 99 stops the walk and the second float is never reached. The
        // report names command 10, the SetGlobalFloat just before, and uses the buffer's new name.
        Write().SetGlobalFloat(first, 2.0f).Type(99).SetGlobalFloat(second, 3.0f);
        Execute();
        // The second run meets the same command again, yet the count below stays at one.
        Execute();
        EXPECT_TRUE(HasFloat(first, 2.0f));
        EXPECT_FALSE(HasFloat(second, 3.0f));
        EXPECT_EQ(reports.CountContaining(
                      "Unknown RenderingCommandBuffer command: 99 (previous command: 10) in Later"),
                  1);
    }
}

TEST_F(CommandBufferTest, ACommandRunningPastTheEndStopsTheBufferAfterTheCommandsBeforeIt)
{
    const int32_t name = Name("_BeforeTheCut");
    struct Case
    {
        const char* what;
        void (*write)(CommandWriter& writer, int32_t material);
    };
    // Each row ends inside a command: in its fields, in its type with 2 of 4 bytes, in a property
    // block announced as 1000 bytes with 4 present, and in an 8-byte address with 4 present.
    const Case cases[] = {
        {"fields cut short",
         [](CommandWriter& w, int32_t material)
         {
             // Cut back to the type and a part of the matrix below.
             w.DrawProcedural(material, -1);
         }},
        {"half a type", [](CommandWriter& w, int32_t) { w.Put(uint16_t(2)); }},
        {"property block larger than the rest",
         [](CommandWriter& w, int32_t material) { w.DrawMesh(0, material, -1, 1000).Put(uint32_t(0)); }},
        {"plug-in address beyond the end", [](CommandWriter& w, int32_t)
         { w.Type(kRenderCmd_IssuePluginEventCallback).Align(8).Put(uint32_t(1)); }},
    };
    GetPluginRenderEventCallbacks().Register(&RecordPluginEvent);
    for (const Case& c : cases)
    {
        ReportCapture reports;
        // Both kinds of leftover would mislead the next row: a message already given would not
        // come again, and a float still on the sheet would look as if it had just been set.
        ClearLogMessageOnceSet();
        m_Context.globalProperties.Clear(false);
        m_Buffer->GetCommands().clear();
        CommandWriter writer = Write();
        writer.SetGlobalFloat(name, 5.0f);
        const size_t start = m_Buffer->GetCommands().size();
        c.write(writer, m_Material->GetInstanceID());
        // The float command takes 12 bytes, so the array is cut to 52. Of the 92-byte draw this
        // leaves the type and 36 bytes, nine of the matrix's sixteen floats.
        if (std::string(c.what) == "fields cut short")
            m_Buffer->GetCommands().resize_uninitialized(start + 40);
        m_Device.ClearCalls();
        Execute();
        // Commands ahead of the cut one keep their effect; the buffer is not checked as a whole
        // before it runs.
        EXPECT_TRUE(HasFloat(name, 5.0f)) << c.what;
        EXPECT_EQ(m_Device.CountCalls("DrawProcedural"), 0) << c.what;
        EXPECT_TRUE(CurrentLog().empty()) << c.what;
        EXPECT_TRUE(PluginEvents().empty()) << c.what;
        EXPECT_EQ(reports.CountContaining("runs past the end of Test Buffer"), 1) << c.what;
    }
    GetPluginRenderEventCallbacks().Unregister(&RecordPluginEvent);
}

TEST_F(CommandBufferTest, DrawsRunTheSelectedPassesAndReportAnInvalidPassOnce)
{
    const int32_t material = m_Material->GetInstanceID();
    struct Case
    {
        int32_t pass;
        Log applied;
        int draws;
    };
    // -1 selects the passes 0 and 1 in turn, with a draw for each. Other negative values are no
    // such wildcard: -2 is reported just like 2, the first index past the end.
    const Case cases[] = {
        {-1, {"apply first", "apply second"}, 2},
        {1, {"apply second"}, 1},
        {2, {}, 0},
        {-2, {}, 0},
    };
    for (const Case& c : cases)
    {
        ReportCapture reports;
        m_Buffer->GetCommands().clear();
        Write().DrawProcedural(material, c.pass, 6);
        CurrentLog().clear();
        m_Device.ClearCalls();
        Execute();
        EXPECT_EQ(CurrentLog(), c.applied) << c.pass;
        EXPECT_EQ(m_Device.CountCalls("DrawProcedural"), c.draws) << c.pass;
        if (c.draws > 0)
        {
            EXPECT_EQ(m_Device.LastArguments("DrawProcedural"), "topology=0 vertices=6 instances=1");
        }
        // The index is part of the text, so the reports for 2 and -2 do not suppress each other
        // although the record of given messages is not cleared between rows.
        EXPECT_EQ(reports.CountContaining("RenderingCommandBuffer: invalid pass index " +
                                          std::to_string(c.pass) + " in DrawProcedural"),
                  c.draws == 0 ? 1 : 0)
            << c.pass;
    }

    // However often the buffer runs, the message comes once.
    Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID));
    ReportCapture reports;
    m_Buffer->GetCommands().clear();
    Write().DrawMesh(mesh->GetInstanceID(), material, 3);
    CurrentLog().clear();
    Execute();
    Execute();
    EXPECT_TRUE(CurrentLog().empty());
    EXPECT_EQ(reports.CountContaining("RenderingCommandBuffer: invalid pass index 3 in DrawMesh"), 1);
    // A missing material or mesh draws nothing, silently.
    m_Buffer->GetCommands().clear();
    // The first draw has material 0, the second mesh 0. Neither counts as an error, unlike a bad
    // pass index.
    Write().DrawMesh(mesh->GetInstanceID(), 0, -1).DrawMesh(0, material, -1);
    reports.Clear();
    Execute();
    EXPECT_TRUE(CurrentLog().empty());
    EXPECT_EQ(reports.Count(), 0u);
    DeleteObjectLocked(mesh);
}

TEST_F(CommandBufferTest, DrawRendererTakesTheRenderersFreshTransformAndItsPasses)
{
    GameObject* object = CreateGameObject("drawn", "Transform", "MeshRenderer", nullptr);
    ASSERT_NE(object, nullptr);
    MeshRenderer* renderer = object->QueryComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    // Nothing here updates the renderer after the move, so the draw has to fetch the new position
    // from the transform by itself.
    object->QueryComponent<Transform>()->SetLocalPosition(Vector3f(3, 4, 5));
    GetPluginRenderEventCallbacks().Register(&RecordWorldTranslation);
    struct Case
    {
        int16_t pass;
        Log applied;
        bool reported;
    };
    const Case cases[] = {
        {-1, {"apply first", "apply second"}, false},
        {0, {"apply first"}, false},
        {2, {}, true},
    };
    for (const Case& c : cases)
    {
        ReportCapture reports;
        m_Buffer->GetCommands().clear();
        // The event follows the draw in the same buffer, so it sees the world matrix the draw has
        // left on the device.
        Write()
            .Type(kRenderCmd_DrawRenderer)
            .Put(renderer->GetInstanceID())
            .Put(m_Material->GetInstanceID())
            .Put(int16_t(0))
            .Put(c.pass)
            .PluginEvent(Address(&RecordWorldTranslation), 0);
        // Without the reset the position seen in the previous row would satisfy the checks below.
        g_WorldDuring = Vector3f(0, 0, 0);
        CurrentLog().clear();
        Execute();
        EXPECT_EQ(CurrentLog(), c.applied) << c.pass;
        // Expected for the invalid pass 2 as well: the world matrix is set even when no pass is
        // drawn.
        EXPECT_EQ(g_WorldDuring.x, 3.0f) << c.pass;
        EXPECT_EQ(g_WorldDuring.z, 5.0f) << c.pass;
        EXPECT_EQ(reports.CountContaining("RenderingCommandBuffer: invalid pass index 2 in DrawRenderer"),
                  c.reported ? 1 : 0)
            << c.pass;
    }
    GetPluginRenderEventCallbacks().Unregister(&RecordWorldTranslation);
    DestroyGameObjectHierarchy(*object);
}

TEST_F(CommandBufferTest, AShadowMapsSamplingIsSetForTheBufferAndPutBackAfterwards)
{
    // The device filters depth formats, so the map keeps a bilinear filter.
    m_Caps->canFilterHalfRenderTextures = true;
    RenderTexture* shadowMap = NewTexture(16, 16);
    shadowMap->SetColorFormat(kRTFormatShadowMap);
    shadowMap->SetFilterMode(1);
    RenderTexture* colour = NewTexture(16, 16);
    // Noted beforehand because the command aimed at this texture must change nothing.
    const int colourSampling = colour->GetShadowSamplingMode();
    g_ShadowMap = shadowMap;
    GetPluginRenderEventCallbacks().Register(&RecordShadowMapModes);
    // The colour texture comes first, so its command must also not keep the next one from working.
    // The event goes last to see the modes after both.
    Write()
        .Type(kRenderCmd_SetShadowmapSampling)
        .Target(colour->GetInstanceID(), 0, -1)
        .Put(int32_t(1))
        .Type(kRenderCmd_SetShadowmapSampling)
        .Target(shadowMap->GetInstanceID(), 0, -1)
        .Put(int32_t(1))
        .PluginEvent(Address(&RecordShadowMapModes), 0);
    Execute();
    GetPluginRenderEventCallbacks().Unregister(&RecordShadowMapModes);
    // Mode 1 samples the map point-filtered while the buffer runs.
    EXPECT_EQ(g_SamplingDuring, 1);
    EXPECT_EQ(g_FilterDuring, 0);
    // Both modes must return to what they were, 0 for sampling and 1 for the filter, although the
    // buffer itself holds no command that resets them.
    EXPECT_EQ(shadowMap->GetShadowSamplingMode(), 0);
    EXPECT_EQ(shadowMap->GetSettings().m_FilterMode, 1);
    // A texture of another format is left alone.
    EXPECT_EQ(colour->GetShadowSamplingMode(), colourSampling);
    // The fixture deletes the texture after the test, so the global must not keep pointing to it.
    g_ShadowMap = nullptr;
}

TEST_F(CommandBufferTest, ReleasingATemporaryMovesTheLastEntryIntoItsPlaceAndReturnsItsTexture)
{
    Write().Acquire(3, 16, 16).Acquire(5, 32, 32).Acquire(7, 48, 48);
    Execute();
    // A reference to the buffer's own list, so the checks after the second Execute see the changed
    // entries without fetching it again. The temporaries stay held between the two runs.
    const dynamic_array<RenderingCommandBuffer::Temporary>& held = m_Buffer->GetTemporaries();
    ASSERT_EQ(held.size(), 3u);
    RenderTexture* a = held[0].texture;
    RenderTexture* b = held[1].texture;
    RenderTexture* c = held[2].texture;
    ASSERT_TRUE(a != nullptr && b != nullptr && c != nullptr);
    EXPECT_EQ(b->GetWidth(), 32);

    m_Buffer->GetCommands().clear();
    // The list 3, 5, 7 becomes 3, 7: the entry for 7 moves from index 2 to index 1. Name 11 was
    // never acquired, and its release changes nothing.
    Write().Release(5).Release(11);
    Execute();
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[0].nameID, 3);
    EXPECT_EQ(held[0].texture, a);
    EXPECT_EQ(held[1].nameID, 7);
    EXPECT_EQ(held[1].texture, c);
    RenderTextureTempPool& pool = *GetRenderTextureTempPool();
    // Of three textures lent, two are still out. The third goes to the free list for reuse and is
    // not destroyed, so reading its instance ID is still valid.
    EXPECT_EQ(pool.GetLentOut().size(), 2u);
    ASSERT_EQ(pool.GetFreeList().size(), 1u);
    EXPECT_EQ(pool.GetFreeList().front().textureInstanceID, b->GetInstanceID());

    RenderingCommandBuffer::ReleaseTemporaries(*m_Buffer);
    EXPECT_EQ(held.size(), 0u);
    EXPECT_EQ(pool.GetLentOut().size(), 0u);
}

TEST_F(CommandBufferTest, TemporariesAndGlobalValuesGoToThePassContextSheet)
{
    const int32_t temporary = Name("_CommandTemporary"), global = Name("_CommandGlobal");
    // Acquiring alone puts the texture on the sheet under the temporary's name. The next command
    // finds it by that name, as its instance ID is 0, and the vector then shares the name with the
    // texture without replacing it.
    Write()
        .Acquire(temporary, 20, 10)
        .Type(kRenderCmd_SetGlobalTexture)
        .Put(global)
        .Target(0, 0, temporary)
        .Type(kRenderCmd_SetGlobalVector)
        .Put(global)
        .Put(1.0f)
        .Put(2.0f)
        .Put(3.0f)
        .Put(4.0f);
    Execute();
    ASSERT_EQ(m_Buffer->GetTemporaries().size(), 1u);
    RenderTexture* texture = m_Buffer->GetTemporaries()[0].texture;
    TextureID id;
    int32_t dimension = 0;
    uint32_t index = 0;
    ASSERT_TRUE(m_Context.globalProperties.FindTexture(temporary, id, dimension, index));
    EXPECT_EQ(id, texture->GetTextureID());
    ASSERT_TRUE(m_Context.globalProperties.FindTexture(global, id, dimension, index));
    EXPECT_EQ(id, texture->GetTextureID());
    Vector4f vector;
    ASSERT_TRUE(m_Context.globalProperties.FindVector(global, vector, index));
    EXPECT_EQ(vector.w, 4.0f);
}

TEST_F(CommandBufferTest, SetRenderTargetsReportsEveryEntryThatDoesNotResolveAndBindsNothing)
{
    RenderTexture* second = NewTexture(16, 16);
    const int32_t missing = Name("_NotAcquired"), missingDepth = Name("_NoDepthEither");
    CommandWriter writer = Write();
    writer.Type(kRenderCmd_SetRenderTargets).Put(int32_t(2));
    // The record holds three arrays of eight entries whatever the count says, so the unused six
    // are written as zeros. Entry 0 names a temporary that was never acquired; entry 1 is a
    // texture given by ID.
    const int32_t textures[8] = {0, second->GetInstanceID()};
    const int32_t types[8] = {0, 0};
    const int32_t names[8] = {missing, -1};
    for (int32_t value : textures)
        writer.Put(value);
    for (int32_t value : types)
        writer.Put(value);
    for (int32_t value : names)
        writer.Put(value);
    // The depth target follows the arrays and is missing too. Its report shows that resolving goes
    // on after the first failure.
    writer.Target(0, 0, missingDepth).Put(int32_t(0)).Put(int32_t(-1));
    ReportCapture reports;
    m_Device.ClearCalls();
    Execute();
    EXPECT_EQ(reports.CountContaining("CommandBuffer: temporary render texture _NotAcquired not found while "
                                      "executing Test Buffer (SetRenderTarget color buffer)"),
              1);
    EXPECT_EQ(
        reports.CountContaining("CommandBuffer: temporary render texture _NoDepthEither not found while "
                                "executing Test Buffer (SetRenderTarget depth buffer)"),
        1);
    for (const ReportCapture::Report& report : reports.Reports())
        EXPECT_EQ(report.mode, 512u) << report.message;
    // One missing entry is enough to drop the whole binding; the target that did resolve is not
    // bound alone.
    EXPECT_EQ(m_Device.CountCalls("SetRenderTargets"), 0);
    // The second entry resolved and was made ready for binding all the same.
    EXPECT_NE(second->GetColorSurface(), nullptr);
}

TEST_F(CommandBufferTest, TheTargetsAndMatricesFromBeforeAreBoundAgainAfterwards)
{
    RenderTexture* before = NewTexture(32, 32);
    RenderTexture* during = NewTexture(16, 16);
    ASSERT_TRUE(RenderTexture::SetActive(before));
    // Nine different numbers, so that a matrix restored into the wrong place would be noticed.
    Matrix4x4f world = Matrix4x4f::identity, view = Matrix4x4f::identity, projection = Matrix4x4f::identity;
    world.SetTranslate(Vector3f(1, 2, 3));
    view.SetTranslate(Vector3f(4, 5, 6));
    projection.SetTranslate(Vector3f(7, 8, 9));
    // Setting the view resets the world matrix: the world goes last.
    m_Device.SetViewMatrix(view);
    m_Device.SetProjectionMatrix(projection);
    m_Device.SetWorldMatrix(world);

    // The draw carries an identity world matrix and so overwrites the one set above, which gives
    // the execution something to put back.
    Write().SetRenderTarget(during->GetInstanceID(), 0, -1).DrawProcedural(m_Material->GetInstanceID(), 0);
    m_Device.ClearCalls();
    Execute();
    // One call binds the buffer's target, the other binds the earlier one again.
    EXPECT_EQ(m_Device.CountCalls("SetRenderTargets"), 2);
    EXPECT_EQ(m_Device.CountCalls("DrawProcedural"), 1);
    EXPECT_EQ(RenderTexture::GetActive(), before);
    EXPECT_EQ(m_Device.GetRenderTargetSetup().color[0], before->GetColorSurface());
    EXPECT_EQ(0, std::memcmp(m_Device.GetWorldMatrix().GetPtr(), world.GetPtr(), sizeof(float) * 16));
    EXPECT_EQ(0, std::memcmp(m_Device.GetViewMatrix().GetPtr(), view.GetPtr(), sizeof(float) * 16));
    EXPECT_EQ(0,
              std::memcmp(m_Device.GetProjectionMatrix().GetPtr(), projection.GetPtr(), sizeof(float) * 16));

    // A buffer that binds nothing leaves the targets alone.
    m_Buffer->GetCommands().clear();
    Write().SetGlobalFloat(Name("_Untargeted"), 1.0f);
    m_Device.ClearCalls();
    Execute();
    EXPECT_EQ(m_Device.CountCalls("SetRenderTargets"), 0);
}

TEST_F(CommandBufferTest, BuiltinTargetsComeFromTheRenderingCamera)
{
    RenderTexture* current = NewTexture(16, 16);
    RenderTexture* slot = NewTexture(24, 24);
    TestCamera loopCamera;
    RenderLoop* loop = RenderLoop::Create(loopCamera);
    // Type 2 resolves to the second member, the camera's current target; type 5 is looked up in
    // the render loop's slot of that number.
    const CommandBufferCamera camera{loop, current};
    struct Case
    {
        int32_t type;
        RenderTexture* slotTexture;
        RenderTexture* bound; // null: nothing bound
        bool reported;
    };
    // The middle row leaves slot 5 empty: the type is known but has no texture, which is reported
    // and binds nothing.
    const Case cases[] = {
        {2, nullptr, current, false},
        {5, nullptr, nullptr, true},
        {5, slot, slot, false},
    };
    GetPluginRenderEventCallbacks().Register(&RecordActiveTarget);
    for (const Case& c : cases)
    {
        ReportCapture reports;
        ClearLogMessageOnceSet();
        // Fills or empties the slot before each run, so the rows do not depend on each other.
        RenderLoop::SetTemporary(*loop, 5, c.slotTexture);
        RenderTexture::SetActive(nullptr);
        m_Buffer->GetCommands().clear();
        // A built-in type names the target, whatever the instance ID says.
        Write()
            .SetRenderTarget(slot->GetInstanceID(), c.type, -1)
            .PluginEvent(Address(&RecordActiveTarget), 0);
        g_ActiveDuring = nullptr;
        m_Device.ClearCalls();
        Execute(&camera);
        EXPECT_EQ(g_ActiveDuring, c.bound) << c.type;
        // A successful binding costs two calls, one to bind and one to put the earlier target
        // back. If nothing was bound there is nothing to put back either.
        EXPECT_EQ(m_Device.CountCalls("SetRenderTargets"), c.bound != nullptr ? 2 : 0) << c.type;
        EXPECT_EQ(
            reports.CountContaining("CommandBuffer: built-in render texture type 5 not found while executing "
                                    "Test Buffer (SetRenderTarget)"),
            c.reported ? 1 : 0)
            << c.type;
    }
    GetPluginRenderEventCallbacks().Unregister(&RecordActiveTarget);
    // The slot texture belongs to the fixture, so the loop lets go of it before it is destroyed.
    RenderLoop::SetTemporary(*loop, 5, nullptr);
    RenderLoop::Destroy(loop);
}

TEST_F(CommandBufferTest, PluginEventsCallOnlyRegisteredCallbacks)
{
    GetPluginRenderEventCallbacks().Register(&RecordPluginEvent);
    GetPluginRenderEventCallbacks().Register(&OtherPluginEvent);
    // The middle address belongs to no registered callback. It is reported and skipped, and the
    // walk goes on: events 4 and 6 arrive as -4 and 6, in the order written.
    Write()
        .PluginEvent(Address(&OtherPluginEvent), 4)
        .PluginEvent(0xDEADBEEF, 5)
        .PluginEvent(Address(&RecordPluginEvent), 6);
    ReportCapture reports;
    Execute();
    EXPECT_EQ(PluginEvents(), (std::vector<int>{-4, 6}));
    EXPECT_EQ(reports.CountContaining(
                  "plug-in event callback 0xdeadbeef is not a registered callback in Test Buffer"),
              1);
    GetPluginRenderEventCallbacks().Unregister(&OtherPluginEvent);

    // An unregistered function is not called even when its address is right.
    PluginEvents().clear();
    m_Buffer->GetCommands().clear();
    Write().PluginEvent(Address(&OtherPluginEvent), 7);
    Execute();
    EXPECT_TRUE(PluginEvents().empty());
    GetPluginRenderEventCallbacks().Unregister(&RecordPluginEvent);
}

TEST_F(CommandBufferTest, ThePassContextsStencilFlagIsOnWhileTheBufferRunsAndRestoredAfter)
{
    // This context is shared by the whole process, so the test keeps the old flag and writes it
    // back at the end.
    PassApplyContext& context = GetPassApplyContext();
    const uint8_t saved = context.stencilAllowed;
    // Off before the run, so a 1 seen by the callback can only come from the execution.
    context.stencilAllowed = 0;
    GetPluginRenderEventCallbacks().Register(&RecordStencilFlag);
    Write().PluginEvent(Address(&RecordStencilFlag), 0);
    // Bypasses the fixture's Execute, which would pass m_Context, while the callback looks at the
    // global context.
    RenderingCommandBuffer::Execute(*m_Buffer, context, nullptr);
    GetPluginRenderEventCallbacks().Unregister(&RecordStencilFlag);
    EXPECT_EQ(PluginEvents(), (std::vector<int>{1}));
    EXPECT_EQ(context.stencilAllowed, 0);
    context.stencilAllowed = saved;
}

TEST_F(CommandBufferTest, EventListsRunTheirBuffersInOrderAndHoldOneReferenceEach)
{
    // With 23 events the valid indices are 0 to 22, so adding at 23 is refused.
    CameraEventCommandBuffers lists(23);
    RenderingCommandBuffer* other = RenderingCommandBuffer::Create("Other");
    CommandWriter(*other).PluginEvent(Address(&RecordPluginEvent), 2);
    Write().PluginEvent(Address(&RecordPluginEvent), 1).Acquire(9, 8, 8);
    EXPECT_TRUE(lists.Add(4, m_Buffer));
    EXPECT_TRUE(lists.Add(4, other));
    EXPECT_TRUE(lists.Add(5, m_Buffer));
    EXPECT_FALSE(lists.Add(23, m_Buffer));
    // One reference from Create and one for each of the two lists that took the buffer. The
    // refused Add took none.
    EXPECT_EQ(m_Buffer->GetRefCount(), 3);
    GetPluginRenderEventCallbacks().Register(&RecordPluginEvent);
    // Event 4 runs its two buffers in the order they were added. Event 6 has no buffers and -1 is
    // out of range; both do nothing.
    lists.Execute(4, m_Context, nullptr);
    lists.Execute(6, m_Context, nullptr);
    lists.Execute(-1, m_Context, nullptr);
    GetPluginRenderEventCallbacks().Unregister(&RecordPluginEvent);
    EXPECT_EQ(PluginEvents(), (std::vector<int>{1, 2}));
    // The texture acquired during the run outlives it and stays with the buffer until the lists
    // release their temporaries.
    EXPECT_EQ(m_Buffer->GetTemporaries().size(), 1u);
    lists.ReleaseTemporaries();
    EXPECT_EQ(m_Buffer->GetTemporaries().size(), 0u);
    // Gives back the references of both lists, 3 - 2 = 1. The one left is the fixture's, and the
    // other buffer keeps the one from its Create, which the test releases itself.
    lists.RemoveAll();
    EXPECT_EQ(lists.GetCount(4), 0);
    EXPECT_EQ(m_Buffer->GetRefCount(), 1);
    RenderingCommandBuffer::Release(other);
}
} // namespace
} // namespace RenderingCommandBufferTests
