/*
 * Connects the touch, keyboard, controller and motion sources to the engine, and feeds them from a
 * recorded script. InstallInputShellHooks must run for touches to reach the engine, since it
 * registers the one static responder and the hook table. InputScriptDriver then replays the events
 * due at each frame through the same sources, so scripted touches take the path of real ones. Key
 * names are checked when the script is loaded, not when it is played.
 */
#include "Classes/Tavro/InputSupport.h"

#include "Classes/Tavro/GameControllers.h"
#include "Classes/Tavro/MotionSensors.h"
#include "Classes/TavroAppController.h"
#include "Classes/UI/KeyboardDelegate.h"
#include "Classes/UI/TavroView.h"
#include "platform-ios/SensorInput.h"
#include "platform-ios/TouchInput.h"
#include "platform/uikit/UIKitGameController.h"
#include "platform/uikit/UIKitKeyboard.h"
#include "platform/uikit/UIKitMotion.h"
#include "platform/uikit/UIKitRunLoop.h"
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

UIKitView* GameViewForEngine()
{
    return TavroGetGLView();
}

// Code 0 stands for a name the engine does not know.
bool IsKnownKeyName(const char* name)
{
    return TavroGetKeyCodeForName(name) != 0;
}
} // namespace

void InstallInputShellHooks()
{
    // The source is given a raw pointer, so the responder is a static object that lives as long as
    // the process.
    UIKitTouchSource::Main().SetResponder(&g_GameViewTouches);
    TouchInputShellHooks hooks;
    hooks.gameView = &GameViewForEngine;
    hooks.updateGameControllers = &TavroUpdateGameControllers;
    hooks.startMotionSensors = &TavroStartMotionSensors;
    hooks.readMotionSensors = &TavroReadMotionSensors;
    SetTouchInputShellHooks(hooks);
    InstallKeyboardShellFunctions();
}

// Delivers what is due up to and including this frame, in script order. With events at frames 1, 1
// and 3, frame 1 delivers two, frame 2 none and frame 3 the last. An event stored behind a later
// one waits for that one, so the script must be sorted by frame. Events of a skipped frame are
// caught up at the next call.
void InputScriptDriver::DeliverFrame(uint64_t frame)
{
    while (m_Next < m_Script.events.size() && uint64_t(m_Script.events[m_Next].frame) <= frame)
        Deliver(m_Script.events[m_Next++]);
    // The frame's samples are handled on the sensor's thread before it runs.
    UIKitMotionManager::WaitForPostedSamples();
}

void InputScriptDriver::Deliver(const UIKitScriptEvent& event)
{
    switch (event.kind)
    {
    case UIKitScriptEventKind::kTouch:
        // A touch the source refuses (a second begin, an end of nothing) is
        // what a device never sends; it is dropped.
        UIKitTouchSource::Main().Touch(event.identifier, UIKitTouchPhase(event.phase), TavroGetGLView(),
                                       event.values[0], event.values[1], UIKitNow());
        break;
    case UIKitScriptEventKind::kKey:
        TavroSetKeyState(TavroGetKeyCodeForName(event.text.c_str()), event.down);
        break;
    case UIKitScriptEventKind::kAccel:
        UIKitMotionManager::PostAcceleration(event.values[0], event.values[1], event.values[2], UIKitNow());
        break;
    case UIKitScriptEventKind::kPadConnect:
        // A second connect with the same identifier is ignored and the first controller stays.
        if (m_Pads.count(event.identifier) == 0)
            m_Pads[event.identifier] = UIKitConnectGameController();
        break;
    case UIKitScriptEventKind::kPadDisconnect:
        // An unknown identifier is ignored. Erasing the entry lets the same identifier connect
        // again later with a new controller.
        if (auto found = m_Pads.find(event.identifier); found != m_Pads.end())
        {
            UIKitDisconnectGameController(found->second);
            m_Pads.erase(found);
        }
        break;
    case UIKitScriptEventKind::kPadElement:
        if (auto found = m_Pads.find(event.identifier); found != m_Pads.end())
        {
            // Pause is a press without a value; the other elements take the event's first value,
            // narrowed to float.
            if (event.element == UIKitPadElement::kPause)
                found->second->PressPause();
            else
                found->second->SetElement(event.element, float(event.values[0]));
        }
        break;
    case UIKitScriptEventKind::kText:
        UIKitKeyboardType(event.text);
        break;
    case UIKitScriptEventKind::kKeyboard:
        // Any text other than "done" and "cancel" counts as the return key.
        if (event.text == "done")
            UIKitKeyboardTapDone();
        else if (event.text == "cancel")
            UIKitKeyboardTapCancel();
        else
            UIKitKeyboardReturn();
        break;
    }
}

// Passes the key name check to the reader, so a name without a key code can be turned down before
// any event is played.
bool LoadInputScript(const std::string& path, UIKitInputScript& script, std::string& error)
{
    return UIKitReadInputScript(path, &IsKnownKeyName, script, error);
}
