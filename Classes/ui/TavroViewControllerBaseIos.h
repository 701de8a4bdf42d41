#pragma once

#include "platform/uikit/UIKitView.h"

// The shell's view controllers: every controller posts its layout and
// appearance events for plug-ins and carries the rotation handlers that are
// installed into the base class at run time; the default one autorotates
// within what the game allows, the four others hold one orientation each.
class TavroViewControllerBase : public UIKitViewController
{
public:
    TavroViewControllerBase();
    const char* ClassName() const override { return "TavroViewControllerBase"; }

    bool ShouldAutorotate() override { return true; }
    bool PrefersStatusBarHidden() override;
    int PreferredStatusBarStyle() override;
    void ViewDidLayoutSubviews() override;
    void ViewDidDisappear(bool animated) override;
    void ViewWillDisappear(bool animated) override;
    void ViewDidAppear(bool animated) override;
    void ViewWillAppear(bool animated) override;
};

class TavroDefaultViewController : public TavroViewControllerBase
{
public:
    const char* ClassName() const override { return "TavroDefaultViewController"; }
    unsigned SupportedInterfaceOrientations() override;
};

// A controller fixed to one interface orientation (1 to 4).
class TavroFixedOrientationViewController : public TavroViewControllerBase
{
public:
    explicit TavroFixedOrientationViewController(int orientation);
    const char* ClassName() const override { return m_ClassName; }
    unsigned SupportedInterfaceOrientations() override { return 1u << m_Orientation; }
    void ViewWillAppear(bool animated) override;
    int Orientation() const { return m_Orientation; }

private:
    int m_Orientation;
    const char* m_ClassName;
};

// Installs the rotation handlers into a class through the class-method table:
// on 8.0 and later only the transition handler, else the two rotation ones.
// Each selector must already resolve on the class.
void InstallRotationHandlers(const char* className, UIKitMethod willRotate, UIKitMethod didRotate,
                             UIKitMethod willTransition);
// Forgets the status-bar answers computed once per process (tests).
void ResetStatusBarCaches();
