/*
 * Keeps a single dictionary from canvas to the set of graphics registered under it, built on first
 * use. Adding creates a canvas's set when needed, and lookups hand out that live set, or a shared
 * empty one when the canvas is null or unknown.
 */
#include "managed/ui/graphics/GraphicRegistry.h"

#include "managed/engine/rendering/Canvas.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/graphics/Graphic.h"

namespace TavroEngine::UI
{

namespace
{
pravik::FieldInfo kGraphicRegistryFields[] = {
    PRAVIK_FIELD(GraphicRegistry, m_Graphics, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GraphicRegistry, Instance, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GraphicRegistry, s_Empty, pravik::kFieldPrivate),
};
pravik::MethodInfo kGraphicRegistryMethods[] = {
    PRAVIK_METHOD(GraphicRegistry, get_instance, kUiStaticMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(GraphicRegistry, AddGraphic, kUiStaticMethod),
    PRAVIK_METHOD(GraphicRegistry, RemoveGraphic, kUiStaticMethod),
    PRAVIK_METHOD(GraphicRegistry, GraphicsOfCanvas, kUiStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(GraphicRegistry, {.image = kUiImage,
                                      .nameSpace = "TavroEngine.UI",
                                      .name = "GraphicRegistry",
                                      .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                      .fields = kGraphicRegistryFields,
                                      .methods = kGraphicRegistryMethods});

void GraphicRegistry::Ctor()
{
    pravik::Object::Ctor();
    m_Graphics = pravik::New<System::Collections::Generic::Dictionary<Canvas*, GraphicSet*>>();
}

// The empty set is created together with the instance, so it is valid only after this has run
// once.
GraphicRegistry* GraphicRegistry::get_instance()
{
    if (Instance == nullptr)
    {
        s_Empty = pravik::New<GraphicSet>();
        Instance = pravik::New<GraphicRegistry>();
    }
    return Instance;
}

void GraphicRegistry::AddGraphic(Canvas* canvas, Graphic* graphic)
{
    if (canvas == nullptr)
        return;
    auto* graphics = get_instance()->m_Graphics;
    GraphicSet* set = nullptr;
    if (graphics->TryGetValue(canvas, &set))
    {
        // The set may already hold the graphic, so a repeated registration changes nothing. The
        // new set below has no such case and can add directly.
        set->AddIfAbsent(graphic);
        return;
    }
    set = pravik::New<GraphicSet>();
    set->Add(graphic);
    graphics->Add(canvas, set);
}

void GraphicRegistry::RemoveGraphic(Canvas* canvas, Graphic* graphic)
{
    if (canvas == nullptr)
        return;
    GraphicSet* set = nullptr;
    if (get_instance()->m_Graphics->TryGetValue(canvas, &set))
        set->Remove(graphic);
}

// The caller gets the registry's own set, not a copy: later additions and removals show in it. The
// empty set is shared between callers, so nothing may be added to it.
GraphicRegistry::GraphicSet* GraphicRegistry::GraphicsOfCanvas(Canvas* canvas)
{
    GraphicSet* set = nullptr;
    if (canvas != nullptr && get_instance()->m_Graphics->TryGetValue(canvas, &set))
        return set;
    // A null canvas skips the lookup above, so the instance may not exist yet. The comma runs
    // get_instance first, and only then is s_Empty read.
    return get_instance(), s_Empty;
}

} // namespace TavroEngine::UI
