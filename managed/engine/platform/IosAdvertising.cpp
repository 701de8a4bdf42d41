/*
 * Implements the managed banner, interstitial and device classes of TavroEngine.iOS and registers
 * their metadata with the runtime. Each ad event is a static delegate slot: the add_ and remove_
 * accessors change it and the matching Fire method invokes what it holds, so all instances of a
 * class share one set of listeners. The one instance field, m_Ptr, is handed to the engine through
 * a Binding when the object is finalised. ADBannerView has a static constructor, so its accessors,
 * Fire methods and finaliser first make sure it has run; ADInterstitialAd has none and uses its
 * slots directly.
 */
#include "managed/engine/platform/IosAdvertising.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/String.h"

namespace TavroEngine::iOS
{

// Static storage starts out null, so the events have no listener even before a static constructor
// has run. The field tables below register these same variables.
ADBannerView::BannerWasClickedHandler* ADBannerView::BannerWasClicked;
ADBannerView::BannerWasLoadedHandler* ADBannerView::BannerWasLoaded;
ADBannerView::BannerFailedToLoadHandler* ADBannerView::BannerFailedToLoad;
// The interstitial class registers no static constructor, so this zero start is what Fire relies
// on until the first subscription.
ADInterstitialAd::InterstitialWasLoadedHandler* ADInterstitialAd::InterstitialWasLoaded;
ADInterstitialAd::InterstitialWasViewedHandler* ADInterstitialAd::InterstitialWasViewed;

namespace
{
// Constructors in the Common Language Infrastructure carry both special-name flags; this set goes
// with the .ctor rows in the two ad method tables.
constexpr uint16_t kAdCtor =
    pravik::kMethodPublic | pravik::kMethodSpecialName | pravik::kMethodRTSpecialName;
// Finalize is public in the C++ classes, but the metadata shows it to managed code as protected
// and virtual, the way System.Object declares it.
constexpr uint16_t kAdFinalizer = pravik::kMethodFamily | pravik::kMethodVirtual;
constexpr uint16_t kNestedDelegate = pravik::kTypeNestedPublic | pravik::kTypeSealed;

// The text names the managed method with its parameter types and the template repeats the
// signature in C++, so a change to one needs the same change in the other.
Binding<void(pravik::IntPtr)>
    s_DestroyBanner("TavroEngine.iOS.ADBannerView::Native_DestroyBanner(System.IntPtr)");
Binding<void(pravik::IntPtr)>
    s_DestroyInterstitial("TavroEngine.iOS.ADInterstitialAd::Native_DestroyInterstitial(System.IntPtr)");
Binding<System::String*()> s_VendorIdentifier("TavroEngine.iOS.Device::get_vendorIdentifier()");

// The five delegate tables differ only in the handler type given to the macro. Each must be paired
// with the class definition of that same handler further down.
pravik::MethodInfo kClickedMethods[] = {
    PRAVIK_DELEGATE_METHODS(kVirtualMethod, ADBannerView::BannerWasClickedHandler)};
pravik::MethodInfo kLoadedMethods[] = {
    PRAVIK_DELEGATE_METHODS(kVirtualMethod, ADBannerView::BannerWasLoadedHandler)};
pravik::MethodInfo kFailedMethods[] = {
    PRAVIK_DELEGATE_METHODS(kVirtualMethod, ADBannerView::BannerFailedToLoadHandler)};
pravik::MethodInfo kInterstitialLoadedMethods[] = {
    PRAVIK_DELEGATE_METHODS(kVirtualMethod, ADInterstitialAd::InterstitialWasLoadedHandler)};
pravik::MethodInfo kInterstitialViewedMethods[] = {
    PRAVIK_DELEGATE_METHODS(kVirtualMethod, ADInterstitialAd::InterstitialWasViewedHandler)};

// Only m_Ptr is per object. The event slots are registered as private, so managed code subscribes
// through the accessors instead of writing a slot itself.
pravik::FieldInfo kBannerFields[] = {
    PRAVIK_FIELD(ADBannerView, m_Ptr, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(ADBannerView, BannerWasClicked, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(ADBannerView, BannerWasLoaded, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(ADBannerView, BannerFailedToLoad, pravik::kFieldPrivate),
};
// The runtime knows a member by the name in its row, so the Fire methods need rows even though
// they are private: the engine calls them by name. Ctor is entered as .ctor, and StaticConstructor
// has no row because the class definition passes it separately.
pravik::MethodInfo kBannerMethods[] = {
    PRAVIK_METHOD_AS(".ctor", &ADBannerView::Ctor, kAdCtor),
    PRAVIK_METHOD(ADBannerView, Finalize, kAdFinalizer),
    PRAVIK_METHOD(ADBannerView, add_BannerWasClicked, kStaticAccessor),
    PRAVIK_METHOD(ADBannerView, remove_BannerWasClicked, kStaticAccessor),
    PRAVIK_METHOD(ADBannerView, add_BannerWasLoaded, kStaticAccessor),
    PRAVIK_METHOD(ADBannerView, remove_BannerWasLoaded, kStaticAccessor),
    PRAVIK_METHOD(ADBannerView, add_BannerFailedToLoad, kStaticAccessor),
    PRAVIK_METHOD(ADBannerView, remove_BannerFailedToLoad, kStaticAccessor),
    PRAVIK_METHOD(ADBannerView, FireBannerWasClicked, kPrivateStatic),
    PRAVIK_METHOD(ADBannerView, FireBannerWasLoaded, kPrivateStatic),
    PRAVIK_METHOD(ADBannerView, FireBannerFailedToLoad, kPrivateStatic),
    PRAVIK_METHOD(ADBannerView, Native_DestroyBanner, kPrivateStatic),
};
pravik::FieldInfo kInterstitialFields[] = {
    PRAVIK_FIELD(ADInterstitialAd, m_Ptr, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(ADInterstitialAd, InterstitialWasLoaded, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(ADInterstitialAd, InterstitialWasViewed, pravik::kFieldPrivate),
};
pravik::MethodInfo kInterstitialMethods[] = {
    PRAVIK_METHOD_AS(".ctor", &ADInterstitialAd::Ctor, kAdCtor),
    PRAVIK_METHOD(ADInterstitialAd, Finalize, kAdFinalizer),
    PRAVIK_METHOD(ADInterstitialAd, add_InterstitialWasLoaded, kStaticAccessor),
    PRAVIK_METHOD(ADInterstitialAd, remove_InterstitialWasLoaded, kStaticAccessor),
    PRAVIK_METHOD(ADInterstitialAd, add_InterstitialWasViewed, kStaticAccessor),
    PRAVIK_METHOD(ADInterstitialAd, remove_InterstitialWasViewed, kStaticAccessor),
    PRAVIK_METHOD(ADInterstitialAd, FireInterstitialWasLoaded, kPrivateStatic),
    PRAVIK_METHOD(ADInterstitialAd, FireInterstitialWasViewed, kPrivateStatic),
    PRAVIK_METHOD(ADInterstitialAd, Native_DestroyInterstitial, kPrivateStatic),
};
pravik::MethodInfo kDeviceMethods[] = {
    PRAVIK_METHOD(Device, get_vendorIdentifier, kStaticAccessor),
};

// The slot's pointer is copied into the parameter, so a listener that subscribes or unsubscribes
// during the call does not change which delegate object is being invoked.
template <class Handler> void Fire(Handler* handler)
{
    // A slot without listeners is null, and raising such an event has to do nothing.
    if (handler != nullptr)
        handler->Invoke();
}
} // namespace

// Registering staticConstructor is what gives the EnsureClassConstructed calls below something to
// run. The needsFinalizer flag belongs with the Finalize override; both are needed for the native
// banner to be released on collection.
PRAVIK_DEFINE_CLASS(ADBannerView, {.image = kEngineImage,
                                   .nameSpace = "TavroEngine.iOS",
                                   .name = "ADBannerView",
                                   .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                   .fields = kBannerFields,
                                   .methods = kBannerMethods,
                                   .staticConstructor = &ADBannerView::StaticConstructor,
                                   .needsFinalizer = true});
// A nested type has an empty namespace and is placed by its declaring type instead. ClassOf is
// given as a function address and not called, so this definition does not itself look up the
// banner class.
PRAVIK_DEFINE_CLASS(ADBannerView::BannerWasClickedHandler, {.image = kEngineImage,
                                                            .nameSpace = "",
                                                            .name = "BannerWasClickedHandler",
                                                            .declaringType = &pravik::ClassOf<ADBannerView>,
                                                            .flags = kNestedDelegate,
                                                            .methods = kClickedMethods});
PRAVIK_DEFINE_CLASS(ADBannerView::BannerWasLoadedHandler, {.image = kEngineImage,
                                                           .nameSpace = "",
                                                           .name = "BannerWasLoadedHandler",
                                                           .declaringType = &pravik::ClassOf<ADBannerView>,
                                                           .flags = kNestedDelegate,
                                                           .methods = kLoadedMethods});
PRAVIK_DEFINE_CLASS(ADBannerView::BannerFailedToLoadHandler, {.image = kEngineImage,
                                                              .nameSpace = "",
                                                              .name = "BannerFailedToLoadHandler",
                                                              .declaringType = &pravik::ClassOf<ADBannerView>,
                                                              .flags = kNestedDelegate,
                                                              .methods = kFailedMethods});
// Unlike the banner there is no staticConstructor entry. If one is added, the accessors, Fire
// methods and finaliser of this class will need the EnsureClassConstructed call that the banner
// members make.
PRAVIK_DEFINE_CLASS(ADInterstitialAd, {.image = kEngineImage,
                                       .nameSpace = "TavroEngine.iOS",
                                       .name = "ADInterstitialAd",
                                       .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                       .fields = kInterstitialFields,
                                       .methods = kInterstitialMethods,
                                       .needsFinalizer = true});
PRAVIK_DEFINE_CLASS(ADInterstitialAd::InterstitialWasLoadedHandler,
                    {.image = kEngineImage,
                     .nameSpace = "",
                     .name = "InterstitialWasLoadedHandler",
                     .declaringType = &pravik::ClassOf<ADInterstitialAd>,
                     .flags = kNestedDelegate,
                     .methods = kInterstitialLoadedMethods});
PRAVIK_DEFINE_CLASS(ADInterstitialAd::InterstitialWasViewedHandler,
                    {.image = kEngineImage,
                     .nameSpace = "",
                     .name = "InterstitialWasViewedHandler",
                     .declaringType = &pravik::ClassOf<ADInterstitialAd>,
                     .flags = kNestedDelegate,
                     .methods = kInterstitialViewedMethods});
// Neither fields nor a finaliser are registered, because Device keeps no state and owns nothing
// native.
PRAVIK_DEFINE_CLASS(Device, {.image = kEngineImage,
                             .nameSpace = "TavroEngine.iOS",
                             .name = "Device",
                             .flags = pravik::kTypePublic | pravik::kTypeSealed,
                             .methods = kDeviceMethods});

// Clears the slots outright, so it has to run before the first subscription; a later run would
// drop the listeners already stored.
void ADBannerView::StaticConstructor()
{
    BannerWasClicked = nullptr;
    BannerWasLoaded = nullptr;
    BannerFailedToLoad = nullptr;
}

void ADBannerView::Finalize()
{
    // The second lambda is the finally part: the base finaliser runs even when releasing the
    // banner throws.
    pravik::TryFinally(
        [this]
        {
            // Placed inside the guarded lambda so that an exception from the static constructor
            // cannot skip the base finaliser either.
            pravik::EnsureClassConstructed(pravik::ClassOf<ADBannerView>());
            Native_DestroyBanner(m_Ptr);
        },
        [this] { pravik::Object::Finalize(); });
}

void ADBannerView::add_BannerWasClicked(BannerWasClickedHandler* value)
{
    // Has to come before EventAdd. If the static constructor ran afterwards, it would set the slot
    // back to null and lose the handler just added.
    pravik::EnsureClassConstructed(pravik::ClassOf<ADBannerView>());
    pravik::EventAdd(BannerWasClicked, value);
}
void ADBannerView::remove_BannerWasClicked(BannerWasClickedHandler* value)
{
    pravik::EnsureClassConstructed(pravik::ClassOf<ADBannerView>());
    pravik::EventRemove(BannerWasClicked, value);
}
void ADBannerView::add_BannerWasLoaded(BannerWasLoadedHandler* value)
{
    pravik::EnsureClassConstructed(pravik::ClassOf<ADBannerView>());
    pravik::EventAdd(BannerWasLoaded, value);
}
void ADBannerView::remove_BannerWasLoaded(BannerWasLoadedHandler* value)
{
    pravik::EnsureClassConstructed(pravik::ClassOf<ADBannerView>());
    pravik::EventRemove(BannerWasLoaded, value);
}
void ADBannerView::add_BannerFailedToLoad(BannerFailedToLoadHandler* value)
{
    pravik::EnsureClassConstructed(pravik::ClassOf<ADBannerView>());
    pravik::EventAdd(BannerFailedToLoad, value);
}
void ADBannerView::remove_BannerFailedToLoad(BannerFailedToLoadHandler* value)
{
    pravik::EnsureClassConstructed(pravik::ClassOf<ADBannerView>());
    pravik::EventRemove(BannerFailedToLoad, value);
}

void ADBannerView::FireBannerWasClicked()
{
    // The engine can raise an event before a script has touched the class. The static constructor
    // then runs here, the slot is null and Fire returns without invoking anything.
    pravik::EnsureClassConstructed(pravik::ClassOf<ADBannerView>());
    Fire(BannerWasClicked);
}
void ADBannerView::FireBannerWasLoaded()
{
    pravik::EnsureClassConstructed(pravik::ClassOf<ADBannerView>());
    Fire(BannerWasLoaded);
}
void ADBannerView::FireBannerFailedToLoad()
{
    pravik::EnsureClassConstructed(pravik::ClassOf<ADBannerView>());
    Fire(BannerFailedToLoad);
}
// Takes the bare pointer and not the object, so it can be static; Finalize supplies m_Ptr.
void ADBannerView::Native_DestroyBanner(pravik::IntPtr banner)
{
    s_DestroyBanner(banner);
}

void ADInterstitialAd::Finalize()
{
    // No class-construction step is needed here, since this class has no static constructor. The
    // order is otherwise the banner's: native release first, base finaliser in any case.
    pravik::TryFinally([this] { Native_DestroyInterstitial(m_Ptr); }, [this] { pravik::Object::Finalize(); });
}
void ADInterstitialAd::add_InterstitialWasLoaded(InterstitialWasLoadedHandler* value)
{
    pravik::EventAdd(InterstitialWasLoaded, value);
}
void ADInterstitialAd::remove_InterstitialWasLoaded(InterstitialWasLoadedHandler* value)
{
    pravik::EventRemove(InterstitialWasLoaded, value);
}
void ADInterstitialAd::add_InterstitialWasViewed(InterstitialWasViewedHandler* value)
{
    pravik::EventAdd(InterstitialWasViewed, value);
}
void ADInterstitialAd::remove_InterstitialWasViewed(InterstitialWasViewedHandler* value)
{
    pravik::EventRemove(InterstitialWasViewed, value);
}
void ADInterstitialAd::FireInterstitialWasLoaded()
{
    Fire(InterstitialWasLoaded);
}
void ADInterstitialAd::FireInterstitialWasViewed()
{
    Fire(InterstitialWasViewed);
}
void ADInterstitialAd::Native_DestroyInterstitial(pravik::IntPtr interstitial)
{
    s_DestroyInterstitial(interstitial);
}

System::String* Device::get_vendorIdentifier()
{
    // Nothing is cached on this side, so each read goes through the binding again.
    return s_VendorIdentifier();
}

} // namespace TavroEngine::iOS
