/*
 * Drives the shell's on-screen keyboard through its flat functions and checks the result on the
 * keyboard object, its views and the system keyboard. A fixture gives each test a window with one
 * game view and takes the keyboard down afterwards, because the instance, the view provider, the
 * assertion handler and the device overrides are shared by the whole process. Most tests follow
 * one path: create with a configuration, show, feed simulated typing or keyboard moves, then read
 * back text, status and frames. Creating and showing are separate steps, and one keyboard object
 * is configured again and again, so several tests check what carries over from one configuration
 * to the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/ui/KeyboardDelegate.h"
#include "platform-ios/DeviceInfo.h"
#include "platform/uikit/DeviceFacts.h"
#include "platform/uikit/UIKitApplication.h"
#include "platform/uikit/UIKitAssert.h"
#include "platform/uikit/UIKitKeyboard.h"
#include "platform/uikit/UIKitScreen.h"
#include "platform/uikit/UIKitTextInput.h"

// The shell's keyboard over the platform's text inputs and system keyboard:
// a 320 x 480 game view filling the window, a 216-point keyboard at its
// bottom (top at 264) and a 20-point status bar.
namespace
{
// The view provider is a plain function pointer and can carry no state, so the fixture's view
// reaches it through this global.
UIKitView* g_GameView = nullptr;
UIKitView* TestGameView()
{
    return g_GameView;
}

// Messages are copied into strings here, in order, so a test can compare the whole list after the
// calls that raised them.
std::vector<std::string> g_Assertions;
void RecordAssertion(const char* message)
{
    g_Assertions.push_back(message);
}

// Eight UTF-8 bytes that become four UTF-16 units, the pairs D83D DC4D and D83C DFFD, yet one
// sequence to the user.
const char* const kThumbsUpMedium = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"; // U+1F44D U+1F3FD

// The views are members, so they outlive TearDown and are still there when the keyboard is
// destroyed in it.
class KeyboardDelegateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UIKitResetScreens();
        // The fraction is deliberate: the layout must drop it. With 20 points the toolbar's top is
        // 264 - 64 - 20 = 180; with 20.75 it would be 179.25 and the exact comparisons would fail.
        UIKitSetStatusBarHeight(20.75);
        window.AddSubview(&gameView);
        g_GameView = &gameView;
        KeyboardDelegate::SetViewProvider(&TestGameView);
        g_Assertions.clear();
        previousHandler = UIKitSetAssertionHandler(&RecordAssertion);
    }
    void TearDown() override
    {
        // The keyboard goes first, while the view provider and the game view it was using are
        // still in place.
        KeyboardDelegate::Destroy();
        UIKitKeyboardReset();
        KeyboardDelegate::SetViewProvider(nullptr);
        g_GameView = nullptr;
        UIKitSetStatusBarHeight(20.0);
        UIKitSetAssertionHandler(previousHandler);
        // Undone here and not in the test that sets it, so a test left early by a failed ASSERT
        // does not pass its model on to the next one.
        UIKitSetMachineModelOverride(nullptr);
        ResetDeviceInfoCachesForTesting();
    }

    // Configured through the flat interface as the engine does, then shown.
    KeyboardDelegate& Open(uint32_t type, bool multiline, const char* text = "Hi",
                           const char* placeholder = "name")
    {
        // Autocorrection is on, secure entry and the alert look are off. The reference returned
        // below stays good across later calls to Open within a test, as the same object is
        // configured again.
        TavroKeyboardCreate(type, 1, multiline ? 1 : 0, 0, 0, text, placeholder);
        TavroKeyboardShow();
        return *KeyboardDelegate::Existing();
    }

    // Compares doubles exactly, which works because the expected coordinates are whole points; a
    // stray fraction counts as a failure.
    static void ExpectRect(const UIKitRect& r, double x, double y, double w, double h, const char* what)
    {
        EXPECT_EQ(r.x, x) << what;
        EXPECT_EQ(r.y, y) << what;
        EXPECT_EQ(r.width, w) << what;
        EXPECT_EQ(r.height, h) << what;
    }

    UIKitWindow window{UIKitRect{0, 0, 320, 480}};
    UIKitView gameView{UIKitRect{0, 0, 320, 480}};
    UIKitAssertionHandler previousHandler = nullptr;
};

TEST_F(KeyboardDelegateTest, TheFlatInterfaceMapsThroughItsTables)
{
    // Autocorrection runs backwards from its flag: 0 gives the trait 1 and non-zero gives 0. The
    // alert flag gives appearance 1 when set and 0 when not.
    const struct
    {
        uint32_t typeIndex;
        int autocorrection, alert;
        int64_t type, correction, appearance;
    } cases[] = {
        {0, 0, 0, 0, 1, 0},
        {1, 1, 0, 1, 0, 0},
        {2, 0, 1, 2, 1, 1},
        {3, 1, 1, 3, 0, 1},
        {4, 0, 0, 4, 1, 0},
        {5, 0, 0, 5, 1, 0},
        {6, 0, 0, 6, 1, 0},
        {7, 0, 0, 7, 1, 0},
        // Past the tables: the first row; any non-zero flag is on.
        {8, 5, -1, 0, 0, 1},
        {0xFFFFFFFFu, 0, 0, 0, 1, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typeIndex);
        // The fourth argument asks for secure entry in every row, which the last expectation reads
        // back.
        TavroKeyboardCreate(c.typeIndex, c.autocorrection, 0, 1, c.alert, "t", "p");
        const UIKitTextInputTraits& traits = KeyboardDelegate::Existing()->TextField()->Traits();
        EXPECT_EQ(traits.keyboardType, c.type);
        EXPECT_EQ(traits.autocorrectionType, c.correction);
        EXPECT_EQ(traits.keyboardAppearance, c.appearance);
        EXPECT_TRUE(traits.secureTextEntry);
    }
}

TEST_F(KeyboardDelegateTest, AutocapitalizationIsOffForURLAndEmailOnly)
{
    for (uint32_t type = 0; type < 8; ++type)
    {
        for (bool multiline : {false, true})
        {
            TavroKeyboardCreate(type, 1, multiline, 0, 0, nullptr, "");
            KeyboardDelegate& keyboard = *KeyboardDelegate::Existing();
            // The cast gives both arms of the conditional one base type, so that a reference can
            // bind to either editor.
            UIKitTextInputView& editor =
                multiline ? static_cast<UIKitTextInputView&>(*keyboard.TextView()) : *keyboard.TextField();
            EXPECT_EQ(editor.Traits().autocapitalizationType, type == 3 || type == 7 ? 0 : 2)
                << type << " " << multiline;
        }
    }
}

TEST_F(KeyboardDelegateTest, SingleLineInputShowsAboveTheKeyboardAndFinishesWithDone)
{
    KeyboardDelegate& keyboard = Open(0, false, "Hi", "name");
    EXPECT_TRUE(TavroKeyboardIsActive());
    EXPECT_FALSE(TavroKeyboardIsDone());
    EXPECT_TRUE(keyboard.TextField()->IsFirstResponder());
    EXPECT_EQ(keyboard.TextField()->Placeholder(), "name");
    // An ASSERT, since the next lines follow the edit view's pointer.
    ASSERT_EQ(keyboard.EditView(), keyboard.FieldToolbar());
    EXPECT_EQ(keyboard.EditView()->Superview(), &gameView);
    EXPECT_FALSE(keyboard.EditView()->IsHidden());
    // The toolbar sits 64 points and the whole status bar's points above the keyboard.
    ExpectRect(keyboard.EditView()->Frame(), 0, 264 - 64 - 20, 320, 64, "toolbar");
    ExpectRect(keyboard.TextField()->Frame(), 0, 0, 320 - 154, 30, "field");
    // The area runs from the toolbar's top to the bottom of the view: 64 + 20 + 216 = 300 points
    // from y 180.
    ExpectRect(keyboard.QueryArea(), 0, 180, 320, 300, "area");

    ASSERT_TRUE(UIKitKeyboardType(" there"));
    EXPECT_STREQ(TavroKeyboardGetText(), "Hi there");
    // Done takes the editor out of the game view and hides the system keyboard, but the typed text
    // must stay readable afterwards.
    ASSERT_TRUE(UIKitKeyboardTapDone());
    EXPECT_TRUE(TavroKeyboardIsDone());
    EXPECT_FALSE(TavroKeyboardWasCanceled());
    EXPECT_FALSE(TavroKeyboardIsActive());
    EXPECT_FALSE(UIKitKeyboardIsVisible());
    EXPECT_EQ(keyboard.EditView()->Superview(), nullptr);
    EXPECT_STREQ(TavroKeyboardGetText(), "Hi there");
    ExpectRect(keyboard.QueryArea(), 0, 0, 0, 0, "area after");
}

TEST_F(KeyboardDelegateTest, CancelAfterTypingGivesBackTheInitialText)
{
    for (bool multiline : {false, true})
    {
        SCOPED_TRACE(multiline);
        Open(0, multiline, "start");
        UIKitKeyboardType("ed");
        EXPECT_STREQ(TavroKeyboardGetText(), "started");
        // A cancel sets both flags: the input is done and canceled. Code that polls for done alone
        // would take a cancel for a normal finish, though with the initial text.
        ASSERT_TRUE(UIKitKeyboardTapCancel());
        EXPECT_STREQ(TavroKeyboardGetText(), "start");
        EXPECT_TRUE(TavroKeyboardIsDone());
        EXPECT_TRUE(TavroKeyboardWasCanceled());
    }
}

TEST_F(KeyboardDelegateTest, TheReturnKeyFinishesOneLineAndBreaksSeveral)
{
    Open(0, true, "a");
    UIKitKeyboardReturn();
    EXPECT_FALSE(TavroKeyboardIsDone());
    EXPECT_STREQ(TavroKeyboardGetText(), "a\n");
    // The box above is still up at this point, so this also replaces an open multi-line input with
    // a single-line one.
    Open(0, false, "a");
    UIKitKeyboardReturn();
    EXPECT_TRUE(TavroKeyboardIsDone());
    EXPECT_FALSE(TavroKeyboardWasCanceled());
}

TEST_F(KeyboardDelegateTest, ConfiguringWhileUpClosesTheOldInputFirst)
{
    KeyboardDelegate& keyboard = Open(0, false, "one");
    // Kept before the next configuration, because the edit view changes from the field's toolbar
    // to the text box further down.
    UIKitView* oldEditor = keyboard.EditView();
    TavroKeyboardCreate(0, 1, 1, 0, 0, "two", "ignored");
    EXPECT_EQ(oldEditor->Superview(), nullptr);
    EXPECT_FALSE(keyboard.TextField()->IsFirstResponder());
    // The keyboard still counts as active between the two inputs, and closing the old one leaves
    // neither done nor canceled set for the new one.
    EXPECT_TRUE(TavroKeyboardIsActive());
    EXPECT_FALSE(TavroKeyboardIsDone());
    EXPECT_FALSE(TavroKeyboardWasCanceled());
    EXPECT_STREQ(TavroKeyboardGetText(), "two");
    // The placeholder is the single-line field's only.
    EXPECT_EQ(keyboard.TextField()->Placeholder(), "name");
    TavroKeyboardShow();
    EXPECT_EQ(keyboard.EditView(), keyboard.TextView());
    EXPECT_EQ(keyboard.TextView()->InputAccessoryView(), keyboard.ViewToolbar());
    TavroKeyboardSetText("three");
    EXPECT_EQ(keyboard.TextView()->Text(), "three");
}

TEST_F(KeyboardDelegateTest, HiddenInputOnlyForKeyboardsWithAReturnKey)
{
    const struct
    {
        uint32_t type;
        bool hidden;
    } cases[] = {{0, true}, {1, true}, {2, true}, {3, true}, {4, false}, {5, false}, {6, false}, {7, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        // Clears the request left by the previous row, so that each row begins with its input
        // visible.
        TavroKeyboardSetInputHidden(0);
        KeyboardDelegate& keyboard = Open(c.type, false);
        TavroKeyboardSetInputHidden(1); // while active: at once
        EXPECT_EQ(keyboard.InputHidden(), c.hidden);
        EXPECT_EQ(keyboard.FieldToolbar()->IsHidden(), c.hidden);
        EXPECT_EQ(keyboard.TextField()->IsHidden(), c.hidden);
        // The return key's type follows the hidden state too: 9 while the input is hidden, 0
        // otherwise.
        EXPECT_EQ(keyboard.TextField()->Traits().returnKeyType, c.hidden ? 9 : 0);
        // A hidden editor adds nothing to the keyboard's area.
        EXPECT_EQ(keyboard.QueryArea().y, c.hidden ? 264.0 : 180.0);
    }
}

TEST_F(KeyboardDelegateTest, AHideInputRequestWithoutAKeyboardWaitsForTheNextConfiguration)
{
    TavroKeyboardSetInputHidden(1); // no instance yet
    KeyboardDelegate& keyboard = Open(3, false);
    EXPECT_TRUE(keyboard.InputHidden());
    TavroKeyboardHide();
    // The same keyboard object keeps its hidden input after the hide; the request takes effect in
    // the Open that follows.
    TavroKeyboardSetInputHidden(0); // not active: kept for the next one
    EXPECT_TRUE(keyboard.InputHidden());
    Open(3, false);
    EXPECT_FALSE(keyboard.InputHidden());
    EXPECT_FALSE(keyboard.FieldToolbar()->IsHidden());
}

TEST_F(KeyboardDelegateTest, EmojiAreFoundBySequence)
{
    // The rows sit on both sides of each limit. U+1F9FF and U+1FA00 are the pairs D83E DDFF and
    // D83E DE00, which share their first unit, so a test of that unit alone could not tell them
    // apart. U+2B04 and U+2B05 differ by one, and U+2026 lies below 0x2100.
    const struct
    {
        const char* text;
        bool emoji;
    } cases[] = {
        {"", false},
        {"plain text", false},
        {"\xC3\xA9", false},                    // é
        {"e\xCC\x81", false},                   // e + combining acute: one sequence, second unit 0x301
        {"\xE4\xB8\xAD", false},                // 中
        {"\xF0\xA0\x80\x80", false},            // U+20000: a pair outside the emoji planes' range
        {"\xF0\x9F\x98\x80", true},             // U+1F600
        {"ok \xF0\x9F\x98\x80 ok", true},       // anywhere in the text
        {"\xF0\x9D\x84\x9E", true},             // U+1D11E, the range's low end
        {"\xF0\x9F\xA7\xBF", true},             // U+1F9FF, its high end
        {"\xF0\x9F\xA8\x80", false},            // U+1FA00, past it
        {kThumbsUpMedium, true},                // with a skin-tone modifier: one sequence
        {"1\xE2\x83\xA3", true},                // 1 + combining enclosing keycap
        {"\xE2\x9C\x8A\xF0\x9F\x8F\xBD", true}, // U+270A with a modifier
        {"\xE2\x9C\x8A", true},                 // U+270A alone: in 0x2100-0x27FF
        {"\xE2\x84\xA2", true},                 // U+2122, a letterlike symbol of that block
        {"\xE2\xA4\xB4", true},                 // U+2934
        {"\xE2\xAC\x85", true},                 // U+2B05
        {"\xE2\xAC\x84", false},                // U+2B04
        {"\xE2\x80\xA6", false},                // U+2026
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyboardTextHasEmoji(c.text), c.emoji) << c.text;
}

TEST_F(KeyboardDelegateTest, TheSingleLineFieldRefusesEmojiTheBoxTakesThem)
{
    Open(0, false, "a");
    UIKitKeyboardType(kThumbsUpMedium);
    // The refusal drops that one insertion; the text before it stays and later typing still goes
    // in, giving "ab".
    UIKitKeyboardType("b");
    EXPECT_STREQ(TavroKeyboardGetText(), "ab");
    Open(0, true, "a");
    UIKitKeyboardType(kThumbsUpMedium);
    EXPECT_EQ(std::string(TavroKeyboardGetText()), std::string("a") + kThumbsUpMedium);
}

TEST_F(KeyboardDelegateTest, AKeyboardMovedBelowTheGameViewCountsAsHidden)
{
    KeyboardDelegate& keyboard = Open(0, false);
    // With the top at 300 the toolbar moves to 300 - 64 - 20 = 216, and the area is the remaining
    // 480 - 216 = 264 points.
    UIKitKeyboardMoveTo(UIKitRect{0, 300, 320, 180});
    ExpectRect(keyboard.EditView()->Frame(), 0, 300 - 64 - 20, 320, 64, "moved up");
    ExpectRect(keyboard.QueryArea(), 0, 216, 320, 264, "area moved");
    UIKitKeyboardMoveTo(UIKitRect{0, 480, 320, 216}); // top on the bottom edge
    ExpectRect(keyboard.QueryArea(), 0, 0, 0, 0, "area below");
    EXPECT_TRUE(keyboard.EditView()->IsHidden());
    // The field's toolbar is never the responder itself.
    EXPECT_FALSE(TavroKeyboardIsActive());
    // Moving the keyboard out of view is not a finish, so a caller waiting for done keeps waiting.
    EXPECT_FALSE(TavroKeyboardIsDone());
}

TEST_F(KeyboardDelegateTest, TheBoxIsShorterOnDenseScreens)
{
    const struct
    {
        const char* model;
        double height;
    } cases[] = {{"iPhone7,1", 75.0}, {"iPhone2,1", 100.0}, {"iPhone3,1", 75.0}, {"iPad2,1", 100.0}};
    for (const auto& c : cases)
    {
        UIKitSetMachineModelOverride(c.model);
        // The device facts are cached, so without this a row could be measured with the previous
        // row's model.
        ResetDeviceInfoCachesForTesting();
        KeyboardDelegate& keyboard = Open(0, true);
        // The box's top is 64 points above the keyboard for either height, with no status bar
        // taken off as for the toolbar: 264 - 64 = 200.
        ExpectRect(keyboard.TextView()->Frame(), 0, 264 - 64, 320, c.height, c.model);
        TavroKeyboardHide();
    }
}

TEST_F(KeyboardDelegateTest, ASecondKeyboardObjectIsReportedAndTheFirstKept)
{
    KeyboardDelegate::Initialize();
    KeyboardDelegate* first = KeyboardDelegate::Existing();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(g_Assertions.empty());
    KeyboardDelegate::Initialize();
    // The second call reports and leaves the existing object in place.
    EXPECT_EQ(KeyboardDelegate::Existing(), first);
    {
        // The inner scope destroys the extra object before the check below, so both its
        // construction and its destruction must leave the shared instance alone.
        KeyboardDelegate second;
    }
    EXPECT_EQ(KeyboardDelegate::Instance(), first);
    EXPECT_EQ(g_Assertions,
              (std::vector<std::string>{"[KeyboardDelegate Initialize] called after creating keyboard",
                                        "You can have only one instance of KeyboardDelegate"}));
}

TEST_F(KeyboardDelegateTest, NothingHappensBeforeTheKeyboardExists)
{
    TavroKeyboardShow();
    TavroKeyboardHide();
    KeyboardDelegate::StartReorientation();
    KeyboardDelegate::FinishReorientation();
    // Neither showing, hiding nor the rotation calls may create the keyboard; reading the text
    // further down does.
    EXPECT_EQ(KeyboardDelegate::Existing(), nullptr);
    EXPECT_FALSE(TavroKeyboardIsActive());
    EXPECT_FALSE(TavroKeyboardIsDone());
    EXPECT_FALSE(TavroKeyboardWasCanceled());
    // Text is read from a keyboard made for the purpose, never configured.
    EXPECT_STREQ(TavroKeyboardGetText(), "");
    ASSERT_NE(KeyboardDelegate::Existing(), nullptr);
    TavroKeyboardShow(); // no editor chosen yet
    EXPECT_EQ(UIKitFirstResponder(), nullptr);
}

TEST_F(KeyboardDelegateTest, ADidShowWithoutInformationOrEditorChangesNothing)
{
    KeyboardDelegate& keyboard = *KeyboardDelegate::Instance();
    // The keyboard's frame before and after it appears: from below the screen at 480 up to 264.
    UIKitKeyboardInfo info{UIKitRect{0, 480, 320, 216}, UIKitRect{0, 264, 320, 216}};
    keyboard.KeyboardDidShow(UIKitNotification{kUIKeyboardDidShowNotification, nullptr, &info});
    EXPECT_FALSE(keyboard.Active());
    // The first notification had information but no editor. Now an editor is configured and the
    // information is missing, so each half of the condition is tried alone.
    TavroKeyboardCreate(0, 1, 0, 0, 0, "", "");
    keyboard.SystemHideKeyboard();
    keyboard.KeyboardDidShow(UIKitNotification{kUIKeyboardDidShowNotification, nullptr, nullptr});
    EXPECT_FALSE(keyboard.Active());
    ExpectRect(keyboard.QueryArea(), 0, 0, 0, 0, "area");
}

TEST_F(KeyboardDelegateTest, ARotationTakesTheEditorAwayAndBringsItBack)
{
    for (bool multiline : {false, true})
    {
        SCOPED_TRACE(multiline);
        KeyboardDelegate& keyboard = Open(0, multiline, "typed");
        // The commit count is global and carries over from earlier work, so only its growth is
        // compared.
        const int commits = UIKitTransactionCommitCount();
        KeyboardDelegate::StartReorientation();
        EXPECT_TRUE(keyboard.Rotating());
        EXPECT_EQ(keyboard.EditView()->Superview(), nullptr);
        EXPECT_FALSE(UIKitKeyboardIsVisible());
        // The editing that ends with the editor does not finish the input.
        EXPECT_FALSE(TavroKeyboardIsDone());
        KeyboardDelegate::FinishReorientation();
        EXPECT_FALSE(keyboard.Rotating());
        EXPECT_EQ(keyboard.EditView()->Superview(), &gameView);
        EXPECT_TRUE(keyboard.InputView()->IsFirstResponder());
        EXPECT_TRUE(TavroKeyboardIsActive());
        EXPECT_FALSE(TavroKeyboardIsDone());
        // Leaving and returning commit two transactions between them.
        EXPECT_EQ(UIKitTransactionCommitCount(), commits + 2);
        EXPECT_STREQ(TavroKeyboardGetText(), "typed");
        TavroKeyboardHide();
        // Not active: a rotation leaves it alone.
        KeyboardDelegate::StartReorientation();
        EXPECT_FALSE(keyboard.Rotating());
    }
}
} // namespace
