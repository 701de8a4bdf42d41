/*
 * Declares plain data holders in which a parent record points to one nested record per platform or
 * service. Number and flag defaults are member initialisers; strings, arrays and nested records
 * start null and are filled by a Ctor where one is defined out of line. The YouTube and
 * media-library records have empty constructors, so their pointers stay null until something
 * assigns them.
 */
#pragma once
// The settings records of the bridge's media-library, network-connectivity
// and notification features. They are not fields of the settings asset: the
// features have no components here, and the records exist for stored data
// and the editor.
#include "game/plugins/GameMetadata.h"
#include "managed/engine/rendering/Texture2D.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/String.h"

namespace game
{

class YouTubeSettings final : public pravik::Object
{
    PRAVIK_OBJECT(YouTubeSettings, pravik::Object)
public:
    void Ctor() {}
    System::String* get_DeveloperKey() const { return DeveloperKey; }
    void set_DeveloperKey(System::String* value) { DeveloperKey = value; }

    // Null until set: there is no default key, and the setter stores what it is given without a
    // check.
    System::String* DeveloperKey = nullptr;
};

class MediaLibrarySettings final : public pravik::Object
{
    PRAVIK_OBJECT(MediaLibrarySettings, pravik::Object)
public:
    void Ctor() {}
    YouTubeSettings* get_YouTube() const { return YouTube; }
    void set_YouTube(YouTubeSettings* value) { YouTube = value; }

    // Not created by Ctor, unlike the platform records of the network and notification settings,
    // so a reader of a new record has to expect null.
    YouTubeSettings* YouTube = nullptr;
};

class NetworkConnectivityIosSettings final : public pravik::Object
{
    PRAVIK_OBJECT(NetworkConnectivityIosSettings, pravik::Object)
public:
    void Ctor() {}

    int32_t TimeOutPeriod = 60; // seconds
    int32_t MaxRetryCount = 2;
    // A float, so fractions of a second can be stored, whereas the timeout holds whole seconds.
    float TimeGapBetweenPolling = 2.0f; // seconds
};

class NetworkConnectivityAndroidSettings final : public pravik::Object
{
    PRAVIK_OBJECT(NetworkConnectivityAndroidSettings, pravik::Object)
public:
    void Ctor() {}

    // Goes with the parent's default host, which answers on port 53. When the host is changed to
    // one that isn't a DNS server, this has to change with it.
    int32_t Port = 53;
    int32_t TimeOutPeriod = 60; // seconds
    int32_t MaxRetryCount = 2;
    float TimeGapBetweenPolling = 2.0f; // seconds
};

class NetworkConnectivitySettings final : public pravik::Object
{
    PRAVIK_OBJECT(NetworkConnectivitySettings, pravik::Object)
public:
    // A public DNS server: always there, and it answers on port 53.
    static constexpr const char* kDefaultHostAddress = "8.8.8.8";
    void Ctor();

    System::String* HostIPAddress = nullptr;
    // Null only until Ctor has run, as is the Android record below; each parent gets a pair of its
    // own.
    NetworkConnectivityIosSettings* IOS = nullptr;
    NetworkConnectivityAndroidSettings* Android = nullptr;
};

class NotificationServiceIosSettings final : public pravik::Object
{
    PRAVIK_OBJECT(NotificationServiceIosSettings, pravik::Object)
public:
    void Ctor();

    System::String* UserInfoKey = nullptr;
};

class NotificationServiceAndroidSettings final : public pravik::Object
{
    PRAVIK_OBJECT(NotificationServiceAndroidSettings, pravik::Object)
public:
    void Ctor();

    // Ctor replaces the null with an empty array, so no sender is configured by default.
    pravik::Array<System::String*>* SenderIDs = nullptr;
    bool NeedsBigStyle = false;
    bool AllowVibration = true;
    // Neither icon has a default; both stay null until a texture is assigned.
    TavroEngine::Texture2D* WhiteSmallIcon = nullptr;
    TavroEngine::Texture2D* ColouredSmallIcon = nullptr;
    // This and the four strings after it hold the names of payload entries, not the texts to
    // display. With the defaults, the ticker text is looked up under "ticker_text".
    System::String* TickerTextKey = nullptr;
    System::String* ContentTextKey = nullptr;
    System::String* ContentTitleKey = nullptr;
    System::String* UserInfoKey = nullptr;
    System::String* TagKey = nullptr;
};

class NotificationServiceSettings final : public pravik::Object
{
    PRAVIK_OBJECT(NotificationServiceSettings, pravik::Object)
public:
    // The payload keys both platforms' notifications are read with.
    static constexpr const char* kDefaultUserInfoKey = "user_info";
    // Used for the Android record alone, like the other keys below; the iOS record takes just the
    // user info key.
    static constexpr const char* kDefaultTickerTextKey = "ticker_text";
    static constexpr const char* kDefaultContentTextKey = "content_text";
    static constexpr const char* kDefaultContentTitleKey = "content_title";
    static constexpr const char* kDefaultTagKey = "tag";
    void Ctor();

    NotificationServiceIosSettings* IOS = nullptr;
    NotificationServiceAndroidSettings* Android = nullptr;
};

} // namespace game
