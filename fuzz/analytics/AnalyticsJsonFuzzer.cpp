// Random text through the analytics client's JSON codec and as a batch
// header file: read; what reads is
// written, and the written text must read again to a value that writes the
// same text. Running out of text (OverflowException) and a bad \u escape
// (FormatException) are the codec's documented failures; anything else
// aborts.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/support/QuietManagedEngine.h"
#include "game/plugins/analytics/AnalyticsJson.h"
#include "game/plugins/analytics/BatchHeader.h"
#include "platform/pravik/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = StartQuietManagedEngine();
    if (!started)
        std::abort();
    using game::AnalyticsJson;
    System::String* input = System::String::New(std::string_view(reinterpret_cast<const char*>(data), size));
    // A batch header file never raises, whatever it holds.
    pravik::New<game::BatchHeader>()->FromJson(input);
    pravik::Object* value = nullptr;
    try
    {
        value = AnalyticsJson::Deserialize(input);
    }
    catch (const pravik::ManagedException& e)
    {
        std::string_view name = e.Get()->GetClass()->decl.name;
        if (name != "OverflowException" && name != "FormatException")
            std::abort();
        return 0;
    }
    System::String* text = AnalyticsJson::Serialize(value);
    if (text == nullptr)
        std::abort();
    System::String* again = AnalyticsJson::Serialize(AnalyticsJson::Deserialize(text));
    if (again == nullptr || !text->Equals(again))
        std::abort();
    return 0;
}
