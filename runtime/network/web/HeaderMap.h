#pragma once

#include <cstdint>
#include <map>

#include "runtime/foundation/containers/EngineString.h"

// Orders header names byte by byte with A-Z folded to a-z (nothing else
// folded; bytes unsigned; a prefix first).
struct HeaderNameLess
{
    bool operator()(const EngineString& a, const EngineString& b) const;
};

// Header fields by name: names that differ only in the case of A-Z are one
// field, kept as first written.
class HeaderMap
{
public:
    using Map = std::map<EngineString, EngineString, HeaderNameLess>;

    // Replaces the value of an equal name, else adds the field. Answers 0.
    int SetHeader(const EngineString& name, const EngineString& value);
    // Adds the field unless an equal name is there already.
    void InsertHeader(const EngineString& name, const EngineString& value);
    // Reads "name: value" lines (CR, LF or both end a line); lines without a
    // colon are skipped. Answers 0.
    int ParseHeaders(const char* text, uint64_t length);
    int ParseHeaders(const char* text);
    // "name: value\r\n" per field in order; empty for no fields.
    EngineString BuildHeaderString() const;

    const Map& GetMap() const { return m_Map; }
    const EngineString* Find(const EngineString& name) const;
    bool Empty() const { return m_Map.empty(); }
    size_t Size() const { return m_Map.size(); }
    void Clear() { m_Map.clear(); }

private:
    Map m_Map;
};

// The status of the last response (0 before one arrived).
class StatusHelper
{
public:
    virtual ~StatusHelper() = default;
    virtual int64_t GetStatusCode() const { return m_StatusCode; }
    virtual int SetStatusCode(int64_t code)
    {
        m_StatusCode = code;
        return 0;
    }
    virtual bool IsErrorStatus() const { return m_StatusCode >= 400; }
    // Not a redirect the platform follows (300-303, 305, 307) and not 100/101.
    virtual bool IsFinalResponse() const;
    // 300..307 but for 304 and 306.
    virtual bool IsRedirectStatus() const;

private:
    int64_t m_StatusCode = 0;
};

class Mutex;

// What the connection callbacks fill in for the request that owns them; the
// guard (may be null) is held around every write, and the owner holds it
// around its reads.
struct WebResponseTarget
{
    StatusHelper* status = nullptr;
    HeaderMap* headers = nullptr;
    Mutex* guard = nullptr;
};
