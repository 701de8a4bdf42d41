// The small presentation behaviours: the screen-edge anchor's extra units,
// shifts and stretches; the sprite fader's fades and pulse; the floating
// notice's rise and blink.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>

#include "game/hud/ScreenEdgeAnchor.h"
#include "game/plugins/GameMath.h"
#include "game/toolkit2d/sprites/px2dSprite.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/windows/FloatingNotice.h"
#include "game/windows/SpriteFader.h"
#include "managed/engine/core/Transform.h"
#include "tests/game/tutorial/TutorialScene.h"

namespace PresentationTests
{
namespace
{
using game::HorizontalAnchor;
using game::ScreenEdgeAnchor;
using game::VerticalAnchor;
using TavroEngine::Color;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

TEST(ScreenEdgeAnchorUnits, TheExtraUnitsAreEvenAndOnTheLongerSideOnly)
{
    struct Case
    {
        int32_t width;
        int32_t height;
        float extraX;
        float extraY;
    };
    // The figures fit a base of 480 by 270 units. At 1024 by 768, 480 units across make 360 down,
    // 90 too many. At 2436 by 1125, 270 down make 584.64 across, and the extra 104.64 becomes 106,
    // the next even number. A side of 0 pixels gives no extra.
    const Case cases[] = {
        {2436, 1125, 106, 0}, {1136, 640, 0, 2},  {960, 540, 0, 0}, {1024, 768, 0, 90},
        {2048, 1536, 0, 90},  {1920, 1080, 0, 0}, {0, 640, 0, 0},   {1136, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        const Vector2 extra = ScreenEdgeAnchor::ExtraUnits(c.width, c.height);
        EXPECT_FLOAT_EQ(extra.x, c.extraX) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(extra.y, c.extraY) << c.width << "x" << c.height;
    }
}

class PresentationTest : public TutorialScene
{
protected:
    ScreenEdgeAnchor* Anchor(HorizontalAnchor h, VerticalAnchor v, Vector3 at = Vector3(1, 1, 0.5f))
    {
        TavroEngine::GameObject* holder = MakeGameObject("Anchored");
        holder->get_transform()->set_localPosition(at);
        auto* anchor = holder->AddComponent<ScreenEdgeAnchor>();
        // The sides are set after the component is added, which is early enough: the anchor places
        // itself during the first Frame, not while it is being added.
        anchor->horizontal = h;
        anchor->vertical = v;
        return anchor;
    }
    game::px2dBaseSprite* MakeSprite(const char* name)
    {
        return game::px2dBaseSprite::AttachSprite<game::px2dSprite>(MakeGameObject(name), m_Collection, 0);
    }
};

TEST_F(PresentationTest, AnchorsShiftByHalfTheExtraAndStretchOverIt)
{
    SetScreen(2436, 1125);
    // Half of the 106 extra units, towards the anchored side. The height has no extra on this
    // screen, so Top and Bottom shift nothing.
    EXPECT_EQ(ScreenEdgeAnchor::GetOffset(int32_t(HorizontalAnchor::Right), int32_t(VerticalAnchor::Top)),
              Vector2(53, 0));
    EXPECT_EQ(ScreenEdgeAnchor::GetOffset(int32_t(HorizontalAnchor::Left), int32_t(VerticalAnchor::Bottom)),
              Vector2(-53, 0));
    EXPECT_EQ(
        ScreenEdgeAnchor::GetOffset(int32_t(HorizontalAnchor::Stretch), int32_t(VerticalAnchor::Stretch)),
        Vector2(0, 0));
    ScreenEdgeAnchor* left = Anchor(HorizontalAnchor::Left, VerticalAnchor::Top);
    ScreenEdgeAnchor* right = Anchor(HorizontalAnchor::Right, VerticalAnchor::Middle);
    ScreenEdgeAnchor* wide = Anchor(HorizontalAnchor::Stretch, VerticalAnchor::Middle);
    ScreenEdgeAnchor* both = Anchor(HorizontalAnchor::Stretch, VerticalAnchor::Stretch);
    // Uneven scales, so the check below can tell multiplying the present scale from overwriting
    // it, and can see that z is left alone.
    wide->get_transform()->set_localScale(Vector3(2, 1, 3));
    Frame();
    EXPECT_FLOAT_EQ(left->offsetX, -53);
    EXPECT_FLOAT_EQ(left->offsetY, 0);
    // One unit is 0.01 in the scene, so the 53 units move the object by 0.53. Its z stays as it
    // was.
    EXPECT_EQ(left->get_transform()->get_localPosition(), Vector3(1 - 0.53f, 1, 0.5f));
    EXPECT_EQ(right->get_transform()->get_localPosition(), Vector3(1 + 0.53f, 1, 0.5f));
    // The widened screen over the base width: 586 / 480, about 1.22.
    const float f = 106.0f / 480.0f + 1.0f;
    // Stretched across only, the object grows in height by the same factor and keeps its
    // proportions. Stretched both ways, as in the next check, each axis takes its own factor, and
    // y stays 1 without extra height.
    EXPECT_EQ(wide->get_transform()->get_localScale(), Vector3(2 * f, f, 3));
    EXPECT_EQ(both->get_transform()->get_localScale(), Vector3(f, 1, 1));
    EXPECT_EQ(wide->get_transform()->get_localPosition(), Vector3(1, 1, 0.5f));

    SetScreen(1136, 640);
    // Now the extra is 2 units of height and none of width, so Right does nothing and Top moves by
    // 1 unit, or 0.01 in the scene.
    EXPECT_EQ(ScreenEdgeAnchor::GetOffset(int32_t(HorizontalAnchor::Right), int32_t(VerticalAnchor::Top)),
              Vector2(0, 1));
    ScreenEdgeAnchor* top = Anchor(HorizontalAnchor::Centre, VerticalAnchor::Top);
    ScreenEdgeAnchor* bottom = Anchor(HorizontalAnchor::Centre, VerticalAnchor::Bottom);
    ScreenEdgeAnchor* tall = Anchor(HorizontalAnchor::Stretch, VerticalAnchor::Stretch);
    Frame();
    EXPECT_EQ(top->get_transform()->get_localPosition(), Vector3(1, 1.01f, 0.5f));
    EXPECT_EQ(bottom->get_transform()->get_localPosition(), Vector3(1, 0.99f, 0.5f));
    // Each axis is measured against its own base, here 270 for the height: 2 / 270 + 1, about
    // 1.0074.
    EXPECT_EQ(tall->get_transform()->get_localScale(), Vector3(1, 2.0f / 270.0f + 1.0f, 1));

    // Once only: a second start changes nothing more... nor does a screen
    // without pixels shift anything.
    SetScreen(0, 0);
    ScreenEdgeAnchor* none = Anchor(HorizontalAnchor::Left, VerticalAnchor::Top);
    Frame();
    EXPECT_EQ(none->get_transform()->get_localPosition(), Vector3(1, 1, 0.5f));
}

TEST_F(PresentationTest, AFaderFadesInFromTransparentWhiteAndOutFromWhereItIs)
{
    auto* fader = MakeGameObject("Fader")->AddComponent<game::SpriteFader>();
    fader->sprite = MakeSprite("Faded");
    // A tint and full alpha that the fade-in has to replace, so that anything left of them would
    // show.
    fader->sprite->SetColor(Color(0.2f, 0.4f, 0.6f, 1.0f));
    fader->FadeTo(1.0f, 0.3f);
    EXPECT_TRUE(fader->fading);
    EXPECT_EQ(fader->sprite->GetColor().r, 1.0f);
    // The first step ran at once, with the last frame's 0.02 s.
    EXPECT_NEAR(fader->sprite->GetColor().a, std::sin(0.02f / 0.3f * 1.5707964f), 1e-4f);
    // Clear white and the first step's alpha, nothing of the tint it had.
    const float first = fader->fadeElapsed;
    // The alpha is from - (from - to) * sin(part of the time * half pi). Using the elapsed time
    // read back from the fader lets the whole colour be compared without a margin.
    EXPECT_EQ(fader->sprite->GetColor(),
              Color(1.0f, 1.0f, 1.0f, 0.0f - (0.0f - 1.0f) * std::sin(first / 0.3f * game::kHalfPi)));
    EXPECT_EQ(fader->fadeFrom, 0.0f);
    RunFrames(0.15);
    // sin of half the way: 0.707 of the way up.
    EXPECT_NEAR(fader->sprite->GetColor().a, std::sin((0.15f + float(kFrame)) / 0.3f * 1.5707964f), 0.02f);
    // At scale 0 too: unscaled time.
    SetTimeScale(0.0f);
    RunFrames(0.2);
    // 0.15 s and 0.2 s together pass the 0.3 s of the fade, so it has ended on its target exactly
    // and cleared its flag.
    EXPECT_FLOAT_EQ(fader->sprite->GetColor().a, 1.0f);
    EXPECT_FALSE(fader->fading);

    // A fade to anything but 1 starts from the alpha the sprite has. With a 0.02 s frame the first
    // step takes 0.8 down to about 0.55.
    fader->sprite->SetColor(Color(1, 1, 1, 0.8f));
    fader->FadeTo(0.0f, 0.1f);
    EXPECT_NEAR(fader->sprite->GetColor().a, 0.8f - 0.8f * std::sin(float(kFrame) / 0.1f * 1.5707964f),
                1e-4f);
    RunFrames(0.15);
    EXPECT_FLOAT_EQ(fader->sprite->GetColor().a, 0.0f);

    // A quick close after an open: the later fade decides.
    fader->FadeTo(1.0f, 0.3f);
    Frame();
    // Begun while the first fade is still under way. The 0.5 s that follow would finish both, so a
    // first fade left running could bring the sprite back to 1.
    fader->FadeTo(0.0f, 0.1f);
    RunFrames(0.5);
    EXPECT_FLOAT_EQ(fader->sprite->GetColor().a, 0.0f);
}

TEST_F(PresentationTest, AFadeBegunWithAStepOfNoTimeLeavesWhatItsFirstStepLeaves)
{
    // Each fade against a fader set to the same start taking the general
    // step, bit for bit: the colour written and the fade's own state.
    auto* fader = MakeGameObject("Fader")->AddComponent<game::SpriteFader>();
    fader->sprite = MakeSprite("Faded");
    auto* stepped = MakeGameObject("Stepped")->AddComponent<game::SpriteFader>();
    stepped->sprite = MakeSprite("SteppedFaded");
    // Compared as bits because a step of 0 over 0 seconds, or an infinite target times a sine of
    // 0, works out to NaN, which is not equal even to itself. Bits also tell -0 from +0.
    auto bits = [](float value) { return std::bit_cast<uint32_t>(value); };
    const Color tint(0.2f, 0.4f, 0.6f, 0.8f);
    // Target 1 takes the clear white start and the others keep the tint. The durations add the odd
    // ones: endless, zero and negative.
    for (float alpha : {1.0f, 0.0f, 0.6f, std::numeric_limits<float>::infinity()})
        for (float seconds : {0.3f, std::numeric_limits<float>::infinity(), 0.0f, -1.0f})
            for (float step : {0.0f, -0.0f})
            {
                fader->sprite->SetColor(tint);
                fader->FadeToStepped(alpha, seconds, step);

                stepped->sprite->SetColor(tint);
                // Writes by hand the state a new fade begins with, then takes the general step. A
                // change to how FadeTo begins has to be repeated here.
                Color colour = alpha == 1.0f ? Color(1.0f, 1.0f, 1.0f, 0.0f) : tint;
                stepped->fading = true;
                stepped->fadeFrom = colour.a;
                stepped->fadeTarget = alpha;
                stepped->fadeSeconds = seconds;
                stepped->fadeElapsed = 0.0f;
                stepped->fadeRunning = true;
                // Moves the fade's own state on and returns the alpha without writing it to the
                // sprite, hence the SetColor after it.
                colour.a = stepped->NextFadeAlpha(step);
                stepped->sprite->SetColor(colour);

                // The sign bit has to be asked for, since -0 and +0 compare as equal.
                const std::string name = std::to_string(alpha) + " over " + std::to_string(seconds) +
                                         (std::signbit(step) ? " -0" : " +0");
                const Color shown = fader->sprite->GetColor(), expected = stepped->sprite->GetColor();
                EXPECT_EQ(bits(shown.r), bits(expected.r)) << name;
                EXPECT_EQ(bits(shown.a), bits(expected.a)) << name;
                EXPECT_EQ(bits(fader->fadeElapsed), bits(stepped->fadeElapsed)) << name;
                EXPECT_EQ(fader->fading, stepped->fading) << name;
                EXPECT_EQ(fader->fadeRunning, stepped->fadeRunning) << name;
            }
}

TEST_F(PresentationTest, APulseSwingsAroundPointEightAndStandsStillWhileAFadeRuns)
{
    auto* fader = MakeGameObject("Fader")->AddComponent<game::SpriteFader>();
    fader->sprite = MakeSprite("Pulsing");
    fader->StartPulse();
    RunFrames(0.3);
    // The swing is 0.2 either side of 0.8, so the alpha stays between 0.6 and 1.
    const float expected = 0.8f + 0.2f * std::sin(4.0f * float(kFrame) * 19.0f);
    EXPECT_NEAR(fader->sprite->GetColor().a, expected, 0.01f);
    EXPECT_EQ(fader->sprite->GetColor().r, 1.0f);
    fader->FadeTo(0.5f, 10.0f);
    const float held = fader->sprite->GetColor().a;
    // Ends the stepping of the ten-second fade, but the pulse goes on waiting, because it goes by
    // the fading flag, which is still set.
    fader->StopFade();
    RunFrames(0.2);
    EXPECT_FLOAT_EQ(fader->sprite->GetColor().a, held) << "the pulse waits for the fade";
    // Cleared by hand so that the flag no longer holds the pulse back; from here a steady alpha
    // can only come from StopPulse. No frame runs between the two lines, so the pulse gets no
    // chance to write.
    fader->fading = false;
    fader->StopPulse();
    RunFrames(0.2);
    EXPECT_FLOAT_EQ(fader->sprite->GetColor().a, held) << "stopped";
}

TEST_F(PresentationTest, ANoticeRisesInTwoDecimalStepsBlinksOutAndRestartsFromItsPlace)
{
    TavroEngine::GameObject* holder = MakeGameObject("Notice");
    holder->get_transform()->set_localPosition(Vector3(0.5f, 1.0f, -3.0f));
    auto* notice = holder->AddComponent<game::FloatingNotice>();
    notice->label = MakeLabel("NoticeLabel", holder);
    // Run once the position and the label are in place, because it keeps the current x and y as
    // the home that Show goes back to.
    notice->Awake();
    EXPECT_EQ(notice->home, Vector2(0.5f, 1.0f));
    notice->ShowAt(System::String::New("+50"), 0.2f, 0.3f, Color(1, 0.9f, 0.1f, 1));
    EXPECT_EQ(notice->label->GetText()->ToUtf8(), "+50");
    EXPECT_EQ(notice->label->GetColor(), Color(1, 0.9f, 0.1f, 1));
    RunFrames(0.2);
    const float y = holder->get_transform()->get_localPosition().y;
    // Adding 0.005 and cutting after two decimals rounds to the nearest hundredth: 0.347 becomes
    // 0.352, then 0.35. A height already rounded comes through unchanged.
    EXPECT_FLOAT_EQ(y, std::trunc((y + 0.005f) * 100.0f) / 100.0f) << "two decimals";
    EXPECT_GT(y, 0.3f);
    // The whole rise is 0.12, so from the given 0.3 it has not yet reached 0.42 after 0.2 s.
    EXPECT_LT(y, 0.42f);
    // Shown again while rising: back to its home first.
    notice->Show();
    RunFrames(0.45);
    // The home height of 1.0 plus the full rise of 0.12. Had it gone on from the place given to
    // ShowAt, it would have ended at 0.42.
    EXPECT_EQ(holder->get_transform()->get_localPosition(), Vector3(0.5f, 1.12f, -3.0f));
    EXPECT_GE(notice->label->GetColor().a, 1.0f) << "opaque through the first ticks";
    EXPECT_TRUE(holder->get_activeSelf());
    // Fifty ticks of 0.008 s of game time, one a frame at most.
    RunFrames(1.0);
    // At one tick a frame, fifty ticks take fifty frames, 1 s at 0.02 s each, and not the 0.4 s
    // that the ticks add up to. Then the notice switches its own object off.
    EXPECT_FALSE(holder->get_activeSelf());
    // The label is left at 0.2, not at 0, so it is the inactive object that hides the notice and
    // not its alpha.
    EXPECT_FLOAT_EQ(notice->label->GetColor().a, 0.2f);
}

} // namespace
} // namespace PresentationTests
