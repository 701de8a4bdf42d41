#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UIKitCapture.h"

// Movies as the media framework sees them, over a frame file of our own: a
// header, then every frame's presentation time and its BGRA pixels.
//
//   "TAVRMOV1"                       8 bytes
//   width, height                    uint32 each, 1 to 4096
//   time scale                       uint32, above 0
//   duration                         int64, in time-scale units, 0 or more
//   frame count                      uint32, at most 100000
//   audio track count                uint32, at most 16
//   per frame: time stamp (int64, non-decreasing, 0 to duration), pixels
//
// all little-endian, and the file ends right after the last frame. The
// player's clock is the run loop's (UIKitNow), so a stepped clock plays a
// movie without waiting. Main thread only.

// Orders valid times by the moment they stand for (invalid ones first).
int UIKitMediaTimeCompare(const UIKitMediaTime& a, const UIKitMediaTime& b);

struct UIKitMovieHeader
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t timescale = 0;
    int64_t duration = 0;
    uint32_t frameCount = 0;
    uint32_t audioTrackCount = 0;
};

constexpr size_t kUIKitMovieHeaderSize = 36;
constexpr uint32_t kUIKitMovieMaximumSide = 4096;
constexpr uint32_t kUIKitMovieMaximumFrames = 100000;
constexpr uint32_t kUIKitMovieMaximumAudioTracks = 16;

// Checks a whole movie file in memory: header, sizes and time stamps. False,
// with the reason, for anything damaged.
bool UIKitMovieParse(const uint8_t* bytes, size_t size, UIKitMovieHeader& header, std::string& error);
// Writes a movie file (tests and the tools that make the game's movies).
std::vector<uint8_t> UIKitMovieEncode(const UIKitMovieHeader& header, const std::vector<int64_t>& timeStamps,
                                      const std::function<uint8_t(uint32_t frame, size_t byte)>& pixel);

// Where the addresses that are no file URLs lead: a local movie file, or
// empty when the address cannot be reached (the default for every address).
void UIKitSetRemoteMovieSource(std::function<std::string(const std::string& url)> source);

// A movie at an address. Loading reads and checks the whole file.
class UIKitMovieAsset : public std::enable_shared_from_this<UIKitMovieAsset>
{
public:
    explicit UIKitMovieAsset(std::string url) : m_URL(std::move(url)) {}

    const std::string& URL() const { return m_URL; }
    bool IsFileURL() const { return m_URL.rfind("file:", 0) == 0; }
    // Loads the asset; the completion runs on the main run loop's next pass
    // with "" or the failure's description (the asset, made by make_shared,
    // stays alive until then).
    void LoadAsync(std::function<void(const std::string& error)> completion);
    bool IsLoaded() const { return m_Loaded; }
    // Loaded, with a video or an audio track.
    bool IsPlayable() const { return m_Loaded && (m_Header.frameCount > 0 || m_Header.audioTrackCount > 0); }
    bool HasVideoTrack() const { return m_Loaded && m_Header.frameCount > 0; }
    uint32_t AudioTrackCount() const { return m_Header.audioTrackCount; }
    double NaturalWidth() const { return m_Header.width; }
    double NaturalHeight() const { return m_Header.height; }
    UIKitMediaTime Duration() const;
    const UIKitMovieHeader& Header() const { return m_Header; }
    // Frame i's time stamp and pixels (within the loaded file).
    int64_t FrameTimeStamp(uint32_t frame) const;
    const uint8_t* FramePixels(uint32_t frame) const;

private:
    std::string Load();

    std::string m_URL;
    bool m_Loaded = false;
    UIKitMovieHeader m_Header;
    std::vector<uint8_t> m_Bytes;
};

// A player of one asset at a time. Playing moves the current time on with the
// clock at the rate; reaching the duration stops it and runs the
// did-play-to-end action on the run loop.
class UIKitMoviePlayer
{
public:
    UIKitMoviePlayer() : m_Self(std::make_shared<UIKitMoviePlayer*>(this)) {}
    ~UIKitMoviePlayer() { *m_Self = nullptr; }
    UIKitMoviePlayer(const UIKitMoviePlayer&) = delete;
    UIKitMoviePlayer& operator=(const UIKitMoviePlayer&) = delete;

    void ReplaceCurrentItem(std::shared_ptr<UIKitMovieAsset> item);
    const std::shared_ptr<UIKitMovieAsset>& CurrentItem() const { return m_Item; }
    float Rate() const { return m_Rate; }
    void SetRate(float rate);
    void Play() { SetRate(1.0f); }
    void Pause() { SetRate(0.0f); }
    UIKitMediaTime CurrentTime() const;
    void SeekToTime(const UIKitMediaTime& time);
    void SetVolume(float volume) { m_Volume = volume; }
    float Volume() const { return m_Volume; }
    void SetOnDidPlayToEnd(std::function<void()> action) { m_OnEnd = std::move(action); }

private:
    double PositionSeconds() const;
    void Schedule();

    std::shared_ptr<UIKitMovieAsset> m_Item;
    float m_Rate = 0.0f;
    float m_Volume = 1.0f;
    double m_Anchor = 0.0; // position at m_AnchorClock
    double m_AnchorClock = 0.0;
    uint64_t m_Generation = 0; // a schedule made before the last change is stale
    std::function<void()> m_OnEnd;
    std::shared_ptr<UIKitMoviePlayer*> m_Self;
};

// Reads an asset's frames in order from a time range's start.
class UIKitMovieReader
{
public:
    enum Status : int
    {
        kUnknown = 0,
        kReading = 1,
        kCompleted = 2,
        kFailed = 3,
        kCancelled = 4,
    };
    struct Sample
    {
        UIKitMediaTime presentationTime;
        UIKitPixelBuffer image;
    };

    explicit UIKitMovieReader(std::shared_ptr<UIKitMovieAsset> asset) : m_Asset(std::move(asset)) {}
    void SetTimeRange(const UIKitMediaTime& start, const UIKitMediaTime& duration);
    // Only BGRA frames of an asset with a video track can be read.
    bool CanAddVideoOutput(uint32_t pixelFormat) const;
    void AddVideoOutput(uint32_t pixelFormat) { m_HasOutput = CanAddVideoOutput(pixelFormat); }
    bool StartReading();
    Status GetStatus() const { return m_Status; }
    const std::string& Error() const { return m_Error; }
    // The next frame of the range, or none (the reader is then completed).
    std::optional<Sample> CopyNextSample();
    void CancelReading();
    // Frames handed out so far.
    uint32_t SamplesRead() const { return m_SamplesRead; }

private:
    std::shared_ptr<UIKitMovieAsset> m_Asset;
    UIKitMediaTime m_Start = UIKitMediaTime::Zero();
    UIKitMediaTime m_Duration;
    bool m_HasOutput = false;
    Status m_Status = kUnknown;
    std::string m_Error;
    uint32_t m_Next = 0;
    uint32_t m_SamplesRead = 0;
};
