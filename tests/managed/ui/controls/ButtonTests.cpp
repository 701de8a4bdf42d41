// Buttons: which clicks count, and a submit's pressed look that reverts
// after one fade of unscaled time.
#include <gtest/gtest.h>

#include <functional>

#include "managed/ui/controls/Button.h"
#include "managed/ui/graphics/UIImage.h"
#include "tests/managed/ui/controls/ControlsFixture.h"

namespace ControlsTests
{
namespace
{
using TavroEngine::Color;
using TavroEngine::ScriptAction;
using TavroEngine::EventSystems::PointerButton;
using TavroEngine::UI::Button;
using TavroEngine::UI::TransitionColors;
using TavroEngine::UI::UIImage;

// Clicks and submits a real Button and watches two results: how often onClick fires, and the
// colour on the image's canvas renderer. The listener is a free function, so its count and an
// optional follow-up action live in globals that SetUp resets for each test. Clicks need no
// frames, while the submit tests step the clock because the pressed look changes over time.
int g_Clicks = 0;
std::function<void()> g_OnClick;
void HearClick()
{
    // Counted before the action runs, so the click is on record whatever the action does to the
    // button.
    ++g_Clicks;
    if (g_OnClick)
        g_OnClick();
}

class Buttons : public ControlsFixture
{
protected:
    void SetUp() override
    {
        ControlsFixture::SetUp();
        g_Clicks = 0;
        g_OnClick = nullptr;
        GameObject* object = MakeUI("button", Vector2(160, 30));
        m_Image = object->AddComponent<UIImage>();
        m_Button = object->AddComponent<Button>();
        m_Button->get_onClick()->AddListener(pravik::NewDelegate<ScriptAction<>, &HearClick>());
    }
    void TearDown() override
    {
        // The action may hold a lambda that captured this fixture, so it is dropped before the
        // fixture goes.
        g_OnClick = nullptr;
        ControlsFixture::TearDown();
    }
    Color Shown() { return m_Image->get_canvasRenderer()->GetColor(); }

    UIImage* m_Image = nullptr;
    Button* m_Button = nullptr;
};

TEST_F(Buttons, OnlyALeftClickOnAnInteractableButtonClicks)
{
    m_Button->OnPointerClick(Pointer(PointerButton::Right));
    EXPECT_EQ(g_Clicks, 0) << "right button";
    m_Button->OnPointerClick(Pointer());
    EXPECT_EQ(g_Clicks, 1);
    m_Button->set_interactionEnabled(false);
    m_Button->OnPointerClick(Pointer());
    EXPECT_EQ(g_Clicks, 1) << "not interactable";
    // Switched back on so that the next click is refused for the disabled component alone.
    m_Button->set_interactionEnabled(true);
    m_Button->set_enabled(false);
    m_Button->OnPointerClick(Pointer());
    EXPECT_EQ(g_Clicks, 1) << "disabled";
}

TEST_F(Buttons, ASubmitShowsThePressedLookForOneFade)
{
    // Binary fractions of a second, so the fade ends on a frame exactly.
    TransitionColors colours = m_Button->get_stateColours();
    // This changes a local copy; the button sees the new duration only once the whole set is
    // assigned back.
    colours.set_fadeDuration(0.125f);
    m_Button->set_stateColours(colours);
    RunFrame(0.03125);
    m_Button->OnSubmit(Pointer());
    EXPECT_EQ(g_Clicks, 1);
    EXPECT_NE(Shown(), colours.get_pressedColor()) << "a quarter of the way";
    // The submit itself already made the first of four steps, as 4 x 0.03125 = 0.125. Three frames
    // finish the fade.
    for (int i = 0; i < 3; ++i)
        RunFrame(0.03125);
    EXPECT_EQ(Shown(), colours.get_pressedColor()) << "pressed after one fade";
    RunFrame(0.03125);
    EXPECT_NE(Shown(), colours.get_pressedColor()) << "the release starts its fade back";
    // The frame above was the first step back, so three more complete it.
    for (int i = 0; i < 3; ++i)
        RunFrame(0.03125);
    EXPECT_EQ(Shown(), colours.get_normalColor()) << "back to the state it is in";
}

TEST_F(Buttons, ASubmitWhoseClickDisablesTheButtonLeavesTheLookAlone)
{
    // Runs inside the submit, so the button is already disabled when its click returns.
    g_OnClick = [this] { m_Button->set_enabled(false); };
    const Color before = Shown();
    m_Button->OnSubmit(Pointer());
    EXPECT_EQ(g_Clicks, 1);
    // Several frames, so that a fade started by mistake would have time to show.
    for (int i = 0; i < 3; ++i)
        RunFrame();
    EXPECT_EQ(Shown(), before);
}

TEST_F(Buttons, WithoutAFadeThePressedLookRevertsAtOnce)
{
    TransitionColors colours = m_Button->get_stateColours();
    colours.set_fadeDuration(0.0f);
    m_Button->set_stateColours(colours);
    m_Button->OnSubmit(Pointer());
    // One frame is enough: with no duration, neither the pressed look nor the way back takes time.
    RunFrame();
    EXPECT_EQ(Shown(), colours.get_normalColor());
}

} // namespace
} // namespace ControlsTests
