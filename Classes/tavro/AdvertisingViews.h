#pragma once

#include "Classes/TavroAppController.h"
#include "platform/uikit/UIKitAdvertising.h"
#include "platform/uikit/UIKitObject.h"

// The shell's wrappers of the advertising views for the engine's managed
// banner and interstitial classes. Both pause the player while an ad takes
// the screen; their events reach the scripts in the next frame as deferred
// platform events. Reference counted: the managed classes' destroy bindings
// release them. Main thread only.

// Layout code: -1 the manual layout; else bits 0-1 the vertical position and
// bits 2-3 the horizontal one, each 0 start, 1 end, 2 centre, 3 manual. A
// standard banner (ad type 0) reads only bit 0 and is always centred
// horizontally.
constexpr int kBannerManualLayout = -1;

class TavroADBanner : public UIKitObject, public UIKitADBannerViewDelegate, public TavroViewControllerListener
{
public:
    TavroADBanner(UIKitView* parent, int layout, int adType = 0);

    UIKitADBannerView* View() const { return m_View; }
    bool AdVisible() const { return m_ShowingBanner; }
    void LayoutBanner(int layout);
    void PositionForUserLayout(double x, double y);
    void ShowBanner(bool show);

    bool BannerViewActionShouldBegin(UIKitADBannerView* banner, bool willLeaveApplication) override;
    void BannerViewActionDidFinish(UIKitADBannerView* banner) override;
    void BannerViewDidLoadAd(UIKitADBannerView* banner) override;
    void BannerViewDidFailToReceiveAd(UIKitADBannerView* banner, const char* localizedDescription) override;

    unsigned RespondsTo() const override;
    void OnViewControllerNotification(const char* name) override;

protected:
    ~TavroADBanner() override;

private:
    void LayoutBannerImpl();
    float LayoutXImpl(const UIKitView* parent) const;
    float LayoutYImpl(const UIKitView* parent) const;

    UIKitADBannerView* m_View; // owned
    double m_UserLayoutCenter[2] = {0.0, 0.0};
    int m_BannerLayout;
    bool m_ShowingBanner = false;
};

class TavroInterstitialAd : public UIKitObject,
                            public UIKitADInterstitialAdDelegate,
                            public TavroViewControllerListener
{
public:
    TavroInterstitialAd(UIKitViewController* presentController, bool autoReload);

    UIKitADInterstitialAd* Interstitial() const { return m_Interstitial; }
    void Show();
    void ReloadAD();

    bool InterstitialAdActionShouldBegin(UIKitADInterstitialAd* ad, bool willLeaveApplication) override;
    void InterstitialAdDidFail(UIKitADInterstitialAd* ad, const char* localizedDescription) override;
    void InterstitialAdDidLoad(UIKitADInterstitialAd* ad) override;
    void InterstitialAdDidUnload(UIKitADInterstitialAd* ad) override;
    void InterstitialAdActionDidFinish(UIKitADInterstitialAd* ad) override;

    unsigned RespondsTo() const override;
    void OnViewControllerNotification(const char* name) override;

protected:
    ~TavroInterstitialAd() override;

private:
    void LoadAD();
    void UnloadAD();
    void HandleReloadAD();

    UIKitADInterstitialAd* m_Interstitial = nullptr; // one reference held
    UIKitViewController* m_PresentController;
    bool m_AutoReload;
    bool m_DidShowAd = false;
    bool m_Listening = false;
};
