#pragma once

#include <cstdint>
#include <string>

#include "platform/uikit/UIKitView.h"
#include "platform/uikit/UIKitWebView.h"

// The media-player framework's movie player controller, for systems without
// the AVKit player: a movie from a URL shown in a view. It plays nothing
// itself; its driver (a test, or the input script) reports what the movie
// does, and it posts the framework's notifications for it through the
// default notification centre, with the controller as the sender. Main
// thread only.
extern const char* const kMPMoviePlayerPlaybackDidFinishNotification;
extern const char* const kMPMoviePlayerDidExitFullscreenNotification;
extern const char* const kMPMovieSourceTypeAvailableNotification;
extern const char* const kMPMovieMediaTypesAvailableNotification;
extern const char* const kMPMovieNaturalSizeAvailableNotification;
// Posted by the audio session for any route change (no sender).
extern const char* const kAVAudioSessionRouteChangeNotification;

class UIKitMPMoviePlayerController
{
public:
    explicit UIKitMPMoviePlayerController(std::string url);

    const std::string& URL() const { return m_URL; }
    UIKitView* View() { return &m_View; }
    UIKitView* BackgroundView() { return &m_BackgroundView; }
    void SetBackgroundViewColor(const UIKitColor& color) { m_BackgroundColor = color; }
    const UIKitColor& BackgroundViewColor() const { return m_BackgroundColor; }
    void PrepareToPlay() { m_Prepared = true; }
    void Play() { ++m_PlayCount; }
    void Pause() { m_Paused = true; }
    void Stop() { m_Stopped = true; }
    void SetControlStyle(int64_t style) { m_ControlStyle = style; }
    int64_t ControlStyle() const { return m_ControlStyle; }
    void SetScalingMode(int64_t mode) { m_ScalingMode = mode; }
    int64_t ScalingMode() const { return m_ScalingMode; }
    // 0 unknown, 1 file, 2 streaming.
    int SourceType() const { return m_SourceType; }
    // 0 none, bit 0 video, bit 1 audio.
    int MediaTypes() const { return m_MediaTypes; }
    double NaturalWidth() const { return m_NaturalWidth; }
    double NaturalHeight() const { return m_NaturalHeight; }
    bool IsPrepared() const { return m_Prepared; }
    int PlayCount() const { return m_PlayCount; }
    bool IsPaused() const { return m_Paused; }
    bool IsStopped() const { return m_Stopped; }

    // What the driver reports; each posts its notification.
    void ReportSourceType(int type);
    void ReportMediaTypes(int types);
    void ReportNaturalSize(double width, double height);
    void ReportPlaybackFinished();
    void ReportExitFullscreen();

private:
    std::string m_URL;
    UIKitView m_View{UIKitRect{0.0, 0.0, 0.0, 0.0}};
    UIKitView m_BackgroundView{UIKitRect{0.0, 0.0, 0.0, 0.0}};
    UIKitColor m_BackgroundColor = UIKitColor::Clear();
    int64_t m_ControlStyle = 0;
    int64_t m_ScalingMode = 1;
    int m_SourceType = 0;
    int m_MediaTypes = 0;
    double m_NaturalWidth = 0.0;
    double m_NaturalHeight = 0.0;
    bool m_Prepared = false;
    bool m_Paused = false;
    bool m_Stopped = false;
    int m_PlayCount = 0;
};
