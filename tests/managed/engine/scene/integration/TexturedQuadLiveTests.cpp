// The rendering classes end to end on real OpenGL ES (Mesa llvmpipe through
// headless EGL): a quad made through the mesh's list setters, textured with a
// 2x2 texture of four colours through a material, is drawn by the main camera
// and read back from the screen through a texture.
#include <gtest/gtest.h>

#include "managed/engine/rendering/Camera.h"
#include "managed/engine/rendering/Material.h"
#include "managed/engine/rendering/Mesh.h"
#include "managed/engine/rendering/MeshFilter.h"
#include "managed/engine/rendering/Renderer.h"
#include "managed/engine/rendering/Shader.h"
#include "managed/engine/rendering/Texture2D.h"
#include "platform/pravik/collections/List.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/camera/CameraRegistry.h"
#include "runtime/graphics/renderers/MeshFilter.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/graphics/renderers/Renderer.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "runtime/shaders/Shader.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/gfx/LiveDevice.h"
#include "tests/support/gfx/StoredShaderFixture.h"

namespace
{
using TavroEngine::Color32;
using TavroEngine::Vector2;
using TavroEngine::Vector3;
template <typename T> using ManagedList = System::Collections::Generic::List<T>;

// The screen, the device surface and the read-back texture share this size. Each texel of the 2x2
// texture therefore covers 16 by 16 pixels, and the sampled points at 8 and 24 lie in the middle
// of a texel, away from any edge.
constexpr int kSize = 32;

const char* const kTexturedShader = R"(Shader "Tests/Unlit Texture" {
Properties { _MainTex ("Texture", 2D) = "white" {} }
SubShader {
    Pass {
        Tags { "LightMode" = "Always" }
        Cull Off
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 0 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 1 } }
    }
}
})";

// One source serves both stages, split by the VERTEX and FRAGMENT macros. The raw string has to
// begin with the version line, because GLSL ES 3.00 accepts nothing but spaces and comments before
// it.
const char* const kTexturedProgram = R"(#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform sampler2D _MainTex;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
out highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
in highp vec2 uv;
out mediump vec4 fragColor;
void main() { fragColor = texture(_MainTex, uv); }
#endif
)";

// Goes from a native object to its scripting wrapper, so the test can call managed setters on
// components it created natively.
template <typename T> T* Wrapper(Object* object)
{
    return pravik::Cast<T>(reinterpret_cast<pravik::Object*>(ScriptingWrapperForObject(object)));
}

// Exact equality is workable here because every channel used is 0 or 255 and point filtering hands
// back texels unmixed.
bool SameColour(const Color32& a, const Color32& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

class TexturedQuadLive : public SceneTest
{
protected:
    ScopedTestScreen m_Screen{kSize, kSize};
};
} // namespace

TEST_F(TexturedQuadLive, TheMainCameraDrawsTheQuadsFourTexelsInItsQuarters)
{
    HeadlessGLES::Options options;
    options.width = kSize;
    options.height = kSize;
    // Declared ahead of everything that uses the device, so it is still alive when the destroy
    // calls at the end of the body run.
    LiveDevice live(options, true);
    ASSERT_LIVE(live);

    // The level: a main camera three units before the origin, looking at it
    // orthographically so that the unit quad fills the view.
    GameObject* cameraObject = CreateGameObject("Main Camera", "Transform", "Camera", nullptr);
    cameraObject->SetTag(5);
    cameraObject->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, -3));
    auto* camera = cameraObject->QueryComponent<::Camera>();
    camera->SetOrthographic(true);
    // Half the height of the view. On the square screen the view spans -0.5 to 0.5 on both axes,
    // which are the quad's own bounds.
    camera->SetOrthographicSize(0.5f);
    camera->SetClearFlags(2);
    camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    GameObject* quadObject = CreateGameObject("Quad", "Transform", "MeshFilter", "MeshRenderer", nullptr);

    // The quad, through the list setters.
    auto* mesh = pravik::New<TavroEngine::Mesh>();
    auto* vertices = pravik::New<ManagedList<Vector3>>(4);
    auto* uvs = pravik::New<ManagedList<Vector2>>(4);
    for (int corner = 0; corner < 4; ++corner)
    {
        // The low bit of the corner is x and the high bit is y. Corner 2 gives x 0 and y 1, so its
        // vertex is (-0.5, 0.5, 0) and its UV is (0, 1). The colours and the quarters below follow
        // the same numbering.
        float x = float(corner & 1), y = float(corner >> 1);
        vertices->Add(Vector3(x - 0.5f, y - 0.5f, 0));
        uvs->Add(Vector2(x, y));
    }
    auto* triangles = pravik::New<ManagedList<int32_t>>(6);
    // Two triangles sharing the edge between corners 1 and 2, both wound the same way. The shader
    // has Cull Off, so the winding does not decide whether they show.
    for (int32_t index : {0, 2, 1, 2, 3, 1})
        triangles->Add(index);
    // Vertices go in before the triangles, whose indices 0 to 3 refer to them.
    mesh->SetVertices(vertices);
    mesh->SetUVs(0, uvs);
    mesh->SetTriangles(triangles, 0);

    // Bottom left, bottom right, top left, top right.
    const Color32 colours[4] = {Color32(255, 0, 0, 255), Color32(0, 255, 0, 255), Color32(0, 0, 255, 255),
                                Color32(255, 255, 0, 255)};
    auto* texture = pravik::New<TavroEngine::Texture2D>(2, 2);
    // Needed for the exact comparison. Pixel 8 has its centre at 8.5 / 32 = 0.2656, so bilinear
    // filtering would mix in about 3 percent of the neighbouring texel.
    texture->set_filterMode(TavroEngine::FilterMode::Point);
    auto* texels = pravik::Array<Color32>::New(4);
    for (int i = 0; i < 4; ++i)
        texels->Data()[i] = colours[i];
    texture->SetPixels32(texels);
    texture->Apply();

    // The same record is stored twice below because the pass names index 0 for its vertex program
    // and index 1 for its fragment program.
    const std::vector<uint8_t> record = StoredProgramRecord(kTexturedProgram, {}, {"_MainTex"});
    ::Shader* shader = LoadStoredShader(kTexturedShader, {record, record});
    // Stops here when the program does not build, rather than reporting four wrong colours later.
    ASSERT_TRUE(shader->IsSupported());
    auto* material = pravik::New<TavroEngine::Material>(Wrapper<TavroEngine::Shader>(shader));
    material->set_mainTexture(texture);

    Wrapper<TavroEngine::MeshFilter>(quadObject->QueryComponent<::MeshFilter>())->set_sharedMesh(mesh);
    Wrapper<TavroEngine::Renderer>(quadObject->QueryComponent<MeshRenderer>())->set_material(material);

    TavroEngine::Camera* main = TavroEngine::Camera::get_main();
    ASSERT_NE(main, nullptr);
    // The managed camera is compared through the native pointer it holds, which has to be the very
    // component set up above.
    EXPECT_EQ(main->m_CachedPtr.m_value, camera);

    // A frame's rendering step: the renderers join the scene, the cameras draw.
    ProcessPendingRendererUpdates(true);
    // Checked first because the next call works on the registry by reference.
    ASSERT_NE(GetCameraRegistryPtr(), nullptr);
    GetCameraRegistry().RenderCameras(0);

    auto* shot = pravik::New<TavroEngine::Texture2D>(kSize, kSize);
    // Has to follow the camera's drawing, since it copies what the screen holds at that moment.
    shot->ReadPixels(TavroEngine::Rect(0, 0, kSize, kSize), 0, 0);
    pravik::Array<Color32>* pixels = shot->GetPixels32();
    ASSERT_EQ(pixels->Length(), uint32_t(kSize * kSize));
    for (int quarter = 0; quarter < 4; ++quarter)
    {
        // Picks the centre of the quarter. Quarter 2 gives x 8 and y 24, so the index is 24 * 32 +
        // 8 = 776 and the expected colour is the third, blue.
        int x = (quarter & 1) != 0 ? 3 * kSize / 4 : kSize / 4;
        int y = (quarter >> 1) != 0 ? 3 * kSize / 4 : kSize / 4;
        const Color32& seen = pixels->Data()[y * kSize + x];
        EXPECT_TRUE(SameColour(seen, colours[quarter]))
            << "quarter " << quarter << ": " << int(seen.r) << "," << int(seen.g) << "," << int(seen.b) << ","
            << int(seen.a);
    }

    // Users go before what they use: first the object that draws the quad, then the material, the
    // textures and the mesh, and last the shader the material was made from.
    DestroyGameObjectHierarchy(*quadObject);
    DestroyGameObjectHierarchy(*cameraObject);
    DestroyObjectWithChecks(static_cast<Object*>(material->m_CachedPtr.m_value), true);
    DestroyObjectWithChecks(static_cast<Object*>(texture->m_CachedPtr.m_value), true);
    DestroyObjectWithChecks(static_cast<Object*>(shot->m_CachedPtr.m_value), true);
    DestroyObjectWithChecks(static_cast<Object*>(mesh->m_CachedPtr.m_value), true);
    DestroyObjectWithChecks(shader, true);
}
