#pragma once
// SoundDeck.Singleton<T>: keeps exactly one live T for the run. The first
// read of Instance adopts the one T already loaded (renamed after T, living
// as long as its scene), or, when there is none or there are several,
// makes a new one that survives scene loads; several are logged once and
// destroyed at the end of the frame.
//
//   class SoundManager : public SoundDeck::Singleton<SoundManager> { ... };
//   SoundManager* manager = SoundManager::get_Instance();
#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PravikBehaviour.h"

namespace SoundDeck
{

pravik::ClassInfo* SingletonDefinition();

template <typename T> class Singleton : public TavroEngine::PravikBehaviour
{
public:
    using PravikBase = TavroEngine::PravikBehaviour;
    friend pravik::ClassInfo* PravikClassOf(Singleton const*) { return StaticClass(); }

    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    static T* get_Instance();
    // Keeps the value only when it is a T (anything else clears the cache).
    static void set_Instance(pravik::Object* value) { Instance = pravik::As<T>(value); }

    static pravik::ClassInfo* StaticClass();

    // The cached instance (class-wide, one per T; static data the collector scans).
    static inline T* Instance = nullptr;

private:
    static System::String* TypeName() { return System::String::New(pravik::ClassOf<T>()->decl.name); }
};

template <typename T> T* Singleton<T>::get_Instance()
{
    using TavroEngine::Object;
    if (Object::op_Implicit(Instance))
        return Instance;
    auto* found =
        pravik::NotNull(pravik::As<pravik::Array<T*>>(Object::FindObjectsOfType(pravik::Typeof<T>())));
    uint32_t count = found->Length();
    if (count == 1)
    {
        Instance = found->Data()[0];
        pravik::NotNull(pravik::NotNull(Instance)->get_gameObject())->set_name(TypeName());
        return Instance;
    }
    if (count > 1)
    {
        TavroEngine::Debug::LogError(System::String::Concat(
            System::String::New("More than one "), TypeName(),
            System::String::New(
                " was loaded; all of them go at the end of the frame and one new one is made.")));
        for (uint32_t i = 0; i < count; ++i)
            Object::Destroy(pravik::NotNull(found->Data()[i])->get_gameObject());
    }
    TavroEngine::GameObject* gameObject = pravik::New<TavroEngine::GameObject>(
        TypeName(), pravik::Array<System::Type*>::New({pravik::Typeof<T>()}));
    Instance = gameObject->GetComponent<T>();
    Object::DontDestroyOnLoad(gameObject);
    return Instance;
}

template <typename T> pravik::ClassInfo* Singleton<T>::StaticClass()
{
    using S = Singleton<T>;
    static pravik::MethodInfo methods[] = {
        PRAVIK_CTOR(S, game::kPublicMethod),
        PRAVIK_METHOD(S, get_Instance, game::kStaticAccessor),
        PRAVIK_METHOD(S, set_Instance, game::kStaticAccessor),
    };
    return game::GenericInstanceClass<S, T>(&SingletonDefinition,
                                            &pravik::ClassOf<TavroEngine::PravikBehaviour>, methods);
}

} // namespace SoundDeck
