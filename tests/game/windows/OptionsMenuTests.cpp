// The options menu on real toolkit controls: the refresh through the
// controls' own events, the resolution steps, the language radio group and
// its reload, the key page's names, labels and capture, and the tip pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/audio/GameSound.h"
#include "game/data/DataRepository.h"
#include "game/flow/GameFlowManager.h"
#include "game/player/KeyBindingSet.h"
#include "game/player/PlayerOptions.h"
#include "game/screens/SceneTransition.h"
#include "game/text/TextLocalizer.h"
#include "game/toolkit2d/text/px2dFontData.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/toolkit2d/ui/px2dUIItem.h"
#include "game/toolkit2d/ui/px2dUIScrollbar.h"
#include "game/toolkit2d/ui/px2dUIToggleButton.h"
#include "game/windows/OptionsMenu.h"
#include "game/windows/PopupSpawner.h"
#include "game/windows/TipPagesPanel.h"
#include "game/windows/WindowPrefabs.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PlayerPrefs.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/imgui/Input.h"
#include "managed/engine/rendering/MeshFilter.h"
#include "managed/engine/rendering/Renderer.h"
#include "runtime/settings/InputManager.h"
#include "tests/game/windows/WindowScene.h"
#include "tests/support/ReportCapture.h"

namespace OptionsMenuTests
{
namespace
{
using game::OptionsMenu;
using game::WindowPrefabs;
using TavroEngine::GameObject;
using TavroEngine::Object;

// Builds an options menu out of real toolkit controls, so a change travels through the same events
// as in the game. Sizes and key states come from the scene's fake application and input, which the
// tests set and read directly.
class OptionsMenuScene : public WindowScene
{
protected:
    void SetUp() override
    {
        WindowScene::SetUp();
        // The resolution text has a word between the numbers, so a label that went through it
        // would not read "1920 x 1080", which the tests expect of the pending and quick labels.
        SetTextTable(R"({"English": {"#options_resolution": "{0} by {1}", "#tips_page": "{0}/{1}"},
                         "French": {"#options_resolution": "{0} sur {1}"}})");
        PublishAll();
        // The options are loaded here, before a test begins. One that writes preferences by hand
        // has to reset and load again.
        game::PlayerOptions::Load();
    }
    static game::px2dUIToggleButton* Toggle(GameObject* parent, const char* name)
    {
        GameObject* holder = WindowPrefabs::MakeChild(parent, name);
        // The item goes on first, so it is already on the object when the toggle button is added.
        holder->AddComponent<game::px2dUIItem>();
        return holder->AddComponent<game::px2dUIToggleButton>();
    }
    static game::px2dUIScrollbar* Slider(GameObject* parent, const char* name)
    {
        return WindowPrefabs::MakeChild(parent, name)->AddComponent<game::px2dUIScrollbar>();
    }
    static game::px2dTextMesh* Text(GameObject* parent, const char* name)
    {
        return WindowPrefabs::MakeChild(parent, name)->AddComponent<game::px2dTextMesh>();
    }
    // A slot has two labels, one of them under an inactive shade. A plain child search finds the
    // active one, while only a search that includes inactive objects sees both, so a test can tell
    // whether the two are written.
    static GameObject* Slot(GameObject* row, const char* name)
    {
        GameObject* slot = WindowPrefabs::MakeChild(row, name);
        Text(slot, "Label");
        GameObject* hidden = WindowPrefabs::MakeChild(slot, "Shade");
        Text(hidden, "Label");
        hidden->SetActive(false);
        return slot;
    }

    // The root stays inactive while the fields are filled, and the menu is first shown with all of
    // them in place. The names under the key page are not free: the menu reads the action and the
    // slot number out of them.
    OptionsMenu* MakeMenu()
    {
        GameObject* root = MakeGameObject("Options");
        root->SetActive(false);
        auto* menu = root->AddComponent<OptionsMenu>();
        menu->optionsPanel = WindowPrefabs::MakeChild(root, "OptionsPage");
        GameObject* page = menu->optionsPanel;
        menu->musicVolumeSlider = Slider(page, "Music");
        menu->musicToggle = Toggle(page, "MusicOn");
        menu->sfxVolumeSlider = Slider(page, "Sfx");
        menu->sfxToggle = Toggle(page, "SfxOn");
        menu->menuOnlyButton = WindowPrefabs::MakeChild(page, "Reset")->get_transform();
        menu->displayFlagAToggle = Toggle(page, "FlagA");
        menu->displayFlagBToggle = Toggle(page, "FlagB");
        menu->menuOnlyObject = WindowPrefabs::MakeChild(page, "Credits");
        menu->displayPanel = WindowPrefabs::MakeChild(root, "DisplayPage");
        menu->resolutionLabel = Text(menu->displayPanel, "Resolution");
        menu->pendingResolutionLabel = Text(menu->displayPanel, "Pending");
        menu->fullScreenToggle = Toggle(menu->displayPanel, "Full");
        menu->highFrameRateToggle = Toggle(menu->displayPanel, "Fast");
        menu->quickResolutionLabel = Text(page, "Quick");
        menu->languagePanel = WindowPrefabs::MakeChild(root, "LanguagePage");
        GameObject* button = MakeGameObject("LanguageButton");
        // The toggle sits on a child of the button, so a test that has the toggle must go to its
        // parent for the button's place and name.
        Toggle(button, "Toggle");
        Text(button, "Name");
        AddPrefab("test/language_button", button);
        menu->languageButtonPrefab = button;
        menu->keyPanel = WindowPrefabs::MakeChild(root, "KeyPage");
        // Title here and Frame below follow neither the row nor the slot naming. Opening the key
        // page must pass over them without raising.
        WindowPrefabs::MakeChild(menu->keyPanel, "Title");
        GameObject* up = WindowPrefabs::MakeChild(menu->keyPanel, "KeyRow_PanUp");
        Slot(up, "KeySlot_up_0");
        Slot(up, "KeySlot_up_1");
        GameObject* build = WindowPrefabs::MakeChild(menu->keyPanel, "KeyRow_BuildSlot");
        // The only slot of its row, yet it carries number 3, so its label comes out right only if
        // the number is taken from the name and not from the place among the children.
        Slot(build, "KeySlot_b_3");
        WindowPrefabs::MakeChild(build, "Frame");
        menu->keyPrompt = WindowPrefabs::MakeChild(root, "Prompt")->get_transform();
        menu->keyMarker = WindowPrefabs::MakeChild(root, "Marker")->get_transform();
        return menu;
    }
    // Makes a new menu on each call. A test that must change a control before the first refresh
    // calls MakeMenu and shows the menu itself.
    OptionsMenu* ShowMenu()
    {
        OptionsMenu* menu = MakeMenu();
        menu->Show(true);
        return menu;
    }
    static std::string Label(GameObject* slot)
    {
        // Finds the first active label; the one under the shade is passed over.
        return Utf8(slot->GetComponentInChildren<game::px2dTextMesh>()->GetText());
    }
    static TavroEngine::Color LabelColour(GameObject* slot)
    {
        return slot->GetComponentInChildren<game::px2dTextMesh>()->GetColor();
    }
    GameObject* FindSlot(OptionsMenu* menu, const char* row, const char* slot)
    {
        // Neither lookup is checked for null, so both names must be ones that MakeMenu or the test
        // has made.
        return menu->keyPanel->get_transform()->Find(Str(row))->Find(Str(slot))->get_gameObject();
    }
    // The menu takes the key during the first frame. The key is then released for a frame, so that
    // a later press counts as a new one.
    void PressKey(int32_t code)
    {
        m_Input->SetKeyState(code, true);
        // Checked before the frame runs: when a test expects a key to be refused, this shows that
        // the press did arrive and the menu turned it down.
        EXPECT_TRUE(TavroEngine::Input::get_anyKeyDown());
        EXPECT_TRUE(TavroEngine::Input::GetKeyDown(TavroEngine::KeyCode(code)));
        Frame();
        m_Input->SetKeyState(code, false);
        Frame();
    }
};

TEST_F(OptionsMenuScene, TheRefreshGoesThroughTheControlsHandlers)
{
    TavroEngine::PlayerPrefs::SetFloat(Str(game::PlayerOptions::kMusicVolumeKey), 0.3f);
    TavroEngine::PlayerPrefs::SetInt(Str(game::PlayerOptions::kMusicMutedKey), 1);
    // The options were loaded in SetUp, so the values just written count only after the reset and
    // a second load.
    game::PlayerOptions::ResetForNewRun();
    game::PlayerOptions::Load();
    OptionsMenu* menu = MakeMenu();
    menu->musicToggle->SetOnSilently(true); // on before: the refresh turns it off
    // Taken after the silent change, so a rise can only come from showing the menu.
    const int32_t clicks = game::GameSound::sfxCount;
    menu->Show(true);
    EXPECT_FLOAT_EQ(menu->musicVolumeSlider->get_Value(), 0.3f);
    // Moving the slider in the refresh runs its handler, which must leave the stored volume as it
    // was.
    EXPECT_FLOAT_EQ(game::PlayerOptions::GetStoredMusicVolume(), 0.3f);
    EXPECT_FALSE(menu->musicToggle->IsOn());
    // Turning the toggle off in the refresh runs its handler too. A handler that flipped the
    // stored state, in place of following the toggle, would have unmuted the music here.
    EXPECT_TRUE(game::PlayerOptions::IsMusicMuted());
    EXPECT_GT(game::GameSound::sfxCount, clicks); // the toggle's handler clicked
    // Outside a stage the menu-only parts show; the options page is up.
    EXPECT_TRUE(menu->menuOnlyObject->get_activeSelf());
    EXPECT_TRUE(menu->optionsPanel->get_activeSelf());
    EXPECT_FALSE(menu->displayPanel->get_activeSelf());
    EXPECT_FALSE(menu->languagePanel->get_activeSelf());
    EXPECT_EQ(Utf8(menu->pendingResolutionLabel->GetText()), "1920 x 1080");
}

TEST_F(OptionsMenuScene, InAStageTheDisplayFlagsActAtOnceAndTheMenuOnlyPartsHide)
{
    auto* flow = MakeGameObject("Flow")->AddComponent<game::GameFlowManager>();
    // A flow manager in this static is what makes the menu take itself to be inside a stage.
    game::GameFlowManager::Instance = flow;
    OptionsMenu* menu = ShowMenu();
    EXPECT_FALSE(menu->menuOnlyObject->get_activeSelf());
    EXPECT_FALSE(menu->menuOnlyButton->get_gameObject()->get_activeSelf());
    // The opposite of the present value is set, so the test holds whatever the default is. No
    // apply step follows, as the flag must change with the toggle.
    const bool before = game::PlayerOptions::GetDisplayFlagA();
    menu->displayFlagAToggle->SetOn(!before);
    EXPECT_EQ(game::PlayerOptions::GetDisplayFlagA(), !before);
    // The static outlives the test; left set, it would point at this scene's object and put later
    // menus in a stage.
    game::GameFlowManager::Instance = nullptr;
}

TEST_F(OptionsMenuScene, ResolutionsStepByWidthAndHeightAndWrap)
{
    // Each mode is a width, a height and a refresh rate. The current size is the first entry, so
    // one step back has to wrap to the last.
    m_App->modes = {{800, 600, 60}, {1280, 720, 60}, {1920, 1080, 60}};
    m_App->width = 800;
    m_App->height = 600;
    OptionsMenu* menu = ShowMenu();
    menu->OpenDisplay();
    menu->PreviousResolution();
    EXPECT_EQ(menu->pendingWidth, 1920);
    EXPECT_EQ(menu->pendingHeight, 1080);
    EXPECT_EQ(Utf8(menu->pendingResolutionLabel->GetText()), "1920 x 1080");
    // Opening the page again sets the pending size back to the current 800 x 600, so the next step
    // gives 1280 x 720. From the 1920 x 1080 left by the step back it would have wrapped to 800 x
    // 600.
    menu->OpenDisplay();
    menu->NextResolution();
    EXPECT_EQ(menu->pendingWidth, 1280);
    // A pending size not in the list steps to the first, either way.
    for (bool forward : {true, false})
    {
        // 1024 x 768 is in no mode. If a missing size counted as index -1, a plain step back among
        // three modes would give (-1 - 1 + 3) % 3 = 1, the 1280 entry, so stepping back needs a
        // case of its own.
        menu->pendingWidth = 1024;
        menu->pendingHeight = 768;
        forward ? menu->NextResolution() : menu->PreviousResolution();
        EXPECT_EQ(menu->pendingWidth, 800);
        EXPECT_EQ(menu->pendingHeight, 600);
    }
    // Unchanged values request nothing; a change requests once.
    menu->OpenDisplay();
    // Cleared after the page is open, so that whatever is recorded comes from applying.
    m_App->calls.clear();
    menu->ApplyDisplay();
    EXPECT_TRUE(m_App->calls.empty());
    EXPECT_TRUE(menu->optionsPanel->get_activeSelf());
    menu->OpenDisplay();
    menu->NextResolution();
    menu->ApplyDisplay();
    // The whole list is compared, so a second request for the same change would fail too.
    EXPECT_EQ(m_App->calls, std::vector<std::string>{"resolution 1280x720 window 0"});
    // The quick step applies at once and writes its label.
    menu->CycleResolutionNow();
    // The applied 1280 x 720 is now the current size, so the quick step goes on to the third mode
    // with no page to confirm it.
    EXPECT_EQ(m_App->width, 1920);
    EXPECT_EQ(Utf8(menu->quickResolutionLabel->GetText()), "1920 x 1080");
}

TEST_F(OptionsMenuScene, AnEmptyResolutionListChangesNothing)
{
    // A step that wraps by the remainder would divide by zero on an empty list, so each of the
    // three ways to step has to check for it.
    m_App->modes.clear();
    OptionsMenu* menu = ShowMenu();
    menu->OpenDisplay();
    m_App->calls.clear();
    menu->NextResolution();
    menu->PreviousResolution();
    menu->CycleResolutionNow();
    // The pending size stays at the one the scene starts with.
    EXPECT_EQ(menu->pendingWidth, 1920);
    EXPECT_EQ(menu->pendingHeight, 1080);
    EXPECT_TRUE(m_App->calls.empty());
}

TEST_F(OptionsMenuScene, LanguageButtonsFormOneRadioColumn)
{
    OptionsMenu* menu = ShowMenu();
    auto* languages = game::TextLocalizer::get_SupportedLanguages();
    ASSERT_EQ(menu->languageToggles->get_Count(), languages->get_Count());
    // The tests here take the second language as the one to change to.
    ASSERT_GE(languages->get_Count(), 2);
    for (int32_t n = 0; n < languages->get_Count(); ++n)
    {
        game::px2dUIToggleButton* toggle = nullptr;
        ASSERT_TRUE(menu->languageToggles->TryGetValue(languages->get_Item(n), &toggle));
        TavroEngine::Transform* button = toggle->get_transform()->get_parent();
        const TavroEngine::Vector3 at = button->get_localPosition();
        EXPECT_NEAR(at.x, -0.2f, 1e-6f);
        // The column goes down by 0.18 for each language: 0.7, 0.52, 0.34 and so on.
        EXPECT_NEAR(at.y, 0.7f - 0.18f * float(n), 1e-6f);
        EXPECT_NEAR(at.z, -1.01f, 1e-6f);
        EXPECT_EQ(Utf8(button->GetComponentInChildren<game::px2dTextMesh>()->GetText()),
                  Utf8(pravik::Box(languages->get_Item(n))->ToString()));
        // Right after the show only the current language's toggle is on.
        EXPECT_EQ(toggle->IsOn(),
                  int32_t(languages->get_Item(n)) == game::TextLocalizer::get_CurrentLanguage());
    }
    // A user's toggle selects its language alone.
    game::px2dUIToggleButton* second = nullptr;
    menu->languageToggles->TryGetValue(languages->get_Item(1), &second);
    // Goes the way of a user's click, so the selection has to follow from the toggle's own event.
    second->ToggleByUser();
    EXPECT_EQ(menu->selectedLanguage, languages->get_Item(1));
    for (auto entry : *menu->languageToggles)
        EXPECT_EQ(entry.value->IsOn(), entry.key == languages->get_Item(1));
}

TEST_F(OptionsMenuScene, TheCurrentLanguageReturnsAndANewOneReloadsAfterTheResetAlsoPaused)
{
    OptionsMenu* menu = ShowMenu();
    menu->OpenLanguage();
    // One capture serves both halves, so the check that no reset was logged must come before the
    // new language is applied.
    ReportCapture log;
    menu->ApplyLanguage();
    EXPECT_TRUE(menu->optionsPanel->get_activeSelf());
    EXPECT_FALSE(menu->languagePanel->get_activeSelf());
    EXPECT_FALSE(log.Contains(game::SceneTransition::kResetLogPrefix));

    auto* languages = game::TextLocalizer::get_SupportedLanguages();
    // It must differ from the current language, or applying would only go back to the options
    // page.
    const game::GameLanguage other = languages->get_Item(1);
    // With the scale at zero no scaled time passes, so a reload that waited on it would never
    // come. Afterwards the scale must be back at 1, or the new scene would begin paused.
    SetTimeScale(0.0f);
    menu->OpenLanguage();
    menu->SelectLanguage(other);
    menu->ApplyLanguage();
    EXPECT_EQ(game::TextLocalizer::get_CurrentLanguage(), int32_t(other));
    EXPECT_TRUE(log.Contains(game::SceneTransition::kResetLogPrefix));
    EXPECT_EQ(TavroEngine::Time::get_timeScale(), 1.0f);
}

TEST_F(OptionsMenuScene, KeyLabelsFollowTheRowAndSlotNamesWhiteWhenStoredGreenWhenEdited)
{
    OptionsMenu* menu = ShowMenu();
    menu->OpenKeySetting();
    EXPECT_TRUE(menu->keyPanel->get_activeSelf());
    EXPECT_FALSE(menu->keyPrompt->get_gameObject()->get_activeSelf());
    GameObject* upFirst = FindSlot(menu, "KeyRow_PanUp", "KeySlot_up_0");
    GameObject* upSecond = FindSlot(menu, "KeyRow_PanUp", "KeySlot_up_1");
    GameObject* fourth = FindSlot(menu, "KeyRow_BuildSlot", "KeySlot_b_3");
    EXPECT_EQ(Label(upFirst), "W");
    EXPECT_EQ(Label(upSecond), "Up");
    // Slot 3 of the build row shows Digit4: slots count from 0 and the keys there from 1.
    EXPECT_EQ(Label(fourth), "Digit4");
    // Every label of a slot, inactive ones too.
    for (game::px2dTextMesh* label : *upFirst->GetComponentsInChildren<game::px2dTextMesh>(true))
        EXPECT_EQ(Utf8(label->GetText()), "W");
    // White and green both have full green, so it is the red part that tells a stored key (1) from
    // an edited one (0).
    EXPECT_EQ(LabelColour(upFirst).g, 1.0f);
    EXPECT_EQ(LabelColour(upFirst).r, 1.0f);

    // A free key binds and turns green; a bound key and a mouse button change
    // nothing; the prompt goes after each.
    menu->OnKeySlotPressed(upFirst);
    EXPECT_TRUE(menu->keyPrompt->get_gameObject()->get_activeSelf());
    // Letter keys have the code of their small letter, so a character can stand for the key.
    PressKey(int32_t('k'));
    EXPECT_FALSE(menu->keyPrompt->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Label(upFirst), "K");
    EXPECT_EQ(LabelColour(upFirst).r, 0.0f);
    EXPECT_EQ(LabelColour(upFirst).g, 1.0f);
    // The s key already belongs to another action, and 323 is the first mouse button.
    for (int32_t taken : {int32_t('s'), 323})
    {
        menu->OnKeySlotPressed(upSecond);
        PressKey(taken);
        EXPECT_EQ(Label(upSecond), "Up") << taken;
        EXPECT_FALSE(menu->keyPrompt->get_gameObject()->get_activeSelf());
    }
    // The edit lives in the menu's own set until it is saved. Action 0 is PanUp, and its second
    // slot still has 273, the up arrow, after the two refused presses.
    EXPECT_EQ(menu->editedBindings->GetKey(0, 0), int32_t('k'));
    EXPECT_EQ(menu->editedBindings->GetKey(0, 1), 273);

    // Saved, the edit is stored and white on the next opening.
    menu->SaveKeySetting();
    EXPECT_FALSE(menu->keyPanel->get_activeSelf());
    EXPECT_EQ(game::PlayerOptions::GetBoundKey(0, 0), int32_t('k'));
    // Opening again starts from the stored keys, so the saved K no longer counts as edited.
    menu->OpenKeySetting();
    EXPECT_EQ(Label(upFirst), "K");
    EXPECT_EQ(LabelColour(upFirst).r, 1.0f);
}

TEST_F(OptionsMenuScene, AResetThenCancelLeavesTheStoredKeys)
{
    game::KeyBindingSet* edited = game::PlayerOptions::GetKeyBindings();
    // Action 7 gets a key other than its default of 32, the space bar, so a reset and a kept
    // binding can be told apart.
    edited->SetKey(7, 0, int32_t('j'));
    game::PlayerOptions::SetKeyBindings(edited);
    OptionsMenu* menu = ShowMenu();
    menu->OpenKeySetting();
    menu->ResetKeySetting();
    // The reset changes only the edited set; the stored keys would follow on a save, which never
    // comes here.
    EXPECT_EQ(menu->editedBindings->GetKey(7, 0), 32);
    menu->CancelKeySetting();
    EXPECT_EQ(game::PlayerOptions::GetBoundKey(7, 0), int32_t('j'));
}

TEST_F(OptionsMenuScene, NamesOutsideTheRuleRaise)
{
    // The first name has no action after the prefix, and the second has one that isn't known.
    for (const char* bad : {"KeyRow", "KeyRow_Sideways"})
    {
        // A bad row stays under its key page, so each name needs a menu of its own; otherwise the
        // first could raise for the second.
        OptionsMenu* menu = ShowMenu();
        WindowPrefabs::MakeChild(menu->keyPanel, bad);
        EXPECT_ANY_THROW(menu->OpenKeySetting()) << bad;
    }
    OptionsMenu* menu = ShowMenu();
    GameObject* row = WindowPrefabs::MakeChild(menu->keyPanel, "KeyRow_Pause");
    // The row's name is a good one, so the error has to come from the slot, whose last part is not
    // a number.
    Slot(row, "KeySlot_p_first");
    EXPECT_ANY_THROW(menu->OpenKeySetting());
    EXPECT_EQ(OptionsMenu::ParseKind(Str("KeyRow_ResetView")), 13);
    // The whole number after the last underscore counts, so the result is 12 and not 2. The part
    // in the middle is free.
    EXPECT_EQ(OptionsMenu::ParseSlot(Str("KeySlot_x_12")), 12);
}

TEST_F(OptionsMenuScene, EveryKeyCodeOfTheKeyTableHasOneName)
{
    std::vector<std::string> names;
    // The codes stand mostly at the ends of their runs. Pad buttons go in blocks of 20, with any
    // pad from 330 and pad 1 from 350, so pad 11 button 19 is 350 + 10 * 20 + 19 = 569.
    for (int32_t code : {0, 8, 32, 48, 57, 97, 122, 273, 282, 296, 323, 330, 350, 569})
        names.push_back(Utf8(OptionsMenu::KeyName(code)));
    EXPECT_EQ(names, (std::vector<std::string>{"None", "Backspace", "Space", "Digit0", "Digit9", "A", "Z",
                                               "Up", "F1", "F15", "Mouse0", "AnyPadButton0", "Pad1Button0",
                                               "Pad11Button19"}));
}

// A font whose lines are the height apart (and its glyphs as high), 0.1
// wide per letter.
game::px2dFontData* PageFont(float lineHeight)
{
    auto* font = WindowPrefabs::MakeChild(nullptr, "font")->AddComponent<game::px2dFontData>();
    font->lineAdvance = lineHeight;
    // Each code below 128 gets a glyph, so plain ASCII text never meets an empty entry. Other
    // characters lie outside the table.
    font->glyphTable = pravik::Array<game::px2dGlyph*>::New(128);
    for (int i = 0; i < 128; ++i)
    {
        auto* glyph = pravik::New<game::px2dGlyph>();
        // The glyph is as high as the line, so the measured height of a text grows with the line
        // height that the test picks.
        glyph->cornerB = TavroEngine::Vector3(0.1f, lineHeight, 0);
        glyph->stepX = 0.1f;
        font->glyphTable->Data()[i] = glyph;
    }
    return font;
}

// The line height decides how many lines fit a page, which lets a test force several pages or
// lines that never fit. The root is inactive until the panel is shown, with the font already set.
game::TipPagesPanel* MakeTipPanel(float lineHeight)
{
    GameObject* root = WindowPrefabs::MakeChild(nullptr, "Tips");
    root->SetActive(false);
    auto* panel = root->AddComponent<game::TipPagesPanel>();
    panel->body = WindowPrefabs::MakeChild(root, "Body");
    GameObject* text = WindowPrefabs::MakeChild(panel->body, "Text");
    // The page text gets its mesh filter and renderer before the text mesh is added; the page
    // label, which is not measured, goes without them.
    text->AddComponent<TavroEngine::MeshFilter>();
    text->AddComponent<TavroEngine::MeshRenderer>();
    panel->textMesh = text->AddComponent<game::px2dTextMesh>();
    panel->textMesh->SetFont(PageFont(lineHeight));
    panel->textMesh->SetCharacterLimit(1000); // a page's worth of text is measured whole
    panel->pageLabel = WindowPrefabs::MakeChild(root, "Page")->AddComponent<game::px2dTextMesh>();
    return panel;
}

TEST_F(OptionsMenuScene, TipPagesTurnInARingAndTheOverflowingLineBeginsTheNextPage)
{
    ASSERT_NE(game::DataRepository::get_Instance(), nullptr);
    auto* tips = game::DataRepository::GetTipList();
    // This is the repository's own list and not a copy, so the panel pages the tips put in here.
    tips->Clear();
    for (int i = 0; i < 9; ++i)
        tips->Add(Str(("tip " + std::to_string(i)).c_str()));
    game::TipPagesPanel* panel = MakeTipPanel(0.4f);
    panel->Show(true);
    Run(1.0, 0.02);
    ASSERT_NE(panel->pages, nullptr);
    const int32_t count = panel->pages->get_Count();
    // Two pages are the least for the checks below, which read page 1 and turn to it.
    ASSERT_GE(count, 2);
    // The line that overflowed the first page ends it and begins the second.
    const std::string first = Utf8(panel->pages->get_Item(0));
    // With no line break in the page, rfind gives npos, and adding 1 wraps to 0, so the whole page
    // counts as its last line.
    const std::string last = first.substr(first.rfind('\n') + 1);
    EXPECT_NE(Utf8(panel->pages->get_Item(1)).find(last), std::string::npos);
    EXPECT_EQ(Utf8(panel->textMesh->GetText()), first);
    // From page 0 the step back goes to the last page, and the step forward from there returns to
    // 0.
    panel->PreviousPage();
    EXPECT_EQ(panel->pageIndex, count - 1);
    panel->NextPage();
    EXPECT_EQ(panel->pageIndex, 0);
    // Leaves the panel on page 1, so that the return to the first page on the next showing can be
    // seen.
    panel->NextPage();
    EXPECT_EQ(panel->pageIndex, 1);
    // A second showing goes back to the first page without building again.
    System::Collections::Generic::List<System::String*>* built = panel->pages;
    panel->Hide();
    Run(1.0, 0.02);
    panel->Show(true);
    Run(1.0, 0.02);
    // The same list object, and not merely equal pages, shows that nothing was built again.
    EXPECT_EQ(panel->pages, built);
    EXPECT_EQ(panel->pageIndex, 0);
}

TEST_F(OptionsMenuScene, ALineTallerThanAPageStandsAloneOnItsPage)
{
    ASSERT_NE(game::DataRepository::get_Instance(), nullptr);
    auto* tips = game::DataRepository::GetTipList();
    tips->Clear();
    for (const char* tip : {"a", "b", "c"})
        tips->Add(Str(tip));
    // Every line is 3 units high: none fits a page of 2, each gets its own.
    game::TipPagesPanel* panel = MakeTipPanel(3.0f);
    panel->Show(true);
    // No time has run since the show, so the pages must be ready as soon as it returns.
    ASSERT_NE(panel->pages, nullptr);
    // Three tips give four pages because the first tip stands on page 1, not page 0. A line too
    // high for an empty page must still be placed there, or the paging would never get past it.
    ASSERT_EQ(panel->pages->get_Count(), 4);
    for (int32_t i = 1; i < 4; ++i)
        EXPECT_NE(Utf8(panel->pages->get_Item(i)).find(std::string("- ") + char('a' + i - 1)),
                  std::string::npos);
}

} // namespace
} // namespace OptionsMenuTests
