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
    ViewListener everything(0x7f);
    TavroAddViewControllerListener(&layoutOnly);
    TavroAddViewControllerListener(&everything);
    for (const char* name : kViewControllerNotificationNames)
        TavroPostViewControllerNotification(name);
    EXPECT_EQ(layoutOnly.heard, (std::vector<std::string>{"kTavroViewDidLayoutSubviews"}));
    EXPECT_EQ(everything.heard.size(), 7u);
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
    EXPECT_EQ(listener.heard.size(), 2u);
}
