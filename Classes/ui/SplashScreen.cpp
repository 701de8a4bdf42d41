/*
 * Covers a window with the launch nib or launch image, plus an optional spinner, until the game
 * takes over. ShowSplashScreen makes the controller, whose Create reads the settings, builds the
 * splash view, picks its content and lays it out. On a size transition the splash either picks
 * content for the new orientation or is turned back to its fixed one, depending on
 * rotatesWithDevice. File-level pointers own the one splash, controller and spinner. The spinner
 * sits inside the splash, so it has to be hidden before HideSplashScreen deletes its parent.
 */
#include "Classes/ui/SplashScreen.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Classes/ui/OrientationSupport.h"
#include "platform-ios/DeviceInfo.h"
#include "platform/uikit/DeviceFacts.h"
#include "platform/uikit/UIKitInfoPlist.h"
#include "platform/uikit/UIKitScreen.h"

namespace
{
// Computed once, by the first Create, for the rest of the run.
struct SplashSettings
{
    bool portrait = false;
    bool portraitUpsideDown = false;
    bool landscapeRight = false;
    bool landscapeLeft = false;
    // When true, the splash follows the interface orientation and its image names carry an
    // orientation suffix; when false, it is held at FixedOrientation().
    bool rotatesWithDevice = false;
    bool usesLaunchStoryboard = false;
    bool landscapeOnlyStoryboard = false;
};

SplashSettings g_SplashSettings;
SplashScreen* g_Splash = nullptr;
SplashScreenController* g_SplashController = nullptr;
ActivityIndicator* g_Indicator = nullptr;

bool IsPad()
{
    return UIKitUserInterfaceIdiom() != 0;
}

// Tests both sides, so the answer is the same whichever way round the screen reports its size.
bool ScreenHas(double points)
{
    const UIKitScreen* screen = UIKitMainScreen();
    return screen->width == points || screen->height == points;
}

const char* NibName()
{
    return IsPad() ? "LaunchScreen-iPad" : "LaunchScreen-iPhone";
}

bool OrientationDeclared(const std::vector<std::string>& declared, const char* name)
{
    return std::find(declared.begin(), declared.end(), name) != declared.end();
}

// Assigns every field, so a repeated run leaves nothing over from the last. The flags are then
// narrowed to what the splash can show: a 667-point phone that declares portrait and both
// landscapes keeps portrait alone.
void ComputeSplashSettings()
{
    SplashSettings& s = g_SplashSettings;
    std::vector<std::string> declared;
    UIKitInfoPlistGetStringArray("UISupportedInterfaceOrientations", declared);
    s.portrait = OrientationDeclared(declared, "UIInterfaceOrientationPortrait");
    s.portraitUpsideDown = OrientationDeclared(declared, "UIInterfaceOrientationPortraitUpsideDown");
    s.landscapeRight = OrientationDeclared(declared, "UIInterfaceOrientationLandscapeRight");
    s.landscapeLeft = OrientationDeclared(declared, "UIInterfaceOrientationLandscapeLeft");
    s.rotatesWithDevice = IsPad() || ScreenHas(736);
    const char* storyboard = TavroGetLaunchStoryboardName();
    // A launch storyboard counts only if its name is the nib name for this device family;
    // otherwise the splash uses launch images.
    s.usesLaunchStoryboard = storyboard != nullptr && std::string(storyboard) == NibName();
    s.landscapeOnlyStoryboard = s.usesLaunchStoryboard && !s.portrait && !s.portraitUpsideDown;
    if (!s.rotatesWithDevice)
    {
        if (s.portrait || s.portraitUpsideDown)
            s.landscapeRight = s.landscapeLeft = false;
        // landscapeRight is still set here only if no portrait was declared. Dropping the left
        // side leaves orientation 3, the one FixedOrientation returns for this case.
        if (s.landscapeRight && s.usesLaunchStoryboard)
            s.landscapeLeft = false;
    }
}

int FixedOrientation()
{
    return g_SplashSettings.landscapeOnlyStoryboard ? 3 : 1;
}

// Gives the part of the file name for the orientation, limited to declared ones: orientation 3 in
// a portrait-only app yields "-Portrait". With nothing declared the last line yields "-Landscape".
const char* OrientationSuffix(int orientation)
{
    const SplashSettings& s = g_SplashSettings;
    if (!s.rotatesWithDevice)
        return "";
    const bool portrait = s.portrait || s.portraitUpsideDown;
    const bool landscape = s.landscapeRight || s.landscapeLeft;
    if ((orientation == 1 || orientation == 2) && portrait)
        return "-Portrait";
    if ((orientation == 3 || orientation == 4) && landscape)
        return "-Landscape";
    return portrait ? "-Portrait" : "-Landscape";
}

// The pad test comes first, so the screen-size names apply to phones only. A phone that matches
// none of the sizes keeps the plain name.
std::shared_ptr<UIKitImage> LaunchImageByAssetName()
{
    const char* name = "LaunchImage";
    if (IsPad())
        name = "LaunchImage~iPad";
    else if (ScreenHas(568))
        name = "LaunchImage~568h";
    else if (ScreenHas(667))
        name = "LaunchImage~667h";
    else if (ScreenHas(736))
        name = "LaunchImage~736h";
    return UIKitImageNamed(name);
}

// Runs when the window is about to change size. A splash that rotates picks its content for the
// target orientation at once; a fixed one waits for the completion, when the controller's new
// orientation can be read.
void SplashWillTransition(UIKitViewController* self, double width, double height,
                          UIKitTransitionCoordinator* coordinator)
{
    const int orientation = ClampInterfaceOrientation(self->InterfaceOrientation());
    // Without a coordinator the zero matrix reads as an angle of 0, so the target stays the
    // current orientation.
    const UIKitAffineTransform transform =
        coordinator != nullptr ? coordinator->targetTransform : UIKitAffineTransform{0, 0, 0, 0, 0, 0};
    const int target = OrientationAfterTransform(orientation, transform);
    if (g_SplashSettings.rotatesWithDevice && g_Splash != nullptr)
        g_Splash->UpdateOrientation(target);
    if (coordinator != nullptr)
        coordinator->completions.push_back(
            [self]
            {
                // g_Splash is looked up again here because HideSplashScreen may have run since the
                // transition began.
                if (!g_SplashSettings.rotatesWithDevice && g_Splash != nullptr)
                    ApplyOrientationToView(*self, *g_Splash, FixedOrientation());
            });
    UIKitViewController::BaseWillTransition(self, width, height, coordinator);
}

void SplashWillRotate(UIKitViewController* self, int orientation, double duration)
{
    UIKitViewController::BaseWillRotate(self, orientation, duration);
}

void SplashDidRotate(UIKitViewController* self, int from)
{
    UIKitViewController::BaseDidRotate(self, from);
}
} // namespace

// A 375x667 phone at scale 2 with no suffix gives "LaunchImage-800-667h@2x"; a pad at scale 2 with
// "-Portrait" gives "LaunchImage-700-Portrait@2x~ipad". On phones the suffix stands before the
// size part.
std::string LaunchImageFileName(bool pad, double width, double height, float scale,
                                const char* orientationSuffix)
{
    char name[128];
    if (pad)
    {
        const float capped = std::min(scale, 2.0f);
        std::snprintf(name, sizeof(name), "LaunchImage%s%s%s~ipad", "-700", orientationSuffix,
                      capped > 1.0f ? "@2x" : "");
        return name;
    }
    const float capped = std::min(scale, 3.0f);
    const char* scalePart = capped > 2.0f ? "@3x" : capped > 1.0f ? "@2x" : "";
    const char* version = "-700";
    const char* size = "";
    auto has = [&](double points) { return width == points || height == points; };
    if (has(568))
        size = "-568h";
    else if (has(667))
    {
        version = "-800";
        size = "-667h";
        // The 667-point image is named at @2x even if the screen reports a scale of 3.
        if (scale > 2.0f)
            scalePart = "@2x";
    }
    else if (has(736))
    {
        version = "-800";
        size = "-736h";
    }
    std::snprintf(name, sizeof(name), "LaunchImage%s%s%s%s", version, orientationSuffix, size, scalePart);
    return name;
}

SplashScreen::~SplashScreen()
{
    FreeSubviews();
}

SplashScreen* SplashScreen::Instance()
{
    return g_Splash;
}

// Can be called repeatedly: the nib is loaded once and kept, while the image is looked up anew for
// each orientation. The asset name is tried first, and the composed file name only if that finds
// nothing.
void SplashScreen::UpdateOrientation(int orientation)
{
    const char* suffix = OrientationSuffix(orientation);
    const std::string nib = NibName();
    if (!UIKitBundlePathForResource(nib, "nib").empty() && g_SplashSettings.usesLaunchStoryboard)
    {
        // A nib that failed to load leaves the pointer null, so the next call tries again. In the
        // nib case the orientation plays no part.
        if (m_XibView == nullptr)
        {
            m_XibView = UIKitLoadNibFirstObject(nib);
            if (m_XibView != nullptr)
                AddSubview(m_XibView);
        }
        return;
    }
    std::shared_ptr<UIKitImage> image = LaunchImageByAssetName();
    if (image == nullptr)
    {
        const UIKitScreen* screen = UIKitMainScreen();
        const std::string file =
            LaunchImageFileName(IsPad(), screen->width, screen->height, screen->scale, suffix);
        const std::string path = UIKitBundlePathForResource(file, "png");
        if (!path.empty())
            image = UIKitImageWithContentsOfFile(path);
    }
    if (m_ImageView == nullptr)
    {
        m_ImageView = new UIKitImageView(image);
        AddSubview(m_ImageView);
    }
    else
        m_ImageView->SetImage(image);
}

void SplashScreen::LayoutSubviews()
{
    UIKitView* content = m_XibView != nullptr ? m_XibView : m_ImageView;
    if (content != nullptr)
        content->SetFrame(Bounds());
}

// Resetting the pointers makes a second call harmless. That happens on each hide: HideSplashScreen
// calls this, then the destructor does so again.
void SplashScreen::FreeSubviews()
{
    delete m_ImageView; // a view leaves its superview as it ends
    m_ImageView = nullptr;
    delete m_XibView;
    m_XibView = nullptr;
}

// The class is registered before its handlers are installed under the same name, which is also the
// one ClassName() returns.
SplashScreenController::SplashScreenController()
{
    UIKitRegisterClass("SplashScreenController", "TavroViewControllerBase");
    InstallRotationHandlers("SplashScreenController", reinterpret_cast<UIKitMethod>(&SplashWillRotate),
                            reinterpret_cast<UIKitMethod>(&SplashDidRotate),
                            reinterpret_cast<UIKitMethod>(&SplashWillTransition));
}

SplashScreenController* SplashScreenController::Instance()
{
    return g_SplashController;
}

// The settings must come first, as the mask, the image suffix and the fixed orientation are read
// from them. An earlier splash is deleted before its replacement is made.
void SplashScreenController::Create(UIKitWindow* window)
{
    ComputeSplashSettings();
    const UIKitScreen* screen = UIKitMainScreen();
    delete g_Splash;
    g_Splash = new SplashScreen(UIKitRect{0, 0, screen->width, screen->height});
    g_Splash->SetContentScaleFactor(screen->scale);
    if (g_SplashSettings.rotatesWithDevice)
        g_Splash->SetAutoresizingMask(18); // flexible width and height
    SetView(g_Splash);
    SetWantsFullScreenLayout(true);
    if (window != nullptr)
    {
        window->AddSubview(g_Splash);
        window->SetRootViewController(this);
        window->BringSubviewToFront(g_Splash);
    }
    const int orientation = ClampInterfaceOrientation(InterfaceOrientation());
    g_Splash->UpdateOrientation(orientation);
    // A rotating splash is given the controller's own orientation, which means no turn at all. A
    // landscape-only storyboard on a 375x667 screen with the controller at 1 is turned by +90
    // degrees and gets bounds of 667x375.
    ApplyOrientationToView(*this, *g_Splash,
                           g_SplashSettings.rotatesWithDevice ? orientation : FixedOrientation());
    // Comes last because the content must exist and the bounds must be final before the content is
    // stretched over them.
    g_Splash->LayoutSubviews();
}

// Each orientation n contributes bit 1 << n, so portrait and landscape right together give 2 + 8 =
// 10.
unsigned SplashScreenController::SupportedInterfaceOrientations()
{
    const SplashSettings& s = g_SplashSettings;
    return (s.portrait ? 2u : 0u) | (s.portraitUpsideDown ? 4u : 0u) | (s.landscapeRight ? 8u : 0u) |
           (s.landscapeLeft ? 16u : 0u);
}

ActivityIndicator::ActivityIndicator(int style) : UIKitView(UIKitRect{}), m_Style(style)
{
    // UIKit's sizes: the large style is 37 points, the others 20.
    const double side = style == 0 ? 37.0 : 20.0;
    SetFrame(UIKitRect{0, 0, side, side});
}

ActivityIndicator* ActivityIndicator::Instance()
{
    return g_Indicator;
}

// The parent is remembered for centring but not owned. A null parent leaves the indicator
// unattached and LayoutSubviews without effect.
void ActivityIndicator::Show(UIKitView* parent)
{
    m_Parent = parent;
    if (parent != nullptr)
        parent->AddSubview(this);
    m_Animating = true;
    LayoutSubviews();
}

void ActivityIndicator::LayoutSubviews()
{
    if (m_Parent == nullptr)
        return;
    // In a 320x568 parent the 37-point indicator lands at 160 - 18.5 = 141.5 across and 284 - 18.5
    // = 265.5 down.
    const double cx = m_Parent->Bounds().width / 2, cy = m_Parent->Bounds().height / 2;
    SetFrame(UIKitRect{cx - Bounds().width / 2, cy - Bounds().height / 2, Bounds().width, Bounds().height});
}

void ShowSplashScreen(UIKitWindow* window)
{
    delete g_SplashController;
    g_SplashController = new SplashScreenController;
    g_SplashController->Create(window);
}

void HideSplashScreen()
{
    if (g_Splash != nullptr)
    {
        g_Splash->RemoveFromSuperview();
        g_Splash->FreeSubviews();
    }
    // The controller must let go of the view before it is deleted, or it would be left with a
    // dangling pointer. The comparison spares a view that is not the splash.
    if (g_SplashController != nullptr && g_SplashController->View() == g_Splash)
        g_SplashController->SetView(nullptr);
    delete g_Splash;
    g_Splash = nullptr;
    delete g_SplashController;
    g_SplashController = nullptr;
}

void ShowActivityIndicator(UIKitView* parent, int style)
{
    if (g_Indicator != nullptr || style < 0)
        return;
    g_Indicator = new ActivityIndicator(style);
    g_Indicator->SetContentScaleFactor(UIKitMainScreen()->scale);
    g_Indicator->Show(parent);
}

void HideActivityIndicator()
{
    if (g_Indicator == nullptr)
        return;
    g_Indicator->StopAnimating();
    g_Indicator->RemoveFromSuperview();
    delete g_Indicator;
    g_Indicator = nullptr;
}
