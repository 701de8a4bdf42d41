#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The platform's property-list objects (dictionaries, arrays, strings, data,
// dates, numbers), as notification payloads and user information carry them.
// A number keeps its one-character type encoding ("c" bool, "s" 16-bit, "i"
// 32-bit, "q" 64-bit, "f" float, "d" double). Dictionary keys may be any
// object, as on the platform; entries keep their order. Values are immutable
// once made and shared.
struct UIKitPlistValue;
using UIKitPlist = std::shared_ptr<const UIKitPlistValue>;

enum class UIKitPlistKind
{
    kDictionary,
    kArray,
    kString,
    kData,
    kDate,
    kNumber,
    kOther, // an object of a kind the conversions do not know
};

struct UIKitPlistValue
{
    UIKitPlistKind kind = UIKitPlistKind::kOther;
    std::vector<std::pair<UIKitPlist, UIKitPlist>> entries; // dictionary
    std::vector<UIKitPlist> items;                          // array
    std::string text;                                       // string
    std::vector<uint8_t> bytes;                             // data
    double seconds = 0.0;                                   // date: since 1 January 2001 UTC
    char encoding = 0;                                      // number
    int64_t integer = 0;                                    // number: c, s, i, q
    double real = 0.0;                                      // number: f, d

    // The value under a string key (null when absent or not a dictionary).
    const UIKitPlistValue* Find(const std::string& key) const;
    bool IsDictionary() const { return kind == UIKitPlistKind::kDictionary; }
    // A number's value as an integer or a bool (0 for anything else).
    int64_t IntegerValue() const;
    bool BoolValue() const { return IntegerValue() != 0 || (kind == UIKitPlistKind::kNumber && real != 0.0); }
};

UIKitPlist UIKitPlistString(std::string text);
UIKitPlist UIKitPlistData(std::vector<uint8_t> bytes);
UIKitPlist UIKitPlistDate(double secondsSince2001);
UIKitPlist UIKitPlistInteger(char encoding, int64_t value); // 'c', 's', 'i', 'q'
UIKitPlist UIKitPlistReal(char encoding, double value);     // 'f', 'd'
UIKitPlist UIKitPlistArray(std::vector<UIKitPlist> items);
UIKitPlist UIKitPlistDictionary(std::vector<std::pair<UIKitPlist, UIKitPlist>> entries);
UIKitPlist UIKitPlistOther();

// A JSON document as property-list objects (objects as dictionaries, whole
// numbers as "q", other numbers as "d", true and false as "c"; null is left
// out). At most 1 MiB and 32 levels deep; false, with the reason, for
// anything else.
bool UIKitPlistFromJson(const std::string& json, UIKitPlist& value, std::string& error);
