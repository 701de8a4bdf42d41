/*
 * Connects the managed Canvas, CanvasGroup and CanvasRenderer classes to the engine code that
 * holds their state. A call goes from a thin member function to a Binding named after the managed
 * method, and from there into the engine. The method tables and class definitions run the other
 * way, letting the runtime find these same C++ functions by managed name. The one piece of state
 * kept here is the static will-render delegate, which subscribers change and
 * SendWillRenderCanvases invokes. Beyond forwarding, the code chooses the material slots for a
 * textured renderer and splits a vertex-stream request into a channel call and an index call.
 */
#include "managed/engine/rendering/Canvas.h"

#include <algorithm>

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"
#include "managed/engine/rendering/Camera.h"
#include "managed/engine/rendering/Material.h"
#include "managed/engine/rendering/Mesh.h"
#include "managed/engine/rendering/Texture.h"
#include "platform/pravik/Cast.h"

namespace TavroEngine
{

// Static storage makes this null before any code runs, so sending the event before the first
// subscription does nothing.
Canvas::WillRenderCanvases* Canvas::willRenderCanvases;

namespace
{
// Each binding states its signature twice, as a C++ template argument and as text naming the
// managed method. The compiler checks calls against the first only, so both must be changed
// together. Instance methods pass the object as the first C++ argument although the text lists
// only the managed parameters: set_scaleFactor(System.Single) is called with a Canvas and a float.
Binding<int32_t(Canvas*)> s_GetRenderMode("TavroEngine.Canvas::get_renderMode()");
Binding<bool(Canvas*)> s_GetIsRootCanvas("TavroEngine.Canvas::get_isRootCanvas()");
Binding<Camera*(Canvas*)> s_GetWorldCamera("TavroEngine.Canvas::get_worldCamera()");
Binding<float(Canvas*)> s_GetScaleFactor("TavroEngine.Canvas::get_scaleFactor()");
Binding<void(Canvas*, float)> s_SetScaleFactor("TavroEngine.Canvas::set_scaleFactor(System.Single)");
Binding<float(Canvas*)> s_GetReferencePixelsPerUnit("TavroEngine.Canvas::get_referencePixelsPerUnit()");
Binding<void(Canvas*, float)>
    s_SetReferencePixelsPerUnit("TavroEngine.Canvas::set_referencePixelsPerUnit(System.Single)");
Binding<bool(Canvas*)> s_GetPixelPerfect("TavroEngine.Canvas::get_pixelPerfect()");
Binding<int32_t(Canvas*)> s_GetRenderOrder("TavroEngine.Canvas::get_renderOrder()");
Binding<bool(Canvas*)> s_GetOverrideSorting("TavroEngine.Canvas::get_overrideSorting()");
Binding<void(Canvas*, bool)> s_SetOverrideSorting("TavroEngine.Canvas::set_overrideSorting(System.Boolean)");
Binding<int32_t(Canvas*)> s_GetSortingOrder("TavroEngine.Canvas::get_sortingOrder()");
Binding<void(Canvas*, int32_t)> s_SetSortingOrder("TavroEngine.Canvas::set_sortingOrder(System.Int32)");
Binding<int32_t(Canvas*)> s_GetSortingLayerID("TavroEngine.Canvas::get_sortingLayerID()");
Binding<void(Canvas*, int32_t)> s_SetSortingLayerID("TavroEngine.Canvas::set_sortingLayerID(System.Int32)");
Binding<Canvas*(Canvas*)> s_GetRootCanvas("TavroEngine.Canvas::get_rootCanvas()");
// The managed method is static, so the signature has no object argument.
Binding<Material*()> s_GetDefaultCanvasMaterial("TavroEngine.Canvas::GetDefaultCanvasMaterial()");

Binding<float(CanvasGroup*)> s_GetAlpha("TavroEngine.CanvasGroup::get_alpha()");
Binding<void(CanvasGroup*, float)> s_SetAlpha("TavroEngine.CanvasGroup::set_alpha(System.Single)");
Binding<bool(CanvasGroup*)> s_GetInteractable("TavroEngine.CanvasGroup::get_interactable()");
Binding<bool(CanvasGroup*)> s_GetBlocksRaycasts("TavroEngine.CanvasGroup::get_blocksRaycasts()");
Binding<bool(CanvasGroup*)> s_GetIgnoreParentGroups("TavroEngine.CanvasGroup::get_ignoreParentGroups()");

// The INTERNAL_CALL entries are static, so here the text does list the renderer as a parameter.
// The colour crosses by reference, in both directions: this binding reads it and the next one
// fills it in, which is why the getter returns void.
Binding<void(CanvasRenderer*, Color&)> s_SetColor(
    "TavroEngine.CanvasRenderer::INTERNAL_CALL_SetColor(TavroEngine.CanvasRenderer,TavroEngine.Color&)");
Binding<void(CanvasRenderer*, Color&)> s_GetColor(
    "TavroEngine.CanvasRenderer::INTERNAL_CALL_GetColor(TavroEngine.CanvasRenderer,TavroEngine.Color&)");
Binding<void(CanvasRenderer*, Rect&)>
    s_EnableRectClipping("TavroEngine.CanvasRenderer::INTERNAL_CALL_EnableRectClipping(TavroEngine."
                         "CanvasRenderer,TavroEngine.Rect&)");
Binding<void(CanvasRenderer*)> s_DisableRectClipping("TavroEngine.CanvasRenderer::DisableRectClipping()");
Binding<void(CanvasRenderer*, bool)>
    s_SetHasPopInstruction("TavroEngine.CanvasRenderer::set_hasPopInstruction(System.Boolean)");
Binding<int32_t(CanvasRenderer*)> s_GetMaterialCount("TavroEngine.CanvasRenderer::get_materialCount()");
Binding<void(CanvasRenderer*, int32_t)>
    s_SetMaterialCount("TavroEngine.CanvasRenderer::set_materialCount(System.Int32)");
Binding<void(CanvasRenderer*, int32_t)>
    s_SetPopMaterialCount("TavroEngine.CanvasRenderer::set_popMaterialCount(System.Int32)");
Binding<bool(CanvasRenderer*)> s_GetCull("TavroEngine.CanvasRenderer::get_cull()");
Binding<void(CanvasRenderer*, bool)> s_SetCull("TavroEngine.CanvasRenderer::set_cull(System.Boolean)");
Binding<int32_t(CanvasRenderer*)> s_GetAbsoluteDepth("TavroEngine.CanvasRenderer::get_absoluteDepth()");
Binding<bool(CanvasRenderer*)> s_GetHasMoved("TavroEngine.CanvasRenderer::get_hasMoved()");
// Binds the overload that takes a slot index. The overload that takes a texture has no binding,
// because it is put together from other calls further down.
Binding<void(CanvasRenderer*, Material*, int32_t)>
    s_SetMaterial("TavroEngine.CanvasRenderer::SetMaterial(TavroEngine.Material,System.Int32)");
Binding<void(CanvasRenderer*, Material*, int32_t)>
    s_SetPopMaterial("TavroEngine.CanvasRenderer::SetPopMaterial(TavroEngine.Material,System.Int32)");
Binding<void(CanvasRenderer*, Texture*)>
    s_SetTexture("TavroEngine.CanvasRenderer::SetTexture(TavroEngine.Texture)");
Binding<void(CanvasRenderer*, Mesh*)> s_SetMesh("TavroEngine.CanvasRenderer::SetMesh(TavroEngine.Mesh)");
Binding<void(CanvasRenderer*)> s_Clear("TavroEngine.CanvasRenderer::Clear()");
// The lists cross as plain objects, so position alone tells the engine which list is which: the
// vertices first, then positions, colours, the two uv sets, normals and tangents.
Binding<void(pravik::Object*, pravik::Object*, pravik::Object*, pravik::Object*, pravik::Object*,
             pravik::Object*, pravik::Object*)>
    s_SplitUIVertexStreamsInternal("TavroEngine.CanvasRenderer::SplitUIVertexStreamsInternal(System.Object,"
                                   "System.Object,System.Object,System.Object,System.Object,System.Object,"
                                   "System.Object)");
// Index splitting is a separate engine call, so channels can be split without touching an index
// list, as AddUIVertexStream does.
Binding<void(pravik::Object*, pravik::Object*)> s_SplitIndiciesStreamsInternal(
    "TavroEngine.CanvasRenderer::SplitIndiciesStreamsInternal(System.Object,System.Object)");
// Takes the same seven lists in the same order, plus the index list at the end, which is an input
// here.
Binding<void(pravik::Object*, pravik::Object*, pravik::Object*, pravik::Object*, pravik::Object*,
             pravik::Object*, pravik::Object*, pravik::Object*)>
    s_CreateUIVertexStreamInternal("TavroEngine.CanvasRenderer::CreateUIVertexStreamInternal(System.Object,"
                                   "System.Object,System.Object,System.Object,System.Object,System.Object,"
                                   "System.Object,System.Object)");

// Flag for the instance methods in these tables that are not property accessors.
constexpr uint16_t kPublic = pravik::kMethodPublic;

// Managed code sees the field as private, though it is a public member in C++. Managed subscribers
// are meant to go through the add and remove accessors in the table below.
pravik::FieldInfo kCanvasFields[] = {
    PRAVIK_STATIC_FIELD(Canvas, willRenderCanvases, pravik::kFieldPrivate),
};
// The runtime reaches these functions through their listed names. SendWillRenderCanvases has to
// stay listed under exactly this name, because the canvas manager raises the event by name and no
// C++ call would reveal a mismatch at build time.
pravik::MethodInfo kCanvasMethods[] = {
    PRAVIK_METHOD(Canvas, get_renderMode, kAccessorMethod),
    PRAVIK_METHOD(Canvas, get_isRootCanvas, kAccessorMethod),
    PRAVIK_METHOD(Canvas, get_worldCamera, kAccessorMethod),
    PRAVIK_METHOD(Canvas, get_scaleFactor, kAccessorMethod),
    PRAVIK_METHOD(Canvas, set_scaleFactor, kAccessorMethod),
    PRAVIK_METHOD(Canvas, get_referencePixelsPerUnit, kAccessorMethod),
    PRAVIK_METHOD(Canvas, set_referencePixelsPerUnit, kAccessorMethod),
    PRAVIK_METHOD(Canvas, get_pixelPerfect, kAccessorMethod),
    PRAVIK_METHOD(Canvas, get_renderOrder, kAccessorMethod),
    PRAVIK_METHOD(Canvas, get_overrideSorting, kAccessorMethod),
    PRAVIK_METHOD(Canvas, set_overrideSorting, kAccessorMethod),
    PRAVIK_METHOD(Canvas, get_sortingOrder, kAccessorMethod),
    PRAVIK_METHOD(Canvas, set_sortingOrder, kAccessorMethod),
    PRAVIK_METHOD(Canvas, get_sortingLayerID, kAccessorMethod),
    PRAVIK_METHOD(Canvas, set_sortingLayerID, kAccessorMethod),
    PRAVIK_METHOD(Canvas, get_rootCanvas, kAccessorMethod),
    PRAVIK_METHOD(Canvas, GetDefaultCanvasMaterial, kStaticMethod),
    PRAVIK_METHOD(Canvas, add_willRenderCanvases, kStaticAccessor),
    PRAVIK_METHOD(Canvas, remove_willRenderCanvases, kStaticAccessor),
    PRAVIK_METHOD(Canvas, SendWillRenderCanvases, kStaticMethod),
    PRAVIK_METHOD(Canvas, ForceUpdateCanvases, kStaticMethod),
};
// The delegate class adds no methods of its own; its entries come from the DelegateOf<void()>
// base, whose signature must match the base declared in the header.
pravik::MethodInfo kWillRenderCanvasesMethods[] = {
    PRAVIK_DELEGATE_METHODS(pravik::kMethodPublic | pravik::kMethodVirtual, pravik::DelegateOf<void()>),
};
pravik::MethodInfo kCanvasGroupMethods[] = {
    PRAVIK_METHOD(CanvasGroup, get_alpha, kAccessorMethod),
    PRAVIK_METHOD(CanvasGroup, set_alpha, kAccessorMethod),
    PRAVIK_METHOD(CanvasGroup, get_interactable, kAccessorMethod),
    PRAVIK_METHOD(CanvasGroup, get_blocksRaycasts, kAccessorMethod),
    PRAVIK_METHOD(CanvasGroup, get_ignoreParentGroups, kAccessorMethod),
    PRAVIK_METHOD(CanvasGroup, AcceptsRaycastAt, kPublic),
};
// SetMaterial is overloaded, so its address alone is ambiguous. Each cast picks one overload, and
// PRAVIK_METHOD_AS gives both the same managed name, leaving the parameter types to tell them
// apart.
pravik::MethodInfo kCanvasRendererMethods[] = {
    PRAVIK_METHOD(CanvasRenderer, SetColor, kPublic),
    PRAVIK_METHOD(CanvasRenderer, GetColor, kPublic),
    PRAVIK_METHOD(CanvasRenderer, INTERNAL_CALL_SetColor, kPrivateStatic),
    PRAVIK_METHOD(CanvasRenderer, INTERNAL_CALL_GetColor, kPrivateStatic),
    PRAVIK_METHOD(CanvasRenderer, EnableRectClipping, kPublic),
    PRAVIK_METHOD(CanvasRenderer, INTERNAL_CALL_EnableRectClipping, kPrivateStatic),
    PRAVIK_METHOD(CanvasRenderer, DisableRectClipping, kPublic),
    PRAVIK_METHOD(CanvasRenderer, set_hasPopInstruction, kAccessorMethod),
    PRAVIK_METHOD(CanvasRenderer, get_materialCount, kAccessorMethod),
    PRAVIK_METHOD(CanvasRenderer, set_materialCount, kAccessorMethod),
    PRAVIK_METHOD(CanvasRenderer, set_popMaterialCount, kAccessorMethod),
    PRAVIK_METHOD(CanvasRenderer, get_cull, kAccessorMethod),
    PRAVIK_METHOD(CanvasRenderer, set_cull, kAccessorMethod),
    PRAVIK_METHOD(CanvasRenderer, get_absoluteDepth, kAccessorMethod),
    PRAVIK_METHOD(CanvasRenderer, get_hasMoved, kAccessorMethod),
    PRAVIK_METHOD_AS("SetMaterial",
                     static_cast<void (CanvasRenderer::*)(Material*, int32_t)>(&CanvasRenderer::SetMaterial),
                     kPublic),
    PRAVIK_METHOD_AS("SetMaterial",
                     static_cast<void (CanvasRenderer::*)(Material*, Texture*)>(&CanvasRenderer::SetMaterial),
                     kPublic),
    PRAVIK_METHOD(CanvasRenderer, SetPopMaterial, kPublic),
    PRAVIK_METHOD(CanvasRenderer, SetTexture, kPublic),
    PRAVIK_METHOD(CanvasRenderer, SetMesh, kPublic),
    PRAVIK_METHOD(CanvasRenderer, Clear, kPublic),
    PRAVIK_METHOD(CanvasRenderer, SplitUIVertexStreams, kStaticMethod),
    PRAVIK_METHOD(CanvasRenderer, CreateUIVertexStream, kStaticMethod),
    PRAVIK_METHOD(CanvasRenderer, AddUIVertexStream, kStaticMethod),
    PRAVIK_METHOD(CanvasRenderer, SplitUIVertexStreamsInternal, kPrivateStatic),
    PRAVIK_METHOD(CanvasRenderer, SplitIndiciesStreamsInternal, kPrivateStatic),
    PRAVIK_METHOD(CanvasRenderer, CreateUIVertexStreamInternal, kPrivateStatic),
};
} // namespace

// The sealed flag mirrors final on the C++ class; the two should change together.
PRAVIK_DEFINE_CLASS(Canvas, {.image = kEngineImage,
                             .nameSpace = "TavroEngine",
                             .name = "Canvas",
                             .flags = pravik::kTypePublic | pravik::kTypeSealed,
                             .fields = kCanvasFields,
                             .methods = kCanvasMethods});
// declaringType ties the delegate to Canvas as a nested type, which is also why it carries the
// nested form of the public flag.
PRAVIK_DEFINE_CLASS(Canvas::WillRenderCanvases, {.image = kEngineImage,
                                                 .nameSpace = "",
                                                 .name = "WillRenderCanvases",
                                                 .declaringType = &pravik::ClassOf<Canvas>,
                                                 .flags = pravik::kTypeNestedPublic | pravik::kTypeSealed,
                                                 .methods = kWillRenderCanvasesMethods});
// No field table is given because the group has no managed fields: its values are all read from
// and written to the engine. The same holds for CanvasRenderer.
PRAVIK_DEFINE_CLASS(CanvasGroup, {.image = kEngineImage,
                                  .nameSpace = "TavroEngine",
                                  .name = "CanvasGroup",
                                  .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                  .methods = kCanvasGroupMethods});
PRAVIK_DEFINE_CLASS(CanvasRenderer, {.image = kEngineImage,
                                     .nameSpace = "TavroEngine",
                                     .name = "CanvasRenderer",
                                     .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                     .methods = kCanvasRendererMethods});

// Nothing is cached on the managed side. This getter and the ones below ask the engine on every
// call, so two reads can differ if the engine's state changed between them.
int32_t Canvas::get_renderMode()
{
    return s_GetRenderMode(this);
}

bool Canvas::get_isRootCanvas()
{
    return s_GetIsRootCanvas(this);
}

Camera* Canvas::get_worldCamera()
{
    return s_GetWorldCamera(this);
}

float Canvas::get_scaleFactor()
{
    return s_GetScaleFactor(this);
}

// The value is forwarded as given, with no range check on this side; the same goes for the other
// setters here.
void Canvas::set_scaleFactor(float value)
{
    s_SetScaleFactor(this, value);
}

float Canvas::get_referencePixelsPerUnit()
{
    return s_GetReferencePixelsPerUnit(this);
}

void Canvas::set_referencePixelsPerUnit(float value)
{
    s_SetReferencePixelsPerUnit(this, value);
}

bool Canvas::get_pixelPerfect()
{
    return s_GetPixelPerfect(this);
}

int32_t Canvas::get_renderOrder()
{
    return s_GetRenderOrder(this);
}

bool Canvas::get_overrideSorting()
{
    return s_GetOverrideSorting(this);
}

void Canvas::set_overrideSorting(bool value)
{
    s_SetOverrideSorting(this, value);
}

int32_t Canvas::get_sortingOrder()
{
    return s_GetSortingOrder(this);
}

void Canvas::set_sortingOrder(int32_t value)
{
    s_SetSortingOrder(this, value);
}

int32_t Canvas::get_sortingLayerID()
{
    return s_GetSortingLayerID(this);
}

void Canvas::set_sortingLayerID(int32_t value)
{
    s_SetSortingLayerID(this, value);
}

Canvas* Canvas::get_rootCanvas()
{
    return s_GetRootCanvas(this);
}

Material* Canvas::GetDefaultCanvasMaterial()
{
    return s_GetDefaultCanvasMaterial();
}

// Combine returns a delegate holding the old subscribers followed by the new one, typed as the
// base Delegate, hence the cast back. A null value leaves the list as it was, and subscribing the
// same callback twice makes it run twice per send.
void Canvas::add_willRenderCanvases(WillRenderCanvases* value)
{
    willRenderCanvases =
        pravik::Cast<WillRenderCanvases>(System::Delegate::Combine(willRenderCanvases, value));
}

// Remove drops the last matching entry only: with A, B, A subscribed, removing A leaves A, B.
// Removing a callback that was not subscribed changes nothing. When the final entry goes, the
// result is null, which returns the field to its unsubscribed state.
void Canvas::remove_willRenderCanvases(WillRenderCanvases* value)
{
    willRenderCanvases =
        pravik::Cast<WillRenderCanvases>(System::Delegate::Remove(willRenderCanvases, value));
}

void Canvas::SendWillRenderCanvases()
{
    // An empty event is a null pointer, not an empty list, so the test must come before Invoke.
    // Delegates are immutable, so a subscriber that adds or removes callbacks replaces the field
    // without altering the list now running; the change shows at the next send.
    // ForceUpdateCanvases also comes through here, so calling it from a subscriber starts a nested
    // round.
    if (willRenderCanvases != nullptr)
        willRenderCanvases->Invoke();
}

float CanvasGroup::get_alpha()
{
    return s_GetAlpha(this);
}

void CanvasGroup::set_alpha(float value)
{
    s_SetAlpha(this, value);
}

bool CanvasGroup::get_interactable()
{
    return s_GetInteractable(this);
}

bool CanvasGroup::get_blocksRaycasts()
{
    return s_GetBlocksRaycasts(this);
}

bool CanvasGroup::get_ignoreParentGroups()
{
    return s_GetIgnoreParentGroups(this);
}

// The point and camera are part of the filter's signature but play no part in the answer, so they
// are left unnamed. Alpha, interactable and the parent-group setting are not consulted here
// either.
bool CanvasGroup::AcceptsRaycastAt(Vector2, Camera*)
{
    return get_blocksRaycasts();
}

void CanvasRenderer::SetColor(Color color)
{
    // The colour was passed by value, so the reference handed on is to this function's own copy
    // and the caller's colour cannot change.
    INTERNAL_CALL_SetColor(this, color);
}

void CanvasRenderer::INTERNAL_CALL_SetColor(CanvasRenderer* self, Color& color)
{
    s_SetColor(self, color);
}

Color CanvasRenderer::GetColor()
{
    // The engine writes its answer through the reference, so the local has to exist first;
    // initialising it keeps the returned colour defined even before that write.
    Color color{};
    INTERNAL_CALL_GetColor(this, color);
    return color;
}

void CanvasRenderer::INTERNAL_CALL_GetColor(CanvasRenderer* self, Color& color)
{
    s_GetColor(self, color);
}

void CanvasRenderer::EnableRectClipping(Rect rect)
{
    // The reference points at the by-value parameter and is valid only until this call returns.
    INTERNAL_CALL_EnableRectClipping(this, rect);
}

void CanvasRenderer::INTERNAL_CALL_EnableRectClipping(CanvasRenderer* self, Rect& rect)
{
    s_EnableRectClipping(self, rect);
}

void CanvasRenderer::DisableRectClipping()
{
    s_DisableRectClipping(this);
}

void CanvasRenderer::set_hasPopInstruction(bool value)
{
    s_SetHasPopInstruction(this, value);
}

int32_t CanvasRenderer::get_materialCount()
{
    return s_GetMaterialCount(this);
}

void CanvasRenderer::set_materialCount(int32_t value)
{
    s_SetMaterialCount(this, value);
}

void CanvasRenderer::set_popMaterialCount(int32_t value)
{
    s_SetPopMaterialCount(this, value);
}

bool CanvasRenderer::get_cull()
{
    return s_GetCull(this);
}

void CanvasRenderer::set_cull(bool value)
{
    s_SetCull(this, value);
}

int32_t CanvasRenderer::get_absoluteDepth()
{
    return s_GetAbsoluteDepth(this);
}

bool CanvasRenderer::get_hasMoved()
{
    return s_GetHasMoved(this);
}

// Slots count from 0. The index is forwarded as given, so the caller should raise
// set_materialCount first when it needs a further slot.
void CanvasRenderer::SetMaterial(Material* material, int32_t index)
{
    s_SetMaterial(this, material, index);
}

// Pop materials have their own count, set through set_popMaterialCount. The class has no getter
// for it, so a caller that needs the number must remember it.
void CanvasRenderer::SetPopMaterial(Material* material, int32_t index)
{
    s_SetPopMaterial(this, material, index);
}

void CanvasRenderer::SetTexture(Texture* texture)
{
    s_SetTexture(this, texture);
}

void CanvasRenderer::SetMesh(Mesh* mesh)
{
    s_SetMesh(this, mesh);
}

void CanvasRenderer::Clear()
{
    s_Clear(this);
}

void CanvasRenderer::SetMaterial(Material* material, Texture* texture)
{
    // Makes sure slot 0 exists before it is filled, without dropping slots already there: a count
    // of 0 becomes 1, while a count of 3 stays 3.
    set_materialCount(std::max(1, get_materialCount()));
    // The literal 0 selects the index overload, since an exact int match beats conversion to a
    // null Texture pointer. Writing nullptr here would select this very method and recurse without
    // end.
    SetMaterial(material, 0);
    SetTexture(texture);
}

void CanvasRenderer::SplitUIVertexStreams(VertexList* verts, Vector3List* positions, Color32List* colors,
                                          Vector2List* uv0S, Vector2List* uv1S, Vector3List* normals,
                                          Vector4List* tangents, IndexList* indices)
{
    // Channels and indices are filled by two calls that both read the vertex list. The indices
    // depend only on how many vertices there are, so the second call needs no channel. Six
    // vertices give six entries per channel and indices 0 to 5, with no vertex shared between
    // triangles.
    SplitUIVertexStreamsInternal(verts, positions, colors, uv0S, uv1S, normals, tangents);
    SplitIndiciesStreamsInternal(verts, indices);
}

void CanvasRenderer::CreateUIVertexStream(VertexList* verts, Vector3List* positions, Color32List* colors,
                                          Vector2List* uv0S, Vector2List* uv1S, Vector3List* normals,
                                          Vector4List* tangents, IndexList* indices)
{
    // Works in the opposite direction from the split: the vertex list is the output, though it
    // still comes first. Four entries per channel with indices 0, 1, 2, 2, 3, 0 give six vertices,
    // entries 0 and 2 being used twice.
    CreateUIVertexStreamInternal(verts, positions, colors, uv0S, uv1S, normals, tangents, indices);
}

void CanvasRenderer::AddUIVertexStream(VertexList* verts, Vector3List* positions, Color32List* colors,
                                       Vector2List* uv0S, Vector2List* uv1S, Vector3List* normals,
                                       Vector4List* tangents)
{
    // This is the first half of SplitUIVertexStreams, so the channel lists are treated the same
    // way in both. With no index list involved, the caller supplies its own indices and can share
    // vertices between triangles.
    SplitUIVertexStreamsInternal(verts, positions, colors, uv0S, uv1S, normals, tangents);
}

// With each parameter typed as a plain object, the compiler cannot notice swapped lists. The typed
// callers above catch some mix-ups, but not positions with normals or uv0S with uv1S, which have
// the same list types.
void CanvasRenderer::SplitUIVertexStreamsInternal(pravik::Object* verts, pravik::Object* positions,
                                                  pravik::Object* colors, pravik::Object* uv0S,
                                                  pravik::Object* uv1S, pravik::Object* normals,
                                                  pravik::Object* tangents)
{
    s_SplitUIVertexStreamsInternal(verts, positions, colors, uv0S, uv1S, normals, tangents);
}

void CanvasRenderer::SplitIndiciesStreamsInternal(pravik::Object* verts, pravik::Object* indices)
{
    s_SplitIndiciesStreamsInternal(verts, indices);
}

// The argument order has to match the binding's text exactly, with the index list last.
void CanvasRenderer::CreateUIVertexStreamInternal(pravik::Object* verts, pravik::Object* positions,
                                                  pravik::Object* colors, pravik::Object* uv0S,
                                                  pravik::Object* uv1S, pravik::Object* normals,
                                                  pravik::Object* tangents, pravik::Object* indices)
{
    s_CreateUIVertexStreamInternal(verts, positions, colors, uv0S, uv1S, normals, tangents, indices);
}

} // namespace TavroEngine
