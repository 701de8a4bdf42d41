/*
 * Drives the shell's listener registries with recording listeners and compares what each has
 * heard. A recorder returns a bit mask from RespondsTo and appends the names it receives to its
 * heard list, so filtering, order and repeats all show there. Two tests add listeners, send
 * notifications, remove the listeners and check that the removal took effect. The last sends hooks
 * through an array delegate to two delegates that differ in calling the base display hook.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/TavroAppController.h"
#include "platform/uikit/UIKitApplication.h"
#include "platform/uikit/UIKitNotificationCenter.h"

// The registries through which native plug-ins hear the view controllers and
// the application's life cycle.
namespace
{
class ViewListener : public TavroViewControllerListener
{
public:
    explicit ViewListener(unsigned responds) : m_Responds(responds) {}
    unsigned RespondsTo() const override { return m_Responds; }
    void OnViewControllerNotification(const char* name) override { heard.push_back(name); }
    std::vector<std::string> heard;

private:
    unsigned m_Responds;
};

class LifeListener : public LifeCycleListener
{
public:
    unsigned RespondsTo() const override { return 0x3f; }
    void OnLifeCycleNotification(const char* name) override { heard.push_back(name); }
    std::vector<std::string> heard;
};
} // namespace

TEST(ShellRegistries, AListenerHearsOnlyWhatItAnswersAndLeavesEveryNameOnRemoval)
{
    ViewListener layoutOnly(1u << 0);
    // Bits 0 to 6 are set, one for each of the seven names posted below; the listener above
    // answers bit 0 alone and so hears one.
    ViewListener everything(0x7f);
    TavroAddViewControllerListener(&layoutOnly);
    TavroAddViewControllerListener(&everything);
    for (const char* name : kViewControllerNotificationNames)
        TavroPostViewControllerNotification(name);
    EXPECT_EQ(layoutOnly.heard, (std::vector<std::string>{"kTavroViewDidLayoutSubviews"}));
    EXPECT_EQ(everything.heard.size(), 7u);
    // Both listeners are locals handed over by address, so they must be out of the registry before
    // the test returns.
    TavroRemoveViewControllerListener(&everything);
    TavroRemoveViewControllerListener(&layoutOnly);
    for (const char* name : kViewControllerNotificationNames)
        EXPECT_EQ(UIKitNotificationCenter::Default().ObserverCount(name), 0u) << name;
}

TEST(ShellRegistries, LifeCycleListenersHearTheApplicationsNotifications)
{
    LifeListener listener;
    TavroAddLifeCycleListener(&listener);
    UIKitApplicationEnterBackground();
    UIKitApplicationEnterForeground();
    EXPECT_EQ(listener.heard, (std::vector<std::string>{kUIApplicationDidEnterBackgroundNotification,
                                                        kUIApplicationWillEnterForegroundNotification}));
    TavroRemoveLifeCycleListener(&listener);
    UIKitApplicationEnterBackground();
    // Still the two names from before: a listener left registered would have made it three.
    EXPECT_EQ(listener.heard.size(), 2u);
}

namespace
{
// A plug-in's delegate noting what reaches it; one that overrides the display
// hook without the base behaviour hears the life cycle only through the array.
struct NotingDelegate : RenderPluginDelegate
{
    explicit NotingDelegate(bool listensItself) : listensItself(listensItself) {}
    void MainDisplayInited(TavroDisplaySurfaceBase* surface) override
    {
        if (listensItself)
            RenderPluginDelegate::MainDisplayInited(surface);
        // A null surface is noted in different words, so a pointer lost on the way through the
        // array fails the list comparison.
        heard.push_back(surface != nullptr ? "inited" : "inited without surface");
    }
    void OnFrameResolved() override { heard.push_back("resolved"); }
    unsigned RespondsTo() const override { return 1u << 1; } // did become active
    void OnLifeCycleNotification(const char* name) override { heard.push_back(name); }
    bool listensItself;
    std::vector<std::string> heard;
};

TEST(ShellRegistries, TheArrayDelegatePassesEveryHookOnAndTheLifeCycleOnce)
{
    NotingDelegate self(true), through(false);
    RenderPluginArrayDelegate array;
    array.delegateArray = {&self, &through};
    TavroDisplaySurfaceBase surface;
    array.MainDisplayInited(&surface);
    EXPECT_EQ(array.MainDisplaySurface(), &surface);
    EXPECT_EQ(self.MainDisplaySurface(), &surface);
    array.OnFrameResolved();
    UIKitNotificationCenter::Default().Post(kUIApplicationDidBecomeActiveNotification, nullptr);
    // The delegates' masks hold bit 1 alone, so this second post must leave no trace in either
    // list.
    UIKitNotificationCenter::Default().Post(kUIApplicationWillResignActiveNotification, nullptr);
    // One list fits both delegates, though the life cycle reaches them by different ways. If the
    // array also forwarded to the one that registered itself, the active notification would stand
    // there twice, giving four entries instead of three.
    const std::vector<std::string> expected = {"inited", "resolved",
                                               kUIApplicationDidBecomeActiveNotification};
    EXPECT_EQ(self.heard, expected);
    EXPECT_EQ(through.heard, expected);
}
} // namespace
