/*
 * Drives the on-screen keyboard through text fields, text views and toolbars and checks what they
 * hold and what is announced. Becoming first responder is what connects a text input to the
 * keyboard: it brings the keyboard up, and typing, Return and the toolbar buttons then go to that
 * input. Screens, first responder, keyboard and notification center are shared by the whole
 * process, so the fixture resets the screens before each test and the keyboard after it. Two short
 * tests at the end cover UTF-16 lengths and nested transactions, which need no fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/uikit/UIKitKeyboard.h"
#include "platform/uikit/UIKitNotificationCenter.h"
#include "platform/uikit/UIKitScreen.h"
#include "platform/uikit/UIKitTextInput.h"

namespace
{
// Notes every keyboard notification with its end frame's top.
class KeyboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The keyboard's frame is measured on the screen, and the tests count on one 480 points
        // high: with the keyboard 216 points high its top is at 480 - 216 = 264, and at 480 once
        // it is hidden.
        UIKitResetScreens();
        for (const char* name :
             {kUIKeyboardWillShowNotification, kUIKeyboardDidShowNotification,
              kUIKeyboardWillHideNotification, kUIKeyboardDidHideNotification,
              kUIKeyboardDidChangeFrameNotification, kUITextFieldTextDidEndEditingNotification})
            UIKitNotificationCenter::Default().AddObserver(
                this, name,
                [this](const UIKitNotification& n)
                {
                    // The payload is cast without a check, so a name added to the list above must
                    // carry a UIKitKeyboardInfo or null. The end of a field's editing arrives with
                    // null and is noted by its name alone.
                    const auto* info = static_cast<const UIKitKeyboardInfo*>(n.userInfo);
                    posted.push_back(n.name +
                                     (info != nullptr ? " " + std::to_string(int(info->frameEnd.y)) : ""));
                });
    }
    void TearDown() override
    {
        // The observer goes first, so nothing the reset might post can reach a fixture that is
        // being torn down.
        UIKitNotificationCenter::Default().RemoveObserver(this);
        UIKitKeyboardReset();
    }

    std::vector<std::string> posted;
};

// Notes each question as "location+length text" and refuses just one replacement, "no", so a test
// can see both answers at work.
class Recorder : public UIKitTextFieldDelegate
{
public:
    bool TextFieldShouldChangeCharacters(UIKitTextField&, size_t location, size_t length,
                                         const std::string& replacement) override
    {
        asked.push_back(std::to_string(location) + "+" + std::to_string(length) + " " + replacement);
        return replacement != "no";
    }
    bool TextFieldShouldReturn(UIKitTextField&) override
    {
        ++returns;
        return true;
    }
    std::vector<std::string> asked;
    int returns = 0;
};

// Moving from the field to the view must not hide and show the keyboard again. The expected list
// therefore has one show and one hide, with only the end of the field's editing between them.
TEST_F(KeyboardTest, ComesUpWithTheFirstTextInputAndGoesDownWithTheLast)
{
    UIKitTextField field(UIKitRect{0, 0, 100, 30});
    UIKitTextView view(UIKitRect{0, 0, 100, 30});
    UIKitView plain(UIKitRect{0, 0, 10, 10});
    EXPECT_FALSE(plain.BecomeFirstResponder());
    ASSERT_TRUE(field.BecomeFirstResponder());
    EXPECT_TRUE(UIKitKeyboardIsVisible());
    EXPECT_EQ(UIKitKeyboardFrame().y, 480.0 - kUIKitKeyboardHeight);
    // Moving to another input keeps the keyboard up; the field's editing ends.
    ASSERT_TRUE(view.BecomeFirstResponder());
    EXPECT_FALSE(field.IsFirstResponder());
    // The field lost its place when the view took over, so it has nothing left to give up and
    // answers false.
    EXPECT_FALSE(field.ResignFirstResponder());
    ASSERT_TRUE(view.ResignFirstResponder());
    EXPECT_FALSE(UIKitKeyboardIsVisible());
    EXPECT_EQ(UIKitFirstResponder(), nullptr);
    const std::vector<std::string> expected = {
        "UIKeyboardWillShowNotification 264", "UIKeyboardDidChangeFrameNotification 264",
        "UIKeyboardDidShowNotification 264",  "UITextFieldTextDidEndEditingNotification",
        "UIKeyboardWillHideNotification 480", "UIKeyboardDidChangeFrameNotification 480",
        "UIKeyboardDidHideNotification 480",
    };
    EXPECT_EQ(posted, expected);
}

TEST_F(KeyboardTest, TypesIntoTheFirstResponderThroughItsDelegate)
{
    EXPECT_FALSE(UIKitKeyboardType("a")); // nothing takes keys
    UIKitTextField field(UIKitRect{0, 0, 100, 30});
    Recorder delegate;
    field.SetDelegate(&delegate);
    field.SetText("h\xC3\xA9"); // "hé": two UTF-16 units
    ASSERT_TRUE(field.BecomeFirstResponder());
    EXPECT_TRUE(UIKitKeyboardType("llo"));
    // The delegate refuses this text, yet the call answers true: the result says that an input
    // took the key, not that its text changed.
    EXPECT_TRUE(UIKitKeyboardType("no"));
    EXPECT_TRUE(UIKitKeyboardType("\xF0\x9F\x98\x80")); // one key, two units
    EXPECT_TRUE(UIKitKeyboardType("!"));
    EXPECT_TRUE(UIKitKeyboardReturn());
    EXPECT_EQ(field.Text(), "h\xC3\xA9llo\xF0\x9F\x98\x80!");
    // Locations count UTF-16 units, not bytes or characters. "h\xC3\xA9" ends at 2 and "llo" moves
    // the end to 5; the refused "no" leaves it there, and the emoji adds two units, so "!" goes in
    // at 7. Return does not appear because it is asked through TextFieldShouldReturn.
    const std::vector<std::string> asked = {"2+0 llo", "5+0 no", "5+0 \xF0\x9F\x98\x80", "7+0 !"};
    EXPECT_EQ(delegate.asked, asked);
    EXPECT_EQ(delegate.returns, 1);

    UIKitTextView view(UIKitRect{0, 0, 100, 30});
    ASSERT_TRUE(view.BecomeFirstResponder());
    UIKitKeyboardType("a");
    // In a text view Return adds a line feed to the text, where the field above only asked its
    // delegate.
    UIKitKeyboardReturn();
    UIKitKeyboardType("b");
    EXPECT_EQ(view.Text(), "a\nb");
}

TEST_F(KeyboardTest, ToolbarButtonsOfTheAccessoryOrTheEnclosingToolbar)
{
    std::vector<std::string> taps;
    UIKitToolbar bar(UIKitRect{0, 0, 320, 64});
    UIKitTextField field(UIKitRect{0, 0, 100, 30});
    // An item that carries a view makes the bar that view's parent. This is how Done and Cancel
    // are found for the field, which has no accessory of its own.
    bar.SetItems(
        {UIKitBarButtonItem{&field, -1, {}},
         UIKitBarButtonItem{nullptr, kUIKitBarButtonDone, [&] { taps.push_back("field done"); }},
         UIKitBarButtonItem{nullptr, kUIKitBarButtonCancel, [&] { taps.push_back("field cancel"); }}});
    EXPECT_EQ(field.Superview(), &bar);
    // The buttons are there already, but without a first responder there is no input to look them
    // up from.
    EXPECT_FALSE(UIKitKeyboardTapDone()); // no input
    ASSERT_TRUE(field.BecomeFirstResponder());
    EXPECT_TRUE(UIKitKeyboardTapDone());
    EXPECT_TRUE(UIKitKeyboardTapCancel());

    UIKitToolbar accessory(UIKitRect{0, 0, 320, 64});
    accessory.SetItems(
        {UIKitBarButtonItem{nullptr, kUIKitBarButtonDone, [&] { taps.push_back("view done"); }}});
    UIKitTextView view(UIKitRect{0, 0, 100, 30});
    // This view is in no toolbar, so its buttons can come only from the accessory.
    view.SetInputAccessoryView(&accessory);
    ASSERT_TRUE(view.BecomeFirstResponder());
    EXPECT_TRUE(UIKitKeyboardTapDone());
    EXPECT_FALSE(UIKitKeyboardTapCancel()); // the accessory has none
    EXPECT_EQ(taps, (std::vector<std::string>{"field done", "field cancel", "view done"}));
}

TEST_F(KeyboardTest, TheSystemMovesOnlyAKeyboardThatIsUp)
{
    // With the keyboard down the move is ignored and nothing is posted.
    UIKitKeyboardMoveTo(UIKitRect{0, 100, 320, 216});
    EXPECT_TRUE(posted.empty());
    UIKitTextField field(UIKitRect{0, 0, 100, 30});
    ASSERT_TRUE(field.BecomeFirstResponder());
    // Drops the notifications from the keyboard coming up, so only those of the move remain to be
    // compared.
    posted.clear();
    UIKitKeyboardMoveTo(UIKitRect{0, 300, 320, 216});
    EXPECT_EQ(posted, (std::vector<std::string>{"UIKeyboardDidChangeFrameNotification 300"}));
    EXPECT_EQ(UIKitKeyboardFrame().y, 300.0);
}

TEST_F(KeyboardTest, AnInputDestroyedWhileTypedIntoTakesTheKeyboardDown)
{
    {
        // The inner scope destroys the view while it is still first responder. Nothing may keep
        // pointing at it, or the typing below would reach a dead object.
        UIKitTextView view(UIKitRect{0, 0, 100, 30});
        ASSERT_TRUE(view.BecomeFirstResponder());
    }
    EXPECT_FALSE(UIKitKeyboardIsVisible());
    EXPECT_EQ(UIKitFirstResponder(), nullptr);
    EXPECT_FALSE(UIKitKeyboardType("a"));
}

TEST(UIKitTextInput, UTF16LengthsOfUTF8Texts)
{
    // UTF-8 sequences of up to three bytes are one UTF-16 unit, and those of four bytes need a
    // surrogate pair. The last text has two of the latter, so 2 + 2 = 4.
    const struct
    {
        const char* text;
        size_t units;
    } cases[] = {
        {"", 0}, {"abc", 3}, {"\xC3\xA9", 1}, {"\xE2\x9C\x8A", 1}, {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UIKitUTF16Length(c.text), c.units) << c.text;
}

TEST(UIKitTransaction, OnlyTheOutermostCommitCounts)
{
    // The counter belongs to the process and is never reset here, so the test compares with its
    // value at the start.
    const int commits = UIKitTransactionCommitCount();
    UIKitTransactionBegin();
    UIKitTransactionBegin();
    UIKitTransactionCommit();
    EXPECT_EQ(UIKitTransactionDepth(), 1);
    UIKitTransactionCommit();
    // The depth goes 1, 2, 1, 0 and must stay at 0 here instead of falling to -1, which would
    // upset the next begin. Only the commit that reached 0 is counted.
    UIKitTransactionCommit(); // unbalanced: ignored
    EXPECT_EQ(UIKitTransactionDepth(), 0);
    EXPECT_EQ(UIKitTransactionCommitCount(), commits + 1);
}
} // namespace
