// The canvas, canvas group, canvas renderer and rect transform utility
// natives, resolved by the names managed code asks for and called as it calls
// them: values read from the root or the nearest sorting root, receivers that
// are gone or of another class, and the vertex stream lists.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "platform/pravik/Array.h"
#include "platform/pravik/InternalCalls.h"
#include "platform/pravik/Primitives.h"
#include "platform/pravik/Registration.h"
#include "runtime/bindings/ui/CanvasBindings.h"
#include "runtime/foundation/color/ColorRGBAf.h"
#include "runtime/foundation/math/Rectf.h"
#include "runtime/foundation/math/Vector2f.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "runtime/ui/CanvasManager.h"
#include "tests/bindings/ManagedEngineObjects.h"
#include "tests/support/RaisedFailure.h"
#include "tests/support/ReportCapture.h"
#include "tests/ui/canvas/CanvasTestSupport.h"

// The canvas module's managed value types, laid out as the engine's assembly
// lays them out.
namespace TavroEngine
{
struct Vector2
{
    float x, y;
};
PRAVIK_VALUE_TYPE(Vector2);

struct Vector3
{
    float x, y, z;
};
PRAVIK_VALUE_TYPE(Vector3);

struct Vector4
{
    float x, y, z, w;
};
PRAVIK_VALUE_TYPE(Vector4);

// Four single bytes, so a colour takes 4 bytes in a vertex and in a colour stream alike.
struct Color32
{
    uint8_t r, g, b, a;
};
PRAVIK_VALUE_TYPE(Color32);

// 12 + 12 + 4 + 8 + 8 + 16 = 60 bytes, with the members at offsets 0, 12, 24, 28, 36 and 44. No
// member needs padding, which is what lets SameVertex compare raw bytes. Reordering the members
// would move the places the streams are copied from and to.
struct UIVertex
{
    Vector3 position;
    Vector3 normal;
    Color32 color;
    Vector2 uv0;
    Vector2 uv1;
    Vector4 tangent;
};
PRAVIK_VALUE_TYPE(UIVertex);

namespace
{
pravik::FieldInfo kVector2Fields[] = {PRAVIK_FIELD(Vector2, x, pravik::kFieldPublic),
                                      PRAVIK_FIELD(Vector2, y, pravik::kFieldPublic)};
pravik::FieldInfo kVector3Fields[] = {PRAVIK_FIELD(Vector3, x, pravik::kFieldPublic),
                                      PRAVIK_FIELD(Vector3, y, pravik::kFieldPublic),
                                      PRAVIK_FIELD(Vector3, z, pravik::kFieldPublic)};
pravik::FieldInfo kVector4Fields[] = {
    PRAVIK_FIELD(Vector4, x, pravik::kFieldPublic), PRAVIK_FIELD(Vector4, y, pravik::kFieldPublic),
    PRAVIK_FIELD(Vector4, z, pravik::kFieldPublic), PRAVIK_FIELD(Vector4, w, pravik::kFieldPublic)};
pravik::FieldInfo kColorFields[] = {
    PRAVIK_FIELD(Color32, r, pravik::kFieldPublic), PRAVIK_FIELD(Color32, g, pravik::kFieldPublic),
    PRAVIK_FIELD(Color32, b, pravik::kFieldPublic), PRAVIK_FIELD(Color32, a, pravik::kFieldPublic)};
// Lists the fields in the order of the struct; each is itself one of the value types above and not
// a plain number.
pravik::FieldInfo kVertexFields[] = {
    PRAVIK_FIELD(UIVertex, position, pravik::kFieldPublic),
    PRAVIK_FIELD(UIVertex, normal, pravik::kFieldPublic),
    PRAVIK_FIELD(UIVertex, color, pravik::kFieldPublic),
    PRAVIK_FIELD(UIVertex, uv0, pravik::kFieldPublic),
    PRAVIK_FIELD(UIVertex, uv1, pravik::kFieldPublic),
    PRAVIK_FIELD(UIVertex, tangent, pravik::kFieldPublic),
};
} // namespace

PRAVIK_DEFINE_VALUE_TYPE(
    Vector2, {.image = kEngine, .nameSpace = "TavroEngine", .name = "Vector2", .fields = kVector2Fields});
PRAVIK_DEFINE_VALUE_TYPE(
    Vector3, {.image = kEngine, .nameSpace = "TavroEngine", .name = "Vector3", .fields = kVector3Fields});
PRAVIK_DEFINE_VALUE_TYPE(
    Vector4, {.image = kEngine, .nameSpace = "TavroEngine", .name = "Vector4", .fields = kVector4Fields});
PRAVIK_DEFINE_VALUE_TYPE(
    Color32, {.image = kEngine, .nameSpace = "TavroEngine", .name = "Color32", .fields = kColorFields});
PRAVIK_DEFINE_VALUE_TYPE(
    UIVertex, {.image = kEngine, .nameSpace = "TavroEngine", .name = "UIVertex", .fields = kVertexFields});
} // namespace TavroEngine

using namespace UI;
using TavroEngine::ScriptList;

namespace
{
// The native a managed method reaches, found as the runtime finds it: by its
// name with the managed parameter list.
template <class Function> Function* Native(const char* name)
{
    // The cast checks nothing. Function must spell the native's own parameters and result, such as
    // Getter for a native that takes the object and returns an int32_t; with a wrong one the call
    // is undefined.
    return reinterpret_cast<Function*>(const_cast<void*>(pravik::ResolveInternalCallOrThrow(name)));
}

// The engine object's managed wrapper (made and tied here: the tests have no
// scripting manager to make one by class).
ScriptingObjectPtr Wrap(Object& object)
{
    // The wrapper is a plain TavroEngine::Object whatever it wraps, so a native can tell a canvas
    // from a renderer only by the engine object behind it. The receiver test below depends on
    // that.
    return ScriptingTieWrapper(Managed(pravik::New<TavroEngine::Object>()), &object);
}

// Builds a script list whose array may be longer than its content. ListOf<Vector3>({{9, 9, 9}}, 5)
// gives an array of 5 with a size of 1, while an empty list without a capacity has no array at
// all. T has to be trivially copyable, as the items are copied as bytes.
template <class T> ScriptList* ListOf(std::initializer_list<T> items, uint32_t capacity = 0)
{
    auto* list = pravik::New<ScriptList>();
    // The capacity is a minimum: three items with a capacity of 2 still get an array of 3.
    const uint32_t length = std::max<uint32_t>(capacity, uint32_t(items.size()));
    // With nothing to hold, m_Items stays as New left it, so that a native meets a list without an
    // array.
    if (length != 0)
    {
        list->m_Items = pravik::Array<T>::New(length);
        std::memcpy(list->m_Items->ElementAddress(0), items.begin(), items.size() * sizeof(T));
    }
    // The size counts the items and not the array's places; the spare places are outside the list.
    list->m_Size = int32_t(items.size());
    return list;
}

// Reads the array directly. T must be the array's element type, and the index is not compared with
// m_Size. The reference points into the present array, so read it before a native may give the
// list another one.
template <class T> const T& At(ScriptList* list, uint32_t index)
{
    return *static_cast<const T*>(list->m_Items->ElementAddress(index));
}

// Builds a vertex whose floats all differ, so a component taken from the wrong place shows. A seed
// of 1 gives position 1, 2, 3, normal 4, 5, 6, uv0 7, 8, uv1 9, 10 and tangent 11 to 14.
TavroEngine::UIVertex Vertex(float seed)
{
    // A seed of 1 gives the colour bytes 10 to 13 and a seed of 2 gives 20 to 23. Keep seeds
    // between 0 and 25: at 25 the last byte is 253, and a larger seed soon leaves the range of a
    // byte.
    const auto byte = uint8_t(seed * 10);
    return {{seed, seed + 1, seed + 2},
            {seed + 3, seed + 4, seed + 5},
            {byte, uint8_t(byte + 1), uint8_t(byte + 2), uint8_t(byte + 3)},
            {seed + 6, seed + 7},
            {seed + 8, seed + 9},
            {seed + 10, seed + 11, seed + 12, seed + 13}};
}

bool SameVertex(const TavroEngine::UIVertex& a, const TavroEngine::UIVertex& b)
{
    // Compares bits and not values, so even 0.0 and -0.0 would differ; a copied vertex has to be
    // exact.
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

// The player's scripting manager finds the stream element classes in the
// engine's assembly; here they are the tests' own.
class CanvasBindingsTest : public CanvasTest
{
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        // Copied by value before the reference below is written through, since those writes change
        // the classes the natives look up.
        m_SavedClasses = GetCanvasStreamClasses();
        CanvasStreamClasses& classes = GetCanvasStreamClasses();
        classes.uiVertex = ClassOf<TavroEngine::UIVertex>();
        classes.vector2 = ClassOf<TavroEngine::Vector2>();
        classes.vector3 = ClassOf<TavroEngine::Vector3>();
        classes.vector4 = ClassOf<TavroEngine::Vector4>();
        classes.color32 = ClassOf<TavroEngine::Color32>();
        // The null pointer only carries the type int32_t, which selects the class; there is no
        // object behind it.
        classes.int32 =
            reinterpret_cast<ScriptingClassPtr>(pravik::PravikClassOf(static_cast<const int32_t*>(nullptr)));
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the classes first, then the base fixture.
        GetCanvasStreamClasses() = m_SavedClasses;
        CanvasTest::TearDown();
    }

    CanvasStreamClasses m_SavedClasses;
};

using Getter = int32_t(ScriptingObjectPtr);
using IntSetter = void(ScriptingObjectPtr, int32_t);
using FloatGetter = float(ScriptingObjectPtr);
using FloatSetter = void(ScriptingObjectPtr, float);
using ObjectGetter = ScriptingObjectPtr(ScriptingObjectPtr);
} // namespace

// Checks that a lookup by managed signature finds exactly the expected function, for a choice of
// natives from four managed classes. The other tests may then call natives by their C++ names or
// by signature.
TEST_F(CanvasBindingsTest, EveryNativeAnswersToItsManagedSignature)
{
    struct Row
    {
        const char* signature;
        // An untyped address, so that natives with different parameters fit in one table.
        const void* native;
    };
    // The parentheses hold the managed parameters only. get_renderMode() lists none although its
    // native takes the canvas, because the receiver of an instance method is not in the list.
    // INTERNAL_CALL_SetColor does list its CanvasRenderer, and the & marks an argument passed by
    // reference.
    const Row rows[] = {
        {"TavroEngine.Canvas::get_renderMode()", reinterpret_cast<const void*>(&Canvas_get_renderMode)},
        {"TavroEngine.Canvas::set_scaleFactor(System.Single)",
         reinterpret_cast<const void*>(&Canvas_set_scaleFactor)},
        {"TavroEngine.Canvas::set_sortingLayerID(System.Int32)",
         reinterpret_cast<const void*>(&Canvas_set_sortingLayerID)},
        {"TavroEngine.Canvas::GetDefaultCanvasMaterial()",
         reinterpret_cast<const void*>(&Canvas_GetDefaultCanvasMaterial)},
        {"TavroEngine.CanvasGroup::set_alpha(System.Single)",
         reinterpret_cast<const void*>(&CanvasGroup_set_alpha)},
        {"TavroEngine.CanvasGroup::get_ignoreParentGroups()",
         reinterpret_cast<const void*>(&CanvasGroup_get_ignoreParentGroups)},
        {"TavroEngine.CanvasRenderer::INTERNAL_CALL_SetColor(TavroEngine.CanvasRenderer,TavroEngine.Color&)",
         reinterpret_cast<const void*>(&CanvasRenderer_INTERNAL_CALL_SetColor)},
        {"TavroEngine.CanvasRenderer::SetPopMaterial(TavroEngine.Material,System.Int32)",
         reinterpret_cast<const void*>(&CanvasRenderer_SetPopMaterial)},
        {"TavroEngine.CanvasRenderer::SplitIndiciesStreamsInternal(System.Object,System.Object)",
         reinterpret_cast<const void*>(&CanvasRenderer_SplitIndiciesStreamsInternal)},
        {"TavroEngine.CanvasRenderer::get_hasMoved()",
         reinterpret_cast<const void*>(&CanvasRenderer_get_hasMoved)},
        {"TavroEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustRect(TavroEngine.RectTransform,"
         "TavroEngine.Canvas,TavroEngine.Rect&)",
         reinterpret_cast<const void*>(&RectTransformUtility_INTERNAL_CALL_PixelAdjustRect)},
    };
    for (const Row& row : rows)
        EXPECT_EQ(pravik::ResolveInternalCallOrThrow(row.signature), row.native) << row.signature;
}

TEST_F(CanvasBindingsTest, ANestedCanvasReadsItsRootAndItsSortingRootAndWritesOnlyWhereItMay)
{
    Canvas& root = MakeCanvas("Root");
    Canvas& nested = MakeNestedCanvas("Nested", ObjectOf(root));
    // Both are wrapped before any call: get_rootCanvas hands back the root's wrapper, which has to
    // exist by then.
    const ScriptingObjectPtr rootWrapper = Wrap(root), nestedWrapper = Wrap(nested);
    auto isRoot = Native<Getter>("TavroEngine.Canvas::get_isRootCanvas()");
    auto rootCanvas = Native<ObjectGetter>("TavroEngine.Canvas::get_rootCanvas()");
    auto getOrder = Native<Getter>("TavroEngine.Canvas::get_sortingOrder()");
    auto setOrder = Native<IntSetter>("TavroEngine.Canvas::set_sortingOrder(System.Int32)");
    auto getScale = Native<FloatGetter>("TavroEngine.Canvas::get_scaleFactor()");
    auto setScale = Native<FloatSetter>("TavroEngine.Canvas::set_scaleFactor(System.Single)");
    // The managed bool crosses as an int32_t, so the setter for integers serves here too.
    auto setOverride = Native<IntSetter>("TavroEngine.Canvas::set_overrideSorting(System.Boolean)");
    auto renderOrder = Native<Getter>("TavroEngine.Canvas::get_renderOrder()");

    EXPECT_EQ(isRoot(rootWrapper), 1);
    EXPECT_EQ(isRoot(nestedWrapper), 0);
    EXPECT_EQ(rootCanvas(nestedWrapper), rootWrapper);
    EXPECT_EQ(rootCanvas(rootWrapper), rootWrapper);

    // Sorting order: the nested canvas follows its root until it overrides.
    setOrder(nestedWrapper, 7);
    // 40000 does not fit in a signed 16-bit value, whose largest is 32767, and wraps to 40000 -
    // 65536 = -25536.
    setOrder(rootWrapper, 40000);
    EXPECT_EQ(getOrder(rootWrapper), -25536) << "kept as a signed 16-bit value";
    // The 7 set on the nested canvas just before does not show: without an override it reads its
    // root's order.
    EXPECT_EQ(getOrder(nestedWrapper), -25536);
    // The number of listed canvases is one past the last index, so a render order equal to it
    // means that the canvas is not in the list.
    const int32_t listed = int32_t(GetCanvasManagerPtr()->GetCanvases().size());
    EXPECT_EQ(renderOrder(nestedWrapper), listed) << "a nested canvas is not drawn on its own";
    setOverride(nestedWrapper, 1);
    // Set again now that the canvas overrides; this time the value is its own, and the root keeps
    // its order.
    setOrder(nestedWrapper, 7);
    EXPECT_EQ(getOrder(nestedWrapper), 7);
    EXPECT_EQ(getOrder(rootWrapper), -25536);
    EXPECT_EQ(renderOrder(nestedWrapper), GetCanvasManagerPtr()->IndexOf(nested));
    // The size is read anew and not taken from listed, because the override has brought the nested
    // canvas into the list.
    EXPECT_LT(renderOrder(nestedWrapper), int32_t(GetCanvasManagerPtr()->GetCanvases().size()));

    // The scale factor belongs to the root, whoever sets it.
    setScale(nestedWrapper, 0.0f);
    // A scale of 0 is raised to 0.0001, and it arrives at the root although the nested canvas was
    // the receiver.
    EXPECT_FLOAT_EQ(getScale(rootWrapper), 0.0001f);
    setScale(rootWrapper, 2.0f);
    // The scale stays at 2 after this. A stored NaN could not pass the next check, since NaN
    // equals nothing, itself included.
    setScale(nestedWrapper, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(getScale(nestedWrapper), 2.0f);

    // Without a live camera a camera-mode canvas reads as overlay.
    root.SetRenderMode(kScreenSpaceCamera);
    // Asked of the nested canvas, which answers with its root's mode. The 0 is the overlay mode.
    EXPECT_EQ(Native<Getter>("TavroEngine.Canvas::get_renderMode()")(nestedWrapper), 0);
    EXPECT_EQ(Native<ObjectGetter>("TavroEngine.Canvas::get_worldCamera()")(nestedWrapper), nullptr);
}

TEST_F(CanvasBindingsTest, TheDefaultMaterialComesBackThroughItsWrapper)
{
    Material* material = GetDefaultCanvasMaterial();
    ASSERT_NE(material, nullptr);
    // The wrapper has to be tied before the native is called, since nothing in these tests would
    // make one for the material.
    const ScriptingObjectPtr wrapper = Wrap(*material);
    auto getDefault = Native<ScriptingObjectPtr()>("TavroEngine.Canvas::GetDefaultCanvasMaterial()");
    EXPECT_EQ(getDefault(), wrapper);
    EXPECT_EQ(getDefault(), wrapper) << "made once";
}

TEST_F(CanvasBindingsTest, AReceiverThatIsGoneOrOfAnotherClassRaisesNullReference)
{
    Canvas& canvas = MakeCanvas("UI");
    CanvasRenderer& renderer = MakeElement("Element", ObjectOf(canvas));
    const ScriptingObjectPtr canvasWrapper = Wrap(canvas), rendererWrapper = Wrap(renderer);
    // A wrapper that was tied to no engine object, as one looks whose object is gone.
    const ScriptingObjectPtr empty = Managed(pravik::New<TavroEngine::Object>());
    struct Row
    {
        const char* what;
        std::function<void()> call;
    };
    // The calls are stored and run later, one at a time, so each must raise on its own. Wrong
    // receivers are tried in both directions, a renderer as a canvas and a canvas as a renderer.
    const Row rows[] = {
        {"a null canvas", [] { Canvas_get_renderMode(nullptr); }},
        {"a canvas wrapper without its object", [&] { Canvas_set_sortingOrder(empty, 1); }},
        {"a renderer as a canvas", [&] { Canvas_get_scaleFactor(rendererWrapper); }},
        {"a canvas as a renderer", [&] { CanvasRenderer_Clear(canvasWrapper); }},
        {"a canvas as a group", [&] { CanvasGroup_set_alpha(canvasWrapper, 0.5f); }},
        {"a null renderer", [] { CanvasRenderer_get_materialCount(nullptr); }},
    };
    for (const Row& row : rows)
        EXPECT_EQ(RaisedFailure(row.call), "NullReferenceException") << row.what;
    // The refused set_sortingOrder with 1 has left the one canvas of the test at its order of 0.
    EXPECT_EQ(canvas.GetOwnSortingOrder(), 0);
}

TEST_F(CanvasBindingsTest, RendererAndGroupNativesReachTheirComponents)
{
    Canvas& canvas = MakeCanvas("UI");
    CanvasRenderer& renderer = MakeElement("Element", ObjectOf(canvas));
    const ScriptingObjectPtr self = Wrap(renderer);
    Material& material = MakeMaterial("M");
    const ScriptingObjectPtr materialWrapper = Wrap(material);

    const ColorRGBAf red(1.0f, 0.0f, 0.0f, 0.5f);
    CanvasRenderer_INTERNAL_CALL_SetColor(self, &red);
    ColorRGBAf read;
    CanvasRenderer_INTERNAL_CALL_GetColor(self, &read);
    EXPECT_EQ(read, red);

    // Two slots make 0 and 1 the valid indices below.
    CanvasRenderer_set_materialCount(self, 2);
    EXPECT_EQ(CanvasRenderer_get_materialCount(self), 2);
    CanvasRenderer_SetMaterial(self, materialWrapper, 1);
    // Compares instance IDs, which shows that the native went from the wrapper to the engine
    // material behind it.
    EXPECT_EQ(renderer.GetMaterialID(1), material.GetInstanceID());
    CanvasRenderer_SetMaterial(self, nullptr, 1);
    EXPECT_EQ(renderer.GetMaterialID(1), 0) << "a null material empties the slot";
    {
        ReportCapture log;
        // Index 2 equals the count and is the first one out of bounds. In the next call even 0 is
        // out of bounds, as no pop material count was set.
        CanvasRenderer_SetMaterial(self, materialWrapper, 2);
        CanvasRenderer_SetPopMaterial(self, materialWrapper, 0);
        EXPECT_EQ(log.CountContaining("Failed setting material. Index is out of bounds."), 2);
    }
    // A refused index does not add a slot.
    EXPECT_EQ(CanvasRenderer_get_materialCount(self), 2);

    // Before its first collection the element has no depth in its canvas.
    EXPECT_EQ(CanvasRenderer_get_absoluteDepth(self), -1);
    // Both steps are needed before the depth is read: the quad gives the element something to
    // draw, and the frame update collects it. The first element then has depth 0.
    ShowQuad(renderer, Rectf(0, 0, 10, 10), material);
    UpdateFrame();
    EXPECT_EQ(CanvasRenderer_get_absoluteDepth(self), 0);
    EXPECT_EQ(CanvasRenderer_get_hasMoved(self), 0);
    CanvasRenderer_set_cull(self, 1);
    EXPECT_EQ(CanvasRenderer_get_cull(self), 1);
    // Moved after the frame update and read before the next one, because the update leaves the
    // flag clear.
    RectOf(renderer).SetLocalPosition(Vector3f(5, 0, 0));
    EXPECT_EQ(CanvasRenderer_get_hasMoved(self), 1) << "a moved transform is a 0x407 bit";

    EngineString error;
    // Yields null on failure with the reason in error, so the assertion below has to come before
    // the pointer is used.
    auto* added = static_cast<CanvasGroup*>(AddComponentByName(ObjectOf(renderer), "CanvasGroup", error));
    ASSERT_NE(added, nullptr) << error.c_str();
    CanvasGroup& group = *added;
    const ScriptingObjectPtr groupWrapper = Wrap(group);
    // Alpha is held between 0 and 1: 1.5 reads back as 1 and -1 as 0.
    CanvasGroup_set_alpha(groupWrapper, 1.5f);
    EXPECT_EQ(CanvasGroup_get_alpha(groupWrapper), 1.0f);
    CanvasGroup_set_alpha(groupWrapper, -1.0f);
    EXPECT_EQ(CanvasGroup_get_alpha(groupWrapper), 0.0f);
    // Set on the component itself and read through the native, which shows that both reach the
    // same object. The two other flags read 1 and 0 and are not affected.
    group.SetBlocksRaycasts(false);
    EXPECT_EQ(CanvasGroup_get_blocksRaycasts(groupWrapper), 0);
    EXPECT_EQ(CanvasGroup_get_interactable(groupWrapper), 1);
    EXPECT_EQ(CanvasGroup_get_ignoreParentGroups(groupWrapper), 0);
}

TEST_F(CanvasBindingsTest, RectUtilitiesTakeNullArgumentsAndSnapOnlyOffWorldSpace)
{
    const Vector2f point(3.25f, 4.5f);
    Vector2f out;
    // Filled with non-zero values so that the empty rect expected below can only come from the
    // native.
    Rectf rect(1, 2, 3, 4);
    EXPECT_EQ(RectTransformUtility_INTERNAL_CALL_RectangleContainsScreenPoint(nullptr, &point, nullptr), 0);
    RectTransformUtility_INTERNAL_CALL_PixelAdjustRect(nullptr, nullptr, &rect);
    EXPECT_EQ(rect, Rectf(0, 0, 0, 0));
    // Without a transform and a canvas there is nothing to snap to, so the point comes back as it
    // was.
    RectTransformUtility_INTERNAL_CALL_PixelAdjustPoint(&point, nullptr, nullptr, &out);
    EXPECT_EQ(out, point);

    Canvas& canvas = MakeCanvas("UI");
    GameObject& element = MakeObject("Element", &ObjectOf(canvas));
    // Placed off the pixel grid on purpose, with fractions that round in different directions.
    element.FindTransform()->SetLocalPosition(Vector3f(10.3f, -4.6f, 0));
    UpdateFrame();
    const ScriptingObjectPtr transform = Wrap(*element.FindTransform()), canvasWrapper = Wrap(canvas);
    const Vector2f origin(0, 0);
    // The result is the shift that brings the element to whole pixels: 10.3 goes to 10, a shift of
    // -0.3, and -4.6 goes to -5, a shift of -0.4.
    RectTransformUtility_INTERNAL_CALL_PixelAdjustPoint(&origin, transform, canvasWrapper, &out);
    EXPECT_NEAR(out.x, -0.3f, 1e-3f);
    EXPECT_NEAR(out.y, -0.4f, 1e-3f);
    const Vector3f centre = element.FindTransform()->GetPosition();
    // The outside point is 1000 units to the right at the same height, far beyond the element's
    // rect.
    const Vector2f inside(centre.x, centre.y), outside(centre.x + 1000.0f, centre.y);
    EXPECT_EQ(RectTransformUtility_INTERNAL_CALL_RectangleContainsScreenPoint(transform, &inside, nullptr), 1)
        << "the element's rect is centred on its pivot";
    EXPECT_EQ(RectTransformUtility_INTERNAL_CALL_RectangleContainsScreenPoint(transform, &outside, nullptr),
              0);

    canvas.SetRenderMode(kWorldSpace);
    // out still holds the snapped shift from before, so finding the point in it proves that the
    // native wrote it in world space too.
    RectTransformUtility_INTERNAL_CALL_PixelAdjustPoint(&point, transform, canvasWrapper, &out);
    EXPECT_EQ(out, point);
}

TEST_F(CanvasBindingsTest, SplittingVerticesFillsEachStreamFromItsOffset)
{
    const TavroEngine::UIVertex a = Vertex(1.0f), b = Vertex(2.0f);
    ScriptList* vertices = ListOf<TavroEngine::UIVertex>({a, b});
    ScriptList* positions = ListOf<TavroEngine::Vector3>({});
    // Starts with one item in an array of 5, longer than the two vertices need. The native has to
    // keep this array, overwrite the 9s and raise the size from 1 to 2.
    ScriptList* normals = ListOf<TavroEngine::Vector3>({{9, 9, 9}}, 5);
    ScriptList* colors = ListOf<TavroEngine::Color32>({});
    ScriptList* uv0 = ListOf<TavroEngine::Vector2>({});
    ScriptList* uv1 = ListOf<TavroEngine::Vector2>({});
    ScriptList* tangents = ListOf<TavroEngine::Vector4>({});
    System::Array* normalItems = normals->m_Items;

    // The order of the arguments is not that of the vertex: the normals come after both uv
    // streams. Managed hides the element types, so the compiler would not notice two lists in each
    // other's place.
    CanvasRenderer_SplitUIVertexStreamsInternal(Managed(vertices), Managed(positions), Managed(colors),
                                                Managed(uv0), Managed(uv1), Managed(normals),
                                                Managed(tangents));
    for (ScriptList* stream : {positions, normals, colors, uv0, uv1, tangents})
    {
        EXPECT_EQ(stream->m_Size, 2);
        EXPECT_EQ(stream->m_Version, 1);
    }
    EXPECT_EQ(positions->m_Items->Length(), 2u) << "a short array is replaced by one of exactly the count";
    EXPECT_EQ(normals->m_Items, normalItems) << "a longer array stays";
    // These checks vary the component and the index, so they cover the member's offset as well as
    // the step of 60 bytes between vertices. For b they expect 4 as position.z, 23 as color.a, 10
    // as uv1.x and 15 as tangent.w.
    EXPECT_EQ(At<TavroEngine::Vector3>(positions, 1).z, b.position.z);
    EXPECT_EQ(At<TavroEngine::Vector3>(normals, 0).x, a.normal.x);
    EXPECT_EQ(At<TavroEngine::Color32>(colors, 1).a, b.color.a);
    EXPECT_EQ(At<TavroEngine::Vector2>(uv0, 0).y, a.uv0.y);
    EXPECT_EQ(At<TavroEngine::Vector2>(uv1, 1).x, b.uv1.x);
    EXPECT_EQ(At<TavroEngine::Vector4>(tangents, 1).w, b.tangent.w);

    ScriptList* indices = ListOf<int32_t>({});
    // Only the number of vertices matters for the result: two vertices give the indices 0 and 1.
    CanvasRenderer_SplitIndiciesStreamsInternal(Managed(vertices), Managed(indices));
    ASSERT_EQ(indices->m_Size, 2);
    EXPECT_EQ(At<int32_t>(indices, 0), 0);
    EXPECT_EQ(At<int32_t>(indices, 1), 1);
    // The vertex list has no array here, which the native has to accept. Emptying the indices
    // still counts as a change, so their version goes from 1 to 2.
    CanvasRenderer_SplitIndiciesStreamsInternal(Managed(ListOf<TavroEngine::UIVertex>({})), Managed(indices));
    EXPECT_EQ(indices->m_Size, 0) << "no vertices, no indices";
    EXPECT_EQ(indices->m_Version, 2);
}

TEST_F(CanvasBindingsTest, BuildingVerticesTakesEveryStreamAtEachIndex)
{
    const TavroEngine::UIVertex a = Vertex(1.0f), b = Vertex(2.0f);
    ScriptList* positions = ListOf<TavroEngine::Vector3>({a.position, b.position});
    ScriptList* colors = ListOf<TavroEngine::Color32>({a.color, b.color});
    ScriptList* uv0 = ListOf<TavroEngine::Vector2>({a.uv0, b.uv0});
    ScriptList* uv1 = ListOf<TavroEngine::Vector2>({a.uv1, b.uv1});
    ScriptList* normals = ListOf<TavroEngine::Vector3>({a.normal, b.normal});
    ScriptList* tangents = ListOf<TavroEngine::Vector4>({a.tangent, b.tangent});
    ScriptList* vertices = ListOf<TavroEngine::UIVertex>({});
    // Captures the list pointers by reference, so each call passes what they point to at that
    // moment. A row below uses this by exchanging colors before it builds.
    auto build = [&](ScriptList* indices)
    {
        CanvasRenderer_CreateUIVertexStreamInternal(Managed(vertices), Managed(positions), Managed(colors),
                                                    Managed(uv0), Managed(uv1), Managed(normals),
                                                    Managed(tangents), Managed(indices));
    };

    // One vertex is made for each index, not for each stream entry: 0, 0, 1 gives a, a, b, three
    // vertices out of two entries.
    build(ListOf<int32_t>({0, 0, 1}));
    ASSERT_EQ(vertices->m_Size, 3);
    EXPECT_EQ(vertices->m_Version, 1);
    EXPECT_TRUE(SameVertex(At<TavroEngine::UIVertex>(vertices, 0), a));
    EXPECT_TRUE(SameVertex(At<TavroEngine::UIVertex>(vertices, 1), a));
    EXPECT_TRUE(SameVertex(At<TavroEngine::UIVertex>(vertices, 2), b));

    // An index that one stream lacks is refused before anything is written.
    ScriptList* shortColors = ListOf<TavroEngine::Color32>({a.color});
    struct Row
    {
        const char* what;
        std::function<void()> call;
    };
    // The rows run in this order and share the lists. The third leaves colors exchanged, which is
    // harmless because the rows after it do not pass colors.
    const Row rows[] = {
        {"a negative index",
         [&] {
             // The valid 0 comes first, so a native that wrote while it was still checking would
             // already have changed the result list.
             build(ListOf<int32_t>({0, -1}));
         }},
        {"the streams' length", [&] { build(ListOf<int32_t>({2})); }},
        {"past one shorter stream",
         [&]
         {
             // colors now has a single item. Index 1 is valid in the other streams, with two items
             // each, and fails for this one alone.
             std::swap(colors, shortColors);
             build(ListOf<int32_t>({1}));
         }},
        {"a null stream",
         [&]
         {
             // Null takes the place of the colours, and index 0 would be valid in the streams that
             // remain, so the null alone causes the failure.
             CanvasRenderer_CreateUIVertexStreamInternal(Managed(vertices), Managed(positions), nullptr,
                                                         Managed(uv0), Managed(uv1), Managed(normals),
                                                         Managed(tangents), Managed(ListOf<int32_t>({0})));
         }},
        {"a null result list",
         [&] { CanvasRenderer_SplitIndiciesStreamsInternal(Managed(positions), nullptr); }},
    };
    for (const Row& row : rows)
        EXPECT_EQ(RaisedFailure(row.call), "ArgumentException") << row.what;
    // Size, version and last vertex are still those of the build with 0, 0, 1, so none of the
    // refused calls wrote to the list.
    EXPECT_EQ(vertices->m_Size, 3);
    EXPECT_EQ(vertices->m_Version, 1);
    EXPECT_TRUE(SameVertex(At<TavroEngine::UIVertex>(vertices, 2), b));
}
