/*
 * Plays a movie to a view, to a texture or on its own, and reports readiness, errors and the end
 * to a delegate. LoadVideo loads the asset asynchronously; once it is prepared and both ready
 * flags are set, the delegate is told and the play functions start to work. For textures, a reader
 * decodes frames beside the player, and CurFrameTexture picks the frame that suits the player's
 * clock. UnloadPlayer returns the object to its unloaded state, and the destructor uses it too.
 */
#include "Classes/tavro/VideoPlayer.h"

#include <cmath>
#include <cstdio>

#include "platform/uikit/UIKitNotificationCenter.h"

const char* const kAudioSessionRouteChangeNotification = "AVAudioSessionRouteChangeNotification";

namespace
{
// One flag for all players: a route change seen by one is acted on by any of them in
// CurFrameTexture.
bool g_AudioRouteChanged = false;

bool IsFileURL(const std::string& url)
{
    // Searching backwards from position 0 can match just at the start, so this is a prefix test.
    // It is case-sensitive.
    return url.rfind("file:", 0) == 0;
}
} // namespace

bool VideoPlayerAudioRouteChanged()
{
    return g_AudioRouteChanged;
}

void ResetVideoPlayerAudioRouteForTesting()
{
    g_AudioRouteChanged = false;
}

bool VideoPlayer::CanPlayToTexture(const std::string& url)
{
    return IsFileURL(url);
}

bool VideoPlayer::CheckScalingModeAspectFill(double videoWidth, double videoHeight, double screenWidth,
                                             double screenHeight)
{
    // A zero height would leave an aspect ratio undefined.
    if (videoHeight == 0.0 || screenHeight == 0.0)
        return false;
    const float screenAspect = float(screenWidth / screenHeight);
    const float videoAspect = float(videoWidth / videoHeight);
    const float width = std::ceil(float(videoWidth) * videoAspect / screenAspect);
    const float height = std::ceil(float(videoHeight) * videoAspect / screenAspect);
    return float(videoWidth) == width && float(videoHeight) == height;
}

// m_Self holds a pointer back to this object. Load callbacks keep a weak reference to it, so they
// can tell whether the player still exists.
VideoPlayer::VideoPlayer() : m_Self(std::make_shared<VideoPlayer*>(this)) {}

VideoPlayer::~VideoPlayer()
{
    *m_Self = nullptr;
    UnloadPlayer();
}

// True means that loading has begun, not that the movie can be played. Later failures reach the
// delegate through PrepareAsset.
bool VideoPlayer::LoadVideo(const std::string& url)
{
    if (url.empty())
        return false;
    auto asset = std::make_shared<UIKitMovieAsset>(url);
    std::weak_ptr<VideoPlayer*> self = m_Self;
    asset->LoadAsync(
        [self, asset](const std::string& error)
        {
            // The player may be destroyed before loading ends; then the lock fails or the pointer
            // is null, and the result is dropped.
            auto alive = self.lock();
            if (alive != nullptr && *alive != nullptr)
                (*alive)->PrepareAsset(asset, error);
        });
    return true;
}

void VideoPlayer::PrepareAsset(const std::shared_ptr<UIKitMovieAsset>& asset, const std::string& loadError)
{
    if (!loadError.empty())
    {
        ReportError(loadError, "prepareAsset");
        return;
    }
    if (!asset->IsPlayable())
    {
        ReportErrorWithString("Item cannot be played", "prepareAsset");
        return;
    }
    m_PlayerItem = asset;
    // The player and its observer are made once and reused by later loads. CleanupPlayer removes
    // them together.
    if (m_Player == nullptr)
    {
        m_Player = std::make_unique<UIKitMoviePlayer>();
        UIKitNotificationCenter::Default().AddObserver(this, kAudioSessionRouteChangeNotification,
                                                       [](const UIKitNotification&)
                                                       { g_AudioRouteChanged = true; });
    }
    m_Player->SetOnDidPlayToEnd([this] { PlayerItemDidReachEnd(); });
    // The same asset again is rewound instead of replaced, which leaves m_ItemReady as it was.
    if (m_Player->CurrentItem() != asset)
    {
        m_Player->ReplaceCurrentItem(asset);
        CurrentItemChanged();
    }
    else
        m_Player->SeekToTime(UIKitMediaTime::Zero());
    ItemStatusChanged();
}

void VideoPlayer::CurrentItemChanged()
{
    if (m_Player->CurrentItem() != nullptr)
    {
        m_ItemReady = true;
        BecomeReadyWhenBothAre();
    }
}

// Size and duration are stored before the flag is set, so the delegate can ask for them from
// within OnPlayerReady. An item without a video track leaves the size unchanged.
void VideoPlayer::ItemStatusChanged()
{
    if (m_PlayerItem->HasVideoTrack())
    {
        m_VideoSize[0] = m_PlayerItem->NaturalWidth();
        m_VideoSize[1] = m_PlayerItem->NaturalHeight();
    }
    m_Duration = m_PlayerItem->Duration();
    m_AssetReady = true;
    BecomeReadyWhenBothAre();
}

// Called after either flag is set, so their order does not matter. m_PlayerReady keeps the
// delegate from being told twice; UnloadPlayer clears it.
void VideoPlayer::BecomeReadyWhenBothAre()
{
    if (!m_ItemReady || !m_AssetReady || m_PlayerReady)
        return;
    m_PlayerReady = true;
    if (delegate != nullptr)
        delegate->OnPlayerReady();
}

// The common path of the play functions. prepare runs before anything changes, so if it fails the
// timestamps stay and the player is not started; an empty prepare counts as success.
bool VideoPlayer::PlayWithPrepare(const std::function<bool()>& prepare)
{
    if (!m_PlayerReady)
        return false;
    if (prepare && !prepare())
        return false;
    m_CurFrameTimestamp = UIKitMediaTime::Zero();
    m_LastFrameTimestamp = UIKitMediaTime::Zero();
    m_Player->Play();
    return true;
}

bool VideoPlayer::PlayToView(VideoPlayerView* view)
{
    return PlayWithPrepare(
        [this, view]
        {
            // The view borrows the pointer; m_Player stays the owner.
            view->SetPlayer(m_Player.get());
            return true;
        });
}

bool VideoPlayer::PlayToTexture()
{
    return PlayWithPrepare([this] { return PrepareReader(); });
}

bool VideoPlayer::PlayVideoPlayer()
{
    return PlayWithPrepare(nullptr);
}

bool VideoPlayer::IsPlaying() const
{
    return m_PlayerReady && m_Player->Rate() != 0.0f;
}

void VideoPlayer::Pause()
{
    if (m_PlayerReady && m_Player->Rate() != 0.0f)
        m_Player->Pause();
}

void VideoPlayer::Resume()
{
    if (m_PlayerReady && m_Player->Rate() == 0.0f)
        m_Player->Play();
}

void VideoPlayer::Rewind()
{
    SeekToTimestamp(UIKitMediaTime::Zero());
}

void VideoPlayer::SeekTo(float seconds)
{
    // The fraction is cut off: 2.9 seeks to second 2.
    SeekToTimestamp(UIKitMediaTime::Make(int64_t(seconds), 1));
}

void VideoPlayer::SeekToTimestamp(const UIKitMediaTime& time)
{
    if (m_Player == nullptr)
        return;
    m_Player->SeekToTime(time);
    // Both timestamps move with the player, so that CurFrameTexture compares new frames with the
    // new position.
    m_CurFrameTimestamp = time;
    m_LastFrameTimestamp = time;
}

bool VideoPlayer::SetAudioVolume(float volume)
{
    if (!m_PlayerReady)
        return false;
    // Every audio track of the item takes the volume from time zero; the
    // movie player mixes its tracks with one volume.
    if (m_PlayerItem->AudioTrackCount() > 0)
        m_Player->SetVolume(volume);
    return true;
}

void VideoPlayer::VideoSize(double& width, double& height) const
{
    width = m_VideoSize[0];
    height = m_VideoSize[1];
}

double VideoPlayer::DurationSeconds() const
{
    return m_Duration.IsValid() ? m_Duration.Seconds() : 0.0;
}

// Builds a fresh reader for the whole movie. A reader goes forward through its samples, so each
// start of texture playback needs a new one, and the old one is cancelled first.
bool VideoPlayer::PrepareReader()
{
    if (!m_PlayerReady)
        return false;
    CleanupAssetReader();
    if (!m_PlayerItem->IsFileURL())
    {
        ReportErrorWithString("non-file url. no video to texture.", "prepareReader");
        return false;
    }
    m_Reader = std::make_unique<UIKitMovieReader>(m_PlayerItem);
    m_Reader->SetTimeRange(UIKitMediaTime::Zero(), m_PlayerItem->Duration());
    if (!m_Reader->CanAddVideoOutput(kUIKitPixelFormatBGRA))
    {
        ReportErrorWithString("canAddOutput returned false", "prepareReader");
        return false;
    }
    m_Reader->AddVideoOutput(kUIKitPixelFormatBGRA);
    if (!m_Reader->StartReading())
    {
        ReportError(m_Reader->Error(), "prepareReader");
        return false;
    }
    // The old sampling state is released before the new one is set up; m_SamplingReady then
    // records that there is something to release.
    CleanupCVTextureCache();
    InitVideoSampling(&m_VideoSampling);
    m_SamplingReady = true;
    return true;
}

// Returns the texture for the player's current time, or 0 without a reader or when the samples run
// out. It uploads a new frame just when the clock has moved and a newer frame was read; otherwise
// the last texture is returned.
intptr_t VideoPlayer::CurFrameTexture()
{
    if (m_Reader == nullptr)
        return 0;
    intptr_t handle = GetSampledTexture(&m_VideoSampling);
    const UIKitMediaTime time = m_Player->CurrentTime();
    if (g_AudioRouteChanged && m_Player->Rate() == 0.0f)
        m_Player->SetRate(1.0f);
    if (UIKitMediaTimeCompare(time, m_CurTime) == 0 || m_Reader->GetStatus() != UIKitMovieReader::kReading)
        return handle;
    m_CurTime = time;
    // Reads ahead until a frame lies past the clock. At 1.00 s, with frames at 0.97, 1.00 and
    // 1.03, it stops at 1.03. A call at 1.02 then reads nothing, and the timestamp test below
    // returns the same texture.
    while (m_Reader->GetStatus() == UIKitMovieReader::kReading &&
           UIKitMediaTimeCompare(m_CurFrameTimestamp, m_CurTime) <= 0)
    {
        m_SampleBuffer.reset();
        m_SampleBuffer = m_Reader->CopyNextSample();
        if (!m_SampleBuffer.has_value())
        {
            CleanupCVTextureCache();
            return 0;
        }
        m_CurFrameTimestamp = m_SampleBuffer->presentationTime;
    }
    if (UIKitMediaTimeCompare(m_LastFrameTimestamp, m_CurFrameTimestamp) >= 0)
        return handle;
    m_LastFrameTimestamp = m_CurFrameTimestamp;
    int width = 0, height = 0;
    handle = SampleVideoBuffer(&m_VideoSampling, m_SampleBuffer->image, &width, &height);
    // The size of the decoded frame replaces the track's natural size.
    m_VideoSize[0] = width;
    m_VideoSize[1] = height;
    return handle;
}

void VideoPlayer::ReportError(const std::string& description, const char* category)
{
    std::printf("[%s]Error: %s\n", category, description.c_str());
    if (delegate != nullptr)
        delegate->OnPlayerError(description.c_str());
}

// The delegate gets a null description here, unlike in ReportError, so it must accept null.
void VideoPlayer::ReportErrorWithString(const char* text, const char* category)
{
    std::printf("[%s]Error: %s\n", category, text);
    if (delegate != nullptr)
        delegate->OnPlayerError(nullptr);
}

void VideoPlayer::PlayerItemDidReachEnd()
{
    if (delegate != nullptr)
        delegate->OnPlayerDidFinishPlayingVideo();
}

// Can be called repeatedly: the flag guards the release, and the state is emptied afterwards.
void VideoPlayer::CleanupCVTextureCache()
{
    if (m_SamplingReady)
        ReleaseVideoSampling(&m_VideoSampling);
    m_VideoSampling = CMVideoSampling{};
    m_SamplingReady = false;
}

void VideoPlayer::CleanupAssetReader()
{
    if (m_Reader != nullptr)
        m_Reader->CancelReading();
    m_Reader.reset();
}

void VideoPlayer::CleanupPlayer()
{
    if (m_Player == nullptr)
        return;
    // The observer and the end callback both refer to this object, so they are removed before the
    // player goes.
    UIKitNotificationCenter::Default().RemoveObserver(this);
    m_Player->SetOnDidPlayToEnd(nullptr);
    m_Player->Pause();
    m_Player.reset();
    m_PlayerItem.reset();
}

// The texture state, the sample and the reader go before the player and its item. Clearing the
// three flags lets a later LoadVideo report readiness again.
void VideoPlayer::UnloadPlayer()
{
    CleanupCVTextureCache();
    m_SampleBuffer.reset();
    CleanupAssetReader();
    CleanupPlayer();
    m_VideoSize[0] = m_VideoSize[1] = 0.0;
    m_Duration = m_CurTime = m_CurFrameTimestamp = m_LastFrameTimestamp = UIKitMediaTime{};
    m_PlayerReady = m_AssetReady = m_ItemReady = false;
}
