/*
 * Runs the title screen as a timed cover fade that ends by loading the next scene, with one tap
 * able to cut it short. Start prepares options, achievements and cloud state, then starts the
 * intro, which uncovers the screen, holds it and hands over to the leave routine. A tap in Update
 * stops the intro, scatters the pieces and starts the same leave routine unless it is already
 * running. The flags tapped, leaving and loadRequested keep the tap, the exit and the scene load
 * from happening twice.
 */
#include "game/screens/TitleScreen.h"

#include <cmath>

#include "game/player/AchievementTracker.h"
#include "game/player/PlayerOptions.h"
#include "game/plugins/GameMath.h"
#include "game/screens/MenuLinks.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "managed/engine/audio/AudioSource.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/imgui/Input.h"
#include "managed/engine/physics/Physics2D.h"
#include "managed/engine/physics/Physics2DComponents.h"
#include "managed/engine/rendering/Screen.h"
#include "platform/pravik/Cast.h"

namespace game
{

using System::String;
using TavroEngine::Object;
using TavroEngine::Vector2;

void TitleScreen::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
}

void TitleScreen::Start()
{
    // Options come first because the mute test below reads them.
    PlayerOptions::Load();
    // The first scene: the achievements (and the platform's sign-in) start here.
    AchievementTracker::Init();
    MenuLinks::RefreshCloud();
    StartCoroutine(String::New(kIntroRoutine));
    if (!PlayerOptions::IsSfxMuted() && Object::op_Implicit(introSound))
        introSound->Play();
    // Without gravity the pieces aren't pulled down before the tap; Update turns it on. The
    // setting belongs to the whole physics world, not to this object.
    TavroEngine::Physics2D::set_gravity(Vector2(0.0f, 0.0f));
}

void TitleScreen::Update()
{
    if (tapped || !TavroEngine::Input::GetMouseButtonUp(0))
        return;
    tapped = true;
    // Both routines write the cover's alpha, so the intro must stop before the leave fade begins.
    StopCoroutine(String::New(kIntroRoutine));
    if (!PlayerOptions::IsSfxMuted() && Object::op_Implicit(tapSound))
        tapSound->Play();
    TavroEngine::Physics2D::set_gravity(Vector2(0.0f, -10.0f));

    const TavroEngine::Vector3 mouse = TavroEngine::Input::get_mousePosition();
    // Measures the tap from the screen centre, then scales it to compare with piece positions: on
    // an 800 by 600 screen, a tap at (400, 300) gives (0, 0).
    const Vector2 p((mouse.x - float(TavroEngine::Screen::get_width()) * 0.5f) * kPointScale,
                    (mouse.y - float(TavroEngine::Screen::get_height()) * 0.5f) * kPointScale);
    if (pieces != nullptr)
        for (TavroEngine::Rigidbody2D* piece : *pieces)
        {
            if (!Object::op_Implicit(piece))
                continue;
            const Vector2 position = piece->get_position();
            // Normalizing makes the push independent of distance. For a tap at (0, 0) and a piece
            // at (3, 4), the direction is (0.6, 0.8), and a strength of 200 gives a force of (120,
            // 160).
            const Vector2 direction = Vector2(position.x - p.x, position.y - p.y).get_normalized();
            const float strength = TavroEngine::Random::Range(150.0f, 250.0f);
            piece->AddForce(Vector2(direction.x * strength, direction.y * strength));
            piece->AddTorque(TavroEngine::Random::Range(-0.2f, 0.2f), TavroEngine::ForceMode2D::Force);
        }
    if (!leaving)
        StartCoroutine(String::New(kLeaveRoutine));
}

void TitleScreen::SetCoverAlpha(float alpha)
{
    // Without a cover the fades draw nothing, but their timers still run and the scene still
    // changes.
    if (!Object::op_Implicit(cover))
        return;
    TavroEngine::Color colour = cover->GetColor();
    colour.a = alpha;
    cover->SetColor(colour);
}

pravik::Routine TitleScreen::IntroRoutine()
{
    float t = 0.0f;
    while (t < 0.5f)
    {
        co_yield nullptr;
        // Unscaled time keeps the sequence going even when game time is slowed or paused.
        t += TavroEngine::Time::get_unscaledDeltaTime();
    }
    t = 0.0f;
    while (t < 1.0f)
    {
        // The sine makes the fade quick at first and gentle at the end: halfway through, alpha is
        // already about 0.29.
        SetCoverAlpha(1.0f - std::sin(t / 1.0f * kHalfPi));
        co_yield nullptr;
        t += TavroEngine::Time::get_unscaledDeltaTime();
    }
    // The loop ends once t reaches 1, so its last step may fall short of fully clear.
    SetCoverAlpha(0.0f);
    t = 0.0f;
    while (t < 1.0f)
    {
        co_yield nullptr;
        t += TavroEngine::Time::get_unscaledDeltaTime();
    }
    if (!leaving)
        StartCoroutine(String::New(kLeaveRoutine));
}

pravik::Routine TitleScreen::LeaveRoutine()
{
    // Set before the first wait, so a tap during the fade doesn't start a second exit.
    leaving = true;
    float t = 0.0f;
    while (t < 0.6f)
    {
        co_yield nullptr;
        t += TavroEngine::Time::get_unscaledDeltaTime();
    }
    t = 0.0f;
    while (t < 0.7f)
    {
        SetCoverAlpha(std::sin(t / 0.7f * kHalfPi));
        co_yield nullptr;
        t += TavroEngine::Time::get_unscaledDeltaTime();
    }
    SetCoverAlpha(1.0f);
    if (loadRequested)
        co_return;
    loadRequested = true;
    MenuLinks::FadeToScene(String::New(kNextScene));
}

namespace
{
pravik::FieldInfo kTitleScreenFields[] = {
    PRAVIK_FIELD(TitleScreen, pieces, pravik::kFieldPublic),
    PRAVIK_FIELD(TitleScreen, cover, pravik::kFieldPublic),
    PRAVIK_FIELD(TitleScreen, introSound, pravik::kFieldPublic),
    PRAVIK_FIELD(TitleScreen, tapSound, pravik::kFieldPublic),
    PRAVIK_FIELD(TitleScreen, tapped, pravik::kFieldPrivate),
    PRAVIK_FIELD(TitleScreen, leaving, pravik::kFieldPrivate),
    PRAVIK_FIELD(TitleScreen, loadRequested, pravik::kFieldPrivate),
};
// IntroRoutine and LeaveRoutine are started by string name, unlike SetCoverAlpha, which is called
// directly and has no entry here.
pravik::MethodInfo kTitleScreenMethods[] = {
    PRAVIK_CTOR(TitleScreen, kPublicMethod),
    PRAVIK_METHOD(TitleScreen, Start, kPrivateMethod),
    PRAVIK_METHOD(TitleScreen, Update, kPrivateMethod),
    PRAVIK_METHOD(TitleScreen, IntroRoutine, kPrivateMethod),
    PRAVIK_METHOD(TitleScreen, LeaveRoutine, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(TitleScreen, {.image = kGameImage,
                                  .name = "TitleScreen",
                                  .fields = kTitleScreenFields,
                                  .methods = kTitleScreenMethods});

} // namespace game
