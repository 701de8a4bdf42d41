#pragma once
// TutorialPrefabs: the object trees of the tutorial's prefabs, as the data
// builder writes them and the tests load them: every part a behaviour reaches
// through a field is made and wired here. Sprites show the first sprite of
// the collection given; texts are left without a font.
#include "game/plugins/GameMetadata.h"
#include "platform/pravik/Array.h"

namespace TavroEngine
{
class GameObject;
} // namespace TavroEngine

namespace game
{

class px2dSpriteCollectionData;

class TutorialPrefabs final : public pravik::Object
{
    PRAVIK_OBJECT(TutorialPrefabs, pravik::Object)
public:
    static constexpr int32_t kOverlayLayer = 5; // a layer of the touch interface

    // The frame around a hole (a sliced sprite, a little in front of the
    // overlay) and the pointer line (a tiled sprite).
    static TavroEngine::GameObject* MakeFrame(px2dSpriteCollectionData* sprites);
    static TavroEngine::GameObject* MakePointer(px2dSpriteCollectionData* sprites);
    // The overlay: its renderer, and the skip button at the top right of the
    // design screen, both on the touch interface's layer.
    static TavroEngine::GameObject* MakeSpotlight(TavroEngine::GameObject* framePrefab,
                                                  TavroEngine::GameObject* pointerPrefab);
    // A background panel and a text in front of it.
    static TavroEngine::GameObject* MakeTextBox(px2dSpriteCollectionData* sprites);
    // The window (sliding in, a dimmer that closes it on a tap) with its six
    // pages in order.
    static TavroEngine::GameObject* MakeWindow(pravik::Array<TavroEngine::GameObject*>* pages,
                                               px2dSpriteCollectionData* sprites);
};

} // namespace game
