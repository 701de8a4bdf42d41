/*
 * Holds the application's state in one file-level struct and drives the delegate through its life
 * cycle. UIKitApplicationMain launches and activates the delegate, then blocks in the main run
 * loop until UIKitApplicationTerminate stops it. The event functions can also be called without
 * that loop, and then they skip the delegate call when none is set. The remaining functions store
 * or return single settings and notify nobody.
 */
#include "platform/uikit/UIKitApplication.h"

#include "platform/uikit/UIKitNotificationCenter.h"
#include "platform/uikit/UIKitRunLoop.h"

const char* const kUIApplicationDidFinishLaunchingNotification =
    "UIApplicationDidFinishLaunchingNotification";
const char* const kUIApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
const char* const kUIApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
const char* const kUIApplicationDidEnterBackgroundNotification =
    "UIApplicationDidEnterBackgroundNotification";
const char* const kUIApplicationWillEnterForegroundNotification =
    "UIApplicationWillEnterForegroundNotification";
const char* const kUIApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";

namespace
{
struct ApplicationState
{
    UIKitApplicationDelegate* delegate = nullptr;
    bool active = false;
    bool ignoringInteraction = false;
    bool animations = true;
    bool orientationNotifications = false;
    int statusBarOrientation = 1;
    double statusBarHeight = 20.0;
    std::string openedURL;
    int iconBadgeNumber = 0;
};

ApplicationState g_State;

void Post(const char* name)
{
    // Passes the delegate registered at this moment along with the name, which is null when none
    // is set.
    UIKitNotificationCenter::Default().Post(name, g_State.delegate);
}
} // namespace

// The delegate must not be null here, as it is called without a check. The arguments are unused,
// and the results of the two launch calls do not stop the launch.
int UIKitApplicationMain(int, char**, UIKitApplicationDelegate* delegate, const UIKitLaunchOptions& options)
{
    g_State.delegate = delegate;
    delegate->WillFinishLaunching(options);
    delegate->DidFinishLaunching(options);
    Post(kUIApplicationDidFinishLaunchingNotification);
    // Comes after the launch notification, so observers hear that launching finished before the
    // first activation.
    UIKitApplicationBecomeActive();
    UIKitRunLoop::Main().Run();
    // Reached only after the run loop has returned, so the delegate hears of termination with no
    // loop running.
    delegate->WillTerminate();
    Post(kUIApplicationWillTerminateNotification);
    return 0;
}

UIKitApplicationDelegate* UIKitGetApplicationDelegate()
{
    return g_State.delegate;
}

void UIKitSetApplicationDelegate(UIKitApplicationDelegate* delegate)
{
    g_State.delegate = delegate;
}

void UIKitApplicationBecomeActive()
{
    // Set before the calls below, so the delegate and the observers already find the application
    // active.
    g_State.active = true;
    if (g_State.delegate != nullptr)
        g_State.delegate->DidBecomeActive();
    Post(kUIApplicationDidBecomeActiveNotification);
}

void UIKitApplicationResignActive()
{
    if (g_State.delegate != nullptr)
        g_State.delegate->WillResignActive();
    Post(kUIApplicationWillResignActiveNotification);
    // Cleared last, so UIKitApplicationIsActive still answers true while the delegate and the
    // observers handle the resignation.
    g_State.active = false;
}

// Leaves the active flag alone, since only becoming active and resigning change it. A host that
// wants the application inactive in the background has to call UIKitApplicationResignActive as
// well.
void UIKitApplicationEnterBackground()
{
    if (g_State.delegate != nullptr)
        g_State.delegate->DidEnterBackground();
    Post(kUIApplicationDidEnterBackgroundNotification);
}

void UIKitApplicationEnterForeground()
{
    if (g_State.delegate != nullptr)
        g_State.delegate->WillEnterForeground();
    Post(kUIApplicationWillEnterForegroundNotification);
}

// Goes to the delegate only; no notification is posted.
void UIKitApplicationMemoryWarning()
{
    if (g_State.delegate != nullptr)
        g_State.delegate->DidReceiveMemoryWarning();
}

void UIKitApplicationTerminate()
{
    // Only asks the loop to stop. The termination call and its notification follow from
    // UIKitApplicationMain.
    UIKitRunLoop::Main().Stop();
}

bool UIKitApplicationIsActive()
{
    return g_State.active;
}

bool UIKitIsIgnoringInteractionEvents()
{
    return g_State.ignoringInteraction;
}

void UIKitSetIgnoringInteractionEvents(bool ignoring)
{
    g_State.ignoringInteraction = ignoring;
}

void UIKitSetStatusBarOrientation(int orientation)
{
    g_State.statusBarOrientation = orientation;
}

int UIKitGetStatusBarOrientation()
{
    return g_State.statusBarOrientation;
}

void UIKitSetStatusBarHeight(double points)
{
    g_State.statusBarHeight = points;
}

double UIKitGetStatusBarHeight()
{
    return g_State.statusBarHeight;
}

void UIKitSetAnimationsEnabled(bool enabled)
{
    g_State.animations = enabled;
}

bool UIKitAreAnimationsEnabled()
{
    return g_State.animations;
}

void UIKitOpenURL(const char* url)
{
    // A null URL is recorded as an empty string, replacing the earlier one.
    g_State.openedURL = url != nullptr ? url : "";
}

// The reference is to the stored string itself, so its text changes with the next UIKitOpenURL;
// copy it to keep it.
const std::string& UIKitLastOpenedURL()
{
    return g_State.openedURL;
}

void UIKitSetApplicationIconBadgeNumber(int number)
{
    g_State.iconBadgeNumber = number;
}

int UIKitGetApplicationIconBadgeNumber()
{
    return g_State.iconBadgeNumber;
}

// No function here switches this off again.
void UIKitBeginGeneratingDeviceOrientationNotifications()
{
    g_State.orientationNotifications = true;
}

bool UIKitIsGeneratingDeviceOrientationNotifications()
{
    return g_State.orientationNotifications;
}
