#pragma once
// ScrollingTextScreen: a screen of random lines drifting up behind a white
// cover that fades away; it moves on to the next scene 100 s after the fade,
// or at once when a touch is released.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Vector2.h"
#include "platform/pravik/Routine.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine
{
class Component;
}

namespace game
{

class px2dBaseSprite;
class px2dTextMesh;

class ScrollingTextScreen final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(ScrollingTextScreen, TavroEngine::PravikBehaviour)
public:
    static constexpr int32_t kLineCount = 13;
    static constexpr float kFadeDelay = 0.3f;
    static constexpr float kStayAfterFade = 100.0f;
    static constexpr const char* kPrefix = "";
    static constexpr const char* kSuffix = "\n";
    static constexpr const char* kNextScene = "Title";
    static constexpr const char* kScreenRoutine = "RunScreen";

    void Ctor();

    void Start();
    void Update();
    pravik::Routine RunScreen();
    // The scene change, asked for once however many ways lead to it.
    void Leave();

    TavroEngine::Component* mover;
    px2dTextMesh* text;
    px2dBaseSprite* overlay;
    TavroEngine::Vector2 startPosition;
    float speed; // units a second
    System::Collections::Generic::List<System::String*>* lines;
    bool left;
};

} // namespace game
