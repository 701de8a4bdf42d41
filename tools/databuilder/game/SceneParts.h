#pragma once
// SceneParts: what the game's scenes build their screens from: parts under
// a parent, sprites looked up by name in the game's atlases (a name an
// atlas lacks is remembered as the build's error), sliced panels, labels,
// buttons, toggles and sliders of the toolkit, laid out in the points of
// the 480 x 270 screen every window is drawn for (0.01 units a point).
#include <cstdint>
#include <string>

#include "game/screens/DesignScreen.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/toolkit2d/sprites/px2dSpriteCollectionData.h"
#include "managed/engine/math/Vector2.h"
#include "managed/engine/math/Vector3.h"
#include "tools/databuilder/game/GamePrefabs.h"

namespace TavroEngine
{
class GameObject;
}
namespace game
{
class px2dSlicedSprite;
class px2dTextMesh;
class px2dUIScrollbar;
class px2dUIToggleButton;
} // namespace game

// The layout's size in points: the screen the windows are laid out for.
inline constexpr float kLayoutWidth = float(game::kDesignScreenWidth);
inline constexpr float kLayoutHeight = float(game::kDesignScreenHeight);
// Text anchors (row by row from the top: upper, middle, lower): the upper
// row's left and right, the middle row's left, centre and right.
inline constexpr int32_t kTextUpperLeft = 0;
inline constexpr int32_t kTextUpperRight = 2;
inline constexpr int32_t kTextMiddleLeft = 3;
inline constexpr int32_t kTextMiddle = 4;
inline constexpr int32_t kTextMiddleRight = 5;

// A point of the layout (x to the right, y up from the bottom-left corner)
// in a window's own space, centred on the origin.
TavroEngine::Vector3 LayoutPoint(float x, float y, float z = 0.0f);

class SceneParts
{
public:
    using Go = TavroEngine::GameObject;
    using Sprites = game::px2dSpriteCollectionData;

    SceneParts(Sprites* ui, Sprites* icons, Sprites* battle) : m_Ui(ui), m_Icons(icons), m_Battle(battle) {}

    Sprites* Ui() const { return m_Ui; }
    Sprites* Icons() const { return m_Icons; }
    Sprites* Battle() const { return m_Battle; }
    const std::string& Missing() const { return m_Missing; }

    static Go* Part(Go* parent, const char* name, TavroEngine::Vector3 at = TavroEngine::Vector3(0, 0, 0));

    // A sprite of kind T showing the atlas's sprite of that name.
    template <class T> T* Picture(Go* holder, Sprites* sprites, const char* name);

    // A sliced panel of the interface atlas, its size in layout points.
    game::px2dSlicedSprite* Panel(Go* holder, const char* name, float width, float height);

    static game::px2dTextMesh* Label(Go* parent, const char* name, TavroEngine::Vector3 at,
                                     const char* text = "");
    // A label that only ever shows a whole number (a count, a price, a
    // level): its mesh holds kNumberCharacterLimit characters rather than a
    // label's 200, as the renderer draws every character a mesh holds,
    // shown or not, each frame.
    static game::px2dTextMesh* Number(Go* parent, const char* name, TavroEngine::Vector3 at,
                                      const char* text = "");
    // A label of a text key ("$..." or "#..."), shown in the player's
    // language, at the anchor.
    static game::px2dTextMesh* Caption(Go* parent, const char* name, TavroEngine::Vector3 at, const char* key,
                                       int32_t anchor = kTextMiddle);

    // A tappable part: its UI item sends the message to the target, through a
    // box of the size in layout points.
    static Go* Button(Go* parent, const char* name, TavroEngine::Vector3 at, float width, float height,
                      Go* target, const char* message);
    // The same, drawn as a button of the interface atlas with its caption.
    Go* TextButton(Go* parent, const char* name, TavroEngine::Vector3 at, float width, float height,
                   Go* target, const char* message, const char* captionKey);
    // A toggle button: its off and on faces (each a button with its caption)
    // swap as it flips; a flip by the player sends the message (with the
    // toggle) to the target when one is named.
    game::px2dUIToggleButton* Toggle(Go* parent, const char* name, TavroEngine::Vector3 at, float width,
                                     float height, Go* target, const char* message, const char* offKey,
                                     const char* onKey);
    // A slider along x from its part's point to `width` points right of it:
    // the track (pressed, the thumb jumps there) and the thumb dragged on it.
    game::px2dUIScrollbar* Slider(Go* parent, const char* name, TavroEngine::Vector3 at, float width);

private:
    void NoteMissing(Sprites* sprites, const char* name);

    Sprites* m_Ui;
    Sprites* m_Icons;
    Sprites* m_Battle;
    std::string m_Missing;
};

template <class T> T* SceneParts::Picture(Go* holder, Sprites* sprites, const char* name)
{
    GiveRenderers(holder);
    T* sprite = game::px2dBaseSprite::AttachSprite<T>(holder, sprites, System::String::New(name));
    if (sprite != nullptr)
        return sprite;
    NoteMissing(sprites, name);
    return game::px2dBaseSprite::AttachSprite<T>(holder, sprites, 0);
}
