// Random text through the property-list reader: loading never raises or
// crashes; what loads is written, and the written document loads again to
// a list that writes the same document.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/support/QuietManagedEngine.h"
#include "game/plugins/platform_formats/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = StartQuietManagedEngine();
    if (!started)
        std::abort();
    using game::PropertyList;
    System::String* input = System::String::New(std::string_view(reinterpret_cast<const char*>(data), size));
    PropertyList* list = PropertyList::LoadFromText(input);
    if (list == nullptr)
        return 0;
    const std::string document = list->WriteDocument();
    // The reader takes text: the byte-order mark the file carries is left off.
    PropertyList* again =
        PropertyList::LoadFromText(System::String::New(std::string_view(document).substr(3)));
    if (again == nullptr || again->WriteDocument() != document)
        std::abort();
    return 0;
}
