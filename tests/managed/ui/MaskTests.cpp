// Stencil masks over a material of the canvas shader: the stencil state of
// masked graphics and nested masks by depth, the sorting canvas that stops
// the count, the depth limit, and the cache that shares the copies.
#include <gtest/gtest.h>

#include <string>

#include "managed/engine/core/GameObject.h"
#include "managed/engine/math/RectTransform.h"
#include "managed/engine/rendering/Canvas.h"
#include "managed/engine/rendering/Material.h"
#include "managed/ui/masking/ClippableGraphic.h"
#include "managed/ui/masking/Mask.h"
#include "managed/ui/masking/MaskHierarchyUtility.h"
#include "managed/ui/masking/StencilMaterialCache.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/Shader.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/gfx/RecordingGfxDevice.h"
#include "tests/ui/canvas/CanvasTestSupport.h"

namespace MaskTests
{

class PlainClippable final : public TavroEngine::UI::ClippableGraphic
{
    PRAVIK_OBJECT(PlainClippable, TavroEngine::UI::ClippableGraphic)
};
PRAVIK_DEFINE_CLASS(PlainClippable,
                    {.image = "Tests.dll", .nameSpace = "MaskTests", .name = "PlainClippable"});

namespace
{
using TavroEngine::Canvas;
using TavroEngine::GameObject;
using TavroEngine::Object;
using TavroEngine::RectTransform;
using TavroEngine::UI::ClippableGraphic;
using TavroEngine::UI::Mask;
using TavroEngine::UI::MaskHierarchyUtility;
using TavroEngine::UI::StencilMaterialCache;
using ManagedMaterial = TavroEngine::Material;

// The stencil state a material draws with.
struct Stencil
{
    int id, operation, comparison, readMask, writeMask, colourMask;
    bool operator==(const Stencil&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Stencil& s)
{
    return out << "id " << s.id << " op " << s.operation << " comp " << s.comparison << " read " << s.readMask
               << " write " << s.writeMask << " colour " << s.colourMask;
}

class Masks : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        GraphicsCapabilities& caps = m_Caps.Get();
        caps.npotSupport = 2;
        caps.maxTextureSize = 4096;
        caps.gles.glesLevel = 2;
        caps.gles.shaderPlatformTokenCount = 1;
        caps.gles.shaderPlatformTokens[0] = "gles3 ";
        m_Device = new RecordingGfxDevice();
        m_Current = new ScopedCurrentGfxDevice(m_Device);
        m_Shader = LoadCanvasDefaultShader();
        ASSERT_NE(m_Shader, nullptr);
        ::Material* native = ::Material::CreateMaterial(m_Shader, 0);
        native->SetName("Canvas Test Material");
        m_Base =
            pravik::As<ManagedMaterial>(reinterpret_cast<pravik::Object*>(ScriptingWrapperForObject(native)));
        m_Root = MakeRect("canvas", nullptr);
        m_Root->AddComponent<Canvas>();
    }
    void TearDown() override
    {
        StencilMaterialCache::ClearAllStencilMaterials();
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (Object::op_Implicit(*it))
                Object::DestroyImmediate(*it);
        Object::DestroyImmediate(m_Base);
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
    PlainClippable* MakeGraphic(const char* name, GameObject* parent)
    {
        auto* graphic = MakeRect(name, parent)->AddComponent<PlainClippable>();
        graphic->set_material(m_Base);
        return graphic;
    }
    Mask* MakeMask(const char* name, GameObject* parent)
    {
        PlainClippable* graphic = MakeGraphic(name, parent);
        return graphic->get_gameObject()->AddComponent<Mask>();
    }
    static Stencil StateOf(ManagedMaterial* material)
    {
        auto* native = static_cast<::Material*>(FindLiveObjectByInstanceID(material->GetInstanceID()));
        auto value = [&](const char* name)
        {
            int32_t id = -1;
            FastPropertyName::Init(id, name);
            return int(native->GetFloat(id));
        };
        return {value("_Stencil"),         value("_StencilOp"),        value("_StencilComp"),
                value("_StencilReadMask"), value("_StencilWriteMask"), value("_ColorMask")};
    }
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

TEST_F(Masks, UnderTwoNestedMasksAGraphicTestsBothBits)
{
    Mask* outer = MakeMask("outer", m_Root);
    Mask* inner = MakeMask("inner", outer->get_gameObject());
    PlainClippable* leaf = MakeGraphic("leaf", inner->get_gameObject());

    EXPECT_EQ(StateOf(leaf->get_renderMaterial()), (Stencil{3, 0, 3, 3, 0, 15}));
    EXPECT_EQ(StateOf(inner->get_maskGraphic()->get_renderMaterial()), (Stencil{3, 2, 3, 1, 3, 15}));
    EXPECT_EQ(StateOf(inner->m_UnmaskMaterial), (Stencil{1, 2, 3, 1, 3, 0}));
    EXPECT_EQ(StateOf(outer->get_maskGraphic()->get_renderMaterial()), (Stencil{1, 2, 8, 255, 255, 15}));
    EXPECT_EQ(StateOf(outer->m_UnmaskMaterial), (Stencil{1, 1, 8, 255, 255, 0})) << "zeroes the stencil";
    ::UI::CanvasRenderer* renderer = NativeRenderer(static_cast<ClippableGraphic*>(inner->get_maskGraphic()));
    EXPECT_TRUE(renderer->GetHasPopInstruction());
    EXPECT_EQ(renderer->GetPopMaterialCount(), 1);

    outer->set_renderMaskGraphic(false);
    EXPECT_EQ(StateOf(outer->get_maskGraphic()->get_renderMaterial()).colourMask, 0);

    inner->set_enabled(false);
    EXPECT_EQ(StateOf(leaf->get_renderMaterial()), (Stencil{1, 0, 3, 1, 0, 15}))
        << "a disabled mask counts not";
    leaf->set_maskable(false);
    EXPECT_EQ(leaf->get_renderMaterial(), m_Base);
}

TEST_F(Masks, ASortingCanvasStopsTheCountAndTheNinthMaskLogs)
{
    Mask* outer = MakeMask("outer", m_Root);
    GameObject* sorted = MakeRect("sorted", outer->get_gameObject());
    sorted->AddComponent<Canvas>()->set_overrideSorting(true);
    PlainClippable* leaf = MakeGraphic("leaf", sorted);
    EXPECT_EQ(MaskHierarchyUtility::FindSortingRootCanvas(leaf->get_transform()), sorted->get_transform());
    EXPECT_EQ(leaf->get_renderMaterial(), m_Base) << "the outer mask lies beyond the sorting canvas";

    GameObject* parent = m_Root;
    Mask* masks[9] = {};
    for (int i = 0; i < 9; ++i)
    {
        masks[i] = MakeMask(("mask " + std::to_string(i)).c_str(), parent);
        parent = masks[i]->get_gameObject();
    }
    ReportCapture reports;
    EXPECT_EQ(masks[8]->ModifyRenderMaterial(m_Base), m_Base);
    EXPECT_EQ(reports.CountContaining("deeper than the eight"), 1);
    EXPECT_EQ(StateOf(masks[7]->ModifyRenderMaterial(m_Base)).id, 255);
}

TEST_F(Masks, TheCacheSharesCopiesByCountAndSkipsWhatNeedsNoStencil)
{
    EXPECT_EQ(StencilMaterialCache::AcquireStencilMaterial(m_Base, 0, 0, 8, 15), m_Base);
    EXPECT_EQ(StencilMaterialCache::Entries()->get_Count(), 0);
    ManagedMaterial* first = StencilMaterialCache::AcquireStencilMaterial(m_Base, 1, 2, 8, 15);
    ManagedMaterial* second = StencilMaterialCache::AcquireStencilMaterial(m_Base, 1, 2, 8, 15);
    EXPECT_EQ(first, second);
    EXPECT_EQ(int32_t(first->get_hideFlags()), 61);
    EXPECT_TRUE(StencilMaterialCache::Entries()->get_Item(0)->alphaClip) << "replace with write mask 255";
    ManagedMaterial* other = StencilMaterialCache::AcquireStencilMaterial(m_Base, 1, 2, 8, 15, 1, 255);
    EXPECT_NE(other, first) << "another read mask, another copy";
    ManagedMaterial* colourless = StencilMaterialCache::AcquireStencilMaterial(m_Base, 0, 0, 8, 0);
    EXPECT_NE(colourless, m_Base);
    EXPECT_FALSE(StencilMaterialCache::Entries()->get_Item(2)->alphaClip) << "keep never clips";

    StencilMaterialCache::ReleaseStencilMaterial(first);
    EXPECT_TRUE(Object::op_Implicit(first)) << "one holder left";
    StencilMaterialCache::ReleaseStencilMaterial(first);
    EXPECT_EQ(StencilMaterialCache::Entries()->get_Count(), 2);
    StencilMaterialCache::ReleaseStencilMaterial(first);
    StencilMaterialCache::ReleaseStencilMaterial(nullptr);
    EXPECT_EQ(StencilMaterialCache::Entries()->get_Count(), 2);
    EXPECT_EQ(StencilMaterialCache::AcquireStencilMaterial(m_Base, 1), nullptr) << "the deprecated form";

    ::Material* plain = ::Material::CreateMaterial(Shader::GetErrorShader(), 0);
    plain->SetName("No Stencil");
    auto* bare =
        pravik::As<ManagedMaterial>(reinterpret_cast<pravik::Object*>(ScriptingWrapperForObject(plain)));
    ReportCapture reports;
    EXPECT_EQ(StencilMaterialCache::AcquireStencilMaterial(bare, 1, 2, 8, 15), bare);
    EXPECT_EQ(reports.CountContaining("No Stencil has no _Stencil property"), 1);
    Object::DestroyImmediate(bare);
}

} // namespace
} // namespace MaskTests
