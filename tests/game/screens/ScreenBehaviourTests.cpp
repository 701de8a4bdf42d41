// The small screen behaviours on a stepped clock: the pulsing marker's
// alpha, the flickering light's steps, the scrolling text screen's fade and
// its ways out, an encyclopedia row for a unit kind and for one not met,
// and the experience bar's marker, layers, rise and fill.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "game/board/FlickerLight.h"
#include "game/data/DataRepository.h"
#include "game/effects/PulsingMarker.h"
#include "game/screens/ExpBar.h"
#include "game/screens/MenuLinks.h"
#include "game/screens/ScrollingTextScreen.h"
#include "game/toolkit2d/animation/px2dSpriteAnimation.h"
#include "game/toolkit2d/animation/px2dSpriteAnimator.h"
#include "game/toolkit2d/sprites/px2dSprite.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/traps/Projectile.h"
#include "game/units/Unit.h"
#include "game/units/UnitAction.h"
#include "game/windows/EncyclopediaRow.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "tests/game/screens/MenuScene.h"

namespace ScreenBehaviourTests
{
namespace
{
using game::MenuLinks;
using TavroEngine::Vector3;

class ScreenBehaviours : public MenuScene
{
protected:
    // Each call builds its own two-sprite collection and starts the sprite on index 0, so tinting
    // or rescaling one sprite leaves those of other calls alone.
    game::px2dSprite* Sprite(const char* name)
    {
        return game::px2dBaseSprite::AttachSprite<game::px2dSprite>(
            Drawn(name), MakeCollection({"dot", "codex_unknown"}), 0);
    }
    game::px2dTextMesh* Text(const char* name, TavroEngine::GameObject* parent = nullptr)
    {
        // The font is built on the first call and then shared by every text of the same test. A
        // fresh fixture object per test starts again from null.
        if (m_Font == nullptr)
            m_Font = MakeFont(0.01f, 0.01f);
        return MakeText<game::px2dTextMesh>(name, parent, m_Font);
    }
    game::px2dFontData* m_Font = nullptr;
};

TEST(PulsingMarkerAlpha, RunsFromAQuarterUpToOneAndBackEvery2Point5Seconds)
{
    const struct
    {
        // The curve is 0.25 + 0.75 * sin(pi * t / 2.5). At 0.625 s the angle is pi / 4, which
        // gives about 0.78; at 1.25 s it is pi / 2, the peak of 1; at 2.5 s the sine is back at
        // zero and the alpha at 0.25.
        float seconds, alpha;
    } kCases[] = {{0.0f, 0.25f}, {0.625f, 0.25f + 0.75f * 0.70710678f}, {1.25f, 1.0f}, {2.5f, 0.25f}};
    for (const auto& c : kCases)
        EXPECT_NEAR(game::PulsingMarker::AlphaAt(c.seconds), c.alpha, 1e-5f) << c.seconds;
    // Between those points too it follows the sine curve.
    for (int step = 0; step < 250; ++step)
    {
        // 250 steps of 0.01 s cover 0 to 2.49 s, one whole pulse without touching the wrap point.
        const float seconds = step * 0.01f;
        EXPECT_NEAR(game::PulsingMarker::AlphaAt(seconds),
                    std::sin(seconds / 2.5f * 3.14159265f) * 0.75f + 0.25f, 2e-6f)
            << seconds;
    }
}

TEST_F(ScreenBehaviours, APulsingMarkerTintsItsSpriteEachFrameAndWrapsItsTime)
{
    game::px2dSprite* dot = Sprite("Marker");
    auto* marker = dot->get_gameObject()->AddComponent<game::PulsingMarker>();
    marker->sprite = dot;
    // This frame runs before pulseTime is set by hand, so whatever it adds to the time is
    // overwritten and the sums below stay exact.
    Frame();
    marker->pulseTime = 1.24f;
    // 1.24 + 0.01 lands on 1.25 s, the peak of the pulse, where the alpha must be 1. Red is
    // checked too, because the pulse may change only the alpha.
    Frame(0.01);
    EXPECT_NEAR(marker->pulseTime, 1.25f, 1e-5f);
    EXPECT_NEAR(dot->GetColor().a, 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(dot->GetColor().r, 1.0f);
    marker->pulseTime = 2.49f;
    // 2.49 + 0.02 is 2.51, and taking off the 2.5 s period leaves 0.01. The remainder is carried
    // over; a reset to zero would make each pulse slightly too long.
    Frame(0.02);
    EXPECT_NEAR(marker->pulseTime, 0.01f, 1e-5f) << "the time wraps at 2.5 s";
    EXPECT_NEAR(dot->GetColor().a, game::PulsingMarker::AlphaAt(0.01f), 1e-5f);
    marker->ResetPulse();
    EXPECT_FLOAT_EQ(marker->pulseTime, 0.0f);
    // Its position is the local (x, y); a move keeps the local z.
    marker->get_transform()->set_localPosition(Vector3(0.0f, 0.0f, -3.0f));
    marker->set_Position(1.5f, 2.0f);
    EXPECT_EQ(marker->get_transform()->get_localPosition(), Vector3(1.5f, 2.0f, -3.0f));
    EXPECT_FLOAT_EQ(marker->get_Position().y, 2.0f);
}

TEST_F(ScreenBehaviours, AFlickeringLightTakesANewSizeAndAlphaEveryTenthOfASecond)
{
    game::px2dSprite* glow = Sprite("Light");
    auto* light = glow->get_gameObject()->AddComponent<game::FlickerLight>();
    light->sprite = glow;
    // Half a step's wait also puts the later steps midway between the loop's first and last
    // frames, so rounding in the clock cannot push one in or out of the counted second.
    RunFor(0.05);
    EXPECT_FLOAT_EQ(glow->GetScale().x, 1.0f) << "the first step waits 0.1 s";
    std::set<float> sizes;
    // The bounds hold from the first frame on, since the untouched scale of 1 and alpha of 1
    // already lie inside them. The z scale must follow x as well.
    for (int i = 0; i < 100; ++i)
    {
        Frame();
        const float s = glow->GetScale().x;
        const float a = glow->GetColor().a;
        ASSERT_GE(s, 0.85f);
        ASSERT_LE(s, 1.05f);
        ASSERT_GE(a, 0.8f);
        ASSERT_LE(a, 1.0f);
        EXPECT_FLOAT_EQ(glow->GetScale().z, s);
        sizes.insert(s);
    }
    // Ten steps in the second (the unchanged first size counts once).
    EXPECT_GE(sizes.size(), 10u);
    // Ten steps plus the starting size make at most eleven distinct values. A light that picked a
    // new size every frame would go far past that; the lower bound leaves room for one value
    // fewer.
    EXPECT_LE(sizes.size(), 11u);
}

class ScrollingText : public ScreenBehaviours
{
protected:
    // The mover, the text and the cover sit on objects of their own, so the scroll can be read
    // from the mover alone. All three must be set before the first Frame, which already fills the
    // lines and moves the mover.
    game::ScrollingTextScreen* MakeScreen()
    {
        auto* screen = MakeGameObject("Screen")->AddComponent<game::ScrollingTextScreen>();
        screen->mover = MakeGameObject("Mover")->get_transform();
        screen->text = Text("Lines");
        screen->overlay = Sprite("Cover");
        return screen;
    }
};

TEST_F(ScrollingText, TheCoverFadesFrom0Point3SecondsAndTheScreenLeaves100SecondsAfter)
{
    game::ScrollingTextScreen* screen = MakeScreen();
    Frame();
    // One frame of scrolling has already been added to the start height of -1.35: 0.01 s at 0.15
    // units a second is 0.0015, so y is about -1.3485.
    const float first = screen->mover->get_transform()->get_position().y;
    EXPECT_GT(first, -1.35f);
    EXPECT_LT(first, -1.34f);
    EXPECT_EQ(screen->lines->get_Count(), game::ScrollingTextScreen::kLineCount);
    EXPECT_FALSE(Utf8(screen->text->GetText()).empty());
    // The clock now stands at about 0.26 s, just short of the fade, while the text has been
    // scrolling all along: 0.25 s more gives a rise of 0.0375.
    RunFor(0.25);
    EXPECT_FLOAT_EQ(screen->overlay->GetColor().a, 1.0f) << "not before 0.3 s";
    EXPECT_NEAR(screen->mover->get_transform()->get_position().y - first, 0.25f * 0.15f, 1e-4f);
    // At about 0.81 s the fade is half a second old and the cover about half clear. The wide
    // bounds check that it is gradual without fixing the exact frame.
    RunFor(0.55);
    const float midway = screen->overlay->GetColor().a;
    EXPECT_GT(midway, 0.35f);
    EXPECT_LT(midway, 0.65f);
    RunFor(0.6);
    // At about 1.41 s the fade is over. The comparison accepts an alpha that the last step has
    // carried slightly below zero.
    EXPECT_LE(screen->overlay->GetColor().a, 0.0f);
    // The coarse 0.1 s step keeps the long wait to about a thousand frames. At about 100.4 s
    // nothing may have been requested yet; by about 101.9 s there must be exactly one request.
    // That fits 100 s counted from the end of the fade, not from its start at 0.3 s.
    RunFor(99.0, 0.1);
    EXPECT_EQ(MenuLinks::sceneRequests, 0);
    RunFor(1.5, 0.1);
    EXPECT_EQ(MenuLinks::sceneRequests, 1);
    EXPECT_EQ(Utf8(MenuLinks::lastScene), game::ScrollingTextScreen::kNextScene);
}

TEST_F(ScrollingText, AReleaseLeavesAtOnceAndOnlyOnce)
{
    MakeScreen();
    // Half a second in, the cover is still fading, so this also shows that the way out does not
    // wait for the fade.
    RunFor(0.5);
    MouseButton(true);
    // The press gets a frame of its own, so that the release is seen as a change in the next one.
    Frame();
    EXPECT_EQ(MenuLinks::sceneRequests, 0) << "a press is not a release";
    MouseButton(false);
    Frame();
    EXPECT_EQ(MenuLinks::sceneRequests, 1);
    MouseButton(true);
    Frame();
    MouseButton(false);
    Frame();
    // After a second click, this run goes past the moment of the timed exit as well. Neither may
    // add a request to the one already made.
    RunFor(102.0, 0.1);
    EXPECT_EQ(MenuLinks::sceneRequests, 1);
}

class EncyclopediaRows : public ScreenBehaviours
{
protected:
    // The base set-up comes first because Publish works on the scene it prepares, and the records
    // are published before this fixture asks for the repository.
    void SetUp() override
    {
        ScreenBehaviours::SetUp();
        Publish(); // the game's records; the prefabs follow
        game::DataRepository::get_Instance();
    }
    // The row is wired on an inactive holder and handed back that way, so SetEntry has to work
    // before the row has ever run a frame. The picture's sprite and animator share one object,
    // which is parented by hand because Sprite takes no parent.
    game::EncyclopediaRow* MakeRow()
    {
        TavroEngine::GameObject* holder = MakeGameObject("Row");
        holder->SetActive(false);
        auto* row = holder->AddComponent<game::EncyclopediaRow>();
        game::px2dSprite* picture = Sprite("Picture");
        picture->get_transform()->set_parent(holder->get_transform());
        row->animator = picture->get_gameObject()->AddComponent<game::px2dSpriteAnimator>();
        row->nameText = Text("Name", holder);
        row->hitPointsText = Text("HitPoints", holder);
        row->descriptionText = Text("Description", holder);
        row->goldText = Text("Gold", holder);
        row->experienceText = Text("Experience", holder);
        row->attackText = Text("Attack", holder);
        row->extraText = Text("Extra", holder);
        return row;
    }
    // The order here fixes the indices used in the tests: 0 name, 1 hit points, 2 description, 3
    // gold, 4 experience, 5 attack, 6 extra.
    std::vector<std::string> Lines(game::EncyclopediaRow* row)
    {
        std::vector<std::string> lines;
        for (game::px2dTextMesh* text : {row->nameText, row->hitPointsText, row->descriptionText,
                                         row->goldText, row->experienceText, row->attackText, row->extraText})
            lines.push_back(Utf8(text->GetText()));
        return lines;
    }
    // A unit prefab of the kind under the row's path, attacking with the
    // effect kind.
    game::Unit* PublishUnit(const char* kindName, int32_t effectKind, float parameter)
    {
        TavroEngine::GameObject* prefab = MakeGameObject(kindName);
        prefab->SetActive(false);
        auto* unit = prefab->AddComponent<game::Unit>();
        unit->maxHP = 25.0f;
        unit->physicalDamage = 4.0f;
        unit->attackCount = 1;
        unit->attack1 = pravik::New<game::UnitAction>();
        unit->attack1->effectKind = effectKind;
        unit->attack1->parametersA = pravik::New<System::Collections::Generic::List<float>>();
        unit->attack1->parametersA->Add(parameter);
        unit->animator = prefab->AddComponent<game::px2dSpriteAnimator>();
        // Each prefab gets a clip library of its own, so comparing pointers tells whether a row
        // took over this unit's clips.
        unit->animator->SetLibrary(MakeGameObject("Clips")->AddComponent<game::px2dSpriteAnimation>());
        m_Resources.Add(std::string("units/") + kindName, prefab);
        return unit;
    }
};

TEST_F(EncyclopediaRows, ARowNotMetShowsThePlaceholderInEveryLineAndPlaysNothing)
{
    game::EncyclopediaRow* row = MakeRow();
    row->SetEntry(game::EntityType(game::EncyclopediaRow::kPlaceholder));
    EXPECT_EQ(Lines(row), std::vector<std::string>(7, game::EncyclopediaRow::kPlaceholderText));
    EXPECT_FALSE(row->animator->get_enabled());
    EXPECT_EQ(Utf8(row->animator->GetSprite()->GetCurrentRecord()->spriteName),
              game::EncyclopediaRow::kPlaceholderSprite);
    // Switching the row on and running a frame gives the animator its chance to start a clip; with
    // the placeholder it must stay without one.
    row->get_gameObject()->SetActive(true);
    Frame();
    EXPECT_EQ(row->animator->GetActiveClip(), nullptr);
}

TEST_F(EncyclopediaRows, AUnitKindShowsItsRecordAndItsAttackByAttackKind)
{
    game::Unit* goblin = PublishUnit("Goblin", 0, 0.0f);
    game::EncyclopediaRow* row = MakeRow();
    // Kind 0 resolves to "units/Goblin". Hit points and attack come from the prefab (25 and 4),
    // gold and experience from the published record.
    row->SetEntry(game::EntityType(0));
    std::vector<std::string> lines = Lines(row);
    EXPECT_EQ(lines[1], "25");
    EXPECT_EQ(lines[3], "5 G");    // the record's gold
    EXPECT_EQ(lines[4], "10 EXP"); // and experience
    EXPECT_EQ(lines[5], "4") << "a melee kind shows its physical power";
    EXPECT_EQ(lines[6], "");
    EXPECT_EQ(row->animator->GetLibrary(), goblin->animator->GetLibrary());

    // A ranged kind shows its projectile's damage; a projectile that is not
    // there leaves the default text.
    PublishUnit("Orc", 2, 3.0f);
    TavroEngine::GameObject* bolt = MakeGameObject("Bolt");
    bolt->SetActive(false);
    // The damage of 7 differs from the unit's physical damage of 4, so the line shows which of the
    // two was read.
    bolt->AddComponent<game::Projectile>()->damage = 7.0f;
    m_Resources.Add("projectiles/3", bolt);
    row->SetEntry(game::EntityType(1));
    EXPECT_EQ(Lines(row)[5], "7");
    // Setting the same kind again must look the projectile up afresh; a row that kept its earlier
    // text would still show 7.
    m_Resources.byPath.erase("projectiles/3");
    row->SetEntry(game::EntityType(1));
    EXPECT_EQ(Lines(row)[5], game::EncyclopediaRow::kDefaultAttackText);
}

TEST_F(EncyclopediaRows, AKindWithoutAUnitPrefabKeepsTheUnknownLook)
{
    game::EncyclopediaRow* row = MakeRow();
    row->SetEntry(game::EntityType(2)); // no "units/Bat" in the resources
    EXPECT_EQ(Lines(row), std::vector<std::string>(7, game::EncyclopediaRow::kPlaceholderText));
}

class ExpBars : public ScreenBehaviours
{
protected:
    // The holder is inactive while the parts are attached, so the bar first runs with all of them
    // in place. Tests that need frames switch it on themselves.
    game::ExpBar* MakeBar()
    {
        TavroEngine::GameObject* holder = MakeGameObject("Bar");
        holder->SetActive(false);
        auto* bar = holder->AddComponent<game::ExpBar>();
        bar->body = MakeGameObject("Body", holder)->get_transform();
        bar->marker = MakeGameObject("Marker", holder)->get_transform();
        bar->layer1 = MakeGameObject("Layer1", holder)->get_transform();
        bar->texts = pravik::Array<game::px2dTextMesh*>::New({Text("Count", holder)});
        return bar;
    }
};

TEST_F(ExpBars, TheMarkerSitsAt1Point19TimesTheProgressFromMinus1Point79)
{
    game::ExpBar* bar = MakeBar();
    const struct
    {
        // x = -1.79 + 1.19 * progress, so half a bar gives -1.79 + 0.595 = -1.195. No frame is run
        // here: SetProgress has to move the marker at once, even on an inactive bar.
        float progress, x;
    } kCases[] = {{0.0f, -1.79f}, {0.5f, -1.195f}, {1.0f, -0.6f}};
    for (const auto& c : kCases)
    {
        bar->SetProgress(c.progress);
        EXPECT_NEAR(bar->marker->get_localPosition().x, c.x, 1e-5f) << c.progress;
        EXPECT_FLOAT_EQ(bar->marker->get_localPosition().y, 0.08f);
        EXPECT_FLOAT_EQ(bar->marker->get_localPosition().z, -0.01f);
    }
}

TEST_F(ExpBars, TheFillTakesTwoSecondsAWholeBarAndCountsAlong)
{
    const struct
    {
        // The fill runs at half a bar a second: from 0.2 to 0.7 is 0.5 of a bar and takes 1 s,
        // from 0.2 to 1 is 0.8 and takes 1.6 s.
        float from, to, seconds;
    } kCases[] = {{0.2f, 0.7f, 1.0f}, {0.2f, 1.0f, 1.6f}};
    for (const auto& c : kCases)
    {
        game::ExpBar* bar = MakeBar();
        bar->get_gameObject()->SetActive(true);
        Frame();
        bar->SetTotal(200);
        bar->SetProgress(c.from);
        bar->SetTarget(c.to);
        double elapsed = 0.0;
        // The limit of 5 s ends the loop if the fill never finishes, so the test fails instead of
        // hanging.
        while (bar->IsFilling() && elapsed < 5.0)
        {
            Frame();
            elapsed += kFrame;
        }
        EXPECT_NEAR(elapsed, c.seconds, 0.015) << c.to;
        // The fill must stop on the target itself, not a frame's share past it. The count follows
        // from it: 0.7 of 200 reads "140 / 200".
        EXPECT_FLOAT_EQ(bar->progress, c.to);
        EXPECT_EQ(Utf8((*bar->texts)[0]->GetText()), "" + std::to_string(int(200 * c.to)) + " / 200");
    }
    // A target below the progress moves nothing.
    game::ExpBar* bar = MakeBar();
    bar->get_gameObject()->SetActive(true);
    Frame();
    bar->SetProgress(0.5f);
    bar->SetTarget(0.3f);
    Frame();
    EXPECT_FALSE(bar->IsFilling());
    EXPECT_FLOAT_EQ(bar->progress, 0.5f);
}

TEST_F(ExpBars, TheBarRisesIntoPlaceAndItsLayersWrapBackPastHalfTheWidth)
{
    game::ExpBar* bar = MakeBar();
    bar->body->set_localPosition(Vector3(0.0f, 1.0f, 0.0f));
    // The layer starts 0.01 short of the wrap at 2.4, so it crosses once during this test.
    bar->layer1->set_localPosition(Vector3(2.39f, 0.0f, 0.0f));
    bar->get_gameObject()->SetActive(true);
    Frame();
    // The first active frame puts the marker at its place for zero progress without any call to
    // SetProgress.
    EXPECT_FLOAT_EQ(bar->marker->get_localPosition().x, -1.79f);
    RunFor(0.5);
    const float halfway = bar->body->get_localPosition().y;
    EXPECT_GT(halfway, 1.1f) << "eased: more than half the rise in half the time";
    EXPECT_LT(halfway, 1.2f);
    // At about 1.11 s the rise from 1.0 to 1.2 is over, and the body must rest exactly on its end
    // height.
    RunFor(0.6);
    EXPECT_FLOAT_EQ(bar->body->get_localPosition().y, 1.2f);
    // 0.07 units a second: past 2.4 after about 0.14 s, then on from x - 2.4.
    const float x = bar->layer1->get_localPosition().x;
    // 1.11 s is the single frame plus the runs of 0.5 and 0.6 s: 2.39 + 0.0777 - 2.4 is about
    // 0.068. The overshoot past 2.4 is kept, so the layer does not jump when it wraps.
    EXPECT_NEAR(x, 2.39f + 0.07f * 1.11f - 2.4f, 1e-3f);
    // Texts are hidden through their alpha, which is why the colour is what gets checked.
    bar->SetTextsVisible(false);
    EXPECT_FLOAT_EQ((*bar->texts)[0]->GetColor().a, 0.0f);
    bar->SetTextsVisible(true);
    EXPECT_FLOAT_EQ((*bar->texts)[0]->GetColor().a, 1.0f);
}

} // namespace
} // namespace ScreenBehaviourTests
