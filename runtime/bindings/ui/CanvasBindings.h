/*
 * Declares the native side of the managed canvas classes: the start-up row that adds their binding
 * tables, the cache of element classes for the vertex stream lists, and the natives themselves.
 * Instance natives take the managed object as their first argument and resolve it on each call,
 * while the stream and rect transform utility natives receive all they need as arguments. Small
 * structures travel by address, in and out, and engine objects travel as managed references that
 * may be null where the native treats them as optional.
 */
#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"

#include <cstdint>

#include "runtime/scripting/ScriptingTypes.h"

// These types appear below only behind pointers, so forward declarations are enough and includers
// are spared their headers.
struct ColorRGBAf;
struct Rectf;
struct Vector2f;

// The natives of the managed Canvas, CanvasGroup, CanvasRenderer and
// RectTransformUtility classes.
// The canvas natives' row of the start-up order: it adds their tables.
EngineLibraryStartUp CanvasBindingsStartUp();
// Can be called more than once; calls after the first do nothing.
void AddCanvasBindingTables();

// The managed element classes of the vertex stream lists, for the item arrays
// the stream natives make: looked up on first use and again whenever the
// managed classes are set up anew.
struct CanvasStreamClasses
{
    // Taken from the text module's scripting cache, not from the engine's class table like the
    // four that follow. It is used when whole vertices are assembled.
    ScriptingClassPtr uiVertex = nullptr;
    ScriptingClassPtr vector2 = nullptr;
    ScriptingClassPtr vector3 = nullptr;
    ScriptingClassPtr vector4 = nullptr;
    // The class of the packed colour in a vertex, whose records are ColorRGBA and not the float
    // colour that SetColor takes.
    ScriptingClassPtr color32 = nullptr;
    // Needed for the index list. It comes from the scripting manager's core classes, or by name
    // from the core library when those do not supply it.
    ScriptingClassPtr int32 = nullptr;
};
// Never gives null: the cache is built if it is not there. Its fields can still be null when a
// class was not found, and a list that must grow then raises an exception.
CanvasStreamClasses& GetCanvasStreamClasses();

// The natives, for the tests that call them as managed code would. Booleans
// travel as int32 (0 or 1).
int32_t Canvas_get_renderMode(ScriptingObjectPtr self);
int32_t Canvas_get_isRootCanvas(ScriptingObjectPtr self);
// The camera of the root canvas, or null if it has none.
ScriptingObjectPtr Canvas_get_worldCamera(ScriptingObjectPtr self);
float Canvas_get_scaleFactor(ScriptingObjectPtr self);
void Canvas_set_scaleFactor(ScriptingObjectPtr self, float value);
float Canvas_get_referencePixelsPerUnit(ScriptingObjectPtr self);
void Canvas_set_referencePixelsPerUnit(ScriptingObjectPtr self, float value);
int32_t Canvas_get_pixelPerfect(ScriptingObjectPtr self);
// A position in the canvas manager's list, and 0 when there is no manager.
int32_t Canvas_get_renderOrder(ScriptingObjectPtr self);
int32_t Canvas_get_overrideSorting(ScriptingObjectPtr self);
void Canvas_set_overrideSorting(ScriptingObjectPtr self, int32_t value);
int32_t Canvas_get_sortingOrder(ScriptingObjectPtr self);
void Canvas_set_sortingOrder(ScriptingObjectPtr self, int32_t value);
int32_t Canvas_get_sortingLayerID(ScriptingObjectPtr self);
void Canvas_set_sortingLayerID(ScriptingObjectPtr self, int32_t value);
ScriptingObjectPtr Canvas_get_rootCanvas(ScriptingObjectPtr self);
// The one canvas native without a receiver.
ScriptingObjectPtr Canvas_GetDefaultCanvasMaterial();

float CanvasGroup_get_alpha(ScriptingObjectPtr self);
void CanvasGroup_set_alpha(ScriptingObjectPtr self, float value);
int32_t CanvasGroup_get_interactable(ScriptingObjectPtr self);
int32_t CanvasGroup_get_blocksRaycasts(ScriptingObjectPtr self);
int32_t CanvasGroup_get_ignoreParentGroups(ScriptingObjectPtr self);

void CanvasRenderer_INTERNAL_CALL_SetColor(ScriptingObjectPtr self, const ColorRGBAf* color);
// Writes the result to color, which must point at storage of the caller.
void CanvasRenderer_INTERNAL_CALL_GetColor(ScriptingObjectPtr self, ColorRGBAf* color);
void CanvasRenderer_INTERNAL_CALL_EnableRectClipping(ScriptingObjectPtr self, const Rectf* rect);
void CanvasRenderer_DisableRectClipping(ScriptingObjectPtr self);
void CanvasRenderer_set_hasPopInstruction(ScriptingObjectPtr self, int32_t value);
int32_t CanvasRenderer_get_materialCount(ScriptingObjectPtr self);
void CanvasRenderer_set_materialCount(ScriptingObjectPtr self, int32_t value);
// The material may be null; the index goes to the renderer unchecked, as it does for
// SetPopMaterial.
void CanvasRenderer_SetMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material, int32_t index);
void CanvasRenderer_set_popMaterialCount(ScriptingObjectPtr self, int32_t value);
void CanvasRenderer_SetPopMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material, int32_t index);
void CanvasRenderer_SetTexture(ScriptingObjectPtr self, ScriptingObjectPtr texture);
void CanvasRenderer_SetMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh);
void CanvasRenderer_Clear(ScriptingObjectPtr self);
// Reads vertices and replaces the contents of the other six lists, reusing their arrays where they
// are long enough. Any null list raises before a list is changed.
void CanvasRenderer_SplitUIVertexStreamsInternal(ScriptingObjectPtr vertices, ScriptingObjectPtr positions,
                                                 ScriptingObjectPtr colors, ScriptingObjectPtr uv0,
                                                 ScriptingObjectPtr uv1, ScriptingObjectPtr normals,
                                                 ScriptingObjectPtr tangents);
// Fills indices with 0 up to the vertex count minus 1, to go with streams that were split one
// record per vertex.
void CanvasRenderer_SplitIndiciesStreamsInternal(ScriptingObjectPtr vertices, ScriptingObjectPtr indices);
// Replaces vertices with one record per index. An index that is negative, or not below the length
// of the shortest stream, raises and leaves vertices unchanged.
void CanvasRenderer_CreateUIVertexStreamInternal(ScriptingObjectPtr vertices, ScriptingObjectPtr positions,
                                                 ScriptingObjectPtr colors, ScriptingObjectPtr uv0,
                                                 ScriptingObjectPtr uv1, ScriptingObjectPtr normals,
                                                 ScriptingObjectPtr tangents, ScriptingObjectPtr indices);
int32_t CanvasRenderer_get_cull(ScriptingObjectPtr self);
void CanvasRenderer_set_cull(ScriptingObjectPtr self, int32_t value);
int32_t CanvasRenderer_get_absoluteDepth(ScriptingObjectPtr self);
int32_t CanvasRenderer_get_hasMoved(ScriptingObjectPtr self);

// Returns 1 when the point lies inside and 0 otherwise; both the rect and the camera are optional
// arguments.
int32_t RectTransformUtility_INTERNAL_CALL_RectangleContainsScreenPoint(ScriptingObjectPtr rect,
                                                                        const Vector2f* screenPoint,
                                                                        ScriptingObjectPtr camera);
// Here the point comes first and the result last, so the two Vector2f pointers must not be
// swapped.
void RectTransformUtility_INTERNAL_CALL_PixelAdjustPoint(const Vector2f* point, ScriptingObjectPtr transform,
                                                         ScriptingObjectPtr canvas, Vector2f* out);
void RectTransformUtility_INTERNAL_CALL_PixelAdjustRect(ScriptingObjectPtr rect, ScriptingObjectPtr canvas,
                                                        Rectf* out);
