#pragma once

#include <string>

// The application object: it launches its delegate, runs the main run loop
// and turns the system's life-cycle events into delegate calls and
// notifications (the delegate first, then the notification). Here the events
// come from the host and from tests through the functions below. Main thread
// only.
struct UIKitLaunchOptions
{
    const void* localNotification = nullptr;
    const void* remoteNotification = nullptr;
};

class UIKitApplicationDelegate
{
public:
    virtual ~UIKitApplicationDelegate() = default;
    virtual bool WillFinishLaunching(const UIKitLaunchOptions&) { return true; }
    virtual bool DidFinishLaunching(const UIKitLaunchOptions&) { return true; }
    virtual void DidBecomeActive() {}
    virtual void WillResignActive() {}
    virtual void DidEnterBackground() {}
    virtual void WillEnterForeground() {}
    virtual void WillTerminate() {}
    virtual void DidReceiveMemoryWarning() {}
};

extern const char* const kUIApplicationDidFinishLaunchingNotification;
extern const char* const kUIApplicationDidBecomeActiveNotification;
extern const char* const kUIApplicationWillResignActiveNotification;
extern const char* const kUIApplicationDidEnterBackgroundNotification;
extern const char* const kUIApplicationWillEnterForegroundNotification;
extern const char* const kUIApplicationWillTerminateNotification;

// Launches the delegate (will and did finish launching, then the first
// activation), runs the main run loop until UIKitApplicationTerminate and
// returns 0 after the delegate heard that it will terminate.
int UIKitApplicationMain(int argc, char** argv, UIKitApplicationDelegate* delegate,
                         const UIKitLaunchOptions& options = UIKitLaunchOptions());
UIKitApplicationDelegate* UIKitGetApplicationDelegate();
// For programs and tests that drive the delegate without the run loop.
void UIKitSetApplicationDelegate(UIKitApplicationDelegate* delegate);

// The system's events.
void UIKitApplicationBecomeActive();
void UIKitApplicationResignActive();
void UIKitApplicationEnterBackground();
void UIKitApplicationEnterForeground();
void UIKitApplicationMemoryWarning();
// Ends the run loop; UIKitApplicationMain then sends the termination.
void UIKitApplicationTerminate();
bool UIKitApplicationIsActive();

// Whether touches are held back (an interface transition is running).
bool UIKitIsIgnoringInteractionEvents();
void UIKitSetIgnoringInteractionEvents(bool ignoring);

// The interface orientation of the status bar (1 to 4).
void UIKitSetStatusBarOrientation(int orientation);
int UIKitGetStatusBarOrientation();
// The status bar's height in points (20 until the host or a test sets it).
void UIKitSetStatusBarHeight(double points);
double UIKitGetStatusBarHeight();

// Whether view changes animate (UIView's animations switch).
void UIKitSetAnimationsEnabled(bool enabled);
bool UIKitAreAnimationsEnabled();

// Opening a URL only records it here: nothing leaves the machine.
void UIKitOpenURL(const char* url);
const std::string& UIKitLastOpenedURL();

// The number on the application's home-screen icon; 0 shows none.
void UIKitSetApplicationIconBadgeNumber(int number);
int UIKitGetApplicationIconBadgeNumber();

// Whether the device generates orientation notifications.
void UIKitBeginGeneratingDeviceOrientationNotifications();
bool UIKitIsGeneratingDeviceOrientationNotifications();
