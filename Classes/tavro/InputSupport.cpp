/*
 * Connects the game view's touches to the engine at launch and replays recorded input frame by
 * frame. A script is first parsed with its key names checked, then handed to a driver that
 * remembers its position between frames.
 */
#include "Classes/tavro/InputSupport.h"

#include "Classes/TavroAppController.h"
#include "Classes/tavro/GameControllers.h"
#include "Classes/tavro/MotionSensors.h"
#include "Classes/ui/KeyboardDelegate.h"
#include "Classes/ui/TavroView.h"
#include "platform-ios/SensorInput.h"
#include "platform-ios/TouchInput.h"
#include "platform/uikit/UIKitMotion.h"
#include "platform/uikit/UIKitTouch.h"

namespace
{
// The game view's touch handlers: every phase goes to the engine's matching
// entry point.
class GameViewTouches : public UIKitTouchResponder
{
public:
    void TouchesBegan(const UIKitTouchEvent& event) override { TavroTouchesBegan(event); }
    void TouchesMoved(const UIKitTouchEvent& event) override { TavroTouchesMoved(event); }
    void TouchesEnded(const UIKitTouchEvent& event) override { TavroTouchesEnded(event); }
    void TouchesCancelled(const UIKitTouchEvent& event) override { TavroTouchesCancelled(event); }
};

GameViewTouches g_GameViewTouches;

bool IsKnownKeyName(const char* name)
{
    // Key code 0 means the engine has no such key, so a real key must not map to 0.
    return TavroGetKeyCodeForName(name) != 0;
}
} // namespace

void InstallInputSupport()
{
    UIKitTouchSource::Main().SetResponder(&g_GameViewTouches);
    InstallKeyboardShell();
}

void InputScriptDriver::DeliverFrame(uint64_t frame)
{
    // Events must be in ascending frame order, because the loop stops at the first later one. With
    // events at frames 1, 3 and 3, a call for frame 3 alone delivers all three.
    while (m_Next < m_Script.events.size() && uint64_t(m_Script.events[m_Next].frame) <= frame)
        m_Delivery.Deliver(m_Script.events[m_Next++]);
    // The frame's samples are handled on the sensor's thread before it runs.
    UIKitMotionManager::WaitForPostedSamples();
}

bool LoadInputScript(const std::string& path, UIKitInputScript& script, std::string& error)
{
    return UIKitReadInputScript(path, &IsKnownKeyName, script, error);
}
