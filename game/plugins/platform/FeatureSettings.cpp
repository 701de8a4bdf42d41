/*
 * Describes the feature settings records to the runtime and fills in the defaults that need an
 * object. Attribute tables feed the field tables, which feed the class definitions, so each table
 * stands before its first use. Plain numbers and flags get their defaults from the member
 * initialisers in the header, while strings, arrays and nested records are made by the
 * constructors here. The network and notification records build their platform records as they are
 * constructed, so a new one comes with both halves in place.
 */
#include "game/plugins/platform/FeatureSettings.h"

#include "game/plugins/platform/InspectorAttributes.h"
#include "managed/engine/core/Attributes.h"

namespace game
{

using System::String;

namespace
{
using TavroEngine::TooltipTextAttribute;

// Shared by every field row below, so changing it alters the flags of all the records' fields at
// once.
constexpr uint16_t kStored = pravik::kFieldPublic;
// Serializable as well as public: each class defined below carries both flags, the nested platform
// records included, so a parent and the records inside it are marked alike.
constexpr uint32_t kRecord = pravik::kTypePublic | pravik::kTypeSerializable;

const pravik::AttributeDecl kDeveloperKeyTooltip[] = {
    PRAVIK_ATTRIBUTE(TooltipTextAttribute, String::New("Youtube API key assigned to your application."))};
const pravik::AttributeDecl kHostTooltip[] = {
    PRAVIK_ATTRIBUTE(TooltipTextAttribute, String::New("The host IP address."))};
// Used by the Android record alone, as the iOS record has no port. The default pair follows this
// text: the host is a DNS server and the port is 53.
const pravik::AttributeDecl kPortTooltip[] = {
    PRAVIK_ATTRIBUTE(TooltipTextAttribute,
                     String::New("The connection port of the host. For DNS IP, it will be 53 or else 80."))};
// This tooltip and the two after it are shared by the iOS and Android network tables, so an edit
// to the text shows on both platforms' fields.
const pravik::AttributeDecl kTimeOutTooltip[] = {PRAVIK_ATTRIBUTE(
    TooltipTextAttribute, String::New("The number of seconds to wait before the request times out."))};
const pravik::AttributeDecl kRetryTooltip[] = {PRAVIK_ATTRIBUTE(
    TooltipTextAttribute,
    String::New("The number of retry attempts, when a response is not received from the host."))};
const pravik::AttributeDecl kPollingTooltip[] = {
    PRAVIK_ATTRIBUTE(TooltipTextAttribute, String::New("The time interval between consecutive poll."))};
// Takes no argument because the attribute's own constructor supplies the text. It goes on the
// Android sender IDs and the two small icons.
const pravik::AttributeDecl kRebuildNote[] = {PRAVIK_ATTRIBUTE(RebuildNoteAttribute)};

// A row names its member by identifier, here and in the tables below, so a field renamed or
// removed in the header has to be changed in its row too.
pravik::FieldInfo kYouTubeFields[] = {
    PRAVIK_FIELD_ATTR(YouTubeSettings, DeveloperKey, kStored, kDeveloperKeyTooltip),
};
// The nested record is listed as one field; its own members are described by its own table above.
pravik::FieldInfo kMediaLibraryFields[] = {
    PRAVIK_FIELD(MediaLibrarySettings, YouTube, kStored),
};
pravik::FieldInfo kNetworkIosFields[] = {
    PRAVIK_FIELD_ATTR(NetworkConnectivityIosSettings, TimeOutPeriod, kStored, kTimeOutTooltip),
    PRAVIK_FIELD_ATTR(NetworkConnectivityIosSettings, MaxRetryCount, kStored, kRetryTooltip),
    PRAVIK_FIELD_ATTR(NetworkConnectivityIosSettings, TimeGapBetweenPolling, kStored, kPollingTooltip),
};
// Repeats the three iOS rows and adds the port. The two platform records share no base class, so a
// setting meant for both needs a member and a row in each.
pravik::FieldInfo kNetworkAndroidFields[] = {
    PRAVIK_FIELD_ATTR(NetworkConnectivityAndroidSettings, Port, kStored, kPortTooltip),
    PRAVIK_FIELD_ATTR(NetworkConnectivityAndroidSettings, TimeOutPeriod, kStored, kTimeOutTooltip),
    PRAVIK_FIELD_ATTR(NetworkConnectivityAndroidSettings, MaxRetryCount, kStored, kRetryTooltip),
    PRAVIK_FIELD_ATTR(NetworkConnectivityAndroidSettings, TimeGapBetweenPolling, kStored, kPollingTooltip),
};
// The host address sits on the parent and is common to both platforms, while timeouts, retries and
// polling are set for each platform separately.
pravik::FieldInfo kNetworkFields[] = {
    PRAVIK_FIELD_ATTR(NetworkConnectivitySettings, HostIPAddress, kStored, kHostTooltip),
    PRAVIK_FIELD(NetworkConnectivitySettings, IOS, kStored),
    PRAVIK_FIELD(NetworkConnectivitySettings, Android, kStored),
};
pravik::FieldInfo kNotificationIosFields[] = {
    PRAVIK_FIELD(NotificationServiceIosSettings, UserInfoKey, kStored),
};
// Three of the ten rows carry the rebuild note: the sender IDs and the two icons. The flags and
// the payload keys are listed without it.
pravik::FieldInfo kNotificationAndroidFields[] = {
    PRAVIK_FIELD_ATTR(NotificationServiceAndroidSettings, SenderIDs, kStored, kRebuildNote),
    PRAVIK_FIELD(NotificationServiceAndroidSettings, NeedsBigStyle, kStored),
    PRAVIK_FIELD(NotificationServiceAndroidSettings, AllowVibration, kStored),
    PRAVIK_FIELD_ATTR(NotificationServiceAndroidSettings, WhiteSmallIcon, kStored, kRebuildNote),
    PRAVIK_FIELD_ATTR(NotificationServiceAndroidSettings, ColouredSmallIcon, kStored, kRebuildNote),
    PRAVIK_FIELD(NotificationServiceAndroidSettings, TickerTextKey, kStored),
    PRAVIK_FIELD(NotificationServiceAndroidSettings, ContentTextKey, kStored),
    PRAVIK_FIELD(NotificationServiceAndroidSettings, ContentTitleKey, kStored),
    PRAVIK_FIELD(NotificationServiceAndroidSettings, UserInfoKey, kStored),
    PRAVIK_FIELD(NotificationServiceAndroidSettings, TagKey, kStored),
};
pravik::FieldInfo kNotificationFields[] = {
    PRAVIK_FIELD(NotificationServiceSettings, IOS, kStored),
    PRAVIK_FIELD(NotificationServiceSettings, Android, kStored),
};
// Of the records here, just the two that build nested platform records list a constructor; the
// other classes are defined with fields alone.
pravik::MethodInfo kNetworkMethods[] = {PRAVIK_CTOR(NetworkConnectivitySettings, kPublicMethod)};
pravik::MethodInfo kNotificationMethods[] = {PRAVIK_CTOR(NotificationServiceSettings, kPublicMethod)};
} // namespace

PRAVIK_DEFINE_CLASS(YouTubeSettings, {.image = kGameImage,
                                      .name = "YouTubeSettings",
                                      .flags = kRecord,
                                      .fields = kYouTubeFields});
PRAVIK_DEFINE_CLASS(MediaLibrarySettings, {.image = kGameImage,
                                           .name = "MediaLibrarySettings",
                                           .flags = kRecord,
                                           .fields = kMediaLibraryFields});
PRAVIK_DEFINE_CLASS(NetworkConnectivityIosSettings, {.image = kGameImage,
                                                     .name = "NetworkConnectivityIosSettings",
                                                     .flags = kRecord,
                                                     .fields = kNetworkIosFields});
PRAVIK_DEFINE_CLASS(NetworkConnectivityAndroidSettings, {.image = kGameImage,
                                                         .name = "NetworkConnectivityAndroidSettings",
                                                         .flags = kRecord,
                                                         .fields = kNetworkAndroidFields});
PRAVIK_DEFINE_CLASS(NetworkConnectivitySettings, {.image = kGameImage,
                                                  .name = "NetworkConnectivitySettings",
                                                  .flags = kRecord,
                                                  .fields = kNetworkFields,
                                                  .methods = kNetworkMethods});
PRAVIK_DEFINE_CLASS(NotificationServiceIosSettings, {.image = kGameImage,
                                                     .name = "NotificationServiceIosSettings",
                                                     .flags = kRecord,
                                                     .fields = kNotificationIosFields});
PRAVIK_DEFINE_CLASS(NotificationServiceAndroidSettings, {.image = kGameImage,
                                                         .name = "NotificationServiceAndroidSettings",
                                                         .flags = kRecord,
                                                         .fields = kNotificationAndroidFields});
PRAVIK_DEFINE_CLASS(NotificationServiceSettings, {.image = kGameImage,
                                                  .name = "NotificationServiceSettings",
                                                  .flags = kRecord,
                                                  .fields = kNotificationFields,
                                                  .methods = kNotificationMethods});

// Runs for a newly made record and leaves no member null. The platform records need nothing more,
// since their numbers come from member initialisers: a new Android record holds port 53, a timeout
// of 60, 2 retries and a polling gap of 2.0.
void NetworkConnectivitySettings::Ctor()
{
    HostIPAddress = String::New(kDefaultHostAddress);
    IOS = pravik::New<NetworkConnectivityIosSettings>();
    Android = pravik::New<NetworkConnectivityAndroidSettings>();
}

void NotificationServiceIosSettings::Ctor()
{
    // Takes the same constant as the Android record, so both platforms start out reading user info
    // under "user_info". The two strings are separate settings afterwards, and changing one leaves
    // the other as it was.
    UserInfoKey = String::New(NotificationServiceSettings::kDefaultUserInfoKey);
}

// Sets just the members that need an allocation. Big style stays off, vibration stays on and both
// icons stay null, as their initialisers leave them.
void NotificationServiceAndroidSettings::Ctor()
{
    // An empty array instead of null, so code that walks the sender IDs of a new record sees a
    // length of 0 and needs no null test.
    SenderIDs = pravik::Array<String*>::New(0u);
    TickerTextKey = String::New(NotificationServiceSettings::kDefaultTickerTextKey);
    ContentTextKey = String::New(NotificationServiceSettings::kDefaultContentTextKey);
    ContentTitleKey = String::New(NotificationServiceSettings::kDefaultContentTitleKey);
    UserInfoKey = String::New(NotificationServiceSettings::kDefaultUserInfoKey);
    TagKey = String::New(NotificationServiceSettings::kDefaultTagKey);
}

// Each New runs the platform record's own constructor, so the payload keys are filled in by the
// time the parent is complete and need no assignment here.
void NotificationServiceSettings::Ctor()
{
    IOS = pravik::New<NotificationServiceIosSettings>();
    Android = pravik::New<NotificationServiceAndroidSettings>();
}

} // namespace game
