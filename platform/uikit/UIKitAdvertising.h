#pragma once

#include <string>

#include "platform/uikit/UIKitObject.h"
#include "platform/uikit/UIKitView.h"

// The platform's advertising views. No ad network is reached: a banner or an
// interstitial answers only what its driver (a test, or the input script)
// makes happen to it, and tells its delegate as the platform would. Main
// thread only.
class UIKitADBannerView;
class UIKitADInterstitialAd;

class UIKitADBannerViewDelegate
{
public:
    virtual ~UIKitADBannerViewDelegate() = default;
    // False refuses the action.
    virtual bool BannerViewActionShouldBegin(UIKitADBannerView* banner, bool willLeaveApplication) = 0;
    virtual void BannerViewActionDidFinish(UIKitADBannerView* banner) = 0;
    virtual void BannerViewDidLoadAd(UIKitADBannerView* banner) = 0;
    virtual void BannerViewDidFailToReceiveAd(UIKitADBannerView* banner,
                                              const char* localizedDescription) = 0;
};

// Ad type 0: the standard banner, as wide as what it fits in; 1: the medium
// rectangle (300 x 250).
class UIKitADBannerView : public UIKitView
{
public:
    explicit UIKitADBannerView(int adType);

    int AdType() const { return m_AdType; }
    void SetDelegate(UIKitADBannerViewDelegate* delegate) { m_Delegate = delegate; }
    UIKitADBannerViewDelegate* Delegate() const { return m_Delegate; }
    // The banner's size within a space of the given size: a standard banner is
    // 50 points high (66 from 768 points wide), a medium rectangle 300 x 250.
    void SizeThatFits(double width, double height, double& outWidth, double& outHeight) const;
    bool IsBannerLoaded() const { return m_Loaded; }

    // What the driver makes happen: an ad arrives, none can be had, the
    // player taps the ad (true when the delegate allowed the action), the
    // action's view closes.
    void DeliverAd();
    void FailToReceiveAd(const char* localizedDescription);
    bool BeginAction(bool willLeaveApplication);
    void FinishAction();
    bool IsActionInProgress() const { return m_InAction; }

private:
    int m_AdType;
    UIKitADBannerViewDelegate* m_Delegate = nullptr;
    bool m_Loaded = false;
    bool m_InAction = false;
};

class UIKitADInterstitialAdDelegate
{
public:
    virtual ~UIKitADInterstitialAdDelegate() = default;
    virtual bool InterstitialAdActionShouldBegin(UIKitADInterstitialAd* ad, bool willLeaveApplication) = 0;
    virtual void InterstitialAdDidFail(UIKitADInterstitialAd* ad, const char* localizedDescription) = 0;
    virtual void InterstitialAdDidLoad(UIKitADInterstitialAd* ad) = 0;
    virtual void InterstitialAdDidUnload(UIKitADInterstitialAd* ad) = 0;
    virtual void InterstitialAdActionDidFinish(UIKitADInterstitialAd* ad) = 0;
};

// Reference counted: the shell hands its wrappers out as plain pointers.
class UIKitADInterstitialAd : public UIKitObject
{
public:
    UIKitADInterstitialAd();

    void SetDelegate(UIKitADInterstitialAdDelegate* delegate) { m_Delegate = delegate; }
    UIKitADInterstitialAdDelegate* Delegate() const { return m_Delegate; }
    bool IsLoaded() const { return m_Loaded; }
    // Shows the ad over the controller's view; false when none is loaded.
    bool PresentFromViewController(UIKitViewController* controller);
    UIKitViewController* PresentingController() const { return m_Presenter; }
    // Every interstitial made so far (tests tell apart replaced ones).
    static int CreatedCount();

    void DeliverAd();
    void Fail(const char* localizedDescription);
    void Unload();
    bool BeginAction(bool willLeaveApplication);
    void FinishAction();

private:
    UIKitADInterstitialAdDelegate* m_Delegate = nullptr;
    UIKitViewController* m_Presenter = nullptr;
    bool m_Loaded = false;
    bool m_InAction = false;
};
