#include "managed/engine/core/Binding.h"

#include "platform/pravik/InternalCalls.h"

namespace TavroEngine
{

namespace
{
// Zero before any constructor runs, so slots may link themselves in any
// order of static initialisation.
BindingSlot* g_firstSlot = nullptr;
} // namespace

BindingSlot::BindingSlot(const char* fullName)
    : m_FullName(fullName), m_Function(nullptr), m_Next(g_firstSlot)
{
    g_firstSlot = this;
}

BindingSlot* BindingSlot::First()
{
    return g_firstSlot;
}

const void* BindingSlot::Resolve()
{
    // Raises MissingMethodException with the full name; the slot stays empty.
    const void* function = pravik::ResolveInternalCallOrThrow(m_FullName);
    m_Function.store(function, std::memory_order_release);
    return function;
}

} // namespace TavroEngine
