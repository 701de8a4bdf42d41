#pragma once
// WebResponse: the common envelope of the bridge's JSON replies: a status,
// and under the response entry the data, a message and the errors.
#include "game/plugins/platform_formats/PlatformJson.h"

namespace game
{
// Apart from the analytics client's WebResponse, which is another class of the
// same name in the same program.
namespace bridge
{

struct WebResponse
{
    static constexpr const char* kStatusKey = "status";
    static constexpr const char* kResponseKey = "response";
    static constexpr const char* kDataKey = "data";
    static constexpr const char* kMessageKey = "message";
    static constexpr const char* kErrorsKey = "errors";

    // A status that is no number raises the class library's conversion error.
    static WebResponse FromResponse(PlatformJson::Dictionary* json);
    static WebResponse FromError(PlatformJson::Dictionary* errorDictionary);

    int32_t get_Status() const { return Status; }
    void set_Status(int32_t value) { Status = value; }
    System::String* get_Message() const { return Message; }
    void set_Message(System::String* value) { Message = value; }
    PlatformJson::Dictionary* get_Data() const { return Data; }
    void set_Data(PlatformJson::Dictionary* value) { Data = value; }
    PlatformJson::List* get_Errors() const { return Errors; }
    void set_Errors(PlatformJson::List* value) { Errors = value; }

    int32_t Status;
    System::String* Message;        // may be none
    PlatformJson::Dictionary* Data; // may be none
    PlatformJson::List* Errors;     // of texts; may be none
};
PRAVIK_VALUE_TYPE(WebResponse);

} // namespace bridge
} // namespace game
