/*
 * Answers the address query with a logged error and null unless a writer overrides it.
 */
#include "runtime/persistence/streams/CacheWriterBase.h"

#include "runtime/foundation/logging/Logging.h"

uint8_t* CacheWriterBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}
