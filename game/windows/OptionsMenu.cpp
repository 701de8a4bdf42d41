/*
 * Runs the options menu and its sub-pages for display, language and key bindings, which are shown
 * and hidden by switching panels. Sound and display-flag changes go to PlayerOptions at once,
 * while resolution, language and key changes are held in fields until their page is applied or
 * saved. OnShow with refresh loads the controls from the stored options and the screen, and builds
 * the language buttons the first time. The key page has no table of its slots: it reads the
 * binding kind and slot number out of the object names, so those names are part of the logic. Key
 * capture is a routine that waits for a key press, changes the edited set and redraws the labels.
 */
#include "game/windows/OptionsMenu.h"

#include <string>

#include "game/flow/GameFlowManager.h"
#include "game/flow/GameGlobals.h"
#include "game/player/KeyBindingSet.h"
#include "game/player/PlayerOptions.h"
#include "game/plugins/GameMetadata.h"
#include "game/screens/SceneFader.h"
#include "game/screens/SceneTransition.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/toolkit2d/ui/px2dUIScrollbar.h"
#include "game/toolkit2d/ui/px2dUIToggleButton.h"
#include "game/types/GameUtil.h"
#include "game/windows/PopupSpawner.h"
#include "managed/engine/core/Application.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/imgui/Input.h"
#include "managed/engine/rendering/Screen.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/NumberFormat.h"
#include "platform/pravik/Throw.h"

namespace game
{

using System::String;
using TavroEngine::Color;
using TavroEngine::GameObject;
using TavroEngine::Object;
using TavroEngine::Screen;
using TavroEngine::Transform;
using TavroEngine::Vector3;

namespace
{
void OptionsMenuClick()
{
    GameGlobals::PlaySfx(String::New(OptionsMenu::kClickSound));
}

// Every page switch goes through here, so a panel that was not assigned is caught at the switch.
void OptionsMenuSetShown(GameObject* page, bool shown)
{
    pravik::NotNull(page)->SetActive(shown);
}

// The menu serves both the main menu and a running stage. The presence of the GameFlowManager
// instance tells them apart.
bool RunningStage()
{
    return Object::op_Implicit(GameFlowManager::Instance);
}

// The "_" part of the name at the index; a name with too few parts raises.
String* NamePart(String* name, int32_t index)
{
    // Splitting "a_b_2" gives "a", "b" and "2", so index 1 is "b" and index 2 is "2". An index
    // past the last part raises with the full object name, which points to the object to rename.
    pravik::Array<String*>* parts = pravik::NotNull(name)->Split(u'_');
    if (index >= parts->get_Length())
        pravik::ThrowFormat(
            ("The key page's object \"" + String::ToUtf8(name) + "\" does not follow the row and slot naming")
                .c_str());
    return (*parts)[index];
}

// Lets the key page pass over children that are not rows or slots before their names are parsed,
// since parsing raises on a name that does not fit.
bool HasPrefix(TavroEngine::Transform* child, const char* prefix)
{
    return child->get_gameObject()->get_name()->StartsWith(String::New(prefix));
}
} // namespace

void OptionsMenu::Ctor()
{
    UIPanel::Ctor();
}

// Connects the controls to their handlers. Each control is tested first, so one that is not
// assigned is skipped here and the others are still connected.
void OptionsMenu::Awake()
{
    using Scrolled = px2dUIScrollbarHandler;
    using Toggled = px2dUIToggleHandler;
    if (Object::op_Implicit(musicVolumeSlider))
        musicVolumeSlider->add_Scrolled(
            pravik::NewDelegate<Scrolled, &OptionsMenu::OnMusicVolumeChanged>(this));
    if (Object::op_Implicit(sfxVolumeSlider))
        sfxVolumeSlider->add_Scrolled(pravik::NewDelegate<Scrolled, &OptionsMenu::OnSfxVolumeChanged>(this));
    // Pairs each toggle with its handler so that one loop can do the test and the connection for
    // all six. A new toggle needs only a new line in the table.
    struct Wiring
    {
        px2dUIToggleButton* toggle;
        Toggled* handler;
    };
    const Wiring wirings[] = {
        {musicToggle, pravik::NewDelegate<Toggled, &OptionsMenu::OnMusicToggle>(this)},
        {sfxToggle, pravik::NewDelegate<Toggled, &OptionsMenu::OnSfxToggle>(this)},
        {displayFlagAToggle, pravik::NewDelegate<Toggled, &OptionsMenu::OnDisplayFlagAToggle>(this)},
        {displayFlagBToggle, pravik::NewDelegate<Toggled, &OptionsMenu::OnDisplayFlagBToggle>(this)},
        {fullScreenToggle, pravik::NewDelegate<Toggled, &OptionsMenu::OnFullScreenToggle>(this)},
        {highFrameRateToggle, pravik::NewDelegate<Toggled, &OptionsMenu::OnHighFrameRateToggle>(this)},
    };
    for (const Wiring& wiring : wirings)
        if (Object::op_Implicit(wiring.toggle))
            wiring.toggle->add_Toggled(wiring.handler);
}

// The values are reloaded only on a refresh, but the panels are reset on every show, so the menu
// opens on the options page whichever page was left open.
void OptionsMenu::OnShow(bool refresh)
{
    UIPanel::OnShow(refresh);
    if (refresh)
    {
        musicVolumeSlider->SetValue(PlayerOptions::GetStoredMusicVolume());
        // The options store "muted" while the toggles show "sound on", so the value is inverted
        // here and inverted back in OnMusicToggle and OnSfxToggle.
        musicToggle->SetOn(!PlayerOptions::IsMusicMuted());
        sfxVolumeSlider->SetValue(PlayerOptions::GetStoredSfxVolume());
        sfxToggle->SetOn(!PlayerOptions::IsSfxMuted());
        displayFlagAToggle->SetOn(PlayerOptions::GetDisplayFlagA());
        displayFlagBToggle->SetOn(PlayerOptions::GetDisplayFlagB());
        // These two objects are offered only outside a stage and are hidden while one runs.
        const bool menuOnly = !RunningStage();
        menuOnlyButton->get_gameObject()->SetActive(menuOnly);
        menuOnlyObject->SetActive(menuOnly);
        // The pending values start from the real screen state, so applying without a change leaves
        // the screen as it is.
        pendingWidth = Screen::get_width();
        pendingHeight = Screen::get_height();
        pendingFullScreen = Screen::get_fullScreen();
        resolutionLabel->SetText(
            String::Format(TextLocalizer::Get(String::New(kResolutionKey)),
                           pravik::Array<pravik::Object*>::New(
                               {pravik::Box(Screen::get_width()), pravik::Box(Screen::get_height())})));
        pendingResolutionLabel->SetText(
            String::Format(kResolutionFormat, Screen::get_width(), Screen::get_height()));
        fullScreenToggle->SetOn(Screen::get_fullScreen());
        highFrameRateToggle->SetOn(PlayerOptions::GetHighFrameRate());
        // The map doubles as the "already built" mark: the buttons are created on the first
        // refresh and reused afterwards. Their order on the page is the order of the supported
        // languages.
        if (languageToggles == nullptr)
        {
            languageToggles = pravik::New<Map<GameLanguage, px2dUIToggleButton*>>();
            auto* languages = TextLocalizer::get_SupportedLanguages();
            for (int32_t i = 0; i < languages->get_Count(); ++i)
                AddLanguageButton(languages->get_Item(i));
        }
        // Runs on every refresh, which also drops a language that was picked earlier but not
        // applied.
        SelectLanguage(GameLanguage(TextLocalizer::get_CurrentLanguage()));
    }
    OptionsMenuSetShown(optionsPanel, true);
    OptionsMenuSetShown(displayPanel, false);
    OptionsMenuSetShown(languagePanel, false);
}

// ---- the options page

void OptionsMenu::OnMusicVolumeChanged(px2dUIScrollbar*)
{
    // The value is read from the field and not from the argument, so this handler fits only the
    // music slider. The sound-effect handler works the same way.
    PlayerOptions::ApplyMusicVolume(musicVolumeSlider->get_Value());
}

void OptionsMenu::OnSfxVolumeChanged(px2dUIScrollbar*)
{
    PlayerOptions::ApplySfxVolume(sfxVolumeSlider->get_Value());
}

void OptionsMenu::OnMusicToggle(px2dUIToggleButton* toggle)
{
    OptionsMenuClick();
    PlayerOptions::ApplyMusicMuted(!toggle->IsOn());
}

void OptionsMenu::OnSfxToggle(px2dUIToggleButton* toggle)
{
    OptionsMenuClick();
    PlayerOptions::ApplySfxMuted(!toggle->IsOn());
}

void OptionsMenu::OnRunFlagToggle(px2dUIToggleButton* toggle)
{
    PlayerOptions::SetRunFlag(toggle->IsOn());
}

void OptionsMenu::OnGoreToggle(px2dUIToggleButton* toggle)
{
    OptionsMenuClick();
    // The stored setting is a level, not a flag: this toggle writes 2 for on and 0 for off, and no
    // value in between.
    PlayerOptions::SetGoreLevel(toggle->IsOn() ? 2 : 0);
}

void OptionsMenu::OnDisplayFlagAToggle(px2dUIToggleButton* toggle)
{
    OptionsMenuClick();
    PlayerOptions::SetDisplayFlagA(toggle->IsOn());
    // Storing the option does not by itself reach a stage in progress, so the stage is told too.
    // Without a stage there is no instance to call. The value passed on is read back from
    // PlayerOptions. Flag B follows the same pattern.
    if (RunningStage())
        GameFlowManager::Instance->ApplyDisplayFlagA(PlayerOptions::GetDisplayFlagA());
}

void OptionsMenu::OnDisplayFlagBToggle(px2dUIToggleButton* toggle)
{
    OptionsMenuClick();
    PlayerOptions::SetDisplayFlagB(toggle->IsOn());
    if (RunningStage())
        GameFlowManager::Instance->ApplyDisplayFlagB(PlayerOptions::GetDisplayFlagB());
}

void OptionsMenu::OnFullScreenToggle(px2dUIToggleButton* toggle)
{
    // Only noted here. The screen mode changes when ApplyDisplay compares the pending values with
    // the screen.
    pendingFullScreen = toggle->IsOn();
}

void OptionsMenu::OnHighFrameRateToggle(px2dUIToggleButton* toggle)
{
    PlayerOptions::SetHighFrameRate(toggle->IsOn());
}

void OptionsMenu::PlayClick()
{
    OptionsMenuClick();
}

void OptionsMenu::PlayPanelSound()
{
    GameGlobals::PlaySfx(String::New(kPanelSound));
}

// Shared by both questions: it asks with a yes and a no button, and the given action is tied to
// yes. No carries a null action, so declining changes nothing here.
void OptionsMenu::Confirm(const char* messageKey, System::Action* action)
{
    OptionsMenuClick();
    PopupSpawner::ShowChoice(TextLocalizer::Get(String::New(messageKey)), nullptr,
                             TextLocalizer::Get(String::New(kYesKey)), action,
                             TextLocalizer::Get(String::New(kNoKey)), nullptr);
}

// A yes here leaves for the exit scene through OnFirstConfirmed.
void OptionsMenu::ConfirmFirst()
{
    Confirm(kConfirmFirstKey, pravik::NewDelegate<System::Action, &OptionsMenu::OnFirstConfirmed>(this));
}

// A yes here resets the key bindings through OnSecondConfirmed.
void OptionsMenu::ConfirmSecond()
{
    Confirm(kConfirmSecondKey, pravik::NewDelegate<System::Action, &OptionsMenu::OnSecondConfirmed>(this));
}

void OptionsMenu::OnFirstConfirmed()
{
    ExitToScene();
}

void OptionsMenu::OnSecondConfirmed()
{
    // A newly built set replaces the stored one at once, without a separate save. ResetKeySetting,
    // in contrast, changes only the edited set and waits for SaveKeySetting.
    PlayerOptions::SetKeyBindings(pravik::New<KeyBindingSet>());
}

void OptionsMenu::ExitToScene()
{
    SceneFader::LoadScene(String::New(kExitScene));
}

// ---- the display page

int32_t OptionsMenu::FindResolution(int32_t width, int32_t height)
{
    // Looks for an exact match of both sizes and returns the first index, or -1 when the screen
    // does not list that size, as can happen with a window of a free size. Callers must test for
    // -1 before using it as an index.
    pravik::Array<TavroEngine::Resolution>* modes = Screen::get_resolutions();
    for (int32_t i = 0; i < modes->get_Length(); ++i)
        if ((*modes)[i].get_width() == width && (*modes)[i].get_height() == height)
            return i;
    return -1;
}

void OptionsMenu::ShowPending()
{
    pendingResolutionLabel->SetText(String::Format(kResolutionFormat, pendingWidth, pendingHeight));
}

// Moves the pending size through the screen's list, wrapping at both ends. Only the pending fields
// and their label change; the screen itself waits for ApplyDisplay.
void OptionsMenu::StepResolution(int32_t step)
{
    pravik::Array<TavroEngine::Resolution>* modes = Screen::get_resolutions();
    const int32_t count = modes->get_Length();
    // A screen that lists no modes offers nothing to step to.
    if (count == 0)
        return;
    const int32_t at = FindResolution(pendingWidth, pendingHeight);
    // Adding count keeps the sum from going negative, because % in C++ keeps the sign of the left
    // side. With 5 modes, stepping back from 0 gives (5 + 0 - 1) % 5 = 4, and stepping on from 4
    // gives 10 % 5 = 0. A size not in the list starts at mode 0, whichever way the step goes.
    const int32_t next = at < 0 ? 0 : (count + at + step) % count;
    pendingWidth = (*modes)[next].get_width();
    pendingHeight = (*modes)[next].get_height();
    ShowPending();
}

void OptionsMenu::PreviousResolution()
{
    StepResolution(-1);
}

void OptionsMenu::NextResolution()
{
    StepResolution(1);
}

// The quick way to change resolution: it starts from the size the screen has now, not from the
// pending one, and applies the next mode at once, keeping the full-screen state.
void OptionsMenu::CycleResolutionNow()
{
    pravik::Array<TavroEngine::Resolution>* modes = Screen::get_resolutions();
    const int32_t count = modes->get_Length();
    if (count == 0)
        return;
    const int32_t at = FindResolution(Screen::get_width(), Screen::get_height());
    const int32_t next = at < 0 ? 0 : (at + 1) % count;
    const int32_t width = (*modes)[next].get_width();
    const int32_t height = (*modes)[next].get_height();
    Screen::SetResolution(width, height, Screen::get_fullScreen());
    // The label is built from the chosen size rather than read back from Screen, so it does not
    // depend on when the change takes effect.
    quickResolutionLabel->SetText(
        String::Concat(String::Concat(pravik::Box(width)->ToString(), String::New(kQuickSeparator)),
                       pravik::Box(height)->ToString()));
}

// Takes the pending values afresh from the screen, so choices from an earlier, cancelled visit
// cannot be applied later.
void OptionsMenu::OpenDisplay()
{
    OptionsMenuSetShown(optionsPanel, false);
    pendingWidth = Screen::get_width();
    pendingHeight = Screen::get_height();
    pendingFullScreen = Screen::get_fullScreen();
    OptionsMenuSetShown(displayPanel, true);
}

// The screen is set only if the width, height or full-screen state differs, which spares a
// needless mode switch when nothing was changed.
void OptionsMenu::ApplyDisplay()
{
    OptionsMenuSetShown(optionsPanel, true);
    OptionsMenuSetShown(displayPanel, false);
    if (pendingWidth != Screen::get_width() || pendingHeight != Screen::get_height() ||
        pendingFullScreen != Screen::get_fullScreen())
        Screen::SetResolution(pendingWidth, pendingHeight, pendingFullScreen);
}

// Leaves the pending fields as they are. They do no harm to the screen, because only ApplyDisplay
// uses them to set it and OpenDisplay overwrites them first.
void OptionsMenu::CancelDisplay()
{
    OptionsMenuSetShown(optionsPanel, true);
    OptionsMenuSetShown(displayPanel, false);
}

// ---- the language page

void OptionsMenu::OpenLanguage()
{
    // Picking a language on this page changes only selectedLanguage. The text language stays as it
    // is until ApplyLanguage.
    OptionsMenuClick();
    OptionsMenuSetShown(languagePanel, true);
    OptionsMenuSetShown(optionsPanel, false);
}

void OptionsMenu::CancelLanguage()
{
    OptionsMenuClick();
    OptionsMenuSetShown(languagePanel, false);
    OptionsMenuSetShown(optionsPanel, true);
}

// Applying the language already in use just returns to the options page. A real change loads a
// scene, which ends any stage in progress.
void OptionsMenu::ApplyLanguage()
{
    OptionsMenuClick();
    if (int32_t(selectedLanguage) == TextLocalizer::get_CurrentLanguage())
    {
        OptionsMenuSetShown(languagePanel, false);
        OptionsMenuSetShown(optionsPanel, true);
        return;
    }
    // The language is set before the scene load, so texts looked up by the new scene are already
    // in the new language. The resets also have to come before the load.
    TextLocalizer::SetLanguage(int32_t(selectedLanguage));
    // A direct load leaves the stage as a scene change would: the clock runs
    // again and no static reference points into the scene being left.
    GameFlowManager::ResetForExit();
    SceneTransition::ResetGameState();
    TavroEngine::Application::LoadSceneByName(String::New(kLanguageScene));
}

// Creates one button for the language, labels it, connects it and enters it in the map. A language
// listed twice is ignored the second time, so it takes up no extra place.
void OptionsMenu::AddLanguageButton(GameLanguage language)
{
    if (languageToggles->ContainsKey(language))
        return;
    // The count before adding is the new button's place in the column: the first has n = 0 and
    // sits at kLanguageTop, and the third has n = 2 and sits two steps lower.
    const int32_t n = languageToggles->get_Count();
    auto* button = pravik::NotNull(GameUtil::InstantiateAsChild<TavroEngine::Transform>(
        languageButtonPrefab, languagePanel->get_transform()));
    button->set_localPosition(Vector3(kLanguageX, kLanguageTop - kLanguageStep * float(n), kLanguageZ));
    // The label is the text of the enum value itself and is not looked up in the localizer, so it
    // reads the same in every language.
    pravik::NotNull(button->GetComponentInChildren<px2dTextMesh>(true))
        ->SetText(pravik::Box(language)->ToString());
    auto* toggle = pravik::NotNull(button->GetComponentInChildren<px2dUIToggleButton>(true));
    toggle->add_Toggled(pravik::NewDelegate<px2dUIToggleHandler, &OptionsMenu::OnLanguageToggle>(this));
    // OnLanguageToggle finds the language by searching this map for the pressed button, so a
    // button left out of it could not be selected.
    languageToggles->Add(language, toggle);
}

// Makes the buttons act as a radio group: one pass switches the chosen language on and all others
// off. It uses SetOnSilently because it also runs inside OnLanguageToggle, and a toggle event
// raised here would lead straight back there.
void OptionsMenu::SelectLanguage(GameLanguage language)
{
    selectedLanguage = language;
    for (auto entry : *languageToggles)
        entry.value->SetOnSilently(entry.key == language);
}

void OptionsMenu::OnLanguageToggle(px2dUIToggleButton* toggle)
{
    OptionsMenuClick();
    // The event gives only the button, so its language is found by comparing objects. If no entry
    // matches, the earlier selection stays.
    for (auto entry : *languageToggles)
    {
        if (Object::op_Equality(entry.value, toggle))
        {
            selectedLanguage = entry.key;
            break;
        }
    }
    // Sets all buttons again even if the selection did not change, so pressing the selected
    // language cannot leave the group with none switched on.
    SelectLanguage(selectedLanguage);
}

// ---- the key page

int32_t OptionsMenu::ParseKind(String* name)
{
    // The second part of the row's name must equal an enum name exactly, including case: a row
    // whose second part is "Pause" gives 6. The names come from the registered KeyBindingKind
    // values, so a new kind in that table is understood here without further code. An unknown name
    // raises instead of falling back to some kind.
    const std::string part = String::ToUtf8(NamePart(name, 1));
    pravik::ClassInfo* kinds = pravik::Linked(pravik::ClassOf<KeyBindingKind>());
    for (const pravik::EnumValue& kind : kinds->decl.enumValues)
        if (part == kind.name)
            return int32_t(kind.value);
    pravik::ThrowArgument(("\"" + part + "\" names no key binding").c_str());
}

int32_t OptionsMenu::ParseSlot(String* name)
{
    String* part = NamePart(name, 2);
    int64_t index = 0;
    // The number is parsed as 64 bits and then limited to 0 to 2147483647, so the cast below
    // cannot change it. "-1", "2147483648" and text that is no number all raise.
    if (!pravik::ParseInt64(part->View(), &index) || index < 0 || index > 0x7fffffff)
        pravik::ThrowFormat(("\"" + String::ToUtf8(part) + "\" is no key slot number").c_str());
    return int32_t(index);
}

String* OptionsMenu::KeyName(int32_t code)
{
    return pravik::Box(TavroEngine::KeyCode(code))->ToString();
}

// storedBindings is the reference for marking changes and editedBindings takes the edits. The
// marking relies on the two calls giving separate sets. The labels are filled before the panel is
// shown, and the prompt and marker start hidden.
void OptionsMenu::OpenKeySetting()
{
    storedBindings = PlayerOptions::GetKeyBindings();
    editedBindings = PlayerOptions::GetKeyBindings();
    RefreshKeyLabels();
    OptionsMenuSetShown(keyPanel, true);
    keyMarker->get_gameObject()->SetActive(false);
    keyPrompt->get_gameObject()->SetActive(false);
}

// Walks the panel's children as rows and each row's children as slots, taking the kind from the
// row's name and the index from the slot's. Other children are skipped by prefix. An object that
// has the prefix but a malformed name raises, so a naming mistake shows as soon as the page opens.
void OptionsMenu::RefreshKeyLabels()
{
    Transform* rows = keyPanel->get_transform();
    for (int32_t r = 0; r < rows->get_childCount(); ++r)
    {
        Transform* row = rows->GetChild(r);
        if (!HasPrefix(row, kRowPrefix))
            continue;
        const int32_t kind = ParseKind(row->get_gameObject()->get_name());
        for (int32_t s = 0; s < row->get_childCount(); ++s)
        {
            Transform* slot = row->GetChild(s);
            if (!HasPrefix(slot, kSlotPrefix))
                continue;
            const int32_t index = ParseSlot(slot->get_gameObject()->get_name());
            const int32_t code = editedBindings->GetKey(kind, index);
            // Compares with the stored key in the same slot, so putting the old key back clears
            // the mark.
            const bool stored = code == storedBindings->GetKey(kind, index);
            for (px2dTextMesh* label : *slot->GetComponentsInChildren<px2dTextMesh>(true))
            {
                label->SetText(KeyName(code));
                // White means the key is as stored, green that it has been changed but not saved.
                label->SetColor(stored ? Color(1.0f, 1.0f, 1.0f, 1.0f) : Color(0.0f, 1.0f, 0.0f, 1.0f));
            }
        }
    }
}

// Stops a capture that is still waiting before starting the next one. Otherwise two routines could
// react to the same key press and both try to bind it.
void OptionsMenu::OnKeySlotPressed(GameObject* slot)
{
    StopCoroutine(String::New(kCaptureRoutine));
    StartCoroutine(String::New(kCaptureRoutine), slot);
}

// Waits for a key press and puts the key in the pressed slot of the edited set. The slot object
// must be a direct child of its row, because the kind is read from the parent's name.
pravik::Routine OptionsMenu::CaptureKey(GameObject* slot)
{
    Transform* at = slot->get_transform();
    const int32_t kind = ParseKind(at->get_parent()->get_gameObject()->get_name());
    const int32_t index = ParseSlot(slot->get_name());
    keyPrompt->get_gameObject()->SetActive(true);
    const Vector3 where = at->get_position();
    // The prompt is moved to the slot with a small offset to the left and down, and keeps the
    // slot's depth.
    keyPrompt->get_transform()->set_position(Vector3(where.x - 0.31f, where.y - 0.09f, where.z));
    // Checks once a frame and has no time limit. The routine goes on in the same frame in which
    // the key went down, which GetKeyDown below depends on.
    while (!TavroEngine::Input::get_anyKeyDown())
        co_yield nullptr;
    pravik::ClassInfo* codes = pravik::Linked(pravik::ClassOf<TavroEngine::KeyCode>());
    // There is no call here that names the pressed key, so every key code is tested in turn. If
    // several keys go down in the same frame, the first one in enum order wins.
    for (const pravik::EnumValue& code : codes->decl.enumValues)
    {
        const std::string name = code.name;
        // Codes whose names contain either excluded text cannot be bound. If such a key was the
        // only one pressed, the loop finds nothing and the capture ends with the slot unchanged.
        if (name.find(kExcludedKeyA) != std::string::npos || name.find(kExcludedKeyB) != std::string::npos)
            continue;
        if (!TavroEngine::Input::GetKeyDown(TavroEngine::KeyCode(code.value)))
            continue;
        // A key bound anywhere in the set stays where it is: no key does two things.
        if (!editedBindings->IsBound(int32_t(code.value)))
            editedBindings->SetKey(kind, index, int32_t(code.value));
        // Ends the search even when the key was refused as already bound, so another key pressed
        // in the same frame does not take its place.
        break;
    }
    RefreshKeyLabels();
    keyPrompt->get_gameObject()->SetActive(false);
}

pravik::Routine OptionsMenu::BlinkMarker(Vector3 position)
{
    keyMarker->get_transform()->set_position(position);
    for (int32_t blink = 0; blink < 4; ++blink)
    {
        keyMarker->get_gameObject()->SetActive(true);
        // Whole frames are counted, so a phase runs slightly over: at 0.04 seconds a frame it
        // takes four frames, or 0.16 seconds.
        for (float sum = 0.0f; sum < 0.15f;)
        {
            sum += TavroEngine::Time::get_unscaledDeltaTime();
            co_yield nullptr;
        }
        keyMarker->get_gameObject()->SetActive(false);
        for (float sum = 0.0f; sum < 0.15f;)
        {
            sum += TavroEngine::Time::get_unscaledDeltaTime();
            co_yield nullptr;
        }
    }
}

// The one step of the key page that writes to PlayerOptions. Until then captures and resets live
// only in editedBindings.
void OptionsMenu::SaveKeySetting()
{
    PlayerOptions::SetKeyBindings(editedBindings);
    OptionsMenuSetShown(keyPanel, false);
}

// Stores nothing. The next OpenKeySetting asks PlayerOptions for both sets again.
void OptionsMenu::CancelKeySetting()
{
    OptionsMenuSetShown(keyPanel, false);
}

// Puts a newly built set in place of the edited one only. Keys that differ from the stored ones
// turn green, and the player can still cancel.
void OptionsMenu::ResetKeySetting()
{
    editedBindings = pravik::New<KeyBindingSet>();
    RefreshKeyLabels();
}

namespace
{
// These names are matched against the row names on the key page, so renaming one means renaming
// its row object as well. The numbers are the kinds passed to GetKey and SetKey, so changing one
// would point its row at another kind's keys.
const pravik::EnumValue kOptionsMenuKindNames[] = {
    {"PanUp", 0},        {"PanDown", 1},  {"PanLeft", 2},   {"PanRight", 3},   {"BuildSlot", 4},
    {"SpellSlot", 5},    {"Pause", 6},    {"StartWave", 7}, {"Select", 8},     {"Back", 9},
    {"PauseButton", 10}, {"Rebuild", 11}, {"Mute", 12},     {"ResetView", 13},
};

pravik::FieldInfo kOptionsMenuOptionsFields[] = {
    PRAVIK_FIELD(OptionsMenu, optionsPanel, pravik::kFieldPublic),
    PRAVIK_FIELD(OptionsMenu, musicVolumeSlider, pravik::kFieldPublic),
    PRAVIK_FIELD(OptionsMenu, musicToggle, pravik::kFieldPublic),
    PRAVIK_FIELD(OptionsMenu, sfxVolumeSlider, pravik::kFieldPublic),
    PRAVIK_FIELD(OptionsMenu, sfxToggle, pravik::kFieldPublic),
    PRAVIK_FIELD(OptionsMenu, menuOnlyButton, pravik::kFieldPublic),
    PRAVIK_FIELD(OptionsMenu, displayFlagAToggle, pravik::kFieldPublic),
    PRAVIK_FIELD(OptionsMenu, displayFlagBToggle, pravik::kFieldPublic),
    PRAVIK_FIELD(OptionsMenu, menuOnlyObject, pravik::kFieldPublic),
    PRAVIK_FIELD(OptionsMenu, displayPanel, pravik::kFieldPublic),
    PRAVIK_FIELD(OptionsMenu, resolutionLabel, pravik::kFieldPublic),
    PRAVIK_FIELD(OptionsMenu, pendingResolutionLabel, pravik::kFieldPublic),
    PRAVIK_FIELD(OptionsMenu, fullScreenToggle, pravik::kFieldPublic),
    PRAVIK_FIELD(OptionsMenu, highFrameRateToggle, pravik::kFieldPublic),
    PRAVIK_FIELD(OptionsMenu, quickResolutionLabel, pravik::kFieldPublic),
    PRAVIK_FIELD(OptionsMenu, pendingWidth, pravik::kFieldPrivate),
    PRAVIK_FIELD(OptionsMenu, pendingHeight, pravik::kFieldPrivate),
    PRAVIK_FIELD(OptionsMenu, pendingFullScreen, pravik::kFieldPrivate),
    PRAVIK_FIELD(OptionsMenu, languageButtonPrefab, pravik::kFieldPublic),
    PRAVIK_FIELD(OptionsMenu, languagePanel, pravik::kFieldPublic),
    PRAVIK_FIELD(OptionsMenu, languageToggles, pravik::kFieldPrivate),
    PRAVIK_FIELD(OptionsMenu, selectedLanguage, pravik::kFieldPrivate),
    PRAVIK_FIELD(OptionsMenu, keyPanel, pravik::kFieldPublic),
    PRAVIK_FIELD(OptionsMenu, keyPrompt, pravik::kFieldPublic),
    PRAVIK_FIELD(OptionsMenu, keyMarker, pravik::kFieldPublic),
    PRAVIK_FIELD(OptionsMenu, storedBindings, pravik::kFieldPrivate),
    PRAVIK_FIELD(OptionsMenu, editedBindings, pravik::kFieldPrivate),
};
// Lists the handlers, page actions and routines by name. Helpers that are only called directly
// from C++, such as StepResolution and ParseKind, are left out.
pravik::MethodInfo kOptionsMenuOptionsMethods[] = {
    PRAVIK_CTOR(OptionsMenu, kPublicMethod),
    PRAVIK_METHOD(OptionsMenu, Awake, kPrivateMethod),
    PRAVIK_METHOD(OptionsMenu, OnShow, kVirtualMethod),
    PRAVIK_METHOD(OptionsMenu, OnMusicVolumeChanged, kPublicMethod),
    PRAVIK_METHOD(OptionsMenu, OnSfxVolumeChanged, kPublicMethod),
    PRAVIK_METHOD(OptionsMenu, OnMusicToggle, kPublicMethod),
    PRAVIK_METHOD(OptionsMenu, OnSfxToggle, kPublicMethod),
    PRAVIK_METHOD(OptionsMenu, OnRunFlagToggle, kPublicMethod),
    PRAVIK_METHOD(OptionsMenu, OnGoreToggle, kPublicMethod),
    PRAVIK_METHOD(OptionsMenu, OnDisplayFlagAToggle, kPublicMethod),
    PRAVIK_METHOD(OptionsMenu, OnDisplayFlagBToggle, kPublicMethod),
    PRAVIK_METHOD(OptionsMenu, OnFullScreenToggle, kPublicMethod),
    PRAVIK_METHOD(OptionsMenu, OnHighFrameRateToggle, kPublicMethod),
    PRAVIK_METHOD(OptionsMenu, PlayClick, kPublicMethod),
    PRAVIK_METHOD(OptionsMenu, PlayPanelSound, kPublicMethod),
    PRAVIK_METHOD(OptionsMenu, ConfirmFirst, kPublicMethod),
    PRAVIK_METHOD(OptionsMenu, ConfirmSecond, kPublicMethod),
    PRAVIK_METHOD(OptionsMenu, OnFirstConfirmed, kPublicMethod),
    PRAVIK_METHOD(OptionsMenu, OnSecondConfirmed, kPublicMethod),
    PRAVIK_METHOD(OptionsMenu, ExitToScene, kPublicMethod),
    PRAVIK_METHOD(OptionsMenu, OpenDisplay, kPublicMethod),
    PRAVIK_METHOD(OptionsMenu, ApplyDisplay, kPublicMethod),
    PRAVIK_METHOD(OptionsMenu, CancelDisplay, kPublicMethod),
    PRAVIK_METHOD(OptionsMenu, PreviousResolution, kPublicMethod),
    PRAVIK_METHOD(OptionsMenu, NextResolution, kPublicMethod),
    PRAVIK_METHOD(OptionsMenu, CycleResolutionNow, kPublicMethod),
    PRAVIK_METHOD(OptionsMenu, OpenLanguage, kPublicMethod),
    PRAVIK_METHOD(OptionsMenu, CancelLanguage, kPublicMethod),
    PRAVIK_METHOD(OptionsMenu, ApplyLanguage, kPublicMethod),
    PRAVIK_METHOD(OptionsMenu, OnLanguageToggle, kPublicMethod),
    PRAVIK_METHOD(OptionsMenu, AddLanguageButton, kPublicMethod),
    PRAVIK_METHOD(OptionsMenu, SelectLanguage, kPublicMethod),
    PRAVIK_METHOD(OptionsMenu, OpenKeySetting, kPublicMethod),
    PRAVIK_METHOD(OptionsMenu, RefreshKeyLabels, kPublicMethod),
    PRAVIK_METHOD(OptionsMenu, OnKeySlotPressed, kPublicMethod),
    PRAVIK_METHOD(OptionsMenu, SaveKeySetting, kPublicMethod),
    PRAVIK_METHOD(OptionsMenu, CancelKeySetting, kPublicMethod),
    PRAVIK_METHOD(OptionsMenu, ResetKeySetting, kPublicMethod),
    PRAVIK_METHOD(OptionsMenu, CaptureKey, kPrivateMethod),
    PRAVIK_METHOD(OptionsMenu, BlinkMarker, kPrivateMethod),
};
} // namespace

// ParseKind searches the values registered here.
PRAVIK_DEFINE_ENUM(KeyBindingKind, {.image = kGameImage,
                                    .name = "KeyBindingKind",
                                    .enumBase = &pravik::ClassOf<int32_t>,
                                    .enumValues = kOptionsMenuKindNames});
PRAVIK_DEFINE_CLASS(OptionsMenu, {.image = kGameImage,
                                  .name = "OptionsMenu",
                                  .fields = kOptionsMenuOptionsFields,
                                  .methods = kOptionsMenuOptionsMethods});

} // namespace game
