// Exceptions the engine raises into managed code.
#include <cstdio>

#include "runtime/scripting/PravikManager.h"
#include "runtime/scripting/ScriptingApi.h"

namespace
{
// The length of the UTF-8 sequence a lead byte starts (1 for bytes that are
// no lead of a longer sequence).
int SequenceLength(unsigned char lead)
{
    // Each mask keeps the length bits of the lead byte: 0xC3 & 0xE0 is 0xC0, so 2 bytes; 0xE2 &
    // 0xF0 is 0xE0, so 3. ASCII and continuation bytes such as 0x82 match none and count as 1.
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

[[noreturn]] void Raise(ScriptingImagePtr image, const char* nameSpace, const char* className,
                        const char* message)
{
    PravikObject* exception = pravik_exception_from_name_msg(image, nameSpace, className, message);
    if (exception == nullptr)
    {
        // The class is not where it is expected (an engine assembly that did not
        // load): look for it everywhere, and raise at least a System.Exception
        // with the message rather than a bare null-reference exception.
        if (ScriptingClassPtr klass = ScriptingFindClass("", nameSpace, className))
            exception =
                pravik_exception_from_name_msg(ScriptingClassGetImage(klass), nameSpace, className, message);
        // Reached when the class was found nowhere, or was found but still gave no exception.
        if (exception == nullptr)
            exception = pravik_exception_from_name_msg(pravik_get_corlib(), "System", "Exception", message);
    }
    pravik_raise_exception(exception);
}

[[noreturn]] void RaiseFormatted(ScriptingImagePtr image, const char* nameSpace, const char* className,
                                 const char* format, va_list arguments)
{
    // A stack buffer leaves nothing to free, which matters because Raise does not return.
    char message[kScriptingExceptionMessageCapacity];
    ScriptingFormatExceptionMessage(message, format, arguments);
    Raise(image, nameSpace, className, message);
}

// Null before the manager exists; Raise gets that null image as it is.
ScriptingImagePtr EngineImage()
{
    PravikManager* manager = GetPravikManagerPtr();
    return manager != nullptr ? manager->GetAssemblyImage(0) : nullptr;
}
} // namespace

// The buffer must hold kScriptingExceptionMessageCapacity bytes. The result is the length actually
// kept, without the terminator.
int ScriptingFormatExceptionMessage(char* buffer, const char* format, va_list arguments)
{
    int full = std::vsnprintf(buffer, kScriptingExceptionMessageCapacity, format, arguments);
    // A negative result is a formatting failure; the message becomes empty instead of holding
    // undefined text.
    if (full < 0)
    {
        buffer[0] = '\0';
        return 0;
    }
    // vsnprintf returns the length the whole text needs, not what it wrote. A length equal to the
    // capacity is already cut, as the terminator takes one byte.
    if (full < kScriptingExceptionMessageCapacity)
        return full;
    // Cut: drop a sequence the cut left incomplete.
    int length = kScriptingExceptionMessageCapacity - 1;
    // Steps back over continuation bytes to the last lead byte, three steps at most. With a
    // capacity of 16, length is 15; if bytes 13 and 14 are 0xE2 0x82, start ends at 13.
    int start = length - 1;
    while (start > 0 && (static_cast<unsigned char>(buffer[start]) & 0xC0) == 0x80 && length - start < 4)
        --start;
    // In that example 13 + 3 is 16, beyond 15, so the text ends at 13. A three-byte sequence
    // starting at 12 ends exactly at 15 and is kept.
    if (start + SequenceLength(static_cast<unsigned char>(buffer[start])) > length)
        length = start;
    buffer[length] = '\0';
    return length;
}

void ScriptingRaiseException(const char* nameSpace, const char* className, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    RaiseFormatted(pravik_get_corlib(), nameSpace, className, format, arguments);
}

// Looks in the engine's image first, where the other raising functions start from the core
// library.
void ScriptingRaiseEngineException(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    RaiseFormatted(EngineImage(), "TavroEngine", "TavroException", format, arguments);
}

void ScriptingRaiseNullException(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    RaiseFormatted(pravik_get_corlib(), "System", "NullReferenceException", format, arguments);
}

void ScriptingRaiseArgumentException(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    RaiseFormatted(pravik_get_corlib(), "System", "ArgumentException", format, arguments);
}

void ScriptingRaiseInvalidOperationException(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    RaiseFormatted(pravik_get_corlib(), "System", "InvalidOperationException", format, arguments);
}

void ScriptingRaiseSecurityException(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    RaiseFormatted(pravik_get_corlib(), "System.Security", "SecurityException", format, arguments);
}

// The object passed in is not used; the exception carries no text.
void ScriptingRaiseNullExceptionObject(ScriptingObjectPtr)
{
    Raise(pravik_get_corlib(), "System", "NullReferenceException", "");
}

void* ScriptingCheckNotNullPtr(void* pointer)
{
    // The raise does not return, so a caller can use the result directly as a pointer that is not
    // null.
    if (pointer == nullptr)
        ScriptingRaiseNullException("(null)");
    return pointer;
}

// The same check for 32-bit handles, with 0 as the null value.
uint32_t ScriptingCheckNotNullHandle(uint32_t handle)
{
    if (handle == 0)
        ScriptingRaiseNullException("(null)");
    return handle;
}
