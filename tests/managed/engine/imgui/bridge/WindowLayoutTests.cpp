// Windows, groups and the automatic layout's scroll views and text fields of
// TavroEngine.GUI and GUILayout on the bridge's natives: a window function
// inside its own layout, groups that draw only what is not the shared empty
// content and style, and layout passes through the managed pass entries.
#include <gtest/gtest.h>

#include "managed/engine/imgui/GUI.h"
#include "managed/engine/imgui/GUILayout.h"
#include "managed/engine/imgui/GUIStateStore.h"
#include "platform/pravik/Delegate.h"
#include "platform/pravik/Pravik.h"
#include "runtime/imgui/GUIState.h"
#include "tests/managed/engine/TestHelpers.h"
#include "tests/managed/engine/imgui/bridge/GUIPassFixture.h"
#include "tests/managed/engine/imgui/bridge/RecordingKeyboard.h"
#include "tests/support/ReportCapture.h"

namespace
{
using namespace TavroEngine;
using TavroEngine::GUIContent;
using TavroEngine::GUIStyle;

int32_t g_WindowCalls = 0;

class WindowLayoutTest : public GUIPassTest
{
protected:
    void SetUp() override
    {
        GUIPassTest::SetUp();
        g_WindowCalls = 0;
        m_Style = pravik::New<GUIStyle>();
    }

    GUIStyle* m_Style = nullptr;
};

TEST_F(WindowLayoutTest, AForcedWindowLayoutGetsExactlyTheGivenSize)
{
    // What the window's own layout block holds while its function runs.
    static float s_Limits[4];
    auto* function = pravik::NewDelegate<GUI::WindowFunction>(
        [](int32_t)
        {
            ++g_WindowCalls;
            GUILayoutBlock* top = GUILayoutUtility::s_CurrentState->topLevel;
            s_Limits[0] = top->minWidth;
            s_Limits[1] = top->maxWidth;
            s_Limits[2] = top->minHeight;
            s_Limits[3] = top->maxHeight;
        });
    ReportCapture quiet; // the engine has no window list for this owner
    Begin(InputEvent::kLayout);
    GUI::CallWindowDelegate(function, 61, nullptr, 1, 200.0f, 120.0f, m_Style);
    EXPECT_EQ(g_WindowCalls, 1);
    EXPECT_EQ(s_Limits[0], 200.0f);
    EXPECT_EQ(s_Limits[1], 200.0f);
    EXPECT_EQ(s_Limits[2], 120.0f);
    EXPECT_EQ(s_Limits[3], 120.0f);
    GUILayoutBlock* forced = GUILayoutUtility::s_StoredWindows->get_Item(61)->topLevel;

    Begin(InputEvent::kLayout);
    GUI::CallWindowDelegate(function, 62, nullptr, 0, 200.0f, 120.0f, m_Style);
    EXPECT_NE(s_Limits[1], 200.0f);
    EXPECT_NE(s_Limits[3], 120.0f);

    // Outside the layout event the function runs in the layout made before.
    Begin(InputEvent::kRepaint);
    GUI::CallWindowDelegate(function, 61, nullptr, 1, 200.0f, 120.0f, m_Style);
    EXPECT_EQ(g_WindowCalls, 3);
    EXPECT_EQ(GUILayoutUtility::s_StoredWindows->get_Item(61)->topLevel, forced);

    // A function that raises leaves the exception to the engine.
    auto* faulty = pravik::NewDelegate<GUI::WindowFunction>([](int32_t) { pravik::ThrowNullReference(); });
    Begin(InputEvent::kRepaint);
    EXPECT_EQ(
        managed_tests::RaisedClass([&] { GUI::CallWindowDelegate(faulty, 61, nullptr, 0, 0, 0, m_Style); }),
        "NullReferenceException");
}

TEST_F(WindowLayoutTest, GroupsOfTheSharedEmptyContentAndStyleNeitherDrawNorTakeTheMouse)
{
    const Rect group(10.0f, 10.0f, 50.0f, 50.0f);
    Begin(InputEvent::kMouseDown, 20.0f, 20.0f);
    int before = GetGUIState().clipState.GetCount();
    size_t ids = m_Object.controlIDs.size();
    GUI::BeginGroup(group, GUIContent::get_none(), GUIStyle::get_none());
    EXPECT_EQ(GetGUIState().mouseUsed, 0);
    EXPECT_EQ(GetGUIState().clipState.GetCount(), before + 1);
    EXPECT_EQ(m_Object.controlIDs.size(), ids + 1);
    GUI::EndGroup();

    // A content of its own, equal in text, is not the shared one.
    GUI::BeginGroup(group, pravik::New<GUIContent>(System::String::New("")), GUIStyle::get_none());
    EXPECT_EQ(GetGUIState().mouseUsed, 1);
    GUI::EndGroup();
    EXPECT_EQ(GetGUIState().clipState.GetCount(), before);
}

TEST_F(WindowLayoutTest, ALayoutScrollViewHandsItsContentSizeToTheScrollView)
{
    GUIStyle* none = GUIStyle::get_none();
    Vector2 scroll(0.0f, 10000.0f);
    auto pass = [&](int32_t type)
    {
        Begin(type);
        GUIUtility::BeginGUI(0, 7001, 1);
        GUILayout::BeginArea(Rect(0.0f, 0.0f, 200.0f, 200.0f));
        scroll = GUILayout::BeginScrollView(
            scroll, false, false, none, none, none,
            GUILayout::Options::New({GUILayout::Width(100.0f), GUILayout::Height(50.0f)}));
        GUILayoutUtility::GetRect(80.0f, 300.0f, m_Style, nullptr);
        GUILayout::EndScrollView();
        GUILayout::EndArea();
        GUIUtility::EndGUI(1);
    };
    ReportCapture quiet;
    pass(InputEvent::kLayout);
    pass(InputEvent::kRepaint);
    // The content is 300 high in a view of 50: the position is only clamped
    // under the empty bar style.
    EXPECT_EQ(scroll.y, 250.0f);
    EXPECT_EQ(scroll.x, 0.0f);
}

TEST_F(WindowLayoutTest, ALayoutTextFieldReturnsWhatTheKeyboardTyped)
{
    RecordingKeyboard keyboard;
    GUI::s_TouchTextFieldId = -1;
    System::String* text = System::String::New("");
    auto pass = [&](int32_t type, float x, float y)
    {
        Begin(type, x, y);
        GUIUtility::BeginGUI(0, 7002, 1);
        GUILayout::BeginArea(Rect(0.0f, 0.0f, 200.0f, 100.0f));
        text = GUILayout::LayoutTextField(
            text, 10, false, m_Style,
            GUILayout::Options::New({GUILayout::Width(150.0f), GUILayout::Height(20.0f)}));
        GUILayout::EndArea();
        GUIUtility::EndGUI(1);
    };
    ReportCapture quiet;
    pass(InputEvent::kLayout, 0, 0);
    pass(InputEvent::kMouseDown, 5.0f, 5.0f);
    ASSERT_EQ(keyboard.opened.size(), 1u);
    keyboard.text = "hi";
    pass(InputEvent::kLayout, 0, 0);
    pass(InputEvent::kRepaint, 0, 0);
    EXPECT_EQ(text->ToUtf8(), "hi");
}

} // namespace
