#pragma once

#include <cstdint>

// Work that would otherwise run in static constructors: a source file's static
// objects only register an initialization and a cleanup callback here, and
// start-up runs the initializations in ascending order once the memory manager
// exists; shutdown runs the cleanups in reverse.
using StaticCallback = void (*)(void* userData);

class StaticInitializationTable
{
public:
    static constexpr int kMaxEntries = 350;

    // Stops the program when the table is full.
    void Register(StaticCallback init, StaticCallback cleanup, int order, void* userData);
    // Sorts by order and runs every initialization not run before.
    void ExecuteInitializations();
    // Runs every cleanup, last entry first.
    void ExecuteCleanup();
    int GetCount() const { return m_Count; }

private:
    struct Entry
    {
        int32_t order;
        void* userData;
        StaticCallback init;
        StaticCallback cleanup;
        bool done;
    };
    Entry m_Entries[kMaxEntries];
    int m_Count;
};

// The process-wide table; constant-initialized, so it is usable from any static
// constructor.
StaticInitializationTable& GetStaticInitializationTable();

void RegisterStaticInitAndCleanup(StaticCallback init, StaticCallback cleanup, int order, void* userData);
void ExecuteStaticInitializations();
void ExecuteStaticCleanup();

// Defined at namespace scope in a source file that needs set-up.
struct StaticInitAndCleanupRegistration
{
    StaticInitAndCleanupRegistration(StaticCallback init, StaticCallback cleanup, int order = 0,
                                     void* userData = nullptr)
    {
        RegisterStaticInitAndCleanup(init, cleanup, order, userData);
    }
};
