#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Classes/tavro/CMVideoSampling.h"
#include "platform/uikit/UIKitMovie.h"
#include "platform/uikit/UIKitView.h"

// A movie player that loads an address asynchronously and plays either into a
// view or into textures, reading decoded frames in step with the playback
// clock. Main thread only.

// The audio route's change notice, and whether any player has seen one in
// this run (never cleared).
extern const char* const kAudioSessionRouteChangeNotification;
bool VideoPlayerAudioRouteChanged();
// Forgets the change (tests).
void ResetVideoPlayerAudioRouteForTesting();

class VideoPlayerDelegate
{
public:
    virtual ~VideoPlayerDelegate() = default;
    virtual void OnPlayerReady() = 0;
    virtual void OnPlayerDidFinishPlayingVideo() = 0;
    // The failure's description, or null for a failure the player describes
    // by its printed line only.
    virtual void OnPlayerError(const char* localizedDescription) = 0;
};

// A view the player draws into (the layer's player).
class VideoPlayerView : public UIKitView
{
public:
    explicit VideoPlayerView(const UIKitRect& frame) : UIKitView(frame) {}
    UIKitMoviePlayer* Player() const { return m_Player; }
    void SetPlayer(UIKitMoviePlayer* player) { m_Player = player; }

private:
    UIKitMoviePlayer* m_Player = nullptr;
};

class VideoPlayer
{
public:
    VideoPlayer();
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // File URLs only.
    static bool CanPlayToTexture(const std::string& url);
    // Whether a video of w x h fills a screen of W x H at its own aspect
    // ratio, up to rounding.
    static bool CheckScalingModeAspectFill(double videoWidth, double videoHeight, double screenWidth,
                                           double screenHeight);

    VideoPlayerDelegate* delegate = nullptr;

    // True when an asset could be made; it then loads asynchronously.
    bool LoadVideo(const std::string& url);
    bool PlayToView(VideoPlayerView* view);
    bool PlayToTexture();
    bool PlayVideoPlayer();
    bool IsPlaying() const;
    void Pause();
    void Resume();
    void Rewind();
    // Whole seconds (time scale 1).
    void SeekTo(float seconds);
    void SeekToTimestamp(const UIKitMediaTime& time);
    // The texture of the frame at the playback time (0 when none); called
    // once per rendered frame.
    intptr_t CurFrameTexture();
    bool SetAudioVolume(float volume);
    bool ReadyToPlay() const { return m_PlayerReady; }
    void VideoSize(double& width, double& height) const;
    UIKitMediaTime Duration() const { return m_Duration; }
    double DurationSeconds() const;
    void UnloadPlayer();

    UIKitMoviePlayer* Player() const { return m_Player.get(); }
    UIKitMovieReader* Reader() const { return m_Reader.get(); }

private:
    void PrepareAsset(const std::shared_ptr<UIKitMovieAsset>& asset, const std::string& loadError);
    void ItemStatusChanged();
    void CurrentItemChanged();
    void BecomeReadyWhenBothAre();
    bool PlayWithPrepare(const std::function<bool()>& prepare);
    bool PrepareReader();
    void ReportError(const std::string& description, const char* category);
    void ReportErrorWithString(const char* text, const char* category);
    void PlayerItemDidReachEnd();
    void CleanupCVTextureCache();
    void CleanupAssetReader();
    void CleanupPlayer();

    std::shared_ptr<UIKitMovieAsset> m_PlayerItem;
    std::unique_ptr<UIKitMoviePlayer> m_Player;
    std::unique_ptr<UIKitMovieReader> m_Reader;
    std::optional<UIKitMovieReader::Sample> m_SampleBuffer;
    CMVideoSampling m_VideoSampling;
    UIKitMediaTime m_Duration{};
    UIKitMediaTime m_CurTime{};
    UIKitMediaTime m_CurFrameTimestamp{};
    UIKitMediaTime m_LastFrameTimestamp{};
    double m_VideoSize[2] = {0.0, 0.0};
    bool m_PlayerReady = false;
    bool m_AssetReady = false;
    bool m_ItemReady = false;
    bool m_SamplingReady = false;
    std::shared_ptr<VideoPlayer*> m_Self; // what a load still running finds, null once gone
};
