/*
 * Answers the address query with a logged error and null unless a reader overrides it.
 */
#include "runtime/persistence/streams/CacheReaderBase.h"

#include "runtime/foundation/logging/Logging.h"

const uint8_t* CacheReaderBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}
