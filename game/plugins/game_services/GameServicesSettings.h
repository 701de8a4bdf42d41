#pragma once
// The game names its achievements and leaderboards by identifiers of its
// own; each platform's game service knows them by its own. These records
// map one to the other and sit, with the game services' switches, in the
// bridge's settings asset. Older assets stored the plain IDContainer form,
// which loading migrates.
#include "game/plugins/GameMetadata.h"
#include "game/plugins/platform/PlatformValue.h"
#include "managed/engine/core/Debug.h"
#include "platform/pravik/Array.h"

namespace game
{

class IIdentifierContainer
{
    PRAVIK_INTERFACE(IIdentifierContainer)
public:
    virtual System::String* get_GlobalID() = 0;
    // Whether the running platform's identifier is the text.
    virtual bool MatchesPlatformID(System::String* platformID) = 0;
    virtual PlatformValue::Values* get_PlatformIDs() = 0;
};

// The form older settings stored.
class IDContainer final : public pravik::Object
{
    PRAVIK_OBJECT(IDContainer, pravik::Object)
public:
    void Ctor() {}
    void Ctor(System::String* globalID, PlatformValue::Values* platformIDs)
    {
        GlobalID = globalID;
        PlatformIDs = platformIDs;
    }
    bool MatchesGlobalID(System::String* globalID) { return System::String::Equals(GlobalID, globalID); }
    bool MatchesPlatformID(System::String* platformID);

    System::String* GlobalID = nullptr;
    PlatformValue::Values* PlatformIDs = nullptr;
};

class AchievementMetadata final : public pravik::Object, public IIdentifierContainer
{
    PRAVIK_OBJECT(AchievementMetadata, pravik::Object)
public:
    void Ctor() {}
    // A NullReferenceException for a none record.
    void Ctor(IDContainer* legacy);

    System::String* get_GlobalID() override { return GlobalID; }
    void set_GlobalID(System::String* value) { GlobalID = value; }
    bool MatchesPlatformID(System::String* platformID) override;
    PlatformValue::Values* get_PlatformIDs() override { return PlatformIDs; }
    void set_PlatformIDs(PlatformValue::Values* value) { PlatformIDs = value; }
    int32_t get_NoOfSteps() const { return NoOfSteps; }
    void set_NoOfSteps(int32_t value) { NoOfSteps = value; }

    System::String* GlobalID = nullptr;
    PlatformValue::Values* PlatformIDs = nullptr;
    int32_t NoOfSteps = 1;
};

class LeaderboardMetadata final : public pravik::Object, public IIdentifierContainer
{
    PRAVIK_OBJECT(LeaderboardMetadata, pravik::Object)
public:
    void Ctor() {}
    void Ctor(IDContainer* legacy);

    System::String* get_GlobalID() override { return GlobalID; }
    void set_GlobalID(System::String* value) { GlobalID = value; }
    bool MatchesPlatformID(System::String* platformID) override;
    PlatformValue::Values* get_PlatformIDs() override { return PlatformIDs; }
    void set_PlatformIDs(PlatformValue::Values* value) { PlatformIDs = value; }

    System::String* GlobalID = nullptr;
    PlatformValue::Values* PlatformIDs = nullptr;
};

class GameServicesIOSSettings final : public pravik::Object
{
    PRAVIK_OBJECT(GameServicesIOSSettings, pravik::Object)
public:
    void Ctor() {}
    bool get_ShowDefaultAchievementCompletionBanner() const { return ShowDefaultAchievementCompletionBanner; }

    bool ShowDefaultAchievementCompletionBanner = true;
};

// Kept for the other platform's builds; nothing here reads it.
class GameServicesAndroidSettings final : public pravik::Object
{
    PRAVIK_OBJECT(GameServicesAndroidSettings, pravik::Object)
public:
    static constexpr const char* kDefaultCompletedFormat = "Awesome! Achievement # completed.";

    void Ctor();

    System::String* ApplicationID = nullptr;
    pravik::Array<System::String*>* CompletedDescriptionFormats = nullptr;
};

class GameServicesSettings final : public pravik::Object
{
    PRAVIK_OBJECT(GameServicesSettings, pravik::Object)
public:
    using Leaderboards = pravik::Array<LeaderboardMetadata*>;
    using Achievements = pravik::Array<AchievementMetadata*>;
    using Legacy = pravik::Array<IDContainer*>;

    void Ctor();

    Leaderboards* get_LeaderboardIDs() const { return LeaderboardIDs; }
    void set_LeaderboardIDs(Leaderboards* value) { LeaderboardIDs = value; }
    Achievements* get_AchievementIDs() const { return AchievementIDs; }
    void set_AchievementIDs(Achievements* value) { AchievementIDs = value; }
    GameServicesIOSSettings* get_IOS() const { return IOS; }
    GameServicesAndroidSettings* get_Android() const { return Android; }
    Legacy* get_LegacyAchievements() const { return LegacyAchievements; }
    Legacy* get_LegacyLeaderboards() const { return LegacyLeaderboards; }

    // A new array, element i made from legacy element i; a none array or
    // element is a NullReferenceException.
    static Achievements* ConvertLegacyAchievements(Legacy* legacy);
    static Leaderboards* ConvertLegacyLeaderboards(Legacy* legacy);

    Leaderboards* LeaderboardIDs = nullptr;
    Achievements* AchievementIDs = nullptr;
    GameServicesIOSSettings* IOS = nullptr;
    GameServicesAndroidSettings* Android = nullptr;
    Legacy* LegacyAchievements = nullptr;
    Legacy* LegacyLeaderboards = nullptr;
};

// The searches of the game's identifier records, both ways. A none
// collection is a NullReferenceException.
class IdentifierLookup final : public pravik::Object
{
    PRAVIK_OBJECT(IdentifierLookup, pravik::Object)
public:
    static constexpr const char* kNoGlobalIDFormat = "No record of global identifier {0} is configured.";
    static constexpr const char* kNoPlatformIDFormat = "No record of platform identifier {0} is configured.";

    template <typename T> static T* FindByGlobalID(pravik::Array<T*>* collection, System::String* globalID)
    {
        pravik::NotNull(collection);
        for (uint32_t i = 0; i < collection->Length(); ++i)
        {
            T* entry = collection->Data()[i];
            if (entry != nullptr && System::String::Equals(entry->get_GlobalID(), globalID))
                return entry;
        }
        TavroEngine::Debug::Log(System::String::Format(kNoGlobalIDFormat, globalID));
        return nullptr;
    }
    template <typename T>
    static T* FindByPlatformID(pravik::Array<T*>* collection, System::String* platformID)
    {
        pravik::NotNull(collection);
        for (uint32_t i = 0; i < collection->Length(); ++i)
        {
            T* entry = collection->Data()[i];
            if (entry != nullptr && entry->MatchesPlatformID(platformID))
                return entry;
        }
        TavroEngine::Debug::Log(System::String::Format(kNoPlatformIDFormat, platformID));
        return nullptr;
    }
    // None when the global identifier is not configured (logged) or has no
    // identifier for the running platform (not logged).
    template <typename T>
    static System::String* GetPlatformID(pravik::Array<T*>* collection, System::String* globalID)
    {
        T* found = FindByGlobalID(collection, globalID);
        return found == nullptr ? nullptr : PlatformValue::CurrentPlatformValueOf(found->get_PlatformIDs());
    }
    // The platform identifier itself when it is not configured.
    template <typename T>
    static System::String* GetGlobalID(pravik::Array<T*>* collection, System::String* platformID)
    {
        T* found = FindByPlatformID(collection, platformID);
        return found == nullptr ? platformID : found->get_GlobalID();
    }
};

} // namespace game
