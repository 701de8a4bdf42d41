#pragma once

#include <cstdint>
#include <map>
#include <string_view>

#include <mutex>
#include <string>
#include <vector>

// The application's user-defaults store: typed values by key, kept in one
// file. Numbers keep the one-character code of the type they were stored as
// ("q" integer, "c" boolean, "f" float, "d" double), strings their UTF-8
// bytes. Values written are visible at once and reach the file on
// Synchronize (and when the store is destroyed). The file is replaced through
// a temporary file and a rename, so an interrupted write never loses the
// previous contents. Thread-safe.
class UIKitUserDefaults
{
public:
    struct Value
    {
        enum Kind : int
        {
            kNumber,
            kString,
        };
        Kind kind = kNumber;
        char typeCode = 'q';
        int64_t integer = 0; // for integer type codes
        double real = 0.0;   // for "f" and "d"
        std::string text;    // for strings
    };

    // Loads the file when there is one. A damaged line is reported and left
    // out, and the damaged file is kept beside it as "<file>.damaged" before
    // the store ever replaces it.
    explicit UIKitUserDefaults(const char* path);
    ~UIKitUserDefaults();
    UIKitUserDefaults(const UIKitUserDefaults&) = delete;
    UIKitUserDefaults& operator=(const UIKitUserDefaults&) = delete;

    // The store of the application, in the config folder ("UserDefaults").
    static UIKitUserDefaults& Standard();
    // Writes and drops the application's store; the next Standard() reads the
    // file again (a reopen, as a new run of the program would see it).
    static void CloseStandard();

    void SetInteger(std::string_view key, int64_t value);
    void SetBool(std::string_view key, bool value);
    void SetFloat(std::string_view key, float value);
    void SetDouble(std::string_view key, double value);
    void SetString(std::string_view key, std::string_view value);
    // False when nothing is stored under the key.
    bool Get(std::string_view key, Value& value);
    void Remove(std::string_view key);
    std::vector<std::string> Keys();
    // Writes the file when something changed; false (logged) when it could not.
    bool Synchronize();

    const std::string& Path() const { return m_Path; }

private:
    using ValueMap = std::map<std::string, Value, std::less<>>;

    void Load();
    void Store(std::string_view key, const Value& value);
    bool WriteFile();

    std::mutex m_Mutex;
    std::string m_Path;
    ValueMap m_Values;
    bool m_Dirty;
    bool m_Unreadable; // the file exists but could not be read: never replace it
};
