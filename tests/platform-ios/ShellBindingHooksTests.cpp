// The shell's side of the preference and touch natives: the user-defaults
// store behind the preference hooks, and no touch before the touch layer
// publishes one.
#include <gtest/gtest.h>

#include "platform-ios/ShellBindingHooks.h"
#include "platform/uikit/ApplicationFolders.h"
#include "platform/uikit/UserDefaults.h"
#include "runtime/scripting/bindings/InputBindingHooks.h"
#include "runtime/scripting/bindings/PlayerPrefsBindingHooks.h"
#include "tests/support/TemporaryFolder.h"

namespace
{
TEST(ShellBindingHooks, PreferencesLiveInTheUserDefaultsAcrossAReopen)
{
    TemporaryFolder folder;
    UIKitUserDefaults::CloseStandard();
    UIKitSetFolderOverride(kUIKitFolderConfig, folder.Path().c_str());
    InstallShellBindingHooks();
    PlayerPrefsBindingHooks& prefs = GetPlayerPrefsBindingHooks();
    EXPECT_TRUE(prefs.SetInt("a@b", 5));
    EXPECT_TRUE(prefs.SetString("empty", ""));
    prefs.Save();
    UIKitUserDefaults::CloseStandard();

    EXPECT_EQ(prefs.GetInt("a_b", 0), 5);
    EXPECT_EQ(prefs.GetFloat("a_b", 0.0f), 0.0f); // an integer is no float
    EXPECT_TRUE(prefs.HasKey("empty"));
    EXPECT_EQ(prefs.GetString("empty", "default"), "");
    prefs.DeleteAll();
    EXPECT_FALSE(prefs.HasKey("a@b"));

    TouchBindingHooks& touches = GetTouchBindingHooks();
    EXPECT_EQ(touches.GetTouchCount(), 0u);
    unsigned char record[kScriptTouchRecordSize];
    EXPECT_FALSE(touches.GetTouch(0, record));

    SetPlayerPrefsBindingHooks(nullptr);
    SetTouchBindingHooks(nullptr);
    UIKitUserDefaults::CloseStandard();
    UIKitSetFolderOverride(kUIKitFolderConfig, nullptr);
}
} // namespace
