/*
 * Resolves animation bindings, which name a property by class and hash, to something a curve can
 * write each frame. BindCurve picks a route (custom binding, script field, active state or native
 * field) and fills a BoundCurve; the Set and Get functions at the end then work from that alone,
 * with no further lookup. For native and script fields, the offsets come from tables built from a
 * type tree on first use, sorted by hash and kept in AnimationBindingCache. Script tables are
 * dropped when scripts reload, while class tables last as long as the cache. One process-wide
 * cache is installed and removed through g_Cache.
 */
#include "runtime/animation/GenericBinding.h"

#include <algorithm>

#include "runtime/animation/AnimationNameHash.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/statics/StaticInitialization.h"
#include "runtime/persistence/serialize/ObjectSerialization.h"
#include "runtime/persistence/typetree/TypeTree.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/CoreScriptingClasses.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/PravikScript.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingWrappers.h"

namespace
{
// A node with this flag gets no entry of its own, but Collect still visits its children.
constexpr uint32_t kNeverAnimatedMeta = 1u << 23;
constexpr uint32_t kBoolByteMeta = 1u << 8;
// Marks a type tree offset as lying inside the managed instance instead of the native object. The
// bit is masked off before the offset is stored: 0x80000018 becomes 24.
constexpr uint32_t kScriptFieldBit = 0x80000000u;
constexpr int kClassTypeCode = 18;

AnimationBindingCache* g_Cache = nullptr;

// Only floats and bools can be animated by value. A UInt8 counts as a bool when its meta flag says
// so; integers, strings and structs come back as kUnbound.
int32_t ValueBindType(TypeTreeIterator node)
{
    const TypeTreeNode& stored = node.GetNode();
    if ((stored.m_MetaFlag & kNeverAnimatedMeta) != 0)
        return kUnbound;
    const char* type = node.GetTypeName();
    if (std::strcmp(type, "float") == 0)
        return kBindFloat;
    if (std::strcmp(type, "bool") == 0)
        return kBindBool;
    if (std::strcmp(type, "UInt8") == 0 && (stored.m_MetaFlag & kBoolByteMeta) != 0)
        return kBindBool;
    return kUnbound;
}

// Walks a type tree depth first and appends an entry for each field a curve can target. With a
// null scriptClass it takes native fields only; with a class set, it takes fields of the managed
// instance and top-level object references.
struct FieldCollector
{
    TypeTree& tree;
    // Null for a native class.
    ScriptingClassPtr scriptClass;
    dynamic_array<PropertyBindingEntry>& entries;

    void Collect(TypeTreeIterator node, uint32_t parentState, bool topLevel)
    {
        // The running state is handed to the children as it is, so that a nested field continues
        // its parent's hash. Only the copy stored in an entry is inverted (~state), which finishes
        // the hash; passing the inverted value down would give the children wrong hashes.
        const uint32_t state = AppendPathHash(parentState, node.GetFieldName(), '.');
        const int32_t offset = tree.GetByteOffset(node);
        const bool scriptField = offset != -1 && (uint32_t(offset) & kScriptFieldBit) != 0;
        const int32_t bindType = ValueBindType(node);
        if (scriptClass == nullptr)
        {
            if (!scriptField && offset != -1 && bindType != kUnbound)
                entries.push_back(PropertyBindingEntry{~state, offset, bindType, -1});
        }
        else if (scriptField && bindType != kUnbound)
        {
            // An offset of -1 also has bit 31 set: such a field is not in
            // the instance and is never a target.
            entries.push_back(
                PropertyBindingEntry{~state, int32_t(uint32_t(offset) & ~kScriptFieldBit), bindType, -1});
        }
        else if (topLevel && bindType == kUnbound)
            CollectObjectReference(node, state);
        // Children are visited whether or not the node itself was recorded, so the floats inside a
        // struct are found. They are passed topLevel as false, which keeps object references
        // nested in a struct out of the table.
        for (TypeTreeIterator child = node.FirstChild(); child; child = child.NextSibling())
            Collect(child, state, false);
    }

    // Records a script field that refers to an engine object. The offset comes from the scripting
    // runtime and not from the type tree, and the engine class of the field's declared type goes
    // into the entry, where SetBoundObject later finds it for its type check.
    void CollectObjectReference(TypeTreeIterator node, uint32_t state)
    {
        ScriptingFieldPtr field = ScriptingClassGetFieldFromName(scriptClass, node.GetFieldName());
        if (field == nullptr)
            return;
        ScriptingTypePtr type = ScriptingFieldGetType(field);
        if (type == nullptr || ScriptingTypeGetTypeCode(type) != kClassTypeCode)
            return;
        const int32_t classID = ScriptingClassToClassID(ScriptingTypeGetClassOrElementClass(type));
        const uint32_t fieldOffset = ScriptingFieldGetOffset(field);
        // Fields whose class has no usable engine class ID are left out, as are those typed as the
        // script behaviour class. An offset with bit 31 set would turn negative in the entry's
        // int32_t, so it is refused as well.
        if (classID == -1 || classID == 0 || classID == ClassID::kPravikBehaviour || fieldOffset == 0 ||
            fieldOffset >= kScriptFieldBit)
            return;
        entries.push_back(
            PropertyBindingEntry{~state, int32_t(fieldOffset), kBindScriptObjectReference, classID});
    }
};

// Builds the table for one class from the type tree of a sample object; the caller owns the
// result. The tree is local, so entries keep only hashes, offsets and type codes and no pointer
// into it.
PropertyBindingTable* BuildPropertyBindingTable(Object& object, ScriptingClassPtr scriptClass,
                                                int32_t classID)
{
    TypeTree tree(kMemTypeTree);
    GenerateTypeTree(object, tree, 0);
    PropertyBindingTable* table = TavroNew<PropertyBindingTable>(kMemAnimation);
    table->scriptClass = scriptClass;
    table->classID = classID;
    FieldCollector collector{tree, scriptClass, table->entries};
    for (TypeTreeIterator field = tree.Root().FirstChild(); field; field = field.NextSibling())
        collector.Collect(field, kEmptyPathState, true);
    // FindPropertyBinding does a binary search on the hash, so the entries must be in ascending
    // order before the table is handed out.
    std::sort(table->entries.begin(), table->entries.end(),
              [](const PropertyBindingEntry& a, const PropertyBindingEntry& b) { return a.hash < b.hash; });
    return table;
}

// Looks up the binding's hash and, on success, fills out with the field's address. The return
// value tells the caller what kind of value to supply: kFloatValue, kBoolLikeValue, or the engine
// class ID for an object reference. kBindFailed leaves out unbound or untouched.
int32_t FindPropertyBinding(const PropertyBindingTable& table, const GenericBinding& binding, void* base,
                            Object& target, BoundCurve& out)
{
    const PropertyBindingEntry* begin = table.entries.begin();
    const PropertyBindingEntry* end = table.entries.end();
    const PropertyBindingEntry* found =
        std::lower_bound(begin, end, binding.attribute,
                         [](const PropertyBindingEntry& entry, uint32_t hash) { return entry.hash < hash; });
    if (found == end || found->hash != binding.attribute)
        return kBindFailed;
    int32_t result = kBindFailed;
    // The kind of curve must match the kind of field: an object curve on a float field fails, and
    // so does a float curve on an object reference.
    if (binding.isObjectReference == 0)
        result = found->bindType == kBindFloat  ? kFloatValue
                 : found->bindType == kBindBool ? kBoolLikeValue
                                                : kBindFailed;
    else if (found->bindType == kBindScriptObjectReference)
        result = found->classID;
    if (result == kBindFailed)
    {
        out = BoundCurve{};
        return kBindFailed;
    }
    // For a native class base is the component itself, for a script it is the managed instance,
    // matching the offsets in the respective table. The result is a raw pointer, good only while
    // that memory stays in place.
    out.targetAddress = static_cast<uint8_t*>(base) + found->offset;
    out.bindType = found->bindType;
    out.customBinding = nullptr;
    out.targetObject = &target;
    out.objectClassID = found->classID;
    return result;
}

// The behaviour whose managed instance is of the script's class or derives
// from it; null when there is none or it has no instance yet.
PravikBehaviour* FindScriptBehaviour(GameObject& gameObject, ScriptingClassPtr scriptClass)
{
    // The first match in component order wins, so when an object carries two behaviours of the
    // same script, the second is not reached.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (!IsDerivedFrom(gameObject.GetComponentClassIDAt(i), ClassID::kPravikBehaviour))
            continue;
        PravikBehaviour* behaviour = static_cast<PravikBehaviour*>(gameObject.GetComponentAt(i));
        ScriptingObjectPtr instance = behaviour->GetInstance();
        if (instance == nullptr)
            continue;
        ScriptingClassPtr klass = ScriptingObjectGetClass(instance);
        if (klass == scriptClass || ScriptingClassIsSubclassOf(klass, scriptClass))
            return behaviour;
    }
    return nullptr;
}

// Null covers an ID of 0, an ID that resolves to nothing and an object that is not a script. The
// script's own class is passed on unchecked, so callers test the result for null.
ScriptingClassPtr ScriptClassOf(int32_t scriptInstanceID)
{
    Object* script = scriptInstanceID != 0 ? InstanceIDToObject(scriptInstanceID) : nullptr;
    if (script == nullptr || !IsDerivedFrom(script->GetClassID(), ClassID::kPravikScript))
        return nullptr;
    return static_cast<PravikScript*>(script)->GetScriptClass();
}

int32_t BindCustomProperty(AnimationBindingCache& cache, const GenericBinding& binding,
                           GameObject& gameObject, BoundCurve& out)
{
    Object* component = nullptr;
    if (binding.classID == ClassID::kPravikBehaviour)
    {
        ScriptingClassPtr scriptClass = ScriptClassOf(binding.script);
        component = scriptClass != nullptr ? FindScriptBehaviour(gameObject, scriptClass) : nullptr;
    }
    else
        component = gameObject.FindComponentDerived(binding.classID);
    AnimationPropertyBinding* custom = cache.GetCustomBinding(binding.customType);
    if (component == nullptr || custom == nullptr)
        return kBindFailed;
    // Filled as a local and copied to out only after BindValue succeeds, so a refused binding
    // leaves nothing half set in the caller's curve.
    BoundCurve bound;
    // The custom type doubles as the bind type and reaches the default case of SetBoundFloat and
    // GetBoundFloat. A custom type number equal to a built-in kind would be caught by that kind's
    // case instead.
    bound.bindType = binding.customType;
    bound.customBinding = custom;
    bound.targetObject = component;
    AnimationBindingRecord record;
    record.attribute = binding.attribute;
    record.customType = binding.customType;
    record.isObjectReference = binding.isObjectReference != 0;
    const int32_t result = custom->BindValue(*component, record, bound.customValue);
    if (result == kBindFailed)
        return kBindFailed;
    out = bound;
    return result;
}

int32_t BindScriptProperty(AnimationBindingCache& cache, const GenericBinding& binding,
                           GameObject& gameObject, BoundCurve& out)
{
    ScriptingClassPtr scriptClass = ScriptClassOf(binding.script);
    if (scriptClass == nullptr)
        return kBindFailed;
    PravikBehaviour* behaviour = FindScriptBehaviour(gameObject, scriptClass);
    if (behaviour == nullptr)
        return kBindFailed;
    const PropertyBindingTable* table = cache.GetScriptTable(scriptClass, *behaviour);
    if (table == nullptr)
        return kBindFailed;
    // The address is computed from the managed instance, while the behaviour is recorded as the
    // target object. FindScriptBehaviour has already skipped behaviours without an instance.
    return FindPropertyBinding(*table, binding, behaviour->GetInstance(), *behaviour, out);
}
} // namespace

// Gives the number of floats a binding consumes: 3 for position, scale and Euler angles, 4 for a
// rotation, and 1 for everything else, including other Transform attributes.
int GetBindingComponentCount(const GenericBinding& binding)
{
    if (binding.classID == ClassID::kTransform)
    {
        switch (binding.attribute)
        {
        case kTransformPosition:
        case kTransformScale:
        case kTransformEulerRotation:
            return 3;
        case kTransformRotation:
            return 4;
        default:
            break;
        }
    }
    return 1;
}

AnimationBindingCache::AnimationBindingCache()
{
    BuildCrcTable();
    // Both arrays get their full size here and are indexed directly afterwards. Null means no
    // binding is registered for that type, or that the class's table has not been built yet.
    m_CustomBindings.resize_initialized(kCustomBindTypeCount, nullptr);
    m_ClassTables.resize_initialized(kClassSlotCount, nullptr);
    m_IsActiveHash = ComputeNameHash("m_IsActive");
}

AnimationBindingCache::~AnimationBindingCache()
{
    ClearScriptTables();
    for (PropertyBindingTable*& table : m_ClassTables)
    {
        TavroDelete(table, kMemAnimation);
        table = nullptr;
    }
}

void AnimationBindingCache::RegisterBinding(int32_t classID, int32_t customType,
                                            AnimationPropertyBinding* binding)
{
    if (customType < 0 || customType >= kCustomBindTypeCount)
    {
        ErrorString("Custom animation binding type is out of range");
        return;
    }
    m_Registrations.push_back(Registration{uint32_t(classID), uint32_t(customType)});
    // The slot depends on the custom type alone, so registering a type again replaces the earlier
    // binding. The cache does not own the pointer: its destructor frees only tables, and the
    // registrant has to keep the binding alive until it is unregistered.
    m_CustomBindings[uint64_t(customType)] = binding;
}

void AnimationBindingCache::UnregisterBinding(int32_t classID, int32_t customType)
{
    if (customType < 0 || customType >= kCustomBindTypeCount)
        return;
    for (uint64_t i = 0; i < m_Registrations.size(); ++i)
    {
        if (m_Registrations[i].classID == uint32_t(classID) &&
            m_Registrations[i].customType == uint32_t(customType))
        {
            m_Registrations.erase(m_Registrations.begin() + i);
            break;
        }
    }
    m_CustomBindings[uint64_t(customType)] = nullptr;
}

AnimationPropertyBinding* AnimationBindingCache::GetCustomBinding(int32_t customType) const
{
    if (customType < 0 || customType >= kCustomBindTypeCount)
        return nullptr;
    return m_CustomBindings[uint64_t(customType)];
}

// Keyed by the component's actual class and not by the class named in the binding, so a derived
// component gets a table with its own fields. The first component of a class serves as the sample,
// and the table is then reused.
const PropertyBindingTable* AnimationBindingCache::GetClassTable(Object& component)
{
    const int32_t classID = component.GetClassID();
    if (classID < 0 || classID >= kClassSlotCount)
        return nullptr;
    PropertyBindingTable*& slot = m_ClassTables[uint64_t(classID)];
    if (slot == nullptr)
        slot = BuildPropertyBindingTable(component, nullptr, classID);
    return slot;
}

const PropertyBindingTable* AnimationBindingCache::GetScriptTable(ScriptingClass* scriptClass,
                                                                  Object& behaviour)
{
    for (PropertyBindingTable* table : m_ScriptTables)
        if (table->scriptClass == scriptClass)
            return table;
    PropertyBindingTable* table =
        BuildPropertyBindingTable(behaviour, scriptClass, ClassID::kPravikBehaviour);
    m_ScriptTables.push_back(table);
    return table;
}

void AnimationBindingCache::ClearScriptTables()
{
    for (PropertyBindingTable* table : m_ScriptTables)
        TavroDelete(table, kMemAnimation);
    m_ScriptTables.clear();
}

AnimationBindingCache* GetAnimationBindingCache()
{
    return g_Cache;
}

namespace
{
// The script tables hold script classes and their field offsets, which a
// reload of the scripts replaces: they are rebuilt on next use.
void ForgetScriptPropertyTables()
{
    if (g_Cache != nullptr)
        g_Cache->ClearScriptTables();
}
} // namespace

void InstallAnimationBindingCache()
{
    if (g_Cache != nullptr)
        return;
    // The setup list cannot drop an entry; the one registration serves every
    // cache this process installs.
    static bool s_ReloadHookRegistered = false;
    // The flag outlives the cache: after a remove and a second install, the hook is already in
    // place and finds the new cache through g_Cache. Between the two it can fire with no cache,
    // hence its null check.
    if (!s_ReloadHookRegistered)
    {
        s_ReloadHookRegistered = true;
        RegisterScriptingClassSetupCallbacks(&ForgetScriptPropertyTables, nullptr);
    }
    g_Cache = TavroNew<AnimationBindingCache>(kMemAnimation);
    SetAnimationBindingRegistry(g_Cache);
}

void RemoveAnimationBindingCache()
{
    if (g_Cache == nullptr)
        return;
    // The registry is cleared before the delete so that it never points at a freed cache, and only
    // if it still refers to this one; a registry set by someone else stays.
    if (GetAnimationBindingRegistry() == g_Cache)
        SetAnimationBindingRegistry(nullptr);
    TavroDelete(g_Cache, kMemAnimation);
    g_Cache = nullptr;
}

namespace
{
// Engine shutdown frees the cache and every table it built.
void CleanupAnimationBindingCache(void*)
{
    RemoveAnimationBindingCache();
}
const StaticInitAndCleanupRegistration g_AnimationBindingCacheCleanup(nullptr, &CleanupAnimationBindingCache);
} // namespace

// Tries the routes in a fixed order: a non-zero custom type wins over the class, then scripts, the
// animator and the active state are handled, and any other class goes through its table. The
// result is kBindFailed or the kind of value the curve must supply.
int32_t BindCurve(AnimationBindingCache& cache, const GenericBinding& binding, Transform& transform,
                  BoundCurve& out)
{
    // Reset first, so that every early failure below leaves the curve unbound, and writing to it
    // does nothing.
    out = BoundCurve{};
    GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject == nullptr)
        return kBindFailed;
    if (binding.customType != 0)
        return BindCustomProperty(cache, binding, *gameObject, out);
    if (binding.classID == ClassID::kPravikBehaviour)
        return BindScriptProperty(cache, binding, *gameObject, out);
    // Succeeds with out still unbound: the curve counts as a float, yet SetBoundFloat writes
    // nothing for it and GetBoundFloat returns 0.
    if (binding.classID == ClassID::kAnimator)
        return kFloatValue;
    if (binding.classID == ClassID::kGameObject)
    {
        // The animating object cannot switch itself off.
        if (binding.attribute != cache.GetActiveHash() || binding.path == 0)
            return kBindFailed;
        out.bindType = kBindGameObjectActive;
        out.targetObject = gameObject;
        return kBoolLikeValue;
    }
    Component* component = gameObject->FindComponentDerived(binding.classID);
    if (component == nullptr)
        return kBindFailed;
    const PropertyBindingTable* table = cache.GetClassTable(*component);
    if (table == nullptr)
        return kBindFailed;
    return FindPropertyBinding(*table, binding, component, *component, out);
}

// Returns true only when a bool or float in memory was written with a different value. The active
// state and custom bindings go through their own setters and return false, even if something
// changed.
bool SetBoundFloat(const BoundCurve& bound, float value)
{
    // Values within 0.001 of zero count as false: 0.0005 gives false, while 0.5 and -1 give true.
    // NaN fails both comparisons and is false too.
    const bool truth = value < -0.001f || value > 0.001f;
    switch (bound.bindType)
    {
    case kUnbound:
        return false;
    case kBindGameObjectActive:
        static_cast<GameObject*>(bound.targetObject)->SetActive(truth);
        return false;
    case kBindBool:
    {
        uint8_t* target = static_cast<uint8_t*>(bound.targetAddress);
        const uint8_t stored = truth ? 1 : 0;
        const bool changed = *target != stored;
        *target = stored;
        return changed;
    }
    case kBindFloat:
    {
        float* target = static_cast<float*>(bound.targetAddress);
        // NaN compares unequal even to itself, so writing it reports a change each time.
        const bool changed = *target != value;
        *target = value;
        return changed;
    }
    default:
        if (bound.customBinding != nullptr)
            bound.customBinding->SetFloatValue(bound.customValue, value);
        return false;
    }
}

float GetBoundFloat(const BoundCurve& bound)
{
    switch (bound.bindType)
    {
    case kUnbound:
        return 0.0f;
    case kBindFloat:
        return *static_cast<const float*>(bound.targetAddress);
    case kBindBool:
        // Reads back as exactly 0 or 1, so a bool set from 0.3 returns 1.
        return *static_cast<const uint8_t*>(bound.targetAddress) != 0 ? 1.0f : 0.0f;
    case kBindGameObjectActive:
        return static_cast<GameObject*>(bound.targetObject)->IsSelfActive() ? 1.0f : 0.0f;
    default:
        return bound.customBinding != nullptr ? bound.customBinding->GetFloatValue(bound.customValue) : 0.0f;
    }
}

// Returns true when a script field now holds a different reference. Custom bindings receive the ID
// as it is, without the class check below, and return false.
bool SetBoundObject(const BoundCurve& bound, int32_t instanceID)
{
    if (bound.bindType != kBindScriptObjectReference)
    {
        if (bound.customBinding != nullptr)
            bound.customBinding->SetObjectReferenceValue(bound.customValue, instanceID);
        return false;
    }
    // An ID of 0, or one that resolves to nothing, clears the field to null. An object of the
    // wrong class, in contrast, leaves the old reference in place.
    Object* object = instanceID != 0 ? InstanceIDToObject(instanceID) : nullptr;
    // The field is typed: an object of another class would break the
    // script's view of it.
    if (object != nullptr && !IsDerivedFrom(object->GetClassID(), bound.objectClassID))
        return false;
    ScriptingObjectPtr wrapper = object != nullptr ? ScriptingWrapperForObject(object) : nullptr;
    ScriptingObjectPtr* field = static_cast<ScriptingObjectPtr*>(bound.targetAddress);
    const bool changed = *field != wrapper;
    *field = wrapper;
    return changed;
}

int32_t GetBoundObject(const BoundCurve& bound)
{
    if (bound.bindType != kBindScriptObjectReference)
        return bound.customBinding != nullptr
                   ? bound.customBinding->GetObjectReferenceValue(bound.customValue)
                   : 0;
    return ScriptingObjectGetInstanceID(*static_cast<ScriptingObjectPtr*>(bound.targetAddress));
}
