#pragma once
// LocalCloudStore: the device's cloud key-value store on this system: one
// folder that stands for the account's cloud space, a file per key. Two
// processes on the same folder behave as two devices of one account: what
// one writes, the other sees as a change on the server at its next
// synchronisation.
//
// A key's file name is the key in lower-case hex, so no key can name a path
// outside the folder. A write goes to a temporary file first and is renamed
// over the old one, so a reader never sees half a value. Not thread-safe;
// the game uses it from the main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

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

    // The store of the folder; an empty folder means no signed-in account.
    explicit UIKitLocalCloudStore(std::string folder);

    bool IsAvailable() const { return !m_Folder.empty(); }
    // The value under the key; false when there is none (or it cannot be read).
    bool GetString(const std::string& key, std::string& value) const;
    // False when the value is too large or the file could not be written.
    bool SetString(const std::string& key, const std::string& value);
    // True when the key holds no value afterwards.
    bool RemoveKey(const std::string& key);
    // Reads the folder again: the keys another process changed or removed
    // since the last synchronisation (the first one only records the state).
    std::vector<std::string> Synchronise();

    static std::string FileNameOf(const std::string& key);
    // False when the name is not one FileNameOf makes.
    static bool KeyOf(const std::string& fileName, std::string& key);

private:
    std::string PathOf(const std::string& key) const;
    std::map<std::string, std::string> ReadAll() const;

    std::string m_Folder;
    std::map<std::string, std::string> m_Seen; // key to value at the last sync or own write
    bool m_Synchronised = false;
};

// The store the game uses: the "cloud" folder under the library folder, or
// the folder in $TAVRO_CLOUD_FOLDER; with $TAVRO_CLOUD_SIGNED_OUT set to 1
// there is no account and the store is unavailable.
UIKitLocalCloudStore& UIKitGetCloudStore();
// Replaces that store by one on the folder ("" no account; null: back to the
// default, made on the next use). For tests and tools.
void UIKitSetCloudFolder(const char* folder);
