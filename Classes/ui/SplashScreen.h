#pragma once

#include <string>

#include "Classes/ui/TavroViewControllerBaseIos.h"
#include "platform/uikit/UIKitImage.h"

// The launch splash: between the application's start and the game's first
// frame the window shows what the system showed at launch, the launch nib or
// the launch image that fits the device family, screen size, scale and
// orientation, with an optional activity indicator in the middle.

class SplashScreen : public UIKitImageView
{
public:
    explicit SplashScreen(const UIKitRect& frame) : UIKitImageView(frame) {}
    ~SplashScreen() override;

    // Picks and shows the content for the interface orientation (1-4).
    void UpdateOrientation(int orientation);
    // The nib view, else the image view, fills the splash.
    void LayoutSubviews() override;
    void FreeSubviews();

    static SplashScreen* Instance();

    UIKitImageView* ImageView() const { return m_ImageView; }
    UIKitView* XibView() const { return m_XibView; }

private:
    UIKitImageView* m_ImageView = nullptr; // owned; made on first use
    UIKitView* m_XibView = nullptr;        // owned; the launch nib's first object
};

class SplashScreenController : public TavroViewControllerBase
{
public:
    SplashScreenController();
    const char* ClassName() const override { return "SplashScreenController"; }
    void Create(UIKitWindow* window);
    bool ShouldAutorotate() override { return true; }
    unsigned SupportedInterfaceOrientations() override;

    static SplashScreenController* Instance();
};

class ActivityIndicator : public UIKitView
{
public:
    // UIKit's styles: 0 large white, 1 white, 2 gray.
    explicit ActivityIndicator(int style);
    void Show(UIKitView* parent);
    // Centred on the parent.
    void LayoutSubviews() override;
    void StopAnimating() { m_Animating = false; }
    bool IsAnimating() const { return m_Animating; }
    int Style() const { return m_Style; }
    static ActivityIndicator* Instance();

private:
    UIKitView* m_Parent = nullptr;
    int m_Style;
    bool m_Animating = false;
};

// The application controller's calls.
void ShowSplashScreen(UIKitWindow* window);
void HideSplashScreen();
// Does nothing while an indicator is shown or for a style below 0.
void ShowActivityIndicator(UIKitView* parent, int style);
void HideActivityIndicator();

// The launch image file name the phone or pad format gives for the screen
// (points), scale and orientation suffix.
std::string LaunchImageFileName(bool pad, double width, double height, float scale,
                                const char* orientationSuffix);
