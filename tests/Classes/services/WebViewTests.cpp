/*
 * Checks a web page laid over the game: its views enter the key window, a page or an error page
 * arrives, and the close button takes everything away. Load puts the views up at once and queues
 * the page, so a test calls Pass before it reads the document. Closing removes both views, hides
 * the status bar and sets the player running. Pause state and status bar are global, so the
 * fixture sets them before and after a test.
 */
#include <gtest/gtest.h>

#include "Classes/ui/WebViewController.h"
#include "platform/uikit/UIKitRunLoop.h"
#include "runtime/player/PlayerPause.h"
#include "tests/support/TemporaryFolder.h"

namespace
{
// A key window, the player paused as a caller of the web view leaves it, the
// status bar hidden as the game keeps it.
class WebViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The controller is never handed a window; its views go to the key window, so this one has
        // to be key before a page loads.
        m_Window.MakeKeyAndVisible();
        SetPlayerPause(PlayerPauseState::kPaused, false);
        UIKitSetStatusBarHidden(true);
    }
    void TearDown() override
    {
        // Runs what a test left queued while the window still exists, before the global state is
        // reset.
        Pass();
        SetPlayerPause(PlayerPauseState::kRunning, false);
        UIKitSetStatusBarHidden(false);
    }
    static void Pass() { UIKitRunLoop::Main().RunOnce(0.0); }
    bool Shown(const WebViewController& controller) const
    {
        return controller.WebView()->Superview() == &m_Window &&
               controller.CloseButton()->Superview() == &m_Window;
    }

    UIKitWindow m_Window{UIKitRect{0.0, 0.0, 320.0, 480.0}};
    TemporaryFolder m_Folder;
};

TEST_F(WebViewTest, APageShowsOverTheGameUntilClosed)
{
    WriteTestFile(m_Folder / "help page.html", "<html>How to place traps</html>");
    WebViewController controller;
    // Of the window's 480 points 16 stay free at the top and the page takes 432; the button starts
    // at 16 + 432 = 448, with 32 left.
    EXPECT_EQ(controller.WebView()->Frame().y, 16.0);
    EXPECT_EQ(controller.WebView()->Frame().height, 432.0);
    EXPECT_EQ(controller.CloseButton()->Frame().y, 448.0);
    EXPECT_EQ(controller.CloseButton()->Title(kUIKitControlStateNormal), "Close");
    EXPECT_TRUE(controller.WebView()->ScalesPageToFit());

    // The file name has a space and the address has %20, so the page is found only when the path
    // is decoded.
    controller.Load(("file://" + (m_Folder / "help%20page.html")).c_str());
    EXPECT_TRUE(Shown(controller));
    EXPECT_FALSE(UIKitIsStatusBarHidden());
    EXPECT_TRUE(controller.WebView()->IsLoading());
    Pass();
    EXPECT_EQ(controller.WebView()->Document(), "<html>How to place traps</html>");

    controller.CloseButton()->SendActions(kUIKitControlEventTouchUpInside);
    EXPECT_EQ(controller.WebView()->Superview(), nullptr);
    EXPECT_EQ(controller.CloseButton()->Superview(), nullptr);
    EXPECT_TRUE(UIKitIsStatusBarHidden());
    EXPECT_EQ(GetPlayerPause(), PlayerPauseState::kRunning);
}

TEST_F(WebViewTest, AnUnreachablePageShowsTheErrorPageAndCloseStillWorks)
{
    struct Case
    {
        std::string url;
        const char* description;
    };
    // The decoded %00 is a zero byte, which makes the address invalid instead of the file missing.
    // The last text has no scheme.
    const Case cases[] = {
        {"https://tavro.invalid/news", "Could not connect to the server."},
        {"file://" + (m_Folder / "missing.html"), "The requested file could not be found."},
        {"file://" + (m_Folder / "bad%00name"), "The URL is not valid."},
        {"no address at all", "The URL is not valid."},
    };
    for (const Case& c : cases)
    {
        UIKitSetStatusBarHidden(false); // visible before: closing hides it all the same
        WebViewController controller;
        controller.Load(c.url.c_str());
        Pass();
        EXPECT_EQ(controller.WebView()->Document(), WebViewErrorPage(c.description)) << c.url;
        EXPECT_NE(controller.WebView()->Document().find("color='red'>An error occurred:<br>"),
                  std::string::npos);
        controller.CloseButton()->SendActions(kUIKitControlEventTouchUpInside);
        EXPECT_FALSE(Shown(controller));
        EXPECT_TRUE(UIKitIsStatusBarHidden());
    }
}

TEST_F(WebViewTest, TheErrorPageShowsMarkupInTheDescriptionAsText)
{
    // The ampersands that escaping brings in must not be escaped again.
    EXPECT_EQ(WebViewErrorPage("<script>x('&')</script>"),
              "<html><center><font size=+5 color='red'>An error occurred:<br>"
              "&lt;script&gt;x(&#39;&amp;&#39;)&lt;/script&gt;</font></center></html>");
}

TEST_F(WebViewTest, AControllerGoneBeforeItsPageArrivesTakesTheViewsWithIt)
{
    {
        WebViewController controller;
        controller.Load("https://tavro.invalid/");
        EXPECT_TRUE(Shown(controller));
    }
    // Looked at before the pass, so it is the controller's destructor that must take the views
    // out.
    EXPECT_TRUE(m_Window.Subviews().empty());
    Pass(); // the queued load finds no view
}

} // namespace
