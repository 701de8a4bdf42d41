#include "platform/uikit/UIKitInfoPlist.h"

#include <plist/plist.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/uikit/UIKitReport.h"

namespace
{
struct InfoPlist
{
    std::string bundle;
    plist_t root = nullptr;
    bool loaded = false;

    void Forget()
    {
        if (root != nullptr)
            plist_free(root);
        root = nullptr;
        loaded = false;
    }
};

InfoPlist g_Plist;

// Property lists above this size are not an information list.
constexpr size_t kMaxPlistBytes = 16u << 20;

bool Parse(const char* bytes, size_t size, const char* where)
{
    g_Plist.Forget();
    g_Plist.loaded = true;
    if (size == 0 || size > kMaxPlistBytes)
    {
        UIKitReport("Info.plist at %s is empty or too large; no keys are read", where);
        return false;
    }
    plist_t root = nullptr;
    plist_from_memory(bytes, uint32_t(size), &root);
    if (root == nullptr || plist_get_node_type(root) != PLIST_DICT)
    {
        if (root != nullptr)
            plist_free(root);
        UIKitReport("Info.plist at %s is not a property-list dictionary; no keys are read", where);
        return false;
    }
    g_Plist.root = root;
    return true;
}

void LoadOnce()
{
    if (g_Plist.loaded)
        return;
    std::string path = (g_Plist.bundle.empty() ? std::string(".") : g_Plist.bundle) + "/Info.plist";
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        // A bundle without the list is not damaged: a note, not an error.
        g_Plist.loaded = true;
        std::printf("Info.plist: none at %s; no keys are read\n", path.c_str());
        return;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Parse(bytes.data(), bytes.size(), path.c_str());
}

plist_t Node(const char* key)
{
    LoadOnce();
    if (g_Plist.root == nullptr || key == nullptr)
        return nullptr;
    return plist_dict_get_item(g_Plist.root, key);
}
} // namespace

void UIKitSetBundlePath(const char* path)
{
    g_Plist.Forget();
    g_Plist.bundle = path != nullptr ? path : "";
}

const std::string& UIKitGetBundlePath()
{
    return g_Plist.bundle;
}

bool UIKitInfoPlistHasKey(const char* key)
{
    return Node(key) != nullptr;
}

bool UIKitInfoPlistGetString(const char* key, std::string& value)
{
    plist_t node = Node(key);
    if (node == nullptr || plist_get_node_type(node) != PLIST_STRING)
        return false;
    char* text = nullptr;
    plist_get_string_val(node, &text);
    value = text != nullptr ? text : "";
    std::free(text);
    return true;
}

bool UIKitInfoPlistGetBool(const char* key, bool& value)
{
    plist_t node = Node(key);
    if (node == nullptr || plist_get_node_type(node) != PLIST_BOOLEAN)
        return false;
    uint8_t flag = 0;
    plist_get_bool_val(node, &flag);
    value = flag != 0;
    return true;
}

bool UIKitInfoPlistGetInteger(const char* key, int64_t& value)
{
    plist_t node = Node(key);
    if (node == nullptr || plist_get_node_type(node) != PLIST_UINT)
        return false;
    uint64_t number = 0;
    plist_get_uint_val(node, &number);
    value = int64_t(number);
    return true;
}

bool UIKitInfoPlistGetStringArray(const char* key, std::vector<std::string>& values)
{
    plist_t node = Node(key);
    if (node == nullptr || plist_get_node_type(node) != PLIST_ARRAY)
        return false;
    values.clear();
    const uint32_t count = plist_array_get_size(node);
    for (uint32_t i = 0; i < count; ++i)
    {
        plist_t item = plist_array_get_item(node, i);
        if (item == nullptr || plist_get_node_type(item) != PLIST_STRING)
            continue;
        char* text = nullptr;
        plist_get_string_val(item, &text);
        values.emplace_back(text != nullptr ? text : "");
        std::free(text);
    }
    return true;
}

size_t UIKitInfoPlistKeyCount()
{
    LoadOnce();
    return g_Plist.root != nullptr ? size_t(plist_dict_get_size(g_Plist.root)) : 0;
}

bool UIKitInfoPlistLoadFromMemory(const void* bytes, size_t size)
{
    return Parse(static_cast<const char*>(bytes), size, "(memory)");
}
