#pragma once
// TavroEngine.Canvas, CanvasGroup and CanvasRenderer: the managed face of the
// engine's canvas UI. The engine's canvas code does the work behind the
// bindings; managed code of its own is the will-render event the canvas
// manager raises by name each frame, and the renderer's vertex-stream
// conveniences.
#include <cstdint>

#include "managed/engine/core/Component.h"
#include "managed/engine/math/Color.h"
#include "managed/engine/math/Color32.h"
#include "managed/engine/math/Rect.h"
#include "managed/engine/math/Vector2.h"
#include "managed/engine/math/Vector3.h"
#include "managed/engine/math/Vector4.h"
#include "managed/engine/rendering/UIVertex.h"
#include "platform/pravik/Delegate.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine
{

class Camera;
class Material;
class Mesh;
class Texture;

class Canvas final : public Component
{
    PRAVIK_OBJECT(Canvas, Component)
public:
    class WillRenderCanvases final : public pravik::DelegateOf<void()>
    {
        PRAVIK_OBJECT(WillRenderCanvases, pravik::DelegateOf<void()>)
    };

    // 0 overlay, 1 drawn by a camera, 2 in the world; of the root canvas.
    int32_t get_renderMode();
    bool get_isRootCanvas();
    Camera* get_worldCamera();
    float get_scaleFactor();
    void set_scaleFactor(float value);
    float get_referencePixelsPerUnit();
    void set_referencePixelsPerUnit(float value);
    bool get_pixelPerfect();
    int32_t get_renderOrder();
    bool get_overrideSorting();
    void set_overrideSorting(bool value);
    int32_t get_sortingOrder();
    void set_sortingOrder(int32_t value);
    int32_t get_sortingLayerID();
    void set_sortingLayerID(int32_t value);
    Canvas* get_rootCanvas();
    static Material* GetDefaultCanvasMaterial();

    static void add_willRenderCanvases(WillRenderCanvases* value);
    static void remove_willRenderCanvases(WillRenderCanvases* value);
    // Called by the canvas manager right before it updates its canvases;
    // a subscriber's exception stops the ones after it.
    static void SendWillRenderCanvases();
    static void ForceUpdateCanvases() { SendWillRenderCanvases(); }

    static WillRenderCanvases* willRenderCanvases; // null while nobody subscribed
};

class CanvasGroup final : public Component
{
    PRAVIK_OBJECT(CanvasGroup, Component)
public:
    float get_alpha();
    void set_alpha(float value);
    bool get_interactable();
    bool get_blocksRaycasts();
    bool get_ignoreParentGroups();
    // The UI library's raycast filter: a group lets a ray through to what
    // is under it exactly when it does not block raycasts, wherever it hits.
    bool AcceptsRaycastAt(Vector2 screenPoint, Camera* eventCamera);
};

class CanvasRenderer final : public Component
{
    PRAVIK_OBJECT(CanvasRenderer, Component)
public:
    using VertexList = System::Collections::Generic::List<UIVertex>;
    using Vector3List = System::Collections::Generic::List<Vector3>;
    using Color32List = System::Collections::Generic::List<Color32>;
    using Vector2List = System::Collections::Generic::List<Vector2>;
    using Vector4List = System::Collections::Generic::List<Vector4>;
    using IndexList = System::Collections::Generic::List<int32_t>;

    void SetColor(Color color);
    Color GetColor();
    void EnableRectClipping(Rect rect);
    void DisableRectClipping();
    void set_hasPopInstruction(bool value);
    int32_t get_materialCount();
    void set_materialCount(int32_t value);
    void set_popMaterialCount(int32_t value);
    bool get_cull();
    void set_cull(bool value);
    // -1 while the renderer is not placed in a canvas.
    int32_t get_absoluteDepth();
    bool get_hasMoved();
    void SetMaterial(Material* material, int32_t index);
    void SetPopMaterial(Material* material, int32_t index);
    void SetTexture(Texture* texture);
    void SetMesh(Mesh* mesh);
    void Clear();
    // Material 0 and the texture; keeps any further slots the renderer has.
    void SetMaterial(Material* material, Texture* texture);

    // Each channel list gets one entry per vertex and the index list
    // 0 .. count - 1.
    static void SplitUIVertexStreams(VertexList* verts, Vector3List* positions, Color32List* colors,
                                     Vector2List* uv0S, Vector2List* uv1S, Vector3List* normals,
                                     Vector4List* tangents, IndexList* indices);
    // One vertex per index, from each channel's entry at that index.
    static void CreateUIVertexStream(VertexList* verts, Vector3List* positions, Color32List* colors,
                                     Vector2List* uv0S, Vector2List* uv1S, Vector3List* normals,
                                     Vector4List* tangents, IndexList* indices);
    static void AddUIVertexStream(VertexList* verts, Vector3List* positions, Color32List* colors,
                                  Vector2List* uv0S, Vector2List* uv1S, Vector3List* normals,
                                  Vector4List* tangents);

    static void SplitUIVertexStreamsInternal(pravik::Object* verts, pravik::Object* positions,
                                             pravik::Object* colors, pravik::Object* uv0S,
                                             pravik::Object* uv1S, pravik::Object* normals,
                                             pravik::Object* tangents);
    static void SplitIndiciesStreamsInternal(pravik::Object* verts, pravik::Object* indices);
    static void CreateUIVertexStreamInternal(pravik::Object* verts, pravik::Object* positions,
                                             pravik::Object* colors, pravik::Object* uv0S,
                                             pravik::Object* uv1S, pravik::Object* normals,
                                             pravik::Object* tangents, pravik::Object* indices);

    // Private to managed code.
    static void INTERNAL_CALL_SetColor(CanvasRenderer* self, Color& color);
    static void INTERNAL_CALL_GetColor(CanvasRenderer* self, Color& color);
    static void INTERNAL_CALL_EnableRectClipping(CanvasRenderer* self, Rect& rect);
};

} // namespace TavroEngine
