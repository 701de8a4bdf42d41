#pragma once
// TitleScreen: the opening scene. A cover fades away to show the title,
// whose letters are separate 2-D bodies, then fades back in and the scene
// moves on behind the black fade; a tap skips the wait, switches gravity on
// and blows the letters away from the tap point first. Every fade counts
// unscaled time. However late a tap comes, the next scene is asked for once.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/Routine.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine
{
class AudioSource;
class Rigidbody2D;
} // namespace TavroEngine

namespace game
{

class px2dBaseSprite;

class TitleScreen : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(TitleScreen, TavroEngine::PravikBehaviour)
public:
    static constexpr const char* kNextScene = "StageSelect";
    static constexpr const char* kIntroRoutine = "IntroRoutine";
    static constexpr const char* kLeaveRoutine = "LeaveRoutine";
    static constexpr float kPointScale = 0.0025f;

    void Ctor();

    void Start();
    void Update();
    pravik::Routine IntroRoutine();
    pravik::Routine LeaveRoutine();

    System::Collections::Generic::List<TavroEngine::Rigidbody2D*>* pieces;
    px2dBaseSprite* cover;
    TavroEngine::AudioSource* introSound;
    TavroEngine::AudioSource* tapSound;
    bool tapped;
    bool leaving; // the leave routine has begun: a second one is not started
    bool loadRequested;

private:
    void SetCoverAlpha(float alpha);
};

} // namespace game
