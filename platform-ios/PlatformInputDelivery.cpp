/*
 * Sends input events, by their kind, to the touch source, key state, motion manager, game
 * controllers or on-screen keyboard. DeliverHostWindowInput takes the queued events and passes
 * them in order to one long-lived PlatformInputDelivery. Its map ties the pad numbers in the
 * events to connected controllers, so a pad's connect event has to come before its element and
 * disconnect events, which are otherwise dropped.
 */
#include "platform-ios/PlatformInputDelivery.h"

#include "platform-ios/SensorInput.h"
#include "platform-ios/TavroShell.h"
#include "platform-ios/TouchInput.h"
#include "platform/uikit/UIKitGameController.h"
#include "platform/uikit/UIKitHostWindow.h"
#include "platform/uikit/UIKitKeyboard.h"
#include "platform/uikit/UIKitMotion.h"
#include "platform/uikit/UIKitRunLoop.h"
#include "platform/uikit/UIKitTouch.h"

void PlatformInputDelivery::Deliver(const UIKitScriptEvent& event)
{
    switch (event.kind)
    {
    case UIKitScriptEventKind::kTouch:
        UIKitTouchSource::Main().Touch(event.identifier, UIKitTouchPhase(event.phase),
                                       TavroGetShell().GetGameView(), event.values[0], event.values[1],
                                       UIKitNow());
        break;
    case UIKitScriptEventKind::kKey:
        TavroSetKeyState(TavroGetKeyCodeForName(event.text.c_str()), event.down);
        break;
    case UIKitScriptEventKind::kAccel:
        UIKitMotionManager::PostAcceleration(event.values[0], event.values[1], event.values[2], UIKitNow());
        break;
    case UIKitScriptEventKind::kPadConnect:
        // A repeated connect is ignored: connecting again would overwrite the pointer and leave
        // the first controller with nothing to disconnect it by.
        if (m_Pads.count(event.identifier) == 0)
            m_Pads[event.identifier] = UIKitConnectGameController();
        break;
    case UIKitScriptEventKind::kPadDisconnect:
        if (auto found = m_Pads.find(event.identifier); found != m_Pads.end())
        {
            UIKitDisconnectGameController(found->second);
            m_Pads.erase(found);
        }
        break;
    case UIKitScriptEventKind::kPadElement:
        if (auto found = m_Pads.find(event.identifier); found != m_Pads.end())
        {
            if (event.element == UIKitPadElement::kPause)
                found->second->PressPause();
            else
                found->second->SetElement(event.element, float(event.values[0]));
        }
        break;
    case UIKitScriptEventKind::kText:
        UIKitKeyboardType(event.text);
        break;
    // Any text other than "done" or "cancel" counts as the return key.
    case UIKitScriptEventKind::kKeyboard:
        if (event.text == "done")
            UIKitKeyboardTapDone();
        else if (event.text == "cancel")
            UIKitKeyboardTapCancel();
        else
            UIKitKeyboardReturn();
        break;
    }
}

void PlatformInputDelivery::DisconnectPads()
{
    for (auto& [number, pad] : m_Pads)
        UIKitDisconnectGameController(pad);
    // With the map empty, later element events for these numbers are dropped instead of reaching
    // disconnected controllers.
    m_Pads.clear();
}

void DeliverHostWindowInput()
{
    // Static, because a pad connected in one frame must still be found when its element events
    // arrive in a later one.
    static PlatformInputDelivery delivery;
    std::vector<UIKitScriptEvent> events;
    UIKitHostWindowTakeInput(events);
    for (const UIKitScriptEvent& event : events)
        delivery.Deliver(event);
}
