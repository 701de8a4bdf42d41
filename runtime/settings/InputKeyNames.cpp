/*
 * Maps key codes to names and back. The first use of Table fills a fixed array of name slots
 * indexed by code, and KeyCodeToName returns pointers into it. KeyNameToCode uses the hash map
 * while one exists and otherwise scans the array, with the same answers either way.
 * BuildKeyNameMap and FreeKeyNameMap switch between the two without a lock, so they must not run
 * while another thread looks up names.
 */
#include "runtime/settings/InputKeyNames.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/foundation/memory/MemoryManager.h"

namespace
{
constexpr size_t kLongestName = 24; // "joystick 11 button 19" and its end

struct NamedKey
{
    int32_t code;
    const char* name;
};

// The codes whose names are words.
const NamedKey kWordKeys[] = {
    {8, "backspace"},      {9, "tab"},          {12, "clear"},        {13, "return"},
    {19, "pause"},         {27, "escape"},      {32, "space"},        {127, "delete"},
    {266, "[.]"},          {267, "[/]"},        {268, "[*]"},         {269, "[-]"},
    {270, "[+]"},          {271, "enter"},      {272, "equals"},      {273, "up"},
    {274, "down"},         {275, "right"},      {276, "left"},        {277, "insert"},
    {278, "home"},         {279, "end"},        {280, "page up"},     {281, "page down"},
    {300, "numlock"},      {301, "caps lock"},  {302, "scroll lock"}, {303, "right shift"},
    {304, "left shift"},   {305, "right ctrl"}, {306, "left ctrl"},   {307, "right alt"},
    {308, "left alt"},     {309, "right cmd"},  {310, "left cmd"},    {311, "left super"},
    {312, "right super"},  {313, "alt gr"},     {314, "compose"},     {315, "help"},
    {316, "print screen"}, {317, "sys req"},    {318, "break"},       {319, "menu"},
    {320, "power"},        {321, "euro"},       {322, "undo"},
};

// A slot left as zeros is an unnamed code, which reads as the empty string.
struct KeyNameTable
{
    char names[kInputKeyCount][kLongestName] = {};

    KeyNameTable()
    {
        for (const NamedKey& key : kWordKeys)
            std::snprintf(names[key.code], kLongestName, "%s", key.name);
        // One character is enough, as the rest of the slot is already zero. Code 48 becomes "0";
        // 37 stays unnamed.
        for (int32_t code = 33; code <= 64; ++code)
            if (code != 37)
                names[code][0] = char(code);
        // 97 to 122 are the lower-case letters. 65 to 90 get no name, so "A" is not found while
        // "a" gives 97.
        for (int32_t code = 91; code <= 122; ++code)
            names[code][0] = char(code);
        for (int32_t i = 0; i < 96; ++i)
            Put(160 + i, "world " + std::to_string(i));
        for (int32_t i = 0; i < 10; ++i)
            Put(256 + i, "[" + std::to_string(i) + "]");
        for (int32_t i = 0; i < 15; ++i)
            Put(282 + i, "f" + std::to_string(i + 1));
        for (int32_t i = 0; i < 7; ++i)
            Put(kMouseButtonKeyCode + i, "mouse " + std::to_string(i));
        for (int32_t i = 0; i < kJoystickButtonsPerJoystick; ++i)
            Put(kAnyJoystickButtonKeyCode + i, "joystick button " + std::to_string(i));
        // Joysticks count from 1 and buttons from 0: joystick 2 button 3 is 350 + 20 * 1 + 3 =
        // 373. The last, joystick 11 button 19, is 569, the end of the table, so a twelfth
        // joystick needs a larger kInputKeyCount.
        for (int32_t joystick = 1; joystick <= 11; ++joystick)
            for (int32_t button = 0; button < kJoystickButtonsPerJoystick; ++button)
                Put(kJoystickButtonKeyCode + kJoystickButtonsPerJoystick * (joystick - 1) + button,
                    "joystick " + std::to_string(joystick) + " button " + std::to_string(button));
    }

    // Every generated name is far shorter than a slot; the copy still keeps
    // to the slot, so that a longer name could never run past it.
    void Put(int32_t code, const std::string& name)
    {
        size_t length = std::min(name.size(), kLongestName - 1);
        std::memcpy(names[code], name.data(), length);
        names[code][length] = '\0';
    }
};

const KeyNameTable& Table()
{
    // Built on the first call and kept until the program ends, which is what lets callers and the
    // map's string views hold pointers into it.
    static const KeyNameTable table;
    return table;
}

using NameMap = std::unordered_map<std::string_view, int32_t, std::hash<std::string_view>,
                                   std::equal_to<std::string_view>,
                                   LabelAllocator<std::pair<const std::string_view, int32_t>, kMemInput>>;
NameMap* g_NameMap = nullptr;
} // namespace

const char* KeyCodeToName(int32_t code)
{
    if (code < 0 || code >= kInputKeyCount)
        return "";
    return Table().names[code];
}

int32_t KeyNameToCode(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return 0;
    if (g_NameMap != nullptr)
    {
        auto found = g_NameMap->find(std::string_view(name));
        return found == g_NameMap->end() ? 0 : found->second;
    }
    // Starts at 1 because 0 is the answer for no key.
    for (int32_t code = 1; code < kInputKeyCount; ++code)
        if (std::strcmp(Table().names[code], name) == 0)
            return code;
    return 0;
}

void BuildKeyNameMap()
{
    if (g_NameMap != nullptr)
        return;
    g_NameMap = TavroNew<NameMap>(kMemInput);
    // emplace keeps the first entry for a name, so a repeated name would give its lowest code, as
    // the scan in KeyNameToCode does.
    for (int32_t code = 1; code < kInputKeyCount; ++code)
        if (Table().names[code][0] != '\0')
            g_NameMap->emplace(std::string_view(Table().names[code]), code);
}

void FreeKeyNameMap()
{
    TavroDelete(g_NameMap, kMemInput);
    // Null sends later lookups back to the scan and lets BuildKeyNameMap build again.
    g_NameMap = nullptr;
}
