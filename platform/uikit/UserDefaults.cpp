/*
 * Keeps typed settings in a map and mirrors them to one text file, a line for each value. The
 * constructor loads the file, the setters go through Store, which marks the map dirty, and
 * Synchronize has WriteFile write out the whole map when it is dirty. A load that fails, or finds
 * damage it cannot copy aside, sets m_Unreadable, which bars later writes from replacing the file.
 * One mutex guards the map and another the application-wide store, which is created on first use
 * and written out at exit.
 */
#include "platform/uikit/UserDefaults.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/uikit/ApplicationFolders.h"
#include "platform/uikit/UIKitReport.h"

namespace
{
// First line of a written file. A different first line counts as one damaged line and is dropped,
// but the lines after it are still parsed.
const char kHeader[] = "TavroUserDefaults 1";
// Codes whose number lives in Value::integer. The codes "f" and "d" use Value::real, and ParseLine
// refuses a line with another code.
const char kIntegerCodes[] = "cCiIsSlLqQ";

UIKitUserDefaults* g_Standard = nullptr;

// Standard() locks this before it registers its exit handler, so the mutex is constructed first
// and still exists when that handler runs.
std::mutex& StandardMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Keys and texts are written with backslash escapes for the separators.
void AppendEscaped(std::string& out, std::string_view text)
{
    // The backslash is doubled too, so that Unescape can tell a stored backslash followed by "t"
    // from a tab.
    for (char c : text)
    {
        switch (c)
        {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out.push_back(c);
        }
    }
}

// Reverses AppendEscaped. On false, out holds the part decoded so far and must not be used.
bool Unescape(std::string_view text, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i)
    {
        char c = text[i];
        if (c != '\\')
        {
            out.push_back(c);
            continue;
        }
        // Steps onto the character after the backslash; a text that ends in a lone backslash is
        // damaged.
        if (++i == text.size())
            return false;
        switch (text[i])
        {
        case '\\':
            out.push_back('\\');
            break;
        case 't':
            out.push_back('\t');
            break;
        case 'n':
            out.push_back('\n');
            break;
        case 'r':
            out.push_back('\r');
            break;
        default:
            return false;
        }
    }
    return true;
}

bool IsIntegerCode(char code)
{
    // strchr also matches the terminating NUL, so a NUL code has to be ruled out first.
    return code != '\0' && std::strchr(kIntegerCodes, code) != nullptr;
}

// Splits a line into its tab-separated fields.
size_t SplitFields(std::string_view line, std::string_view* fields, size_t most)
{
    // Returns most + 1 when fields are left over, so a caller that compares exact counts refuses
    // the line. "S", a key and a text give 3; an empty line gives 1 empty field.
    size_t count = 0;
    while (count < most)
    {
        size_t tab = line.find('\t');
        fields[count++] = line.substr(0, tab);
        if (tab == std::string_view::npos)
            return count;
        line.remove_prefix(tab + 1);
    }
    return count + 1; // too many fields
}

// One stored line: "N", type code, key, number or "S", key, text.
bool ParseLine(std::string_view line, std::string& key, UIKitUserDefaults::Value& value)
{
    std::string_view fields[5];
    size_t count = SplitFields(line, fields, 4);
    if (count == 4 && fields[0] == "N" && fields[1].size() == 1)
    {
        value.kind = UIKitUserDefaults::Value::kNumber;
        value.typeCode = fields[1][0];
        if (!Unescape(fields[2], key))
            return false;
        std::string number(fields[3]);
        char* end = nullptr;
        // strtoll and strtod set errno on a range error but never clear it, so an older error
        // would make a good number look damaged. The end pointer catches trailing text: "42"
        // passes, "42x" does not.
        errno = 0;
        if (IsIntegerCode(value.typeCode))
            value.integer = std::strtoll(number.c_str(), &end, 10);
        else if (value.typeCode == 'f' || value.typeCode == 'd')
            value.real = std::strtod(number.c_str(), &end);
        else
            return false;
        return !number.empty() && end != nullptr && *end == '\0' && errno == 0;
    }
    if (count == 3 && fields[0] == "S")
    {
        value.kind = UIKitUserDefaults::Value::kString;
        return Unescape(fields[1], key) && Unescape(fields[2], value.text);
    }
    return false;
}
} // namespace

UIKitUserDefaults::UIKitUserDefaults(const char* path)
    : m_Path(path != nullptr ? path : ""), m_Dirty(false), m_Unreadable(false)
{
    // Runs without m_Mutex, since no other thread can have the object yet.
    Load();
}

UIKitUserDefaults::~UIKitUserDefaults()
{
    // A failed write can only be reported here; the values are then lost with the object.
    Synchronize();
}

// The reference is good until CloseStandard deletes the store, so fetch it again after a close
// instead of keeping it.
UIKitUserDefaults& UIKitUserDefaults::Standard()
{
    std::lock_guard<std::mutex> lock(StandardMutex());
    if (g_Standard == nullptr)
    {
        std::string folder = UIKitGetFolder(kUIKitFolderConfig);
        std::string path = folder.empty() ? std::string() : folder + "/UserDefaults";
        if (path.empty())
            UIKitReport("%s",
                        "User defaults: no config folder (HOME is not set); values are kept in memory only");
        g_Standard = new UIKitUserDefaults(path.c_str());
        static bool s_Registered = false;
        // The store can be closed and opened many times, but one exit handler is enough.
        if (!s_Registered)
        {
            s_Registered = true;
            std::atexit([] { CloseStandard(); });
        }
    }
    return *g_Standard;
}

void UIKitUserDefaults::CloseStandard()
{
    std::lock_guard<std::mutex> lock(StandardMutex());
    // The destructor writes the file while StandardMutex is held, so a Standard() on another
    // thread waits and then loads the new contents.
    delete g_Standard;
    g_Standard = nullptr;
}

void UIKitUserDefaults::Load()
{
    if (m_Path.empty())
        return;
    FILE* file = std::fopen(m_Path.c_str(), "rb");
    if (file == nullptr)
    {
        // A missing file is a normal first run and leaves an empty store that may be written.
        // Other errors, such as denied access, mean there may be contents that a write would
        // destroy.
        if (errno != ENOENT)
        {
            m_Unreadable = true;
            UIKitReport("User defaults: could not read '%s': %s", m_Path.c_str(), std::strerror(errno));
        }
        return;
    }
    std::string contents;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        contents.append(buffer, got);
    bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (readError)
    {
        m_Unreadable = true;
        UIKitReport("User defaults: could not read '%s'", m_Path.c_str());
        return;
    }

    std::string_view text(contents);
    int damaged = 0;
    bool first = true;
    while (!text.empty())
    {
        size_t newline = text.find('\n');
        // Without a newline, find gives npos and substr takes the rest, so an unterminated last
        // line is still read.
        std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        if (first)
        {
            first = false;
            if (line != kHeader)
            {
                ++damaged;
                continue;
            }
            continue;
        }
        if (line.empty())
            continue;
        std::string key;
        Value value;
        if (!ParseLine(line, key, value))
        {
            ++damaged;
            continue;
        }
        // When a key occurs twice, the later line wins.
        m_Values[key] = value;
    }
    if (damaged != 0)
    {
        std::string keep = m_Path + ".damaged";
        UIKitReport("User defaults: '%s' is damaged (%d unreadable lines left out); a copy is kept as '%s'",
                    m_Path.c_str(), damaged, keep.c_str());
        // Written from the bytes already read, before any Synchronize can replace the original. An
        // earlier copy of the same name is overwritten.
        FILE* copy = std::fopen(keep.c_str(), "wb");
        if (copy == nullptr || std::fwrite(contents.data(), 1, contents.size(), copy) != contents.size())
            m_Unreadable = true; // without a copy the original must not be replaced
        // Buffered bytes may reach the disk only at fclose, so its failure also means there is no
        // usable copy.
        if (copy != nullptr && std::fclose(copy) != 0)
            m_Unreadable = true;
    }
}

// Replaces the whole Value, type included, and marks the store dirty even when the value is the
// same. The map's transparent comparison finds the key without building a string.
void UIKitUserDefaults::Store(std::string_view key, const Value& value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto it = m_Values.find(key);
    if (it == m_Values.end())
        m_Values.emplace(std::string(key), value);
    else
        it->second = value;
    m_Dirty = true;
}

void UIKitUserDefaults::SetInteger(std::string_view key, int64_t value)
{
    Value stored;
    stored.typeCode = 'q';
    stored.integer = value;
    Store(key, stored);
}

void UIKitUserDefaults::SetBool(std::string_view key, bool value)
{
    Value stored;
    stored.typeCode = 'c';
    stored.integer = value ? 1 : 0;
    Store(key, stored);
}

void UIKitUserDefaults::SetFloat(std::string_view key, float value)
{
    Value stored;
    stored.typeCode = 'f';
    // Widening to double is exact: 0.1f is written as 0.10000000149011612 and reads back as the
    // same float.
    stored.real = double(value);
    Store(key, stored);
}

void UIKitUserDefaults::SetDouble(std::string_view key, double value)
{
    Value stored;
    stored.typeCode = 'd';
    stored.real = value;
    Store(key, stored);
}

void UIKitUserDefaults::SetString(std::string_view key, std::string_view value)
{
    Value stored;
    stored.kind = Value::kString;
    stored.text.assign(value);
    Store(key, stored);
}

// Hands out a copy and converts nothing, so the caller checks kind and typeCode. When the key is
// missing, value is left as it was.
bool UIKitUserDefaults::Get(std::string_view key, Value& value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto it = m_Values.find(key);
    if (it == m_Values.end())
        return false;
    value = it->second;
    return true;
}

void UIKitUserDefaults::Remove(std::string_view key)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto it = m_Values.find(key);
    if (it == m_Values.end())
        return;
    m_Values.erase(it);
    m_Dirty = true;
}

// A snapshot in key order; later changes to the store do not show in it.
std::vector<std::string> UIKitUserDefaults::Keys()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<std::string> keys;
    for (const auto& item : m_Values)
        keys.push_back(item.first);
    return keys;
}

// Holds the lock through the disk write, so setters and readers on other threads wait for it.
// Having nothing to write, or no path, counts as success.
bool UIKitUserDefaults::Synchronize()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_Dirty || m_Path.empty())
        return true;
    if (m_Unreadable)
    {
        UIKitReport("User defaults: not replacing '%s', which could not be read or kept", m_Path.c_str());
        return false;
    }
    if (!WriteFile())
        return false;
    // Cleared after a successful write only, so that a failed one is tried again by the next call.
    m_Dirty = false;
    return true;
}

// The caller holds m_Mutex.
bool UIKitUserDefaults::WriteFile()
{
    std::string text(kHeader);
    text.push_back('\n');
    char number[64];
    for (const auto& item : m_Values)
    {
        const Value& value = item.second;
        if (value.kind == Value::kString)
        {
            text += "S\t";
            AppendEscaped(text, item.first);
            text.push_back('\t');
            AppendEscaped(text, value.text);
        }
        else
        {
            text += "N\t";
            text.push_back(value.typeCode);
            text.push_back('\t');
            AppendEscaped(text, item.first);
            text.push_back('\t');
            // Seventeen significant digits are enough for strtod to give back the identical
            // double.
            if (IsIntegerCode(value.typeCode))
                std::snprintf(number, sizeof(number), "%" PRId64, value.integer);
            else
                std::snprintf(number, sizeof(number), "%.17g", value.real);
            text += number;
        }
        text.push_back('\n');
    }

    char suffix[32];
    // The process id keeps two running processes from writing the same temporary file.
    std::snprintf(suffix, sizeof(suffix), ".tmp-%d", int(getpid()));
    std::string temporary = m_Path + suffix;
    int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = descriptor >= 0;
    size_t done = 0;
    while (ok && done < text.size())
    {
        ssize_t wrote = write(descriptor, text.data() + done, text.size() - done);
        // An interrupted write is repeated, and a short one goes on from the bytes already done.
        if (wrote < 0 && errno == EINTR)
            continue;
        ok = wrote > 0;
        if (ok)
            done += size_t(wrote);
    }
    // The data must be on disk before the rename; otherwise a crash could leave the final name on
    // an incomplete file.
    ok = ok && fsync(descriptor) == 0;
    if (descriptor >= 0 && close(descriptor) != 0)
        ok = false;
    if (ok && std::rename(temporary.c_str(), m_Path.c_str()) != 0)
        ok = false;
    if (!ok)
    {
        // Saved first, because unlink may change errno before the report uses it.
        int error = errno;
        unlink(temporary.c_str());
        UIKitReport("User defaults: could not write '%s': %s; the file keeps its previous contents",
                    m_Path.c_str(), std::strerror(error));
    }
    return ok;
}
