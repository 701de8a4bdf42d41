/*
 * Owns the one global PassApplyContext. The registration creates it at start-up and destroys it at
 * clean-up, while GetPassApplyContext also creates it on demand; the pointer getter never does and
 * may answer null.
 */
#include "runtime/shaders/PassApplyContext.h"

#include <new>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/statics/StaticInitialization.h"

namespace
{
PassApplyContext* g_PassApplyContext = nullptr;

void CreatePassApplyContext(void*)
{
    if (g_PassApplyContext != nullptr)
        return;
    // The object is built in raw aligned memory, so the clean-up has to run the destructor itself
    // before freeing under the same label.
    void* memory = TAVRO_MALLOC_ALIGNED(kMemShader, sizeof(PassApplyContext), 16);
    g_PassApplyContext = new (memory) PassApplyContext();
}

void DestroyPassApplyContext(void*)
{
    if (g_PassApplyContext == nullptr)
        return;
    g_PassApplyContext->~PassApplyContext();
    TAVRO_FREE(kMemShader, g_PassApplyContext);
    g_PassApplyContext = nullptr;
}

StaticInitAndCleanupRegistration g_PassApplyContextRegistration(CreatePassApplyContext,
                                                                DestroyPassApplyContext, -1);
} // namespace

// stencilAllowed is left out: the destination keeps its own setting.
void PassApplyContext::Copy(PassApplyContext& destination, const PassApplyContext& source)
{
    destination.word = source.word;
    destination.keywords = source.keywords;
    destination.globalProperties.CopyFrom(source.globalProperties);
}

PassApplyContext* GetPassApplyContextPtr()
{
    return g_PassApplyContext;
}

PassApplyContext& GetPassApplyContext()
{
    if (g_PassApplyContext == nullptr)
        CreatePassApplyContext(nullptr);
    return *g_PassApplyContext;
}
