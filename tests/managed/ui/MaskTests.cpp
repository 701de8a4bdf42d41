// Stencil masks over a material of the canvas shader: the stencil state of
// masked graphics and nested masks by depth, the sorting canvas that stops
// the count, the depth limit, and the cache that shares the copies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/RectTransform.h"
#include "managed/engine/events/ScriptAction.h"
#include "managed/engine/rendering/Canvas.h"
#include "managed/engine/rendering/Material.h"
#include "managed/ui/clipping/RectClipperRegistry.h"
#include "managed/ui/masking/ClippableGraphic.h"
#include "managed/ui/masking/Mask.h"
#include "managed/ui/masking/MaskHierarchyUtility.h"
#include "managed/ui/masking/RectMask2D.h"
#include "managed/ui/masking/StencilMaterialCache.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/Shader.h"
#include "runtime/ui/CanvasManager.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/gfx/RecordingGfxDevice.h"
#include "tests/ui/canvas/CanvasTestSupport.h"

namespace MaskTests
{

// Builds masks and graphics under one canvas and checks what reaches the engine: stencil numbers
// read from native materials, and clip rectangles and cull flags read from native canvas
// renderers. The Masks fixture sets up a recording device, one shared base material and the root
// canvas, and its Make methods grow the tree. The rectangle tests move objects with Place, let
// UpdateCanvasRectTransforms carry the move to the canvas side, and only then run ClipAll. Cull
// events land in the shared g_Culls, which a test clears before it listens.
class PlainClippable final : public TavroEngine::UI::ClippableGraphic
{
    PRAVIK_OBJECT(PlainClippable, TavroEngine::UI::ClippableGraphic)
};
PRAVIK_DEFINE_CLASS(PlainClippable,
                    {.image = "Tests.dll", .nameSpace = "MaskTests", .name = "PlainClippable"});

// Counts what a rectangle mask sends it.
class CountingClippable final : public TavroEngine::UI::ClippableGraphic
{
    PRAVIK_OBJECT(CountingClippable, TavroEngine::UI::ClippableGraphic)
public:
    // Counts first and then passes the call on, so the native renderer still receives the
    // rectangle and the tests can read it back there.
    void ApplyClipRect(TavroEngine::Rect clipRect, bool valid) override
    {
        ++applied;
        ClippableGraphic::ApplyClipRect(clipRect, valid);
    }
    int applied;
};
PRAVIK_DEFINE_CLASS(CountingClippable,
                    {.image = "Tests.dll", .nameSpace = "MaskTests", .name = "CountingClippable"});

namespace
{
using TavroEngine::Canvas;
using TavroEngine::GameObject;
using TavroEngine::Object;
using TavroEngine::RectTransform;
using TavroEngine::UI::ClippableGraphic;
using TavroEngine::UI::Mask;
using TavroEngine::UI::MaskHierarchyUtility;
using TavroEngine::UI::RectClipperRegistry;
using TavroEngine::UI::RectMask2D;
using TavroEngine::UI::StencilMaterialCache;
using ManagedMaterial = TavroEngine::Material;

// The stencil state a material draws with.
struct Stencil
{
    // Expected values in the tests are written in this order, and StateOf fills them in the same
    // order.
    int id, operation, comparison, readMask, writeMask, colourMask;
    bool operator==(const Stencil&) const = default;
};
// Lets a failed EXPECT_EQ print both states by field instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const Stencil& s)
{
    return out << "id " << s.id << " op " << s.operation << " comp " << s.comparison << " read " << s.readMask
               << " write " << s.writeMask << " colour " << s.colourMask;
}

// The device, the material and the canvas live for one test; objects from MakeRect are collected
// in m_Made and destroyed at its end.
class Masks : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // Filled in before the device is made and the shader is loaded, so both steps see these
        // values.
        GraphicsCapabilities& caps = m_Caps.Get();
        caps.npotSupport = 2;
        caps.maxTextureSize = 4096;
        caps.gles.glesLevel = 2;
        caps.gles.shaderPlatformTokenCount = 1;
        caps.gles.shaderPlatformTokens[0] = "gles3 ";
        m_Device = new RecordingGfxDevice();
        m_Current = new ScopedCurrentGfxDevice(m_Device);
        m_Shader = LoadCanvasDefaultShader();
        // A fatal failure here ends SetUp, and the test body is then not run, so tests may use
        // m_Base and m_Root unchecked.
        ASSERT_NE(m_Shader, nullptr);
        ::Material* native = ::Material::CreateMaterial(m_Shader, 0);
        native->SetName("Canvas Test Material");
        // The native material is wrapped once and the wrapper kept, because tests compare pointers
        // with m_Base to show that no copy was made.
        m_Base =
            pravik::As<ManagedMaterial>(reinterpret_cast<pravik::Object*>(ScriptingWrapperForObject(native)));
        m_Root = MakeRect("canvas", nullptr);
        m_Root->AddComponent<Canvas>();
    }
    void TearDown() override
    {
        // The stencil copies sit in a static cache and would outlast the test; they go before
        // m_Base, the material they were copied from.
        StencilMaterialCache::ClearAllStencilMaterials();
        // Children were made after their parents, so going backwards destroys them first; objects
        // already gone are skipped.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (Object::op_Implicit(*it))
                Object::DestroyImmediate(*it);
        Object::DestroyImmediate(m_Base);
        // The scope refers to the device, so it must end before the device is deleted.
        delete m_Current;
        delete m_Device;
        SceneTest::TearDown();
    }
    GameObject* MakeRect(const char* name, GameObject* parent)
    {
        auto* types = pravik::Array<System::Type*>::New(1);
        types->Data()[0] = pravik::Typeof<RectTransform>();
        auto* made = pravik::New<GameObject>(System::String::New(name), types);
        if (parent != nullptr)
            made->get_transform()->SetParent(parent->get_transform(), false);
        m_Made.push_back(made);
        return made;
    }
    // Graphics share m_Base, so one under no mask hands back that same pointer as its render
    // material.
    PlainClippable* MakeGraphic(const char* name, GameObject* parent)
    {
        auto* graphic = MakeRect(name, parent)->AddComponent<PlainClippable>();
        graphic->set_material(m_Base);
        return graphic;
    }
    // The graphic is added before the mask on the same object; it is the one get_maskGraphic
    // returns in the tests.
    Mask* MakeMask(const char* name, GameObject* parent)
    {
        PlainClippable* graphic = MakeGraphic(name, parent);
        return graphic->get_gameObject()->AddComponent<Mask>();
    }
    // Reads the native material behind the managed one, so the result is what drawing would use
    // rather than what the managed side believes.
    static Stencil StateOf(ManagedMaterial* material)
    {
        auto* native = static_cast<::Material*>(FindLiveObjectByInstanceID(material->GetInstanceID()));
        auto value = [&](const char* name)
        {
            int32_t id = -1;
            // Turns the property name into the numeric id that GetFloat takes; until then id holds
            // -1.
            FastPropertyName::Init(id, name);
            return int(native->GetFloat(id));
        };
        // The order must follow the fields of Stencil. All six are plain ints, so a swapped pair
        // would compile and compare the wrong numbers.
        return {value("_Stencil"),         value("_StencilOp"),        value("_StencilComp"),
                value("_StencilReadMask"), value("_StencilWriteMask"), value("_ColorMask")};
    }
    // The frame's canvas hooks up to the update; the jobs waited for.
    static void CanvasFrame()
    {
        ::UI::UpdateCanvasRectTransforms();
        ::UI::PlaceCameraCanvases();
        ::UI::UpdateCanvases();
        // There may be no manager yet. Waiting for each canvas's jobs keeps the checks from
        // reading renderer state while a job still works on it.
        if (::UI::CanvasManager* manager = ::UI::GetCanvasManagerPtr())
            for (::UI::Canvas* canvas : manager->GetCanvases())
                ::UI::WaitForCanvasJobs(*canvas);
    }
    // Fetches the engine's renderer by instance ID; clip rectangles, cull flags and pop materials
    // are checked there.
    static ::UI::CanvasRenderer* NativeRenderer(ClippableGraphic* graphic)
    {
        return static_cast<::UI::CanvasRenderer*>(
            FindLiveObjectByInstanceID(graphic->get_canvasRenderer()->GetInstanceID()));
    }

    std::vector<GameObject*> m_Made;
    ScopedGraphicsCaps m_Caps;
    RecordingGfxDevice* m_Device = nullptr;
    ScopedCurrentGfxDevice* m_Current = nullptr;
    Shader* m_Shader = nullptr;
    ManagedMaterial* m_Base = nullptr;
    GameObject* m_Root = nullptr;
};

// Each nesting level owns one stencil bit: outer has 1 and inner has 2.
TEST_F(Masks, UnderTwoNestedMasksAGraphicTestsBothBits)
{
    Mask* outer = MakeMask("outer", m_Root);
    Mask* inner = MakeMask("inner", outer->get_gameObject());
    PlainClippable* leaf = MakeGraphic("leaf", inner->get_gameObject());

    // The leaf lies under two masks, so id and read mask are both (1 << 2) - 1 = 3. The write mask
    // of 0 keeps a plain graphic from changing the stencil.
    EXPECT_EQ(StateOf(leaf->get_renderMaterial()), (Stencil{3, 0, 3, 3, 0, 15}));
    // inner draws only where outer's bit is set, hence read mask 1, and writes 2 | 1 = 3, its own
    // bit together with outer's.
    EXPECT_EQ(StateOf(inner->get_maskGraphic()->get_renderMaterial()), (Stencil{3, 2, 3, 1, 3, 15}));
    // Writing id 1 through write mask 3 turns a stencil of 3 back into 1: inner's bit goes and
    // outer's stays for graphics drawn later. Colour mask 0 keeps this step invisible.
    EXPECT_EQ(StateOf(inner->m_UnmaskMaterial), (Stencil{1, 2, 3, 1, 3, 0}));
    EXPECT_EQ(StateOf(outer->get_maskGraphic()->get_renderMaterial()), (Stencil{1, 2, 8, 255, 255, 15}));
    EXPECT_EQ(StateOf(outer->m_UnmaskMaterial), (Stencil{1, 1, 8, 255, 255, 0})) << "zeroes the stencil";
    ::UI::CanvasRenderer* renderer = NativeRenderer(static_cast<ClippableGraphic*>(inner->get_maskGraphic()));
    EXPECT_TRUE(renderer->GetHasPopInstruction());
    EXPECT_EQ(renderer->GetPopMaterialCount(), 1);

    // Hiding the mask's graphic must not stop the masking, so a stencil material is still used and
    // only its colour mask falls to 0.
    outer->set_renderMaskGraphic(false);
    EXPECT_EQ(StateOf(outer->get_maskGraphic()->get_renderMaterial()).colourMask, 0);

    // With inner off the leaf counts one mask, so id and read mask drop from 3 to (1 << 1) - 1 =
    // 1.
    inner->set_enabled(false);
    EXPECT_EQ(StateOf(leaf->get_renderMaterial()), (Stencil{1, 0, 3, 1, 0, 15}))
        << "a disabled mask counts not";
    // A graphic that opts out gets the base material itself, not a copy with neutral stencil
    // values.
    leaf->set_maskable(false);
    EXPECT_EQ(leaf->get_renderMaterial(), m_Base);
}

TEST_F(Masks, ASortingCanvasStopsTheCountAndTheNinthMaskLogs)
{
    Mask* outer = MakeMask("outer", m_Root);
    GameObject* sorted = MakeRect("sorted", outer->get_gameObject());
    // The canvas must override sorting to end the count; the search from the leaf stops here and
    // finds no mask on the way.
    sorted->AddComponent<Canvas>()->set_overrideSorting(true);
    PlainClippable* leaf = MakeGraphic("leaf", sorted);
    EXPECT_EQ(MaskHierarchyUtility::FindSortingRootCanvas(leaf->get_transform()), sorted->get_transform());
    EXPECT_EQ(leaf->get_renderMaterial(), m_Base) << "the outer mask lies beyond the sorting canvas";

    // The nine masks form their own chain under the root, apart from the tree above, so masks[i]
    // has exactly i masks over it.
    GameObject* parent = m_Root;
    Mask* masks[9] = {};
    for (int i = 0; i < 9; ++i)
    {
        masks[i] = MakeMask(("mask " + std::to_string(i)).c_str(), parent);
        parent = masks[i]->get_gameObject();
    }
    // Opened after the chain is built, so the single report counted below belongs to the one call
    // made on the ninth mask.
    ReportCapture reports;
    // Eight masks above use up all eight stencil bits, so there is none for this one and the
    // material comes back unchanged.
    EXPECT_EQ(masks[8]->ModifyRenderMaterial(m_Base), m_Base);
    EXPECT_EQ(reports.CountContaining("deeper than the eight"), 1);
    // The eighth mask is the last that fits: its bit 128 together with the 127 of the seven above
    // gives 255.
    EXPECT_EQ(StateOf(masks[7]->ModifyRenderMaterial(m_Base)).id, 255);
}

// An entry is shared by requests with equal settings and counts its holders; the last release
// removes it.
TEST_F(Masks, TheCacheSharesCopiesByCountAndSkipsWhatNeedsNoStencil)
{
    // Id 0, keep and a full colour mask would change nothing, so no copy is made and the cache
    // stays empty.
    EXPECT_EQ(StencilMaterialCache::AcquireStencilMaterial(m_Base, 0, 0, 8, 15), m_Base);
    EXPECT_EQ(StencilMaterialCache::Entries()->get_Count(), 0);
    // Two equal requests give one entry with two holders, which the releases further down count
    // off.
    ManagedMaterial* first = StencilMaterialCache::AcquireStencilMaterial(m_Base, 1, 2, 8, 15);
    ManagedMaterial* second = StencilMaterialCache::AcquireStencilMaterial(m_Base, 1, 2, 8, 15);
    EXPECT_EQ(first, second);
    EXPECT_EQ(int32_t(first->get_hideFlags()), 61);
    EXPECT_TRUE(StencilMaterialCache::Entries()->get_Item(0)->alphaClip) << "replace with write mask 255";
    ManagedMaterial* other = StencilMaterialCache::AcquireStencilMaterial(m_Base, 1, 2, 8, 15, 1, 255);
    EXPECT_NE(other, first) << "another read mask, another copy";
    // Differs from the very first request only in its colour mask of 0, and that alone is enough
    // to need a copy.
    ManagedMaterial* colourless = StencilMaterialCache::AcquireStencilMaterial(m_Base, 0, 0, 8, 0);
    EXPECT_NE(colourless, m_Base);
    // Index 2 is the colourless copy: first and other hold 0 and 1, and second added no entry of
    // its own.
    EXPECT_FALSE(StencilMaterialCache::Entries()->get_Item(2)->alphaClip) << "keep never clips";

    StencilMaterialCache::ReleaseStencilMaterial(first);
    EXPECT_TRUE(Object::op_Implicit(first)) << "one holder left";
    // The second release brings the holders from 2 to 0, so the entry goes and the count falls
    // from 3 to 2.
    StencilMaterialCache::ReleaseStencilMaterial(first);
    EXPECT_EQ(StencilMaterialCache::Entries()->get_Count(), 2);
    // Releasing a material the cache no longer holds, or null, leaves the other entries alone.
    StencilMaterialCache::ReleaseStencilMaterial(first);
    StencilMaterialCache::ReleaseStencilMaterial(nullptr);
    EXPECT_EQ(StencilMaterialCache::Entries()->get_Count(), 2);
    EXPECT_EQ(StencilMaterialCache::AcquireStencilMaterial(m_Base, 1), nullptr) << "the deprecated form";

    ::Material* plain = ::Material::CreateMaterial(Shader::GetErrorShader(), 0);
    // The report names the material, and the check below looks for this name.
    plain->SetName("No Stencil");
    auto* bare =
        pravik::As<ManagedMaterial>(reinterpret_cast<pravik::Object*>(ScriptingWrapperForObject(plain)));
    ReportCapture reports;
    // The error shader has no stencil properties to set, so the material is returned as it came
    // and the lack is reported.
    EXPECT_EQ(StencilMaterialCache::AcquireStencilMaterial(bare, 1, 2, 8, 15), bare);
    EXPECT_EQ(reports.CountContaining("No Stencil has no _Stencil property"), 1);
    // Made outside MakeRect and the cache, so neither would clean it up in TearDown.
    Object::DestroyImmediate(bare);
}

// The listener is a plain function bound as a template argument and can carry no state, so what it
// hears is kept in a global.
std::vector<bool> g_Culls;
void HearCull(bool culled)
{
    g_Culls.push_back(culled);
}

TEST_F(Masks, ARendererIsJudgedForCullingOnlyOnceItMovedAndTouchingIsNoOverlap)
{
    // 100 x 100 about the canvas's middle: (-50, -50) to (50, 50).
    PlainClippable* graphic = MakeGraphic("leaf", m_Root);
    auto* rect = pravik::As<RectTransform>(graphic->get_transform());
    rect->set_anchorMin(TavroEngine::Vector2(0.5f, 0.5f));
    rect->set_anchorMax(TavroEngine::Vector2(0.5f, 0.5f));
    rect->set_sizeDelta(TavroEngine::Vector2(100.0f, 100.0f));
    g_Culls.clear();
    graphic->get_cullStateChanged()->AddListener(
        pravik::NewDelegate<TavroEngine::ScriptAction<bool>, &HearCull>());
    ::UI::CanvasRenderer* renderer = NativeRenderer(graphic);

    // A full frame leaves the renderer marked as not moved, the state the first check needs.
    CanvasFrame();
    ASSERT_FALSE(renderer->GetHasMoved());
    // The clip rectangle lies far outside the graphic and would cull it if it were judged at all.
    graphic->UpdateCulling(TavroEngine::Rect(200, 200, 10, 10), true);
    EXPECT_TRUE(g_Culls.empty()) << "not moved: not judged";
    EXPECT_FALSE(renderer->GetCull());

    // Moves away and back: the renderer now counts as moved while the graphic still spans -50 to
    // 50, so the table can use those bounds.
    rect->set_anchoredPosition(TavroEngine::Vector2(1.0f, 0.0f));
    rect->set_anchoredPosition(TavroEngine::Vector2(0.0f, 0.0f));
    ::UI::UpdateCanvasRectTransforms();
    ASSERT_TRUE(renderer->GetHasMoved());
    struct Case
    {
        TavroEngine::Rect clip;
        bool valid, culled;
    };
    // The third rectangle normalises to -140 up to 60 on both axes and overlaps. The fourth starts
    // at x = 50, exactly on the edge, and culls. The fifth ends at -60 + 10.5 = -49.5, half a unit
    // inside, and shows. The last is the second again but marked invalid, which culls whatever it
    // covers.
    const Case cases[] = {
        {TavroEngine::Rect(200, 200, 10, 10), true, true},
        {TavroEngine::Rect(-10, -10, 20, 20), true, false},
        {TavroEngine::Rect(60, 60, -200, -200), true, false}, // inverted, normalised first
        {TavroEngine::Rect(50, -50, 10, 100), true, true},    // touching the right edge
        {TavroEngine::Rect(-60, -50, 10.5f, 100), true, false},
        {TavroEngine::Rect(-10, -10, 20, 20), false, true},
    };
    std::vector<bool> expected;
    for (const Case& c : cases)
    {
        // Must be read before the update, since an event is expected only where the flag changes.
        // Of the six cases the third repeats the second's result, which leaves five events.
        const bool before = renderer->GetCull();
        graphic->UpdateCulling(c.clip, c.valid);
        EXPECT_EQ(renderer->GetCull(), c.culled) << c.clip.x << "," << c.clip.y;
        if (before != c.culled)
            expected.push_back(c.culled);
    }
    EXPECT_EQ(g_Culls, expected) << "heard only on changes";
    // The last case left the renderer culled, so this sets the value it already has.
    graphic->SetCulled(true);
    EXPECT_EQ(g_Culls, expected) << "no change, no event";
}

// Rectangle masks. Placed about the canvas's middle: a rect centred at
// (x, y) with the given size.
RectTransform* Place(GameObject* object, float x, float y, float width, float height)
{
    auto* rect = pravik::As<RectTransform>(object->get_transform());
    // With both anchors at the parent's middle, sizeDelta is the size itself and the position
    // counts from that middle, so a rect inside another is offset from its parent, not from the
    // canvas.
    rect->set_anchorMin(TavroEngine::Vector2(0.5f, 0.5f));
    rect->set_anchorMax(TavroEngine::Vector2(0.5f, 0.5f));
    rect->set_sizeDelta(TavroEngine::Vector2(width, height));
    rect->set_anchoredPosition(TavroEngine::Vector2(x, y));
    return rect;
}

// Compares field by field with a small float tolerance, so a failure shows which side is off.
void ExpectRect(const Rectf& actual, float x, float y, float width, float height)
{
    EXPECT_FLOAT_EQ(actual.x, x);
    EXPECT_FLOAT_EQ(actual.y, y);
    EXPECT_FLOAT_EQ(actual.width, width);
    EXPECT_FLOAT_EQ(actual.height, height);
}

// On both axes outer spans -50 to 50 and inner 0 to 100, so they share 0 to 50. The graphic
// "inside" spans 40 to 60 and is partly visible; "outside" sits around 350 and is culled.
TEST_F(Masks, NestedRectMasksClipToTheirIntersectionAndCullWhatLiesOutside)
{
    GameObject* outer = MakeRect("outer", m_Root);
    Place(outer, 0.0f, 0.0f, 100.0f, 100.0f);
    RectMask2D* outerMask = outer->AddComponent<RectMask2D>();
    GameObject* inner = MakeRect("inner", outer);
    Place(inner, 50.0f, 50.0f, 100.0f, 100.0f);
    RectMask2D* innerMask = inner->AddComponent<RectMask2D>();
    // The rectangle is in canvas space: centre 0 less half of 100 gives -50.
    EXPECT_FLOAT_EQ(outerMask->get_canvasRect().get_x(), -50.0f);
    EXPECT_FLOAT_EQ(innerMask->get_canvasRect().get_width(), 100.0f);

    PlainClippable* inside = MakeGraphic("inside", inner);
    Place(inside->get_gameObject(), 0.0f, 0.0f, 20.0f, 20.0f);
    PlainClippable* outside = MakeGraphic("outside", inner);
    Place(outside->get_gameObject(), 300.0f, 300.0f, 10.0f, 10.0f);
    g_Culls.clear();
    outside->get_cullStateChanged()->AddListener(
        pravik::NewDelegate<TavroEngine::ScriptAction<bool>, &HearCull>());
    ::UI::UpdateCanvasRectTransforms();

    RectClipperRegistry::ClipAll();
    // The second pass finds nothing new and must not raise the cull event again.
    RectClipperRegistry::ClipAll();
    for (ClippableGraphic* graphic :
         {static_cast<ClippableGraphic*>(inside), static_cast<ClippableGraphic*>(outside)})
    {
        ::UI::CanvasRenderer* renderer = NativeRenderer(graphic);
        EXPECT_TRUE(renderer->GetRectClipping());
        ExpectRect(renderer->GetClipRect(), 0.0f, 0.0f, 50.0f, 50.0f);
    }
    EXPECT_FALSE(NativeRenderer(inside)->GetCull());
    EXPECT_TRUE(NativeRenderer(outside)->GetCull());
    EXPECT_EQ(g_Culls, std::vector<bool>{true}) << "raised once";

    // Leaving the mask resets the clip rect and shows the graphic again.
    outside->set_enabled(false);
    // No clip pass runs in between: the reset happens as the graphic is disabled.
    EXPECT_FALSE(NativeRenderer(outside)->GetRectClipping());
    EXPECT_FALSE(NativeRenderer(outside)->GetCull());

    // Apart, the masks clip nothing validly: the graphic is culled.
    Place(inner, 200.0f, 0.0f, 100.0f, 100.0f);
    ::UI::UpdateCanvasRectTransforms();
    // inner now spans 150 to 250 in x and outer ends at 50. Without a valid rectangle the
    // renderer's clipping is switched off and the graphic is hidden by culling instead.
    RectClipperRegistry::ClipAll();
    EXPECT_FALSE(NativeRenderer(inside)->GetRectClipping());
    EXPECT_TRUE(NativeRenderer(inside)->GetCull());
    // Touching along an edge is no better.
    Place(inner, 100.0f, 0.0f, 100.0f, 100.0f);
    ::UI::UpdateCanvasRectTransforms();
    // inner now spans 50 to 150, so the overlap at x = 50 has no width and counts as empty.
    RectClipperRegistry::ClipAll();
    EXPECT_FALSE(NativeRenderer(inside)->GetRectClipping());
}

TEST_F(Masks, ARectMaskResendsOnlyOnChangeOrWhenItsTargetsChange)
{
    GameObject* maskObject = MakeRect("mask", m_Root);
    Place(maskObject, 0.0f, 0.0f, 100.0f, 100.0f);
    RectMask2D* mask = maskObject->AddComponent<RectMask2D>();
    auto* first = MakeRect("first", maskObject)->AddComponent<CountingClippable>();
    RectClipperRegistry::ClipAll();
    // A repeated pass with the same rectangle and targets sends nothing, so the count stays at 1.
    RectClipperRegistry::ClipAll();
    EXPECT_EQ(first->applied, 1);

    // Another target: the same rectangle goes to both once.
    auto* second = MakeRect("second", maskObject)->AddComponent<CountingClippable>();
    // A new target makes the mask send to its whole list again, so first goes from 1 to 2 although
    // its rectangle is the same; the pass after that is silent.
    RectClipperRegistry::ClipAll();
    RectClipperRegistry::ClipAll();
    EXPECT_EQ(first->applied, 2);
    EXPECT_EQ(second->applied, 1);

    // Moved, same size: the new rectangle goes out in the next pass.
    Place(maskObject, 10.0f, 0.0f, 100.0f, 100.0f);
    ::UI::UpdateCanvasRectTransforms();
    RectClipperRegistry::ClipAll();
    EXPECT_EQ(first->applied, 3);
    // The centre moved to x = 10, so the left edge is 10 - 50 = -40, while y stays at -50.
    ExpectRect(NativeRenderer(first)->GetClipRect(), -40.0f, -50.0f, 100.0f, 100.0f);

    // A zero-sized mask clips nothing validly.
    Place(maskObject, 10.0f, 0.0f, 0.0f, 100.0f);
    ::UI::UpdateCanvasRectTransforms();
    RectClipperRegistry::ClipAll();
    EXPECT_FALSE(NativeRenderer(first)->GetRectClipping());

    // A disabled mask lets its graphics go: they are clipped no more.
    Place(maskObject, 0.0f, 0.0f, 100.0f, 100.0f);
    ::UI::UpdateCanvasRectTransforms();
    // Brings the mask back to a valid size, so that clipping is on before the mask is disabled.
    RectClipperRegistry::ClipAll();
    EXPECT_TRUE(NativeRenderer(first)->GetRectClipping());
    mask->set_enabled(false);
    EXPECT_FALSE(NativeRenderer(first)->GetRectClipping());
    // A later pass must not clip the graphic again, since the disabled mask has given up its
    // targets.
    RectClipperRegistry::ClipAll();
    EXPECT_FALSE(NativeRenderer(first)->GetRectClipping());
    EXPECT_EQ(mask->m_ClipTargets->get_Count(), 0);
}

TEST_F(Masks, ARectMaskFiltersHitsOnlyWhileEnabledAndMeasuresNothingWithoutACanvas)
{
    GameObject* maskObject = MakeRect("mask", m_Root);
    Place(maskObject, 0.0f, 0.0f, 100.0f, 100.0f);
    RectMask2D* mask = maskObject->AddComponent<RectMask2D>();
    ::UI::UpdateCanvasRectTransforms();
    auto* world = pravik::As<RectTransform>(maskObject->get_transform());
    // The world position is used directly as the hit point, with no camera passed in.
    const TavroEngine::Vector3 middle = world->get_position();
    EXPECT_TRUE(mask->IsHitLocationValid(TavroEngine::Vector2(middle.x, middle.y), nullptr));
    EXPECT_FALSE(mask->IsHitLocationValid(TavroEngine::Vector2(middle.x + 500.0f, middle.y), nullptr));
    mask->set_enabled(false);
    // The same point was refused a moment ago; a disabled mask lets hits through wherever they
    // fall.
    EXPECT_TRUE(mask->IsHitLocationValid(TavroEngine::Vector2(middle.x + 500.0f, middle.y), nullptr));

    // With no parent there is no canvas to measure against, so the rectangle comes back as zeros.
    GameObject* loose = MakeRect("loose", nullptr);
    RectMask2D* alone = loose->AddComponent<RectMask2D>();
    const TavroEngine::Rect none = alone->get_canvasRect();
    EXPECT_EQ(none.get_width(), 0.0f);
    EXPECT_EQ(none.get_x(), 0.0f);

    // Starts as true so that the false checked below must have been written by the call.
    bool valid = true;
    auto* empty = pravik::New<System::Collections::Generic::List<RectMask2D*>>();
    const TavroEngine::Rect nothing = TavroEngine::UI::ClipRectUtility::IntersectClipRects(empty, valid);
    EXPECT_FALSE(valid);
    EXPECT_EQ(nothing.get_height(), 0.0f);
}

} // namespace
} // namespace MaskTests
