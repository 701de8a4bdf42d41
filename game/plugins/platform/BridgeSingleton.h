#pragma once
// BridgeSingleton<T>: makes the platform bridge's behaviour one object for
// the whole run. The first read of Current adopts the first live T (the
// others' game objects go at the end of the frame), or clones the host
// prefab from the resources, or makes a host from scratch; the host survives
// scene loads. Once the registered host goes while the application quits,
// Current stays none: a host made then would outlive the engine's shutdown.
// A host destroyed any other way (a script, a scene tool) is made again on
// the next request, as after DestroyExplicitly.
//
//   class PlatformBinding : public game::BridgeSingleton<PlatformBinding> { ... };
//   PlatformBinding* binding = PlatformBinding::get_Current();
#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/core/Resources.h"
#include "managed/engine/core/Transform.h"
#include "platform/pravik/Monitor.h"
#include "platform/pravik/Type.h"
#include "platform/pravik/collections/List.h"

namespace game
{

pravik::ClassInfo* BridgeSingletonDefinition();
pravik::ClassInfo* ObservableBridgeSingletonDefinition();

// Where the host prefabs lie in the resources, and the suffix that names a
// feature's platform class after the feature's own.
struct BridgeSingletonTexts
{
    static constexpr const char* kPrefabFolder = "PlatformBridge/";
    static constexpr const char* kPlatformSuffix = "Ios";
    // The debug console's tag of the bridge's features.
    static constexpr const char* kLogTag = "PlatformBridge";
};

// The class of the feature's platform variant in the feature's own image
// (the feature's namespace and name, then the suffix), or none.
pravik::ClassInfo* PlatformVariantOf(pravik::ClassInfo* feature);

template <typename T> class BridgeSingleton : public TavroEngine::PravikBehaviour
{
public:
    using PravikBase = TavroEngine::PravikBehaviour;
    friend pravik::ClassInfo* PravikClassOf(BridgeSingleton const*) { return StaticClass(); }

    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    static T* get_Current();
    static void set_Current(T* value) { Instance = value; }

    TavroEngine::Transform* get_ownTransform()
    {
        if (!TavroEngine::Object::op_Implicit(ownTransform))
            ownTransform = get_transform();
        return ownTransform;
    }
    TavroEngine::GameObject* get_ownGameObject()
    {
        if (!TavroEngine::Object::op_Implicit(ownGameObject))
            ownGameObject = get_gameObject();
        return ownGameObject;
    }

    void EnsureInitialised()
    {
        if (!initialised)
            Initialise();
    }
    void ResetState()
    {
        initialised = false;
        ownTransform = nullptr;
        ownGameObject = nullptr;
    }
    void MarkDestroyed()
    {
        if (Instance == static_cast<pravik::Object*>(this) && !forceDestroyed && s_Quitting)
            s_Destroyed = true;
    }
    // Registers this object, or, when another is registered already, removes
    // this one's game object at the end of the frame.
    virtual void Initialise();
    void DestroyExplicitly()
    {
        forceDestroyed = true;
        TavroEngine::Object::Destroy(get_ownGameObject());
    }

    // The host's component F, else one of F's platform variant added to the
    // host (none when F has no variant or the variant is no F).
    template <typename F> F* AddPlatformFeature();
    // A feature accessor over its class-wide cache: none while there is no
    // host, else the cached F, added again once its component is gone.
    template <typename F> static F* Feature(F*& cache)
    {
        T* host = get_Current();
        if (host == nullptr)
            return nullptr;
        if (!TavroEngine::Object::op_Implicit(cache))
            cache = host->template AddPlatformFeature<F>();
        return cache;
    }

    static pravik::ClassInfo* StaticClass();

    TavroEngine::Transform* ownTransform = nullptr;
    TavroEngine::GameObject* ownGameObject = nullptr;
    bool initialised = false;
    bool forceDestroyed = false;

    // Class-wide, one set per T (static data the collector scans).
    static inline T* Instance = nullptr;
    static inline bool s_Destroyed = false;
    // Set by the quit message every behaviour hears before the quit's
    // destruction; never cleared.
    static inline bool s_Quitting = false;

private:
    void Awake() { EnsureInitialised(); }
    void OnDestroy() { MarkDestroyed(); }
    void OnApplicationQuit() { s_Quitting = true; }

    static pravik::Object* LockObject()
    {
        static pravik::Object* lock = pravik::New<pravik::Object>();
        return lock;
    }
    static System::String* TypeName() { return System::String::New(pravik::ClassOf<T>()->decl.name); }
    static void FindOrMake();
};

template <typename T> T* BridgeSingleton<T>::get_Current()
{
    using TavroEngine::Object;
    if (s_Destroyed)
    {
        TavroEngine::Debug::LogWarning(System::String::Concat(
            System::String::New("The bridge singleton "), pravik::Typeof<T>()->get_FullName(),
            System::String::New(" was destroyed already; it is not made again.")));
        return nullptr;
    }
    {
        System::Threading::Lock held(LockObject());
        if (!Object::op_Implicit(Instance))
            FindOrMake();
    }
    auto* self = pravik::Cast<BridgeSingleton<T>>(Instance);
    if (self != nullptr)
        self->EnsureInitialised();
    return Instance;
}

template <typename T> void BridgeSingleton<T>::FindOrMake()
{
    using TavroEngine::GameObject;
    using TavroEngine::Object;
    auto* found = pravik::NotNull(Object::FindObjectsOfType<T>());
    uint32_t count = found->Length();
    if (count > 0)
    {
        Instance = found->Data()[0];
        for (uint32_t i = 1; i < count; ++i)
            Object::Destroy(pravik::NotNull(found->Data()[i])->get_gameObject());
    }
    if (Object::op_Implicit(Instance))
        return;
    System::String* name = TypeName();
    auto* prefab = TavroEngine::Resources::Load<GameObject>(
        System::String::Concat(System::String::New(BridgeSingletonTexts::kPrefabFolder), name));
    Instance = nullptr;
    if (Object::op_Implicit(prefab))
    {
        TavroEngine::Debug::Log(System::String::Concat(
            System::String::New("The bridge host is made from the prefab "), name, System::String::New(".")));
        GameObject* clone = Object::Instantiate<GameObject>(prefab);
        Instance = clone->GetComponent<T>();
        // A prefab without the behaviour would leave a stray host and no
        // instance: the clone goes and the host is made from scratch.
        if (!Object::op_Implicit(Instance))
        {
            Instance = nullptr;
            Object::DestroyImmediate(clone);
        }
    }
    if (Instance == nullptr)
        Instance = pravik::New<GameObject>()->AddComponent<T>();
    pravik::NotNull(Instance->get_gameObject())->set_name(name);
}

template <typename T> void BridgeSingleton<T>::Initialise()
{
    using TavroEngine::Object;
    initialised = true;
    if (!Object::op_Implicit(Instance))
        Instance = pravik::Cast<T>(this);
    else if (Instance != static_cast<pravik::Object*>(this))
    {
        Object::Destroy(get_ownGameObject());
        return;
    }
    Object::DontDestroyOnLoad(get_ownGameObject());
}

template <typename T> template <typename F> F* BridgeSingleton<T>::AddPlatformFeature()
{
    F* existing = GetComponent<F>();
    if (TavroEngine::Object::op_Implicit(existing))
        return existing;
    pravik::ClassInfo* variant = PlatformVariantOf(pravik::ClassOf<F>());
    if (variant == nullptr)
    {
        TavroEngine::Debug::LogError(
            System::String::Concat(System::String::New("The bridge has no platform variant of "),
                                   pravik::Typeof<F>()->get_FullName(), System::String::New(".")));
        return nullptr;
    }
    return pravik::As<F>(get_ownGameObject()->AddComponent(System::Type::Of(variant)));
}

template <typename T> pravik::ClassInfo* BridgeSingleton<T>::StaticClass()
{
    using S = BridgeSingleton<T>;
    static pravik::MethodInfo methods[] = {
        PRAVIK_CTOR(S, kPublicMethod),
        PRAVIK_METHOD(S, get_Current, kStaticAccessor),
        PRAVIK_METHOD(S, set_Current, kStaticAccessor),
        PRAVIK_METHOD(S, get_ownTransform, kAccessorMethod),
        PRAVIK_METHOD(S, get_ownGameObject, kAccessorMethod),
        PRAVIK_METHOD(S, EnsureInitialised, kPublicMethod),
        PRAVIK_METHOD(S, Awake, kPrivateMethod),
        PRAVIK_METHOD(S, ResetState, kPublicMethod),
        PRAVIK_METHOD(S, OnDestroy, kPrivateMethod),
        PRAVIK_METHOD(S, OnApplicationQuit, kPrivateMethod),
        PRAVIK_METHOD(S, MarkDestroyed, kPublicMethod),
        PRAVIK_METHOD(S, Initialise, kVirtualMethod),
        PRAVIK_METHOD(S, DestroyExplicitly, kPublicMethod),
    };
    static pravik::FieldInfo fields[] = {
        PRAVIK_FIELD(S, ownTransform, pravik::kFieldPrivate),
        PRAVIK_FIELD(S, ownGameObject, pravik::kFieldPrivate),
        PRAVIK_FIELD(S, initialised, pravik::kFieldPrivate),
        PRAVIK_FIELD(S, forceDestroyed, pravik::kFieldPrivate),
    };
    return GenericInstanceClass<S, T>(&BridgeSingletonDefinition,
                                      &pravik::ClassOf<TavroEngine::PravikBehaviour>, methods, fields);
}

// Told of a broadcast by key, with its argument.
class IBridgeObserver
{
public:
    virtual ~IBridgeObserver() = default;
    virtual void OnBridgeBroadcast(System::String* key, pravik::Object* argument) = 0;
};

// The singleton with observers told of its broadcasts, in the order they
// subscribed.
template <typename T> class ObservableBridgeSingleton : public BridgeSingleton<T>
{
public:
    using PravikBase = BridgeSingleton<T>;
    using Observers = System::Collections::Generic::List<pravik::Object*>;
    friend pravik::ClassInfo* PravikClassOf(ObservableBridgeSingleton const*) { return StaticClass(); }

    void Ctor()
    {
        observers = pravik::New<Observers>();
        BridgeSingleton<T>::Ctor();
    }

    // `observer` is a managed object implementing IBridgeObserver.
    void Subscribe(pravik::Object* observer)
    {
        if (observers->Contains(observer))
            return;
        TavroEngine::Debug::Log(System::String::Concat(System::String::New("Bridge observer subscribed: "),
                                                       pravik::NotNull(observer)->ToString()));
        observers->Add(observer);
    }
    bool Unsubscribe(pravik::Object* observer)
    {
        if (!observers->Contains(observer))
            return false;
        TavroEngine::Debug::Log(System::String::Concat(System::String::New("Bridge observer unsubscribed: "),
                                                       pravik::NotNull(observer)->ToString()));
        observers->Remove(observer);
        return true;
    }
    void Broadcast(System::String* key, pravik::Object* argument)
    {
        TavroEngine::Debug::Log(
            System::String::Concat(System::String::New("Bridge broadcast from "), this->ToString(),
                                   System::String::Concat(System::String::New(": "), key)));
        for (int32_t i = 0; i < observers->get_Count(); ++i)
            pravik::NotNull(dynamic_cast<IBridgeObserver*>(observers->get_Item(i)))
                ->OnBridgeBroadcast(key, argument);
    }

    static pravik::ClassInfo* StaticClass()
    {
        using S = ObservableBridgeSingleton<T>;
        static pravik::MethodInfo methods[] = {
            PRAVIK_CTOR(S, kPublicMethod),
            PRAVIK_METHOD(S, Subscribe, kPublicMethod),
            PRAVIK_METHOD(S, Unsubscribe, kPublicMethod),
            PRAVIK_METHOD(S, Broadcast, kPublicMethod),
        };
        static pravik::FieldInfo fields[] = {
            PRAVIK_FIELD(S, observers, pravik::kFieldPrivate),
        };
        return GenericInstanceClass<S, T>(&ObservableBridgeSingletonDefinition,
                                          &pravik::ClassOf<BridgeSingleton<T>>, methods, fields);
    }

    Observers* observers = nullptr;
};

} // namespace game
