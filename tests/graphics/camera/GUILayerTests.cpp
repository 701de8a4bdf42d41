// The GUI layer's registry and hit test: elements join and leave at a
// layer's render, and the hit test finds the element under a point by its
// rectangle, its layer and its local z.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/camera/GUILayer.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/settings/ScreenManager.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace
{
// An element standing on a fixed screen rectangle; it counts its draws. It
// takes the ID of a Behaviour class these tests do not otherwise use.
class RectElement final : public GUIElement
{
    DECLARE_OBJECT_CLASS(RectElement, GUIElement, 124)
public:
    RectElement(MemLabelId label, ObjectCreationMode mode) : GUIElement(label, mode) {}
    // Does nothing, so an element joins the registry where a test calls AddGUIElementToRegistry
    // and not through its own component life.
    void AddToManager() override {}
    void RemoveFromManager() override {}
    void RenderGUIElement(const Rectf&) override { ++draws; }
    // Ignores its argument, so the rectangle stays in absolute screen pixels whatever viewport the
    // camera has.
    Rectf GetScreenRect(const Rectf&) override { return rect; }

    Rectf rect;
    int draws = 0;
};
} // namespace

IMPLEMENT_STAND_IN_CLASS(RectElement, nullptr, nullptr, nullptr)

namespace
{
template <class T> T* AddToObject(GameObject& gameObject)
{
    EngineString error;
    return static_cast<T*>(AddComponentOfClass(gameObject, T::kClassID, nullptr, error));
}

class GUILayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_CameraObject = CreateGameObject("camera", "Transform", nullptr);
        // Camera and layer share one game object: the layer's hit test needs a camera beside it
        // and hits nothing without one.
        m_Camera = AddToObject<Camera>(*m_CameraObject);
        m_Layer = AddToObject<GUILayer>(*m_CameraObject);
        ASSERT_NE(m_Layer, nullptr);
    }
    void TearDown() override
    {
        // Leaving takes effect at a render, so the order is fixed: take the elements out, render
        // once to apply it, then destroy them. Destroying first would leave the registry pointing
        // at dead elements. Removing one that a test has already removed is harmless.
        for (RectElement* element : m_Elements)
            RemoveGUIElementFromRegistry(*element);
        m_Layer->Render();
        for (RectElement* element : m_Elements)
            DestroyGameObjectHierarchy(element->GetGameObject());
        DestroyGameObjectHierarchy(*m_CameraObject);
    }

    // An element on the layer at the local z, joined to the registry.
    RectElement* Element(Rectf rect, float z = 0.0f, uint32_t layer = 0)
    {
        GameObject* object = CreateGameObject("element", "Transform", nullptr);
        object->SetLayer(layer);
        object->QueryComponent<Transform>()->SetLocalPosition(Vector3f(0, 0, z));
        RectElement* element = AddToObject<RectElement>(*object);
        element->rect = rect;
        // From here the element is waiting: it is neither drawn nor hit until the test calls
        // Render.
        AddGUIElementToRegistry(*element);
        m_Elements.push_back(element);
        return element;
    }

    ScopedTestScreen m_Screen{640, 480};
    ScopedGraphicsCaps m_Caps;
    RecordingGfxDevice m_Device;
    // Declared after m_Device, which it points to, and so destroyed before it.
    ScopedCurrentGfxDevice m_Current{&m_Device};
    GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    GUILayer* m_Layer = nullptr;
    std::vector<RectElement*> m_Elements;
};
} // namespace

TEST_F(GUILayerTest, TheLeftAndBottomEdgesHitAndTheRightAndTopEdgesDoNot)
{
    // The rectangle covers 100 <= x < 150 and the same in y, so 149.9 hits while 150 misses. With
    // half-open edges, two elements that touch are not both hit on the shared edge.
    RectElement* element = Element(Rectf(100, 100, 50, 50));
    m_Layer->Render();
    const struct
    {
        float x, y;
        bool hit;
    } kCases[] = {{100, 100, true},  {149.9f, 149.9f, true}, {150, 120, false},
                  {120, 150, false}, {99.9f, 120, false},    {120, 99.9f, false}};
    for (const auto& c : kCases)
        EXPECT_EQ(m_Layer->HitTest(c.x, c.y), c.hit ? element : nullptr) << c.x << "," << c.y;
}

TEST_F(GUILayerTest, APointOnTheViewportsFarEdgeOrOutsideItHitsNothing)
{
    Element(Rectf(0, 0, 640, 480));
    m_Layer->Render();
    // Half of 640 gives a viewport from 0 up to but not including 320. The element reaches past
    // that, so the miss at 320 comes from the viewport. No render follows the change, which shows
    // that HitTest reads the camera when it is called.
    m_Camera->SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
    EXPECT_NE(m_Layer->HitTest(319, 240), nullptr);
    EXPECT_EQ(m_Layer->HitTest(320, 240), nullptr);
    EXPECT_EQ(m_Layer->HitTest(-1, 240), nullptr);
}

TEST_F(GUILayerTest, LayerTwoIsDrawnButNeverHitAndAnUnseenLayerIsNeither)
{
    // Both elements cover the tested point. The mask clears bit 9 alone, so layer 2 is still in
    // view and its miss has to come from the layer itself.
    RectElement* ignored = Element(Rectf(0, 0, 100, 100), 0.0f, 2);
    RectElement* unseen = Element(Rectf(0, 0, 100, 100), 0.0f, 9);
    m_Camera->SetCullingMask(~(1u << 9));
    m_Layer->Render();
    EXPECT_EQ(ignored->draws, 1);
    EXPECT_EQ(unseen->draws, 0);
    EXPECT_EQ(m_Layer->HitTest(50, 50), nullptr);
}

TEST_F(GUILayerTest, TheLargestLocalZWinsAndAmongEqualsTheLowestInstanceID)
{
    RectElement* first = Element(Rectf(0, 0, 100, 100), 1.0f);
    RectElement* second = Element(Rectf(0, 0, 100, 100), 1.0f);
    RectElement* below = Element(Rectf(0, 0, 100, 100), 0.5f);
    m_Layer->Render();
    // IDs need not rise in creation order, so the expected winner is worked out here.
    RectElement* lower = first->GetInstanceID() < second->GetInstanceID() ? first : second;
    EXPECT_EQ(m_Layer->HitTest(50, 50), lower);
    RectElement* above = Element(Rectf(0, 0, 100, 100), 2.0f);
    m_Layer->Render();
    EXPECT_EQ(m_Layer->HitTest(50, 50), above);
    // Two renders, two draws: being covered by others does not stop an element from being drawn.
    EXPECT_EQ(below->draws, 2);
}

TEST_F(GUILayerTest, JoiningAndLeavingWaitForTheNextRender)
{
    RectElement* element = Element(Rectf(0, 0, 100, 100));
    EXPECT_EQ(m_Layer->HitTest(50, 50), nullptr);
    m_Layer->Render();
    EXPECT_EQ(m_Layer->HitTest(50, 50), element);
    RemoveGUIElementFromRegistry(*element);
    EXPECT_EQ(m_Layer->HitTest(50, 50), element);
    m_Layer->Render();
    EXPECT_EQ(m_Layer->HitTest(50, 50), nullptr);
    // A second join or a leave of an absent element changes nothing.
    AddGUIElementToRegistry(*element);
    AddGUIElementToRegistry(*element);
    m_Layer->Render();
    // One removal has to undo both joins; had the second been stored, an entry would remain and be
    // hit.
    RemoveGUIElementFromRegistry(*element);
    m_Layer->Render();
    EXPECT_EQ(m_Layer->HitTest(50, 50), nullptr);
}

TEST_F(GUILayerTest, ALayerWithoutACameraHitsNothing)
{
    GameObject* bare = CreateGameObject("bare", "Transform", nullptr);
    GUILayer* layer = AddToObject<GUILayer>(*bare);
    // Lies under the tested point and joins at m_Layer's render, so the null result comes from the
    // missing camera.
    Element(Rectf(0, 0, 640, 480));
    m_Layer->Render();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->HitTest(50, 50), nullptr);
    DestroyGameObjectHierarchy(*bare);
}
