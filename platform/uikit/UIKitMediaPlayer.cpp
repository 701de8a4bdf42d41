#include "platform/uikit/UIKitMediaPlayer.h"

#include <utility>

#include "platform/uikit/UIKitNotificationCenter.h"

const char* const kMPMoviePlayerPlaybackDidFinishNotification = "MPMoviePlayerPlaybackDidFinishNotification";
const char* const kMPMoviePlayerDidExitFullscreenNotification = "MPMoviePlayerDidExitFullscreenNotification";
const char* const kMPMovieSourceTypeAvailableNotification = "MPMovieSourceTypeAvailableNotification";
const char* const kMPMovieMediaTypesAvailableNotification = "MPMovieMediaTypesAvailableNotification";
const char* const kMPMovieNaturalSizeAvailableNotification = "MPMovieNaturalSizeAvailableNotification";
const char* const kAVAudioSessionRouteChangeNotification = "AVAudioSessionRouteChangeNotification";

UIKitMPMoviePlayerController::UIKitMPMoviePlayerController(std::string url) : m_URL(std::move(url)) {}

void UIKitMPMoviePlayerController::ReportSourceType(int type)
{
    m_SourceType = type;
    UIKitNotificationCenter::Default().Post(kMPMovieSourceTypeAvailableNotification, this);
}

void UIKitMPMoviePlayerController::ReportMediaTypes(int types)
{
    m_MediaTypes = types;
    UIKitNotificationCenter::Default().Post(kMPMovieMediaTypesAvailableNotification, this);
}

void UIKitMPMoviePlayerController::ReportNaturalSize(double width, double height)
{
    m_NaturalWidth = width;
    m_NaturalHeight = height;
    UIKitNotificationCenter::Default().Post(kMPMovieNaturalSizeAvailableNotification, this);
}

void UIKitMPMoviePlayerController::ReportPlaybackFinished()
{
    UIKitNotificationCenter::Default().Post(kMPMoviePlayerPlaybackDidFinishNotification, this);
}

void UIKitMPMoviePlayerController::ReportExitFullscreen()
{
    UIKitNotificationCenter::Default().Post(kMPMoviePlayerDidExitFullscreenNotification, this);
}
