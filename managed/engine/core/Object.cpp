/*
 * Carries the engine-facing half of Object into native code through bindings keyed by managed
 * signature, and registers Object and HideFlags with the runtime. Names, hide flags, cloning,
 * destruction and searches pass through here, while identity, equality and liveness are settled
 * inline in the header from the two fields. Instantiate adds a null check before its binding, and
 * FindObjectOfType reduces an array search to one element. The other methods hand their arguments
 * on unchecked.
 */
#include "managed/engine/core/Object.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"
#include "platform/pravik/Exception.h"

namespace TavroEngine
{

namespace
{
// The string spells the managed signature and the template argument repeats it in C++, so a change
// to one needs the same change in the other. An instance method gets its object as an explicit
// first argument: set_name(System.String) is bound as void(Object*, System::String*).
Binding<System::String*(Object*)> s_GetName("TavroEngine.Object::get_name()");
Binding<void(Object*, System::String*)> s_SetName("TavroEngine.Object::set_name(System.String)");
Binding<HideFlags(Object*)> s_GetHideFlags("TavroEngine.Object::get_hideFlags()");
Binding<void(Object*, HideFlags)> s_SetHideFlags("TavroEngine.Object::set_hideFlags(TavroEngine.HideFlags)");
Binding<System::String*(Object*)> s_ToString("TavroEngine.Object::ToString()");
Binding<Object*(Object*)> s_CloneSingle("TavroEngine.Object::Internal_CloneSingle(TavroEngine.Object)");
// Position and rotation cross by reference, so the & appears both in the signature string and in
// the C++ type.
Binding<Object*(Object*, Vector3&, Quaternion&)> s_InstantiateSingle(
    "TavroEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle(TavroEngine.Object,TavroEngine.Vector3&,"
    "TavroEngine.Quaternion&)");
Binding<void(Object*, float)> s_Destroy("TavroEngine.Object::Destroy(TavroEngine.Object,System.Single)");
Binding<void(Object*, bool)>
    s_DestroyImmediate("TavroEngine.Object::DestroyImmediate(TavroEngine.Object,System.Boolean)");
Binding<void(Object*, float)>
    s_DestroyObject("TavroEngine.Object::DestroyObject(TavroEngine.Object,System.Single)");
Binding<void(Object*)> s_DontDestroyOnLoad("TavroEngine.Object::DontDestroyOnLoad(TavroEngine.Object)");
Binding<pravik::Array<Object*>*(System::Type*)>
    s_FindObjectsOfType("TavroEngine.Object::FindObjectsOfType(System.Type)");
Binding<pravik::Array<Object*>*(System::Type*)>
    s_FindSceneObjectsOfType("TavroEngine.Object::FindSceneObjectsOfType(System.Type)");
Binding<pravik::Array<Object*>*(System::Type*)>
    s_FindObjectsOfTypeIncludingAssets("TavroEngine.Object::FindObjectsOfTypeIncludingAssets(System.Type)");
Binding<bool(int32_t)>
    s_DoesObjectWithInstanceIDExist("TavroEngine.Object::DoesObjectWithInstanceIDExist(System.Int32)");

// The numbers repeat the C++ enumerators and must change with them. The last two are combinations:
// DontSave is 4 + 16 + 32 = 52, and HideAndDontSave adds 1 and 8 to that for 61, which leaves
// HideInInspector (2) out.
const pravik::EnumValue kHideFlagsNames[] = {
    {"None", 0},
    {"HideInHierarchy", 1},
    {"HideInInspector", 2},
    {"DontSaveInEditor", 4},
    {"NotEditable", 8},
    {"DontSaveInBuild", 16},
    {"DontUnloadUnusedAsset", 32},
    {"DontSave", 52},
    {"HideAndDontSave", 61},
};

// Both are private in metadata though public in C++, where the header's offset asserts need to
// reach them.
pravik::FieldInfo kObjectFields[] = {
    PRAVIK_FIELD(Object, m_InstanceID, pravik::kFieldPrivate),
    PRAVIK_FIELD(Object, m_CachedPtr, pravik::kFieldPrivate),
};
// An overloaded name needs a cast to the exact signature, since its address alone is ambiguous.
// The cast for one-argument Instantiate would also fit the template with T = Object, but the
// language prefers the plain function. The template forms have no entry of their own.
pravik::MethodInfo kObjectMethods[] = {
    PRAVIK_CTOR(Object, kPublicMethod),
    PRAVIK_METHOD(Object, GetInstanceID, kPublicMethod),
    PRAVIK_METHOD(Object, GetHashCode, kOverrideMethod),
    PRAVIK_METHOD(Object, Equals, kOverrideMethod),
    PRAVIK_METHOD(Object, op_Equality, kStaticOperator),
    PRAVIK_METHOD(Object, op_Inequality, kStaticOperator),
    PRAVIK_METHOD(Object, op_Implicit, kStaticOperator),
    PRAVIK_METHOD(Object, GetCachedPtr, pravik::kMethodAssembly),
    PRAVIK_METHOD(Object, get_name, kAccessorMethod),
    PRAVIK_METHOD(Object, set_name, kAccessorMethod),
    PRAVIK_METHOD(Object, get_hideFlags, kAccessorMethod),
    PRAVIK_METHOD(Object, set_hideFlags, kAccessorMethod),
    PRAVIK_METHOD(Object, ToString, kOverrideMethod),
    PRAVIK_METHOD_AS("Instantiate", static_cast<Object* (*)(Object*)>(&Object::Instantiate), kStaticMethod),
    PRAVIK_METHOD_AS("Instantiate",
                     static_cast<Object* (*)(Object*, Vector3, Quaternion)>(&Object::Instantiate),
                     kStaticMethod),
    PRAVIK_METHOD(Object, Internal_CloneSingle, kPrivateStatic),
    PRAVIK_METHOD(Object, Internal_InstantiateSingle, kPrivateStatic),
    PRAVIK_METHOD(Object, INTERNAL_CALL_Internal_InstantiateSingle, kPrivateStatic),
    PRAVIK_METHOD_AS("Destroy", static_cast<void (*)(Object*, float)>(&Object::Destroy), kStaticMethod),
    PRAVIK_METHOD_AS("Destroy", static_cast<void (*)(Object*)>(&Object::Destroy), kStaticMethod),
    PRAVIK_METHOD_AS("DestroyImmediate", static_cast<void (*)(Object*, bool)>(&Object::DestroyImmediate),
                     kStaticMethod),
    PRAVIK_METHOD_AS("DestroyImmediate", static_cast<void (*)(Object*)>(&Object::DestroyImmediate),
                     kStaticMethod),
    PRAVIK_METHOD_AS("DestroyObject", static_cast<void (*)(Object*, float)>(&Object::DestroyObject),
                     kStaticMethod),
    PRAVIK_METHOD_AS("DestroyObject", static_cast<void (*)(Object*)>(&Object::DestroyObject), kStaticMethod),
    PRAVIK_METHOD(Object, DontDestroyOnLoad, kStaticMethod),
    PRAVIK_METHOD_AS("FindObjectsOfType",
                     static_cast<pravik::Array<Object*>* (*)(System::Type*)>(&Object::FindObjectsOfType),
                     kStaticMethod),
    PRAVIK_METHOD_AS("FindObjectOfType", static_cast<Object* (*)(System::Type*)>(&Object::FindObjectOfType),
                     kStaticMethod),
    PRAVIK_METHOD(Object, FindSceneObjectsOfType, kStaticMethod),
    PRAVIK_METHOD(Object, FindObjectsOfTypeIncludingAssets, kStaticMethod),
    PRAVIK_METHOD(Object, DoesObjectWithInstanceIDExist, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_ENUM(HideFlags, {.image = kEngineImage,
                               .nameSpace = "TavroEngine",
                               .name = "HideFlags",
                               .enumBase = &pravik::ClassOf<int32_t>,
                               .enumValues = kHideFlagsNames});
// Sequential layout keeps the fields in declaration order, which the fixed offsets rely on: the
// four-byte ID at 16 ends at 20, and pointer alignment moves m_CachedPtr to 24.
PRAVIK_DEFINE_CLASS(Object, {.image = kEngineImage,
                             .nameSpace = "TavroEngine",
                             .name = "Object",
                             .flags = pravik::kTypePublic | pravik::kTypeSequentialLayout,
                             .fields = kObjectFields,
                             .methods = kObjectMethods});

// No liveness test is made here or in the accessors below: an object whose m_CachedPtr is already
// zero still goes to the binding.
System::String* Object::ToString()
{
    return s_ToString(this);
}

System::String* Object::get_name()
{
    return s_GetName(this);
}

void Object::set_name(System::String* value)
{
    s_SetName(this, value);
}

HideFlags Object::get_hideFlags()
{
    return s_GetHideFlags(this);
}

void Object::set_hideFlags(HideFlags value)
{
    s_SetHideFlags(this, value);
}

// Tests the raw pointer on purpose of the rule it enforces: op_Equality with null is also true for
// a destroyed object and would reject that here as well.
void Object::RequireNonNullArgument(pravik::Object* argument, const char* message)
{
    if (argument == nullptr)
        pravik::ThrowArgument(message);
}

// Serves callers that hold a plain Object*. For a derived static type, overload resolution picks
// the header's template instead, which repeats this check and casts the clone back to T.
Object* Object::Instantiate(Object* source)
{
    RequireNonNullArgument(source, kInstantiateNullMessage);
    return Internal_CloneSingle(source);
}

// The engine receives references to this call's own copies of position and rotation, so nothing
// written through them could reach the caller's values.
Object* Object::Instantiate(Object* source, Vector3 position, Quaternion rotation)
{
    RequireNonNullArgument(source, kInstantiateNullMessage);
    return INTERNAL_CALL_Internal_InstantiateSingle(source, position, rotation);
}

// Has no null check of its own; both one-argument Instantiate forms check the source before they
// come here.
Object* Object::Internal_CloneSingle(Object* data)
{
    return s_CloneSingle(data);
}

// Same forwarding as the positioned Instantiate but without the null check. Instantiate does not
// pass through here, so a change in this body leaves it unaffected.
Object* Object::Internal_InstantiateSingle(Object* data, Vector3 position, Quaternion rotation)
{
    return INTERNAL_CALL_Internal_InstantiateSingle(data, position, rotation);
}

Object* Object::INTERNAL_CALL_Internal_InstantiateSingle(Object* data, Vector3& position,
                                                         Quaternion& rotation)
{
    return s_InstantiateSingle(data, position, rotation);
}

// A null object or a negative delay is not caught here and reaches the binding as given. The
// one-argument form passes a delay of 0.
void Object::Destroy(Object* obj, float t)
{
    s_Destroy(obj, t);
}

void Object::DestroyImmediate(Object* obj, bool allowDestroyingAssets)
{
    s_DestroyImmediate(obj, allowDestroyingAssets);
}

// Has its own binding and is not routed through Destroy, so a change to one does not carry over to
// the other.
void Object::DestroyObject(Object* obj, float t)
{
    s_DestroyObject(obj, t);
}

void Object::DontDestroyOnLoad(Object* target)
{
    s_DontDestroyOnLoad(target);
}

// The array is typed as Object whatever type was asked for; the header's template form copies it
// into an array of T.
pravik::Array<Object*>* Object::FindObjectsOfType(System::Type* type)
{
    return s_FindObjectsOfType(type);
}

// Runs the full search and keeps one element: with five matches the binding still returns five and
// four are dropped. It costs as much as FindObjectsOfType, so it is a poor fit for per-frame use.
Object* Object::FindObjectOfType(System::Type* type)
{
    pravik::Array<Object*>* objects = pravik::NotNull(FindObjectsOfType(type));
    return objects->Length() > 0 ? objects->Data()[0] : nullptr;
}

pravik::Array<Object*>* Object::FindSceneObjectsOfType(System::Type* type)
{
    return s_FindSceneObjectsOfType(type);
}

pravik::Array<Object*>* Object::FindObjectsOfTypeIncludingAssets(System::Type* type)
{
    return s_FindObjectsOfTypeIncludingAssets(type);
}

// Needs only the number, not a reference. An ID read earlier with GetInstanceID can therefore
// still be asked about after the reference has been let go.
bool Object::DoesObjectWithInstanceIDExist(int32_t instanceID)
{
    return s_DoesObjectWithInstanceIDExist(instanceID);
}

} // namespace TavroEngine
