/*
 * Keeps one string behind a mutex; the getter copies the text out before its lock is released.
 */
#include "runtime/foundation/system/SystemCopyBuffer.h"

#include "runtime/foundation/threads/Mutex.h"

namespace
{
struct CopyBuffer
{
    Mutex mutex;
    EngineString text;
};

CopyBuffer& Buffer()
{
    // Built on first use, so a caller during static construction finds it ready.
    static CopyBuffer buffer;
    return buffer;
}
} // namespace

EngineString GetSystemCopyBuffer()
{
    CopyBuffer& buffer = Buffer();
    AutoLock lock(buffer.mutex);
    return buffer.text;
}

void SetSystemCopyBuffer(std::string_view text)
{
    CopyBuffer& buffer = Buffer();
    AutoLock lock(buffer.mutex);
    buffer.text.assign(text);
}
