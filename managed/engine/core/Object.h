#pragma once
// TavroEngine.Object: the managed counterpart of an engine object, base of
// every managed class that mirrors one (components, game objects, scripts,
// assets). It holds the engine object's identity and decides when two such
// references are equal and when one counts as null: a reference whose engine
// object is gone behaves like null under ==, != and the bool test.
//
// The scripting bridge writes both fields (it binds the engine object and
// clears m_CachedPtr when the engine object is destroyed); managed code only
// reads them. The equality rules read the fields alone and never call the
// engine, so they are cheap enough for per-frame null checks.
#include <cstddef>
#include <cstdint>

#include "managed/engine/math/Quaternion.h"
#include "managed/engine/math/Vector3.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Primitives.h"
#include "platform/pravik/Type.h"

namespace TavroEngine
{

// The engine keeps six bits of it (0 to 63); the numbers cross unchanged.
enum class HideFlags : int32_t
{
    None = 0,
    HideInHierarchy = 1,
    HideInInspector = 2,
    DontSaveInEditor = 4,
    NotEditable = 8,
    DontSaveInBuild = 16,
    DontUnloadUnusedAsset = 32,
    DontSave = 52,
    HideAndDontSave = 61,
};
PRAVIK_ENUM(HideFlags);

class Object : public pravik::Object
{
    PRAVIK_OBJECT(Object, pravik::Object)
public:
    // The root constructor only: the creating binding of a derived class, or
    // the bridge, attaches the engine object afterwards.
    void Ctor() { pravik::Object::Ctor(); }

    int32_t GetInstanceID() { return m_InstanceID; }
    pravik::IntPtr GetCachedPtr() { return m_CachedPtr; }
    int32_t GetHashCode() override { return m_InstanceID; }
    // `other` as an engine object (any other class counts as null).
    bool Equals(pravik::Object* other) override
    {
        return CompareEngineObjects(this, pravik::As<Object>(other));
    }
    System::String* ToString() override;

    static bool op_Equality(Object* x, Object* y) { return CompareEngineObjects(x, y); }
    static bool op_Inequality(Object* x, Object* y) { return !CompareEngineObjects(x, y); }
    // The bool test: a non-null reference to a live engine object.
    static bool op_Implicit(Object* exists) { return exists != nullptr && exists->HasLiveNativeObject(); }

    System::String* get_name();
    void set_name(System::String* value);
    HideFlags get_hideFlags();
    void set_hideFlags(HideFlags value);

    static Object* Instantiate(Object* source);
    static Object* Instantiate(Object* source, Vector3 position, Quaternion rotation);
    // A clone that is not a T raises InvalidCastException naming both types.
    template <typename T> static T* Instantiate(T* source)
    {
        RequireNonNullArgument(source, kInstantiateNullMessage);
        return pravik::Cast<T>(Internal_CloneSingle(source));
    }
    static Object* Internal_CloneSingle(Object* data);
    static Object* Internal_InstantiateSingle(Object* data, Vector3 position, Quaternion rotation);
    static Object* INTERNAL_CALL_Internal_InstantiateSingle(Object* data, Vector3& position,
                                                            Quaternion& rotation);

    static void Destroy(Object* obj, float t);
    static void Destroy(Object* obj) { Destroy(obj, 0.0f); }
    static void DestroyImmediate(Object* obj, bool allowDestroyingAssets);
    static void DestroyImmediate(Object* obj) { DestroyImmediate(obj, false); }
    static void DestroyObject(Object* obj, float t);
    static void DestroyObject(Object* obj) { DestroyObject(obj, 0.0f); }
    static void DontDestroyOnLoad(Object* target);

    static pravik::Array<Object*>* FindObjectsOfType(System::Type* type);
    // The live objects of T, as an array of T (empty, never null, when there
    // are none).
    template <typename T> static pravik::Array<T*>* FindObjectsOfType()
    {
        return CastElements<T>(FindObjectsOfType(pravik::Typeof<T>()));
    }
    template <typename T> static T* FindObjectOfType()
    {
        return pravik::Cast<T>(FindObjectOfType(pravik::Typeof<T>()));
    }
    // A new array of T holding the objects in order: null gives null, null
    // elements stay null, and an element that is not a T stops the copy with
    // InvalidCastException (the part filled is dropped).
    template <typename T> static pravik::Array<T*>* CastElements(pravik::Array<Object*>* objects)
    {
        if (objects == nullptr)
            return nullptr;
        uint32_t length = objects->Length();
        auto* typed = pravik::Array<T*>::New(length);
        for (uint32_t i = 0; i < length; ++i)
            typed->Data()[i] = pravik::Cast<T>(objects->Data()[i]);
        return typed;
    }
    // Element 0 of FindObjectsOfType, null for an empty array; a null array
    // (a bad type, after the engine's log) raises NullReferenceException.
    static Object* FindObjectOfType(System::Type* type);
    static pravik::Array<Object*>* FindSceneObjectsOfType(System::Type* type);
    static pravik::Array<Object*>* FindObjectsOfTypeIncludingAssets(System::Type* type);
    static bool DoesObjectWithInstanceIDExist(int32_t instanceID);

    static constexpr const char* kInstantiateNullMessage = "The Object you want to instantiate is null.";

    int32_t m_InstanceID;       // 0 while no engine object is attached; kept after destruction
    pravik::IntPtr m_CachedPtr; // the engine object; zero when none is attached or it is gone

private:
    bool HasLiveNativeObject() { return m_CachedPtr.m_value != nullptr; }
    // Both null: equal. Both set: equal instance IDs (liveness not asked).
    // One set: equal when that one is not alive.
    static bool CompareEngineObjects(Object* x, Object* y)
    {
        if (x == nullptr || y == nullptr)
        {
            Object* set = x != nullptr ? x : y;
            return set == nullptr || !set->HasLiveNativeObject();
        }
        return x->m_InstanceID == y->m_InstanceID;
    }
    // ArgumentException with the message for a null reference; a reference
    // whose engine object is gone passes.
    static void RequireNonNullArgument(pravik::Object* argument, const char* message);
};

// The bridge and native code read both fields at these places.
static_assert(offsetof(Object, m_InstanceID) == 16);
static_assert(offsetof(Object, m_CachedPtr) == 24);

} // namespace TavroEngine
