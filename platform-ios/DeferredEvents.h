#pragma once

// Platform callbacks that arrive where managed code must not run raise a
// flag here; the player loop delivers every raised flag once per frame, after
// the input update and before the fixed steps. Events of one kind raised
// before the next delivery merge into one. Main thread only.
enum DeferredPlatformEvent : int
{
    kDeferredDisplaysUpdated,       // "FireDisplaysUpdated" of the managed display class
    kDeferredBannerWasClicked,      // "FireBannerWasClicked" of the banner view
    kDeferredBannerWasLoaded,       // "FireBannerWasLoaded"
    kDeferredBannerFailed,          // "FireBannerFailedToLoad"
    kDeferredInterstitialWasLoaded, // "FireInterstitialWasLoaded" of the interstitial
    kDeferredInterstitialWasViewed, // "FireInterstitialWasViewed"
    kDeferredApplicationWillPause,  // "OnApplicationPause" true to every active game object
    kDeferredApplicationWillResume, // "OnApplicationPause" false
    kDeferredPlatformEventCount,
};

// The posting functions: each raises its flag.
void TavroPostDisplaysUpdated();
void TavroADBannerWasClicked();
void TavroADBannerWasLoaded();
void TavroADBannerFailed();
void TavroInterstitialAdWasLoaded();
void TavroInterstitialAdWasViewed();
void TavroPostApplicationPause();
void TavroPostApplicationResume();

// Delivers the raised flags in the order above and clears every flag.
void DispatchDeferredPlatformEvents();
bool IsDeferredPlatformEventPending(DeferredPlatformEvent event);
// Lowers every flag without delivering (tests).
void ClearDeferredPlatformEvents();
