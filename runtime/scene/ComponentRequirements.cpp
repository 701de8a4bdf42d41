/*
 * Answers which components a class requires, which ones block it and whether a game object may
 * hold several of it. The static rows are expanded over derived classes into sorted lists on the
 * first query, and arrays indexed by class ID then point at those lists. Every query goes through
 * BuildTables, and the results stay valid until CleanupComponentRequirements frees the tables.
 */
#include "runtime/scene/ComponentRequirements.h"

#include <algorithm>
#include <map>

#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/foundation/object/ObjectRegistry.h"

// Requirements: {class, the class it requires}. Rows of one class are listed
// in the order they are declared; the built lists are sorted.
const ComponentRuleRow kRequiredComponentRules[] = {
    {25, 4},                                                               // Renderer needs Transform
    {33, 4},                                                               // MeshFilter
    {12, 4},                                                               // ParticleAnimator
    {15, 4},    {76, 4},    {198, 4},                                      // ParticleSystem
    {199, 4},                                                              // ParticleSystemRenderer
    {20, 4},                                                               // Camera
    {108, 4},   {212, 4},                                                  // SpriteRenderer
    {54, 4},                                                               // Rigidbody
    {50, 4},                                                               // Rigidbody2D
    {53, 4},                                                               // Collider2D
    {230, 4},   {133, 4},   {82, 4},                                       // AudioSource
    {81, 4},                                                               // AudioListener
    {167, 4},   {102, 4},   {56, 4},                                       // Collider
    {122, 4},   {183, 4},   {230, 50},                                     // needs Rigidbody2D
    {247, 50},  {169, 180},                                                // needs AudioBehaviour
    {168, 180}, {170, 180}, {164, 180}, {165, 180}, {166, 180}, {102, 23}, // needs MeshRenderer
    {57, 54},                                                              // needs Rigidbody
    {75, 54},   {124, 20},                                                 // FlareLayer needs Camera
    {92, 20},                                                              // GUILayer needs Camera
    {223, 224},                                                            // Canvas needs RectTransform
    {183, 137},                                                            // needs SkinnedMeshRenderer
};
// Taken from the array itself, so a new row needs no other change.
const int kRequiredComponentRuleCount =
    int(sizeof(kRequiredComponentRules) / sizeof(kRequiredComponentRules[0]));

// Conflicts: {class being added, class that blocks it}.
const ComponentRuleRow kConflictingComponentRules[] = {
    {33, 102},                       // MeshFilter
    {33, 212}, {102, 33}, {212, 33}, // SpriteRenderer
    {212, 23}, {23, 212},            // MeshRenderer
    {54, 50},                        // Rigidbody
    {54, 53},  {54, 230}, {56, 50},  // Collider
    {56, 53},  {56, 230}, {57, 50},  {57, 53},  {57, 230}, {75, 50},   {75, 53},
    {75, 230}, {50, 54},                       // Rigidbody2D
    {50, 56},  {50, 57},  {50, 75},  {53, 54}, // Collider2D
    {53, 56},  {53, 57},  {53, 75},  {230, 54}, {230, 56}, {230, 57},  {230, 75},
    {246, 54}, {246, 56}, {246, 57}, {248, 54}, {248, 56}, {248, 248},
};
// Counts directed rows: {33, 102} stops 33 being added beside 102, and the opposite case needs its
// own row {102, 33}. A class may also block itself, as in {248, 248}.
const int kConflictingComponentRuleCount =
    int(sizeof(kConflictingComponentRules) / sizeof(kConflictingComponentRules[0]));

// Listed classes count for themselves only. Unlike the rule rows, these are not expanded to
// derived classes, so each class that may occur more than once needs its own entry.
const int32_t kMultipleInstanceClasses[] = {
    231, 232, 255, 256, 233, 254, 257, 234, 235, 247, 59, 138, 144, 153, 145,
    82, // AudioSource
    191, 45,
    114, // PravikBehaviour
    148, // NetworkView
    65,  // BoxCollider
    135, // SphereCollider
    136, // CapsuleCollider
    64,  // MeshCollider
    58,  // CircleCollider2D
    61,  // BoxCollider2D
    68,  // EdgeCollider2D
    60,  // PolygonCollider2D
};
const int kMultipleInstanceClassCount =
    int(sizeof(kMultipleInstanceClasses) / sizeof(kMultipleInstanceClasses[0]));

namespace
{
using IDList = dynamic_array<int32_t>;
using RuleMap = std::map<int32_t, IDList, std::less<int32_t>,
                         LabelAllocator<std::pair<const int32_t, IDList>, kMemResource>>;

// Everything the queries read, allocated as one object so that the pointers into its maps and to
// its empty list stay good for as long as it lives.
struct Tables
{
    RuleMap required;
    RuleMap conflicting;
    // One byte per class ID, 1 where several instances are allowed.
    dynamic_array<uint8_t> multiple = dynamic_array<uint8_t>(kMemResource);
    // Shared answer for classes without rules, which lets the queries return a reference in every
    // case.
    IDList empty = IDList(kMemResource);
    // The maps' lists by class ID (empty where a class has none): every
    // component added asks both, where a tree walk cost a compare per level.
    const IDList* requiredByID[ObjectRegistry::kClassIDSpace] = {};
    const IDList* conflictingByID[ObjectRegistry::kClassIDSpace] = {};
};
// Null until the first query and again after cleanup; BuildTables takes null as the sign to build.
Tables* g_Tables = nullptr;

// The class and every registered class derived from it; an unregistered ID alone.
void ClassAndDerived(int32_t classID, IDList& out)
{
    out.clear();
    if (GetObjectRegistry().FindClassRecord(classID) != nullptr)
        CollectDerivedClassIDs(classID, out, false);
    // Without this fallback the rows of an unregistered class would have no target and vanish from
    // the tables.
    if (out.empty())
        out.push_back(classID);
}

// Keeps the list ascending and free of duplicates. Adding 50 and then 4 gives {4, 50}, and a
// second 4 changes nothing; such repeats arise when a class has a rule of its own and inherits the
// same one from a base.
void AddSorted(IDList& list, int32_t value)
{
    int32_t* at = std::lower_bound(list.begin(), list.end(), value);
    if (at != list.end() && *at == value)
        return;
    list.insert(at, value);
}

// Spreads each row over the row's class and its derived classes, while the other class is stored
// as written. Row {25, 4} thus puts 4 into the list of 25 and of every registered class derived
// from it. Whoever reads a list has to allow for classes derived from its entries.
void FillRules(RuleMap& map, const ComponentRuleRow* rows, int count)
{
    IDList targets(kMemTempAlloc);
    for (int i = 0; i < count; ++i)
    {
        ClassAndDerived(rows[i].classID, targets);
        for (int32_t target : targets)
        {
            IDList& list = map[target];
            // The map creates a missing list by default construction, so the label is set before
            // AddSorted makes the first allocation.
            list.set_label(kMemResource);
            AddSorted(list, rows[i].other);
        }
    }
}

// Builds once and returns the same tables afterwards. Derived classes are those registered at that
// moment: a class registered later gets no inherited rules until the tables are cleaned up and
// built again.
Tables& BuildTables()
{
    if (g_Tables != nullptr)
        return *g_Tables;
    g_Tables = TavroNew<Tables>(kMemResource);
    FillRules(g_Tables->required, kRequiredComponentRules, kRequiredComponentRuleCount);
    FillRules(g_Tables->conflicting, kConflictingComponentRules, kConflictingComponentRuleCount);
    for (auto [map, byID] : {std::pair{&g_Tables->required, g_Tables->requiredByID},
                             std::pair{&g_Tables->conflicting, g_Tables->conflictingByID}})
    {
        // Every slot first points at the empty list, so Lookup can dereference any slot without a
        // null test.
        for (int32_t classID = 0; classID < ObjectRegistry::kClassIDSpace; ++classID)
            byID[classID] = &g_Tables->empty;
        // Map nodes do not move and the maps are not changed after this point, so the addresses of
        // their lists can be kept.
        for (const auto& [classID, list] : *map)
            if (uint32_t(classID) < uint32_t(ObjectRegistry::kClassIDSpace))
                byID[classID] = &list;
    }
    g_Tables->multiple.resize_initialized(ObjectRegistry::kClassIDSpace, 0);
    for (int i = 0; i < kMultipleInstanceClassCount; ++i)
        if (kMultipleInstanceClasses[i] < ObjectRegistry::kClassIDSpace)
            g_Tables->multiple[uint64_t(kMultipleInstanceClasses[i])] = 1;
    return *g_Tables;
}

// Takes the direct slot for an ID within the class ID space and searches the map for others. It
// reads g_Tables for the empty list, so the tables must have been built, as both callers do first.
const IDList& Lookup(const RuleMap& map, const IDList* const* byID, int32_t classID)
{
    if (uint32_t(classID) < uint32_t(ObjectRegistry::kClassIDSpace))
        return *byID[classID];
    auto found = map.find(classID);
    return found != map.end() ? found->second : g_Tables->empty;
}
} // namespace

// The list is owned by the tables: callers must not keep the reference beyond
// CleanupComponentRequirements.
const dynamic_array<int32_t>& GetRequiredComponents(int32_t classID)
{
    Tables& tables = BuildTables();
    return Lookup(tables.required, tables.requiredByID, classID);
}

const dynamic_array<int32_t>& GetConflictingComponents(int32_t classID)
{
    Tables& tables = BuildTables();
    return Lookup(tables.conflicting, tables.conflictingByID, classID);
}

bool AllowsMultipleInstances(int32_t classID)
{
    Tables& tables = BuildTables();
    // The range is tested before the index is used, and an ID outside it counts as a class limited
    // to one instance.
    return classID >= 0 && classID < ObjectRegistry::kClassIDSpace && tables.multiple[uint64_t(classID)] != 0;
}

void CleanupComponentRequirements()
{
    TavroDelete(g_Tables, kMemResource);
    // Resetting the pointer lets a later query build fresh tables in place of reading the freed
    // ones.
    g_Tables = nullptr;
}
