#pragma once

#include <functional>
#include <string>
#include <vector>

// The game-controller framework, loaded at run time: a bundle at a fixed
// path, whose controller class lists the connected controllers. Controllers
// here are scripted or made by tests; each has the extended layout (two
// sticks, d-pad, shoulders, triggers, four face buttons), motion and a pause
// button. Main thread only.
extern const char* const
    kUIKitGameControllerFrameworkPath; // "/System/Library/Frameworks/GameController.framework"

// Whether the bundle at path loads (the framework is installed unless a test
// says otherwise).
bool UIKitLoadBundle(const char* path);
void UIKitSetGameControllerFrameworkInstalled(bool installed);

// The elements of a game controller's extended layout, then its pause button.
enum class UIKitPadElement
{
    kLeftStickX,
    kLeftStickY,
    kRightStickX,
    kRightStickY,
    kDpadUp,
    kDpadRight,
    kDpadDown,
    kDpadLeft,
    kLeftShoulder,
    kRightShoulder,
    kLeftTrigger,
    kRightTrigger,
    kButtonA,
    kButtonB,
    kButtonX,
    kButtonY,
    kPause,
};

// An element: pressed, and its analog value (0..1 for buttons, −1..1 for axes).
struct UIKitControllerElement
{
    bool pressed = false;
    float value = 0.0f;
};

class UIKitGameController
{
public:
    // The elements of the extended layout, by their one list (the pause
    // button, last there, is pressed rather than held).
    using Element = UIKitPadElement;
    using enum UIKitPadElement;
    static constexpr int kElementCount = int(UIKitPadElement::kPause);

    bool HasExtendedGamepad() const { return m_Extended; }
    bool HasGamepad() const { return true; }
    bool HasMotion() const { return m_Motion; }
    void SetLayout(bool extended, bool motion)
    {
        m_Extended = extended;
        m_Motion = motion;
    }
    const UIKitControllerElement& GetElement(Element element) const { return m_Elements[int(element)]; }
    // The d-pad's two axes, from its four directions.
    float DpadX() const { return m_Elements[int(kDpadRight)].value - m_Elements[int(kDpadLeft)].value; }
    float DpadY() const { return m_Elements[int(kDpadUp)].value - m_Elements[int(kDpadDown)].value; }

    // Motion: gravity, user acceleration, rotation rate (3 each), attitude (4).
    float gravity[3] = {0, 0, 0};
    float userAcceleration[3] = {0, 0, 0};
    float rotationRate[3] = {0, 0, 0};
    float attitude[4] = {0, 0, 0, 1};

    using PauseHandler = std::function<void(UIKitGameController*)>;
    bool HasPauseHandler() const { return static_cast<bool>(m_PauseHandler); }
    void SetPauseHandler(PauseHandler handler) { m_PauseHandler = std::move(handler); }

    // The system's side: an element moves (pressed while its value is not 0),
    // the pause button is pressed.
    void SetElement(Element element, float value);
    void PressPause();

private:
    UIKitControllerElement m_Elements[kElementCount];
    PauseHandler m_PauseHandler;
    bool m_Extended = true;
    bool m_Motion = false;
};

// The controller class by name ("GCController"), answering "controllers";
// null when the framework is not installed.
struct UIKitControllerClass;
UIKitControllerClass* UIKitLookUpControllerClass(const char* name);
const std::vector<UIKitGameController*>&
UIKitControllerClassControllers(UIKitControllerClass* controllerClass);

// Connected controllers in the platform's order; a new one goes last.
UIKitGameController* UIKitConnectGameController();
void UIKitDisconnectGameController(UIKitGameController* controller);
// Disconnects every controller and installs the framework again (tests).
void UIKitResetGameControllers();
