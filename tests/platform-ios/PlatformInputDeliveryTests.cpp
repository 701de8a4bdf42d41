/*
 * These tests hand scripted device events to the delivery object and check that they arrive where
 * real input would: touches at the touch source's responder, text at the first responder, pad
 * events in the controller list. Events that have no target, such as an ending touch that never
 * began, are dropped without a failure. The touch source, keyboard, controllers and shell are
 * global, so the fixture puts them back after each test.
 */
#include <gtest/gtest.h>

#include "platform-ios/PlatformInputDelivery.h"
#include "platform-ios/TavroShell.h"
#include "platform-ios/TouchInput.h"
#include "platform/uikit/UIKitGameController.h"
#include "platform/uikit/UIKitKeyboard.h"
#include "platform/uikit/UIKitTextInput.h"
#include "platform/uikit/UIKitTouch.h"

// Device events handed where the device's own go: the touch source's
// contacts on the game view, the first responder's text, the controller list.
namespace
{
// Points into the running test's fixture and is null between tests, so the shell never hands out a
// view that has been destroyed.
UIKitView* g_GameView = nullptr;

// The shell's game view.
class GameViewShell final : public ITavroShell
{
public:
    UIKitView* GetGameView() override { return g_GameView; }
};

class DeliveryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_GameView = &gameView;
        // The shell is a global reference, so the one in place is remembered and restored. m_Shell
        // dies with the fixture and must not stay installed.
        m_SavedShell = &TavroGetShell();
        TavroSetShell(&m_Shell);
    }
    void TearDown() override
    {
        // The pads are disconnected through the delivery object first, while the controllers it
        // connected still exist. Resetting the controller list comes after that.
        delivery.DisconnectPads();
        UIKitTouchSource::Main().Reset();
        UIKitKeyboardReset();
        UIKitResetGameControllers();
        TavroSetShell(m_SavedShell);
        g_GameView = nullptr;
    }

    // Fills only what most kinds of event need. Phase, position and pad element are set by the
    // test on the returned copy.
    static UIKitScriptEvent Event(UIKitScriptEventKind kind, int64_t identifier = 0, const char* text = "")
    {
        UIKitScriptEvent event;
        event.kind = kind;
        event.identifier = identifier;
        event.text = text;
        return event;
    }

    UIKitView gameView{UIKitRect{0, 0, 320, 480}};
    PlatformInputDelivery delivery;
    GameViewShell m_Shell;
    ITavroShell* m_SavedShell = nullptr;
};

// All four phases go to the same note, so the count covers every event whatever its phase. View
// and position are those of the latest event.
class Responder : public UIKitTouchResponder
{
public:
    void TouchesBegan(const UIKitTouchEvent& event) override { Note(event); }
    void TouchesMoved(const UIKitTouchEvent& event) override { Note(event); }
    void TouchesEnded(const UIKitTouchEvent& event) override { Note(event); }
    void TouchesCancelled(const UIKitTouchEvent& event) override { Note(event); }
    void Note(const UIKitTouchEvent& event)
    {
        // Takes the first changed touch only, which is enough here because each event carries one
        // contact. The list must not be empty.
        view = event.changed.front()->View();
        event.changed.front()->LocationInView(nullptr, x, y);
        ++events;
    }
    UIKitView* view = nullptr;
    double x = 0, y = 0;
    int events = 0;
};

TEST_F(DeliveryTest, TouchesLandOnTheGameViewAndStrayOnesAreDropped)
{
    Responder responder;
    UIKitTouchSource::Main().SetResponder(&responder);
    UIKitScriptEvent touch = Event(UIKitScriptEventKind::kTouch, 1);
    // Contact 1 has not begun, so its end has nothing to finish and must not reach the responder.
    touch.phase = kUIKitTouchEnded; // an end of nothing
    delivery.Deliver(touch);
    EXPECT_EQ(responder.events, 0);
    touch.phase = kUIKitTouchBegan;
    touch.values[0] = 50;
    touch.values[1] = 100;
    delivery.Deliver(touch);
    EXPECT_EQ(responder.events, 1);
    // The event names no view, so the delivery object must have asked the shell for the game view.
    EXPECT_EQ(responder.view, &gameView);
    EXPECT_EQ(responder.x, 50.0);
    EXPECT_EQ(responder.y, 100.0);
    EXPECT_EQ(UIKitTouchSource::Main().ContactCount(), 1u);
    // The responder is a local while the touch source lives on, so it has to be unhooked before it
    // goes out of scope.
    UIKitTouchSource::Main().SetResponder(nullptr);
}

TEST_F(DeliveryTest, TypingAndTheKeyboardsButtonsGoToTheFirstResponder)
{
    UIKitToolbar bar(UIKitRect{0, 0, 320, 64});
    UIKitTextField field(UIKitRect{0, 0, 100, 30});
    int done = 0, canceled = 0;
    // The field sits in the same toolbar as the two buttons. Their counters show that each
    // button's action runs once for its own word and not for the other.
    bar.SetItems({UIKitBarButtonItem{&field, -1, {}},
                  UIKitBarButtonItem{nullptr, kUIKitBarButtonDone, [&] { ++done; }},
                  UIKitBarButtonItem{nullptr, kUIKitBarButtonCancel, [&] { ++canceled; }}});
    delivery.Deliver(Event(UIKitScriptEventKind::kText, 0, "lost")); // no responder yet
    ASSERT_TRUE(field.BecomeFirstResponder());
    delivery.Deliver(Event(UIKitScriptEventKind::kText, 0, "abc"));
    delivery.Deliver(Event(UIKitScriptEventKind::kKeyboard, 0, "done"));
    delivery.Deliver(Event(UIKitScriptEventKind::kKeyboard, 0, "cancel"));
    delivery.Deliver(
        Event(UIKitScriptEventKind::kKeyboard, 0, "return")); // a field without delegate: nothing
    // "lost" was sent before any field was first responder, so it is dropped and not kept back for
    // the field that takes over later.
    EXPECT_EQ(field.Text(), "abc");
    EXPECT_EQ(done, 1);
    EXPECT_EQ(canceled, 1);
}

TEST_F(DeliveryTest, PadsConnectByNumberAndOnlyConnectedOnesMove)
{
    // The identifier is the pad's number. The same press is sent twice, before and after pad 2
    // connects, so only the connection can explain the different result.
    UIKitScriptEvent press = Event(UIKitScriptEventKind::kPadElement, 2);
    press.element = UIKitPadElement::kButtonB;
    press.values[0] = 1.0;
    delivery.Deliver(press); // never connected: dropped
    delivery.Deliver(Event(UIKitScriptEventKind::kPadConnect, 2));
    delivery.Deliver(Event(UIKitScriptEventKind::kPadConnect, 2)); // already there
    delivery.Deliver(Event(UIKitScriptEventKind::kPadConnect, 5));
    UIKitControllerClass* controllers = UIKitLookUpControllerClass("GCController");
    // Three connects give two controllers, numbers 2 and 5, because connecting a number again adds
    // nothing.
    ASSERT_EQ(UIKitControllerClassControllers(controllers).size(), 2u);
    // Pad 2 connected first and so is at the front, which the press below confirms.
    UIKitGameController* pad = UIKitControllerClassControllers(controllers).front();
    delivery.Deliver(press);
    EXPECT_TRUE(pad->GetElement(UIKitPadElement::kButtonB).pressed);
    delivery.Deliver(Event(UIKitScriptEventKind::kPadDisconnect, 2));
    delivery.Deliver(Event(UIKitScriptEventKind::kPadDisconnect, 9)); // unknown
    // Only pad 5 remains: number 2 was removed, and the unknown 9 took nothing with it.
    EXPECT_EQ(UIKitControllerClassControllers(controllers).size(), 1u);
}
} // namespace
