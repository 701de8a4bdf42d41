/*
 * Describes the settings records to the runtime and defines the members their header only
 * declares. Static tables of attributes, fields and methods come first, and the class definitions
 * after them point into those tables. At run time a new GameServicesSettings gets its platform
 * settings and empty legacy arrays. The two converters then turn legacy IDContainer arrays into
 * metadata arrays through the constructors taking an IDContainer, and the caller stores the
 * result. The platform matches defined here are what IdentifierLookup relies on when it searches
 * by platform identifier.
 */
#include "game/plugins/game_services/GameServicesSettings.h"

#include "game/plugins/platform/InspectorAttributes.h"

namespace game
{

using System::String;

namespace
{
using TavroEngine::TooltipTextAttribute;

// Despite its name this is the flag of every field in the tables below, NoOfSteps and the platform
// settings included.
constexpr uint16_t kIdentifierStored = pravik::kFieldPublic;

// Attributes are passed as an array even when there is one, because a field may carry several, as
// ApplicationID does.
const pravik::AttributeDecl kGlobalIDTooltip[] = {
    PRAVIK_ATTRIBUTE(TooltipTextAttribute,
                     String::New("String used to uniquely identify achievement across all the platforms."))};
const pravik::AttributeDecl kPlatformIDsTooltip[] = {PRAVIK_ATTRIBUTE(
    TooltipTextAttribute, String::New("Collection of identifiers, where each identifier is used "
                                      "to identify achievement in a specific platform game "
                                      "server."))};
// The bound is only told to whoever edits the asset: set_NoOfSteps stores what it is given. A new
// record starts at 1, the smallest value the text allows.
const pravik::AttributeDecl kNoOfStepsTooltip[] = {PRAVIK_ATTRIBUTE(
    TooltipTextAttribute, String::New("The number of steps required to complete an achievement. "
                                      "Must be greater than 0."))};
const pravik::AttributeDecl kLeaderboardIDsTooltip[] = {
    PRAVIK_ATTRIBUTE(TooltipTextAttribute,
                     String::New("Store additional information about all the leaderboards that are used."))};
const pravik::AttributeDecl kAchievementIDsTooltip[] = {
    PRAVIK_ATTRIBUTE(TooltipTextAttribute,
                     String::New("Store additional information about all the achievements that are used."))};
const pravik::AttributeDecl kBannerTooltip[] = {
    PRAVIK_ATTRIBUTE(TooltipTextAttribute,
                     String::New("If checked, a banner is displayed when an achievement is completed."))};
const pravik::AttributeDecl kApplicationIDAttributes[] = {
    PRAVIK_ATTRIBUTE(TooltipTextAttribute, String::New("Your application id in Google Play services.")),
    PRAVIK_ATTRIBUTE(RebuildNoteAttribute),
};
// By this rule the default format "Awesome! Achievement # completed." and the title "First Win"
// give "Awesome! Achievement First Win completed."
const pravik::AttributeDecl kCompletedFormatsTooltip[] = {PRAVIK_ATTRIBUTE(
    TooltipTextAttribute, String::New("String formats used to derive completed achievement "
                                      "description. Note: Achievement title will be inserted in "
                                      "place of token '#'."))};
// Serializable as well as public, so the settings asset can hold these records. IdentifierLookup
// has no data to store and uses other flags.
constexpr uint32_t kIdentifierRecord = pravik::kTypePublic | pravik::kTypeSerializable;
// Holds the address of the getter, not its result, so setting up this static table does not need
// the interface's class to exist yet.
const pravik::ClassGetter kIdentifierInterfaces[] = {&pravik::ClassOf<IIdentifierContainer>};

using LegacyCtor = void (IDContainer::*)(String*, PlatformValue::Values*);
using AchievementFromLegacy = void (AchievementMetadata::*)(IDContainer*);
using LeaderboardFromLegacy = void (LeaderboardMetadata::*)(IDContainer*);

pravik::FieldInfo kIdContainerFields[] = {
    PRAVIK_FIELD(IDContainer, GlobalID, kIdentifierStored),
    PRAVIK_FIELD(IDContainer, PlatformIDs, kIdentifierStored),
};
// Ctor is overloaded, so its bare address would be ambiguous; the cast picks the form that takes
// an identifier and its platform values.
pravik::MethodInfo kIdContainerMethods[] = {
    PRAVIK_METHOD_AS(".ctor", static_cast<LegacyCtor>(&IDContainer::Ctor), kPublicMethod),
    PRAVIK_METHOD(IDContainer, MatchesGlobalID, kPublicMethod),
    PRAVIK_METHOD(IDContainer, MatchesPlatformID, kPublicMethod),
};
pravik::FieldInfo kAchievementMetadataFields[] = {
    PRAVIK_FIELD_ATTR(AchievementMetadata, GlobalID, kIdentifierStored, kGlobalIDTooltip),
    PRAVIK_FIELD_ATTR(AchievementMetadata, PlatformIDs, kIdentifierStored, kPlatformIDsTooltip),
    PRAVIK_FIELD_ATTR(AchievementMetadata, NoOfSteps, kIdentifierStored, kNoOfStepsTooltip),
};
// The two getters marked virtual implement IIdentifierContainer. The NoOfSteps pair belongs to
// this class alone and is called directly.
pravik::MethodInfo kAchievementMetadataMethods[] = {
    PRAVIK_METHOD_AS(".ctor", static_cast<AchievementFromLegacy>(&AchievementMetadata::Ctor), kPublicMethod),
    PRAVIK_METHOD(AchievementMetadata, get_GlobalID, kVirtualMethod),
    PRAVIK_METHOD(AchievementMetadata, get_PlatformIDs, kVirtualMethod),
    PRAVIK_METHOD(AchievementMetadata, get_NoOfSteps, kPublicMethod),
    PRAVIK_METHOD(AchievementMetadata, set_NoOfSteps, kPublicMethod),
};
pravik::FieldInfo kLeaderboardMetadataFields[] = {
    PRAVIK_FIELD(LeaderboardMetadata, GlobalID, kIdentifierStored),
    PRAVIK_FIELD(LeaderboardMetadata, PlatformIDs, kIdentifierStored),
};
// A member pointer's type includes its class, so this cast needs an alias of its own although the
// parameter is the same as for achievements.
pravik::MethodInfo kLeaderboardMetadataMethods[] = {
    PRAVIK_METHOD_AS(".ctor", static_cast<LeaderboardFromLegacy>(&LeaderboardMetadata::Ctor), kPublicMethod),
    PRAVIK_METHOD(LeaderboardMetadata, get_GlobalID, kVirtualMethod),
    PRAVIK_METHOD(LeaderboardMetadata, get_PlatformIDs, kVirtualMethod),
};
pravik::FieldInfo kGameServicesIosFields[] = {
    PRAVIK_FIELD_ATTR(GameServicesIOSSettings, ShowDefaultAchievementCompletionBanner, kIdentifierStored,
                      kBannerTooltip),
};
pravik::FieldInfo kGameServicesAndroidFields[] = {
    PRAVIK_FIELD_ATTR(GameServicesAndroidSettings, ApplicationID, kIdentifierStored,
                      kApplicationIDAttributes),
    PRAVIK_FIELD_ATTR(GameServicesAndroidSettings, CompletedDescriptionFormats, kIdentifierStored,
                      kCompletedFormatsTooltip),
};
// The legacy arrays stay listed beside the new ones so that what an older asset stored in them can
// still be read and then converted.
pravik::FieldInfo kGameServicesSettingsFields[] = {
    PRAVIK_FIELD_ATTR(GameServicesSettings, LeaderboardIDs, kIdentifierStored, kLeaderboardIDsTooltip),
    PRAVIK_FIELD_ATTR(GameServicesSettings, AchievementIDs, kIdentifierStored, kAchievementIDsTooltip),
    PRAVIK_FIELD(GameServicesSettings, IOS, kIdentifierStored),
    PRAVIK_FIELD(GameServicesSettings, Android, kIdentifierStored),
    PRAVIK_FIELD(GameServicesSettings, LegacyAchievements, kIdentifierStored),
    PRAVIK_FIELD(GameServicesSettings, LegacyLeaderboards, kIdentifierStored),
};
// No cast is needed for the constructor here, as the class has a single Ctor.
pravik::MethodInfo kGameServicesSettingsMethods[] = {
    PRAVIK_CTOR(GameServicesSettings, kPublicMethod),
    PRAVIK_METHOD(GameServicesSettings, ConvertLegacyAchievements, kStaticMethod),
    PRAVIK_METHOD(GameServicesSettings, ConvertLegacyLeaderboards, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(IIdentifierContainer, {.image = kGameImage, .name = "IIdentifierContainer"});
// No interface is listed, because IDContainer does not implement IIdentifierContainer. It has no
// get_GlobalID either, so a legacy array must be converted before IdentifierLookup::FindByGlobalID
// can search it.
PRAVIK_DEFINE_CLASS(IDContainer, {.image = kGameImage,
                                  .name = "IDContainer",
                                  .flags = kIdentifierRecord,
                                  .fields = kIdContainerFields,
                                  .methods = kIdContainerMethods});
PRAVIK_DEFINE_CLASS(AchievementMetadata, {.image = kGameImage,
                                          .name = "AchievementMetadata",
                                          .flags = kIdentifierRecord,
                                          .interfaces = kIdentifierInterfaces,
                                          .fields = kAchievementMetadataFields,
                                          .methods = kAchievementMetadataMethods});
PRAVIK_DEFINE_CLASS(LeaderboardMetadata, {.image = kGameImage,
                                          .name = "LeaderboardMetadata",
                                          .flags = kIdentifierRecord,
                                          .interfaces = kIdentifierInterfaces,
                                          .fields = kLeaderboardMetadataFields,
                                          .methods = kLeaderboardMetadataMethods});
PRAVIK_DEFINE_CLASS(GameServicesIOSSettings, {.image = kGameImage,
                                              .name = "GameServicesIOSSettings",
                                              .flags = kIdentifierRecord,
                                              .fields = kGameServicesIosFields});
PRAVIK_DEFINE_CLASS(GameServicesAndroidSettings, {.image = kGameImage,
                                                  .name = "GameServicesAndroidSettings",
                                                  .flags = kIdentifierRecord,
                                                  .fields = kGameServicesAndroidFields});
PRAVIK_DEFINE_CLASS(GameServicesSettings, {.image = kGameImage,
                                           .name = "GameServicesSettings",
                                           .flags = kIdentifierRecord,
                                           .fields = kGameServicesSettingsFields,
                                           .methods = kGameServicesSettingsMethods});
// Abstract and sealed together mark a static class, one that can be neither created nor derived
// from. Its searches are templates, made per record type, and no method table is given for them.
PRAVIK_DEFINE_CLASS(IdentifierLookup,
                    {.image = kGameImage,
                     .name = "IdentifierLookup",
                     .flags = pravik::kTypePublic | pravik::kTypeAbstract | pravik::kTypeSealed});

bool IDContainer::MatchesPlatformID(String* platformID)
{
    String* mine = PlatformValue::CurrentPlatformValueOf(PlatformIDs);
    // The null test matters because String::Equals of two nulls is true: without it, a record with
    // no identifier for the running platform would match a null platformID.
    return mine != nullptr && String::Equals(mine, platformID);
}

// NoOfSteps keeps its initial 1, since the legacy form has no step count to carry over.
void AchievementMetadata::Ctor(IDContainer* legacy)
{
    pravik::NotNull(legacy);
    GlobalID = legacy->GlobalID;
    // Only the reference is copied, so the new record and the legacy one share a single array of
    // platform values, and a change to its contents shows in both.
    PlatformIDs = legacy->PlatformIDs;
}

// IdentifierLookup::FindByPlatformID calls this on each record in turn and stops at the first
// true, so of two records with the same platform identifier the earlier one wins.
bool AchievementMetadata::MatchesPlatformID(String* platformID)
{
    String* mine = PlatformValue::CurrentPlatformValueOf(PlatformIDs);
    return mine != nullptr && String::Equals(mine, platformID);
}

void LeaderboardMetadata::Ctor(IDContainer* legacy)
{
    // Checked before any field is written, so a null legacy record raises without leaving this one
    // half filled.
    pravik::NotNull(legacy);
    GlobalID = legacy->GlobalID;
    PlatformIDs = legacy->PlatformIDs;
}

bool LeaderboardMetadata::MatchesPlatformID(String* platformID)
{
    // Looks up the running platform's value on each call and keeps nothing, so replacing
    // PlatformIDs takes effect at the next match.
    String* mine = PlatformValue::CurrentPlatformValueOf(PlatformIDs);
    return mine != nullptr && String::Equals(mine, platformID);
}

void GameServicesAndroidSettings::Ctor()
{
    // One format is there from the start; ApplicationID stays null until it is configured.
    CompletedDescriptionFormats = pravik::Array<String*>::New({String::New(kDefaultCompletedFormat)});
}

// LeaderboardIDs and AchievementIDs are left null, and IdentifierLookup raises on a null
// collection, so they must be set before any search.
void GameServicesSettings::Ctor()
{
    IOS = pravik::New<GameServicesIOSSettings>();
    Android = pravik::New<GameServicesAndroidSettings>();
    // Empty rather than null, so converting a fresh record's legacy arrays gives empty arrays
    // instead of raising. The cast makes the argument plainly a length, as a bare 0 could also be
    // read as a null pointer.
    LegacyAchievements = Legacy::New(uint32_t(0));
    LegacyLeaderboards = Legacy::New(uint32_t(0));
}

GameServicesSettings::Achievements* GameServicesSettings::ConvertLegacyAchievements(Legacy* legacy)
{
    pravik::NotNull(legacy);
    auto* converted = Achievements::New(legacy->Length());
    // A null element stops the whole conversion. With three records of which the second is null, i
    // = 0 is converted, i = 1 raises, and the caller gets no array while the legacy one is
    // unchanged.
    for (uint32_t i = 0; i < legacy->Length(); ++i)
        converted->Data()[i] = pravik::New<AchievementMetadata>(pravik::NotNull(legacy->Data()[i]));
    return converted;
}

GameServicesSettings::Leaderboards* GameServicesSettings::ConvertLegacyLeaderboards(Legacy* legacy)
{
    pravik::NotNull(legacy);
    // Sized to the legacy length up front, so order and duplicates are kept: five legacy records
    // give five leaderboards, each at its old index.
    auto* converted = Leaderboards::New(legacy->Length());
    for (uint32_t i = 0; i < legacy->Length(); ++i)
        converted->Data()[i] = pravik::New<LeaderboardMetadata>(pravik::NotNull(legacy->Data()[i]));
    return converted;
}

} // namespace game
