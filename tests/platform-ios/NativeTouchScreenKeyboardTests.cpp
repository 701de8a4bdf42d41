/*
 * These tests drive the engine's keyboard object and check what it asks of the shell, through a
 * recorder that logs calls as strings and answers from globals. Opening a keyboard creates it in
 * the shell at once, but its showing waits in one static slot until ShowDeferredKeyboard runs.
 * Until then the waiting keyboard counts as active whatever the shell says. The slot and the
 * installed shell are shared between tests, so the fixture resets both.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform-ios/NativeTouchScreenKeyboard.h"
#include "platform-ios/ScreenManagerIos.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/player/SceneUnload.h"
#include "runtime/scene/LevelChange.h"

// The engine's keyboard object over a recording shell keyboard.
namespace
{
// Calls in the order they arrived, one string each, so a test can compare a whole sequence at
// once.
std::vector<std::string> g_Calls;
std::string g_Text;
bool g_Active = false;

// Creating, showing, hiding and input hiding are logged. The queries and SetText leave no entry,
// so a test can poll or type without disturbing the sequence it expects.
class RecordingShell final : public ITouchScreenKeyboardShell
{
public:
    void Create(uint32_t type, int autocorrection, int multiline, int secure, int alert, const char* text,
                const char* placeholder) override
    {
        // The type comes first, then the four flags run together as digits. Type 3 with
        // autocorrection and secure set, no text and the placeholder "mail" gives "create 3 1010
        // (null) mail".
        g_Calls.push_back("create " + std::to_string(type) + " " + std::to_string(autocorrection) +
                          std::to_string(multiline) + std::to_string(secure) + std::to_string(alert) + " " +
                          (text != nullptr ? text : "(null)") + " " + placeholder);
    }
    void Show() override { g_Calls.push_back("show"); }
    void Hide() override { g_Calls.push_back("hide"); }
    void SetText(const char* text) override { g_Text = text; }
    // The pointer belongs to g_Text and holds only until that string next changes.
    const char* GetText() override { return g_Text.c_str(); }
    bool IsActive() override { return g_Active; }
    // The fixed true differs from the answer given without a shell, so a test can tell a forwarded
    // query from a default.
    bool IsDone() override { return true; }
    bool WasCanceled() override { return false; }
    void SetInputHidden(int hide) override { g_Calls.push_back("hide input " + std::to_string(hide)); }
};
RecordingShell g_RecordingShell;

class NativeKeyboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Calls.clear();
        g_Text.clear();
        g_Active = false;
        SetTouchScreenKeyboardShell(&g_RecordingShell);
    }
    void TearDown() override
    {
        // A showing still waiting is used up while the recorder is installed. Done after the shell
        // is removed, or not at all, it could reach into the next test through the static slot.
        NativeTouchScreenKeyboard::ShowDeferredKeyboard();
        SetTouchScreenKeyboardShell(nullptr);
    }
};

TEST_F(NativeKeyboardTest, OpensAtOnceAndShowsAtTheNextFrame)
{
    NativeTouchScreenKeyboard* keyboard =
        TavroNew<NativeTouchScreenKeyboard>(kMemInput, 3, true, false, true, false, nullptr, "mail");
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"create 3 1010 (null) mail"}));
    EXPECT_EQ(keyboard->Placeholder(), "mail");
    EXPECT_TRUE(NativeTouchScreenKeyboard::ShowPending());
    NativeTouchScreenKeyboard::ShowDeferredKeyboard();
    NativeTouchScreenKeyboard::ShowDeferredKeyboard(); // once only
    EXPECT_FALSE(NativeTouchScreenKeyboard::ShowPending());
    EXPECT_EQ(g_Calls.size(), 2u);
    EXPECT_EQ(g_Calls.back(), "show");
    // Freeing the object leaves the shell keyboard as it is.
    TavroDelete(keyboard, kMemInput);
    EXPECT_EQ(g_Calls.size(), 2u);
}

TEST_F(NativeKeyboardTest, ForwardsTheQueriesAndChanges)
{
    NativeTouchScreenKeyboard keyboard(0, false, true, false, true, "Hi", "");
    // The empty placeholder still leaves its separating space, hence the blank at the end.
    EXPECT_EQ(g_Calls.front(), "create 0 0101 Hi ");
    keyboard.SetText(EngineString("typed"));
    EXPECT_EQ(keyboard.GetText(), "typed");
    // The showing has to be used up first. While it waits, IsActive answers true without regard to
    // g_Active, and the next check would fail.
    NativeTouchScreenKeyboard::ShowDeferredKeyboard();
    EXPECT_FALSE(keyboard.IsActive());
    g_Active = true;
    EXPECT_TRUE(keyboard.IsActive());
    EXPECT_TRUE(keyboard.IsDone());
    EXPECT_FALSE(keyboard.WasCanceled());
    // Unlike the first showing, SetActive reaches the shell immediately. The log therefore holds
    // two "show" entries, one deferred and one from this call.
    keyboard.SetActive(true);
    keyboard.SetActive(false);
    NativeTouchScreenKeyboard::SetInputHidden(true);
    EXPECT_EQ(g_Calls,
              (std::vector<std::string>{"create 0 0101 Hi ", "show", "show", "hide", "hide input 1"}));
}

TEST_F(NativeKeyboardTest, AKeyboardWaitingForItsFirstShowingIsActive)
{
    // The shell answers inactive until the keyboard is up; a script polling
    // in the frame it opened one must not take it for dismissed.
    NativeTouchScreenKeyboard* first =
        TavroNew<NativeTouchScreenKeyboard>(kMemInput, 0, false, false, false, false, "a", "");
    EXPECT_TRUE(first->IsActive());
    // There is one slot for a waiting showing, so opening a second keyboard takes it over and the
    // first falls back to the shell's answer, which is inactive here.
    NativeTouchScreenKeyboard second(0, false, false, false, false, "b", "");
    EXPECT_FALSE(first->IsActive()) << "the newer keyboard's showing is the pending one";
    EXPECT_TRUE(second.IsActive());
    TavroDelete(first, kMemInput);
    NativeTouchScreenKeyboard::ShowDeferredKeyboard();
    EXPECT_FALSE(second.IsActive()) << "shown: the shell's answer holds";
    g_Active = true;
    EXPECT_TRUE(second.IsActive());

    // A keyboard freed while its showing waits leaves nothing pending behind.
    auto* gone = TavroNew<NativeTouchScreenKeyboard>(kMemInput, 0, false, false, false, false, "c", "");
    TavroDelete(gone, kMemInput);
    g_Active = false;
    EXPECT_FALSE(second.IsActive());
}

TEST_F(NativeKeyboardTest, WithoutAShellEverythingAnswersNeutrally)
{
    // The shell is removed before the keyboard is made, so not even the creation is logged.
    SetTouchScreenKeyboardShell(nullptr);
    NativeTouchScreenKeyboard keyboard(0, true, false, false, false, "Hi", nullptr);
    // The text "Hi" given at construction is not returned, because the text is read from the shell
    // and the object offers no copy of its own.
    EXPECT_EQ(keyboard.GetText(), "");
    // Without a shell, even a keyboard opened a moment ago is not reported active.
    EXPECT_FALSE(keyboard.IsActive());
    EXPECT_FALSE(keyboard.IsDone());
    EXPECT_FALSE(keyboard.WasCanceled());
    keyboard.SetActive(true);
    NativeTouchScreenKeyboard::Hide();
    NativeTouchScreenKeyboard::ShowDeferredKeyboard();
    EXPECT_TRUE(g_Calls.empty());
}

TEST_F(NativeKeyboardTest, ASingleSceneLoadClosesTheKeyboard)
{
    // The hooks must be in place before the level change is announced. No keyboard object exists
    // in this test, so the single "hide" shows that the hook closes the shell's keyboard without
    // needing one.
    RegisterPlayerPlatform();
    InstallPlayerSceneLoadHooks();
    GetLevelChange().BeforeLevelChange();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"hide"}));
}
} // namespace
