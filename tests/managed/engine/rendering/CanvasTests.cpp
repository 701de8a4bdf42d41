// The canvas classes' managed side over natives that record their calls: the
// will-render event in subscription order, the two-argument SetMaterial, the
// vertex-stream conveniences and the raycast filter of canvas groups.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "managed/engine/core/RectTransform.h"
#include "managed/engine/rendering/Camera.h"
#include "managed/engine/rendering/Canvas.h"
#include "managed/engine/rendering/Font.h"
#include "managed/engine/rendering/Material.h"
#include "managed/engine/rendering/Texture.h"
#include "platform/pravik/Delegate.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/Pravik.h"
#include "platform/pravik/Throw.h"
#include "tests/managed/engine/TestHelpers.h"

namespace CanvasTests
{
namespace
{
using namespace TavroEngine;
using managed_tests::Bound;
using managed_tests::RaisedClass;
using TavroEngine::Camera;
using TavroEngine::Object;

// What the stand-in natives saw and hand back.
struct CanvasNatives
{
    // Natives' calls in order, as text with instance IDs. Tests compare the whole list, so an
    // extra or missing call fails.
    std::vector<std::string> calls;
    // Kept equal to the length of the materials list by SetMaterialCount, so change both through
    // that fake.
    int32_t materialCount = 0;
    std::vector<Material*> materials;
    Texture* texture = nullptr;
    bool blocksRaycasts = false;
    Color color{};
    // Raw object pointers in the order the natives received them. The tests compare identity, not
    // contents.
    std::vector<pravik::Object*> streamArguments;
    // The -1 start differs from the zero that the wrapper should pass in, so an untouched value
    // cannot look like a cleared one.
    Vector2 pointOnEntry{-1, -1}; // what the adjust natives found in their result
    Rect rectOnEntry{-1, -1, -1, -1};
};
// Natives are plain functions without a context argument, so their state has to be global.
CanvasNatives g_Canvas;

// Names an object by its instance ID, which the tests choose through Bound. Null gets a word of
// its own, so a null argument can be recorded too.
std::string Id(pravik::Object* object)
{
    return object == nullptr ? "null" : std::to_string(static_cast<Object*>(object)->m_InstanceID);
}

int32_t GetMaterialCount(CanvasRenderer*)
{
    g_Canvas.calls.push_back("get_materialCount");
    return g_Canvas.materialCount;
}
void SetMaterialCount(CanvasRenderer*, int32_t count)
{
    g_Canvas.calls.push_back("set_materialCount " + std::to_string(count));
    g_Canvas.materialCount = count;
    // Slots that remain keep their material, and added ones start as null.
    g_Canvas.materials.resize(size_t(count), nullptr);
}
void SetMaterial(CanvasRenderer*, Material* material, int32_t index)
{
    g_Canvas.calls.push_back("SetMaterial " + Id(material) + " " + std::to_string(index));
    // A call for a slot that does not exist is recorded but not stored. A wrapper that set the
    // material before raising the count from 0 would therefore lose it.
    if (index >= 0 && index < g_Canvas.materialCount)
        g_Canvas.materials[size_t(index)] = material;
}
void SetTexture(CanvasRenderer*, Texture* texture)
{
    g_Canvas.calls.push_back("SetTexture " + Id(texture));
    g_Canvas.texture = texture;
}
int32_t GetBlocksRaycasts(CanvasGroup*)
{
    return g_Canvas.blocksRaycasts ? 1 : 0;
}
// Colours cross as a pointer in both directions: this fake reads through it, and GetColor writes
// through it.
void SetColor(CanvasRenderer*, Color* color)
{
    g_Canvas.color = *color;
}
void GetColor(CanvasRenderer*, Color* color)
{
    *color = g_Canvas.color;
}
void Split(pravik::Object* verts, pravik::Object* positions, pravik::Object* colors, pravik::Object* uv0,
           pravik::Object* uv1, pravik::Object* normals, pravik::Object* tangents)
{
    g_Canvas.calls.push_back("SplitUIVertexStreamsInternal");
    // Appended in parameter order, so the test can compare the whole list with the one it passed
    // in.
    g_Canvas.streamArguments.insert(g_Canvas.streamArguments.end(),
                                    {verts, positions, colors, uv0, uv1, normals, tangents});
}
void SplitIndices(pravik::Object* verts, pravik::Object* indices)
{
    g_Canvas.calls.push_back("SplitIndiciesStreamsInternal");
    g_Canvas.streamArguments.insert(g_Canvas.streamArguments.end(), {verts, indices});
}
void Create(pravik::Object* verts, pravik::Object* positions, pravik::Object* colors, pravik::Object* uv0,
            pravik::Object* uv1, pravik::Object* normals, pravik::Object* tangents, pravik::Object* indices)
{
    g_Canvas.calls.push_back("CreateUIVertexStreamInternal");
    g_Canvas.streamArguments.insert(g_Canvas.streamArguments.end(),
                                    {verts, positions, colors, uv0, uv1, normals, tangents, indices});
}

void PixelAdjustPoint(Vector2* point, Transform* transform, Canvas* canvas, Vector2* output)
{
    g_Canvas.calls.push_back("PixelAdjustPoint " + Id(transform) + " " + Id(canvas));
    // Must be saved before the result is written, or the value found on entry would be lost.
    g_Canvas.pointOnEntry = *output;
    *output = Vector2(point->x + 0.5f, point->y);
}
// Answers a fixed rectangle without reading its inputs, so a call with nulls can run through it.
void PixelAdjustRect(RectTransform* rect, Canvas* canvas, Rect* output)
{
    g_Canvas.calls.push_back("PixelAdjustRect " + Id(rect) + " " + Id(canvas));
    g_Canvas.rectOnEntry = *output;
    *output = Rect(1, 2, 3, 4);
}

// Maps the managed names to the fakes. The spelling in each name, odd ones included, is the key by
// which the native is found, so it must not be tidied here alone.
const managed_tests::NativeRow kCanvasRows[] = {
    {"TavroEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint",
     reinterpret_cast<const void*>(&PixelAdjustPoint)},
    {"TavroEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustRect",
     reinterpret_cast<const void*>(&PixelAdjustRect)},
    {"TavroEngine.CanvasRenderer::get_materialCount", reinterpret_cast<const void*>(&GetMaterialCount)},
    {"TavroEngine.CanvasRenderer::set_materialCount", reinterpret_cast<const void*>(&SetMaterialCount)},
    {"TavroEngine.CanvasRenderer::SetMaterial", reinterpret_cast<const void*>(&SetMaterial)},
    {"TavroEngine.CanvasRenderer::SetTexture", reinterpret_cast<const void*>(&SetTexture)},
    {"TavroEngine.CanvasRenderer::INTERNAL_CALL_SetColor", reinterpret_cast<const void*>(&SetColor)},
    {"TavroEngine.CanvasRenderer::INTERNAL_CALL_GetColor", reinterpret_cast<const void*>(&GetColor)},
    {"TavroEngine.CanvasRenderer::SplitUIVertexStreamsInternal", reinterpret_cast<const void*>(&Split)},
    {"TavroEngine.CanvasRenderer::SplitIndiciesStreamsInternal",
     reinterpret_cast<const void*>(&SplitIndices)},
    {"TavroEngine.CanvasRenderer::CreateUIVertexStreamInternal", reinterpret_cast<const void*>(&Create)},
    {"TavroEngine.CanvasGroup::get_blocksRaycasts", reinterpret_cast<const void*>(&GetBlocksRaycasts)},
};

class ManagedCanvas : public testing::Test
{
protected:
    void SetUp() override
    {
        // Rows are registered once for the process, though SetUp runs before every test.
        static bool s_Registered = false;
        if (!s_Registered)
            managed_tests::AddNativeRows(kCanvasRows);
        s_Registered = true;
        g_Canvas = CanvasNatives{};
        Heard().clear();
    }
    // The event is a static field. Clearing it here also removes subscribers left by a test that
    // stopped early, the throwing one among them.
    void TearDown() override { Canvas::willRenderCanvases = nullptr; }

    static std::vector<std::string>& Heard()
    {
        static std::vector<std::string> heard;
        return heard;
    }
    // Makes a new delegate on each call. It captures the pointer and not a copy of the text, so
    // the name must outlive the delegate; the tests pass literals.
    static Canvas::WillRenderCanvases* Subscriber(const char* name)
    {
        return pravik::NewDelegate<Canvas::WillRenderCanvases>([name] { Heard().push_back(name); });
    }
};

TEST_F(ManagedCanvas, WillRenderRunsEverySubscriberInOrderAndAThrowingOneStopsTheRest)
{
    Canvas::SendWillRenderCanvases();
    EXPECT_TRUE(Heard().empty()) << "no subscribers: nothing to run";

    auto* layout = Subscriber("layout");
    auto* graphics = Subscriber("graphics");
    Canvas::add_willRenderCanvases(layout);
    Canvas::add_willRenderCanvases(graphics);
    Canvas::SendWillRenderCanvases();
    // Forcing an update raises the same event, which is why each subscriber is heard twice.
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(Heard(), (std::vector<std::string>{"layout", "graphics", "layout", "graphics"}));

    // Kept so that the event can be compared after a removal that should find nothing.
    Canvas::WillRenderCanvases* before = Canvas::willRenderCanvases;
    // Subscriber builds a fresh delegate that matches neither of the two in the chain.
    Canvas::remove_willRenderCanvases(Subscriber("never added"));
    Heard().clear();
    Canvas::SendWillRenderCanvases();
    EXPECT_EQ(Heard(), (std::vector<std::string>{"layout", "graphics"}))
        << "an unknown delegate changes nothing";
    // Compared with the delegate equality operator, so the test does not insist on the same
    // object.
    EXPECT_TRUE(System::Delegate::op_Equality(Canvas::willRenderCanvases, before));

    // Taking layout out and adding it again after the failing delegate gives the order graphics,
    // failing, layout.
    Canvas::remove_willRenderCanvases(layout);
    auto* failing = pravik::NewDelegate<Canvas::WillRenderCanvases>(
        [] { pravik::ThrowInvalidOperation("layout failed"); });
    Canvas::add_willRenderCanvases(failing);
    Canvas::add_willRenderCanvases(layout);
    Heard().clear();
    // The exception leaves the send method. What graphics did before it stands, and layout is not
    // reached.
    EXPECT_EQ(RaisedClass([] { Canvas::SendWillRenderCanvases(); }), "InvalidOperationException");
    EXPECT_EQ(Heard(), (std::vector<std::string>{"graphics"})) << "the subscriber after the failing one";

    Canvas::remove_willRenderCanvases(layout);
    Canvas::remove_willRenderCanvases(failing);
    Canvas::remove_willRenderCanvases(graphics);
    // Removing the last subscriber leaves null and not an empty delegate, the state in which the
    // send method has nothing to run.
    EXPECT_EQ(Canvas::willRenderCanvases, nullptr);
}

// Script code reaches the static events' accessors with any delegate: one of
// another type is refused with the runtime's cast failure and the event is
// left as it was.
TEST_F(ManagedCanvas, StaticEventsRefuseAHandlerOfAnotherDelegateType)
{
    // Three delegates of three classes. Each is passed below to an event of another class through
    // reinterpret_cast, which satisfies the compiler and leaves the refusal to the run-time check.
    auto* noArguments = pravik::NewDelegate<Font::FontRebuildCallback>([] {});
    auto* oneRectangle = pravik::NewDelegate<RectTransform::ReapplyDrivenProperties>([](RectTransform*) {});
    auto* oneFont = pravik::NewDelegate<Font::TextureRebuiltHandler>([](Font*) {});
    // The add step is stored as a function so that it runs inside RaisedClass, where its exception
    // can be caught.
    struct Case
    {
        const char* event;
        std::function<void()> add;
        std::function<bool()> unchanged;
    };
    // The first case uses a delegate that takes no arguments, just as the event's own type does.
    // It is refused all the same, so the check goes by delegate class and not by parameters.
    const Case cases[] = {
        {"willRenderCanvases",
         [&] { Canvas::add_willRenderCanvases(reinterpret_cast<Canvas::WillRenderCanvases*>(noArguments)); },
         [] { return Canvas::willRenderCanvases == nullptr; }},
        {"reapplyDrivenProperties",
         [&]
         {
             RectTransform::add_reapplyDrivenProperties(
                 reinterpret_cast<RectTransform::ReapplyDrivenProperties*>(oneFont));
         },
         [] { return RectTransform::s_reapplyDrivenProperties == nullptr; }},
        {"textureRebuilt",
         [&] { Font::add_textureRebuilt(reinterpret_cast<Font::TextureRebuiltHandler*>(oneRectangle)); },
         [] { return Font::textureRebuilt == nullptr; }},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(RaisedClass(c.add), "InvalidCastException") << c.event;
        // The field must still be null, which shows that the handler was refused before anything
        // was stored.
        EXPECT_TRUE(c.unchanged()) << c.event;
    }
}

TEST_F(ManagedCanvas, SetMaterialWithATextureKeepsFurtherSlotsAndMakesAtLeastOne)
{
    auto* renderer = Bound<CanvasRenderer>(2);
    auto* first = Bound<Material>(11);
    auto* replacement = Bound<Material>(12);
    auto* texture = Bound<Texture>(21);

    // The count afterwards is the larger of the count before and 1: 3 stays 3, 0 becomes 1 and 1
    // stays 1.
    struct Case
    {
        int32_t countBefore;
        int32_t countAfter;
    };
    for (const Case c : {Case{3, 3}, Case{0, 1}, Case{1, 1}})
    {
        // The loop runs within one test, so the record is reset here and not only in SetUp.
        g_Canvas = CanvasNatives{};
        // Calls the fake directly to prepare the slots, bypassing the class under test.
        SetMaterialCount(renderer, c.countBefore);
        // Every slot starts with the old material, so any slot wrongly changed or cleared becomes
        // visible.
        for (Material*& slot : g_Canvas.materials)
            slot = first;
        // Drops the note left by the preparation above.
        g_Canvas.calls.clear();
        renderer->SetMaterial(replacement, texture);
        EXPECT_EQ(g_Canvas.materialCount, c.countAfter) << "from " << c.countBefore;
        // Starting from no slots, this holds only if the count was raised before the material was
        // set.
        EXPECT_EQ(g_Canvas.materials[0], replacement) << "from " << c.countBefore;
        for (size_t i = 1; i < g_Canvas.materials.size(); ++i)
            EXPECT_EQ(g_Canvas.materials[i], first) << "slot " << i << " is kept";
        EXPECT_EQ(g_Canvas.texture, texture);
        // The order is part of the contract: read the count, write it back even if unchanged, set
        // slot 0, then set the texture.
        EXPECT_EQ(g_Canvas.calls,
                  (std::vector<std::string>{"get_materialCount",
                                            "set_materialCount " + std::to_string(c.countAfter),
                                            "SetMaterial 12 0", "SetTexture 21"}));
    }
}

TEST_F(ManagedCanvas, StreamConveniencesHandTheirListsToTheRightNatives)
{
    auto* verts = pravik::New<CanvasRenderer::VertexList>();
    auto* positions = pravik::New<CanvasRenderer::Vector3List>();
    auto* colors = pravik::New<CanvasRenderer::Color32List>();
    auto* uv0 = pravik::New<CanvasRenderer::Vector2List>();
    auto* uv1 = pravik::New<CanvasRenderer::Vector2List>();
    auto* normals = pravik::New<CanvasRenderer::Vector3List>();
    auto* tangents = pravik::New<CanvasRenderer::Vector4List>();
    auto* indices = pravik::New<CanvasRenderer::IndexList>();
    // The seven lists that the split and create natives share, in parameter order. The indices are
    // kept apart because splitting sends them through a native of their own.
    const std::vector<pravik::Object*> channels = {verts, positions, colors, uv0, uv1, normals, tangents};

    // One managed call becomes two native ones: seven lists for the channels, then the vertices
    // again with the indices.
    CanvasRenderer::SplitUIVertexStreams(verts, positions, colors, uv0, uv1, normals, tangents, indices);
    EXPECT_EQ(g_Canvas.calls,
              (std::vector<std::string>{"SplitUIVertexStreamsInternal", "SplitIndiciesStreamsInternal"}));
    std::vector<pravik::Object*> expected = channels;
    expected.insert(expected.end(), {verts, indices});
    // Positions and normals share a list type, as do uv0 and uv1, so the compiler would accept
    // them swapped. Comparing pointers in order catches that.
    EXPECT_EQ(g_Canvas.streamArguments, expected);

    // Without the reset, the arguments of the previous call would stay at the front of the list.
    g_Canvas = CanvasNatives{};
    CanvasRenderer::AddUIVertexStream(verts, positions, colors, uv0, uv1, normals, tangents);
    // Adding a stream goes to the same native as splitting, but makes no second call because there
    // is no index list.
    EXPECT_EQ(g_Canvas.calls, (std::vector<std::string>{"SplitUIVertexStreamsInternal"}));
    EXPECT_EQ(g_Canvas.streamArguments, channels);

    g_Canvas = CanvasNatives{};
    // Creating is a single native call, with the indices as the eighth argument.
    CanvasRenderer::CreateUIVertexStream(verts, positions, colors, uv0, uv1, normals, tangents, indices);
    EXPECT_EQ(g_Canvas.calls, (std::vector<std::string>{"CreateUIVertexStreamInternal"}));
    expected = channels;
    expected.push_back(indices);
    EXPECT_EQ(g_Canvas.streamArguments, expected);
}

TEST_F(ManagedCanvas, ColourCrossesByReferenceAndAGroupFiltersRaysByBlocking)
{
    auto* renderer = Bound<CanvasRenderer>(2);
    renderer->SetColor(Color(0.25f, 0.5f, 0.75f, 1));
    // Changed on the native side between the set and the get, so reading 0.5 shows that the getter
    // asks the native and does not return a remembered colour.
    g_Canvas.color.a = 0.5f;
    Color read = renderer->GetColor();
    EXPECT_EQ(read.r, 0.25f);
    EXPECT_EQ(read.b, 0.75f);
    EXPECT_EQ(read.a, 0.5f);

    auto* group = Bound<CanvasGroup>(3);
    // Both settings are tried with a near point without a camera and a far one with a camera. The
    // answer follows the blocking flag alone.
    for (bool blocks : {false, true})
    {
        g_Canvas.blocksRaycasts = blocks;
        EXPECT_EQ(group->AcceptsRaycastAt(Vector2(10, 10), nullptr), blocks);
        EXPECT_EQ(group->AcceptsRaycastAt(Vector2(-1e9f, 3), Bound<Camera>(4)), blocks)
            << "wherever the ray hits";
    }
}

TEST_F(ManagedCanvas, PixelAdjustingStartsFromAZeroedResultAndPassesNullsOn)
{
    auto* canvas = Bound<Canvas>(5);
    // The fake adds 0.5 to x and keeps y, so (2, 3) comes back as (2.5, 3).
    Vector2 point = RectTransformUtility::PixelAdjustPoint(Vector2(2, 3), Bound<Transform>(6), canvas);
    EXPECT_EQ(point.x, 2.5f);
    EXPECT_EQ(point.y, 3.0f);
    // The record held -1 before the call, so zero here means that the wrapper cleared the result
    // before passing it on.
    EXPECT_EQ(g_Canvas.pointOnEntry.x, 0.0f);
    EXPECT_EQ(g_Canvas.pointOnEntry.y, 0.0f);

    // Neither null is refused on the managed side; both reach the native, as the recorded call
    // shows.
    Rect rect = RectTransformUtility::PixelAdjustRect(nullptr, nullptr);
    EXPECT_EQ(rect.width, 3.0f);
    EXPECT_EQ(g_Canvas.rectOnEntry.x, 0.0f);
    EXPECT_EQ(g_Canvas.rectOnEntry.height, 0.0f);
    EXPECT_EQ(g_Canvas.calls,
              (std::vector<std::string>{"PixelAdjustPoint 6 5", "PixelAdjustRect null null"}));
}

// Layout code starts its quads from the simple vertex; it is found by name
// as the record's static, set before first use.
TEST(UIVertexDefaults, TheSimpleVertexFacesMinusZWhiteWithTheDefaultTangent)
{
    // Goes through the runtime's lookup by assembly, namespace and name, so it also fails if the
    // class is registered under another name.
    PravikImage* image =
        pravik_assembly_get_image(pravik_domain_assembly_open(pravik_domain_get(), "TavroEngine.dll"));
    PravikClass* klass = pravik_class_from_name(image, "TavroEngine", "UIVertex");
    ASSERT_NE(klass, nullptr);
    // The instance size counts the 16-byte object header. The fields add up to 60: position 12,
    // normal 12, colour 4, two texture coordinates of 8 each, and tangent 16.
    EXPECT_EQ(pravik_class_instance_size(klass), 16 + 60) << "boxed: after the header";
    ASSERT_NE(pravik_class_get_field_from_name(klass, "simpleVert"), nullptr);

    const UIVertex& v = UIVertex::simpleVert;
    // Fourteen floats in the order of the list below: position, normal (0, 0, -1), both texture
    // coordinates, and tangent (1, 0, 0, -1). The colour is not a float and is checked separately.
    const float expected[] = {0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, -1};
    const float actual[] = {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y,
                            v.normal.z,   v.uv0.x,      v.uv0.y,      v.uv1.x,    v.uv1.y,
                            v.tangent.x,  v.tangent.y,  v.tangent.z,  v.tangent.w};
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(actual[i], expected[i]) << i;
    // Widened to int so that a failure prints numbers instead of characters.
    EXPECT_EQ((std::vector<int>{v.color.r, v.color.g, v.color.b, v.color.a}),
              (std::vector<int>{255, 255, 255, 255}));
}

} // namespace
} // namespace CanvasTests
