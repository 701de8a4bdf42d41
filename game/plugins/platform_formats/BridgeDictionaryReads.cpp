/*
 * Follows slash-separated paths through nested dictionaries and widens boxed integers to 64 bits.
 * The two jobs share no state and fail differently: a path that breaks off is logged and gives
 * null, while a value of an unsuitable type raises an argument exception.
 */
#include "game/plugins/platform_formats/BridgeDictionaryReads.h"

#include <cstring>
#include <string_view>

#include "managed/engine/core/Debug.h"
#include "platform/pravik/Throw.h"

namespace game
{

using System::String;

// Slashes at either end are ignored, so "/a/b/" looks up a, then b. A null path, or one of slashes
// alone, returns the starting dictionary. A doubled slash inside, as in "a//b", looks up an empty
// key.
BridgeDictionaryReads::Untyped* BridgeDictionaryReads::Walk(Untyped* dictionary, String* path)
{
    if (path == nullptr)
        return dictionary;
    std::u16string_view trimmed = path->View();
    while (!trimmed.empty() && trimmed.front() == u'/')
        trimmed.remove_prefix(1);
    while (!trimmed.empty() && trimmed.back() == u'/')
        trimmed.remove_suffix(1);
    Untyped* current = dictionary;
    std::u16string_view rest = trimmed;
    while (!rest.empty())
    {
        size_t slash = rest.find(u'/');
        std::u16string_view segment = rest.substr(0, slash);
        // The last segment needs its own case: npos + 1 wraps to 0, so the same segment would be
        // read forever.
        rest = slash == std::u16string_view::npos ? std::u16string_view() : rest.substr(slash + 1);
        pravik::Object* next = nullptr;
        String* key = String::NewUtf16(segment.data(), static_cast<int32_t>(segment.size()));
        // A value that is found but is not a dictionary ends the walk just as a missing key does.
        if (!pravik::NotNull(current)->TryGetValue(key, &next) ||
            (current = pravik::As<Untyped>(next)) == nullptr)
        {
            TavroEngine::Debug::LogError(
                String::Concat(String::New("Platform bridge: no dictionary along the path "),
                               String::NewUtf16(trimmed.data(), static_cast<int32_t>(trimmed.size()))));
            return nullptr;
        }
    }
    return current;
}

int64_t BridgeDictionaryReads::IntegralOf(pravik::Object* value)
{
    pravik::ClassInfo* kind = pravik::NotNull(value)->GetClass();
    // An enum is read as its underlying type, so the comparisons below need to know only the
    // primitives.
    if (kind->shape.kind == pravik::ClassKind::Enum && kind->decl.enumBase != nullptr)
        kind = kind->decl.enumBase();
    const void* at = pravik::UnboxAddress(value);
    auto read = [at](auto sample)
    {
        // Copies exactly the sample's size, then widens by its type: the byte 0xFF gives -1 as
        // int8_t and 255 as uint8_t.
        std::memcpy(&sample, at, sizeof sample);
        return static_cast<int64_t>(sample);
    };
    if (kind == pravik::ClassOf<int32_t>())
        return read(int32_t{});
    if (kind == pravik::ClassOf<int64_t>())
        return read(int64_t{});
    // Values above the int64_t maximum come out negative: the largest uint64_t gives -1.
    if (kind == pravik::ClassOf<uint64_t>())
        return read(uint64_t{});
    if (kind == pravik::ClassOf<uint32_t>())
        return read(uint32_t{});
    if (kind == pravik::ClassOf<int16_t>())
        return read(int16_t{});
    if (kind == pravik::ClassOf<uint16_t>())
        return read(uint16_t{});
    if (kind == pravik::ClassOf<int8_t>())
        return read(int8_t{});
    if (kind == pravik::ClassOf<uint8_t>())
        return read(uint8_t{});
    if (kind == pravik::ClassOf<char16_t>())
        return read(char16_t{});
    if (kind == pravik::ClassOf<bool>())
        return read(bool{});
    // Floating-point values end here too; they are refused, not truncated.
    pravik::ThrowArgument(
        "The value passed in must be an enum base or an underlying type for an enum, such as an "
        "Int32.",
        "value");
}

PRAVIK_DEFINE_CLASS(BridgeDictionaryReads,
                    {.image = kGameImage,
                     .name = "BridgeDictionaryReads",
                     .flags = pravik::kTypePublic | pravik::kTypeAbstract | pravik::kTypeSealed});

} // namespace game
