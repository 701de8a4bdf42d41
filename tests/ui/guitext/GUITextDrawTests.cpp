// A style drawn with a background and a text on the recording device, with
// the built-in resources the data builder writes: the GUI clip shaders and
// the built-in font.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GpuProgram.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/graphics/texture/TextureSettings.h"
#include "runtime/imgui/GUIClipState.h"
#include "runtime/imgui/GUIContent.h"
#include "runtime/imgui/GUIMaterials.h"
#include "runtime/imgui/GUIState.h"
#include "runtime/imgui/GUIStyleDrawing.h"
#include "runtime/persistence/persistentmanager/BuiltinResourceManager.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/scripting/GUIStyle.h"
#include "runtime/shaders/Material.h"
#include "runtime/text/Font.h"
#include "runtime/text/TextRenderingModule.h"
#include "tests/support/LoadedObjects.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/gfx/RecordingGfxDevice.h"
#include "tests/ui/text/TextTestSupport.h"
#include "tools/databuilder/SampleDataBuilder.h"

namespace
{
// Slot of the builtin matrix the test reads back after the draw. It has to name the slot the GUI
// draw writes, or the comparison below looks at some other matrix.
constexpr int kGUIClipTextureMatrix = 13;

// Programs for the recording device, which compiles no GLSL: they take no
// values and make the shaders supported.
class RecordedProgram : public GpuProgram
{
public:
    // The stage is set by hand because nothing is compiled or linked here that would set it.
    RecordedProgram() { m_Stage = kStageLinked; }
    const uint8_t* ApplyValues(const GpuProgramParameters&, const uint8_t* buffer, const uint8_t*) override
    {
        // Returning the buffer pointer unmoved tells the caller that no parameter bytes were
        // consumed.
        return buffer;
    }
};
// Owns each program made during a test. The maker hands out raw pointers, so the list may be
// cleared only after the shaders that hold them are gone.
std::vector<std::unique_ptr<GpuProgram>> g_Programs;
GpuProgram* MakeRecordedProgram(int32_t, const uint8_t*, size_t, GpuProgramCreateOutput&)
{
    // Growing the vector moves the unique_ptrs and not the programs, so pointers returned earlier
    // stay valid.
    return g_Programs.emplace_back(std::make_unique<RecordedProgram>()).get();
}
class RecordedProgramMaker final : public IGpuProgramMaker
{
public:
    GpuProgram* MakeProgram(int32_t type, const uint8_t* blob, size_t blobSize,
                            GpuProgramCreateOutput& output) override
    {
        return MakeRecordedProgram(type, blob, blobSize, output);
    }
};
RecordedProgramMaker g_RecordedProgramMaker;

// The resource files are built once for the suite, while the device, the managers and the GUI
// states are made anew for each test. SetUp and TearDown depend on their order: resources need the
// path remap and the program maker, and objects must go before the device they were made on.
class GUITextDraw : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Data = std::make_unique<TemporaryFolder>();
        std::string error;
        // The result is kept in a static because ASSERT_TRUE only leaves this function; SetUp
        // checks it again before using the folder.
        s_Built = BuildSampleData(s_Data->Path(), error);
        ASSERT_TRUE(s_Built) << error;
    }
    static void TearDownTestSuite() { s_Data.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_Built);
        // An OpenGL ES 3.0 device as far as the shaders can tell.
        GraphicsCapabilities& caps = m_Caps.Get();
        caps.npotSupport = 2;
        caps.maxTextureSize = 4096;
        caps.gles.glesLevel = 2;
        caps.gles.shaderPlatformTokenCount = 1;
        caps.gles.shaderPlatformTokens[0] = "gles3 ";
        m_Device = new RecordingGfxDevice();
        m_Current = new ScopedCurrentGfxDevice(m_Device);
        // Saved before the real device is replaced, so that TearDown can put it back.
        m_PreviousReal = GetRealGfxDevice();
        SetRealGfxDevice(m_Device);
        // Set before the built-in resources are initialised, so that their shaders get recorded
        // programs.
        SetGlslGpuProgramMaker(&g_RecordedProgramMaker);
        CreatePathNamePersistentManager();
        // Needs the manager from the line above and must come before InitializeBuiltinResources,
        // so that the library path leads into the temporary folder.
        GetPersistentManager().SetPathRemap("library/tavro default resources",
                                            (*s_Data / "tavro default resources").c_str());
        InitializeBuiltinResources();
        CreateTextRenderingModule();
        CreateGUIStates();
    }
    void TearDown() override
    {
        DestroyGUIStates();
        GetTextRendering()->FlushCache();
        ReleaseGUIMaterials();
        GetBuiltinResourceManager().UnloadAllResources();
        GetPersistentManager().IntegrateAllThreadedObjects();
        DeleteLoadedObjects();
        DestroyPersistentManager();
        SetGlslGpuProgramMaker(nullptr);
        // Comes after DeleteLoadedObjects, since loaded shaders may still point at these programs.
        g_Programs.clear();
        SetRealGfxDevice(m_PreviousReal);
        // The scope object was given the device, so it goes first.
        delete m_Current;
        delete m_Device;
    }
    RecordingGfxDevice& Device() { return *m_Device; }
    // The vertex count of each draw, in order.
    std::vector<std::string> DrawnVertexCounts() const
    {
        std::vector<std::string> counts;
        for (const RecordingGfxDevice::Call& call : m_Device->Calls())
            if (call.name == "DrawBuffers")
            {
                // Cuts the text from "vertices=" to the next space, so "vertices=36 ..." gives
                // "vertices=36". As the last word it runs to the end of the string. Each
                // DrawBuffers record must carry that word.
                const size_t at = call.arguments.find("vertices=");
                counts.push_back(call.arguments.substr(at, call.arguments.find(' ', at) - at));
            }
        return counts;
    }

    static std::unique_ptr<TemporaryFolder> s_Data;
    static bool s_Built;
    ScopedGraphicsCaps m_Caps;
    RecordingGfxDevice* m_Device = nullptr;
    ScopedCurrentGfxDevice* m_Current = nullptr;
    // Not owned, unlike the two pointers above, which TearDown deletes.
    GfxDevice* m_PreviousReal = nullptr;
    TestFrames m_Frames;
};
std::unique_ptr<TemporaryFolder> GUITextDraw::s_Data;
bool GUITextDraw::s_Built = false;
} // namespace

TEST_F(GUITextDraw, ARepaintDrawsTheNineSliceBackgroundThenTheTextThroughTheClipMaterials)
{
    ASSERT_NE(GetGUITextureMaterial(), nullptr);
    ASSERT_NE(GetGUITextMaterial(), nullptr);

    Texture2D* background = static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID));
    ASSERT_TRUE(background->InitTexture(4, 4, kTexFormatAlpha8, 0, 1, -1, 0));
    GUIStyle style;
    style.m_Normal.m_Background.m_InstanceID = background->GetInstanceID();
    style.m_Normal.m_TextColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
    // One texel on each side of the 4 x 4 texture leaves a 2 x 2 centre, which gives nine quads
    // and 9 x 4 = 36 vertices.
    style.m_Border = {1, 1, 1, 1};
    // Order is left, right, top, bottom: the 100 x 30 rect leaves 92 x 26 for the text.
    style.m_Padding = {4, 4, 2, 2};
    style.m_Alignment = 4;
    GUIContent content;
    content.text.assign({u'O', u'K'});
    GUIState& state = *GetGUIStateForDisplay(0);
    state.clipState.BeginOnGUI(state.GetCurrentEvent());
    // Taken between BeginOnGUI and the draw, as the expected clip matrix is computed from it
    // further down.
    const Rectf visible = state.clipState.GetVisibleRect();
    ASSERT_GT(visible.height, 0.0f);

    // Drops the calls made during set-up, so the counts cover this one draw.
    Device().ClearCalls();
    DrawGUIStyle(style, state, Rectf(10.0f, 10.0f, 100.0f, 30.0f), content, false, false, false, false);

    // The background's nine quads in one immediate draw, then the text's
    // two glyph quads from the built-in font's mesh, under a view moved to
    // the text's place and put back afterwards.
    EXPECT_EQ(DrawnVertexCounts(), (std::vector<std::string>{"vertices=36", "vertices=8"}));
    // The style names no font of its own, so this lookup yields the built-in one.
    auto* font = dynamic_object_cast<TextRenderingPrivate::Font>(GetGUIStyleFont(style));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(Device().CountCalls("SetViewMatrix"), 2);
    EXPECT_EQ(GetGUITextMaterial()->GetTexture(GetMainTexPropertyID()),
              InstanceIDToObject(font->GetTexture()));
    // The text was not clipped: the clip matrix is the visible rect's.
    const Matrix4x4f& clip = GetGfxDevice().GetBuiltinParamValues().GetMatrix(kGUIClipTextureMatrix);
    const Matrix4x4f expected = MakeGUIClipTextureMatrix(visible);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(clip[i], expected[i]) << i;

    // An empty text draws the background alone.
    Device().ClearCalls();
    // Only the text changes; style and rect stay, so the missing second draw is due to the empty
    // text alone.
    content.text.clear();
    DrawGUIStyle(style, state, Rectf(10.0f, 10.0f, 100.0f, 30.0f), content, false, false, false, false);
    EXPECT_EQ(DrawnVertexCounts(), (std::vector<std::string>{"vertices=36"}));
    state.clipState.EndOnGUI(state.GetCurrentEvent());
    // Created by the test and no part of the built-in resources, so it is deleted here, once
    // nothing draws with it.
    DeleteObjectLocked(background);
}
