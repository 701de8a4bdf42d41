#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/scripting/AnimationBindingRegistry.h"

class Object;
class Transform;
class GameObject;
struct ScriptingClass;

// One animated property: the path hash of the transform or game object it
// lives on, and what it is there.
struct GenericBinding
{
    uint32_t path = 0;
    // Transforms: 1 position, 2 rotation, 3 scale, 4 Euler rotation; other
    // classes: the field path's hash or a custom binding's own value.
    uint32_t attribute = 0;
    int32_t script = 0; // the script asset's instance ID for class 114
    uint16_t classID = 0;
    uint8_t customType = 0; // 0 a generic field; Euler curves: 10 + rotation order
    uint8_t isObjectReference = 0;
};

enum TransformChannel : uint32_t
{
    kTransformPosition = 1,
    kTransformRotation = 2,
    kTransformScale = 3,
    kTransformEulerRotation = 4,
};

// The float components one binding animates.
int GetBindingComponentCount(const GenericBinding& binding);

enum BindType : int32_t
{
    kUnbound = 0,
    kBindTransformPosition = 1,
    kBindTransformRotation = 2,
    kBindTransformScale = 3,
    kBindTransformEuler = 4,
    kBindFloat = 5,
    kBindBool = 6,
    kBindGameObjectActive = 7,
    kBindScriptObjectReference = 9,
    kFirstCustomBindType = 20,
    kCustomBindTypeCount = 26,
};

// What BindCurve answers besides a class ID or a custom binding's kind.
constexpr int32_t kBindFailed = -1;
constexpr int32_t kBoolLikeValue = 100001;
constexpr int32_t kFloatValue = 100002;

// A binding resolved against a live object.
struct BoundCurve
{
    void* targetAddress = nullptr;
    int32_t bindType = kUnbound;
    AnimationPropertyBinding* customBinding = nullptr;
    Object* targetObject = nullptr;
    // What the custom binding chose when it bound.
    BoundAnimationValue customValue;
    // Bind type 9: the class the field's objects must be or derive from.
    int32_t objectClassID = -1;
};

// A class's or a script's animatable fields, sorted by hash (unsigned).
struct PropertyBindingEntry
{
    uint32_t hash;
    int32_t offset;
    int32_t bindType; // 5, 6 or 9
    int32_t classID;  // bind type 9: the referenced class, else -1
};

struct PropertyBindingTable
{
    ScriptingClass* scriptClass = nullptr; // null for a native class
    int32_t classID = 0;
    dynamic_array<PropertyBindingEntry> entries = dynamic_array<PropertyBindingEntry>(kMemAnimation);
};

// The process's registry of custom bindings and its cached field tables.
class AnimationBindingCache : public AnimationBindingRegistry
{
public:
    static constexpr int32_t kClassSlotCount = 327;

    AnimationBindingCache();
    ~AnimationBindingCache() override;

    // A custom type outside the 26 slots is refused with an error.
    void RegisterBinding(int32_t classID, int32_t customType, AnimationPropertyBinding* binding) override;
    void UnregisterBinding(int32_t classID, int32_t customType) override;

    AnimationPropertyBinding* GetCustomBinding(int32_t customType) const;
    uint32_t GetActiveHash() const { return m_IsActiveHash; }
    // The native class table of the component's class, built on first use;
    // null for a class ID outside the slots.
    const PropertyBindingTable* GetClassTable(Object& component);
    // The script's table, built on first use from the behaviour.
    const PropertyBindingTable* GetScriptTable(ScriptingClass* scriptClass, Object& behaviour);
    // Script tables follow the script classes, which a reload replaces.
    void ClearScriptTables();
    uint64_t GetScriptTableCount() const { return m_ScriptTables.size(); }

    struct Registration
    {
        uint32_t classID;
        uint32_t customType;
    };
    const dynamic_array<Registration>& GetRegistrations() const { return m_Registrations; }

private:
    dynamic_array<Registration> m_Registrations = dynamic_array<Registration>(kMemDynamicArray);
    dynamic_array<AnimationPropertyBinding*> m_CustomBindings =
        dynamic_array<AnimationPropertyBinding*>(kMemDynamicArray);
    dynamic_array<PropertyBindingTable*> m_ClassTables =
        dynamic_array<PropertyBindingTable*>(kMemDynamicArray);
    dynamic_array<PropertyBindingTable*> m_ScriptTables =
        dynamic_array<PropertyBindingTable*>(kMemDynamicArray);
    uint32_t m_IsActiveHash = 0;
};

// The cache the start-up installed, or null.
AnimationBindingCache* GetAnimationBindingCache();
// Creates the cache and installs it as the engine's binding registry, so the
// modules' class initializers that follow register into it. Each time the
// script classes are set up again the cache's script tables are freed.
void InstallAnimationBindingCache();
void RemoveAnimationBindingCache();

// Resolves the binding on the object of the transform found at its path.
// Fails (-1, bind type 0) silently; otherwise 100001 for a bool-like value,
// 100002 for a float, the referenced class ID for an object reference, or
// the custom binding's answer.
int32_t BindCurve(AnimationBindingCache& cache, const GenericBinding& binding, Transform& transform,
                  BoundCurve& out);

// Bool-like targets take true beyond +-0.001. Game-object activity and
// custom bindings report no change.
bool SetBoundFloat(const BoundCurve& bound, float value);
float GetBoundFloat(const BoundCurve& bound);
bool SetBoundObject(const BoundCurve& bound, int32_t instanceID);
int32_t GetBoundObject(const BoundCurve& bound);
