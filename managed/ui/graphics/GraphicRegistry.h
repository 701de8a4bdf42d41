#pragma once
// For each canvas, the graphics drawn under it: what the graphic raycaster
// tests and the masks walk.
#include "managed/ui/utility/OrderedSet.h"
#include "platform/pravik/collections/Dictionary.h"

namespace TavroEngine
{
class Canvas;
}

namespace TavroEngine::UI
{

class Graphic;

class GraphicRegistry final : public pravik::Object
{
    PRAVIK_OBJECT(GraphicRegistry, pravik::Object)
public:
    using GraphicSet = OrderedSet<Graphic*>;

    void Ctor();
    static GraphicRegistry* get_instance();

    // A null canvas: nothing. A graphic is listed once per canvas.
    static void AddGraphic(Canvas* canvas, Graphic* graphic);
    // An emptied set stays.
    static void RemoveGraphic(Canvas* canvas, Graphic* graphic);
    // One shared empty set for every canvas without graphics.
    static GraphicSet* GraphicsOfCanvas(Canvas* canvas);

    System::Collections::Generic::Dictionary<Canvas*, GraphicSet*>* m_Graphics;

    static inline GraphicRegistry* Instance = nullptr;
    static inline GraphicSet* s_Empty = nullptr;
};

} // namespace TavroEngine::UI
