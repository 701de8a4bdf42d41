#pragma once
// Process-wide runtime state that managed code can read: the command line,
// the configuration and data folders, the root domain and thread records.
#include <string>
#include <vector>

namespace pravik
{

struct DomainInfo
{
    std::string name;
};

struct ThreadInfo
{
    DomainInfo* domain;
    unsigned long nativeId;
    bool attached;
    bool registeredWithCollector; // we registered it (and so unregister it)
};

const std::vector<std::string>& CommandLineArguments();
const std::string& ConfigDirectory();
const std::string& DataDirectory();
bool IsRuntimeInitialized();

} // namespace pravik
