/*
 * Keeps one component per platform feature on the bridge's host object and remembers it in a
 * static slot. An accessor passes its slot to Slot, which resolves the host first and then, for an
 * empty slot, asks FeatureComponent to find the component or add the variant from kVariants.
 * Initialise fills the same slots early, but only on the object that became Instance. The slots
 * can outlast a host, so they are tested with Live before use.
 */
#include "game/plugins/platform/PlatformBinding.h"

#include "game/plugins/Live.h"
#include "game/plugins/cloud_store/CloudServices.h"
#include "game/plugins/dialogs/DialogServices.h"
#include "game/plugins/game_services/GameServicesIOS.h"
#include "game/plugins/platform/PlatformUtility.h"
#include "managed/engine/core/Debug.h"

namespace game
{

namespace
{
// Feature class to the running platform's variant; the variants keep the
// names their own descriptions give them.
struct FeatureVariant
{
    // Functions instead of class pointers, so the classes are looked up when VariantOf runs and
    // not while the table is being initialised.
    pravik::ClassInfo* (*feature)();
    pravik::ClassInfo* (*variant)();
};
template <typename T> pravik::ClassInfo* ClassFn()
{
    return pravik::ClassOf<T>();
}
const FeatureVariant kVariants[] = {
    {&ClassFn<CloudServices>, &ClassFn<CloudServicesIos>},
    {&ClassFn<GameServices>, &ClassFn<GameServicesIOS>},
    {&ClassFn<DialogServices>, &ClassFn<DialogServicesIos>},
    {&ClassFn<PlatformUtility>, &ClassFn<PlatformUtilityIos>},
};

pravik::MethodInfo kMethods[] = {
    PRAVIK_CTOR(PlatformBinding, kPublicMethod),
    PRAVIK_METHOD(PlatformBinding, get_CloudServices, kStaticAccessor),
    PRAVIK_METHOD(PlatformBinding, get_GameServices, kStaticAccessor),
    PRAVIK_METHOD(PlatformBinding, get_UI, kStaticAccessor),
    PRAVIK_METHOD(PlatformBinding, get_Utility, kStaticAccessor),
    PRAVIK_METHOD(PlatformBinding, Awake, kPrivateMethod),
    PRAVIK_METHOD(PlatformBinding, Initialise, kVirtualMethod),
};
pravik::FieldInfo kFields[] = {
    PRAVIK_STATIC_FIELD(PlatformBinding, s_CloudServices, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(PlatformBinding, s_GameServices, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(PlatformBinding, s_UI, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(PlatformBinding, s_Utility, pravik::kFieldPrivate),
};
} // namespace

PRAVIK_DEFINE_CLASS(PlatformBinding, {.image = kGameImage,
                                      .name = "PlatformBinding",
                                      .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                      .fields = kFields,
                                      .methods = kMethods});

pravik::ClassInfo* PlatformBinding::VariantOf(pravik::ClassInfo* feature)
{
    // The match is on the exact feature class: CloudServices gives CloudServicesIos, while
    // CloudServicesIos itself matches no row and gives null.
    for (const FeatureVariant& row : kVariants)
        if (row.feature() == feature)
            return row.variant();
    return nullptr;
}

template <typename F> F* PlatformBinding::FeatureComponent()
{
    F* existing = GetComponent<F>();
    if (Live(existing))
        return existing;
    pravik::ClassInfo* variant = VariantOf(pravik::ClassOf<F>());
    if (variant == nullptr)
    {
        // A feature without a row is logged, not raised. Its slot stays empty, so the next
        // accessor call searches and logs again.
        TavroEngine::Debug::LogError(
            System::String::Concat(System::String::New("The platform binding has no variant of "),
                                   pravik::Typeof<F>()->get_FullName(), System::String::New(".")));
        return nullptr;
    }
    // The component is added by its run-time class and handed back as F, so a row's variant has to
    // derive from its feature.
    return pravik::As<F>(get_ownGameObject()->AddComponent(System::Type::Of(variant)));
}

template <typename F> F* PlatformBinding::Slot(F*& cache)
{
    // The host comes before the slot is read, because making it can run Initialise, which may fill
    // this very slot. Without a live host the answer is null, whatever the slot holds.
    PlatformBinding* host = get_Current();
    if (!Live(host))
        return nullptr;
    if (!Live(cache))
        cache = host->FeatureComponent<F>();
    return cache;
}

void PlatformBinding::Initialise()
{
    // The base step must come first: the test of Instance below relies on its result.
    BridgeSingleton<PlatformBinding>::Initialise();
    if (Instance != this)
        return; // a duplicate caches nothing
    if (!Live(s_CloudServices))
        s_CloudServices = FeatureComponent<CloudServices>();
    if (!Live(s_GameServices))
        s_GameServices = FeatureComponent<GameServices>();
    if (!Live(s_UI))
        s_UI = FeatureComponent<DialogServices>();
    if (!Live(s_Utility))
        s_Utility = FeatureComponent<PlatformUtility>();
}

CloudServices* PlatformBinding::get_CloudServices()
{
    return Slot(s_CloudServices);
}

GameServices* PlatformBinding::get_GameServices()
{
    return Slot(s_GameServices);
}

DialogServices* PlatformBinding::get_UI()
{
    return Slot(s_UI);
}

PlatformUtility* PlatformBinding::get_Utility()
{
    return Slot(s_Utility);
}

} // namespace game
