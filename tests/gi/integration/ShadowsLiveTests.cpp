/*
 * Renders a small scene on a live GL device and reads back single pixels to check where a
 * directional light's shadow falls. The fixture builds the whole world in SetUp: device, settings,
 * managers, shaders, a cube, a plane, a camera and one light. The tests then change the shared
 * light, quality level or graphics settings, call Render, and sample the plane with PlaneAt. The
 * light list holds a node pointing at the fixture's own light record, so an edit to that record
 * takes effect at the next Render. TearDown undoes the setup, with the device going last.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BuiltinShaderSources.h"
#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/math/Quaternionf.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/gi/LightList.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/renderers/GraphicsSettings.h"
#include "runtime/graphics/renderers/MeshFilter.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/graphics/texture/RenderTextureTempPool.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/gfx/LiveDevice.h"
#include "tests/support/gfx/LiveScene.h"
#include "tests/support/gfx/StoredShaderFixture.h"

namespace ShadowsLiveTests
{

// A directional light's shadow on real OpenGL ES (Mesa llvmpipe through
// headless EGL): a cube above a plane throws its shadow beside itself (the
// light comes in at 45 degrees), and the plane's receiver shader reads black
// there and white elsewhere, from the shadow map itself and from the
// screen-space texture the map is collected into.
namespace
{
// Side of the square back buffer and test screen in pixels. The camera sees about 11.5 units
// across at the plane, so one pixel covers about 0.18 units there, and the sample points keep
// further than that from the shadow's edges.
constexpr int kSize = 64;

// Casters push their depth away by the light's bias.
const char* const kCasterProgram = R"(#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 tavro_LightShadowBias;
#ifdef VERTEX
in highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; gl_Position.z += tavro_LightShadowBias.x * gl_Position.w; }
#endif
#ifdef FRAGMENT
out mediump vec4 fragColor;
void main() { fragColor = vec4(0.0); }
#endif
)";

// A mid grey that neither the lit nor the shadowed plane shows: 0.5 * 255 = 127.5 is stored as
// 128, the value the last test expects at the cube.
const std::string kGreyProgram = SolidColorProgram("vec4(0.5, 0.5, 0.5, 1.0)");

// The GpuProgramIndex numbers count into the list of records handed to LoadStoredShader, so that
// list must keep this order: vertex and fragment of the caster pass, then vertex and fragment of
// the colour pass.
const char* const kCasterShader = R"(Shader "Tests/Caster" {
SubShader {
    Pass {
        Tags { "LightMode" = "ShadowCaster" }
        Cull Off
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 0 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 1 } }
    }
    Pass {
        Tags { "LightMode" = "ForwardBase" }
        Cull Off
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 2 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 3 } }
    }
}
})";

// The receiver: white without shadows; with them, the screen-space texture
// at the pixel, or the map's compare lookup at the shadow coordinate.
const std::string kLitProgram = SolidColorProgram("vec4(1.0)");

// The fragment's pixel position divided by the screen size gives the texture coordinate, so the
// result is right only while _ScreenParams matches the target being drawn. The red channel becomes
// the grey level that PlaneAt reads.
const char* const kScreenShadowProgram = R"(#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _ScreenParams;
uniform highp sampler2D _ShadowMapTexture;
#ifdef VERTEX
in highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
out mediump vec4 fragColor;
void main() { fragColor = vec4(vec3(texture(_ShadowMapTexture, gl_FragCoord.xy / _ScreenParams.xy).r), 1.0); }
#endif
)";

// The position goes to world space first and then to shadow space; the divide by w happens per
// fragment. The compare lookup gives 1 where lit and 0 where shadowed, and the mix turns 0 into
// _LightShadowData.x. The tests expect black there for a light at full strength.
const char* const kMapShadowProgram = R"(#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
uniform highp sampler2DShadow _ShadowMapTexture;
#ifdef VERTEX
in highp vec4 _glesVertex;
out highp vec4 shadowCoord;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; shadowCoord = _World2Shadow * (_Object2World * _glesVertex); }
#endif
#ifdef FRAGMENT
in highp vec4 shadowCoord;
out mediump vec4 fragColor;
void main() { fragColor = vec4(vec3(mix(_LightShadowData.x, 1.0, texture(_ShadowMapTexture, shadowCoord.xyz / shadowCoord.w))), 1.0); }
#endif
)";

// Three variants of the colour pass, told apart by keywords: none draws plain white,
// SHADOWS_SCREEN alone reads the collected texture, and both keywords together read the map
// directly. Each path has its own program, so a wrong keyword choice shows up in the sampled
// pixels. Indices 0 to 7 follow the order of the records in SetUp.
const char* const kReceiverShader = R"(Shader "Tests/Receiver" {
SubShader {
    Pass {
        Tags { "LightMode" = "ShadowCaster" }
        Cull Off
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 0 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 1 } }
    }
    Pass {
        Tags { "LightMode" = "ForwardBase" }
        Cull Off
        Program "vp" {
            SubProgram "gles3 " { GpuProgramIndex 2 }
            SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" } GpuProgramIndex 4 }
            SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" "SHADOWS_NATIVE" } GpuProgramIndex 6 }
        }
        Program "fp" {
            SubProgram "gles3 " { GpuProgramIndex 3 }
            SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" } GpuProgramIndex 5 }
            SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" "SHADOWS_NATIVE" } GpuProgramIndex 7 }
        }
    }
}
})";

// The same caster in a subshader tagged to cast no shadow: its caster pass is
// never drawn into the map.
const char* const kNoCasterShader = R"(Shader "Tests/NoCaster" {
SubShader {
    Tags { "ForceNoShadowCasting" = "True" }
    Pass {
        Tags { "LightMode" = "ShadowCaster" }
        Cull Off
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 0 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 1 } }
    }
    Pass {
        Tags { "LightMode" = "ForwardBase" }
        Cull Off
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 2 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 3 } }
    }
}
})";

// Packs one shader stage into the stored form that LoadStoredShader takes. The GLSL sources hold
// both stages behind VERTEX and FRAGMENT, so callers record the same text twice: once with vertex
// bindings, once with an empty binding list and, where the fragment samples one, the texture's
// name.
std::vector<uint8_t> Record(const char* code, const std::vector<std::pair<uint32_t, uint32_t>>& bindings,
                            const char* texture = nullptr, std::vector<std::string> keywords = {})
{
    CompiledSubProgram program;
    program.programType = 4; // OpenGL ES 3
    program.code = code;
    program.bindings = bindings;
    program.keywords = std::move(keywords);
    // A null texture leaves the resource list empty, as for vertex stages and for programs that
    // sample nothing. At most one texture can be recorded, at index 0.
    if (texture != nullptr)
    {
        CompiledSubProgram::Resource resource;
        resource.name = texture;
        resource.index = 0;
        resource.extra = CompiledSubProgram::TextureExtra(2, 0);
        program.resources.push_back(resource);
    }
    return WriteCompiledSubProgram(program);
}

const std::vector<std::pair<uint32_t, uint32_t>> kPosition = {{0, 0}};
// For the vertex stages of the two collect programs, which take more inputs than the test's own
// programs do.
const std::vector<std::pair<uint32_t, uint32_t>> kPositionUVNormal = {{0, 0}, {3, 4}, {1, 2}};

class ShadowsLive : public ::testing::Test
{
protected:
    // The order matters: the device comes before anything that creates GPU resources, and the
    // managers and shaders are in place before the objects that use them. A failed ASSERT here
    // ends SetUp and keeps the test body from running, but TearDown still runs.
    void SetUp() override
    {
        m_Live = std::make_unique<LiveDevice>(SquareBackBuffer(kSize), true);
        ASSERT_LIVE(*m_Live);
        m_Screen = std::make_unique<ScopedTestScreen>(kSize, kSize);
        m_Pool.emplace();
        // The memory the shadow maps' budget is a share of, as a 512 MB device has.
        m_SavedVideoMemory = GetGraphicsCapabilities().videoMemoryMB;
        GetGraphicsCapabilities().videoMemoryMB = 512.0f;
        // The quality level goes with the light's type: 1 with the hard light set below, 2 where a
        // test turns the light soft. The distance of 20 covers the visible plane, whose farthest
        // corner is about 12.9 units from the camera (10 down, 5.77 along each axis).
        m_Quality.Level().shadows = 1;
        m_Quality.Level().shadowDistance = 20.0f;
        m_Quality.Level().shadowCascades = 1;
        m_Quality.Level().shadowResolution = 3;

        m_Graphics = static_cast<GraphicsSettings*>(CreateObjectOfClass(GraphicsSettings::kClassID));
        m_Assets.push_back(m_Graphics);
        // The manager in the table is read before it is replaced, so that TearDown can put it
        // back; the same holds for the script mapper below.
        m_PreviousGraphics = GetManagerPtrFromTable(kManagerGraphicsSettings);
        SetManagerPtrInTable(kManagerGraphicsSettings, m_Graphics);

        m_Mapper = static_cast<ScriptMapper*>(CreateObjectOfClass(ScriptMapper::kClassID));
        m_Assets.push_back(m_Mapper);
        // Two vertex and fragment pairs: the plain collector first, then the soft one. Both
        // fragment stages sample the shadow map, so each names it as a resource.
        Shader* collector = LoadStoredShader(
            kCollectShadowsShaderSource, {Record(kCollectShadowsShaderProgram, kPositionUVNormal),
                                          Record(kCollectShadowsShaderProgram, {}, "_ShadowMapTexture"),
                                          Record(kCollectShadowsSoftShaderProgram, kPositionUVNormal),
                                          Record(kCollectShadowsSoftShaderProgram, {}, "_ShadowMapTexture")});
        ASSERT_TRUE(collector->IsSupported());
        m_Assets.push_back(collector);
        m_Mapper->AddShader(collector, EngineString("Hidden/Internal-PrePassCollectShadows"));
        m_PreviousMapper = GetManagerPtrFromTable(kManagerScriptMapper);
        SetManagerPtrInTable(kManagerScriptMapper, m_Mapper);

        Shader* caster = LoadStoredShader(
            kCasterShader, {Record(kCasterProgram, kPosition), Record(kCasterProgram, {}),
                            Record(kGreyProgram.c_str(), kPosition), Record(kGreyProgram.c_str(), {})});
        ASSERT_TRUE(caster->IsSupported());
        m_Assets.push_back(caster);
        // These lists repeat the keywords written in kReceiverShader for indices 4 to 7 and have
        // to change together with them.
        const std::vector<std::string> kScreen = {"SHADOWS_SCREEN"};
        const std::vector<std::string> kScreenNative = {"SHADOWS_SCREEN", "SHADOWS_NATIVE"};
        // Eight records for indices 0 to 7: caster pair, unshadowed pair, screen-space pair, map
        // pair. The caster pair is the one the cube uses, so both objects write their depth with
        // the same bias.
        Shader* receiver = LoadStoredShader(
            kReceiverShader, {Record(kCasterProgram, kPosition), Record(kCasterProgram, {}),
                              Record(kLitProgram.c_str(), kPosition), Record(kLitProgram.c_str(), {}),
                              Record(kScreenShadowProgram, kPosition, nullptr, kScreen),
                              Record(kScreenShadowProgram, {}, "_ShadowMapTexture", kScreen),
                              Record(kMapShadowProgram, kPosition, nullptr, kScreenNative),
                              Record(kMapShadowProgram, {}, "_ShadowMapTexture", kScreenNative)});
        ASSERT_TRUE(receiver->IsSupported());
        m_Assets.push_back(receiver);

        // The box sizes are half extents: the cube is one unit wide around y 2, and the plane
        // reaches from y -0.02 to 0, so its top lies exactly at height 0. At 10 units to each side
        // it fills the camera's view, which ends at about 5.77.
        m_Cube = AddObject("cube", NewLiveBox(Vector3f(0.5f, 0.5f, 0.5f)), caster, Vector3f(0, 2, 0));
        m_Plane = AddObject("plane", NewLiveBox(Vector3f(10, 0.01f, 10)), receiver, Vector3f(0, -0.01f, 0));

        // Looking straight down from 10 units: world +x is the picture's right.
        m_CameraObject = CreateGameObject("camera", "Transform", "Camera", nullptr);
        m_CameraObject->FindTransform()->SetPosition(Vector3f(0, 10, 0));
        const float half = 0.70710678f;
        // A quarter turn about the x axis: sine and cosine of 45 degrees are both 0.7071. World +z
        // becomes the picture's up direction, which PlaneAt relies on for its rows.
        m_CameraObject->FindTransform()->SetRotation(Quaternionf(half, 0, 0, half));
        m_Camera = m_CameraObject->QueryComponent<Camera>();
        m_Camera->SetClearFlags(Camera::kClearSolidColor);
        m_Camera->SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
        m_Camera->SetNear(0.3f);
        m_Camera->SetFar(30.0f);

        // Down and towards +x at 45 degrees, hard shadows at full strength.
        m_Light.type = kLightDirectional;
        m_Light.direction = Vector3f(half, -half, 0);
        // The three axes are unit length and at right angles, and the first is the cross product
        // of the second and third. A new light direction needs a new basis, and the inverse on the
        // next line has to be computed again after it.
        m_Light.localToWorld.SetPositionAndBasis(Vector3f(0, 0, 0), Vector3f(0, 0, -1),
                                                 Vector3f(half, half, 0), m_Light.direction);
        InvertMatrixAffine(m_Light.localToWorld, m_Light.worldToLocal);
        m_Light.shadowType = kShadowsHard;
        m_Light.shadowStrength = 1.0f;
        m_Light.instanceID = 1234;
        // The node keeps a pointer to m_Light and does not own it. Tests change the light by
        // writing to m_Light between renders, and the node must be unlinked before the fixture
        // goes away.
        m_Node.record = &m_Light;
        m_Node.instanceID = m_Light.instanceID;
        GetGlobalLightList()->Add(m_Node);
    }

    // Takes things down in dependency order: the light leaves the global list, the previous
    // managers return to the table before the test's own are destroyed, objects go before the
    // assets they use, and the pool and screen go before the device.
    void TearDown() override
    {
        RenderTexture::SetActive(nullptr);
        // SetUp may have stopped before the node was added, so the link is checked first.
        if (m_Node.IsLinked())
            GetGlobalLightList()->Remove(m_Node);
        SetManagerPtrInTable(kManagerScriptMapper, m_PreviousMapper);
        SetManagerPtrInTable(kManagerGraphicsSettings, m_PreviousGraphics);
        for (GameObject* object : m_Objects)
            DestroyGameObjectHierarchy(*object);
        // Backwards through the list, so that a material goes before the shader it was made from,
        // since shaders are pushed first.
        for (auto it = m_Assets.rbegin(); it != m_Assets.rend(); ++it)
            DestroyObjectUnchecked(*it);
        m_Pool.reset();
        GetGraphicsCapabilities().videoMemoryMB = m_SavedVideoMemory;
        m_Screen.reset();
        m_Live.reset();
    }

    // Puts the mesh, its new material and the object on the fixture's lists, so TearDown frees
    // them. The returned renderer belongs to the object and must not be destroyed by the caller.
    MeshRenderer* AddObject(const char* name, Mesh* mesh, Shader* shader, const Vector3f& position)
    {
        m_Assets.push_back(mesh);
        Material* material = Material::CreateMaterial(shader, 0);
        m_Assets.push_back(material);
        GameObject* object = NewMeshObject(name, mesh, position, *material);
        m_Objects.push_back(object);
        return object->QueryComponent<MeshRenderer>();
    }

    // The grey level of the plane at world (x, 0, z), seen from above.
    int PlaneAt(float x, float z)
    {
        // Half the width seen at a distance of 10 with a 60 degree field of view: 10 * tan(30) =
        // 5.77. It holds for points at height 0 only. World x 2.25 maps to 2.25 / 5.77 * 0.5 + 0.5
        // = 0.695, times 64 gives pixel 44; x -2 gives pixel 20.
        const float halfWidth = 10.0f * std::tan(30.0f * 3.14159265f / 180.0f);
        const int px = int((x / halfWidth * 0.5f + 0.5f) * kSize);
        const int py = int((z / halfWidth * 0.5f + 0.5f) * kSize);
        uint8_t pixel[4] = {};
        EXPECT_TRUE(m_Live->device->CaptureScreenshot(px, py, 1, 1, pixel));
        // The plane is drawn in greys, so red equals blue. The clear colour is pure blue, so a
        // sample that misses the plane fails here instead of passing for a shadow with red 0.
        EXPECT_EQ(pixel[0], pixel[2]) << "not the plane at " << x << ", " << z;
        return pixel[0];
    }

    // Draws one full frame, shadow passes included, then leaves no render texture active before
    // the pixels are read.
    void Render()
    {
        m_Camera->StandaloneRender(0, nullptr, nullptr);
        RenderTexture::SetActive(nullptr);
    }

    std::unique_ptr<LiveDevice> m_Live;
    std::unique_ptr<ScopedTestScreen> m_Screen;
    ScopedQualityLevel m_Quality;
    // Optional, so that the pool is made after the device in SetUp and dropped before it in
    // TearDown.
    std::optional<ScopedRenderTextureTempPool> m_Pool;
    float m_SavedVideoMemory = 0.0f;
    GraphicsSettings* m_Graphics = nullptr;
    Object* m_PreviousGraphics = nullptr;
    ScriptMapper* m_Mapper = nullptr;
    Object* m_PreviousMapper = nullptr;
    MeshRenderer* m_Cube = nullptr;
    MeshRenderer* m_Plane = nullptr;
    GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    LightRecord m_Light;
    LightNode m_Node;
    std::vector<GameObject*> m_Objects;
    std::vector<Object*> m_Assets;
};

// The callbacks are plain functions with no state of their own, so they log into this one list. It
// lives as long as the process, so a test clears it before each frame it wants to look at.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

void NoteCulled(const int32_t*, int32_t count, const int32_t*, int32_t)
{
    Calls().push_back("culled " + std::to_string(count));
}

// Includes the camera's name in the entry when there is one, which lets the test see that the
// casters are reported while the camera is still rendering.
void NoteMeshRenderers(BaseRenderer* const*, int32_t count, Camera* camera)
{
    Calls().push_back("meshes " + std::to_string(count) +
                      (camera != nullptr ? " by " + std::string(camera->GetName()) : ""));
}
} // namespace

namespace
{
// The light's casters reach the culling and per-type callbacks after the
// camera's visible renderers do, with the camera rendering.
TEST_F(ShadowsLive, TheShadowCastersReachTheCullingAndRendererTypeCallbacksAfterTheVisibleOnes)
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.cullingFinished.Register(&NoteCulled);
    callbacks.visibleRenderersByType[kRendererMesh].Register(&NoteMeshRenderers);
    Calls().clear();
    Render();
    // A copy, because the list is cleared for the second frame.
    const std::vector<std::string> shadowed = Calls();
    m_Light.shadowType = kShadowsNone;
    Calls().clear();
    Render();
    const std::vector<std::string> unshadowed = Calls();
    // The callbacks are global: they are removed before the checks, so later tests do not log into
    // the list.
    callbacks.cullingFinished.Unregister(&NoteCulled);
    callbacks.visibleRenderersByType[kRendererMesh].Unregister(&NoteMeshRenderers);

    // Both boxes are seen and both cast.
    EXPECT_EQ(shadowed,
              (std::vector<std::string>{"culled 2", "meshes 2 by camera", "culled 2", "meshes 2 by camera"}));
    // With shadows off the second pair of entries disappears, which shows that it came from the
    // light's casters and not from a repeated camera cull.
    EXPECT_EQ(unshadowed, (std::vector<std::string>{"culled 2", "meshes 2 by camera"}));
}
} // namespace

// The cube spans y 1.5 to 2.5, so its shadow falls on x 1.5 to 3.
TEST_F(ShadowsLive, TheCubesShadowIsBlackOnThePlaneAndTheRestWhiteFromTheMapAndFromScreenSpace)
{
    // False makes the receiver read the map itself, true the collected texture; the same three
    // points must agree for both.
    for (bool screenSpace : {false, true})
    {
        m_Graphics->GetShaderSettings().useScreenSpaceShadows = screenSpace;
        Render();
        // The light ray that reaches x 2.25 on the plane passes x 0.25 at height 2, inside the
        // cube. The point at x -2 lies on the side the light comes from, and z 2 is well past the
        // cube's depth of 0.5. The limits 8 and 247 allow the same rounding of 8 steps at either
        // end of 0 to 255.
        EXPECT_LE(PlaneAt(2.25f, 0.0f), 8) << "under the cube, screen space " << screenSpace;
        EXPECT_GE(PlaneAt(-2.0f, 0.0f), 247) << "beside the cube, screen space " << screenSpace;
        EXPECT_GE(PlaneAt(2.25f, 2.0f), 247) << "beside the shadow, screen space " << screenSpace;
    }

    // A soft light is collected through the 5 x 5 filter: the shadow stays
    // black inside and the plane white away from it. The plane stops casting:
    // this caster program leaves out the normal offset that keeps a wide
    // filter off a surface's own depth.
    m_Plane->m_CastShadows = 0;
    ASSERT_GE(GetGraphicsCapabilities().shaderLevel, 30) << "the filtered collector needs level 30";
    // Light type and quality level are raised together, and the collected texture is switched on
    // explicitly, because the filter is part of the collector's soft program.
    m_Light.shadowType = kShadowsSoft;
    m_Quality.Level().shadows = 2;
    m_Graphics->GetShaderSettings().useScreenSpaceShadows = true;
    Render();
    EXPECT_LE(PlaneAt(2.25f, 0.0f), 8) << "under the cube, soft";
    EXPECT_GE(PlaneAt(-2.0f, 0.0f), 247) << "beside the cube, soft";
    EXPECT_GE(PlaneAt(2.25f, 2.0f), 247) << "beside the shadow, soft";

    // A light without shadows leaves the whole plane lit.
    m_Light.shadowType = kShadowsNone;
    Render();
    EXPECT_GE(PlaneAt(2.25f, 0.0f), 247) << "no shadows";
}

// The cube keeps its caster pass, but its subshader says it casts no shadow:
// the plane under it stays lit, while the cube itself still shows. The cube
// is the only caster the light has, and a frame with its shadow comes first,
// so that nothing of that frame's shadow state may stay.
TEST_F(ShadowsLive, ASubshaderTaggedToCastNoShadowLeavesThePlaneLit)
{
    m_Plane->m_CastShadows = 0;
    m_Graphics->GetShaderSettings().useScreenSpaceShadows = true;
    m_Light.shadowType = kShadowsSoft;
    m_Quality.Level().shadows = 2;
    Render();
    // An ASSERT, since the checks below prove nothing unless this setup did throw a shadow on that
    // very point.
    ASSERT_LE(PlaneAt(2.25f, 0.0f), 8) << "the cube's own soft shadow";
    m_Light.shadowType = kShadowsHard;
    m_Quality.Level().shadows = 1;

    // The same four programs as the cube's first shader, so the subshader's tag is the only
    // difference between the two.
    Shader* noCaster = LoadStoredShader(
        kNoCasterShader, {Record(kCasterProgram, kPosition), Record(kCasterProgram, {}),
                          Record(kGreyProgram.c_str(), kPosition), Record(kGreyProgram.c_str(), {})});
    ASSERT_TRUE(noCaster->IsSupported());
    m_Assets.push_back(noCaster);
    Material* material = Material::CreateMaterial(noCaster, 0);
    m_Assets.push_back(material);
    m_Cube->SetMaterialAt(material->GetInstanceID(), 0);
    // Screen space comes first here, straight after the shadowed screen-space frame, so a
    // collected texture left from that frame would darken the plane.
    for (bool screenSpace : {true, false})
    {
        m_Graphics->GetShaderSettings().useScreenSpaceShadows = screenSpace;
        Render();
        EXPECT_GE(PlaneAt(2.25f, 0.0f), 247) << "where the shadow fell, screen space " << screenSpace;
        EXPECT_GE(PlaneAt(-2.0f, 0.0f), 247) << "beside the cube, screen space " << screenSpace;
        uint8_t cube[4] = {};
        // The cube stands at the world origin in x and z, so it covers the middle pixel. Its grey
        // shows that the tag removes the shadow and not the object.
        ASSERT_TRUE(m_Live->device->CaptureScreenshot(kSize / 2, kSize / 2, 1, 1, cube));
        EXPECT_EQ(cube[0], 128) << "the cube, screen space " << screenSpace;
    }
}

} // namespace ShadowsLiveTests
