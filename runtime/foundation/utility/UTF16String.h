#pragma once

#include <cstdint>

// UTF-8 <-> UTF-16 conversion for text handed to UTF-16 interfaces (managed
// strings, platform text). Invalid input (truncated or overlong sequences,
// surrogate code points, values past U+10FFFF, stray continuation bytes, and
// unpaired surrogates on the UTF-16 side) is refused as a whole.

// Converts byteLength bytes into out, which holds at least byteLength code
// units. outCount gets the code units written; on invalid input 0 and false.
bool ConvertUTF8toUTF16(const char* utf8, int32_t byteLength, char16_t* out, int32_t* outCount);

// Converts length code units into out, which holds at least 3 * length bytes
// (no terminator is written). outCount gets the bytes written; on invalid
// input 0 and false; with replaceUnpaired an unpaired surrogate becomes
// U+FFFD instead and the conversion goes on.
bool ConvertUTF16toUTF8(const char16_t* utf16, int32_t length, char* out, int32_t* outCount,
                        bool replaceUnpaired = false);

// A UTF-16 copy of a string, or a view of characters owned elsewhere. Owned
// buffers are allocated under kMemUTF16String with 16-byte alignment. No
// locking: one user at a time.
class WideStringCopy
{
public:
    WideStringCopy() = default;
    // An empty text gives the empty state; invalid UTF-8 gives length 0 (owned buffer).
    explicit WideStringCopy(const char* utf8);
    WideStringCopy(const WideStringCopy& other);
    WideStringCopy& operator=(const WideStringCopy& other)
    {
        Assign(other);
        return *this;
    }
    ~WideStringCopy();

    // Copies other into an owned buffer (empty source: empty state).
    void Assign(const WideStringCopy& other);
    // Points at a managed string's characters without copying; null or empty
    // gives the empty state. The holder must not outlive the string.
    void AssignManagedString(const char16_t* characters, int32_t length);

    const char16_t* GetText() const { return m_Text; }
    int32_t GetLength() const { return m_Length; }
    bool IsOwned() const { return m_Owned; }

private:
    void FreeOwned();
    void CopyFrom(const char16_t* text, int32_t length);

    char16_t* m_Text = nullptr;
    int32_t m_Length = 0; // code units
    bool m_Owned = false;
};
