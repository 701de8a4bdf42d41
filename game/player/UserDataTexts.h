#pragma once
// UserDataTexts: the three saved texts of the player data, one compact JSON
// object each, and their reading.
//
// Writing emits the members under their names in a fixed order, as the
// class library's JSON mapper reads them back: numbers as JSON numbers,
// flags as true or false, texts as strings, maps as objects keyed by the
// key's text (integers and enum values in decimal), lists as arrays, a null
// reference as null. Reading goes through that mapper (JsonText): members a
// text leaves out keep the constructor's defaults, members it does not know
// are passed over, and a value of the wrong kind refuses the whole text.
//
// A text that was read is then repaired where its values are out of range:
// a null map or list gets its default, trap kinds outside 0-24 and spells
// outside 0-8 become none, levels below 1 become 1, null records are
// dropped and unlock times in the older general date-time form are rewritten
// in ISO 8601. Each repaired text logs one warning that names its document
// and what was changed.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pravik/String.h"

namespace game
{

class UserProgress;
class UserUnlocks;
class UserUpgrades;

class UserDataTexts
{
public:
    static System::String* Write(UserProgress* progress);
    static System::String* Write(UserUnlocks* unlocks);
    static System::String* Write(UserUpgrades* upgrades);
    // The UTF-8 forms, which the writers build.
    static void WriteUtf8(UserProgress* progress, std::string& out);
    static void WriteUtf8(UserUnlocks* unlocks, std::string& out);
    static void WriteUtf8(UserUpgrades* upgrades, std::string& out);
    // The text as a JSON string, quoted, appended to out.
    static void AppendJsonString(std::string& out, std::string_view text);

    // A new object read from the text; null when the text holds JSON null
    // or only white space. Text that does not read raises JsonTextException
    // naming the document.
    static UserProgress* ReadProgress(System::String* text, System::String* document);
    static UserUnlocks* ReadUnlocks(System::String* text, System::String* document);
    static UserUpgrades* ReadUpgrades(System::String* text, System::String* document);

    // Out-of-range values back in range; the number of values changed (a
    // warning naming the document lists them).
    static int32_t Repair(UserProgress* progress, const std::string& document);
    static int32_t Repair(UserUnlocks* unlocks, const std::string& document);
    static int32_t Repair(UserUpgrades* upgrades, const std::string& document);
};

} // namespace game
