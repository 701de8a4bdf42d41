#include "platform/uikit/UIKitInputScript.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform/uikit/UIKitTouch.h"

namespace
{
const char* const kPadElementNames[] = {
    "leftStickX",
    "leftStickY",
    "rightStickX",
    "rightStickY",
    "dpadUp",
    "dpadRight",
    "dpadDown",
    "dpadLeft",
    "leftShoulder",
    "rightShoulder",
    "leftTrigger",
    "rightTrigger",
    "a",
    "b",
    "x",
    "y",
    "pause",
};

struct NamedPhase
{
    const char* name;
    UIKitTouchPhase phase;
};
const NamedPhase kPhases[] = {
    {"began", kUIKitTouchBegan}, {"moved", kUIKitTouchMoved},         {"stationary", kUIKitTouchStationary},
    {"ended", kUIKitTouchEnded}, {"cancelled", kUIKitTouchCancelled},
};

const char* const kKeyboardActions[] = {"done", "cancel", "return"};

// One line's words: bare words, or quoted texts with \" and \\ inside.
class LineReader
{
public:
    explicit LineReader(const std::string& line) : m_Line(line) {}

    bool AtEnd()
    {
        SkipSpaces();
        return m_At >= m_Line.size();
    }
    bool Word(std::string& word)
    {
        SkipSpaces();
        if (m_At >= m_Line.size() || m_Line[m_At] == '"')
            return false;
        size_t start = m_At;
        while (m_At < m_Line.size() && m_Line[m_At] != ' ' && m_Line[m_At] != '\t')
            ++m_At;
        word = m_Line.substr(start, m_At - start);
        return true;
    }
    // False for a missing or unclosed quote.
    bool Quoted(std::string& text)
    {
        SkipSpaces();
        if (m_At >= m_Line.size() || m_Line[m_At] != '"')
            return false;
        text.clear();
        for (++m_At; m_At < m_Line.size(); ++m_At)
        {
            char c = m_Line[m_At];
            if (c == '"')
            {
                ++m_At;
                return m_At >= m_Line.size() || m_Line[m_At] == ' ' || m_Line[m_At] == '\t';
            }
            if (c == '\\' && m_At + 1 < m_Line.size())
                c = m_Line[++m_At];
            text.push_back(c);
        }
        return false;
    }

private:
    void SkipSpaces()
    {
        while (m_At < m_Line.size() && (m_Line[m_At] == ' ' || m_Line[m_At] == '\t'))
            ++m_At;
    }
    const std::string& m_Line;
    size_t m_At = 0;
};

bool ParseInteger(const std::string& word, int64_t minimum, int64_t maximum, int64_t& value)
{
    if (word.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    long long parsed = std::strtoll(word.c_str(), &end, 10);
    if (*end != '\0' || errno != 0 || parsed < minimum || parsed > maximum)
        return false;
    value = parsed;
    return true;
}

bool ParseNumber(const std::string& word, double& value)
{
    if (word.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    double parsed = std::strtod(word.c_str(), &end);
    if (*end != '\0' || errno != 0 || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

// The largest frame a script may name: far beyond any run, small enough
// that frame arithmetic never overflows.
constexpr int64_t kLastFrame = int64_t(1) << 40;
// Touch and pad identifiers.
constexpr int64_t kLastIdentifier = int64_t(1) << 31;

// Fills event from the words after the frame; a reason when the line is bad.
const char* ParseEvent(LineReader& reader, UIKitKeyNameCheck keyNameCheck, UIKitScriptEvent& event)
{
    std::string verb;
    if (!reader.Word(verb))
        return "an event name must follow the frame";
    if (verb == "touch")
    {
        event.kind = UIKitScriptEventKind::kTouch;
        std::string id, phase, x, y;
        if (!reader.Word(id) || !ParseInteger(id, 0, kLastIdentifier, event.identifier))
            return "a touch needs a whole-number ID";
        if (!reader.Word(phase))
            return "a touch needs a phase";
        bool known = false;
        for (const NamedPhase& named : kPhases)
            if (phase == named.name)
            {
                event.phase = named.phase;
                known = true;
            }
        if (!known)
            return "a touch phase is one of began, moved, stationary, ended, cancelled";
        if (!reader.Word(x) || !reader.Word(y) || !ParseNumber(x, event.values[0]) ||
            !ParseNumber(y, event.values[1]))
            return "a touch needs an X and a Y in view points";
    }
    else if (verb == "key")
    {
        event.kind = UIKitScriptEventKind::kKey;
        std::string state;
        if (!reader.Quoted(event.text))
            return "a key needs its name in quotes";
        if (event.text.empty() || (keyNameCheck != nullptr && !keyNameCheck(event.text.c_str())))
            return "unknown key name";
        if (!reader.Word(state) || (state != "down" && state != "up"))
            return "a key goes down or up";
        event.down = state == "down";
    }
    else if (verb == "accel")
    {
        event.kind = UIKitScriptEventKind::kAccel;
        for (double& value : event.values)
        {
            std::string word;
            if (!reader.Word(word) || !ParseNumber(word, value))
                return "an acceleration needs X, Y and Z";
        }
    }
    else if (verb == "pad")
    {
        std::string number, what;
        if (!reader.Word(number) || !ParseInteger(number, 1, kLastIdentifier, event.identifier))
            return "a pad needs a number from 1";
        if (!reader.Word(what))
            return "a pad needs connect, disconnect or an element";
        if (what == "connect")
            event.kind = UIKitScriptEventKind::kPadConnect;
        else if (what == "disconnect")
            event.kind = UIKitScriptEventKind::kPadDisconnect;
        else
        {
            event.kind = UIKitScriptEventKind::kPadElement;
            bool known = false;
            for (size_t i = 0; i < std::size(kPadElementNames); ++i)
                if (what == kPadElementNames[i])
                {
                    event.element = UIKitPadElement(i);
                    known = true;
                }
            if (!known)
                return "unknown pad element";
            std::string value;
            if (!reader.Word(value) || !ParseNumber(value, event.values[0]))
                return "a pad element needs a value";
        }
    }
    else if (verb == "text")
    {
        event.kind = UIKitScriptEventKind::kText;
        if (!reader.Quoted(event.text))
            return "typed text goes in quotes";
    }
    else if (verb == "keyboard")
    {
        event.kind = UIKitScriptEventKind::kKeyboard;
        if (!reader.Word(event.text))
            return "a keyboard action is one of done, cancel, return";
        bool known = false;
        for (const char* action : kKeyboardActions)
            known = known || event.text == action;
        if (!known)
            return "a keyboard action is one of done, cancel, return";
    }
    else
        return "unknown event";
    if (!reader.AtEnd())
        return "unexpected words at the end of the line";
    return nullptr;
}
} // namespace

const char* UIKitPadElementName(UIKitPadElement element)
{
    size_t index = size_t(element);
    return index < std::size(kPadElementNames) ? kPadElementNames[index] : nullptr;
}

bool UIKitParseInputScript(const std::string& fileName, const std::string& text,
                           UIKitKeyNameCheck keyNameCheck, UIKitInputScript& script, std::string& error)
{
    script.events.clear();
    int64_t lastFrame = 1;
    int32_t lineNumber = 0;
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const char* reason = nullptr;
        if (line.find('\0') != std::string::npos)
            reason = "a line holds a zero byte";
        LineReader reader(line);
        if (reason == nullptr && (reader.AtEnd() || line[line.find_first_not_of(" \t")] == '#'))
        {
            if (end == text.size())
                break;
            continue;
        }
        UIKitScriptEvent event;
        event.line = lineNumber;
        std::string frame;
        if (reason == nullptr && (!reader.Word(frame) || !ParseInteger(frame, 1, kLastFrame, event.frame)))
            reason = "a line starts with its frame, a whole number from 1";
        if (reason == nullptr && event.frame < lastFrame)
            reason = "the frame goes back";
        if (reason == nullptr)
            reason = ParseEvent(reader, keyNameCheck, event);
        if (reason != nullptr)
        {
            error = fileName + ":" + std::to_string(lineNumber) + ": " + reason;
            script.events.clear();
            return false;
        }
        lastFrame = event.frame;
        script.events.push_back(std::move(event));
        if (end == text.size())
            break;
    }
    return true;
}

bool UIKitReadInputScript(const std::string& path, UIKitKeyNameCheck keyNameCheck, UIKitInputScript& script,
                          std::string& error)
{
    // Read with the C library, whose failures are return values: a stream
    // opens a folder and then throws from its first read.
    std::string text;
    FILE* file = std::fopen(path.c_str(), "rb");
    bool read = file != nullptr;
    char buffer[4096];
    size_t got = 0;
    while (read && (got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        text.append(buffer, got);
    read = read && std::ferror(file) == 0;
    const int reason = errno;
    if (file != nullptr)
        std::fclose(file);
    if (!read)
    {
        error = path + ":0: the input file cannot be read: " + std::strerror(reason);
        return false;
    }
    return UIKitParseInputScript(path, text, keyNameCheck, script, error);
}
