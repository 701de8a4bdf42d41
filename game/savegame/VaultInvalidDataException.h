#pragma once
// VaultInvalidDataException: stored or downloaded save data that cannot be
// a data set (a bad entry marker or header code, a length or count that
// runs past the bytes left). Raised with the condition logged first, so the
// engine's log says what was wrong even where a caller drops the exception.
#include "platform/pravik/Exception.h"

namespace game
{

class VaultInvalidDataException final : public System::Exception
{
    PRAVIK_OBJECT(VaultInvalidDataException, System::Exception)
public:
    const char* DefaultMessage() override { return kMessage; }
    // Logs "<kMessage> (<detail>)" as an error and raises the exception.
    [[noreturn]] static void Raise(const char* detail);

    static constexpr const char* kMessage = "The save data is damaged or is no save data.";
};

} // namespace game
