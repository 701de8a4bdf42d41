// Random text through the platform bridge's JSON codec: reading never
// raises; what reads is written, and the written text reads again to a value
// that writes the same text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/support/QuietManagedEngine.h"
#include "game/plugins/platform_formats/PlatformJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = StartQuietManagedEngine();
    if (!started)
        std::abort();
    using game::PlatformJson;
    System::String* input = System::String::New(std::string_view(reinterpret_cast<const char*>(data), size));
    int32_t stop = 0;
    pravik::Object* value = PlatformJson::Deserialize(input, stop);
    if (stop < -1 || stop > input->get_Length())
        std::abort();
    System::String* text = PlatformJson::Serialize(value);
    if (text == nullptr)
        std::abort();
    System::String* again = PlatformJson::Serialize(PlatformJson::Deserialize(text));
    if (again == nullptr || !text->Equals(again))
        std::abort();
    return 0;
}
