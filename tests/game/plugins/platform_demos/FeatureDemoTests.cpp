// The feature demos on the real scene and the immediate-mode GUI's natives:
// each opens on its information panel, its buttons pressed with the mouse
// where the layout put them, reaching the bridge's features on the host of
// the platform binding (the device's dialogs and badge through the shell's
// stand-ins, the cloud store through a store of the test's own).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/plugins/game_services/GameServices.h"
#include "game/plugins/platform/BridgePause.h"
#include "game/plugins/platform/PlatformBinding.h"
#include "game/plugins/platform/PlatformSettings.h"
#include "game/plugins/platform/StringUtility.h"
#include "game/plugins/platform_demos/CloudServicesDemo.h"
#include "game/plugins/platform_demos/DialogServicesDemo.h"
#include "game/plugins/platform_demos/GameServicesDemo.h"
#include "game/plugins/platform_demos/UtilityDemo.h"
#include "managed/engine/core/Application.h"
#include "managed/engine/imgui/Event.h"
#include "managed/engine/imgui/GUI.h"
#include "managed/engine/imgui/GUILayoutUtility.h"
#include "managed/engine/imgui/GUISkin.h"
#include "managed/engine/imgui/GUIStateStore.h"
#include "managed/engine/imgui/GUIUtility.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/collections/Dictionary.h"
#include "platform/uikit/UIKitApplication.h"
#include "platform/uikit/UIKitDialogs.h"
#include "runtime/imgui/GUIState.h"
#include "runtime/player/InputEvent.h"
#include "runtime/scripting/GUIObjectState.h"
#include "tests/game/support/GameSceneTest.h"
#include "tests/managed/engine/RecordingApplicationHooks.h"

namespace FeatureDemoTests
{
using game::CloudServices;
using game::PlatformBinding;
using System::String;
using TavroEngine::GUI;
using TavroEngine::GUILayoutBlock;
using TavroEngine::GUILayoutElement;
using TavroEngine::GUIScrollLayoutBlock;
using TavroEngine::Rect;

// A cloud store held in memory: what the demo writes it reads back.
class MemoryCloud final : public CloudServices
{
    PRAVIK_OBJECT(MemoryCloud, CloudServices)
public:
    using Values = System::Collections::Generic::Dictionary<String*, pravik::Object*>;
    // The base constructor runs first, as in any managed constructor chain. The dictionary is
    // created only here, and each accessor below uses it without a null check, so none may be
    // called before this has run.
    void Ctor()
    {
        CloudServices::Ctor();
        values = pravik::New<Values>();
    }
    void Initialise() override { ++initialisations; }
    // Boxing lets one dictionary hold all four kinds of value. Writing a key again replaces its
    // value whatever kind it had, so a key must be read back as the kind last written to it.
    void SetBool(String* key, bool value) override { values->set_Item(key, pravik::Box(value)); }
    void SetLong(String* key, int64_t value) override { values->set_Item(key, pravik::Box(value)); }
    void SetDouble(String* key, double value) override { values->set_Item(key, pravik::Box(value)); }
    void SetString(String* key, String* value) override { values->set_Item(key, value); }
    bool GetBool(String* key) override { return Read<bool>(key); }
    int64_t GetLong(String* key) override { return Read<int64_t>(key); }
    double GetDouble(String* key) override { return Read<double>(key); }
    String* GetString(String* key) override
    {
        pravik::Object* value = nullptr;
        // A missing key reads as null here, where the other getters give a zero value.
        return values->TryGetValue(key, &value) ? pravik::Cast<String>(value) : nullptr;
    }
    void RemoveKey(String* key) override { values->Remove(key); }

    // Looks the key up once and unboxes what it finds. A key never written, or removed, yields
    // T(): false, 0 or 0.0, so a reader cannot tell a missing key from a stored zero. Tests that
    // care ask the dictionary itself.
    template <typename T> T Read(String* key)
    {
        pravik::Object* value = nullptr;
        return values->TryGetValue(key, &value) ? pravik::Unbox<T>(value) : T();
    }

    Values* values;
    // Ctor does not set this count. The test that expects exactly 1 after one press relies on a
    // new object's storage starting at zero.
    int32_t initialisations;
};

// A signed-in local player.
class DemoPlayer final : public game::LocalUser
{
    PRAVIK_OBJECT(DemoPlayer, game::LocalUser)
public:
    String* get_Identifier() override { return String::New("player-1"); }
    void set_Identifier(String*) override {}
    // The sign-in test looks for this alias in the demo's answer, and the login prompt's first
    // placeholder is expected to contain it too.
    String* get_Alias() override { return String::New("Keeper"); }
    void set_Alias(String*) override {}
    String* get_DisplayName() override { return nullptr; }
    void set_DisplayName(String*) override {}
    // Reports whatever the flag holds at the moment of asking, so a test can sign the player in or
    // out between two passes and the demo's next layout shows other buttons.
    bool get_IsAuthenticated() override { return signedIn; }
    void set_IsAuthenticated(bool value) override { signedIn = value; }
    Users* get_Friends() override { return nullptr; }
    void set_Friends(Users*) override {}
    // Signed in by default, which gives the demo its full set of controls. The sign-in test clears
    // this before it opens the demo.
    bool signedIn = true;
};

// A leaderboard that counts the loads asked of it.
class DemoBoard final : public game::Leaderboard
{
    PRAVIK_OBJECT(DemoBoard, game::Leaderboard)
public:
    String* get_Identifier() override { return nullptr; }
    void set_Identifier(String*) override {}
    String* get_Title() override { return nullptr; }
    void set_Title(String*) override {}
    int32_t get_UserScope() override { return 0; }
    void set_UserScope(int32_t) override {}
    int32_t get_TimeScope() override { return 0; }
    void set_TimeScope(int32_t) override {}
    Scores* get_Scores() override { return nullptr; }
    void set_Scores(Scores*) override {}
    game::Score* get_LocalUserScore() override { return nullptr; }
    void set_LocalUserScore(game::Score*) override {}
    int32_t get_EntryCount() override { return 0; }
    void set_EntryCount(int32_t) override {}
    // The completion is dropped and never called, so a load stays unanswered. Tests can check that
    // a button reached the board, but not what a finished load would print.
    void LoadTopScores(game::LoadScoresCompletion*) override { ++loads; }
    int32_t loads = 0;
};

// Game services that are there, with that player, making DemoBoards.
class DemoServices final : public game::GameServices
{
    PRAVIK_OBJECT(DemoServices, game::GameServices)
public:
    bool IsAvailable() override { return true; }
    // Makes the player on first use and returns the same one from then on. A test can therefore
    // fetch it before the demo opens, change its flag, and know that the demo sees the change.
    game::LocalUser* get_LocalUser() override
    {
        if (player == nullptr)
            player = pravik::New<DemoPlayer>();
        return player;
    }
    game::Leaderboard* CreateLeaderboard(String* globalID, String*) override
    {
        ++created;
        auto* board = pravik::New<DemoBoard>();
        // Recorded on the board because the demo's later messages name the leaderboard, as in
        // "Reporting a score to board.a failed." The second argument is ignored.
        board->GlobalIdentifier = globalID;
        return board;
    }
    DemoPlayer* player = nullptr;
    int32_t created = 0;
};

namespace
{

std::string Utf8(String* text)
{
    return text ? text->ToUtf8() : "<none>";
}

// Copies the window's lines into plain strings. The copy compares with a whole expected vector at
// once, and it stays as it was when a later press replaces the window's results.
std::vector<std::string> Results(game::ResultWindow* window)
{
    std::vector<std::string> lines;
    for (int32_t i = 0; i < window->results->get_Count(); ++i)
        lines.push_back(Utf8(window->results->get_Item(i)));
    return lines;
}

// The binding's state is static and so outlives the scene of a single test. Clearing the instance
// alone would not do: the cached features are components on the old host, and the two flags would
// carry over as well. Run on both sides of each test, so that neither an earlier suite nor a later
// one shares anything with it.
void ForgetBinding()
{
    PlatformBinding::Instance = nullptr;
    PlatformBinding::s_Destroyed = false;
    PlatformBinding::s_Quitting = false;
    PlatformBinding::s_CloudServices = nullptr;
    PlatformBinding::s_GameServices = nullptr;
    PlatformBinding::s_UI = nullptr;
    PlatformBinding::s_Utility = nullptr;
}

// The shell's queue hands a dialog's close to the host by name.
void Deliver(const char*, const char* eventName, const char* payload)
{
    // The event's name is the name of the method to call, and the payload is its single string
    // argument. A receiver is required, so an event that no component on the host handles is
    // reported and not silently lost. The first parameter is not used.
    PlatformBinding::get_Current()->get_gameObject()->SendMessage(
        String::New(eventName), String::New(payload), TavroEngine::SendMessageOptions::RequireReceiver);
}

class Demos : public GameSceneTest
{
protected:
    void SetUp() override
    {
        GameSceneTest::SetUp();
        ForgetBinding();
        // Tests that need settings create their own, so none may be left from before.
        game::PlatformSettings::Instance = nullptr;
        UIKitResetDialogs();
        // The earlier callback is kept so that TearDown can put it back. The dialogs are reset
        // before the new one is installed, so nothing left over is delivered to this test.
        m_Previous = UIKitSetDialogEventCallback(&Deliver);
        // The statics of these classes are touched directly below, before any call that would be
        // sure to run their class constructors.
        pravik::EnsureClassConstructed(pravik::ClassOf<GUI>());
        pravik::EnsureClassConstructed(pravik::ClassOf<TavroEngine::GUIStateStore>());
        // Drops the state that controls kept in an earlier test, which would otherwise be found
        // again by controls with the same identifiers.
        TavroEngine::GUIStateStore::s_StateCache->Clear();
        // Opened once for the whole test and closed in TearDown; the passes in between run inside
        // it.
        GetGUIState().BeginGUI(&m_Object);
        // A control still marked as holding the mouse would keep the first press from reaching any
        // other control.
        GetGUISharedState().hotControl = 0;
        // Makes an event current before the first pass, because Native() writes through whatever
        // event is current.
        TavroEngine::Event::Internal_MakeMasterEventCurrent(0);
        // The tests use a skin of their own because Collect tells buttons from other controls by
        // comparing with this skin's button style.
        m_Skin = TavroEngine::ScriptableObject::CreateInstance<TavroEngine::GUISkin>();
        m_Skin->BuildStyleCache();
        // Without a font the fresh styles measure nothing: give each control
        // a size of its own, so that every button has an area to press.
        for (TavroEngine::GUIStyle* style : {m_Skin->get_button(), m_Skin->get_box(), m_Skin->get_label()})
        {
            style->set_fixedHeight(20.0f);
            style->set_fixedWidth(200.0f);
        }
    }
    void TearDown() override
    {
        // Undoes SetUp for state shared by the whole process: a press left halfway by a failed
        // assertion must not hold the mouse in the next test.
        GetGUISharedState().hotControl = 0;
        GetGUIState().EndGUI();
        GetGUIState().depth = 0;
        // Puts back the callback found by SetUp, so that no later suite's dialogs are sent to this
        // fixture's binding.
        UIKitSetDialogEventCallback(m_Previous);
        UIKitResetDialogs();
        game::PlatformSettings::Instance = nullptr;
        ForgetBinding();
        GameSceneTest::TearDown();
    }
    static InputEvent& Native()
    {
        // Refers to the native event behind the current managed one, not to a copy, so the fields
        // set in Pass are what the window's controls read.
        return *static_cast<InputEvent*>(TavroEngine::Event::get_current()->m_Ptr.m_value);
    }
    // One event of the window's contents with the automatic layout, as its
    // window function runs them.
    void Pass(int32_t type, game::ScreenGuiWindow* window, float x = -1.0f, float y = -1.0f)
    {
        m_Object.Reset();
        InputEvent& e = Native();
        // The same native event is reused for each pass, so type, button and position are all
        // written anew. The default position of -1, -1 lies outside the contents, which keeps a
        // layout or repaint pass from pointing at a button.
        e.type = type;
        e.button = 0;
        e.mousePosition[0] = x;
        e.mousePosition[1] = y;
        GUIState& state = GetGUIState();
        // Paired with EndOnGUI below, with the window's own GUI pair nested inside; the two pairs
        // must close in reverse order.
        state.clipState.BeginOnGUI(e);
        // The window's instance ID ties the passes together: a mouse pass finds the rectangles
        // that the layout pass before it placed under the same ID.
        TavroEngine::GUIUtility::BeginGUI(0, window->GetInstanceID(), 1);
        // Set inside the pass and before the contents run, so that the buttons are laid out with
        // the style Collect looks for and with the fixed size given in SetUp.
        GUI::set_skin(m_Skin);
        window->OnGUIWindow();
        TavroEngine::GUIUtility::EndGUI(1);
        state.clipState.EndOnGUI(e);
    }
    // The screen rectangles of the buttons the last layout placed, in the
    // order they were drawn; a scroll view's client area starts at its own
    // corner.
    std::vector<Rect> Buttons()
    {
        std::vector<Rect> found;
        // Reads the layout state left by the last pass, so a layout pass of the window in question
        // must come directly before.
        Collect(TavroEngine::GUILayoutUtility::s_CurrentState->topLevel, 0, 0, found);
        return found;
    }
    // Walks the layout tree depth first, which yields the buttons in drawing order. The offset is
    // the corner of the enclosing scroll views: a scroll view at (10, 100) holding a button at (0,
    // 25) gives (10, 125). An ordinary group passes the offset on unchanged, since its children's
    // rectangles already include its position. No scroll position is subtracted, so the views must
    // be unscrolled.
    void Collect(GUILayoutBlock* block, float x, float y, std::vector<Rect>& found)
    {
        for (int32_t i = 0; i < block->elements->get_Count(); ++i)
        {
            GUILayoutElement* element = block->elements->get_Item(i);
            // Tested before the plain block because a scroll block is one too; in the other order
            // its corner would never be added and presses would land in the wrong place.
            if (auto* scroll = pravik::As<GUIScrollLayoutBlock>(element))
                Collect(scroll, x + scroll->rect.x, y + scroll->rect.y, found);
            else if (auto* inner = pravik::As<GUILayoutBlock>(element))
                Collect(inner, x, y, found);
            else if (element->m_Style == m_Skin->get_button())
                found.push_back(Rect(x + element->rect.x, y + element->rect.y, element->rect.width,
                                     element->rect.height));
        }
    }
    // Lays the window out and presses its button of that index.
    void Press(game::ScreenGuiWindow* window, size_t index)
    {
        // Indices count from 0 in drawing order. The layout is made afresh on each call, because
        // the previous press may have changed which buttons there are.
        Pass(InputEvent::kLayout, window);
        std::vector<Rect> buttons = Buttons();
        // A failed assertion leaves only this helper; the test goes on without the press having
        // happened.
        ASSERT_LT(index, buttons.size());
        const Rect at = buttons[index];
        // Aims at the middle, away from the edges: a button at (0, 20) of 200 by 20 is pressed at
        // (100, 30).
        const float x = at.x + at.width / 2, y = at.y + at.height / 2;
        // A click takes both halves: the button takes hold of the mouse on the way down and
        // reports the press when it is released over the same button. The layout between them is
        // the one each event needs before it, and the release must find the same buttons in the
        // same order.
        Pass(InputEvent::kMouseDown, window, x, y);
        Pass(InputEvent::kLayout, window);
        Pass(InputEvent::kMouseUp, window, x, y);
    }
    size_t ButtonCount(game::ScreenGuiWindow* window)
    {
        Pass(InputEvent::kLayout, window);
        return Buttons().size();
    }
    template <typename W> W* Open(const char* name)
    {
        // Start is called by hand because no frame runs here to call it. Adding the component has
        // already enabled it by then, so whatever it does on being enabled happened before Start.
        auto* demo = MakeGameObject(name)->AddComponent<W>();
        demo->Start();
        return demo;
    }
    // The binding's host with the test's store as its cloud feature.
    MemoryCloud* UseMemoryCloud()
    {
        // SetUp cleared the instance, so the host comes from asking for the current binding.
        // Replacing the cached feature is what makes the demo reach this store; the tests do so
        // before they open the demo.
        PlatformBinding* binding = PlatformBinding::get_Current();
        auto* cloud = binding->get_gameObject()->AddComponent<MemoryCloud>();
        PlatformBinding::s_CloudServices = cloud;
        return cloud;
    }

    managed_tests::RecordingApplicationHooks m_Device; // a 640 x 960 screen
    GUIObjectState m_Object;
    TavroEngine::GUISkin* m_Skin = nullptr;
    UIKitDialogEventCallback m_Previous = nullptr;
};

TEST_F(Demos, ADemoOpensOnItsInformationAndItsButtonSwitchesToTheControls)
{
    auto* demo = Open<game::UtilityDemo>("UtilityDemo");
    EXPECT_TRUE(demo->infoShown);
    EXPECT_EQ(Utf8(demo->infoText), "Try out Utility through the platform binding; UtilityDemo lists each "
                                    "answer below its controls.");
    // Gives the list something to show. Without it the results area could be missing simply
    // because it was empty, and the check below would prove nothing.
    demo->AddNewResult(String::New("an earlier answer"));
    // Layout places the controls and repaint draws them; the results area's last rectangle is
    // checked after both.
    for (int32_t type : {InputEvent::kLayout, InputEvent::kRepaint})
        Pass(type, demo);
    EXPECT_EQ(Buttons().size(), 1u) << "the information's button only: no controls, no back button";
    EXPECT_EQ(demo->resultsScroll->LastRect.height, 0.0f) << "no results drawn";

    Press(demo, 0);
    EXPECT_FALSE(demo->infoShown);
    for (int32_t type : {InputEvent::kLayout, InputEvent::kRepaint})
        Pass(type, demo);
    EXPECT_EQ(Buttons().size(), 7u) << "six controls and the back button";
    EXPECT_GT(demo->resultsScroll->LastRect.height, 0.0f) << "the results drawn";
    // Index 6 is the last of the seven: the six controls take 0 to 5.
    Press(demo, 6);
    EXPECT_FALSE(demo->get_gameObject()->get_activeSelf()) << "the back button closes the demo";
}

TEST_F(Demos, TheUtilityDemoSetsTheBadgeToTwoAndReportsASwitchedOffRatePrompt)
{
    auto* demo = Open<game::UtilityDemo>("UtilityDemo");
    // Skips the information panel, so that index 0 is the first control and not the panel's
    // button.
    demo->infoShown = false;
    // Buttons: identifier, store page, rate, badge, bundle version and
    // identifier, back.
    UIKitSetApplicationIconBadgeNumber(0);
    // The badge was set to 0 just before, so the 2 can only come from this press.
    Press(demo, 3);
    EXPECT_EQ(UIKitGetApplicationIconBadgeNumber(), 2);

    Press(demo, 0);
    const std::vector<std::string> identifier = Results(demo);
    ASSERT_EQ(identifier.size(), 1u);
    // The identifier itself cannot be predicted, so only the length is checked: 19 characters of
    // fixed text and 36 of identifier make 55. The whole line is printed on failure.
    EXPECT_EQ(identifier[0].size(), std::string("A new identifier: .").size() + 36) << identifier[0];

    auto* settings = TavroEngine::ScriptableObject::CreateInstance<game::PlatformSettings>();
    settings->Application->IOS->StoreIdentifier = String::New("4242");
    // Settings left as constructed are what give the switched-off answer expected below.
    settings->Utility->RateMyAppSettings = pravik::New<game::RateMyAppSettings>();
    Press(demo, 2);
    EXPECT_EQ(Results(demo),
              std::vector<std::string>{"The rate prompt is switched off in the bridge's settings."});
    Press(demo, 1);
    // One line and not two: a new answer replaces the earlier one, so each check sees only the
    // last press.
    EXPECT_EQ(Results(demo), std::vector<std::string>{"Opening the store page of 4242."});
}

TEST_F(Demos, TheCloudDemoInitialisesOnceThenWritesAndReadsItsKeys)
{
    MemoryCloud* cloud = UseMemoryCloud();
    auto* demo = Open<game::CloudServicesDemo>("CloudServicesDemo");
    demo->infoShown = false;
    EXPECT_EQ(ButtonCount(demo), 2u) << "until initialised: that button and the back button";
    // Index 0 is the initialise button only at this point; once initialised, the same index is the
    // flag's set button.
    Press(demo, 0);
    EXPECT_TRUE(demo->initialised);
    EXPECT_EQ(cloud->initialisations, 1);

    // Buttons: flag set, get; integer set, get; double set, get; text set,
    // get; synchronise; four removes; back.
    EXPECT_EQ(ButtonCount(demo), 14u);
    Press(demo, 2);
    // Read from the store and not from the demo, to prove that the press wrote through. The value
    // is not fixed, so only its range is checked, from 0 up to but not including the limit.
    const int64_t written = cloud->GetLong(String::New(game::CloudServicesDemo::kIntegerKey));
    EXPECT_GE(written, 0);
    EXPECT_LT(written, game::CloudServicesDemo::kIntegerLimit);
    // A value outside the range that can be written: if the get button failed to read the store,
    // -1 would remain and the comparison would fail.
    demo->integerValue = -1;
    Press(demo, 3);
    EXPECT_EQ(demo->integerValue, written);
    EXPECT_EQ(Results(demo), std::vector<std::string>{"The integer is " + std::to_string(written) + "."});

    Press(demo, 6);
    const std::string text = Utf8(cloud->GetString(String::New(game::CloudServicesDemo::kTextKey)));
    // The text also varies, so its shape is checked: eight characters, a dot and three more make
    // 12.
    EXPECT_EQ(text.size(), 12u) << text;
    EXPECT_EQ(text[8], '.');
    Press(demo, 0);
    Press(demo, 1);
    EXPECT_EQ(Results(demo), std::vector<std::string>{"The flag is true."});
    // The first of the four removes: the set and get pairs take 0 to 7, synchronise takes 8, and
    // the back button comes last at 13.
    Press(demo, 9);
    EXPECT_EQ(Results(demo), std::vector<std::string>{"Removed demo-flag."});
    // Asks the dictionary, since GetBool would return false for a removed key and for a stored
    // false alike.
    EXPECT_FALSE(cloud->values->ContainsKey(String::New(game::CloudServicesDemo::kFlagKey)));
}

TEST_F(Demos, AnIntegerChangedElsewhereIsMergedByKeepingTheLarger)
{
    MemoryCloud* cloud = UseMemoryCloud();
    auto* demo = Open<game::CloudServicesDemo>("CloudServicesDemo");
    String* key = String::New(game::CloudServicesDemo::kIntegerKey);
    struct Case
    {
        int64_t stored;
        int64_t local;
        int64_t kept;
    };
    // Stored, local and kept value. With 10 stored and 500 here, 500 is written back; with 900
    // stored, the store keeps 900 although the demo still holds 500; equal values change nothing.
    const Case cases[] = {{10, 500, 500}, {900, 500, 900}, {500, 500, 500}};
    for (const Case& c : cases)
    {
        cloud->SetLong(key, c.stored);
        demo->integerValue = c.local;
        // The demo's key comes second, after one it does not know, so the merge must look through
        // the whole list and pass over foreign keys while still counting them.
        auto* keys = pravik::Array<String*>::New(2);
        keys->Data()[0] = String::New("someone-else's");
        keys->Data()[1] = key;
        demo->OnChangedExternally(game::CloudKeyValueStoreChangeReason::ServerChange, keys);
        EXPECT_EQ(cloud->GetLong(key), c.kept) << c.stored << " against " << c.local;
        // The merge goes one way only: the larger value ends up in the store, and the demo's own
        // value changes only when its get button is pressed.
        EXPECT_EQ(demo->integerValue, c.local) << "the local value stays";
        const std::vector<std::string> lines = Results(demo);
        ASSERT_EQ(lines.size(), 6u);
        EXPECT_EQ(lines[2], "Changed keys: 2");
        EXPECT_EQ(lines[4],
                  "demo-integer: " + std::to_string(c.stored) + " (here " + std::to_string(c.local) + ")");
        EXPECT_EQ(lines[5], "Kept the larger: " + std::to_string(c.kept));
    }
    // An account change arrives here without a key list. Null must be accepted: only the heading
    // and the reason's number are shown, with no count and no merge.
    demo->OnChangedExternally(game::CloudKeyValueStoreChangeReason::AccountChange, nullptr);
    EXPECT_EQ(Results(demo), (std::vector<std::string>{"The store changed elsewhere.", "Reason: 3"}));
}

TEST_F(Demos, TheCloudDemoHearsTheStoreOnlyWhileEnabled)
{
    UseMemoryCloud();
    auto* demo = Open<game::CloudServicesDemo>("CloudServicesDemo");
    // Raised through the static entry point, as the store's own news is, so the demo hears it only
    // if it is subscribed at that moment.
    CloudServices::OnKeyValueStoreDidSynchronise(true);
    EXPECT_EQ(Results(demo), std::vector<std::string>{"The store is synchronised."});
    demo->get_gameObject()->SetActive(false);
    CloudServices::OnKeyValueStoreDidSynchronise(false);
    // The old line still stands. Had the inactive demo been listening, the failure would have
    // replaced it.
    EXPECT_EQ(Results(demo), std::vector<std::string>{"The store is synchronised."});
    demo->get_gameObject()->SetActive(true);
    // The same news as before, now heard: enabling subscribes again, so the silence above came
    // from being disabled and not from the argument.
    CloudServices::OnKeyValueStoreDidSynchronise(false);
    EXPECT_EQ(Results(demo), std::vector<std::string>{"The store could not synchronise."});
}

TEST_F(Demos, TheLoginPromptsCloseShowsTheUserButNeverThePassword)
{
    auto* demo = Open<game::DialogServicesDemo>("DialogServicesDemo");
    demo->infoShown = false;
    // Buttons: two alerts, three prompts, two messages, back.
    ASSERT_EQ(ButtonCount(demo), 8u);
    // Index 4 is the last of the three prompts, after the two alerts at 0 and 1.
    Press(demo, 4);
    const UIKitDialog* shown = UIKitPresentedDialog();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->kind, UIKitDialog::Kind::LoginPrompt);
    EXPECT_EQ(shown->placeholders, (std::vector<std::string>{"Keeper's name", "Secret word"}));
    EXPECT_EQ(shown->buttons, (std::vector<std::string>{"Later", "Ready"}));
    // Button 1 is "Ready", and the texts follow the order of the placeholders. The close travels
    // through Deliver to the host and back to the demo, whose results are read next.
    ASSERT_TRUE(UIKitPressDialogButton(1, {"warden", "hunter2"}));
    const std::vector<std::string> lines = Results(demo);
    // The password typed has seven characters and the mask eight, so the check also fails if the
    // mask follows the password's length.
    EXPECT_EQ(lines, (std::vector<std::string>{"The login prompt closed.", "Button: Ready",
                                               "User name: warden", "Password: ********"}));

    Press(demo, 0);
    ASSERT_NE(UIKitPresentedDialog(), nullptr);
    EXPECT_EQ(UIKitPresentedDialog()->buttons, std::vector<std::string>{"Ready"});
    // An alert has no text fields, so no texts are passed and the answer has only its two lines.
    ASSERT_TRUE(UIKitPressDialogButton(0, {}));
    EXPECT_EQ(Results(demo), (std::vector<std::string>{"The alert closed.", "Button: Ready"}));
}

TEST_F(Demos, AnUnavailableDemoNamesItsFeatureAndScreenshotsGoToTheDataFolder)
{
    auto* demo = Open<game::SharingDemo>("Sharing");
    EXPECT_EQ(Utf8(demo->unavailableMessage), "Sharing has no platform service on this device.");
    EXPECT_EQ(ButtonCount(demo), 1u) << "its back button only";

    game::ScreenshotFile::CaptureScreenshot();
    // Checks the last call recorded by the device hooks: a bare file name goes in, and the full
    // path is formed only by GetScreenshotPath below.
    EXPECT_EQ(m_Device.calls.back(), "screenshot demo-screenshot.png 0");
    const std::string folder = Utf8(TavroEngine::Application::get_persistentDataPath());
    EXPECT_EQ(Utf8(game::ScreenshotFile::GetScreenshotPath()), folder + "/demo-screenshot.png");
}

// The bridge's settings naming these leaderboards (no achievements), and
// the test's game services on the binding's host.
DemoServices* UseDemoServices(std::initializer_list<const char*> boards,
                              std::initializer_list<const char*> achievements = {})
{
    // The tests call this before they open a demo, so that the settings and services are already
    // in place when the demo starts.
    auto* settings = TavroEngine::ScriptableObject::CreateInstance<game::PlatformSettings>();
    auto* ids = game::GameServicesSettings::Leaderboards::New(uint32_t(boards.size()));
    uint32_t i = 0;
    for (const char* board : boards)
    {
        auto* entry = pravik::New<game::LeaderboardMetadata>();
        entry->GlobalID = String::New(board);
        ids->Data()[i++] = entry;
    }
    settings->GameServices->LeaderboardIDs = ids;
    // With no achievements named, this is an array of length 0 and not null, which gives the "name
    // no achievements" answer.
    auto* achievementIDs = game::GameServicesSettings::Achievements::New(uint32_t(achievements.size()));
    i = 0;
    for (const char* achievement : achievements)
    {
        auto* entry = pravik::New<game::AchievementMetadata>();
        entry->set_GlobalID(String::New(achievement));
        // Every achievement gets four steps, the number that the steps button is later expected to
        // report.
        entry->set_NoOfSteps(4);
        achievementIDs->Data()[i++] = entry;
    }
    settings->GameServices->AchievementIDs = achievementIDs;
    auto* services = PlatformBinding::get_Current()->get_gameObject()->AddComponent<DemoServices>();
    // Overwrites the binding's cached feature, so that the demo is given these services and not
    // the platform's.
    PlatformBinding::s_GameServices = services;
    return services;
}

TEST_F(Demos, LeaderboardsAreSelectedRoundTheSettingsListFromEitherEnd)
{
    UseDemoServices({"board.a", "board.b", "board.c"});
    auto* demo = Open<game::GameServicesDemo>("GameServicesDemo");
    // Being added to the scene selects nothing; the selection is made when the demo is enabled
    // again after it has started. That is why the tests below switch it off and on after opening
    // it.
    EXPECT_EQ(demo->currentLeaderboardIndex, -1);
    // Opened again from the menu: the first one is selected.
    demo->get_gameObject()->SetActive(false);
    demo->get_gameObject()->SetActive(true);
    EXPECT_EQ(demo->currentLeaderboardIndex, 0);
    EXPECT_EQ(Results(demo), (std::vector<std::string>{"The game services demo is open.",
                                                       "The settings name no achievements."}));
    struct Step
    {
        bool next;
        int32_t index;
        const char* id;
    };
    // The steps run on from each other, beginning at index 0. Going back from 0 wraps to 2, the
    // last of three; going on from 2 wraps to 0.
    const Step steps[] = {{false, 2, "board.c"},
                          {true, 0, "board.a"},
                          {true, 1, "board.b"},
                          {true, 2, "board.c"},
                          {true, 0, "board.a"}};
    for (const Step& step : steps)
    {
        if (step.next)
            demo->SelectNextLeaderboard();
        else
            demo->SelectPreviousLeaderboard();
        EXPECT_EQ(demo->currentLeaderboardIndex, step.index);
        EXPECT_EQ(Utf8(demo->currentLeaderboardID), step.id);
    }
}

TEST_F(Demos, ScoreButtonsWithoutALeaderboardOnlyNoteItAndSettingsWithoutOnesShowTheNote)
{
    DemoServices* services = UseDemoServices({"board.a"});
    auto* demo = Open<game::GameServicesDemo>("GameServicesDemo");
    demo->infoShown = false;
    demo->get_gameObject()->SetActive(false);
    demo->get_gameObject()->SetActive(true);
    // Buttons: available, signed in, sign out, friends, local player;
    // previous, next, create, report, top, centred, previous page, next
    // page, view; back.
    ASSERT_EQ(ButtonCount(demo), 15u);
    // The buttons for top scores, centred scores, previous page and next page, which follow the
    // player's five at 0 to 4 and then previous, next, create and report at 5 to 8.
    for (size_t button : {9u, 10u, 11u, 12u})
    {
        // Each round starts from another line. Otherwise the note left by the button before would
        // satisfy the check even if this press did nothing.
        demo->AddNewResult(String::New("before"));
        Press(demo, button);
        EXPECT_EQ(Results(demo), std::vector<std::string>{game::GameServicesDemo::kNoLeaderboard}) << button;
    }
    // None of the four makes a leaderboard on its own; only the create button does.
    EXPECT_EQ(services->created, 0);

    Press(demo, 7);
    ASSERT_EQ(services->created, 1);
    EXPECT_EQ(demo->currentLeaderboard->get_MaxResults(), 20);
    EXPECT_EQ(Results(demo), std::vector<std::string>{"Created the leaderboard board.a."});
    // The same button that only left a note above now reaches the board, exactly once.
    Press(demo, 9);
    EXPECT_EQ(pravik::Cast<DemoBoard>(demo->currentLeaderboard)->loads, 1);

    // These services make no scores: the report fails, its header naming
    // the leaderboard.
    Press(demo, 8);
    EXPECT_EQ(Results(demo), (std::vector<std::string>{"Reporting a score to board.a failed.",
                                                       "Error: The score could not be made."}));

    auto* bare = Open<game::GameServicesDemo>("Bare");
    // An empty list given to this demo directly, although the settings still name board.a. The
    // nine leaderboard buttons go, leaving the player's five and back.
    bare->leaderboardIDs = pravik::Array<String*>::New(0);
    bare->infoShown = false;
    EXPECT_EQ(ButtonCount(bare), 6u) << "the player's five and back: the leaderboards only note it";
}

TEST_F(Demos, SigningInThenTheViewsAndAchievementButtonsReportTheirAnswers)
{
    DemoServices* services = UseDemoServices({"board.a"}, {"ach.a"});
    // Asking for the player here creates it, and the demo is later given the same object, already
    // signed out.
    DemoPlayer* player = pravik::Cast<DemoPlayer>(services->get_LocalUser());
    player->signedIn = false;
    auto* demo = Open<game::GameServicesDemo>("GameServicesDemo");
    demo->infoShown = false;
    demo->get_gameObject()->SetActive(false);
    demo->get_gameObject()->SetActive(true);

    // Signed out: available, signed in, sign in; back.
    ASSERT_EQ(ButtonCount(demo), 4u);
    Press(demo, 1);
    EXPECT_EQ(Results(demo), std::vector<std::string>{"The local player is signed out."});
    Press(demo, 2);
    // The player does not answer by itself, so the callback waits until the test plays the
    // platform's part.
    ASSERT_NE(player->authenticationCallback, nullptr) << "the sign-in button asks the player";
    // The flag is set before the callback, so that the demo finds the player signed in when it
    // handles the answer.
    player->signedIn = true;
    player->authenticationCallback->Invoke(true, nullptr);
    std::vector<std::string> lines = Results(demo);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Sign-in finished.");
    // Success comes with a null error, which is still printed. The expected text is made by the
    // same function, so the test does not depend on its wording for null.
    EXPECT_EQ(lines[1], "Error: " + Utf8(game::StringUtility::GetPrintableString(nullptr)));
    EXPECT_NE(lines[2].find("Keeper"), std::string::npos) << lines[2];

    // Signed in: the player's five, the leaderboards' nine, the
    // achievements' eight and back.
    ASSERT_EQ(ButtonCount(demo), 23u);
    struct ViewCase
    {
        size_t button;
        const char* shown;
        bool achievements;
        const char* error;
    };
    // 13 is the last of the leaderboards' nine, which begin at 5; 21 is the last of the
    // achievements' eight, which begin at 14. One view ends without an error and the other with
    // one, to show that the game resumes either way.
    const ViewCase views[] = {{13, "Showing the leaderboard view.", false, nullptr},
                              {21, "Showing the achievements view.", true, "The view failed."}};
    for (const ViewCase& view : views)
    {
        Press(demo, view.button);
        EXPECT_EQ(Results(demo), std::vector<std::string>{view.shown});
        EXPECT_TRUE(game::BridgePause::IsPaused) << view.shown << ": a view pauses the game";
        String* error = view.error ? String::New(view.error) : nullptr;
        // The view stays open, and the game paused, until the services are told that it finished;
        // each kind of view has its own call for that.
        if (view.achievements)
            services->ShowAchievementViewFinished(error);
        else
            services->ShowLeaderboardViewFinished(error);
        EXPECT_FALSE(game::BridgePause::IsPaused) << view.shown;
        EXPECT_EQ(Results(demo),
                  std::vector<std::string>{"Error: " + Utf8(game::StringUtility::GetPrintableString(error))});
    }

    Press(demo, 19);
    EXPECT_EQ(Results(demo), std::vector<std::string>{"Steps to complete: 4"});

    // Loading waits for an answer. The check that follows accepts any results but the finished
    // message, since nothing has been loaded yet.
    Press(demo, 15);
    EXPECT_TRUE(Results(demo).empty() || Results(demo)[0] != "Achievements loaded.")
        << "waits for the answer";
    // An empty array without an error is a successful load, reported with a count of 0.
    services->LoadAchievementsFinished(pravik::Array<game::Achievement*>::New(0), nullptr);
    lines = Results(demo);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Achievements loaded.");
    EXPECT_EQ(lines.back(), "Count: 0");

    // These services make no achievements: the report fails at once and
    // says so.
    Press(demo, 20);
    lines = Results(demo);
    ASSERT_FALSE(lines.empty());
    // Checked in two halves: the first line must name the achievement, and it must not be the
    // wording of a success.
    EXPECT_NE(lines[0].find("ach.a"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find("Reported progress"), std::string::npos) << lines[0];
}

} // namespace
} // namespace FeatureDemoTests

namespace
{
// Lists the constructor for the class definition at the end. MemoryCloud is the one class here
// with a constructor that does work: without it the dictionary would never be made.
pravik::MethodInfo kMemoryCloudMethods[] = {
    PRAVIK_CTOR(FeatureDemoTests::MemoryCloud, game::kPublicMethod),
};
} // namespace

// The definitions stand at global scope with full names. The first three have no method table, as
// their classes declare no constructor and take their starting values from member initialisers.
PRAVIK_DEFINE_CLASS(FeatureDemoTests::DemoPlayer,
                    {.image = "Assembly - Game.dll", .nameSpace = "FeatureDemoTests", .name = "DemoPlayer"});
PRAVIK_DEFINE_CLASS(FeatureDemoTests::DemoBoard,
                    {.image = "Assembly - Game.dll", .nameSpace = "FeatureDemoTests", .name = "DemoBoard"});
PRAVIK_DEFINE_CLASS(FeatureDemoTests::DemoServices, {.image = "Assembly - Game.dll",
                                                     .nameSpace = "FeatureDemoTests",
                                                     .name = "DemoServices"});
PRAVIK_DEFINE_CLASS(FeatureDemoTests::MemoryCloud, {.image = "Assembly - Game.dll",
                                                    .nameSpace = "FeatureDemoTests",
                                                    .name = "MemoryCloud",
                                                    .methods = kMemoryCloudMethods});
