/*
 * Places an ad banner inside a parent view and runs a full-screen ad, forwarding the ad views'
 * delegate callbacks to the engine. Banner changes store their state first and then run
 * LayoutBannerImpl, which computes a centre point and derives the frame from it. The interstitial
 * side holds at most one ad object, replaced through UnloadAD and LoadAD. It listens for view
 * controller notifications from Show until the game's view is about to appear again.
 */
#include "Classes/tavro/AdvertisingViews.h"

#include <cstdio>
#include <cstring>

#include "platform-ios/DeferredEvents.h"
#include "platform-ios/TavroEngine.h"
#include "platform-ios/TouchInput.h"
#include "platform/uikit/UIKitRunLoop.h"
#include "platform/uikit/UIKitScreen.h"

namespace
{
constexpr unsigned kFlexibleWidthAndHeight = 18;
constexpr int kMediumRectangle = 1;

// The index constants below serve twice: as positions in the name table here and as bit numbers in
// RespondsTo. They must therefore follow the order of kViewControllerNotificationNames.
bool Is(const char* name, int index)
{
    return std::strcmp(name, kViewControllerNotificationNames[index]) == 0;
}

constexpr int kViewDidDisappear = 1;
constexpr int kViewWillAppear = 4;
constexpr int kInterfaceWillChangeOrientation = 5;
constexpr int kInterfaceDidChangeOrientation = 6;

// A position part: 0 start, 1 end, 2 centre, 3 the manual coordinate.
float Place(int part, double parentExtent, double bannerExtent, double manual)
{
    // The result is the banner's centre along one axis, not its edge. For a parent extent of 320
    // and a banner of 300, start gives 150, end gives 170 and centre gives 160.
    switch (part)
    {
    case 0:
        return float(bannerExtent / 2.0);
    case 1:
        return float(parentExtent - bannerExtent / 2.0);
    case 2:
        return float(parentExtent / 2.0);
    default:
        return float(manual);
    }
}
} // namespace

TavroADBanner::TavroADBanner(UIKitView* parent, int layout, int adType)
    : m_View(new UIKitADBannerView(adType)), m_BannerLayout(layout)
{
    TavroAddViewControllerListener(this);
    if (const UIKitScreen* screen = UIKitMainScreen())
        m_View->SetContentScaleFactor(screen->scale);
    // The bounds are set before the first layout because LayoutXImpl and LayoutYImpl read the
    // view's own size.
    m_View->SetBounds(parent->Bounds());
    m_View->SetAutoresizingMask(kFlexibleWidthAndHeight);
    m_View->SetDelegate(this);
    // LayoutBannerImpl returns at once for a view without a superview, so the view is added first.
    // As m_ShowingBanner is still false, that first layout puts the banner below the parent's
    // bottom edge.
    parent->AddSubview(m_View);
    LayoutBannerImpl();
    TavroRegisterOverlayView(m_View, 1);
}

TavroADBanner::~TavroADBanner()
{
    // Listener, overlay entry and delegate are all detached here, synchronously, since each could
    // otherwise reach a destroyed wrapper.
    TavroRemoveViewControllerListener(this);
    TavroUnregisterOverlayView(m_View);
    m_View->SetDelegate(nullptr);
    // The view leaves its parent on the main thread's next pass, as the
    // parent may be laying out at this moment.
    UIKitADBannerView* view = m_View;
    // The closure captures the view pointer and not this: by the time it runs the wrapper is gone,
    // and the closure alone owns the view.
    UIKitRunLoop::Main().DispatchAsync(
        [view]
        {
            view->RemoveFromSuperview();
            delete view;
        });
}

void TavroADBanner::LayoutBanner(int layout)
{
    m_BannerLayout = layout;
    LayoutBannerImpl();
}

void TavroADBanner::PositionForUserLayout(double x, double y)
{
    m_UserLayoutCenter[0] = x;
    m_UserLayoutCenter[1] = y;
    LayoutBannerImpl();
}

void TavroADBanner::ShowBanner(bool show)
{
    // The view is unhidden for both values of show. Hiding is done by position: with
    // m_ShowingBanner false, LayoutYImpl moves the banner out of the parent. The hidden flag
    // belongs to the rotation handling.
    m_View->SetHidden(false);
    m_ShowingBanner = show;
    LayoutBannerImpl();
}

void TavroADBanner::LayoutBannerImpl()
{
    UIKitView* parent = m_View->Superview();
    if (parent == nullptr)
        return;
    const float x = LayoutXImpl(parent);
    const float y = LayoutYImpl(parent);
    double width = 0.0, height = 0.0;
    // The fitted size becomes a frame around the centre: centre (160, 25) with size 320 x 50 gives
    // the origin (0, 0).
    m_View->SizeThatFits(parent->Bounds().width, parent->Bounds().height, width, height);
    // A new size keeps the centre where it was put.
    m_View->SetFrame(UIKitRect{x - width / 2.0, y - height / 2.0, width, height});
    parent->LayoutSubviews();
}

float TavroADBanner::LayoutXImpl(const UIKitView* parent) const
{
    const double parentWidth = parent->Bounds().width;
    const bool medium = m_View->AdType() == kMediumRectangle;
    // In the manual layout only a medium rectangle follows the stored x; other types stay centred.
    if (m_BannerLayout == kBannerManualLayout)
        return medium ? float(m_UserLayoutCenter[0]) : float(parentWidth / 2.0);
    if (!medium)
        return float(parentWidth / 2.0);
    // Layout 6 is binary 0110: shifted by two and masked it gives 1, the right end, while its low
    // two bits give LayoutYImpl 2, the vertical centre.
    return Place((m_BannerLayout >> 2) & 3, parentWidth, m_View->Bounds().width, m_UserLayoutCenter[0]);
}

float TavroADBanner::LayoutYImpl(const UIKitView* parent) const
{
    const double parentHeight = parent->Bounds().height;
    const double bannerHeight = m_View->Bounds().height;
    // The centre lies a full banner height below the parent. With heights 480 and 50 it is 530, so
    // the top edge is at 505 and nothing shows.
    if (!m_ShowingBanner)
        return float(parentHeight + bannerHeight);
    // The manual code must be tested before the masks. With -1 & 1 a standard banner would read
    // part 1 and land at the end.
    if (m_BannerLayout == kBannerManualLayout)
        return float(m_UserLayoutCenter[1]);
    const int part = m_BannerLayout & (m_View->AdType() == kMediumRectangle ? 3 : 1);
    return Place(part, parentHeight, bannerHeight, m_UserLayoutCenter[1]);
}

bool TavroADBanner::BannerViewActionShouldBegin(UIKitADBannerView*, bool willLeaveApplication)
{
    // The player pauses only when the ad's action stays inside the application;
    // BannerViewActionDidFinish lifts the pause.
    if (!willLeaveApplication)
        TavroSetPlayerPaused(1);
    return true;
}

void TavroADBanner::BannerViewActionDidFinish(UIKitADBannerView*)
{
    TavroSetPlayerPaused(0);
    TavroADBannerWasClicked();
}

void TavroADBanner::BannerViewDidLoadAd(UIKitADBannerView*)
{
    TavroADBannerWasLoaded();
}

void TavroADBanner::BannerViewDidFailToReceiveAd(UIKitADBannerView*, const char* localizedDescription)
{
    std::printf("ADBannerView error: %s\n", localizedDescription != nullptr ? localizedDescription : "");
    // Cleared before the layout, so that LayoutBannerImpl moves the failed banner out of the
    // parent.
    m_ShowingBanner = false;
    TavroADBannerFailed();
    LayoutBannerImpl();
}

unsigned TavroADBanner::RespondsTo() const
{
    return (1u << kInterfaceWillChangeOrientation) | (1u << kInterfaceDidChangeOrientation);
}

void TavroADBanner::OnViewControllerNotification(const char* name)
{
    // The banner is hidden while the interface rotates and comes back only if it was being shown.
    // The layout runs in either case, as the off-screen position also depends on the parent's new
    // height.
    if (Is(name, kInterfaceWillChangeOrientation))
        m_View->SetHidden(true);
    else if (Is(name, kInterfaceDidChangeOrientation))
    {
        if (m_ShowingBanner)
            m_View->SetHidden(false);
        LayoutBannerImpl();
    }
}

TavroInterstitialAd::TavroInterstitialAd(UIKitViewController* presentController, bool autoReload)
    : m_PresentController(presentController), m_AutoReload(autoReload)
{
    LoadAD();
}

TavroInterstitialAd::~TavroInterstitialAd()
{
    if (m_Listening)
        TavroRemoveViewControllerListener(this);
    UnloadAD();
}

void TavroInterstitialAd::LoadAD()
{
    // Unloading first keeps the rule of one ad object at a time, whoever calls.
    UnloadAD();
    m_Interstitial = new UIKitADInterstitialAd;
    m_Interstitial->SetDelegate(this);
}

void TavroInterstitialAd::UnloadAD()
{
    if (m_Interstitial == nullptr)
        return;
    // The delegate is cleared before the reference is dropped, so an ad kept alive by another
    // holder cannot call back into this wrapper.
    m_Interstitial->SetDelegate(nullptr);
    m_Interstitial->Release();
    m_Interstitial = nullptr;
}

void TavroInterstitialAd::HandleReloadAD()
{
    // Without auto reload m_Interstitial stays null from here until ReloadAD, which loads whatever
    // m_AutoReload says.
    UnloadAD();
    if (m_AutoReload)
        LoadAD();
}

void TavroInterstitialAd::ReloadAD()
{
    UnloadAD();
    LoadAD();
}

void TavroInterstitialAd::Show()
{
    // The flag keeps repeated calls from registering the listener twice, and tells the destructor
    // whether there is anything to remove.
    if (!m_Listening)
    {
        TavroAddViewControllerListener(this);
        m_Listening = true;
    }
    // Arms the single reload that InterstitialAdActionDidFinish performs.
    m_DidShowAd = true;
    if (m_Interstitial != nullptr)
        m_Interstitial->PresentFromViewController(m_PresentController);
}

bool TavroInterstitialAd::InterstitialAdActionShouldBegin(UIKitADInterstitialAd*, bool)
{
    TavroInterstitialAdWasViewed();
    return true;
}

void TavroInterstitialAd::InterstitialAdDidFail(UIKitADInterstitialAd*, const char* localizedDescription)
{
    std::printf("ADInterstitialAd error: %s\n", localizedDescription != nullptr ? localizedDescription : "");
    ReloadAD();
}

void TavroInterstitialAd::InterstitialAdDidLoad(UIKitADInterstitialAd*)
{
    TavroInterstitialAdWasLoaded();
}

void TavroInterstitialAd::InterstitialAdDidUnload(UIKitADInterstitialAd*)
{
    HandleReloadAD();
}

void TavroInterstitialAd::InterstitialAdActionDidFinish(UIKitADInterstitialAd*)
{
    if (!m_DidShowAd)
        return;
    // Cleared at once, so a second finish callback for the same showing queues no second reload.
    m_DidShowAd = false;
    // The reload waits for the main thread's next pass; the wrapper stays
    // alive until then.
    Retain();
    UIKitRunLoop::Main().DispatchAsync(
        [this]
        {
            // Release comes last: it may drop the final reference and destroy the object that
            // HandleReloadAD works on.
            HandleReloadAD();
            Release();
        });
}

unsigned TavroInterstitialAd::RespondsTo() const
{
    return (1u << kViewDidDisappear) | (1u << kViewWillAppear);
}

void TavroInterstitialAd::OnViewControllerNotification(const char* name)
{
    // The game's view disappearing pauses the player, its return resumes it. The return also ends
    // the listening, and the next Show registers again.
    if (Is(name, kViewDidDisappear))
        TavroSetPlayerPaused(1);
    else if (Is(name, kViewWillAppear))
    {
        TavroSetPlayerPaused(0);
        if (m_Listening)
        {
            TavroRemoveViewControllerListener(this);
            m_Listening = false;
        }
    }
}
