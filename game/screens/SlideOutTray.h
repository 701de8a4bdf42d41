#pragma once
// SlideOutTray: a screen element that slides up out of its resting place
// when its button opens it and back when the button closes it, turning two
// gears as it moves. Until the player opens it the first time (a stored
// option), a hint arrow bobs beside it. The slides run on game time.
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Vector3.h"
#include "platform/pravik/Routine.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine
{
class GameObject;
class Transform;
} // namespace TavroEngine

namespace game
{

class SlideOutTray : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(SlideOutTray, TavroEngine::PravikBehaviour)
public:
    static constexpr const char* kSlideSound = "tray_slide";
    static constexpr const char* kOpenRoutine = "OpenRoutine";
    static constexpr const char* kCloseRoutine = "CloseRoutine";
    static constexpr const char* kHintBob = "HintBob";
    static constexpr float kOpenRise = 0.82f;

    void Ctor();

    void OnToggle() { wantOpen = !wantOpen; }
    void Start();
    void Update();
    void Open();

    pravik::Routine OpenRoutine();
    pravik::Routine CloseRoutine();
    pravik::Routine HintBob();

    TavroEngine::Component* gearA;
    TavroEngine::Component* gearB;
    TavroEngine::Transform* body;
    System::Collections::Generic::List<TavroEngine::GameObject*>* hiddenObjects;
    TavroEngine::Component* hint;
    float gearSpeed;
    TavroEngine::Vector3 restPosition;
    TavroEngine::Vector3 openPosition;
    bool wantOpen;
    bool moving;
    bool isOpen;
    bool openRunning;

private:
    // One frame of a slide to the end over the seconds, the gears at their
    // rates (degrees per second before the gear speed).
    void SlideStep(TavroEngine::Vector3 start, TavroEngine::Vector3 end, float& t, float duration,
                   float gearRateA, float gearRateB);
};

} // namespace game
