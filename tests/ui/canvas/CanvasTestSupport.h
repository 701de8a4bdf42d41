#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/foundation/color/ColorRGBAf.h"
#include "runtime/foundation/math/Rectf.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/RectTransform.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/CanvasRenderer.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

// A canvas scene on the recording device and an 800 x 600 screen: canvases,
// elements with quad meshes, materials, and one frame of the canvas hooks.
// Everything made is destroyed at the end of the test, and the global pass
// context (the GUI depth-test mode the overlay sets among its properties)
// comes back as the test found it: a shader's pass makes its device states
// for the global values it meets, so a value left over from an earlier test
// would have them made, and cached, before the test looks.
class CanvasTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A root game object with a canvas of the render mode.
    UI::Canvas& MakeCanvas(const char* name, int renderMode = UI::kScreenSpaceOverlay);
    // A canvas on a child of parent.
    UI::Canvas& MakeNestedCanvas(const char* name, GameObject& parent);
    // A child of parent with a rect transform and a canvas renderer.
    UI::CanvasRenderer& MakeElement(const char* name, GameObject& parent);
    GameObject& MakeObject(const char* name, GameObject* parent);
    // A quad of 4 vertices and 6 indices over the rectangle (z 0), its vertex
    // colours white unless given.
    Mesh& MakeQuad(const Rectf& rect, const ColorRGBAf* color = nullptr);
    Material& MakeMaterial(const char* name);
    // The element shows the quad with the material.
    UI::CanvasRenderer& ShowQuad(UI::CanvasRenderer& renderer, const Rectf& rect, Material& material);

    // One frame's canvas hooks up to the update; the jobs waited for.
    void UpdateFrame();
    RecordingGfxDevice& Device() { return *m_Device; }
    ScopedTestScreen& Screen() { return m_Screen; }
    static GameObject& ObjectOf(Component& component) { return component.GetGameObject(); }
    static RectTransform& RectOf(Component& component)
    {
        return *static_cast<RectTransform*>(component.GetGameObject().FindTransform());
    }

    // The object is destroyed with the test's own.
    void Keep(Object& object) { m_Made.push_back(object.GetInstanceID()); }

private:
    std::vector<int32_t> m_Made;
    PassApplyContext m_FoundContext;
    ScopedTestScreen m_Screen{800, 600};
    ScopedGraphicsCaps m_Caps;
    RecordingGfxDevice* m_Device = nullptr;
    ScopedCurrentGfxDevice* m_Current = nullptr;
};

class GfxDevice;
class ScriptMapper;
class Shader;
class Texture2D;

// "UI/Default" from content/shaders with the inputs the data builder gives
// it (position, colour, texture coordinate 0 and "_MainTex"), stored as it
// stores it. The test links the shader-blob writer.
Shader* LoadCanvasDefaultShader();

// The same scene with shaders that draw: "UI/Default" from content/shaders,
// stored as the data builder stores it, in a script mapper; its programs made
// for the recording device (OpenGL ES 3 as far as the shaders can tell).
class CanvasDrawTest : public CanvasTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    Shader& DefaultShader() { return *m_Shader; }
    // A material over "UI/Default".
    Material& MakeDrawnMaterial(const char* name);
    // A 2 x 2 texture of one colour.
    Texture2D& MakeTexture(const ColorRGBAf& color);

private:
    ScriptMapper* m_Mapper = nullptr;
    Shader* m_Shader = nullptr;
    GfxDevice* m_PreviousReal = nullptr;
};
