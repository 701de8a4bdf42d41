// The selection info window on the build interface's scene: a selected
// trap's live lines, the hold once the selection is gone, the slides, and
// messages with and without a counter.
#include <gtest/gtest.h>

#include "game/data/TrapInfo.h"
#include "game/hud/SelectionInfoWindow.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/toolkit2d/ui/px2dUIProgressBar.h"
#include "game/traps/Trap.h"
#include "game/units/Unit.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "tests/game/hud/BuildUiScene.h"

namespace SelectionInfoWindowTests
{
namespace
{

using System::String;

class SelectionInfoScene : public BuildUiScene
{
protected:
    void SetUp() override
    {
        BuildUiScene::SetUp();
        TavroEngine::GameObject* object = MakeGameObject("Info");
        m_Window = object->AddComponent<game::SelectionInfoWindow>();
        m_Window->titleText = Text("Title", object);
        m_Window->secondLine = Text("Second", object);
        m_Window->statLine1 = Text("Stat1", object);
        m_Window->statLine2 = Text("Stat2", object);
        m_Window->statLine3 = Text("Stat3", object);
        m_Window->bar = MakeGameObject("Bar", object)->AddComponent<game::px2dUIProgressBar>();
        // Starts hidden, so a message or a selection has to switch the panel on itself.
        object->SetActive(false);
        m_Info->name = String::New("Bolt");
        StartPending();
    }

    // Frames of unscaled time, each with the window's frame.
    void Run(double seconds)
    {
        // Rounds to the nearest count: 1.9 s makes 95 frames, and a quotient just below 95 is not
        // cut to 94.
        const int frames = int(seconds / 0.02 + 0.5);
        for (int i = 0; i < frames; ++i)
        {
            Frame(0.02);
            // Asked again in each frame, because the window switches itself off once its slide
            // away ends, and a hidden one gets no more updates.
            if (m_Window->get_gameObject()->get_activeSelf())
                m_Window->Update();
        }
    }

    float Y() { return m_Window->get_transform()->get_localPosition().y; }
    std::string Line3() { return String::ToUtf8(m_Window->statLine3->GetText()); }

    game::SelectionInfoWindow* m_Window = nullptr;
};

TEST_F(SelectionInfoScene, AMessageWithACounterShowsItsShareAndWithoutNoneAndNoDivision)
{
    m_Window->ShowMessage(String::New("Pit"), String::New("feed it"), 3, 4);
    EXPECT_EQ(Line3(), "3/4");
    EXPECT_FLOAT_EQ(m_Window->bar->get_Value(), 0.75f);
    // With both numbers 0 there is no counter: the line is blank and the bar empty. A count of 2
    // with a total of 0, below, is still written out as "2/0".
    m_Window->ShowMessage(String::New("Pit"), String::New("closed"), 0, 0);
    EXPECT_EQ(Line3(), "");
    EXPECT_FLOAT_EQ(m_Window->bar->get_Value(), 0.0f);
    m_Window->ShowMessage(String::New("Pit"), String::New("no total"), 2, 0);
    EXPECT_EQ(Line3(), "2/0");
    EXPECT_FLOAT_EQ(m_Window->bar->get_Value(), 0.0f) << "a total of 0 divides nothing";
    // A message holds 2 s, then the panel slides away.
    Run(1.9);
    EXPECT_TRUE(m_Window->get_gameObject()->get_activeSelf());
    // 2.3 s in all: the 2 s hold is over and the remaining 0.3 s is enough for the slide.
    Run(0.4);
    EXPECT_FALSE(m_Window->get_gameObject()->get_activeSelf());
}

TEST_F(SelectionInfoScene, ItSlidesInOnceAndStaysASecondAfterTheTrapIsGone)
{
    game::Trap* first = Place(1, 1);
    game::Trap* second = Place(2, 2);
    m_Window->SelectTrap(first);
    // Long enough for the slide in to finish at its resting height of 1.19; the hidden height,
    // checked at the end, is 1.7.
    Run(0.3);
    EXPECT_NEAR(Y(), 1.19f, 1e-5f);
    m_Window->SelectTrap(second);
    Frame(0.02);
    EXPECT_NEAR(Y(), 1.19f, 1e-5f) << "a second selection does not replay the slide";
    EXPECT_EQ(Line3(), "") << "a trap whose cooldown timer is 0 shows no time left";
    EXPECT_FLOAT_EQ(m_Window->bar->get_Value(), 1.0f);
    // The hold of one second starts once the trap is gone. After 0.1 + 0.8 = 0.9 s the panel is
    // still up, and after 1.3 s it has slid out.
    m_Board->RemoveOccupant(2, 2);
    Run(0.1);
    Run(0.8);
    EXPECT_TRUE(m_Window->get_gameObject()->get_activeSelf());
    Run(0.4);
    EXPECT_FALSE(m_Window->get_gameObject()->get_activeSelf());
    EXPECT_NEAR(Y(), 1.7f, 1e-5f);
}

TEST_F(SelectionInfoScene, AUnitShowsItsHealthAndStrengthLiveAndCountsDownOnceGone)
{
    TavroEngine::GameObject* object = MakeGameObject("Invader");
    // Switched off before the unit is added, so no Awake runs over the fields filled in by hand
    // below.
    object->SetActive(false);
    auto* unit = object->AddComponent<game::Unit>();
    unit->kind = 0;
    unit->maxHP = 10.0f;
    // The line cuts the fraction off, giving "7" and not "8", while the bar uses the full value:
    // 7.6 / 10 = 0.76.
    unit->hp = 7.6f;
    unit->attackCount = 1;
    unit->physicalDamage = 3.0f;
    unit->magicDamage = 5.0f;
    m_Window->SelectUnit(unit);
    EXPECT_EQ(Line3(), "7");
    EXPECT_FLOAT_EQ(m_Window->bar->get_Value(), 0.76f);
    EXPECT_NE(String::ToUtf8(m_Window->statLine1->GetText()).find('5'), std::string::npos)
        << "the larger of its two damages";
    // Changed behind the window's back, with no new SelectUnit, so only its own update can bring
    // the line to "0".
    unit->hp = -2.0f;
    Run(0.1);
    EXPECT_EQ(Line3(), "0") << "refreshed each frame, never below 0";
    // Destroyed at once, not at the frame's end, so the next update already finds the unit gone
    // and the one second hold begins.
    TavroEngine::Object::DestroyImmediate(object);
    Run(0.8);
    EXPECT_TRUE(m_Window->get_gameObject()->get_activeSelf());
    Run(0.5);
    EXPECT_FALSE(m_Window->get_gameObject()->get_activeSelf());
}

} // namespace
} // namespace SelectionInfoWindowTests
