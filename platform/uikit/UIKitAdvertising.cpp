/*
 * Models a banner and a full-screen ad whose events are triggered by calls from outside. Both
 * follow the same path: an ad is delivered, an action begins if the delegate agrees, and the
 * action finishes. Each step updates the object's own flags before reporting the result to the
 * delegate, so a callback that queries the ad sees the new state. The delegate is optional
 * throughout.
 */
#include "platform/uikit/UIKitAdvertising.h"

namespace
{
int g_InterstitialsCreated = 0;

constexpr double kMediumRectangleWidth = 300.0;
constexpr double kMediumRectangleHeight = 250.0;
constexpr double kBannerHeight = 50.0;
constexpr double kWideBannerHeight = 66.0;
constexpr double kWideBannerFrom = 768.0;
} // namespace

UIKitADBannerView::UIKitADBannerView(int adType) : UIKitView(UIKitRect{}), m_AdType(adType)
{
    double width = 0.0, height = 0.0;
    // Sized for a 320 x 480 space at first: 320 x 50 for the standard banner, 300 x 250 for the
    // medium rectangle.
    SizeThatFits(320.0, 480.0, width, height);
    SetBounds(UIKitRect{0.0, 0.0, width, height});
}

// The available height plays no part, and the medium rectangle keeps its size even in a narrower
// space. A standard banner is 50 high at a width of 767 and 66 at 768.
void UIKitADBannerView::SizeThatFits(double width, double, double& outWidth, double& outHeight) const
{
    if (m_AdType == 1)
    {
        outWidth = kMediumRectangleWidth;
        outHeight = kMediumRectangleHeight;
        return;
    }
    outWidth = width;
    outHeight = width >= kWideBannerFrom ? kWideBannerHeight : kBannerHeight;
}

void UIKitADBannerView::DeliverAd()
{
    m_Loaded = true;
    if (m_Delegate != nullptr)
        m_Delegate->BannerViewDidLoadAd(this);
}

void UIKitADBannerView::FailToReceiveAd(const char* localizedDescription)
{
    m_Loaded = false;
    if (m_Delegate != nullptr)
        m_Delegate->BannerViewDidFailToReceiveAd(this, localizedDescription);
}

bool UIKitADBannerView::BeginAction(bool willLeaveApplication)
{
    // Needs a loaded ad and no action under way, so the delegate is not asked about a second tap
    // during an action.
    if (!m_Loaded || m_InAction)
        return false;
    // Without a delegate the action is allowed.
    const bool allowed =
        m_Delegate == nullptr || m_Delegate->BannerViewActionShouldBegin(this, willLeaveApplication);
    m_InAction = allowed;
    return allowed;
}

void UIKitADBannerView::FinishAction()
{
    // A finish without a begun action is dropped, so the delegate hears of no end that had no
    // beginning.
    if (!m_InAction)
        return;
    m_InAction = false;
    if (m_Delegate != nullptr)
        m_Delegate->BannerViewActionDidFinish(this);
}

UIKitADInterstitialAd::UIKitADInterstitialAd()
{
    // Nothing lowers this count, so it includes ads that have since been destroyed.
    ++g_InterstitialsCreated;
}

int UIKitADInterstitialAd::CreatedCount()
{
    return g_InterstitialsCreated;
}

bool UIKitADInterstitialAd::PresentFromViewController(UIKitViewController* controller)
{
    if (!m_Loaded || controller == nullptr)
        return false;
    // Only the pointer is recorded; the controller itself is not called.
    m_Presenter = controller;
    return true;
}

void UIKitADInterstitialAd::DeliverAd()
{
    m_Loaded = true;
    if (m_Delegate != nullptr)
        m_Delegate->InterstitialAdDidLoad(this);
}

void UIKitADInterstitialAd::Fail(const char* localizedDescription)
{
    m_Loaded = false;
    if (m_Delegate != nullptr)
        m_Delegate->InterstitialAdDidFail(this, localizedDescription);
}

void UIKitADInterstitialAd::Unload()
{
    m_Loaded = false;
    m_Presenter = nullptr;
    if (m_Delegate != nullptr)
        m_Delegate->InterstitialAdDidUnload(this);
}

bool UIKitADInterstitialAd::BeginAction(bool willLeaveApplication)
{
    if (!m_Loaded || m_InAction)
        return false;
    const bool allowed =
        m_Delegate == nullptr || m_Delegate->InterstitialAdActionShouldBegin(this, willLeaveApplication);
    m_InAction = allowed;
    return allowed;
}

void UIKitADInterstitialAd::FinishAction()
{
    if (!m_InAction)
        return;
    m_InAction = false;
    // Finishing an action also ends the presentation, before the delegate is told.
    m_Presenter = nullptr;
    if (m_Delegate != nullptr)
        m_Delegate->InterstitialAdActionDidFinish(this);
}
