/*
 * Runs the stage window: it shows a stage's record and rank, lets the player switch the stage's
 * modes on and off, and leads on to the stage scene. Show fills the window and starts the slide
 * in; each toggle then goes through OnModeToggled, which settles conflicts between modes and
 * recolours the multiplier; SaveModeSelection stores the choice and changes scene. The chosen
 * modes live in UserUnlocks, not here, so the toggles, the count and the multiplier are all read
 * from or written to it. Movement and effects are coroutines, and the busy flag keeps Show and
 * Close out while the panel slides.
 */
#include "game/windows/StageWindow.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/data/DataRepository.h"
#include "game/data/GameRecords.h"
#include "game/data/StageInfo.h"
#include "game/data/UnlockCondition.h"
#include "game/effects/DungeonDecorator.h"
#include "game/flow/GameGlobals.h"
#include "game/player/LeaderboardManager.h"
#include "game/player/UserDataManager.h"
#include "game/player/UserProgress.h"
#include "game/player/UserUnlocks.h"
#include "game/plugins/GameMath.h"
#include "game/screens/MenuLinks.h"
#include "game/screens/StageFieldPreview.h"
#include "game/text/TextLocalizer.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/toolkit2d/ui/px2dUIToggleButton.h"
#include "game/windows/TooltipWindow.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/core/YieldDirective.h"
#include "platform/pravik/Boxing.h"

namespace game
{

using System::String;
using TavroEngine::Color;
using TavroEngine::Object;
using TavroEngine::Random;
using TavroEngine::Time;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

namespace
{

// sin(t / d x pi / 2) with t clamped to [0, d].
float StageWindowEased(float t, float d)
{
    // Starts fast and settles slowly: half the time gives about 0.707 of the way. d must be above
    // zero because it divides; the callers' loops do not run at all for a length of zero.
    return std::sin(std::clamp(t, 0.0f, d) / d * kHalfPi);
}

// A steeper ease out than StageWindowEased: x = 0.5 already gives about 0.90. x is not clamped, so
// callers pass 0 to 1. 1.57 falls just short of half pi, so x = 1 gives a hair under 1.
float DoubleEased(float x)
{
    return std::sin(std::sin(x * 1.57f) * 1.57f);
}

// f is not clamped; it stays within 0 to 1 here because it comes from StageWindowEased.
Vector3 Lerp(Vector3 a, Vector3 b, float f)
{
    return Vector3(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f);
}

void PlayScaled(const char* sound, float pitch)
{
    GameGlobals::PlaySfxScaled(String::New(sound), pitch);
}

void Play(const char* sound)
{
    GameGlobals::PlaySfx(String::New(sound));
}

// A mode without a condition counts as unlocked. info must not be null, so callers check the
// record first.
bool IsUnlocked(ModeInfo* info)
{
    return info->unlockCondition == nullptr || info->unlockCondition->IsMet();
}

// A missing child, or one without a sprite, is passed over without an error, so a toggle may lack
// either of its tinted children.
void SetColourOf(TavroEngine::Transform* parent, const char* child, Color colour)
{
    TavroEngine::Transform* found = parent->Find(String::New(child));
    px2dBaseSprite* sprite = Object::op_Implicit(found) ? found->GetComponent<px2dBaseSprite>() : nullptr;
    if (Object::op_Implicit(sprite))
        sprite->SetColor(colour);
}
} // namespace

// The limits are tested from the top down, so the order matters: 8 and more is red, 6 and 7
// orange, 4 and 5 yellow, anything less white. OnModeToggled plays its warning from the same 8, so
// the two limits belong together.
Color StageWindow::CountColour(int32_t count)
{
    if (count >= 8)
        return Color(1.0f, 0.0f, 0.0f, 1.0f);
    if (count >= 6)
        return Color(1.0f, 0.5f, 0.0f, 1.0f);
    if (count >= 4)
        return Color(1.0f, 0.92156863f, 0.015686275f, 1.0f);
    return Color(1.0f, 1.0f, 1.0f, 1.0f);
}

// Takes the part between the first and second underscore, or up to the end if there is only one,
// and looks for an enum member of exactly that name. With a member called Dark, both "Toggle_Dark"
// and "Toggle_Dark_2" give its value, while "Dark" gives -1. A null name is read as empty and
// gives -1 too.
int32_t StageWindow::ModeOfToggleName(String* name)
{
    const std::string text = name != nullptr ? String::ToUtf8(name) : std::string();
    const size_t first = text.find('_');
    if (first == std::string::npos)
        return -1;
    const size_t second = text.find('_', first + 1);
    const std::string part =
        text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    for (const pravik::EnumValue& member : pravik::ElementClassOf<ModeType>()->decl.enumValues)
        if (part == member.name)
            return int32_t(member.value);
    return -1;
}

// The array is indexed by the mode's number, so its order must follow ModeType. A missing array, a
// number out of range and an entry that fails the engine's object test all come back as nullptr,
// which leaves callers one plain null check.
px2dUIToggleButton* StageWindow::Toggle(int32_t mode)
{
    if (modeToggles == nullptr || mode < 0 || mode >= int32_t(modeToggles->Length()))
        return nullptr;
    px2dUIToggleButton* toggle = modeToggles->Data()[mode];
    return Object::op_Implicit(toggle) ? toggle : nullptr;
}

// Follows the same indexing and null rules as Toggle.
TavroEngine::GameObject* StageWindow::Lock(int32_t mode)
{
    if (modeLocks == nullptr || mode < 0 || mode >= int32_t(modeLocks->Length()))
        return nullptr;
    TavroEngine::GameObject* lock = modeLocks->Data()[mode];
    return Object::op_Implicit(lock) ? lock : nullptr;
}

// Stages with an alternative key keep their progress in a separate table under the same uniqueID.
// The result may be null for a stage without a record; callers then count zero.
StageProgress* StageWindow::ProgressOf(StageInfo* stage)
{
    UserProgress* progress = pravik::NotNull(UserDataManager::get_Progress());
    return stage->HasAltKey() ? progress->GetAltStageProgress(stage->uniqueID)
                              : progress->GetStageProgress(stage->uniqueID);
}

// A routine started by name gets one argument here, so the three values travel boxed in an array.
// Their order and types must match what FadeSprite unpacks.
void StageWindow::FadeDimmer(float alpha)
{
    if (!Object::op_Implicit(dimmer))
        return;
    StartCoroutine(String::New(kFadeRoutine), pravik::Array<pravik::Object*>::New(
                                                  {dimmer, pravik::Box(alpha), pravik::Box(kDimmerSeconds)}));
}

// Does two jobs: the tooltips and the preview scale are brought up to date on each accepted call,
// while everything after the activeSelf check runs only when the window was closed. A call during
// a slide is dropped, not kept for later.
void StageWindow::Show(StageInfo* stage)
{
    if (busy || stage == nullptr)
        return;
    if (Object::op_Implicit(stageTooltip))
        stageTooltip->ShowStageDetails(stage, levelPreview, -1.5f, 3.0f, 0.0f, 1, 0);
    if (Object::op_Implicit(infoTooltip))
    {
        // The tooltip is handed its own position, so it changes its text and stays where it is.
        const Vector3 at = infoTooltip->get_transform()->get_position();
        infoTooltip->ShowText(TextLocalizer::Get(String::New(kInfoTitleKey)),
                              TextLocalizer::Get(String::New(kInfoTextKey)), true, at.x, at.y, at.z, 1, 0);
    }
    if (Object::op_Implicit(levelPreview))
    {
        // The smaller of the two scales wins, so the field with one extra cell on each side fits
        // both ways. For 15 columns and 9 rows these are 136 / 34 = 4 and 87 / 22 = 3.95, so 3.95
        // is used.
        const float s = std::min(136.0f / (float(levelPreview->columnCount + 2) * 2.0f),
                                 87.0f / (float(levelPreview->rowCount + 2) * 2.0f));
        levelPreview->get_transform()->set_localScale(Vector3(s, s, s));
    }
    if (get_gameObject()->get_activeSelf())
        return;
    get_gameObject()->SetActive(true);
    FadeDimmer(kDimmerAlpha);

    GameGlobals::EnsureConstructed();
    if (Object::op_Implicit(titleText))
        titleText->SetText(stage->name);
    UserUnlocks* unlocks = pravik::NotNull(UserDataManager::get_Unlocks());
    UserProgress* player = pravik::NotNull(UserDataManager::get_Progress());
    // Has to come before the toggles and the multiplier are filled in below, as both read the
    // active modes from unlocks.
    unlocks->LoadStageModes(stage->uniqueID);

    StageProgress* progress = ProgressOf(stage);
    const int32_t gems = progress != nullptr ? progress->gem : 0;
    // Lights the icons from the first on: a gem count of 2 shows icons 0 and 1 and hides the rest.
    if (gemIcons != nullptr)
        for (int32_t i = 0; i < int32_t(gemIcons->Length()); ++i)
            if (Object::op_Implicit(gemIcons->Data()[i]))
                gemIcons->Data()[i]->SetActive(i < gems);

    // Gives the text its plain form at once; ShowRank adds the rank entry later. The stop before
    // the start ends a wait for another stage's rank, which would otherwise write that stage's
    // figures into this text.
    RefreshProgressText(stage);
    StopCoroutine(String::New(kRankRoutine));
    StartCoroutine(String::New(kRankRoutine), stage);

    const bool showLocked = GameGlobals::progressionLocks;
    for (int32_t v = 0; v < kModeCount; ++v)
    {
        ModeInfo* info = DataRepository::GetModeInfo(ModeType(v));
        if (info == nullptr)
            continue;
        const bool unlocked = IsUnlocked(info);
        px2dUIToggleButton* toggle = Toggle(v);
        TavroEngine::GameObject* lock = Lock(v);
        // A mode that is unlocked but not yet seen is first drawn as locked; RevealMode swaps the
        // lock for the toggle a moment later. It is marked as seen right away, so the reveal is
        // played once, and the continue keeps the normal state below from undoing the locked look.
        if (unlocked && !player->IsModeSeen(v))
        {
            if (toggle != nullptr)
                toggle->get_gameObject()->SetActive(false);
            if (lock != nullptr)
                lock->SetActive(true);
            StartCoroutine(String::New(kRevealRoutine), pravik::Box(v));
            player->MarkModeSeen(v);
            continue;
        }
        // Outside a reveal exactly one of the pair is visible. An unlocked mode shows its toggle;
        // a locked one shows its lock while progressionLocks is on and its toggle while it is off.
        if (toggle != nullptr)
            toggle->get_gameObject()->SetActive(unlocked || !showLocked);
        if (lock != nullptr)
            lock->SetActive(!unlocked && showLocked);
    }

    // The comparison is strict: a count equal to kSpecialRunes is not enough, and a stage without
    // progress is never ready. OnModeToggled reads this flag later, so it must be set anew for
    // each opened stage.
    specialModeReady = progress != nullptr && progress->clearRuneCount > kSpecialRunes;
    if (px2dUIToggleButton* special = Toggle(kFreeMode))
    {
        TavroEngine::Transform* own = special->get_transform();
        const Color dark(0.15f, 0.15f, 0.15f, 1.0f);
        SetColourOf(own, kLitChildName, specialModeReady ? Color(1.0f, 1.0f, 1.0f, 1.0f) : dark);
        SetColourOf(own, kDimChildName, specialModeReady ? Color(0.5f, 0.5f, 0.5f, 1.0f) : dark);
    }
    // Brings the toggles in line with the modes loaded for this stage. kFreeMode is left out here,
    // as it is in CountSelected.
    for (int32_t v = 0; v < kModeCount; ++v)
        if (v != kFreeMode)
            if (px2dUIToggleButton* toggle = Toggle(v))
                toggle->SetOnSilently(unlocks->IsModeActive(ModeType(v)));

    RefreshMultiplierText();
    PlayScaled(kOpenSound, kOpenPitch);
    StartCoroutine(String::New(kSlideInRoutine));
}

// Ignored while the window is closed or still sliding. The object stays active until SlideOut has
// finished and switches it off itself.
void StageWindow::Close()
{
    if (!get_gameObject()->get_activeSelf() || busy)
        return;
    FadeDimmer(0.0f);
    StartCoroutine(String::New(kSlideOutRoutine));
    PlayScaled(kCloseSound, kClosePitch);
}

void StageWindow::SetSelected(int32_t mode, bool on)
{
    pravik::NotNull(UserDataManager::get_Unlocks())->SetModeActive(ModeType(mode), on);
}

// Counts from UserUnlocks and not from the toggles, so a change has to go through SetSelected
// before it shows in the number.
int32_t StageWindow::CountSelected()
{
    UserUnlocks* unlocks = pravik::NotNull(UserDataManager::get_Unlocks());
    int32_t count = 0;
    for (int32_t v = 0; v < kModeCount; ++v)
        if (v != kFreeMode && unlocks->IsModeActive(ModeType(v)))
            ++count;
    return count;
}

// Works in a fixed order: refuse what is not allowed, store the result, clear the modes that
// exclude each other, and only then count. The colour, the warning and the multiplier at the end
// depend on the finished selection.
void StageWindow::OnModeToggled(px2dUIToggleButton* toggle)
{
    if (!Object::op_Implicit(toggle))
        return;
    // This white lasts only if the handler leaves early for an unknown toggle; otherwise the
    // colour for the new count replaces it below.
    if (Object::op_Implicit(multiplierText))
        multiplierText->SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
    Play(kToggleSound);
    StartCoroutine(String::New(kFlashRoutine));

    const int32_t v = ModeOfToggleName(toggle->get_gameObject()->get_name());
    ModeInfo* info = v >= 0 ? DataRepository::GetModeInfo(ModeType(v)) : nullptr;
    if (info == nullptr)
    {
        // A toggle the game's modes do not know stays off and counts for
        // nothing (the multiplier has no record to read).
        TavroEngine::Debug::LogError(
            String::Concat(String::New("A mode toggle names no mode the game knows: "),
                           toggle->get_gameObject()->get_name()));
        toggle->SetOnSilently(false);
        return;
    }
    GameGlobals::EnsureConstructed();
    // Both refusals switch the toggle back before SetSelected reads it, so a refused mode is
    // stored as off and sets off no burst.
    if (GameGlobals::progressionLocks && !IsUnlocked(info) && toggle->IsOn())
        toggle->SetOnSilently(false);
    if (v == kSpecialMode && !specialModeReady && toggle->IsOn())
        toggle->SetOnSilently(false);
    SetSelected(v, toggle->IsOn());

    if (toggle->IsOn())
    {
        // kAloneMode cannot be combined with other modes: switching it on clears all but
        // kFreeMode, and switching any other mode on clears it. Switching a mode off leaves the
        // others as they are.
        if (v == kAloneMode)
        {
            StartCoroutine(String::New(kBurstRoutine), pravik::Box(kAloneMode));
            for (int32_t other = 0; other < kModeCount; ++other)
            {
                if (other == kAloneMode || other == kFreeMode)
                    continue;
                if (px2dUIToggleButton* off = Toggle(other))
                    off->SetOnSilently(false);
                // The toggle and the stored mode are changed side by side, so that what the player
                // sees and what CountSelected adds up agree.
                SetSelected(other, false);
            }
        }
        else
        {
            if (px2dUIToggleButton* alone = Toggle(kAloneMode))
                alone->SetOnSilently(false);
            SetSelected(kAloneMode, false);
            StartCoroutine(String::New(kBurstRoutine), pravik::Box(v));
        }
    }

    const int32_t count = CountSelected();
    if (Object::op_Implicit(multiplierText))
        multiplierText->SetColor(CountColour(count));
    if (count >= 8)
        Play(kWarningSound);
    RefreshMultiplierText();
    if (Object::op_Implicit(infoTooltip))
    {
        const Vector3 at = infoTooltip->get_transform()->get_position();
        infoTooltip->ShowMode(info, at.x, at.y, at.z, 1, 0);
    }
}

// The modes are saved before the scene change is asked for, so the choice is stored by the time
// the window is left.
void StageWindow::SaveModeSelection()
{
    Play(kConfirmSound);
    Play(kSecondConfirmSound);
    pravik::NotNull(UserDataManager::get_Unlocks())->SaveStageModes();
    MenuLinks::CurtainToScene(String::New(kStageScene));
}

// Builds the four entries of label and number for the best and the endless score; a stage without
// progress shows 0 for both. With a fifth text it copies them into a longer array and uses the
// other format, which therefore has to keep the first four places in the same order.
String* StageWindow::ProgressText(StageInfo* stage, String* fifth)
{
    StageProgress* progress = ProgressOf(stage);
    const int32_t best = progress != nullptr ? progress->maxEXP : 0;
    const int32_t endless = progress != nullptr ? progress->maxEndlessEXP : 0;
    auto* entries = pravik::Array<pravik::Object*>::New(
        {TextLocalizer::Get(String::New(kBestLabelKey)), String::Format(kNumberFormat, pravik::Box(best)),
         TextLocalizer::Get(String::New(kEndlessLabelKey)),
         String::Format(kNumberFormat, pravik::Box(endless))});
    if (fifth == nullptr)
        return String::Format(String::New(kProgressFormat), entries);
    auto* five = pravik::Array<pravik::Object*>::New(
        {entries->Data()[0], entries->Data()[1], entries->Data()[2], entries->Data()[3], fifth});
    return String::Format(String::New(kRankFormat), five);
}

void StageWindow::RefreshProgressText(StageInfo* stage)
{
    if (Object::op_Implicit(progressText))
        progressText->SetText(ProgressText(stage, nullptr));
}

// With a known total the place is shown as the share of players ahead: rank 51 of 200 gives 50 /
// 200 = 25 percent, and rank 1 gives 0. A total of 0 shows the bare rank, which also avoids
// dividing by zero.
void StageWindow::ShowRankText(StageInfo* stage, int32_t rank, int32_t total)
{
    String* fifth = total != 0 ? TextLocalizer::Format(String::New(kPercentKey),
                                                       pravik::Box(float(rank - 1) / float(total) * 100.0f))
                               : TextLocalizer::Format(String::New(kRankKey), pravik::Box(rank));
    if (Object::op_Implicit(progressText))
        progressText->SetText(ProgressText(stage, fifth));
}

void StageWindow::RefreshMultiplierText()
{
    if (Object::op_Implicit(multiplierText))
        multiplierText->SetText(
            String::Format(kMultiplierFormat,
                           pravik::Box(pravik::NotNull(UserDataManager::get_Unlocks())->GetExpMultiplier())));
}

// ---- routines

pravik::Routine StageWindow::FadeSprite(pravik::Array<pravik::Object*>* arguments)
{
    auto* sprite = pravik::As<px2dBaseSprite>(arguments->Data()[0]);
    const float goal = pravik::Unbox<float>(arguments->Data()[1]);
    const float d = pravik::Unbox<float>(arguments->Data()[2]);
    if (!Object::op_Implicit(sprite))
        co_return;
    Color colour = sprite->GetColor();
    const float from = colour.a;
    // Time is advanced before drawing and capped at d, so the last pass lands on the end. A length
    // of zero skips the loop, and with it the division by d, and the goal is set at once.
    for (float t = 0.0f; t < d;)
    {
        t = std::min(t + Time::get_unscaledDeltaTime(), d);
        colour.a = from + (goal - from) * StageWindowEased(t, d);
        sprite->SetColor(colour);
        co_yield nullptr;
    }
    colour.a = goal;
    sprite->SetColor(colour);
}

pravik::Routine StageWindow::SlideIn()
{
    busy = true;
    if (Object::op_Implicit(multiplierText))
        multiplierText->SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
    const Vector3 p = panel->get_localPosition();
    const Vector3 legs[] = {p, Vector3(p.x, p.y - 3.5f, p.z), Vector3(p.x, p.y - 3.4f, p.z)};
    const float lengths[] = {0.38f, 0.08f};
    // Each leg is capped at its own length; time left over in its last frame is not carried into
    // the next leg.
    for (int32_t leg = 0; leg < 2; ++leg)
        for (float t = 0.0f; t < lengths[leg];)
        {
            t = std::min(t + Time::get_deltaTime(), lengths[leg]);
            panel->set_localPosition(Lerp(legs[leg], legs[leg + 1], StageWindowEased(t, lengths[leg])));
            co_yield nullptr;
        }
    busy = false;
}

// Dips 0.1 before rising to 3.4 above the start, the reverse of SlideIn's net way.
pravik::Routine StageWindow::SlideOut()
{
    busy = true;
    Play(kSlideSound);
    const Vector3 p = panel->get_localPosition();
    const Vector3 legs[] = {p, Vector3(p.x, p.y - 0.1f, p.z), Vector3(p.x, p.y + 3.4f, p.z)};
    const float lengths[] = {0.08f, 0.25f};
    for (int32_t leg = 0; leg < 2; ++leg)
        for (float t = 0.0f; t < lengths[leg];)
        {
            t = std::min(t + Time::get_deltaTime(), lengths[leg]);
            panel->set_localPosition(Lerp(legs[leg], legs[leg + 1], StageWindowEased(t, lengths[leg])));
            co_yield nullptr;
        }
    // busy is cleared and the object switched off only after the last step. Show needs both: it
    // returns early on a busy window and does not open one that is still active.
    busy = false;
    get_gameObject()->SetActive(false);
}

// A quick flash: up in 0.03 s and down in 0.3 s. The last step of the fall has t equal to kFall,
// so the alpha ends at 0 and needs no extra write.
pravik::Routine StageWindow::Flash()
{
    if (!Object::op_Implicit(flashSprite))
        co_return;
    constexpr float kRise = 0.03f;
    constexpr float kFall = 0.3f;
    for (float t = 0.0f; t < kRise;)
    {
        t = std::min(t + Time::get_deltaTime(), kRise);
        flashSprite->SetColor(Color(1.0f, 1.0f, 1.0f, DoubleEased(t / kRise)));
        co_yield nullptr;
    }
    for (float t = 0.0f; t < kFall;)
    {
        t = std::min(t + Time::get_deltaTime(), kFall);
        flashSprite->SetColor(Color(1.0f, 1.0f, 1.0f, DoubleEased(1.0f - t / kFall)));
        co_yield nullptr;
    }
}

// Asks again and again until the rank is above 0, with pauses that double up to kLongestRankWait,
// so a slow answer is not asked for every frame. There is no limit on the number of tries while
// the rank is still loading.
pravik::Routine StageWindow::ShowRank(StageInfo* stage)
{
    String* key = stage->uniqueID;
    int32_t rank = LeaderboardManager::GetStageRank(key);
    float wait = kFirstRankWait;
    for (int32_t step = 0; rank <= 0; ++step)
    {
        // Only a rank being fetched is worth waiting for: not signed in, no
        // result or a board without the player's entry will not change
        // while the window is open.
        if (rank != LeaderboardManager::kLoading)
        {
            // Puts back the text without a fifth entry, which removes the waiting dots.
            RefreshProgressText(stage);
            co_return;
        }
        std::string dots;
        // One of five dots is highlighted and moves on with each try: step 7 gives 7 % 5 = 2, the
        // third dot. As the pauses grow, it moves more slowly.
        for (int32_t i = 0; i < 5; ++i)
            dots += i == step % 5 ? kHighlightDot : kPlainDot;
        if (Object::op_Implicit(progressText))
            progressText->SetText(ProgressText(stage, String::New(dots)));
        co_yield pravik::New<TavroEngine::WaitForSeconds>(wait);
        wait = std::min(wait * 2.0f, kLongestRankWait);
        rank = LeaderboardManager::GetStageRank(key);
    }
    ShowRankText(stage, rank, LeaderboardManager::GetStageTotal(key));
}

// The wait of 0.5 s is a little longer than SlideIn's two legs, 0.46 s together, so the stamp and
// its shake come after the slide and do not move the panel at the same time.
pravik::Routine StageWindow::RevealMode(int32_t mode)
{
    co_yield pravik::New<TavroEngine::WaitForSeconds>(0.5f);
    if (TavroEngine::GameObject* lock = Lock(mode))
        lock->SetActive(false);
    if (px2dUIToggleButton* toggle = Toggle(mode))
        StartCoroutine(Stamp(toggle->get_gameObject()).Get());
}

// Scatters the puffs over a square of spread to each side of the point and sends each one
// outwards, since its direction is its own offset brought to length 1. Only x and y of the point
// are used; the depth is fixed.
void StageWindow::SpawnParticles(Vector3 at, int32_t count, float spread, float slowest, float fastest)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const Vector2 offset(Random::Range(-spread, spread), Random::Range(-spread, spread));
        DungeonDecorator::SpawnScreenSmoke(Vector3(at.x + offset.x, at.y + offset.y, -0.005f),
                                           Random::Range(slowest, fastest), offset.get_normalized(),
                                           kParticleScale, 1, kParticleOrder);
    }
}

// Switches the target on, which Show had hidden, and lets it drop from 8 times its size to its
// normal one: halfway through the time it is down to about 1.7. Smoke, sprite, sound and shake
// follow once it has landed.
pravik::Routine StageWindow::Stamp(TavroEngine::GameObject* target)
{
    if (!Object::op_Implicit(target))
        co_return;
    target->SetActive(true);
    TavroEngine::Transform* own = target->get_transform();
    constexpr float kLength = 0.1f;
    for (float t = 0.0f; t < kLength;)
    {
        t = std::min(t + Time::get_unscaledDeltaTime(), kLength);
        const float s = 8.0f + (1.0f - 8.0f) * DoubleEased(t / kLength);
        own->set_localScale(Vector3(s, s, s));
        co_yield nullptr;
    }
    const Vector3 at = own->get_position();
    SpawnParticles(at, kStampParticles, 0.26f, 0.8f, 1.0f);
    DungeonDecorator::SpawnScreenSprite(String::New(kStampSprite), Vector2(at.x, at.y),
                                        Vector3(0.8f, 1.2f, 1.0f));
    Play(kStampSound);
    StartCoroutine(Shake(0.1f, 0.03f).Get());
}

// The lighter relative of Stamp for a mode just switched on: it leaves the toggle's size alone and
// shakes the panel less, 0.02 against 0.03. Without a toggle for the mode nothing is shown.
pravik::Routine StageWindow::Burst(int32_t mode)
{
    if (px2dUIToggleButton* toggle = Toggle(mode))
    {
        const Vector3 at = toggle->get_transform()->get_position();
        SpawnParticles(at, kBurstParticles, 0.2f, 0.3f, 0.7f);
        DungeonDecorator::SpawnScreenSprite(String::New(kBurstSprite), Vector2(at.x, at.y),
                                            Vector3(0.8f, 1.2f, 1.0f));
        Play(kBurstSound);
        StartCoroutine(Shake(0.1f, 0.02f).Get());
    }
    co_yield nullptr;
}

// Each frame's offset is taken from the rest position and not from the last place, so the throws
// do not add up, and the panel is put back exactly at the end.
pravik::Routine StageWindow::Shake(float duration, float magnitude)
{
    if (!Object::op_Implicit(panel))
        co_return;
    // Two stamps at once shake together: the second takes the rest the
    // first found, not the place the first has just thrown the panel to, or
    // the panel would stay off its rest (and its texts between pixels).
    if (shakesRunning++ == 0)
        shakeRest = panel->get_localPosition();
    const Vector3 rest = shakeRest;
    for (float t = 0.0f; t < duration; t += Time::get_unscaledDeltaTime())
    {
        panel->set_localPosition(Vector3(rest.x + Random::Range(-magnitude, magnitude),
                                         rest.y + Random::Range(-magnitude, magnitude), rest.z));
        co_yield nullptr;
    }
    // Once the count is back at 0, the next shake reads the rest position afresh, which is needed
    // because the slides move the panel in between.
    --shakesRunning;
    panel->set_localPosition(rest);
}

namespace
{
// shakesRunning and shakeRest are kept out of serialization, as they describe only shakes in
// progress.
pravik::FieldInfo kStageWindowFields[] = {
    PRAVIK_FIELD(StageWindow, panel, pravik::kFieldPublic),
    PRAVIK_FIELD(StageWindow, titleText, pravik::kFieldPublic),
    PRAVIK_FIELD(StageWindow, multiplierText, pravik::kFieldPublic),
    PRAVIK_FIELD(StageWindow, progressText, pravik::kFieldPublic),
    PRAVIK_FIELD(StageWindow, dimmer, pravik::kFieldPublic),
    PRAVIK_FIELD(StageWindow, infoTooltip, pravik::kFieldPublic),
    PRAVIK_FIELD(StageWindow, stageTooltip, pravik::kFieldPublic),
    PRAVIK_FIELD(StageWindow, levelPreview, pravik::kFieldPublic),
    PRAVIK_FIELD(StageWindow, specialModeReady, pravik::kFieldPrivate),
    PRAVIK_FIELD(StageWindow, shakesRunning, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(StageWindow, shakeRest, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(StageWindow, gemIcons, pravik::kFieldPublic),
    PRAVIK_FIELD(StageWindow, flashSprite, pravik::kFieldPublic),
    PRAVIK_FIELD(StageWindow, busy, pravik::kFieldPrivate),
    PRAVIK_FIELD(StageWindow, modeToggles, pravik::kFieldPublic),
    PRAVIK_FIELD(StageWindow, modeLocks, pravik::kFieldPublic),
};
// Several of these routines are started by a name string, so renaming one also means checking its
// name constant and its entry here.
pravik::MethodInfo kStageWindowMethods[] = {
    PRAVIK_CTOR(StageWindow, kPublicMethod),
    PRAVIK_METHOD(StageWindow, Show, kPublicMethod),
    PRAVIK_METHOD(StageWindow, Close, kPublicMethod),
    PRAVIK_METHOD(StageWindow, OnModeToggled, kPublicMethod),
    PRAVIK_METHOD(StageWindow, SaveModeSelection, kPublicMethod),
    PRAVIK_METHOD(StageWindow, RefreshProgressText, kPublicMethod),
    PRAVIK_METHOD(StageWindow, ShowRankText, kPublicMethod),
    PRAVIK_METHOD(StageWindow, RefreshMultiplierText, kPublicMethod),
    PRAVIK_METHOD(StageWindow, FadeSprite, kPrivateMethod),
    PRAVIK_METHOD(StageWindow, SlideIn, kPrivateMethod),
    PRAVIK_METHOD(StageWindow, SlideOut, kPrivateMethod),
    PRAVIK_METHOD(StageWindow, Flash, kPrivateMethod),
    PRAVIK_METHOD(StageWindow, ShowRank, kPrivateMethod),
    PRAVIK_METHOD(StageWindow, RevealMode, kPrivateMethod),
    PRAVIK_METHOD(StageWindow, Stamp, kPrivateMethod),
    PRAVIK_METHOD(StageWindow, Burst, kPrivateMethod),
    PRAVIK_METHOD(StageWindow, Shake, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(StageWindow, {.image = kGameImage,
                                  .name = "StageWindow",
                                  .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                  .fields = kStageWindowFields,
                                  .methods = kStageWindowMethods});

} // namespace game
