#include "runtime/persistence/blobs/ShaderKeywordMap.h"

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/strings/EngineStringList.h"
#include "runtime/foundation/threads/Mutex.h"

namespace
{
struct KeywordMap
{
    Mutex mutex;
    EngineStringList names;
};

KeywordMap& Map()
{
    static KeywordMap map;
    return map;
}
} // namespace

int ShaderKeywordMap::Find(const char* name)
{
    KeywordMap& map = Map();
    AutoLock lock(map.mutex);
    for (size_t i = 0; i < map.names.size(); ++i)
        if (map.names[i] == name)
            return int(i);
    return -1;
}

int ShaderKeywordMap::Create(const char* name)
{
    KeywordMap& map = Map();
    AutoLock lock(map.mutex);
    for (size_t i = 0; i < map.names.size(); ++i)
        if (map.names[i] == name)
            return int(i);
    if (map.names.size() >= size_t(kMaxKeywords))
    {
        ReportMessageFormat(kLogModeError, 0, __LINE__,
                            "Maximum number (%i) of shader keywords exceeded, keyword %s will be ignored.",
                            kMaxKeywords, name);
        return -1;
    }
    map.names.emplace_back(name);
    return int(map.names.size() - 1);
}
