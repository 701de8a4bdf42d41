/*
 * Carries calls from managed canvas, canvas group, canvas renderer and rect transform utility code
 * to the native UI objects, and converts vertex data between managed lists and native records.
 * Most natives resolve the managed receiver to a native reference, call one method on it and
 * return a number, or a wrapper for an object. The stream natives write straight into the memory
 * of managed lists, and take the element classes for new item arrays from a cache that is rebuilt
 * when the managed classes are set up again. Four binding tables list the natives, and
 * AddCanvasBindingTables hands them to the scripting side once, at start-up, before managed code
 * can reach them through these tables.
 */
#include "runtime/bindings/ui/CanvasBindings.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "runtime/foundation/color/ColorRGBA.h"
#include "runtime/foundation/color/ColorRGBAf.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/math/Rectf.h"
#include "runtime/foundation/math/Vector2f.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/foundation/math/Vector4f.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/texture/Texture.h"
#include "runtime/scene/RectTransform.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/BindingReceiver.h"
#include "runtime/scripting/CoreScriptingClasses.h"
#include "runtime/scripting/EngineScriptingClassTable.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingBindingTable.h"
#include "runtime/scripting/ScriptingManager.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "runtime/shaders/Material.h"
#include "runtime/text/TextScriptingCache.h"
#include "runtime/text/UIVertex.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/CanvasManager.h"
#include "runtime/ui/CanvasRenderer.h"
#include "runtime/ui/RectTransformUtility.h"

using UI::Canvas;
using UI::CanvasGroup;
using UI::CanvasRenderer;

namespace
{
// Null until the first GetCanvasStreamClasses call and again after FreeStreamClasses, so null
// means that the classes must be looked up before use.
CanvasStreamClasses* g_StreamClasses = nullptr;
// Stays true after the cache is freed: the callbacks remain registered, and a later rebuild must
// not register them a second time.
bool g_StreamClassCallbacksRegistered = false;

// Clearing the pointer after the delete is what lets GetCanvasStreamClasses notice that the cache
// is gone and build a new one.
void FreeStreamClasses()
{
    TavroDelete(g_StreamClasses, kMemScriptManager);
    g_StreamClasses = nullptr;
}

// Runs both on first use and as the callback for a new set-up of the managed classes. It
// overwrites the fields of an existing cache object instead of making another, so a repeated call
// leaks nothing and references to the object stay valid.
void SetUpStreamClasses()
{
    if (g_StreamClasses == nullptr)
        g_StreamClasses = TavroNew<CanvasStreamClasses>(kMemScriptManager);
    CanvasStreamClasses& classes = *g_StreamClasses;
    const EngineScriptingClassTable& table = GetEngineScriptingClassTable();
    // The vertex class comes from the text module's cache, while the vector and colour classes
    // come from the engine's class table.
    classes.uiVertex = GetTextScriptingCache().uiVertex;
    classes.vector2 = table.vector2;
    classes.vector3 = table.vector3;
    classes.vector4 = table.vector4;
    classes.color32 = table.color32;
    ScriptingManager* manager = GetScriptingManagerPtr();
    // The scripting manager may not exist yet; the class then stays null here and is looked up by
    // name in the core library below.
    classes.int32 = manager != nullptr ? manager->GetCoreScriptingClasses().int32 : nullptr;
    if (classes.int32 == nullptr)
        classes.int32 = ScriptingClassFromName(ScriptingGetCorlib(), "System", "Int32");
}

// A managed generic list, read and written in place: its item array, count
// and version.
constexpr size_t kListItems = 16, kListSize = 24, kListVersion = 28;

// Reads the item array reference from its fixed place in the list object. It occupies the 8 bytes
// from 16 to 23, directly before the count at 24, so these offsets hold for 64-bit references and
// must change together with the managed list's layout.
ScriptingArrayPtr ListItems(ScriptingObjectPtr list)
{
    ScriptingArrayPtr items = nullptr;
    // Copying bytes avoids reading the object through a pointer of an unrelated type.
    std::memcpy(&items, reinterpret_cast<char*>(list) + kListItems, sizeof(items));
    return items;
}

// Gives the number of items in use, not the length of the item array, which may be greater. A
// negative count is read as 0, so that it cannot turn into a huge unsigned number.
uint32_t ListCount(ScriptingObjectPtr list)
{
    int32_t count = 0;
    std::memcpy(&count, reinterpret_cast<char*>(list) + kListSize, sizeof(count));
    return count > 0 ? uint32_t(count) : 0;
}

// Points at the first item, or gives null when the list has no array or no items. Callers
// therefore pair it with ListCount and read nothing when the count is 0. The pointer goes to the
// array of this moment: once CopyIntoList gives the list a new array, it no longer shows the
// list's contents.
template <class T> const T* ListElements(ScriptingObjectPtr list)
{
    ScriptingArrayPtr items = ListItems(list);
    return items != nullptr && ListCount(list) != 0 ? ScriptingArrayElements<T>(items) : nullptr;
}

// Raises a managed argument exception that names the list, for example "The uv0 list cannot be
// null"; otherwise it passes the list through, so it can be used inside an initialiser.
ScriptingObjectPtr CheckedList(ScriptingObjectPtr list, const char* name)
{
    if (list == nullptr)
        ScriptingRaiseArgumentException("The %s list cannot be null", name);
    return list;
}

// Gives the list count records of T: a new item array of exactly count when
// the present one is shorter, then the count and one more version.
template <class T>
void CopyIntoList(ScriptingObjectPtr list, ScriptingClassPtr elementClass, const T* records, uint32_t count)
{
    char* bytes = reinterpret_cast<char*>(list);
    ScriptingArrayPtr items = ListItems(list);
    // The array is replaced only when it is too short. With room for 8 and a count of 3, the
    // records go into the present array and its later items keep their old bytes beyond the new
    // count; with room for 4 and a count of 6, a new array of 6 is made.
    if (ScriptingArrayLength(items) < count)
    {
        // The records are copied as raw bytes, so a managed element of another size would put each
        // record after the first in the wrong place. The test comes before any write, so a list
        // that fails it is left as it was. A list with enough room never needs the class and skips
        // the test.
        if (elementClass == nullptr || ScriptingClassArrayElementSize(elementClass) != int32_t(sizeof(T)))
            ScriptingRaiseArgumentException(
                "The managed element type of a stream list does not match the native record layout");
        items = ScriptingNewArray(elementClass, int32_t(sizeof(T)), count);
        // Old items are not carried over, because the list's whole contents are replaced by the
        // records below.
        std::memcpy(bytes + kListItems, &items, sizeof(items));
    }
    // With a count of 0 there may be no first element to address and no source records, so the
    // copy is skipped while the count and version are still updated.
    if (count != 0)
        std::memcpy(ScriptingArrayElementPtr(items, 0, int32_t(sizeof(T))), records,
                    size_t(count) * sizeof(T));
    // The count is written after the records, so the list does not claim items that have not been
    // filled yet.
    int32_t size = int32_t(count), version = 0;
    std::memcpy(bytes + kListSize, &size, sizeof(size));
    std::memcpy(&version, bytes + kListVersion, sizeof(version));
    // Managed enumerators compare this version to notice a change, so it moves on even when the
    // count stays the same.
    ++version;
    std::memcpy(bytes + kListVersion, &version, sizeof(version));
}

// Fills one stream of n records from the vertices' member at one offset.
template <class T, class Member>
void SplitStream(ScriptingObjectPtr list, ScriptingClassPtr elementClass, const UIVertex* vertices,
                 uint32_t n, Member UIVertex::*member)
{
    // The member values lie apart inside the vertices, so they are first packed side by side here
    // and then copied into the list in one block.
    dynamic_array<T> stream(kMemTempAlloc);
    stream.resize_uninitialized(n);
    // Copies sizeof(T) bytes from the member, so T must have the member's layout. With n of 0 the
    // loop does not run, which matters because vertices is then null.
    for (uint32_t i = 0; i < n; ++i)
        std::memcpy(&stream[i], &(vertices[i].*member), sizeof(T));
    CopyIntoList<T>(list, elementClass, stream.data(), n);
}

// Resolves an optional object argument to its native object of type T. The result can be null and
// is handed on as it is, unlike a receiver, which goes through GetCheckedBindingReceiver.
template <class T> T* NullableArgument(ScriptingObjectPtr object)
{
    return dynamic_object_cast<T>(static_cast<Object*>(ScriptingObjectGetCachedPtr(object)));
}

// Turns a native object into what managed code receives; no object becomes a managed null, and no
// wrapper is asked for.
ScriptingObjectPtr WrapperOf(Object* object)
{
    return object != nullptr ? ScriptingWrapperForObject(object) : nullptr;
}

// Gives a reference, so the canvas natives make no null test of their own; the receiver is checked
// on each call, before the native method runs.
Canvas& SelfCanvas(ScriptingObjectPtr self)
{
    return GetCheckedBindingReceiver<Canvas>(self);
}

// The same receiver check for the canvas group natives.
CanvasGroup& SelfGroup(ScriptingObjectPtr self)
{
    return GetCheckedBindingReceiver<CanvasGroup>(self);
}

// The same receiver check for the renderer natives. The stream natives have no receiver and do not
// use it.
CanvasRenderer& SelfRenderer(ScriptingObjectPtr self)
{
    return GetCheckedBindingReceiver<CanvasRenderer>(self);
}

// Each entry pairs a managed class and method with its native. The natives are defined further
// down, so the table relies on their declarations in the header; a native left out here is not
// offered to managed code by this table.
const ScriptingBindingEntry kCanvasBindings[] = {
    TAVRO_BINDING(Canvas, get_renderMode),
    TAVRO_BINDING(Canvas, get_isRootCanvas),
    TAVRO_BINDING(Canvas, get_worldCamera),
    TAVRO_BINDING(Canvas, get_scaleFactor),
    TAVRO_BINDING(Canvas, set_scaleFactor),
    TAVRO_BINDING(Canvas, get_referencePixelsPerUnit),
    TAVRO_BINDING(Canvas, set_referencePixelsPerUnit),
    TAVRO_BINDING(Canvas, get_pixelPerfect),
    TAVRO_BINDING(Canvas, get_renderOrder),
    TAVRO_BINDING(Canvas, get_overrideSorting),
    TAVRO_BINDING(Canvas, set_overrideSorting),
    TAVRO_BINDING(Canvas, get_sortingOrder),
    TAVRO_BINDING(Canvas, set_sortingOrder),
    TAVRO_BINDING(Canvas, get_sortingLayerID),
    TAVRO_BINDING(Canvas, set_sortingLayerID),
    TAVRO_BINDING(Canvas, get_rootCanvas),
    TAVRO_BINDING(Canvas, GetDefaultCanvasMaterial),
};

// Alpha is the one group property with a setter; the other three can only be read through this
// table.
const ScriptingBindingEntry kCanvasGroupBindings[] = {
    TAVRO_BINDING(CanvasGroup, get_alpha),
    TAVRO_BINDING(CanvasGroup, set_alpha),
    TAVRO_BINDING(CanvasGroup, get_interactable),
    TAVRO_BINDING(CanvasGroup, get_blocksRaycasts),
    TAVRO_BINDING(CanvasGroup, get_ignoreParentGroups),
};

// Holds instance natives, which take the renderer as self, next to the three stream natives, which
// work on lists alone.
const ScriptingBindingEntry kCanvasRendererBindings[] = {
    TAVRO_BINDING(CanvasRenderer, INTERNAL_CALL_SetColor),
    TAVRO_BINDING(CanvasRenderer, INTERNAL_CALL_GetColor),
    TAVRO_BINDING(CanvasRenderer, INTERNAL_CALL_EnableRectClipping),
    TAVRO_BINDING(CanvasRenderer, DisableRectClipping),
    TAVRO_BINDING(CanvasRenderer, set_hasPopInstruction),
    TAVRO_BINDING(CanvasRenderer, get_materialCount),
    TAVRO_BINDING(CanvasRenderer, set_materialCount),
    TAVRO_BINDING(CanvasRenderer, SetMaterial),
    TAVRO_BINDING(CanvasRenderer, set_popMaterialCount),
    TAVRO_BINDING(CanvasRenderer, SetPopMaterial),
    TAVRO_BINDING(CanvasRenderer, SetTexture),
    TAVRO_BINDING(CanvasRenderer, SetMesh),
    TAVRO_BINDING(CanvasRenderer, Clear),
    TAVRO_BINDING(CanvasRenderer, SplitUIVertexStreamsInternal),
    TAVRO_BINDING(CanvasRenderer, SplitIndiciesStreamsInternal),
    TAVRO_BINDING(CanvasRenderer, CreateUIVertexStreamInternal),
    TAVRO_BINDING(CanvasRenderer, get_cull),
    TAVRO_BINDING(CanvasRenderer, set_cull),
    TAVRO_BINDING(CanvasRenderer, get_absoluteDepth),
    TAVRO_BINDING(CanvasRenderer, get_hasMoved),
};

// All three are static on the managed side: their natives take the rect, transform, canvas or
// camera as ordinary arguments.
const ScriptingBindingEntry kRectTransformUtilityBindings[] = {
    TAVRO_BINDING(RectTransformUtility, INTERNAL_CALL_RectangleContainsScreenPoint),
    TAVRO_BINDING(RectTransformUtility, INTERNAL_CALL_PixelAdjustPoint),
    TAVRO_BINDING(RectTransformUtility, INTERNAL_CALL_PixelAdjustRect),
};

// The number of entries is taken from the array itself, so a new entry needs no count to be
// changed. The table points at constant data that lives as long as the program.
ScriptingBindingTable GetCanvasBindings()
{
    return {kCanvasBindings, int(std::size(kCanvasBindings))};
}

ScriptingBindingTable GetCanvasGroupBindings()
{
    return {kCanvasGroupBindings, int(std::size(kCanvasGroupBindings))};
}

ScriptingBindingTable GetCanvasRendererBindings()
{
    return {kCanvasRendererBindings, int(std::size(kCanvasRendererBindings))};
}

ScriptingBindingTable GetRectTransformUtilityBindings()
{
    return {kRectTransformUtilityBindings, int(std::size(kRectTransformUtilityBindings))};
}

// AddCanvasBindingTables passes on just the getters listed here, so the table of a further class
// needs both a getter and a place in this array.
const ScriptingBindingTableGetter kBindingTables[] = {&GetCanvasBindings, &GetCanvasGroupBindings,
                                                      &GetCanvasRendererBindings,
                                                      &GetRectTransformUtilityBindings};
} // namespace

// Builds the cache on demand. The reference points at an object that FreeStreamClasses deletes, so
// fetch it anew for each operation instead of keeping it across a shutdown of the managed classes.
CanvasStreamClasses& GetCanvasStreamClasses()
{
    if (g_StreamClasses == nullptr)
    {
        SetUpStreamClasses();
        // After a free and a second first use the cache is built again, but this branch is skipped
        // because the callbacks are still in place.
        if (!g_StreamClassCallbacksRegistered)
        {
            g_StreamClassCallbacksRegistered = true;
            RegisterScriptingClassSetupCallbacks(&SetUpStreamClasses, &FreeStreamClasses);
        }
    }
    return *g_StreamClasses;
}

// ---- Canvas

int32_t Canvas_get_renderMode(ScriptingObjectPtr self)
{
    // Reports the effective mode rather than a stored setting, as the number of the native
    // enumeration; the managed enumeration must use the same values.
    return int32_t(SelfCanvas(self).GetEffectiveRenderMode());
}

int32_t Canvas_get_isRootCanvas(ScriptingObjectPtr self)
{
    return SelfCanvas(self).IsRootCanvas() ? 1 : 0;
}

ScriptingObjectPtr Canvas_get_worldCamera(ScriptingObjectPtr self)
{
    // The camera is asked of the root canvas, so a nested canvas reports its root's camera and not
    // one of its own. No camera gives a managed null.
    return WrapperOf(SelfCanvas(self).GetRootCanvas()->GetCamera());
}

float Canvas_get_scaleFactor(ScriptingObjectPtr self)
{
    return SelfCanvas(self).GetScaleFactor();
}

void Canvas_set_scaleFactor(ScriptingObjectPtr self, float value)
{
    SelfCanvas(self).SetScaleFactor(value);
}

float Canvas_get_referencePixelsPerUnit(ScriptingObjectPtr self)
{
    return SelfCanvas(self).GetReferencePixelsPerUnit();
}

void Canvas_set_referencePixelsPerUnit(ScriptingObjectPtr self, float value)
{
    SelfCanvas(self).SetReferencePixelsPerUnit(value);
}

int32_t Canvas_get_pixelPerfect(ScriptingObjectPtr self)
{
    return SelfCanvas(self).GetPixelPerfect() ? 1 : 0;
}

// The order is the canvas's position in the manager's list. Without a manager the answer is 0,
// which a caller cannot tell from a position of 0.
int32_t Canvas_get_renderOrder(ScriptingObjectPtr self)
{
    Canvas& canvas = SelfCanvas(self);
    UI::CanvasManager* manager = UI::GetCanvasManagerPtr();
    return manager != nullptr ? manager->IndexOf(canvas) : 0;
}

int32_t Canvas_get_overrideSorting(ScriptingObjectPtr self)
{
    return SelfCanvas(self).GetOverrideSorting() ? 1 : 0;
}

void Canvas_set_overrideSorting(ScriptingObjectPtr self, int32_t value)
{
    // Managed booleans arrive as integers; any value other than 0 counts as true.
    SelfCanvas(self).SetOverrideSorting(value != 0);
}

int32_t Canvas_get_sortingOrder(ScriptingObjectPtr self)
{
    return SelfCanvas(self).GetSortingOrder();
}

void Canvas_set_sortingOrder(ScriptingObjectPtr self, int32_t value)
{
    SelfCanvas(self).SetSortingOrder(value);
}

int32_t Canvas_get_sortingLayerID(ScriptingObjectPtr self)
{
    return SelfCanvas(self).GetSortingLayerID();
}

void Canvas_set_sortingLayerID(ScriptingObjectPtr self, int32_t value)
{
    SelfCanvas(self).SetSortingLayerID(value);
}

ScriptingObjectPtr Canvas_get_rootCanvas(ScriptingObjectPtr self)
{
    return WrapperOf(SelfCanvas(self).GetRootCanvas());
}

// Has no receiver: the material belongs to the UI module and not to one canvas. If there is none,
// managed code gets null.
ScriptingObjectPtr Canvas_GetDefaultCanvasMaterial()
{
    return WrapperOf(UI::GetDefaultCanvasMaterial());
}

// ---- CanvasGroup

float CanvasGroup_get_alpha(ScriptingObjectPtr self)
{
    return SelfGroup(self).GetAlpha();
}

void CanvasGroup_set_alpha(ScriptingObjectPtr self, float value)
{
    SelfGroup(self).SetAlpha(value);
}

int32_t CanvasGroup_get_interactable(ScriptingObjectPtr self)
{
    return SelfGroup(self).GetInteractable() ? 1 : 0;
}

int32_t CanvasGroup_get_blocksRaycasts(ScriptingObjectPtr self)
{
    return SelfGroup(self).GetBlocksRaycasts() ? 1 : 0;
}

int32_t CanvasGroup_get_ignoreParentGroups(ScriptingObjectPtr self)
{
    return SelfGroup(self).GetIgnoreParentGroups() ? 1 : 0;
}

// ---- CanvasRenderer

void CanvasRenderer_INTERNAL_CALL_SetColor(ScriptingObjectPtr self, const ColorRGBAf* color)
{
    // The colour arrives by address and is read without a null test, so the caller must pass a
    // valid pointer.
    SelfRenderer(self).SetColor(*color);
}

// The colour is returned through the caller's storage instead of as a return value; the pointer
// must be valid.
void CanvasRenderer_INTERNAL_CALL_GetColor(ScriptingObjectPtr self, ColorRGBAf* color)
{
    *color = SelfRenderer(self).GetColor();
}

void CanvasRenderer_INTERNAL_CALL_EnableRectClipping(ScriptingObjectPtr self, const Rectf* rect)
{
    // The rectangle is handed on as it arrives; no conversion between coordinate spaces takes
    // place here.
    SelfRenderer(self).EnableRectClipping(*rect);
}

void CanvasRenderer_DisableRectClipping(ScriptingObjectPtr self)
{
    SelfRenderer(self).DisableRectClipping();
}

void CanvasRenderer_set_hasPopInstruction(ScriptingObjectPtr self, int32_t value)
{
    SelfRenderer(self).SetHasPopInstruction(value != 0);
}

int32_t CanvasRenderer_get_materialCount(ScriptingObjectPtr self)
{
    return SelfRenderer(self).GetMaterialCount();
}

void CanvasRenderer_set_materialCount(ScriptingObjectPtr self, int32_t value)
{
    // The count is passed on unchanged, negative values included, so limits are a matter for the
    // renderer.
    SelfRenderer(self).SetMaterialCount(value);
}

void CanvasRenderer_SetMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material, int32_t index)
{
    // A material that resolves to null is still passed on together with its index, which is not
    // checked here.
    SelfRenderer(self).SetMaterial(NullableArgument<Material>(material), index);
}

void CanvasRenderer_set_popMaterialCount(ScriptingObjectPtr self, int32_t value)
{
    SelfRenderer(self).SetPopMaterialCount(value);
}

void CanvasRenderer_SetPopMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material, int32_t index)
{
    // Pop materials have a count and indices of their own, apart from those of SetMaterial.
    SelfRenderer(self).SetPopMaterial(NullableArgument<Material>(material), index);
}

void CanvasRenderer_SetTexture(ScriptingObjectPtr self, ScriptingObjectPtr texture)
{
    SelfRenderer(self).SetTexture(NullableArgument<Texture>(texture));
}

void CanvasRenderer_SetMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    SelfRenderer(self).SetMesh(NullableArgument<Mesh>(mesh));
}

void CanvasRenderer_Clear(ScriptingObjectPtr self)
{
    SelfRenderer(self).Clear();
}

// Takes a list of whole vertices apart into six lists, one for each member. All end up with the
// same count: 4 vertices give 4 positions, 4 colours and so on, and an empty vertex list sets all
// six counts to 0.
void CanvasRenderer_SplitUIVertexStreamsInternal(ScriptingObjectPtr vertices, ScriptingObjectPtr positions,
                                                 ScriptingObjectPtr colors, ScriptingObjectPtr uv0,
                                                 ScriptingObjectPtr uv1, ScriptingObjectPtr normals,
                                                 ScriptingObjectPtr tangents)
{
    // All seven lists are tested before the first is written, so a null list raises while the
    // others still hold their old contents.
    CheckedList(vertices, "vertex");
    CheckedList(positions, "position");
    CheckedList(colors, "colour");
    CheckedList(uv0, "uv0");
    CheckedList(uv1, "uv1");
    CheckedList(normals, "normal");
    CheckedList(tangents, "tangent");
    const CanvasStreamClasses& classes = GetCanvasStreamClasses();
    // The count and the record pointer are read once, before the writes, and serve all six
    // streams.
    const uint32_t n = ListCount(vertices);
    const UIVertex* records = ListElements<UIVertex>(vertices);
    SplitStream<Vector3f>(positions, classes.vector3, records, n, &UIVertex::position);
    SplitStream<Vector3f>(normals, classes.vector3, records, n, &UIVertex::normal);
    SplitStream<ColorRGBA>(colors, classes.color32, records, n, &UIVertex::color);
    SplitStream<Vector2f>(uv0, classes.vector2, records, n, &UIVertex::uv0);
    SplitStream<Vector2f>(uv1, classes.vector2, records, n, &UIVertex::uv1);
    SplitStream<Vector4f>(tangents, classes.vector4, records, n, &UIVertex::tangent);
}

// Writes the trivial index list 0, 1, 2 up to n - 1, since the split keeps one record per vertex
// and shares none. For 3 vertices the list becomes 0, 1, 2. Only the vertex count is used, not the
// vertices' contents.
void CanvasRenderer_SplitIndiciesStreamsInternal(ScriptingObjectPtr vertices, ScriptingObjectPtr indices)
{
    CheckedList(vertices, "vertex");
    CheckedList(indices, "index");
    const uint32_t n = ListCount(vertices);
    dynamic_array<int32_t> sequence(kMemTempAlloc);
    sequence.resize_uninitialized(n);
    for (uint32_t i = 0; i < n; ++i)
        sequence[i] = int32_t(i);
    CopyIntoList<int32_t>(indices, GetCanvasStreamClasses().int32, sequence.data(), n);
}

// Does the reverse of the split, following the indices: the output has one whole vertex per index,
// so shared records are written out again. Four stream records with the indices 0, 1, 2, 2, 3, 0
// give 6 vertices, where the third and fourth are equal.
void CanvasRenderer_CreateUIVertexStreamInternal(ScriptingObjectPtr vertices, ScriptingObjectPtr positions,
                                                 ScriptingObjectPtr colors, ScriptingObjectPtr uv0,
                                                 ScriptingObjectPtr uv1, ScriptingObjectPtr normals,
                                                 ScriptingObjectPtr tangents, ScriptingObjectPtr indices)
{
    // Gathered in an array so that the loop below can find the shortest of the six. Vertices and
    // indices stay out of it, because their counts do not limit which record may be named.
    const ScriptingObjectPtr streams[] = {
        CheckedList(positions, "position"),
        CheckedList(colors, "colour"),
        CheckedList(uv0, "uv0"),
        CheckedList(uv1, "uv1"),
        CheckedList(normals, "normal"),
        CheckedList(tangents, "tangent"),
    };
    CheckedList(vertices, "vertex");
    CheckedList(indices, "index");
    // An index must name a record of every stream: the shortest one bounds
    // them all. A bad index is refused before anything is written.
    uint32_t shortest = ListCount(streams[0]);
    for (ScriptingObjectPtr stream : streams)
        shortest = std::min(shortest, ListCount(stream));
    const uint32_t n = ListCount(indices);
    const int32_t* order = ListElements<int32_t>(indices);
    // With five streams of 4 records and one of 3, index 3 is refused although five streams could
    // serve it. An empty stream makes the bound 0, so that every index is refused and the null
    // pointer of that stream is never read below.
    for (uint32_t j = 0; j < n; ++j)
        if (order[j] < 0 || uint32_t(order[j]) >= shortest)
            ScriptingRaiseArgumentException(
                "Index %d at position %u is outside the vertex streams (%u records)", order[j], j, shortest);

    const Vector3f* position = ListElements<Vector3f>(positions);
    const ColorRGBA* color = ListElements<ColorRGBA>(colors);
    const Vector2f* first = ListElements<Vector2f>(uv0);
    const Vector2f* second = ListElements<Vector2f>(uv1);
    const Vector3f* normal = ListElements<Vector3f>(normals);
    const Vector4f* tangent = ListElements<Vector4f>(tangents);
    // Freed by its destructor also when the copy raises.
    dynamic_array<UIVertex> records(kMemTempAlloc);
    // The memory starts without values, so the loop must set each member of each record before the
    // copy.
    records.resize_uninitialized(n);
    for (uint32_t j = 0; j < n; ++j)
    {
        // The cast cannot change the value, because negative indices were refused above.
        const uint32_t d = uint32_t(order[j]);
        UIVertex& record = records[j];
        record.position = position[d];
        record.normal = normal[d];
        record.color = color[d];
        record.uv0 = first[d];
        record.uv1 = second[d];
        record.tangent = tangent[d];
    }
    // The managed list is first touched here, after all records are complete.
    CopyIntoList<UIVertex>(vertices, GetCanvasStreamClasses().uiVertex, records.data(), n);
}

int32_t CanvasRenderer_get_cull(ScriptingObjectPtr self)
{
    return SelfRenderer(self).GetCull() ? 1 : 0;
}

void CanvasRenderer_set_cull(ScriptingObjectPtr self, int32_t value)
{
    SelfRenderer(self).SetCull(value != 0);
}

int32_t CanvasRenderer_get_absoluteDepth(ScriptingObjectPtr self)
{
    return SelfRenderer(self).GetAbsoluteDepth();
}

int32_t CanvasRenderer_get_hasMoved(ScriptingObjectPtr self)
{
    return SelfRenderer(self).GetHasMoved() ? 1 : 0;
}

// ---- RectTransformUtility

int32_t RectTransformUtility_INTERNAL_CALL_RectangleContainsScreenPoint(ScriptingObjectPtr rect,
                                                                        const Vector2f* screenPoint,
                                                                        ScriptingObjectPtr camera)
{
    // The rect and camera are both resolved as optional arguments, so either can reach the utility
    // as null; the point is read by address and must be valid.
    return UI::RectangleContainsScreenPoint(NullableArgument<RectTransform>(rect), *screenPoint,
                                            NullableArgument<Camera>(camera))
               ? 1
               : 0;
}

// The adjusted point is written to out, and the input point is left as it is. The transform and
// canvas may resolve to null and are passed on that way.
void RectTransformUtility_INTERNAL_CALL_PixelAdjustPoint(const Vector2f* point, ScriptingObjectPtr transform,
                                                         ScriptingObjectPtr canvas, Vector2f* out)
{
    *out = UI::PixelAdjustPoint(*point, NullableArgument<Transform>(transform),
                                NullableArgument<Canvas>(canvas));
}

// Works like the point version, except that the input rectangle comes from the rect transform
// itself and is not an argument.
void RectTransformUtility_INTERNAL_CALL_PixelAdjustRect(ScriptingObjectPtr rect, ScriptingObjectPtr canvas,
                                                        Rectf* out)
{
    *out = UI::PixelAdjustRect(NullableArgument<RectTransform>(rect), NullableArgument<Canvas>(canvas));
}

void AddCanvasBindingTables()
{
    // Remembers the first call, so that running the start-up step again does not add the same
    // tables twice.
    static bool s_Added = false;
    if (s_Added)
        return;
    s_Added = true;
    AddScriptingBindingTables(kBindingTables, static_cast<int>(std::size(kBindingTables)));
}

// Only describes the start-up step; no table is added until the start-up code calls the function
// stored in the row.
EngineLibraryStartUp CanvasBindingsStartUp()
{
    return EngineLibraryStartUp{EngineLibrary::kCanvasBindings, nullptr, &AddCanvasBindingTables};
}
