/*
 * Builds four pieces of interface as object trees: the options menu, the stage window, the tips
 * and the dimmer behind each of them. A builder makes a root, adds the window's component to it,
 * hangs parts below through SceneParts and stores in the component's fields the parts it must
 * reach later. The buttons send their messages by name to that same root, so the names here and
 * the component's methods have to agree. The roots are switched off as the last step, once the
 * whole tree stands. Layout is worked out in points from a window's centre and turned into units
 * by InWindow.
 */
#include "tools/databuilder/game/MenuWindows.h"

#include <string>

#include "game/data/GameEnums.h"
#include "game/player/KeyBindingSet.h"
#include "game/toolkit2d/sprites/px2dSlicedSprite.h"
#include "game/toolkit2d/sprites/px2dSprite.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/toolkit2d/ui/px2dUIItem.h"
#include "game/toolkit2d/ui/px2dUIToggleButton.h"
#include "game/windows/OptionsMenu.h"
#include "game/windows/StageWindow.h"
#include "game/windows/TipPagesPanel.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/physics/PhysicsComponents.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Metadata.h"

using System::String;
using TavroEngine::Color;
using TavroEngine::Vector2;
using TavroEngine::Vector3;
using Go = TavroEngine::GameObject;

namespace
{
// A point of a window's body, in points from its centre.
Vector3 InWindow(float x, float y, float z = -0.01f)
{
    // The default depth puts a part just in front of its page's background, which lies at +0.01; a
    // smaller z is nearer. InWindow(-150, 82) gives (-1.5, 0.82, -0.01).
    return Vector3(x * 0.01f, y * 0.01f, z);
}

// The options' window and its rows: a caption on the left, the controls
// from the middle on.
constexpr float kOptionsWidth = 330.0f;
constexpr float kOptionsHeight = 236.0f;
constexpr float kRowCaptionX = -150.0f;
constexpr float kToggleX = -20.0f;
constexpr float kToggleWidth = 44.0f;
constexpr float kRowHeight = 16.0f;
constexpr float kSliderX = 16.0f;
constexpr float kSliderWidth = 120.0f;
constexpr float kPageButtonWidth = 96.0f;

// The key page: a row a kind (the build slots in two), a slot a key.
constexpr float kKeysWidth = 460.0f;
constexpr float kKeysHeight = 258.0f;
// The title sits at 117 and the buttons at -117, so sixteen rows fit between them: the sixteenth
// is at 98 - 15 * 13 = -97, and its slots end at -102.5, above the buttons' upper edge at -109.
constexpr float kKeyRowTop = 98.0f;
constexpr float kKeyRowStep = 13.0f;
// The left edge of the first slot, not its centre. Five slots with gaps of 4 end at -110 + 5 * 64
// + 4 * 4 = 226, just inside the page's half width of 230.
constexpr float kKeySlotX = -110.0f;
constexpr float kKeySlotWidth = 64.0f;
constexpr float kKeySlotHeight = 11.0f;
constexpr int32_t kSlotsPerRow = 5;

// How far behind its window a dimmer lies.
constexpr float kDimmerBehind = 0.1f;

// The stage window: its body, its modes' icons in two rows, and how far
// above its rest the panel waits (it slides 3.4 down to it).
constexpr float kStageWindowWidth = 360.0f;
constexpr float kStageWindowHeight = 214.0f;
// In units, unlike the sizes above: 340 points up, the panel's lower edge is at 340 - 107 = 233,
// well over the layout's upper edge at 135.
constexpr float kStageWindowRise = 3.4f;
constexpr float kModeIconScale = 0.8f;
constexpr float kModePitch = 34.0f;
constexpr int32_t kModesPerRow = 7;
// The tips' page: up to 2 units of lines, 66 characters each.
constexpr int32_t kTipsCharacterLimit = 1600;

// The caption's object gets the suffix "Caption", which keeps its name apart from the control that
// shares the row. The caller places that control itself, at the same y.
void Row(Go* page, const char* name, float y, const char* captionKey)
{
    SceneParts::Caption(page, (std::string(name) + "Caption").c_str(), InWindow(kRowCaptionX, y), captionKey,
                        kTextMiddleLeft);
}

// With the default empty message the toggle's toggleMessage stays unset; those toggles are kept in
// the menu's fields instead. The gore and run flag toggles are the reverse: they carry a message
// and their pointers are dropped.
game::px2dUIToggleButton* OnOff(SceneParts& parts, Go* page, const char* name, float y, Go* target,
                                const char* message = "")
{
    return parts.Toggle(page, name, InWindow(kToggleX, y), kToggleWidth, kRowHeight, target, message,
                        "$options.off", "$options.on");
}

Go* PageButton(SceneParts& parts, Go* page, const char* name, float x, float y, Go* target,
               const char* message, const char* key)
{
    return parts.TextButton(page, name, InWindow(x, y), kPageButtonWidth, kRowHeight, target, message, key);
}

// A page of the options' body: a window of its own over the same spot.
Go* OptionsPage(SceneParts& parts, Go* body, const char* name, const char* titleKey, float width,
                float height)
{
    // The pages share the body's origin and cover one another, so one at a time should be active.
    // The builders leave the options page on and switch the other three off.
    Go* page = SceneParts::Part(body, name);
    parts.Panel(SceneParts::Part(page, "Background", Vector3(0, 0, 0.01f)), "panel", width, height);
    SceneParts::Caption(page, "Title", InWindow(0, height * 0.5f - 12.0f), titleKey);
    return page;
}

// Finds the enum value's name in the class metadata, or an empty string when no value matches. The
// name goes into the row names, the slot names and the "$keys." text keys, so renaming a
// KeyBindingKind value changes all three.
const char* KindName(int32_t kind)
{
    for (const pravik::EnumValue& value :
         pravik::Linked(pravik::ClassOf<game::KeyBindingKind>())->decl.enumValues)
        if (value.value == kind)
            return value.name;
    return "";
}

// Lays the rows out from the top, one kind after another, and hands the menu the page, the prompt
// and the marker. The row and slot prefixes come from OptionsMenu, so both sides spell the names
// alike.
void MakeKeyPage(SceneParts& parts, game::OptionsMenu* menu, Go* body, Go* root)
{
    Go* page = OptionsPage(parts, body, "KeyPage", "$options.keys_title", kKeysWidth, kKeysHeight);
    page->get_transform()->set_localPosition(Vector3(0, 0, -0.2f));
    // As many slots a kind as the default set gives it keys.
    game::KeyBindingSet* defaults = pravik::New<game::KeyBindingSet>();
    // Indexed by kind, and read just for kinds below kFirstSingleKind: each of those needs its
    // entry here, in the order of the enum's values.
    pravik::Array<int32_t>* const multiKeys[] = {defaults->keys0, defaults->keys1, defaults->keys2,
                                                 defaults->keys3, defaults->keys4, defaults->keys5,
                                                 defaults->keys6};
    float y = kKeyRowTop;
    for (int32_t kind = 0; kind < game::KeyBindingSet::kKindCount; ++kind)
    {
        // A kind from kFirstSingleKind on has one slot. A kind whose default array is empty gets
        // no row and no caption, and y stays where it was.
        const int32_t count =
            kind < game::KeyBindingSet::kFirstSingleKind ? int32_t(multiKeys[kind]->Length()) : 1;
        const std::string kindName = KindName(kind);
        // The build slots' ten keys take two rows of the same kind.
        for (int32_t first = 0; first < count; first += kSlotsPerRow)
        {
            // The suffix tells a kind's second row from its first. It serves for two rows, that is
            // up to ten keys; a third would repeat the name.
            const std::string rowName =
                std::string(game::OptionsMenu::kRowPrefix) + "_" + kindName + (first == 0 ? "" : "_more");
            Go* row = SceneParts::Part(page, rowName.c_str(), InWindow(0, y));
            if (first == 0)
                SceneParts::Caption(row, "Caption", InWindow(-kKeysWidth * 0.5f + 12.0f, 0),
                                    ("$keys." + kindName).c_str(), kTextMiddleLeft);
            // The index runs on across the rows, so the second row's slots are numbered 5 to 9:
            // the number in a slot's name is the key's place within its kind, not its column.
            for (int32_t i = first; i < count && i < first + kSlotsPerRow; ++i)
            {
                const std::string slotName =
                    std::string(game::OptionsMenu::kSlotPrefix) + "_" + kindName + "_" + std::to_string(i);
                // The column restarts with each row, and half a width turns the left edge into the
                // centre. For i = 7 and first = 5 this is -110 + 2 * 68 + 32 = 58.
                const float x = kKeySlotX + float(i - first) * (kKeySlotWidth + 4.0f) + kKeySlotWidth * 0.5f;
                Go* slot = SceneParts::Button(row, slotName.c_str(), InWindow(x, 0), kKeySlotWidth,
                                              kKeySlotHeight, nullptr, "");
                slot->GetComponent<game::px2dUIItem>()->clickMessage = String::Empty();
                parts.Panel(slot, "button_down", kKeySlotWidth, kKeySlotHeight);
                SceneParts::Label(slot, "Key", Vector3(0, 0, -0.01f));
            }
            // Moves down once a row rather than once a kind, so a kind in two rows pushes the
            // following ones down by 26.
            y -= kKeyRowStep;
        }
    }
    // The prompt stands beside the slot being set; the marker blinks there.
    Go* prompt = SceneParts::Part(page, "Prompt", Vector3(0, 0, -0.05f));
    // Depths add up down the tree: a row is at -0.01, its slot at -0.02 and the key's text at
    // -0.03 within the page. The prompt and the marker at -0.05 therefore lie in front of all of
    // them.
    parts.Panel(prompt, "panel", 70, 14);
    menu->keyPrompt = SceneParts::Caption(prompt, "Label", Vector3(0, 0, -0.01f), "$options.press_key");
    prompt->SetActive(false);
    Go* marker = SceneParts::Part(page, "Marker", Vector3(0, 0, -0.05f));
    menu->keyMarker = parts.Picture<game::px2dSprite>(marker, parts.Ui(), "frame");
    marker->SetActive(false);
    const float bottom = -kKeysHeight * 0.5f + 12.0f;
    PageButton(parts, page, "Save", -110, bottom, root, "SaveKeySetting", "$options.save");
    PageButton(parts, page, "Reset", 0, bottom, root, "ResetKeySetting", "$options.reset_keys");
    PageButton(parts, page, "Cancel", 110, bottom, root, "CancelKeySetting", "$options.cancel");
    page->SetActive(false);
    menu->keyPanel = page;
}
} // namespace

game::px2dBaseSprite* MakeDimmer(SceneParts& parts, Go* parent, Go* target, const char* message)
{
    Go* shade = SceneParts::Part(parent, "Dimmer", Vector3(0, 0, kDimmerBehind));
    auto* dimmer = parts.Picture<game::px2dSprite>(shade, parts.Ui(), "black");
    // Alpha 0: the black is there but not seen until something raises its alpha.
    dimmer->SetColor(Color(0, 0, 0, 0));
    // The black is 8 points: stretched past any screen's edge.
    shade->get_transform()->set_localScale(Vector3(125.0f, 125.0f, 1.0f));
    auto* item = shade->AddComponent<game::px2dUIItem>();
    item->SetMessageTarget(target);
    item->clickMessage = String::New(message);
    // The box is in the shade's own space and is stretched with it: 0.08 * 125 = 10 units, or 1000
    // points each way, against a layout of 480 x 270. The depth is scaled by 1, so the box begins
    // at 0.05, behind the boxes of buttons at -0.01, which end at 0.04.
    shade->AddComponent<TavroEngine::BoxCollider>()->set_size(Vector3(0.08f, 0.08f, 0.1f));
    return dimmer;
}

game::OptionsMenu* MakeOptionsMenu(SceneParts& parts, Go* parent)
{
    // The depth orders the windows when they share a parent: the stage window at -3, the tips at
    // -4 and the options in front at -4.5.
    Go* root = SceneParts::Part(parent, "Options", Vector3(0, 0, -4.5f));
    auto* menu = root->AddComponent<game::OptionsMenu>();
    menu->animation = game::UIPanelAnimation::Scale;
    // The dimmer hangs from the root beside the body, so moving or scaling the body leaves it
    // covering the screen. Its empty message means that a tap on it asks for nothing.
    menu->dimmer = MakeDimmer(parts, root, root, "");
    Go* body = SceneParts::Part(root, "Body");
    menu->body = body;

    // The options page.
    Go* options = OptionsPage(parts, body, "OptionsPage", "$options.title", kOptionsWidth, kOptionsHeight);
    menu->optionsPanel = options;
    // The running height of the current row; each step down must come before the row it serves.
    // The rows fall at 82, 60, 38, 16, -6 and -28, then the two lines of buttons at -56 and -78,
    // within a half height of 118.
    float y = 82.0f;
    Row(options, "Music", y, "$options.music");
    menu->musicToggle = OnOff(parts, options, "MusicToggle", y, root);
    // A slider is placed by its left end, a toggle by its centre: the toggle covers -42 to 2 and
    // the slider runs from 16 to 136.
    menu->musicVolumeSlider = parts.Slider(options, "MusicVolume", InWindow(kSliderX, y), kSliderWidth);
    y -= 22.0f;
    Row(options, "Sound", y, "$options.sound");
    menu->sfxToggle = OnOff(parts, options, "SoundToggle", y, root);
    menu->sfxVolumeSlider = parts.Slider(options, "SoundVolume", InWindow(kSliderX, y), kSliderWidth);
    y -= 22.0f;
    Row(options, "Gore", y, "$options.gore");
    OnOff(parts, options, "GoreToggle", y, root, "OnGoreToggle");
    y -= 22.0f;
    Row(options, "FlagA", y, "$options.flag_a");
    menu->displayFlagAToggle = OnOff(parts, options, "FlagAToggle", y, root);
    y -= 22.0f;
    Row(options, "FlagB", y, "$options.flag_b");
    menu->displayFlagBToggle = OnOff(parts, options, "FlagBToggle", y, root);
    y -= 22.0f;
    // Outside a stage only: the run flag's row.
    Go* runRow = SceneParts::Part(options, "RunFlagRow");
    // The row's holder is at the page's origin, so y means the same in it as on the page. Caption
    // and toggle share the holder so that one switch hides both.
    Row(runRow, "RunFlag", y, "$options.run_flag");
    OnOff(parts, runRow, "RunFlagToggle", y, root, "OnRunFlagToggle");
    menu->menuOnlyObject = runRow;
    y -= 28.0f;
    // The ways to the other pages; the display page only outside a stage.
    Go* display = PageButton(parts, options, "Display", -104, y, root, "OpenDisplay", "$options.display");
    menu->menuOnlyButton = display->get_transform();
    PageButton(parts, options, "Language", 0, y, root, "OpenLanguage", "$options.language");
    PageButton(parts, options, "Keys", 104, y, root, "OpenKeySetting", "$options.keys");
    y -= 22.0f;
    PageButton(parts, options, "ToMap", -104, y, root, "ConfirmFirst", "$options.to_map");
    PageButton(parts, options, "DefaultKeys", 0, y, root, "ConfirmSecond", "$options.default_keys");
    PageButton(parts, options, "Close", 104, y, root, "Hide", "$options.close");

    // The display page: the screen's size now and the one chosen, the
    // full-screen and frame-rate choices, and a size step applied at once.
    Go* screen =
        OptionsPage(parts, body, "DisplayPage", "$options.display_title", kOptionsWidth, kOptionsHeight);
    menu->displayPanel = screen;
    // The three labels of this page are made empty and kept in the menu's fields, for their text
    // depends on the screen at run time.
    menu->resolutionLabel = SceneParts::Label(screen, "Resolution", InWindow(0, 80));
    parts.TextButton(screen, "Previous", InWindow(-90, 56), 24, kRowHeight, root, "PreviousResolution",
                     "$options.previous");
    menu->pendingResolutionLabel = SceneParts::Label(screen, "Pending", InWindow(0, 56));
    parts.TextButton(screen, "Next", InWindow(90, 56), 24, kRowHeight, root, "NextResolution",
                     "$options.next");
    Row(screen, "FullScreen", 30, "$options.full_screen");
    menu->fullScreenToggle = OnOff(parts, screen, "FullScreenToggle", 30, root);
    Row(screen, "FrameRate", 8, "$options.frame_rate");
    menu->highFrameRateToggle = OnOff(parts, screen, "FrameRateToggle", 8, root);
    PageButton(parts, screen, "SizeNow", -50, -20, root, "CycleResolutionNow", "$options.size_now");
    menu->quickResolutionLabel = SceneParts::Label(screen, "SizeNowLabel", InWindow(60, -20));
    PageButton(parts, screen, "Apply", -60, -90, root, "ApplyDisplay", "$options.apply");
    PageButton(parts, screen, "Cancel", 60, -90, root, "CancelDisplay", "$options.cancel");
    screen->SetActive(false);

    // The language page: the menu adds a button a language in a column.
    Go* languages =
        OptionsPage(parts, body, "LanguagePage", "$options.language_title", kOptionsWidth, kOptionsHeight);
    menu->languagePanel = languages;
    PageButton(parts, languages, "Apply", -60, -90, root, "ApplyLanguage", "$options.apply");
    PageButton(parts, languages, "Cancel", 60, -90, root, "CancelLanguage", "$options.cancel");
    languages->SetActive(false);
    // A language's button: its name first (the menu writes it), then the
    // toggle beside it.
    Go* holder = SceneParts::Part(root, "Templates");
    // The holder is switched off, not the template in it: the template stays hidden while its own
    // active flag is left as it was made.
    holder->SetActive(false);
    Go* language = SceneParts::Part(holder, "LanguageButton");
    SceneParts::Label(language, "Name", InWindow(40, 0), "");
    parts.Toggle(language, "Toggle", InWindow(-20, 0), 30, 14, nullptr, "", "$options.unchosen",
                 "$options.chosen");
    menu->languageButtonPrefab = language;

    // The key page needs the body to hang from and the root as its buttons' target, so it comes
    // after both, and before the root is switched off.
    MakeKeyPage(parts, menu, body, root);
    root->SetActive(false);
    return menu;
}

game::StageWindow* MakeStageWindow(SceneParts& parts, Go* parent)
{
    Go* root = SceneParts::Part(parent, "StageWindow", Vector3(0, 0, -3.0f));
    auto* window = root->AddComponent<game::StageWindow>();
    window->dimmer = MakeDimmer(parts, root, root, "Close");
    // The panel holds all that slides. The dimmer is the root's child, not the panel's, and so
    // stays in place while the panel moves.
    Go* panel = SceneParts::Part(root, "Panel", Vector3(0, kStageWindowRise, 0));
    window->panel = panel->get_transform();
    parts.Panel(SceneParts::Part(panel, "Background", Vector3(0, 0, 0.01f)), "panel", kStageWindowWidth,
                kStageWindowHeight);
    // The panel's upper edge, 107 points above its centre; the heights below are counted down from
    // it, so a change of kStageWindowHeight moves them all.
    const float top = kStageWindowHeight * 0.5f;
    // The stage's name is its text key.
    window->titleText = SceneParts::Caption(panel, "Title", InWindow(0, top - 12), "");
    window->gemIcons = pravik::Array<Go*>::New(3);
    for (int32_t i = 0; i < 3; ++i)
    {
        // The three gems stand at x -20, 0 and 20. They start switched off, and their index in
        // gemIcons runs from left to right.
        Go* gem = SceneParts::Part(panel, ("Gem " + std::to_string(i)).c_str(),
                                   InWindow(-20.0f + 20.0f * float(i), top - 30));
        parts.Picture<game::px2dSprite>(gem, parts.Ui(), "star");
        gem->SetActive(false);
        window->gemIcons->Data()[i] = gem;
    }
    window->progressText =
        SceneParts::Label(panel, "Progress", InWindow(-kStageWindowWidth * 0.5f + 14, top - 50));
    // The two texts are anchored at their outer ends, 14 points inside the panel's edges at -166
    // and 166, so longer text grows towards the middle.
    window->progressText->SetAnchor(kTextMiddleLeft);
    window->multiplierText =
        SceneParts::Label(panel, "Multiplier", InWindow(kStageWindowWidth * 0.5f - 14, top - 50), "x1");
    window->multiplierText->SetAnchor(kTextMiddleRight);
    SceneParts::Caption(panel, "ModesCaption", InWindow(0, top - 74), "$stage.modes");

    // One toggle a mode, named for it; a lock over the place of a mode not
    // yet open. The free mode's glyph and rim are its own children.
    window->modeToggles = pravik::Array<game::px2dUIToggleButton*>::New(game::StageWindow::kModeCount);
    window->modeLocks = pravik::Array<Go*>::New(game::StageWindow::kModeCount);
    // The tap box of a mode, 32 * 0.8 = 25.6 points a side. It follows the scale given to the
    // icons below, and the pitch of 34 leaves 8.4 points between neighbours.
    const float side = 32.0f * kModeIconScale;
    for (const pravik::EnumValue& mode : pravik::ElementClassOf<game::ModeType>()->decl.enumValues)
    {
        const int32_t v = int32_t(mode.value);
        // Keeps the writes through Data() inside the two arrays: an enum value outside 0 to
        // kModeCount - 1 gets neither toggle nor lock.
        if (v < 0 || v >= game::StageWindow::kModeCount)
            continue;
        const int32_t column = v % kModesPerRow;
        const int32_t row = v / kModesPerRow;
        // Centres the seven columns on the panel. Mode 9 falls in column 2 of row 1: x = (2 - 3) *
        // 34 = -34 and y = 107 - 98 - 34 = -25.
        const float x = (float(column) - float(kModesPerRow - 1) * 0.5f) * kModePitch;
        const Vector3 at = InWindow(x, top - 98 - float(row) * kModePitch);
        std::string icon = std::string("mode-") + mode.name;
        // The icon's sprite name is the enum name in lower case after "mode-"; the object names
        // below keep the enum's own case. The cast matters because tolower is undefined for a
        // negative char.
        for (char& c : icon)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        Go* toggleObject =
            SceneParts::Button(panel, (std::string("Mode_") + mode.name).c_str(), at, side, side, root, "");
        auto* item = toggleObject->GetComponent<game::px2dUIItem>();
        item->clickMessage = String::Empty();
        // Put together by hand because SceneParts::Toggle makes captioned panels, while the faces
        // here are icons. Both faces show the same sprite, the off one tinted grey.
        auto* toggle = toggleObject->AddComponent<game::px2dUIToggleButton>();
        toggle->SetItem(item);
        toggle->toggleMessage = String::New("OnModeToggled");
        Go* off = SceneParts::Part(toggleObject, "Off");
        parts.Picture<game::px2dSprite>(off, parts.Icons(), icon.c_str())
            ->SetColor(Color(0.45f, 0.45f, 0.45f, 1));
        off->get_transform()->set_localScale(Vector3(kModeIconScale, kModeIconScale, 1));
        Go* on = SceneParts::Part(toggleObject, "On");
        parts.Picture<game::px2dSprite>(on, parts.Icons(), icon.c_str());
        on->get_transform()->set_localScale(Vector3(kModeIconScale, kModeIconScale, 1));
        // The frame inherits the on face's scale: 34 * 0.8 = 27.2 points, a thin rim around the
        // 25.6 of the box.
        parts.Panel(SceneParts::Part(on, "Frame", Vector3(0, 0, -0.01f)), "frame", 34, 34);
        toggle->offStateObject = off;
        toggle->onStateObject = on;
        if (v == game::StageWindow::kFreeMode)
        {
            // Glyph and rim hang from the toggle's object rather than from a face, so swapping the
            // faces does not hide them. Their names come from StageWindow, and their depths put
            // the glyph before the rim and both before the frame.
            Go* glyph =
                SceneParts::Part(toggleObject, game::StageWindow::kLitChildName, Vector3(0, 0, -0.02f));
            parts.Picture<game::px2dSprite>(glyph, parts.Ui(), "dot");
            Go* rim =
                SceneParts::Part(toggleObject, game::StageWindow::kDimChildName, Vector3(0, 0, -0.015f));
            parts.Panel(rim, "frame", 30, 30);
        }
        window->modeToggles->Data()[v] = toggle;
        // The lock is the panel's child at the toggle's point, not the toggle's own child, so
        // either can be switched off without the other.
        Go* lock = SceneParts::Part(panel, (std::string("Lock_") + mode.name).c_str(), at);
        parts.Picture<game::px2dSprite>(lock, parts.Icons(), "ach-locked");
        lock->get_transform()->set_localScale(Vector3(kModeIconScale, kModeIconScale, 1));
        lock->SetActive(false);
        window->modeLocks->Data()[v] = lock;
    }

    Go* flash = SceneParts::Part(panel, "Flash", Vector3(0, 0, -0.05f));
    window->flashSprite = parts.Panel(flash, "frame", kStageWindowWidth, kStageWindowHeight);
    // Covers the whole panel from in front, but with alpha 0 it is unseen until its alpha is
    // raised.
    window->flashSprite->SetColor(Color(1, 1, 1, 0));
    const float bottom = -top + 16;
    parts.TextButton(panel, "Start", InWindow(-60, bottom), 100, 18, root, "SaveModeSelection",
                     "$stage.start");
    parts.TextButton(panel, "Close", InWindow(60, bottom), 100, 18, root, "Close", "$stage.close");
    root->SetActive(false);
    return window;
}

game::TipPagesPanel* MakeTipsPanel(SceneParts& parts, Go* parent)
{
    Go* root = SceneParts::Part(parent, "Tips", Vector3(0, 0, -4.0f));
    auto* tips = root->AddComponent<game::TipPagesPanel>();
    tips->animation = game::UIPanelAnimation::Scale;
    tips->dimmer = MakeDimmer(parts, root, root, "");
    Go* body = SceneParts::Part(root, "Body");
    tips->body = body;
    constexpr float kWidth = 420.0f;
    constexpr float kHeight = 250.0f;
    parts.Panel(SceneParts::Part(body, "Background", Vector3(0, 0, 0.01f)), "panel", kWidth, kHeight);
    // The pages hang from the top left of the text box, broken to its width.
    tips->textMesh = SceneParts::Label(body, "Text", InWindow(-kWidth * 0.5f + 14, kHeight * 0.5f - 12));
    // 0 is kTextUpperLeft: the text grows right and down from its point at (-196, 113).
    tips->textMesh->SetAnchor(0);
    tips->textMesh->SetWrapEnabled(true);
    // The panel's width less a margin of 14 on both sides, 392. The left margin is the 14 in the
    // text's position, so the two have to change together.
    tips->textMesh->SetWrapWidth(int32_t(kWidth - 28));
    // A page holds many lines: more characters than a label's.
    tips->textMesh->SetCharacterLimit(kTipsCharacterLimit);
    tips->pageLabel = SceneParts::Label(body, "Page", InWindow(0, -kHeight * 0.5f + 14));
    parts.TextButton(body, "Previous", InWindow(-150, -kHeight * 0.5f + 14), 40, 16, root, "PreviousPage",
                     "$options.previous");
    // Next covers 90 to 130 and Close 135 to 195, so 5 points part them; widening either means
    // moving it too.
    parts.TextButton(body, "Next", InWindow(110, -kHeight * 0.5f + 14), 40, 16, root, "NextPage",
                     "$options.next");
    parts.TextButton(body, "Close", InWindow(165, -kHeight * 0.5f + 14), 60, 16, root, "Hide",
                     "$options.close");
    root->SetActive(false);
    return tips;
}
