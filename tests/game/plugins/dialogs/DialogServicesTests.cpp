// The dialogs feature end to end on the binding's host: what the platform's
// dialog bridge presents for each request, the player's press coming back
// by name as the close event, and the callbacks each close reaches.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/plugins/dialogs/DialogServices.h"
#include "game/plugins/platform/PlatformBinding.h"
#include "managed/engine/core/GameObject.h"
#include "platform/pravik/Exception.h"
#include "platform/uikit/UIKitDialogs.h"
#include "platform/uikit/UIKitScreen.h"
#include "tests/game/support/GameSceneTest.h"
#include "tests/support/ReportCapture.h"

namespace DialogServicesTests
{
namespace
{

using game::AlertDialogCompletion;
using game::DialogServices;
using game::LoginPromptCompletion;
using game::PlatformBinding;
using game::SingleFieldPromptCompletion;
using System::String;

// Global because the delegates are bound to plain functions, which have nowhere else to record. It
// holds the calls in order and is cleared in SetUp.
std::vector<std::string> g_Calls;

// Text is quoted and null is not, so the expectations can tell an empty text, written as a pair of
// quotes, from none at all.
std::string Show(String* text)
{
    return text == nullptr ? "null" : "\"" + text->ToUtf8() + "\"";
}

// The recorders differ by their prefix, which tells a test which of two callbacks a close has
// reached.
void FirstAlert(String* button)
{
    g_Calls.push_back("first " + Show(button));
}
void SecondAlert(String* button)
{
    g_Calls.push_back("second " + Show(button));
}
void FirstPrompt(String* button, String* input)
{
    g_Calls.push_back("first prompt " + Show(button) + " " + Show(input));
}
void SecondPrompt(String* button, String* input)
{
    g_Calls.push_back("second prompt " + Show(button) + " " + Show(input));
}
void Login(String* button, String* username, String* password)
{
    g_Calls.push_back("login " + Show(button) + " " + Show(username) + " " + Show(password));
}

// The shell's queue stands in as the engine's by-name message to the host.
void Deliver(const char* objectName, const char* eventName, const char* payload)
{
    // The message below goes to the current binding's object whatever name was sent, so the name
    // is checked here.
    EXPECT_STREQ(objectName, PlatformBinding::kHostName);
    // RequireReceiver means that an event name without a matching method on the host is reported
    // and not silently dropped.
    PlatformBinding::get_Current()->get_gameObject()->SendMessage(
        String::New(eventName), String::New(payload), TavroEngine::SendMessageOptions::RequireReceiver);
}

// Clears the binding's static instance, its flags and its cached services. They outlive a scene,
// so without this a test could be handed services that belong to the scene of an earlier one.
void Forget()
{
    PlatformBinding::Instance = nullptr;
    PlatformBinding::s_Destroyed = false;
    PlatformBinding::s_Quitting = false;
    PlatformBinding::s_CloudServices = nullptr;
    PlatformBinding::s_GameServices = nullptr;
    PlatformBinding::s_UI = nullptr;
    PlatformBinding::s_Utility = nullptr;
}

std::vector<std::string> Buttons()
{
    const UIKitDialog* dialog = UIKitPresentedDialog();
    return dialog != nullptr ? dialog->buttons : std::vector<std::string>{"(no dialog)"};
}

String* S(const char* text)
{
    return String::New(text);
}

// A null title stays a null element and does not become an empty text.
pravik::Array<String*>* List(std::initializer_list<const char*> titles)
{
    auto* list = pravik::Array<String*>::New(uint32_t(titles.size()));
    uint32_t i = 0;
    for (const char* title : titles)
        list->Data()[i++] = title != nullptr ? S(title) : nullptr;
    return list;
}

class Dialogs : public GameSceneTest
{
protected:
    // Forget has to run before get_UI, so the services are created in this test's scene. The
    // delivery callback is in place before any dialog can be pressed, and the one it replaces is
    // kept for TearDown.
    void SetUp() override
    {
        GameSceneTest::SetUp();
        Forget();
        g_Calls.clear();
        UIKitResetDialogs();
        m_Previous = UIKitSetDialogEventCallback(&Deliver);
        m_UI = PlatformBinding::get_UI();
        // get_UI returns the base type. The tests read what the UIKit side presents, so they make
        // sense only with the iOS services.
        ASSERT_NE(pravik::As<game::DialogServicesIos>(m_UI), nullptr);
    }
    void TearDown() override
    {
        UIKitSetDialogEventCallback(m_Previous);
        UIKitResetDialogs();
        // The popover test changes the main screen, which is process-wide state like the dialogs.
        UIKitResetScreens();
        Forget();
        GameSceneTest::TearDown();
    }
    // Returns false when the presented dialog has no button of that index. The fields are the
    // texts typed into a prompt, and leaving them out means that none are sent.
    static bool Press(size_t button, std::vector<std::string> fields = {})
    {
        return UIKitPressDialogButton(button, fields);
    }

    ReportCapture m_Reports;
    UIKitDialogEventCallback m_Previous = nullptr;
    DialogServices* m_UI = nullptr;
};

TEST_F(Dialogs, AnAlertWithoutAFirstButtonTitleShowsTheDefaultOne)
{
    struct Case
    {
        const char* name;
        std::function<void(DialogServices*)> show;
        std::vector<std::string> buttons;
    };
    // The cases cover each way the first title can be missing: empty, null, no list, and a list
    // without entries. In a longer list only the empty first title is replaced, and the others are
    // passed on as given.
    const std::string ok = DialogServices::kDefaultButton;
    const Case cases[] = {
        {"single, empty title",
         [](DialogServices* ui) { ui->ShowAlertDialogWithSingleButton(S("T"), S("M"), S(""), nullptr); },
         {ok}},
        {"single, null title",
         [](DialogServices* ui) { ui->ShowAlertDialogWithSingleButton(S("T"), S("M"), nullptr, nullptr); },
         {ok}},
        {"no list",
         [](DialogServices* ui) { ui->ShowAlertDialogWithMultipleButtons(S("T"), S("M"), nullptr, nullptr); },
         {ok}},
        {"empty list",
         [](DialogServices* ui)
         { ui->ShowAlertDialogWithMultipleButtons(S("T"), S("M"), List({}), nullptr); },
         {ok}},
        {"first empty",
         [](DialogServices* ui) {
             ui->ShowAlertDialogWithMultipleButtons(S("T"), S("M"), List({"", "No"}), nullptr);
         },
         {ok, "No"}},
        {"all given",
         [](DialogServices* ui) {
             ui->ShowAlertDialogWithMultipleButtons(S("T"), S("M"), List({"Yes", "No", "Later"}), nullptr);
         },
         {"Yes", "No", "Later"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.show(m_UI);
        EXPECT_EQ(Buttons(), c.buttons);
        ASSERT_NE(UIKitPresentedDialog(), nullptr);
        EXPECT_EQ(UIKitPresentedDialog()->title, "T");
        EXPECT_EQ(UIKitPresentedDialog()->message, "M");
        EXPECT_EQ(UIKitPresentedDialog()->callerTag, "") << "no callback, no tag";
        // The press also clears the way for the next case: a dialog that stayed up would keep the
        // next one waiting behind it.
        EXPECT_TRUE(Press(0));
        EXPECT_EQ(UIKitPresentedDialog(), nullptr);
    }
    EXPECT_TRUE(g_Calls.empty());
}

TEST_F(Dialogs, EachAlertWithACallbackGetsItsOwnTagAndOnlyItsCloseCallsIt)
{
    m_UI->ShowAlertDialogWithMultipleButtons(S("A"), S("a"), List({"Yes", "No"}),
                                             pravik::NewDelegate<AlertDialogCompletion, &FirstAlert>());
    m_UI->ShowAlertDialogWithSingleButton(S("B"), S("b"), S("Fine"),
                                          pravik::NewDelegate<AlertDialogCompletion, &SecondAlert>());
    m_UI->ShowAlertDialogWithSingleButton(S("C"), S("c"), S("Quiet"), nullptr);
    // Three alerts have been requested, but they are presented one at a time in the order of the
    // requests, so this is the tag of "A".
    const std::string firstTag = UIKitPresentedDialog()->callerTag;
    EXPECT_EQ(firstTag.size(), 36u);

    // The failed press leaves the dialog open, so the next one still acts on "A".
    EXPECT_FALSE(Press(2)) << "no third button";
    EXPECT_TRUE(Press(1));
    EXPECT_EQ(g_Calls, std::vector<std::string>{"first \"No\""});
    ASSERT_NE(UIKitPresentedDialog(), nullptr);
    EXPECT_NE(UIKitPresentedDialog()->callerTag, firstTag);
    EXPECT_TRUE(Press(0));
    // This closes "C", which has no callback, so the list below still holds only two calls.
    EXPECT_TRUE(Press(0));
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"first \"No\"", "second \"Fine\""}));
    EXPECT_EQ(m_UI->alertDialogCallbacks->get_Count(), 0) << "each entry goes with its close";

    // The handler is called directly here, with a caller that was never registered.
    m_UI->AlertDialogClosed(S(R"({"button-pressed":"Yes","caller":"unknown"})"));
    // The payload is pieced together around the real tag of "A", whose entry was removed when it
    // closed.
    m_UI->AlertDialogClosed(String::Concat(S(R"({"button-pressed":"Yes","caller":")"),
                                           String::Concat(S(firstTag.c_str()), S("\"}"))));
    EXPECT_EQ(g_Calls.size(), 2u) << "a second close of a closed alert calls nothing";

    m_UI->ShowAlertDialogWithSingleButton(S("D"), S("d"), S("Go"),
                                          pravik::NewDelegate<AlertDialogCompletion, &FirstAlert>());
    const std::string lastTag = UIKitPresentedDialog()->callerTag;
    // The tag is valid but the button is a number. The callback is still called, with null in
    // place of the text.
    m_UI->AlertDialogClosed(
        String::Concat(S(R"({"button-pressed":7,"caller":")"), String::Concat(S(lastTag.c_str()), S("\"}"))));
    EXPECT_EQ(g_Calls.back(), "first null") << "a button that is no text reads as none";
    EXPECT_EQ(g_Calls.size(), 3u);
}

TEST_F(Dialogs, APromptsCloseReachesTheLatestCallbackOfItsKindWithTheTypedTexts)
{
    m_UI->ShowSingleFieldPromptDialogWithPlainText(
        S("Name"), S("Who?"), nullptr, List({"Done"}),
        pravik::NewDelegate<SingleFieldPromptCompletion, &FirstPrompt>());
    ASSERT_NE(UIKitPresentedDialog(), nullptr);
    EXPECT_FALSE(UIKitPresentedDialog()->secureText);
    // A null placeholder is recorded as absent and not as an empty one.
    EXPECT_EQ(UIKitPresentedDialog()->hasPlaceholder, std::vector<bool>{false});
    // Requested while the first prompt is still on screen. Prompts have no tag per dialog as
    // alerts do, only one callback for the kind, so this replaces FirstPrompt even for the dialog
    // already shown.
    m_UI->ShowSingleFieldPromptDialogWithSecuredText(
        S("Code"), S("Secret?"), S("four digits"), List({"", "Cancel"}),
        pravik::NewDelegate<SingleFieldPromptCompletion, &SecondPrompt>());
    // The button and the text come from the first prompt, "Done" and "Ann", yet the second
    // callback receives them.
    EXPECT_TRUE(Press(0, {"Ann"}));
    EXPECT_EQ(g_Calls, std::vector<std::string>{"second prompt \"Done\" \"Ann\""}) << "the second took over";
    ASSERT_NE(UIKitPresentedDialog(), nullptr);
    EXPECT_TRUE(UIKitPresentedDialog()->secureText);
    EXPECT_EQ(UIKitPresentedDialog()->placeholders, std::vector<std::string>{"four digits"});
    EXPECT_EQ(Buttons(), (std::vector<std::string>{"", "Cancel"})) << "prompts get no default button";
    // No fields are sent, so the input arrives as null. That the callback runs again also shows
    // that a prompt's close does not remove it.
    EXPECT_TRUE(Press(1));
    EXPECT_EQ(g_Calls.back(), "second prompt \"Cancel\" null");

    m_UI->ShowLoginPromptDialog(S("Sign in"), S(""), S("name"), nullptr, List({"Go"}),
                                pravik::NewDelegate<LoginPromptCompletion, &Login>());
    EXPECT_EQ(UIKitPresentedDialog()->hasPlaceholder, (std::vector<bool>{true, false}));
    // Two empty fields arrive as empty texts, unlike the direct call below, whose payload lacks
    // both keys and gives null.
    EXPECT_TRUE(Press(0, {"", ""}));
    EXPECT_EQ(g_Calls.back(), "login \"Go\" \"\" \"\"");
    m_UI->LoginPromptDialogClosed(S(R"({"button-pressed":"Go"})"));
    EXPECT_EQ(g_Calls.back(), "login \"Go\" null null");
}

TEST_F(Dialogs, ACloseWithoutItsCallbackOnlyLogsAndAPayloadThatIsNoObjectFails)
{
    // No prompt was requested in this test, so neither handler has a callback and both return
    // before parsing.
    m_UI->SingleFieldPromptDialogClosed(S("[1]"));
    m_UI->LoginPromptDialogClosed(S("not json"));
    EXPECT_TRUE(g_Calls.empty()) << "no prompt shown: its payload is not even read";

    std::string failure;
    try
    {
        // An alert's handler must read the payload first, since the tag inside it selects the
        // callback. An array has no keys to read, and the failure surfaces as a managed exception.
        m_UI->AlertDialogClosed(S("[1,2]"));
    }
    catch (const pravik::ManagedException& e)
    {
        // Only the class name is kept. If nothing is thrown, failure stays empty and the
        // comparison below reports it.
        failure = e.Get()->GetClass()->decl.name;
    }
    EXPECT_EQ(failure, "NullReferenceException");
}

TEST_F(Dialogs, ThePopoverPointIsKeptInPointsAndIsTheOriginWithoutATouch)
{
    // The scale of 2 turns the pixels given below into points: 100 becomes 50 and 50 becomes 25.
    UIKitSetMainScreen(320, 480, 2.0f);
    // Starting at -1 makes a call that writes nothing visible, as the origin is one of the
    // expected results.
    double x = -1, y = -1;
    m_UI->SetPopoverPoint(100.0f, 50.0f);
    UIKitGetPopoverPoint(x, y);
    EXPECT_DOUBLE_EQ(x, 50.0);
    EXPECT_DOUBLE_EQ(y, 25.0);
    // With no touch present this replaces the earlier point by the origin and does not keep it.
    m_UI->SetPopoverPointAtLastTouchPosition();
    UIKitGetPopoverPoint(x, y);
    EXPECT_DOUBLE_EQ(x, 0.0);
    EXPECT_DOUBLE_EQ(y, 0.0);

    m_UI->ShowTransientMessage(S("Saved"), 0);
    EXPECT_EQ(UIKitPresentedDialog(), nullptr) << "nothing is shown";
}

} // namespace
} // namespace DialogServicesTests
