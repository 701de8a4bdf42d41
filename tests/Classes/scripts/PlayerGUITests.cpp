// The sample booted headless with an input file and a GUI script of the
// test's own in its running scene: the engine dispatches the script's OnGUI
// through the managed GUI's pass entries over the bridge's real natives. Its
// layout buttons get in later events the rectangles laid out in the layout
// event, and its layout text field, pressed by the scripted touch, opens the
// shell's keyboard and takes back what the file types.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/TavroAppController.h"
#include "Classes/tavro/InputSupport.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/imgui/Event.h"
#include "managed/engine/imgui/GUILayout.h"
#include "platform-ios/TavroEngine.h"
#include "platform/uikit/UIKitInfoPlist.h"
#include "platform/uikit/UIKitRunLoop.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/launch/PlayerStartup.h"
#include "runtime/scripting/PravikManager.h"
#include "tests/Classes/support/ShellLaunch.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"

namespace PlayerGUITests
{

struct Pass
{
    TavroEngine::EventType type;
    TavroEngine::Rect first;
    TavroEngine::Rect second;
    std::string text;
};
std::vector<Pass> g_Passes;

// Two layout buttons and a text field over most of the screen, in one area.
class GUIProbe final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(GUIProbe, TavroEngine::PravikBehaviour)
public:
    void OnGUI();

    static TavroEngine::GUIStyle* s_Style;
    static System::String* s_Text;
};
TavroEngine::GUIStyle* GUIProbe::s_Style = nullptr;
System::String* GUIProbe::s_Text = nullptr;

void GUIProbe::OnGUI()
{
    using namespace TavroEngine;
    using Options = GUILayout::Options;
    Pass pass;
    pass.type = Event::get_current()->get_type();
    GUILayout::BeginArea(Rect(0.0f, 0.0f, 4000.0f, 4000.0f));
    GUILayout::LayoutButton(GUIContent::TempText(System::String::New("one")), s_Style,
                            Options::New({GUILayout::Width(40.0f), GUILayout::Height(10.0f)}));
    pass.first = GUILayoutUtility::GetLastRect();
    GUILayout::LayoutButton(GUIContent::TempText(System::String::New("two")), s_Style,
                            Options::New({GUILayout::Width(60.0f), GUILayout::Height(12.0f)}));
    pass.second = GUILayoutUtility::GetLastRect();
    s_Text = GUILayout::LayoutTextField(
        s_Text, 20, false, s_Style, Options::New({GUILayout::Width(4000.0f), GUILayout::Height(3900.0f)}));
    GUILayout::EndArea();
    pass.text = s_Text->ToUtf8();
    g_Passes.push_back(pass);
}

namespace
{
pravik::FieldInfo kProbeFields[] = {
    PRAVIK_STATIC_FIELD(GUIProbe, s_Style, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GUIProbe, s_Text, pravik::kFieldPrivate),
};
pravik::MethodInfo kProbeMethods[] = {PRAVIK_METHOD(GUIProbe, OnGUI, pravik::kMethodPrivate)};
} // namespace
PRAVIK_DEFINE_CLASS(GUIProbe, {.image = "Tests.dll",
                               .nameSpace = "PlayerGUITests",
                               .name = "GUIProbe",
                               .fields = kProbeFields,
                               .methods = kProbeMethods});

namespace
{
TEST(PlayerGUI, LayoutControlsGetTheirLaidOutRectanglesAndATouchedTextFieldTakesTheTypedText)
{
    TemporaryFolder folder;
    ASSERT_TRUE(WriteSampleWithBuilder(TAVRO_DATA_BUILDER_PATH, folder));
    // Frames 1 and 2 run at start-up; the probe joins before frame 3.
    const std::string script = "3 touch 1 began 100 300\n"
                               "4 touch 1 ended 100 300\n"
                               "6 text \"hi\"\n";
    UIKitInputScript parsed;
    std::string error;
    ASSERT_TRUE(UIKitParseInputScript("input.txt", script, nullptr, parsed, error)) << error;
    InputScriptDriver driver(std::move(parsed));

    ManualShellClock clock;
    PrepareShellLaunch("player_gui_tests", folder);
    ReportCapture log;
    TavroAppController controller;
    controller.SetFrameStartObserver([&](uint64_t frame) { driver.DeliverFrame(frame); });
    UIKitSetApplicationDelegate(&controller);
    ASSERT_TRUE(controller.DidFinishLaunching(UIKitLaunchOptions()));
    UIKitApplicationBecomeActive();
    ASSERT_TRUE(UIKitRunLoop::Main().RunOnce(clock.now));
    ASSERT_TRUE(TavroAppController::EngineReady()) << log.Console();
    ASSERT_EQ(controller.FramesRun(), 2u);

    auto* scripts = static_cast<PravikManager*>(CreateObjectOfClass(PravikManager::kClassID));
    scripts->GetAssemblyNames().push_back(EngineString("TavroEngine.dll"));
    scripts->GetAssemblyNames().push_back(EngineString("Tests.dll"));
    SetManagerPtrInTable(kManagerPravikManager, scripts);
    scripts->OnLoaded(0);

    GUIProbe::s_Style = pravik::New<TavroEngine::GUIStyle>();
    GUIProbe::s_Text = System::String::New("");
    auto* holder = pravik::New<TavroEngine::GameObject>(System::String::New("gui"));
    ASSERT_NE(holder->AddComponent(pravik::Typeof<GUIProbe>()), nullptr) << log.Console();
    while (controller.FramesRun() < 9)
        UIKitRunLoop::Main().RunOnce(clock.now + 10.0);

    // Every event after a layout sees the rectangles that layout computed:
    // the buttons one below the other at their fixed sizes.
    int laidOut = 0;
    for (const Pass& pass : g_Passes)
    {
        if (pass.type == TavroEngine::EventType::Layout)
            continue;
        ++laidOut;
        EXPECT_EQ(pass.first.width, 40.0f);
        EXPECT_EQ(pass.first.height, 10.0f);
        EXPECT_EQ(pass.second.width, 60.0f);
        EXPECT_GE(pass.second.y, pass.first.y + pass.first.height);
    }
    EXPECT_GT(laidOut, 0) << log.Console();
    ASSERT_FALSE(g_Passes.empty());
    EXPECT_EQ(g_Passes.front().text, "");
    EXPECT_EQ(g_Passes.back().text, "hi") << log.Console();
    bool repainted = false;
    for (const Pass& pass : g_Passes)
        repainted = repainted || pass.type == TavroEngine::EventType::Repaint;
    EXPECT_TRUE(repainted);

    controller.WillTerminate();
    EXPECT_FALSE(IsRuntimeInitialized());
    UIKitRunLoop::Main().Reset();
    TavroResetRenderingSelection();
}

} // namespace
} // namespace PlayerGUITests
