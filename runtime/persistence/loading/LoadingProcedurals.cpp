#include "runtime/persistence/loading/LoadingProcedurals.h"

#include <atomic>

namespace
{
constinit ILoadingProcedurals g_NoProcedurals;
// The loading thread asks while the main thread may install.
std::atomic<ILoadingProcedurals*> g_Procedurals{&g_NoProcedurals};
} // namespace

ILoadingProcedurals& GetLoadingProcedurals()
{
    return *g_Procedurals.load(std::memory_order_acquire);
}

void SetLoadingProcedurals(ILoadingProcedurals* procedurals)
{
    g_Procedurals.store(procedurals != nullptr ? procedurals : &g_NoProcedurals, std::memory_order_release);
}
