#include "platform/uikit/LocalCloudStore.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>

#include "platform/uikit/ApplicationFolders.h"

namespace
{
constexpr const char* kSuffix = ".value";
constexpr const char* kHex = "0123456789abcdef";
} // namespace

UIKitLocalCloudStore::UIKitLocalCloudStore(std::string folder) : m_Folder(std::move(folder))
{
    if (!m_Folder.empty())
        UIKitMakeFolders(m_Folder.c_str(), 0700);
}

std::string UIKitLocalCloudStore::FileNameOf(const std::string& key)
{
    std::string name;
    name.reserve(key.size() * 2 + 6);
    for (unsigned char c : key)
    {
        name += kHex[c >> 4];
        name += kHex[c & 15];
    }
    return name + kSuffix;
}

bool UIKitLocalCloudStore::KeyOf(const std::string& fileName, std::string& key)
{
    const size_t suffix = std::char_traits<char>::length(kSuffix);
    if (fileName.size() < suffix || fileName.compare(fileName.size() - suffix, suffix, kSuffix) != 0)
        return false;
    const size_t digits = fileName.size() - suffix;
    if (digits % 2 != 0)
        return false;
    key.clear();
    for (size_t i = 0; i < digits; i += 2)
    {
        auto nibble = [](char c) -> int
        {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            return -1;
        };
        const int high = nibble(fileName[i]);
        const int low = nibble(fileName[i + 1]);
        if (high < 0 || low < 0)
            return false;
        key += char(high << 4 | low);
    }
    return true;
}

std::string UIKitLocalCloudStore::PathOf(const std::string& key) const
{
    return m_Folder + "/" + FileNameOf(key);
}

bool UIKitLocalCloudStore::GetString(const std::string& key, std::string& value) const
{
    if (!IsAvailable())
        return false;
    // A folder opens as a stream that reads nothing: it holds no value.
    std::error_code failure;
    if (!std::filesystem::is_regular_file(PathOf(key), failure))
        return false;
    std::ifstream in(PathOf(key), std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return false;
    value = text.str();
    return true;
}

bool UIKitLocalCloudStore::SetString(const std::string& key, const std::string& value)
{
    if (!IsAvailable() || value.size() > kMaxValueBytes)
        return false;
    const std::string path = PathOf(key);
    const std::string temporary = path + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << value;
        out.flush();
        if (!out)
        {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        std::remove(temporary.c_str());
        return false;
    }
    m_Seen[key] = value;
    return true;
}

bool UIKitLocalCloudStore::RemoveKey(const std::string& key)
{
    if (!IsAvailable())
        return false;
    std::error_code failure;
    std::filesystem::remove(PathOf(key), failure);
    if (failure)
        return false;
    m_Seen.erase(key);
    return true;
}

std::map<std::string, std::string> UIKitLocalCloudStore::ReadAll() const
{
    std::map<std::string, std::string> values;
    std::error_code failure;
    for (const auto& entry : std::filesystem::directory_iterator(m_Folder, failure))
    {
        std::string key;
        if (!entry.is_regular_file(failure) || !KeyOf(entry.path().filename().string(), key))
            continue;
        std::string value;
        if (GetString(key, value))
            values[key] = value;
    }
    return values;
}

std::vector<std::string> UIKitLocalCloudStore::Synchronise()
{
    std::vector<std::string> changed;
    if (!IsAvailable())
        return changed;
    std::map<std::string, std::string> now = ReadAll();
    if (m_Synchronised)
    {
        for (const auto& [key, value] : now)
        {
            auto seen = m_Seen.find(key);
            if (seen == m_Seen.end() || seen->second != value)
                changed.push_back(key);
        }
        for (const auto& [key, value] : m_Seen)
        {
            if (now.find(key) == now.end())
                changed.push_back(key);
        }
    }
    m_Seen = std::move(now);
    m_Synchronised = true;
    return changed;
}

namespace
{
std::unique_ptr<UIKitLocalCloudStore>& CloudStoreSlot()
{
    static std::unique_ptr<UIKitLocalCloudStore> store;
    return store;
}
} // namespace

UIKitLocalCloudStore& UIKitGetCloudStore()
{
    std::unique_ptr<UIKitLocalCloudStore>& store = CloudStoreSlot();
    if (!store)
    {
        std::string folder;
        const char* signedOut = std::getenv("TAVRO_CLOUD_SIGNED_OUT");
        const char* path = std::getenv("TAVRO_CLOUD_FOLDER");
        if (signedOut != nullptr && std::string(signedOut) == "1")
            folder.clear();
        else if (path != nullptr && *path != '\0')
            folder = path;
        else if (const std::string library = UIKitGetFolder(kUIKitFolderLibrary); !library.empty())
            folder = library + "/cloud";
        store = std::make_unique<UIKitLocalCloudStore>(folder);
    }
    return *store;
}

void UIKitSetCloudFolder(const char* folder)
{
    CloudStoreSlot() = folder != nullptr ? std::make_unique<UIKitLocalCloudStore>(folder) : nullptr;
}
