#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"

// The fixed rules for components on one game object: the classes a class
// needs beside it, the classes that block it, and the classes that may occur
// several times. A rule declared for a class binds every registered class
// derived from it; an ID not registered in this build gets only its own entry.
// The tables are built on first query (after the class registry is built).

// Sorted ascending, without duplicates; empty for classes without requirements.
const dynamic_array<int32_t>& GetRequiredComponents(int32_t classID);
const dynamic_array<int32_t>& GetConflictingComponents(int32_t classID);
bool AllowsMultipleInstances(int32_t classID);

// The declared rules, one row per line, as the tables are built from them.
struct ComponentRuleRow
{
    int32_t classID; // the class the rule is declared for
    int32_t other;   // the required or conflicting class
};
extern const ComponentRuleRow kRequiredComponentRules[];
extern const int kRequiredComponentRuleCount;
extern const ComponentRuleRow kConflictingComponentRules[];
extern const int kConflictingComponentRuleCount;
extern const int32_t kMultipleInstanceClasses[];
extern const int kMultipleInstanceClassCount;

// Frees the tables (static cleanup); the next query builds them again.
void CleanupComponentRequirements();
