#include "runtime/foundation/statics/StaticInitialization.h"

#include <cstdio>
#include <cstdlib>

namespace
{
StaticInitializationTable g_StaticTable; // zero-initialized storage, no constructor runs
}

StaticInitializationTable& GetStaticInitializationTable()
{
    return g_StaticTable;
}

void StaticInitializationTable::Register(StaticCallback init, StaticCallback cleanup, int order,
                                         void* userData)
{
    if (m_Count >= kMaxEntries)
    {
        std::fputs("Too many static initializations registered\n", stderr);
        std::abort();
    }
    m_Entries[m_Count++] = Entry{order, userData, init, cleanup, false};
}

void StaticInitializationTable::ExecuteInitializations()
{
    // Insertion sort: stable, no allocation, and the table is small.
    for (int i = 1; i < m_Count; ++i)
    {
        Entry entry = m_Entries[i];
        int j = i - 1;
        for (; j >= 0 && m_Entries[j].order > entry.order; --j)
            m_Entries[j + 1] = m_Entries[j];
        m_Entries[j + 1] = entry;
    }
    for (int i = 0; i < m_Count; ++i)
    {
        Entry& entry = m_Entries[i];
        if (entry.done)
            continue;
        entry.done = true;
        if (entry.init != nullptr)
            entry.init(entry.userData);
    }
}

void StaticInitializationTable::ExecuteCleanup()
{
    // A second start in the same process runs every initialization again, so
    // that it finds what this cleanup destroyed built anew.
    for (int i = m_Count - 1; i >= 0; --i)
    {
        if (m_Entries[i].cleanup != nullptr)
            m_Entries[i].cleanup(m_Entries[i].userData);
        m_Entries[i].done = false;
    }
}

void RegisterStaticInitAndCleanup(StaticCallback init, StaticCallback cleanup, int order, void* userData)
{
    g_StaticTable.Register(init, cleanup, order, userData);
}

void ExecuteStaticInitializations()
{
    g_StaticTable.ExecuteInitializations();
}

void ExecuteStaticCleanup()
{
    g_StaticTable.ExecuteCleanup();
}
