#pragma once
// LocalCloudStore: the device's cloud key-value store on this system: one
// folder that stands for the account's cloud space, holding one JSON file of
// every key and its value. Two processes on the same folder behave as two
// devices of one account: what one writes, the other sees as a change on the
// server at its next synchronisation.
//
// Keys are only ever names inside the file, so no key can reach a path. A
// write takes the folder's lock, reads the file again (another process may
// have changed it), then writes the whole store to a temporary file renamed
// over the old one, so a reader never sees half a store and no process loses
// another's keys. Texts, flags, numbers, arrays and dictionaries are kept as
// JSON values. A file that does not read is kept aside under a name of its
// own, reported, and the store starts empty. Not thread-safe; the game uses it
// from the main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct UIKitCloudValue; // one value as the store keeps it

class UIKitLocalCloudStore
{
public:
    // Reasons of an outside change, as the platform numbers them.
    static constexpr int kChangeOnServer = 0;
    static constexpr int kInitialSync = 1;
    static constexpr int kQuotaExceeded = 2;
    static constexpr int kAccountChange = 3;
    // The platform's limit on one value.
    static constexpr size_t kMaxValueBytes = 1024 * 1024;
    // The store's file and the lock every writer holds, inside the folder.
    static constexpr const char* kStoreFileName = "store.json";
    static constexpr const char* kLockFileName = "store.lock";
    // A damaged file is renamed to the store's name with this suffix (and a
    // number after it when an earlier one is still there).
    static constexpr const char* kDamagedSuffix = ".damaged";

    // The store of the folder; an empty folder means no signed-in account.
    explicit UIKitLocalCloudStore(std::string folder);
    ~UIKitLocalCloudStore();
    UIKitLocalCloudStore(const UIKitLocalCloudStore&) = delete;
    UIKitLocalCloudStore& operator=(const UIKitLocalCloudStore&) = delete;

    bool IsAvailable() const { return !m_Folder.empty(); }
    // The text under the key; false when there is none (or the key holds a
    // value of another kind).
    bool GetString(const std::string& key, std::string& value) const;
    // False when the value is too large, key or value is no UTF-8 text, or
    // the store could not be written.
    bool SetString(const std::string& key, const std::string& value);
    // Flags and numbers are one kind, as the platform keeps them: a read of
    // an absent key or of another kind answers the platform's default.
    bool GetBool(const std::string& key) const;
    int64_t GetLong(const std::string& key) const;
    double GetDouble(const std::string& key) const;
    bool SetBool(const std::string& key, bool value);
    bool SetLong(const std::string& key, int64_t value);
    // False for a value that is no number (JSON has none for it).
    bool SetDouble(const std::string& key, double value);
    // Arrays and dictionaries cross as JSON text: a text that is not one of
    // the kind asked is refused. GetCollection answers the stored array or
    // dictionary, either kind; false when the key holds neither.
    bool SetArray(const std::string& key, const std::string& json);
    bool SetDictionary(const std::string& key, const std::string& json);
    bool GetCollection(const std::string& key, std::string& json) const;
    // True when the key holds no value afterwards.
    bool RemoveKey(const std::string& key);
    // Reads the store again: the keys another process changed or removed
    // since the last synchronisation (the first one only records the state).
    std::vector<std::string> Synchronise();

    const std::string& StorePath() const { return m_File; }

private:
    struct Contents; // the file's bytes and values as last read, and those last seen

    // Brings the values up to the file's contents; a damaged file is kept
    // aside. `locked` says whether the caller holds the folder's lock.
    void Refresh(bool locked) const;
    // Null removes the key.
    bool Change(const std::string& key, const UIKitCloudValue* value);

    std::string m_Folder;
    std::string m_File;
    int m_Lock = -1;
    std::unique_ptr<Contents> m_Contents;
};

// The store the game uses: the "cloud" folder under the library folder, or
// the folder in $TAVRO_CLOUD_FOLDER; with $TAVRO_CLOUD_SIGNED_OUT set to 1
// there is no account and the store is unavailable.
UIKitLocalCloudStore& UIKitGetCloudStore();
// Replaces that store by one on the folder ("" no account; null: back to the
// default, made on the next use). For tests and tools.
void UIKitSetCloudFolder(const char* folder);
