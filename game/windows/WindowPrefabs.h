#pragma once
// WindowPrefabs: the object trees of the windows and scene changes, as their
// prefabs hold them: every part a behaviour reaches through a field is made
// and wired here, and each button's UI item sends its handler's message to
// the window. Every sprite shows the first sprite of the collection given
// (the data builder passes the game's interface sprites and sets the art of
// each part before it writes the prefab); texts are left without a font.
#include "game/plugins/GameMetadata.h"

namespace TavroEngine
{
class GameObject;
} // namespace TavroEngine

namespace game
{

class px2dSpriteCollectionData;

class WindowPrefabs final : public pravik::Object
{
    PRAVIK_OBJECT(WindowPrefabs, pravik::Object)
public:
    // How far from the middle a choice's two buttons stand.
    static constexpr float kPopupButtonStep = 0.55f;

    // The standard pop-up (a sliced background on the root, a message, three
    // labelled buttons: the notice's in the middle, the choice's two either
    // side), or the icon pop-up (a caption and an icon in place of the
    // background, one button).
    static TavroEngine::GameObject* MakePopup(bool icon, px2dSpriteCollectionData* sprites);
    // The door curtain: two doors shut at x = -/+1.2, open at -/+3.6, and
    // its hook prefab.
    static TavroEngine::GameObject* MakeSceneTransition(px2dSpriteCollectionData* sprites);
    static TavroEngine::GameObject* MakeDoorHook(px2dSpriteCollectionData* sprites);
    // The black full-screen fader.
    static TavroEngine::GameObject* MakeSceneFader(px2dSpriteCollectionData* sprites);
    // The level-up window, inactive until shown (a sliced background, rows
    // from 0.5 down, a footer, a close button that hides the panel), and
    // the prefab of its rows, made with it.
    static TavroEngine::GameObject* MakeLevelUpWindow(px2dSpriteCollectionData* sprites);
    static TavroEngine::GameObject* MakeLevelUpRow(px2dSpriteCollectionData* sprites);

    // A sprite of kind T showing the collection's first sprite.
    template <typename T>
    static T* AddSprite(TavroEngine::GameObject* holder, px2dSpriteCollectionData* sprites);
    // A child of the parent with its name.
    static TavroEngine::GameObject* MakeChild(TavroEngine::GameObject* parent, const char* name);
    // A button child: its UI item sends the message to the target on click.
    static TavroEngine::GameObject* MakeButton(TavroEngine::GameObject* parent, const char* name,
                                               TavroEngine::GameObject* target, const char* message);
};

} // namespace game
