/*
 * Runs a timed text screen on two tracks that share one exit. Start places the moving object,
 * launches the routine and fills the line list; after that Update redraws the text and lifts the
 * object each frame, while RunScreen fades the cover and waits. Either track may call Leave, whose
 * flag lets only the first call through. Drift and fade both advance by the frame's delta time.
 */
#include "game/screens/ScrollingTextScreen.h"

#include "game/screens/MenuLinks.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "managed/engine/core/Component.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/core/YieldDirective.h"
#include "managed/engine/imgui/Input.h"

namespace game
{

using System::String;
using TavroEngine::Object;

namespace
{
// The array is sized by kLineCount: an extra line does not compile until the constant is raised,
// and a line removed without lowering it leaves a null pointer that Start would hand to
// String::New.
const char* const kLines[ScrollingTextScreen::kLineCount] = {
    "the torches gutter in the lower halls", "a door groans somewhere below",
    "gold counted twice is still short",     "the walls remember every step",
    "something scratches at the grate",      "the deep bell rings once",
    "a lantern swings without a hand",       "old bones settle in the dark",
    "the stair goes further than it should", "cold air from a sealed room",
    "a name is carved and carved again",     "the last guard keeps his post",
    "the dungeon waits for morning",
};
} // namespace

void ScrollingTextScreen::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    startPosition = TavroEngine::Vector2(0.0f, -1.35f);
    speed = 0.15f;
    lines = pravik::New<System::Collections::Generic::List<String*>>();
}

void ScrollingTextScreen::Start()
{
    TavroEngine::Transform* moved = mover->get_transform();
    // Only x and y come from startPosition; z is read back so the object keeps its depth.
    moved->set_position(TavroEngine::Vector3(startPosition.x, startPosition.y, moved->get_position().z));
    StartCoroutine(String::New(kScreenRoutine));
    lines->Clear();
    for (const char* line : kLines)
        lines->Add(String::New(line));
}

void ScrollingTextScreen::Update()
{
    if (Object::op_Implicit(text) && lines->get_Count() > 0)
    {
        String* shown = String::New(kPrefix);
        // The three draws are independent, so one line can show twice. The count is the upper
        // bound, which Range must leave out for integers, as 13 lines have no index 13.
        for (int32_t i = 0; i < 3; ++i)
            shown = String::Concat(shown, lines->get_Item(TavroEngine::Random::Range(0, lines->get_Count())),
                                   String::New("\n"));
        text->SetText(String::Concat(shown, String::New(kSuffix)));
    }
    TavroEngine::Transform* moved = mover->get_transform();
    TavroEngine::Vector3 at = moved->get_position();
    // At the default speed the 101.3 s from start to exit (0.3 wait, 1 fade, 100 stay) lift the
    // object about 15.2 units, from y -1.35 to about 13.8.
    at.y += TavroEngine::Time::get_deltaTime() * speed;
    moved->set_position(at);
    if (TavroEngine::Input::GetMouseButtonUp(0))
        Leave();
}

pravik::Routine ScrollingTextScreen::RunScreen()
{
    co_yield pravik::New<TavroEngine::WaitForSeconds>(kFadeDelay);
    float alpha = 1.0f;
    while (alpha > 0.0f)
    {
        // Alpha loses 1 per second, so the fade lasts about a second at any frame rate. Without an
        // overlay the time still passes.
        alpha -= TavroEngine::Time::get_deltaTime();
        if (Object::op_Implicit(overlay))
            overlay->SetColor(TavroEngine::Color(1.0f, 1.0f, 1.0f, alpha));
        co_yield nullptr;
    }
    co_yield pravik::New<TavroEngine::WaitForSeconds>(kStayAfterFade);
    Leave();
}

void ScrollingTextScreen::Leave()
{
    // A released touch does not stop RunScreen, which can still arrive here later; without the
    // flag the scene change would be asked for again.
    if (left)
        return;
    left = true;
    MenuLinks::FadeToScene(String::New(kNextScene));
}

namespace
{
pravik::FieldInfo kScrollingTextFields[] = {
    PRAVIK_FIELD(ScrollingTextScreen, mover, pravik::kFieldPublic),
    PRAVIK_FIELD(ScrollingTextScreen, text, pravik::kFieldPublic),
    PRAVIK_FIELD(ScrollingTextScreen, overlay, pravik::kFieldPublic),
    PRAVIK_FIELD(ScrollingTextScreen, startPosition, pravik::kFieldPublic),
    PRAVIK_FIELD(ScrollingTextScreen, speed, pravik::kFieldPublic),
    PRAVIK_FIELD(ScrollingTextScreen, lines, pravik::kFieldPrivate),
    PRAVIK_FIELD(ScrollingTextScreen, left, pravik::kFieldPrivate),
};
pravik::MethodInfo kScrollingTextMethods[] = {
    PRAVIK_CTOR(ScrollingTextScreen, kPublicMethod),
    PRAVIK_METHOD(ScrollingTextScreen, Start, kPrivateMethod),
    PRAVIK_METHOD(ScrollingTextScreen, Update, kPrivateMethod),
    PRAVIK_METHOD(ScrollingTextScreen, RunScreen, kPrivateMethod),
    PRAVIK_METHOD(ScrollingTextScreen, Leave, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(ScrollingTextScreen, {.image = kGameImage,
                                          .name = "ScrollingTextScreen",
                                          .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                          .fields = kScrollingTextFields,
                                          .methods = kScrollingTextMethods});

} // namespace game
