/*
 * Declares the C++ form of three sealed managed classes, whose bodies and metadata tables are in
 * the matching source file. The two ad classes share one shape: nested delegate types, a static
 * slot for each, add and remove accessors, Fire methods and a native pointer given up in Finalize.
 * Members are public here so that the tables can reach them; the visibility managed code sees is
 * set in those tables.
 */
#pragma once
// TavroEngine.iOS.ADBannerView, ADInterstitialAd and Device: what remains of
// the advertising views is their events, which the engine raises by calling
// the Fire members by name once a frame, and their release when collected;
// the device gives its vendor identifier.
#include <cstddef>

#include "platform/pravik/Delegate.h"
#include "platform/pravik/Primitives.h"

namespace TavroEngine::iOS
{

class ADBannerView final : public pravik::Object
{
    PRAVIK_OBJECT(ADBannerView, pravik::Object)
public:
    // The handler types share the void() signature but stay distinct, so a handler for one event
    // cannot be passed to another event's accessor by mistake.
    class BannerWasClickedHandler final : public pravik::DelegateOf<void()>
    {
        PRAVIK_OBJECT(BannerWasClickedHandler, pravik::DelegateOf<void()>)
    };
    class BannerWasLoadedHandler final : public pravik::DelegateOf<void()>
    {
        PRAVIK_OBJECT(BannerWasLoadedHandler, pravik::DelegateOf<void()>)
    };
    class BannerFailedToLoadHandler final : public pravik::DelegateOf<void()>
    {
        PRAVIK_OBJECT(BannerFailedToLoadHandler, pravik::DelegateOf<void()>)
    };

    // Runs only the base constructor and leaves m_Ptr as it was.
    void Ctor() { pravik::Object::Ctor(); }
    void Finalize() override;

    static void add_BannerWasClicked(BannerWasClickedHandler* value);
    static void remove_BannerWasClicked(BannerWasClickedHandler* value);
    static void add_BannerWasLoaded(BannerWasLoadedHandler* value);
    static void remove_BannerWasLoaded(BannerWasLoadedHandler* value);
    static void add_BannerFailedToLoad(BannerFailedToLoadHandler* value);
    static void remove_BannerFailedToLoad(BannerFailedToLoadHandler* value);

    static void FireBannerWasClicked();
    static void FireBannerWasLoaded();
    static void FireBannerFailedToLoad();
    static void Native_DestroyBanner(pravik::IntPtr banner);
    static void StaticConstructor();

    static BannerWasClickedHandler* BannerWasClicked; // null when nobody listens
    static BannerWasLoadedHandler* BannerWasLoaded;
    static BannerFailedToLoadHandler* BannerFailedToLoad;

    pravik::IntPtr m_Ptr;
};

// Stops the build if the layout shifts: an 8-byte field placed before m_Ptr, for example, would
// move it from 16 to 24.
static_assert(offsetof(ADBannerView, m_Ptr) == 16);

class ADInterstitialAd final : public pravik::Object
{
    PRAVIK_OBJECT(ADInterstitialAd, pravik::Object)
public:
    class InterstitialWasLoadedHandler final : public pravik::DelegateOf<void()>
    {
        PRAVIK_OBJECT(InterstitialWasLoadedHandler, pravik::DelegateOf<void()>)
    };
    class InterstitialWasViewedHandler final : public pravik::DelegateOf<void()>
    {
        PRAVIK_OBJECT(InterstitialWasViewedHandler, pravik::DelegateOf<void()>)
    };

    void Ctor() { pravik::Object::Ctor(); }
    void Finalize() override;

    static void add_InterstitialWasLoaded(InterstitialWasLoadedHandler* value);
    static void remove_InterstitialWasLoaded(InterstitialWasLoadedHandler* value);
    static void add_InterstitialWasViewed(InterstitialWasViewedHandler* value);
    static void remove_InterstitialWasViewed(InterstitialWasViewedHandler* value);

    static void FireInterstitialWasLoaded();
    static void FireInterstitialWasViewed();
    static void Native_DestroyInterstitial(pravik::IntPtr interstitial);

    // Shared by all interstitials, so a listener is not told which one raised the event.
    static InterstitialWasLoadedHandler* InterstitialWasLoaded;
    static InterstitialWasViewedHandler* InterstitialWasViewed;

    pravik::IntPtr m_Ptr;
};

static_assert(offsetof(ADInterstitialAd, m_Ptr) == 16);

class Device final : public pravik::Object
{
    PRAVIK_OBJECT(Device, pravik::Object)
public:
    static System::String* get_vendorIdentifier();
};

} // namespace TavroEngine::iOS
