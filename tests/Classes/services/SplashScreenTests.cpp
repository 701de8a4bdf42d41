/*
 * Shows the splash screen for chosen device models, screen sizes and property lists, and checks
 * which image or nib it takes, which orientations it allows and how it turns. The bundle, model
 * and main screen are set before ShownSplash is made, because the window takes its size from the
 * screen and the content is picked on showing. The splash, its controller and the activity
 * indicator are single instances reached through Instance. ShownSplash therefore takes the views
 * down at the end of its scope, and being declared after the bundle it goes before the bundle is
 * restored.
 */
#include <gtest/gtest.h>

#include <string>

#include "Classes/ui/OrientationSupport.h"
#include "Classes/ui/SplashScreen.h"
#include "tests/Classes/services/ServiceBundle.h"

namespace
{
const std::string kAllOrientations = ServiceBundle::StringArray(
    "UISupportedInterfaceOrientations",
    {"UIInterfaceOrientationPortrait", "UIInterfaceOrientationPortraitUpsideDown",
     "UIInterfaceOrientationLandscapeRight", "UIInterfaceOrientationLandscapeLeft"});

// Shows the splash in a window of the main screen's size, and takes it down
// at the end.
struct ShownSplash
{
    // The main screen is read once, here; a later UIKitSetMainScreen would not resize the window.
    explicit ShownSplash() : window(UIKitRect{0, 0, UIKitMainScreen()->width, UIKitMainScreen()->height})
    {
        ShowSplashScreen(&window);
    }
    ~ShownSplash()
    {
        // The indicator sits inside the splash, so it goes first. Most tests never show one, and
        // one hides it itself, so the call must cope with none being there.
        HideActivityIndicator();
        HideSplashScreen();
    }
    // A missing view or image gives a readable text instead of a null access, so a failed
    // comparison still prints something useful.
    std::string ImagePath() const
    {
        const UIKitImageView* view = SplashScreen::Instance()->ImageView();
        return view != nullptr && view->Image() != nullptr ? view->Image()->path : std::string("<none>");
    }
    UIKitWindow window;
};
} // namespace

TEST(SplashScreenTest, LaunchImageFileNamesFollowTheFamilySizeAndScale)
{
    struct Case
    {
        bool pad;
        double width, height;
        float scale;
        const char* suffix;
        const char* name;
    };
    // The longer side names the format, so 736 x 414 and 414 x 736 both give 736h. The scale tag
    // follows the files that exist for a format, not the screen: 375 x 667 stays at @2x even at
    // scale 3, 736h at scale 4 gives @3x, and an iPad at scale 3 gives @2x.
    const Case cases[] = {
        {false, 375, 667, 3.0f, "", "LaunchImage-800-667h@2x"},
        {false, 375, 667, 2.0f, "", "LaunchImage-800-667h@2x"},
        {false, 320, 568, 2.0f, "", "LaunchImage-700-568h@2x"},
        {false, 414, 736, 3.0f, "-Portrait", "LaunchImage-800-Portrait-736h@3x"},
        {false, 736, 414, 4.0f, "-Landscape", "LaunchImage-800-Landscape-736h@3x"},
        {false, 320, 480, 1.0f, "", "LaunchImage-700"},
        {true, 768, 1024, 3.0f, "-Landscape", "LaunchImage-700-Landscape@2x~ipad"},
        {true, 768, 1024, 1.0f, "-Portrait", "LaunchImage-700-Portrait~ipad"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LaunchImageFileName(c.pad, c.width, c.height, c.scale, c.suffix), c.name) << c.name;
}

TEST(SplashScreenTest, APhoneWithoutAnAssetImageLoadsTheFormatsFile)
{
    ServiceBundle bundle(kAllOrientations);
    bundle.WritePng("LaunchImage-800-667h@2x.png", 750, 1334);
    UIKitSetMachineModelOverride("iPhone9,2");
    UIKitSetMainScreen(375, 667, 3.0f);
    ShownSplash splash;
    EXPECT_EQ(splash.ImagePath(), bundle / "LaunchImage-800-667h@2x.png");
    // A phone that is not 736 points tall holds to portrait, whatever else
    // the list declares, and does not resize with rotations.
    EXPECT_EQ(SplashScreenController::Instance()->SupportedInterfaceOrientations(), 2u | 4u);
    // No resizing bits are set, in contrast to the iPad test below, where the splash follows its
    // window.
    EXPECT_EQ(SplashScreen::Instance()->AutoresizingMask(), 0u);
    EXPECT_EQ(splash.window.RootViewController(), SplashScreenController::Instance());
    EXPECT_EQ(SplashScreen::Instance()->Superview(), &splash.window);
}

TEST(SplashScreenTest, AnAssetCatalogImageComesBeforeTheFiles)
{
    ServiceBundle bundle(kAllOrientations);
    // Both files are present, so the order of the lookup alone decides; with just one of them the
    // test would prove nothing.
    bundle.WritePng("LaunchImage~568h.png", 640, 1136);
    bundle.WritePng("LaunchImage-700-568h@2x.png", 640, 1136);
    UIKitSetMachineModelOverride("iPhone6,1");
    UIKitSetMainScreen(320, 568, 2.0f);
    ShownSplash splash;
    EXPECT_EQ(splash.ImagePath(), bundle / "LaunchImage~568h.png");
    // Layout is run by hand, as no run loop turn does it here; the image view then takes the
    // splash's width.
    SplashScreen::Instance()->LayoutSubviews();
    EXPECT_EQ(SplashScreen::Instance()->ImageView()->Bounds().width,
              SplashScreen::Instance()->Bounds().width);
}

TEST(SplashScreenTest, AnIPadInLandscapeUsesTheLandscapeImageAndRotatesWithTheDevice)
{
    ServiceBundle bundle(kAllOrientations);
    bundle.WritePng("LaunchImage-700-Landscape@2x~ipad.png", 2048, 1536);
    bundle.WritePng("LaunchImage-700-Portrait@2x~ipad.png", 1536, 2048);
    UIKitSetMachineModelOverride("iPad4,1");
    UIKitSetMainScreen(768, 1024, 2.0f);
    ShownSplash splash;
    // UIKit's flexible width is 2 and flexible height is 16, so 18 lets the splash follow the
    // window in both directions.
    EXPECT_EQ(SplashScreen::Instance()->AutoresizingMask(), 18u);
    // The sum of the four orientation bits 2, 4, 8 and 16, so nothing the list declares is taken
    // away on an iPad.
    EXPECT_EQ(SplashScreenController::Instance()->SupportedInterfaceOrientations(), 30u);
    EXPECT_EQ(splash.ImagePath(), bundle / "LaunchImage-700-Portrait@2x~ipad.png");

    // A quarter turn of the device reaches the splash through the transition.
    UIKitTransitionCoordinator coordinator;
    // The angle is a quarter turn, pi / 2. It is set before the transition begins, and the image
    // is checked after Complete, when the coordinator has run what was handed to it.
    coordinator.targetTransform = UIKitAffineTransform::Rotation(1.5707963267948966);
    SplashScreenController::Instance()->ViewWillTransitionToSize(1024, 768, &coordinator);
    coordinator.Complete();
    EXPECT_EQ(splash.ImagePath(), bundle / "LaunchImage-700-Landscape@2x~ipad.png");
    // Orientation 1 is portrait in UIKit; this calls the update directly, without a transition.
    SplashScreen::Instance()->UpdateOrientation(1);
    EXPECT_EQ(splash.ImagePath(), bundle / "LaunchImage-700-Portrait@2x~ipad.png");
}

TEST(SplashScreenTest, ALandscapeOnlyStoryboardShowsItsNibInLandscapeRight)
{
    ServiceBundle bundle("<key>UILaunchStoryboardName</key><string>LaunchScreen-iPhone</string>" +
                         ServiceBundle::StringArray("UISupportedInterfaceOrientations",
                                                    {"UIInterfaceOrientationLandscapeRight",
                                                     "UIInterfaceOrientationLandscapeLeft"}));
    // The name is the storyboard's from the property list plus .nib. Placeholder content is enough
    // for a view to be made.
    WriteTestFile(bundle / "LaunchScreen-iPhone.nib", "nib");
    UIKitSetMachineModelOverride("iPhone7,2");
    UIKitSetMainScreen(375, 667, 2.0f);
    ShownSplash splash;
    ASSERT_NE(SplashScreen::Instance()->XibView(), nullptr);
    EXPECT_EQ(SplashScreen::Instance()->ImageView(), nullptr);
    // Only landscape right is kept when the storyboard shows and the splash
    // does not rotate.
    EXPECT_EQ(SplashScreenController::Instance()->SupportedInterfaceOrientations(), 8u);
    // The window stays 375 x 667, upright, so the splash itself is turned, from portrait (1) to
    // landscape right (3). The four terms compared are the rotation part of the matrix.
    const UIKitAffineTransform expected = RotationBetweenOrientations(1, 3);
    const UIKitAffineTransform& shown = SplashScreen::Instance()->Transform();
    EXPECT_DOUBLE_EQ(shown.a, expected.a);
    EXPECT_DOUBLE_EQ(shown.b, expected.b);
    EXPECT_DOUBLE_EQ(shown.c, expected.c);
    EXPECT_DOUBLE_EQ(shown.d, expected.d);
}

TEST(SplashScreenTest, TheIndicatorFollowsItsStyleAndIsShownOnce)
{
    ServiceBundle bundle(kAllOrientations);
    UIKitSetMainScreen(320, 480, 2.0f);
    ShownSplash splash;
    ShowActivityIndicator(SplashScreen::Instance(), -1); // the key absent
    EXPECT_EQ(ActivityIndicator::Instance(), nullptr);

    ShowActivityIndicator(SplashScreen::Instance(), 2);
    ActivityIndicator* indicator = ActivityIndicator::Instance();
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->Style(), 2);
    EXPECT_TRUE(indicator->IsAnimating());
    EXPECT_EQ(indicator->ContentScaleFactor(), 2.0f);
    EXPECT_EQ(indicator->Superview(), SplashScreen::Instance());
    // The indicator is centred in the splash: half of 320 x 480 is 160, 240.
    const UIKitRect frame = indicator->Frame();
    EXPECT_DOUBLE_EQ(frame.x + frame.width / 2, 160.0);
    EXPECT_DOUBLE_EQ(frame.y + frame.height / 2, 240.0);

    // A second request while one is shown is ignored, its style included: the same object stays
    // with style 2. Only hiding clears the instance.
    ShowActivityIndicator(SplashScreen::Instance(), 0);
    EXPECT_EQ(ActivityIndicator::Instance(), indicator);
    EXPECT_EQ(indicator->Style(), 2);
    HideActivityIndicator();
    EXPECT_EQ(ActivityIndicator::Instance(), nullptr);
}
