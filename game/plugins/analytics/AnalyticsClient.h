#pragma once
// AnalyticsClient: the analytics client as the game sees it: a start with
// the application key, then custom events of named parameters. Result codes
// are the client's, 0 on success.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "platform/pravik/Collections/Dictionary.h"
#include "platform/pravik/String.h"

namespace game
{

class AnalyticsClient final : public pravik::Object
{
    PRAVIK_OBJECT(AnalyticsClient, pravik::Object)
public:
    using Parameters = System::Collections::Generic::Dictionary<System::String*, pravik::Object*>;

    static int32_t Start(System::String* applicationKey);
    // Each value is sent as a number when it is a boxed number, else as its
    // text.
    static int32_t CustomEvent(System::String* name, Parameters* parameters);
};

} // namespace game
