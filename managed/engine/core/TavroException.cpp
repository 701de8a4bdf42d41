/*
 * Describes two exception classes to the runtime and builds their instances. Each constructor
 * passes its message to System::Exception first and stores kEngineExceptionHResult afterwards, so
 * the engine's code is what remains, whatever the base constructor left in m_HResult. The classes
 * share that code and the default text, so a handler tells them apart by type.
 */
#include "managed/engine/core/TavroException.h"

#include "managed/engine/core/EngineMetadata.h"

namespace TavroEngine
{

namespace
{
using System::String;
// PRAVIK_METHOD_AS takes the name and flags as written, so the special-name bits that mark a
// constructor are spelled out for it here.
constexpr uint16_t kExceptionCtor = kPublicMethod | pravik::kMethodSpecialName | pravik::kMethodRTSpecialName;

// Ctor is overloaded, so each entry with arguments needs the static_cast to choose which overload
// it registers.
pravik::MethodInfo kTavroExceptionMethods[] = {
    PRAVIK_CTOR(TavroException, kPublicMethod),
    PRAVIK_METHOD_AS(".ctor", static_cast<void (TavroException::*)(String*)>(&TavroException::Ctor),
                     kExceptionCtor),
    PRAVIK_METHOD_AS(
        ".ctor", static_cast<void (TavroException::*)(String*, System::Exception*)>(&TavroException::Ctor),
        kExceptionCtor),
};
pravik::MethodInfo kMissingObjectExceptionMethods[] = {
    PRAVIK_CTOR(MissingObjectException, kPublicMethod),
    PRAVIK_METHOD_AS(".ctor",
                     static_cast<void (MissingObjectException::*)(String*)>(&MissingObjectException::Ctor),
                     kExceptionCtor),
};
constexpr uint32_t kExceptionFlags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeSerializable;
} // namespace

PRAVIK_DEFINE_CLASS(TavroException, {.image = kEngineImage,
                                     .nameSpace = "TavroEngine",
                                     .name = "TavroException",
                                     .flags = kExceptionFlags,
                                     .methods = kTavroExceptionMethods});
PRAVIK_DEFINE_CLASS(MissingObjectException, {.image = kEngineImage,
                                             .nameSpace = "TavroEngine",
                                             .name = "MissingObjectException",
                                             .flags = kExceptionFlags,
                                             .methods = kMissingObjectExceptionMethods});

void TavroException::Ctor()
{
    System::Exception::Ctor(String::New(kDefaultMessage));
    m_HResult = kEngineExceptionHResult;
}

void TavroException::Ctor(String* message)
{
    // The message goes on unchanged, even a null one; the default text is put in by the
    // parameterless constructor alone.
    System::Exception::Ctor(message);
    m_HResult = kEngineExceptionHResult;
}

void TavroException::Ctor(String* message, System::Exception* inner)
{
    System::Exception::Ctor(message, inner);
    m_HResult = kEngineExceptionHResult;
}

void MissingObjectException::Ctor()
{
    System::Exception::Ctor(String::New(TavroException::kDefaultMessage));
    m_HResult = kEngineExceptionHResult;
}

void MissingObjectException::Ctor(String* message)
{
    System::Exception::Ctor(message);
    m_HResult = kEngineExceptionHResult;
}

} // namespace TavroEngine
