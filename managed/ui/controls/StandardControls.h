#pragma once
// Ready-made controls as small trees of game objects with their sizes,
// anchors, sprites, colours and wiring. Each builder returns the root,
// unparented, for the caller to place under a canvas.
#include <cstdint>

#include "managed/engine/math/Color.h"
#include "managed/engine/math/Vector2.h"
#include "platform/pravik/Object.h"
#include "platform/pravik/Registration.h"

namespace TavroEngine
{
class GameObject;
class Sprite;
} // namespace TavroEngine

namespace TavroEngine::UI
{

class Selectable;
class UIImage;
class UIText;

class StandardControls final : public pravik::Object
{
    PRAVIK_OBJECT(StandardControls, pravik::Object)
public:
    // The sprites the builders use; any may be null.
    struct Resources
    {
        Sprite* standard; // the generic sliced frame
        Sprite* backgroundSprite;
        Sprite* inputFieldSprite;
        Sprite* knobSprite;
        Sprite* checkmarkSprite;
        Sprite* dropdownSprite; // the arrow
        Sprite* maskSprite;
    };

    static void StaticCtor();

    static GameObject* MakePanel(Resources resources);
    static GameObject* MakeButton(Resources resources);
    static GameObject* MakeText(Resources resources);
    static GameObject* MakeImage(Resources resources);
    static GameObject* MakeRawImage(Resources resources);
    static GameObject* MakeSlider(Resources resources);
    static GameObject* MakeScrollbar(Resources resources);
    static GameObject* MakeToggle(Resources resources);
    static GameObject* MakeScrollView(Resources resources);
    static GameObject* MakeInputField(Resources resources);
    static GameObject* MakeDropdown(Resources resources);

    static GameObject* MakeRoot(System::String* name, Vector2 size);
    static GameObject* MakeChild(System::String* name, GameObject* parent);
    static void AttachTo(GameObject* child, GameObject* parent);
    static void SetLayerDeep(GameObject* object, int32_t layer);
    static void ApplyTextDefaults(UIText* text);
    static void ApplyTransitionDefaults(Selectable* selectable);

    static inline Vector2 thickSize{};
    static inline Vector2 thinSize{};
    static inline Vector2 imageSize{};
    static inline Color selectableColour{};
    static inline Color panelColour{};
    static inline Color textColour{};

private:
    static void EnsureStatics();
    // A nine-sliced image of the sprite in the selectable colour.
    static UIImage* AddFramedImage(GameObject* object, Sprite* sprite);
};
PRAVIK_VALUE_TYPE(StandardControls::Resources);

} // namespace TavroEngine::UI
