/*
 * Forwards both directions of reference mapping to a pair of installed function pointers, with
 * fixed answers while a pointer is null.
 */
#include "runtime/persistence/serialize/ReferenceResolution.h"

namespace
{
ReferenceResolver g_Resolver;
}

void SetReferenceResolver(const ReferenceResolver& resolver)
{
    g_Resolver = resolver;
}

FileAndLocalID ResolveInstanceIDToFileAndLocalID(int32_t instanceID)
{
    if (g_Resolver.instanceIDToFileAndLocalID == nullptr)
        return FileAndLocalID{};
    return g_Resolver.instanceIDToFileAndLocalID(instanceID);
}

int32_t ResolveFileAndLocalIDToInstanceID(FileAndLocalID reference)
{
    // Path ID 0 gives 0 whatever the file ID, so {3, 0} never reaches the installed mapping.
    if (reference.localID == 0)
        return 0;
    if (g_Resolver.fileAndLocalIDToInstanceID == nullptr)
        return 0;
    return g_Resolver.fileAndLocalIDToInstanceID(reference);
}
