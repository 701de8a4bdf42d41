/*
 * Keeps the shell's view controllers in step with rotation, the status bar and view events.
 * Constructing any controller registers the class names, then puts the rotation handlers into the
 * base class's method table, so that order must hold. From there a rotation runs as a pair: the
 * start sets the animation switch, tells the app controller and opens the keyboard's
 * reorientation, and the end lays out the view, tells the app controller again and closes it.
 * Status-bar answers are read from the Info.plist once and kept in two globals shared by all
 * controllers.
 */
#include "Classes/ui/TavroViewControllerBaseIos.h"

#include <string>

#include "Classes/TavroAppController.h"
#include "Classes/ui/KeyboardDelegate.h"
#include "Classes/ui/OrientationSupport.h"
#include "platform-ios/TavroEngine.h"
#include "platform/uikit/UIKitApplication.h"
#include "platform/uikit/UIKitAssert.h"
#include "platform/uikit/UIKitDeviceVersion.h"
#include "platform/uikit/UIKitInfoPlist.h"

namespace
{
// Class names of the fixed controllers by interface orientation.
const char* const kFixedControllerNames[5] = {
    nullptr,
    "TavroPortraitOnlyViewController",
    "TavroPortraitUpsideDownOnlyViewController",
    "TavroLandscapeRightOnlyViewController",
    "TavroLandscapeLeftOnlyViewController",
};

// Both caches hold -1 until first asked for, which no computed answer can be: those are 0 or 1.
int g_StatusBarHidden = -1;
int g_StatusBarStyle = -1;

// Registers parents before children, since the default and the four fixed classes name
// TavroViewControllerBase as their superclass.
void RegisterControllerClasses()
{
    static bool registered = false;
    // The flag alone is not enough: if the did-rotate selector no longer resolves on the base
    // class, the classes are registered again.
    if (registered && UIKitClassGetMethod("TavroViewControllerBase", kUIKitSelectorDidRotate) != nullptr)
        return;
    registered = true;
    UIKitRegisterClass("TavroViewControllerBase", "UIViewController");
    UIKitRegisterClass("TavroDefaultViewController", "TavroViewControllerBase");
    // Starts at 1 because entry 0 of the name table is null; orientations run from 1 to 4.
    for (int i = 1; i <= 4; ++i)
        UIKitRegisterClass(kFixedControllerNames[i], "TavroViewControllerBase");
}

// Overrides a method the class already answers to and never introduces a new selector. An
// unresolved selector is reported and left alone; otherwise an add is tried first, and a refused
// add becomes a replace, so installing the same handler twice is harmless.
void SetKnownInstanceMethod(const char* className, const char* selector, UIKitMethod method)
{
    if (UIKitClassGetMethod(className, selector) == nullptr)
    {
        UIKitAssertionFailure("m");
        return;
    }
    if (!UIKitClassAddMethod(className, selector, method))
        UIKitClassReplaceMethod(className, selector, method);
}

// First half of the two-step rotation; DidRotateHandler must follow to close the keyboard's
// reorientation and switch animations back on.
void WillRotateHandler(UIKitViewController* self, int orientation, double duration)
{
    UIKitSetAnimationsEnabled(TavroGetUseAnimatedAutorotation());
    if (TavroAppController* controller = GetAppController())
        controller->InterfaceWillChangeOrientationTo(orientation);
    KeyboardDelegate::StartReorientation();
    TavroPostViewControllerNotification("kTavroInterfaceWillChangeOrientation");
    UIKitViewController::BaseWillRotate(self, orientation, duration);
}

void DidRotateHandler(UIKitViewController* self, int fromOrientation)
{
    // The layout comes first, so the app controller is told of the change with the view already
    // laid out.
    if (self->View() != nullptr)
        self->View()->LayoutSubviews();
    if (TavroAppController* controller = GetAppController())
        controller->InterfaceDidChangeOrientationFrom(fromOrientation);
    KeyboardDelegate::FinishReorientation();
    UIKitSetAnimationsEnabled(true);
    TavroPostViewControllerNotification("kTavroInterfaceDidChangeOrientation");
    UIKitViewController::BaseDidRotate(self, fromOrientation);
}

// Covers both halves of a rotation in one call: the start runs here, the end in a completion
// queued on the coordinator. The target orientation is derived from the current one and the
// coordinator's transform.
void WillTransitionHandler(UIKitViewController* self, double width, double height,
                           UIKitTransitionCoordinator* coordinator)
{
    const int current = CurrentControllerOrientation(*self);
    UIKitAffineTransform none;
    none.a = none.d = 0.0;
    const int target =
        OrientationAfterTransform(current, coordinator != nullptr ? coordinator->targetTransform : none);
    // Tests the target's bit in the controller's mask. A controller fixed to 3 has mask 1 << 3 =
    // 8; a target of 1 gives bit 2, and 8 & 2 is 0, so the transition is dropped before any state
    // changes.
    if ((self->SupportedInterfaceOrientations() & (1u << ClampInterfaceOrientation(target))) == 0)
        return; // not even the base implementation runs
    UIKitSetAnimationsEnabled(TavroGetUseAnimatedAutorotation());
    KeyboardDelegate::StartReorientation();
    if (TavroAppController* controller = GetAppController())
        controller->InterfaceWillChangeOrientationTo(target);
    if (coordinator != nullptr)
    {
        // The orientation is captured by value because the completion must report the one being
        // left, not the one in force when it runs. The controller is captured as a plain pointer
        // and so has to outlive the completion.
        coordinator->completions.push_back(
            [self, current]
            {
                if (self->View() != nullptr)
                    self->View()->LayoutSubviews();
                if (TavroAppController* controller = GetAppController())
                    controller->InterfaceDidChangeOrientationFrom(current);
                KeyboardDelegate::FinishReorientation();
                UIKitSetAnimationsEnabled(true);
            });
    }
    UIKitViewController::BaseWillTransition(self, width, height, coordinator);
}
} // namespace

void InstallRotationHandlers(const char* className, UIKitMethod willRotate, UIKitMethod didRotate,
                             UIKitMethod willTransition)
{
    // A null transition handler falls back to the two older selectors even on 8.0 and later.
    if (UIKitSystemVersionAtLeast(8, 0) && willTransition != nullptr)
    {
        SetKnownInstanceMethod(className, kUIKitSelectorWillTransition, willTransition);
        return;
    }
    SetKnownInstanceMethod(className, kUIKitSelectorWillRotate, willRotate);
    SetKnownInstanceMethod(className, kUIKitSelectorDidRotate, didRotate);
}

void ResetStatusBarCaches()
{
    g_StatusBarHidden = -1;
    g_StatusBarStyle = -1;
}

TavroViewControllerBase::TavroViewControllerBase()
{
    RegisterControllerClasses();
    // Goes after the registration because a selector that does not resolve on the class is
    // refused. The casts drop the signatures, so each handler's parameters must match what its
    // selector is called with.
    InstallRotationHandlers("TavroViewControllerBase", reinterpret_cast<UIKitMethod>(&WillRotateHandler),
                            reinterpret_cast<UIKitMethod>(&DidRotateHandler),
                            reinterpret_cast<UIKitMethod>(&WillTransitionHandler));
}

bool TavroViewControllerBase::PrefersStatusBarHidden()
{
    if (g_StatusBarHidden < 0)
    {
        // Hidden is the starting value and stands unless the lookup writes another.
        bool hidden = true;
        UIKitInfoPlistGetBool("UIStatusBarHidden", hidden);
        g_StatusBarHidden = hidden ? 1 : 0;
    }
    return g_StatusBarHidden == 1;
}

int TavroViewControllerBase::PreferredStatusBarStyle()
{
    if (g_StatusBarStyle < 0)
    {
        std::string style;
        UIKitInfoPlistGetString("UIStatusBarStyle", style);
        // The two black styles give 1; any other text, or none, gives 0.
        g_StatusBarStyle =
            style == "UIStatusBarStyleBlackOpaque" || style == "UIStatusBarStyleBlackTranslucent" ? 1 : 0;
    }
    return g_StatusBarStyle;
}

void TavroViewControllerBase::ViewDidLayoutSubviews()
{
    UIKitViewController::ViewDidLayoutSubviews();
    TavroPostViewControllerNotification("kTavroViewDidLayoutSubviews");
}

void TavroViewControllerBase::ViewDidDisappear(bool animated)
{
    UIKitViewController::ViewDidDisappear(animated);
    TavroPostViewControllerNotification("kTavroViewDidDisappear");
}

void TavroViewControllerBase::ViewWillDisappear(bool animated)
{
    UIKitViewController::ViewWillDisappear(animated);
    TavroPostViewControllerNotification("kTavroViewWillDisappear");
}

void TavroViewControllerBase::ViewDidAppear(bool animated)
{
    UIKitViewController::ViewDidAppear(animated);
    TavroPostViewControllerNotification("kTavroViewDidAppear");
}

void TavroViewControllerBase::ViewWillAppear(bool animated)
{
    UIKitViewController::ViewWillAppear(animated);
    TavroPostViewControllerNotification("kTavroViewWillAppear");
}

// Builds the mask afresh on each call, so a change in the allowed orientations shows at the next
// query. With 1 and 3 allowed it is (1 << 1) | (1 << 3) = 2 + 8 = 10.
unsigned TavroDefaultViewController::SupportedInterfaceOrientations()
{
    if (!TavroIsAutorotating())
        UIKitAssertionFailure("TavroDefaultViewController should be used only if tavro is set to autorotate");
    unsigned mask = 0;
    for (int orientation = 1; orientation <= 4; ++orientation)
        if (TavroShouldAutorotate(orientation))
            mask |= 1u << orientation;
    return mask;
}

// The name lookup relies on m_Orientation being declared, and so initialized, before m_ClassName:
// the table is indexed with the clamped value, not the raw argument.
TavroFixedOrientationViewController::TavroFixedOrientationViewController(int orientation)
    : m_Orientation(ClampInterfaceOrientation(orientation)), m_ClassName(kFixedControllerNames[m_Orientation])
{
    SetInterfaceOrientation(m_Orientation);
}

void TavroFixedOrientationViewController::ViewWillAppear(bool animated)
{
    // The app's orientation is updated before the base class posts kTavroViewWillAppear, so
    // observers of that notification run after the update.
    if (TavroAppController* controller = GetAppController())
        controller->UpdateAppOrientation(m_Orientation);
    TavroViewControllerBase::ViewWillAppear(animated);
}
