/*
 * Runs one row of a wave list: it places and numbers the row, toggles the wave's tooltip on a
 * click, and pulses the background when a given point is an entrance or exit of the wave. SetUp
 * comes first, since it stores the wave and base height and collects the route markers that the
 * pulse requests are tested against. The previewed wave is kept on the flow manager, shared
 * between rows. Finish ends the row by fading its overlay or by removing it with a burst.
 */
#include "game/hud/WaveRow.h"
#include "game/plugins/Live.h"

#include <cmath>
#include <string>

#include "game/board/FieldManager.h"
#include "game/board/Route.h"
#include "game/data/WaveList.h"
#include "game/effects/DungeonDecorator.h"
#include "game/flow/GameFlowManager.h"
#include "game/flow/GameGlobals.h"
#include "game/hud/HudController.h"
#include "game/plugins/GameMath.h"
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"

namespace game
{

using System::String;
using TavroEngine::Color;
using TavroEngine::Random;
using TavroEngine::Time;
using TavroEngine::Vector2;
using TavroEngine::Vector3;
using IntSet = System::Collections::Generic::HashSet<int32_t>;

namespace
{

} // namespace

void WaveRow::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    tooltipTicket = -1;
    entrances = pravik::New<IntSet>();
    exits = pravik::New<IntSet>();
}

void WaveRow::Setup(int32_t index, WaveInfo* shown, TavroEngine::Transform* parent)
{
    SetUp(index, shown, parent, false);
}

void WaveRow::SetupHidden(int32_t index, WaveInfo* shown, TavroEngine::Transform* parent)
{
    SetUp(index, shown, parent, true);
}

void WaveRow::SetUp(int32_t index, WaveInfo* shown, TavroEngine::Transform* parent, bool hide)
{
    hidden = hide;
    waveNumber = index + 1;
    wave = shown;
    if (Live(label))
        label->SetText(hide ? String::Empty() : String::New(std::to_string(waveNumber)));
    if (hide && Live(hiddenMark))
        hiddenMark->SetActive(true);
    row->set_parent(parent);
    // baseY keeps the unrounded height for SetScroll to add its offset to; only the position set
    // here is rounded.
    baseY = float(index) * kRowStep;
    row->set_localPosition(Vector3(kRowX, GameGlobals::Round2(baseY), kRowZ));
    if (icons != nullptr)
        for (TavroEngine::Component* icon : *icons)
            if (Live(icon))
                icon->get_gameObject()->SetActive(false);

    // Gathering the ids in a set first means a route shared by several groups is looked up, and
    // warned about if absent, only once. A group with a null list and route 2, plus another
    // listing 2 and 3, gives just 2 and 3. An empty list adds nothing, as the single route counts
    // only when the list is null.
    auto* routes = pravik::New<IntSet>();
    if (shown != nullptr && shown->spawn != nullptr)
        for (SpawnGroupInfo* group : *shown->spawn)
        {
            if (group == nullptr)
                continue;
            if (group->routes == nullptr)
                routes->Add(group->route);
            else
                for (int32_t id : *group->routes)
                    routes->Add(id);
        }
    FieldManager* board = FieldManager::Instance;
    for (int32_t id : *routes)
    {
        Route* route = nullptr;
        // The order matters: each test guards the next from a missing board or route table. A
        // route that fails is left out while the others still register.
        if (!Live(board) || board->get_Routes() == nullptr || !board->get_Routes()->TryGetValue(id, &route) ||
            route == nullptr)
        {
            TavroEngine::Debug::LogWarning(String::New("Wave " + std::to_string(waveNumber) + " uses route " +
                                                       std::to_string(id) +
                                                       ", which the board lacks; skipped"));
            continue;
        }
        entrances->Add(route->startMarker);
        exits->Add(route->endMarker);
    }
}

// The offset is measured from baseY, not added to the present position, so repeating a call with
// the same value moves nothing.
void WaveRow::SetScroll(float offset)
{
    row->set_localPosition(Vector3(kRowX, baseY + offset, kRowZ));
}

void WaveRow::OnClicked()
{
    GameFlowManager* flow = GameFlowManager::Instance;
    if (!Live(hud) || !Live(flow))
        return;
    // A click on the row whose wave is already previewed closes the preview; a click on a row with
    // another wave replaces it.
    if (flow->previewWave == wave)
    {
        hud->HideTooltip();
        flow->previewWave = nullptr;
        return;
    }
    tooltipTicket = hud->ShowWaveTooltip(wave, waveNumber, passed);
    flow->previewWave = wave;
}

// A wave that was not called early leaves its row in place, marked passed for later tooltips,
// while the overlay fades. An early call switches the row off and plays the burst where it stood.
void WaveRow::Finish(bool calledEarly)
{
    if (!calledEarly)
    {
        StartCoroutine(String::New(kFadeOverlayRoutine));
        passed = true;
        return;
    }
    get_gameObject()->SetActive(false);
    GameFlowManager* flow = GameFlowManager::Instance;
    // The ticket tells whether the HUD's tooltip is still the one this row opened. Without the
    // test, removing this row could clear a preview that another row had set.
    if (Live(hud) && Live(flow) && hud->GetTooltipTicket() == tooltipTicket)
        flow->previewWave = nullptr;
    StopAllCoroutines();
    const Vector3 at = (Live(row) ? row : get_transform())->get_position();
    const Vector3 centre(at.x + 0.085f, at.y + 0.21f, at.z);
    for (int32_t i = 0; i < kSparkles; ++i)
    {
        // The same offset places the sparkle inside a 0.12 by 0.34 box and, normalised, points
        // outward from the centre.
        const Vector2 offset(Random::Range(-0.06f, 0.06f), Random::Range(-0.17f, 0.17f));
        const float size = Random::Range(0.4f, 0.6f);
        const float lifetime = Random::Range(0.5f, 0.6f);
        DungeonDecorator::EmitSprite(1, kSparkleSprite,
                                     Vector3(centre.x + offset.x, centre.y + offset.y, centre.z), lifetime,
                                     offset.get_normalized(), size);
    }
    DungeonDecorator::EmitFlash(String::New(kBurstEffect), Vector2(centre.x, centre.y),
                                Vector3(1.0f, 1.0f, 1.0f));
    GameGlobals::PlaySfx(String::New(kRemovalSound));
}

// Stopping the routine before starting it keeps a single pulse writing the background, however
// often the point is reported.
void WaveRow::PulseIfIn(IntSet* points, int32_t point)
{
    if (!get_gameObject()->get_activeInHierarchy() || !points->Contains(point))
        return;
    String* name = String::New(kPulseRoutine);
    StopCoroutine(name);
    StartCoroutine(name);
}

void WaveRow::PulseIfEntrance(int32_t point)
{
    PulseIfIn(entrances, point);
}

void WaveRow::PulseIfExit(int32_t point)
{
    PulseIfIn(exits, point);
}

// Brightness swings between 0.2 and 1.0, beginning near full, with a period of about 1.05 seconds.
// The loop has no end of its own.
pravik::Routine WaveRow::Pulse()
{
    float a = 0.0f;
    for (;;)
    {
        a += 6.0f * Time::get_deltaTime();
        const float b = 0.6f + 0.4f * std::cos(a);
        if (Live(background))
            background->SetColor(Color(b, b, b, 1.0f));
        co_yield nullptr;
    }
}

// Lasts about one second of unscaled time, so slow motion does not stretch it. Alpha falls quickly
// and then eases out: at t = 0.5 it is 1 minus the sine of 45 degrees, about 0.29. After the reset
// to opaque white only alpha is changed.
pravik::Routine WaveRow::FadeOverlay()
{
    if (!Live(overlay))
        co_return;
    overlay->SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
    for (float t = Time::get_unscaledDeltaTime(); t <= 1.0f; t += Time::get_unscaledDeltaTime())
    {
        Color colour = overlay->GetColor();
        colour.a = 1.0f + std::sin(-kHalfPi * t);
        overlay->SetColor(colour);
        co_yield nullptr;
    }
}

namespace
{
pravik::FieldInfo kWaveRowFields[] = {
    PRAVIK_FIELD(WaveRow, hiddenMark, pravik::kFieldPublic),
    PRAVIK_FIELD(WaveRow, background, pravik::kFieldPublic),
    PRAVIK_FIELD(WaveRow, overlay, pravik::kFieldPublic),
    PRAVIK_FIELD(WaveRow, row, pravik::kFieldPublic),
    PRAVIK_FIELD(WaveRow, label, pravik::kFieldPublic),
    PRAVIK_FIELD(WaveRow, icons, pravik::kFieldPublic),
    PRAVIK_FIELD(WaveRow, baseY, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveRow, waveNumber, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveRow, wave, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveRow, tooltipTicket, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveRow, timeLength, pravik::kFieldPublic),
    PRAVIK_FIELD(WaveRow, passed, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveRow, entrances, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveRow, exits, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveRow, hidden, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveRow, hud, pravik::kFieldPrivate),
};
// Pulse and FadeOverlay are entered because StartCoroutine is given their names as strings; SetUp
// and PulseIfIn are called directly and need no entry.
pravik::MethodInfo kWaveRowMethods[] = {
    PRAVIK_CTOR(WaveRow, kPublicMethod),
    PRAVIK_METHOD(WaveRow, Setup, kPublicMethod),
    PRAVIK_METHOD(WaveRow, SetupHidden, kPublicMethod),
    PRAVIK_METHOD(WaveRow, SetHud, kPublicMethod),
    PRAVIK_METHOD(WaveRow, GetHud, kPublicMethod),
    PRAVIK_METHOD(WaveRow, SetScroll, kPublicMethod),
    PRAVIK_METHOD(WaveRow, OnClicked, kPublicMethod),
    PRAVIK_METHOD(WaveRow, Finish, kPublicMethod),
    PRAVIK_METHOD(WaveRow, PulseIfEntrance, kPublicMethod),
    PRAVIK_METHOD(WaveRow, PulseIfExit, kPublicMethod),
    PRAVIK_METHOD(WaveRow, Pulse, kPrivateMethod),
    PRAVIK_METHOD(WaveRow, FadeOverlay, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(
    WaveRow, {.image = kGameImage, .name = "WaveRow", .fields = kWaveRowFields, .methods = kWaveRowMethods});

} // namespace game
