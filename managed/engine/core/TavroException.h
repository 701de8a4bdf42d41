#pragma once
// The engine's own exception classes. The bridge raises TavroException for
// engine errors that managed callers must see; game code raises
// MissingObjectException when an engine object it refers to is gone.
#include "platform/pravik/Exception.h"

namespace TavroEngine
{

// E_POINTER: every constructor sets it.
inline constexpr int32_t kEngineExceptionHResult = static_cast<int32_t>(0x80004003u);

class TavroException final : public System::Exception
{
    PRAVIK_OBJECT(TavroException, System::Exception)
public:
    void Ctor();
    void Ctor(System::String* message);
    void Ctor(System::String* message, System::Exception* inner);
    const char* DefaultMessage() override { return kDefaultMessage; }

    static constexpr const char* kDefaultMessage = "The engine reported an error.";
};

class MissingObjectException final : public System::Exception
{
    PRAVIK_OBJECT(MissingObjectException, System::Exception)
public:
    void Ctor();
    void Ctor(System::String* message);
    const char* DefaultMessage() override { return TavroException::kDefaultMessage; }
};

} // namespace TavroEngine
