/*
 * Keeps a key-value store in one JSON file that several processes may share. Reads go through
 * Refresh, which loads the file again and parses it only when its bytes have changed. Writes go
 * through Change, which takes the folder lock, refreshes, edits a copy of the values and renames a
 * complete new file into place. Beside the current values the store remembers those last seen, and
 * Synchronise compares the two to name the keys changed from outside. An empty folder name makes
 * the store unavailable, so reads give defaults and writes fail.
 */
#include "platform/uikit/LocalCloudStore.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/uikit/ApplicationFolders.h"
#include "platform/uikit/UIKitReport.h"

namespace
{
using Json = nlohmann::json;

// Deeper values than any the game keeps would only make the writer and the
// comparisons recurse for nothing.
constexpr int kMaxDepth = 64;

// Holds the folder's lock for its scope. Without a lock file it holds
// nothing: such a folder cannot be written to, so there is nothing to guard.
class FolderLock
{
public:
    explicit FolderLock(int file) : m_File(file)
    {
        // A signal can end the wait before the lock is granted, so EINTR asks again.
        while (m_File >= 0 && flock(m_File, LOCK_EX) != 0 && errno == EINTR)
        {
        }
    }
    ~FolderLock()
    {
        if (m_File >= 0)
            flock(m_File, LOCK_UN);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int m_File;
};

enum class FileRead
{
    kAbsent,
    kRead,
    kUnreadable,
};

FileRead ReadWhole(const std::string& path, std::string& text)
{
    text.clear();
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return errno == ENOENT ? FileRead::kAbsent : FileRead::kUnreadable;
    struct stat facts = {};
    FileRead result = FileRead::kRead;
    // Opening a directory for reading succeeds, so the file type has to be checked before reading.
    if (fstat(file, &facts) != 0 || !S_ISREG(facts.st_mode))
        result = FileRead::kUnreadable;
    else
    {
        text.resize(size_t(facts.st_size));
        size_t done = 0;
        for (;;)
        {
            // The size from fstat is only a first guess; a read of 0 bytes ends the loop. For a
            // 10-byte file the first read fills the buffer, it grows to 4106, the next read gives
            // 0, and the text is cut back to 10.
            if (done == text.size())
                text.resize(done + 4096); // the file may have grown since
            const ssize_t got = read(file, text.data() + done, text.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
            {
                result = FileRead::kUnreadable;
                break;
            }
            if (got == 0)
                break;
            done += size_t(got);
        }
        text.resize(done);
    }
    close(file);
    return result;
}

bool WriteWhole(const std::string& path, const std::string& text)
{
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0)
        return false;
    size_t done = 0;
    while (done < text.size())
    {
        // write may accept only part of the data, so the loop carries on from what has been done.
        const ssize_t put = write(file, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            break;
        done += size_t(put);
    }
    // close comes first in the test so that the descriptor is released after a short write as
    // well, and an error it reports counts as a failed write.
    return close(file) == 0 && done == text.size();
}

// The value in the text, or the reason it is none.
bool ParseValue(const std::string& text, Json& value, std::string& why)
{
    try
    {
        value = Json::parse(text,
                            [](int depth, Json::parse_event_t, Json&)
                            {
                                // Throwing stops the parse at once and lands in the catch below,
                                // so text nested too deeply is refused in the same way as
                                // malformed text.
                                if (depth > kMaxDepth)
                                    throw std::length_error("values nested deeper than " +
                                                            std::to_string(kMaxDepth));
                                return true;
                            });
        return true;
    }
    catch (const std::exception& failure)
    {
        why = failure.what();
        return false;
    }
}

bool ParseStore(const std::string& text, Json& values, std::string& why)
{
    Json parsed;
    if (!ParseValue(text, parsed, why))
        return false;
    if (!parsed.is_object())
    {
        why = "not an object of keys";
        return false;
    }
    // The caller's values are touched only after a full success, so a failed parse leaves them as
    // they were.
    values = std::move(parsed);
    return true;
}

const Json* Lookup(const Json& values, const std::string& key)
{
    const auto found = values.find(key);
    return found == values.end() ? nullptr : &*found;
}

} // namespace

// The header only declares this type, which keeps the JSON library out of the files that include
// it.
struct UIKitCloudValue
{
    Json value;
};

// The text is kept beside the values so that Refresh can tell an unchanged file without parsing
// it. The values follow the file, while seen moves only at a synchronisation or for a key written
// here; the difference between them is what Synchronise reports.
struct UIKitLocalCloudStore::Contents
{
    bool present = false;        // whether the file read as a store at the last look
    bool damagedInPlace = false; // a damaged file that could not be kept aside: no write may replace it
    std::string text;            // its bytes then
    Json values = Json::object();
    Json seen = Json::object(); // the values at the last synchronisation or own write
    bool synchronised = false;
};

UIKitLocalCloudStore::UIKitLocalCloudStore(std::string folder)
    : m_Folder(std::move(folder)), m_Contents(std::make_unique<Contents>())
{
    if (m_Folder.empty())
        return;
    UIKitMakeFolders(m_Folder.c_str(), 0700);
    m_File = m_Folder + "/" + kStoreFileName;
    // When the open fails the descriptor is -1, which FolderLock and the destructor both take as
    // no lock.
    m_Lock = open((m_Folder + "/" + kLockFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

UIKitLocalCloudStore::~UIKitLocalCloudStore()
{
    if (m_Lock >= 0)
        close(m_Lock);
}

// Change must pass true. The lock belongs to the open descriptor, so a second FolderLock on it
// would be granted at once, and its destructor would release the lock that Change still relies on.
void UIKitLocalCloudStore::Refresh(bool locked) const
{
    Contents& c = *m_Contents;
    std::string text;
    if (ReadWhole(m_File, text) != FileRead::kRead)
    {
        // No file yet, or something that is no file where it should be: an
        // empty store, and a write will say whether the place can be used.
        c.present = false;
        c.damagedInPlace = false;
        c.text.clear();
        c.values = Json::object();
        return;
    }
    // Comparing the bytes themselves, rather than a time stamp, catches two writes in quick
    // succession and still spares the parse.
    if (c.present && text == c.text)
        return;
    Json values;
    std::string why;
    if (ParseStore(text, values, why))
    {
        c.present = true;
        c.damagedInPlace = false;
        c.text = std::move(text);
        c.values = std::move(values);
        return;
    }
    if (!locked)
    {
        // Look again under the lock: another process may be keeping the same
        // file aside, or have written a sound one over it.
        FolderLock lock(m_Lock);
        // This goes only one level deep, because the inner call has locked set and settles the
        // matter itself.
        Refresh(true);
        return;
    }
    c.present = false;
    c.text.clear();
    c.values = Json::object();
    // The flag is cleared once the file is gone or reads again, so later damage gets a report of
    // its own.
    if (c.damagedInPlace)
        return; // reported already
    std::string aside = m_File + kDamagedSuffix;
    std::error_code failure;
    // rename would silently replace an earlier damaged file, so a free name is sought:
    // "store.json.damaged", then "store.json.damaged.2", then ".3". symlink_status makes a
    // dangling link count as taken too.
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(aside, failure)) && n < 1000; ++n)
        aside = m_File + kDamagedSuffix + "." + std::to_string(n);
    std::filesystem::rename(m_File, aside, failure);
    if (!failure)
    {
        UIKitReport("Cloud store: %s does not read (%s); kept aside as %s, the store starts empty",
                    m_File.c_str(), why.c_str(), aside.c_str());
        return;
    }
    // From here on Change refuses to write, so the damaged bytes stay available for recovery.
    c.damagedInPlace = true;
    UIKitReport(
        "Cloud store: %s does not read (%s) and cannot be kept aside (%s); nothing is written over it",
        m_File.c_str(), why.c_str(), failure.message().c_str());
}

bool UIKitLocalCloudStore::GetString(const std::string& key, std::string& value) const
{
    if (!IsAvailable())
        return false;
    Refresh(false);
    const Json* found = Lookup(m_Contents->values, key);
    if (found == nullptr || !found->is_string())
        return false;
    value = found->get_ref<const std::string&>();
    return true;
}

bool UIKitLocalCloudStore::GetBool(const std::string& key) const
{
    // Any number other than zero is true, so 0.5 gives true; an absent key or a text reads as 0.0
    // and gives false.
    return GetDouble(key) != 0.0;
}

int64_t UIKitLocalCloudStore::GetLong(const std::string& key) const
{
    if (!IsAvailable())
        return 0;
    Refresh(false);
    const Json* found = Lookup(m_Contents->values, key);
    if (found == nullptr)
        return 0;
    if (found->is_boolean())
        return found->get<bool>() ? 1 : 0;
    // The unsigned test has to come first, since is_number_integer is also true for unsigned
    // values, and the parser keeps non-negative integers as unsigned.
    if (found->is_number_unsigned())
        return int64_t(found->get<uint64_t>());
    if (found->is_number_integer())
        return found->get<int64_t>();
    if (found->is_number_float())
    {
        // Truncated as the platform converts; beyond 64 bits there is no answer.
        const double real = found->get<double>();
        // The bounds lie just inside 2^63, about 9.223e18, because casting a double beyond the
        // range is undefined: -2.9 gives -2, while 1e19 gives 0.
        return real > -9.2e18 && real < 9.2e18 ? int64_t(real) : 0;
    }
    return 0;
}

double UIKitLocalCloudStore::GetDouble(const std::string& key) const
{
    if (!IsAvailable())
        return 0.0;
    Refresh(false);
    const Json* found = Lookup(m_Contents->values, key);
    if (found == nullptr)
        return 0.0;
    if (found->is_boolean())
        return found->get<bool>() ? 1.0 : 0.0;
    return found->is_number() ? found->get<double>() : 0.0;
}

bool UIKitLocalCloudStore::GetCollection(const std::string& key, std::string& json) const
{
    if (!IsAvailable())
        return false;
    Refresh(false);
    const Json* found = Lookup(m_Contents->values, key);
    if (found == nullptr || !(found->is_array() || found->is_object()))
        return false;
    json = found->dump();
    return true;
}

bool UIKitLocalCloudStore::SetBool(const std::string& key, bool value)
{
    const UIKitCloudValue kept = {Json(value)};
    return Change(key, &kept);
}

bool UIKitLocalCloudStore::SetLong(const std::string& key, int64_t value)
{
    const UIKitCloudValue kept = {Json(value)};
    return Change(key, &kept);
}

bool UIKitLocalCloudStore::SetDouble(const std::string& key, double value)
{
    // The JSON writer would turn NaN or an infinity into null, and the key would then read back as
    // 0.
    if (!std::isfinite(value))
        return false;
    const UIKitCloudValue kept = {Json(value)};
    return Change(key, &kept);
}

bool UIKitLocalCloudStore::SetArray(const std::string& key, const std::string& json)
{
    UIKitCloudValue kept;
    std::string why;
    // The size is checked before any parsing, and Change is reached only when the text is sound
    // and of the right kind, so a refusal leaves the store untouched.
    return json.size() <= kMaxValueBytes && ParseValue(json, kept.value, why) && kept.value.is_array() &&
           Change(key, &kept);
}

bool UIKitLocalCloudStore::SetDictionary(const std::string& key, const std::string& json)
{
    UIKitCloudValue kept;
    std::string why;
    return json.size() <= kMaxValueBytes && ParseValue(json, kept.value, why) && kept.value.is_object() &&
           Change(key, &kept);
}

bool UIKitLocalCloudStore::Change(const std::string& key, const UIKitCloudValue* value)
{
    if (!IsAvailable())
        return false;
    FolderLock lock(m_Lock);
    // Reading again under the lock brings in keys other processes have written; without it, the
    // rename below would wipe them out.
    Refresh(true);
    Contents& c = *m_Contents;
    if (c.damagedInPlace)
        return false;
    // Edits go to a copy, so a failed dump or write leaves the cached values agreeing with the
    // file.
    Json values = c.values;
    if (value != nullptr)
        values[key] = value->value;
    else if (values.erase(key) == 0)
    {
        // Nothing is stored under the key, so no write is needed. Forgetting it in seen as well
        // keeps Synchronise from reporting a removal the caller asked for.
        c.seen.erase(key);
        return true;
    }
    std::string text;
    try
    {
        text = values.dump();
    }
    catch (const Json::exception&)
    {
        return false; // a key or value that is no UTF-8 text
    }
    // The process id keeps two writers off the same temporary file even where no lock could be
    // opened. The file sits in the same folder, so the rename stays within one file system.
    const std::string temporary = m_File + ".tmp" + std::to_string(getpid());
    if (!WriteWhole(temporary, text) || std::rename(temporary.c_str(), m_File.c_str()) != 0)
    {
        std::remove(temporary.c_str());
        return false;
    }
    c.present = true;
    // Caching the bytes just written lets the next Refresh find the file unchanged and skip the
    // parse.
    c.text = std::move(text);
    c.values = std::move(values);
    // Only this key is marked as seen. If another process wrote "b" before this write of "a", the
    // next Synchronise still reports "b" but not "a".
    if (value != nullptr)
        c.seen[key] = value->value;
    else
        c.seen.erase(key);
    return true;
}

bool UIKitLocalCloudStore::SetString(const std::string& key, const std::string& value)
{
    if (value.size() > kMaxValueBytes)
        return false;
    const UIKitCloudValue kept = {Json(value)};
    return Change(key, &kept);
}

bool UIKitLocalCloudStore::RemoveKey(const std::string& key)
{
    return Change(key, nullptr);
}

std::vector<std::string> UIKitLocalCloudStore::Synchronise()
{
    std::vector<std::string> changed;
    if (!IsAvailable())
        return changed;
    Refresh(false);
    Contents& c = *m_Contents;
    if (c.synchronised)
    {
        // The first pass finds new and altered keys, the second those that have gone. With seen
        // {a:1, b:2} and values {a:1, c:3}, the result is "c", then "b".
        for (const auto& [key, value] : c.values.items())
        {
            const auto seen = c.seen.find(key);
            if (seen == c.seen.end() || *seen != value)
                changed.push_back(key);
        }
        for (const auto& [key, value] : c.seen.items())
        {
            if (!c.values.contains(key))
                changed.push_back(key);
        }
    }
    // Must follow the comparison, or no difference would ever be found.
    c.seen = c.values;
    c.synchronised = true;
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
    // The environment is read only when the store is made, so later changes to the variables have
    // no effect until the slot is emptied. The signed-out setting wins over a folder given at the
    // same time.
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
    // The replaced store is destroyed here, so a reference obtained earlier from
    // UIKitGetCloudStore must not be used afterwards.
    CloudStoreSlot() = folder != nullptr ? std::make_unique<UIKitLocalCloudStore>(folder) : nullptr;
}
