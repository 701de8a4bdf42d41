// Random text through the bridge's dictionary reads: the JSON reader may
// refuse it; what it accepts is read at every key, at every path of nested
// keys and back from every value, as each type the bridge reads. A failure
// other than a conversion's own aborts.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/support/QuietManagedEngine.h"
#include "game/plugins/photo_metadata/EnumTagValue.h"
#include "game/plugins/platform_formats/BridgeDictionaryReads.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/collections/List.h"
#include "platform/pravik/json/JsonText.h"

namespace
{
using game::BridgeDictionaryReads;
using System::String;
using Untyped = BridgeDictionaryReads::Untyped;
using Loose = System::Collections::Generic::List<pravik::Object*>;

// Runs one read; the conversions' failures are expected, any other aborts.
template <class Read> void Expect(Read read)
{
    try
    {
        read();
    }
    catch (const pravik::ManagedException& e)
    {
        std::string_view name = e.Get()->GetClass()->decl.name;
        if (name != "InvalidCastException" && name != "FormatException" && name != "OverflowException" &&
            name != "ArgumentException")
            std::abort();
    }
}

void ReadEveryWay(Untyped* d, String* key, String* path)
{
    Expect([&] { BridgeDictionaryReads::ReadAtPath<bool>(d, key, path); });
    Expect([&] { BridgeDictionaryReads::ReadAtPath<int32_t>(d, key, path); });
    Expect([&] { BridgeDictionaryReads::ReadAtPath<int64_t>(d, key, path); });
    Expect([&] { BridgeDictionaryReads::ReadAtPath<float>(d, key, path); });
    Expect([&] { BridgeDictionaryReads::ReadAtPath<double>(d, key, path); });
    Expect([&] { BridgeDictionaryReads::ReadAtPath<game::ExifOrientation>(d, key, path); });
    Expect([&] { BridgeDictionaryReads::ReadAtPath<String*>(d, key, path); });
    Expect([&] { BridgeDictionaryReads::ReadAtPath<Loose*>(d, key, path); });
    Expect([&] { BridgeDictionaryReads::ReadAtPath<Untyped*>(d, key, path); });
}

// Every key of `inner` (reached from `root` along `path`), read at that
// path, and the nested dictionaries below it, two levels deep at most.
void Walk(Untyped* root, Untyped* inner, String* path, int depth)
{
    for (auto entry : *inner)
    {
        ReadEveryWay(root, entry.key, path);
        Expect([&] { BridgeDictionaryReads::KeyOfValue<pravik::Object*>(root, entry.value); });
        auto* nested = pravik::As<Untyped>(entry.value);
        if (nested != nullptr && depth < 2 && entry.key != nullptr)
        {
            String* below = path == nullptr
                                ? entry.key
                                : String::Concat(path, String::Concat(String::New("/"), entry.key));
            Walk(root, nested, below, depth + 1);
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = StartQuietManagedEngine();
    if (!started)
        std::abort();
    Untyped* d = nullptr;
    try
    {
        d = pravik::JsonText::Deserialize<Untyped*>(
            std::string_view(reinterpret_cast<const char*>(data), size));
    }
    catch (const pravik::ManagedException&)
    {
        return 0;
    }
    if (d == nullptr)
        return 0;
    Walk(d, d, nullptr, 0);
    ReadEveryWay(d, String::New("missing"), String::New("/missing/"));
    return 0;
}
