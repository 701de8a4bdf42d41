#pragma once
// A cloud store in memory whose availability the test sets; it counts its
// synchronisations and writes. Install puts it on the platform binding's
// host as the cloud feature.
#include <map>
#include <string>

#include "game/plugins/cloud_store/CloudServices.h"

namespace GameTests
{

class MemoryCloudStore final : public game::CloudServices
{
    PRAVIK_OBJECT(MemoryCloudStore, game::CloudServices)
public:
    void Ctor() { CloudServices::Ctor(); }
    bool IsAvailable() override { return s_Available; }
    void Synchronise() override { ++s_Syncs; }
    void SetString(System::String* key, System::String* value) override
    {
        ++s_Writes;
        s_Values[key->ToUtf8()] = value->ToUtf8();
    }
    System::String* GetString(System::String* key) override
    {
        auto found = s_Values.find(key->ToUtf8());
        return found == s_Values.end() ? nullptr : System::String::New(found->second);
    }
    // Available, nothing synchronised, written or held; the binding's cloud
    // feature.
    static void Install();
    // The binding's own feature again.
    static void Uninstall();

    static bool s_Available;
    static int s_Syncs;
    static int s_Writes;
    static std::map<std::string, std::string> s_Values;
};

} // namespace GameTests
