/*
 * Reads, checks and writes the movie format, and plays or reads out the frames of a loaded asset.
 * Load turns an address into a local path, reads the file and keeps its bytes only once
 * UIKitMovieParse accepts them; the frame accessors then index those bytes without further checks.
 * The player stores no running position: it derives one from an anchor, the clock and the rate,
 * and sets a delayed call for the end. The reader walks the same bytes frame by frame, and needs
 * the asset loaded before an output can be added.
 */
#include "platform/uikit/UIKitMovie.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "platform/uikit/UIKitRunLoop.h"

namespace
{
constexpr char kMagic[8] = {'T', 'A', 'V', 'R', 'M', 'O', 'V', '1'};
// A movie file is read whole: nothing larger is taken.
constexpr uint64_t kMaximumFileSize = uint64_t(1) << 30;

// Holds an empty function until UIKitSetRemoteMovieSource is called, and Load tests for that
// before calling it.
std::function<std::string(const std::string&)>& RemoteSource()
{
    static std::function<std::string(const std::string&)> source;
    return source;
}

// Assembling the value byte by byte works at any alignment and on any host byte order.
uint32_t ReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

int64_t ReadI64(const uint8_t* p)
{
    // Starts at the highest byte and shifts in an unsigned value, so a set top bit causes no
    // signed overflow.
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | p[i];
    return int64_t(v);
}

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void PutI64(std::vector<uint8_t>& out, int64_t value)
{
    const uint64_t v = uint64_t(value);
    for (int i = 0; i < 8; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

size_t FrameSize(const UIKitMovieHeader& header)
{
    // Each frame is an 8-byte time stamp followed by 4 bytes per pixel: 2 by 2 pixels take 8 + 16
    // = 24 bytes. The cast widens the product before it is multiplied out.
    return 8 + size_t(header.width) * header.height * 4;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The path of a file URL, percent escapes decoded; empty for a malformed one.
std::string FilePath(const std::string& url)
{
    std::string rest = url.rfind("file://", 0) == 0 ? url.substr(7) : url.substr(5);
    if (rest.rfind("localhost/", 0) == 0)
        rest = rest.substr(9);
    if (rest.empty() || rest[0] != '/')
        return "";
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i)
    {
        if (rest[i] != '%')
        {
            path += rest[i];
            continue;
        }
        // An escape needs two characters after the '%', so one cut off at the end counts as
        // malformed. The second digit is looked at only if the first was valid.
        const int high = i + 2 < rest.size() ? HexValue(rest[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(rest[i + 2]) : -1;
        // "%00" is refused because a zero byte would end the path early once it is passed on as a
        // C string.
        if (low < 0 || (high == 0 && low == 0))
            return "";
        // "%20" gives 2 * 16 + 0 = 32, a space; the loop's own increment then steps past the last
        // digit.
        path += char(high * 16 + low);
        i += 2;
    }
    return path;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error)
{
    struct stat info
    {
    };
    // Only regular files pass, so a directory is reported as not found. The empty path FilePath
    // returns for a malformed URL ends here too.
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    {
        error = "The requested file could not be found.";
        return false;
    }
    if (uint64_t(info.st_size) > kMaximumFileSize)
    {
        error = "The movie file is too large.";
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
    {
        error = "The requested file could not be found.";
        return false;
    }
    bytes.resize(size_t(info.st_size));
    const size_t read = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    // A file that shrank after its size was taken gives a short read and is refused.
    if (read != bytes.size())
    {
        error = "The movie file could not be read.";
        return false;
    }
    return true;
}
} // namespace

int UIKitMediaTimeCompare(const UIKitMediaTime& a, const UIKitMediaTime& b)
{
    // A valid time against an invalid one gives 1, the reverse gives -1, and two invalid ones are
    // equal.
    if (!a.IsValid() || !b.IsValid())
        return int(a.IsValid()) - int(b.IsValid());
    // value / timescale against the other's, without overflow for the sizes
    // movies have: compare in long double.
    const long double left = (long double)a.value * b.timescale;
    const long double right = (long double)b.value * a.timescale;
    return left < right ? -1 : (left > right ? 1 : 0);
}

bool UIKitMovieParse(const uint8_t* bytes, size_t size, UIKitMovieHeader& header, std::string& error)
{
    if (size < kUIKitMovieHeaderSize || std::memcmp(bytes, kMagic, sizeof kMagic) != 0)
    {
        error = "not a movie file";
        return false;
    }
    // The header is filled before its values are checked, so after a failure it may hold rejected
    // numbers; use it only when the result is true.
    header.width = ReadU32(bytes + 8);
    header.height = ReadU32(bytes + 12);
    header.timescale = ReadU32(bytes + 16);
    header.duration = ReadI64(bytes + 20);
    header.frameCount = ReadU32(bytes + 28);
    header.audioTrackCount = ReadU32(bytes + 32);
    if (header.width == 0 || header.height == 0 || header.width > kUIKitMovieMaximumSide ||
        header.height > kUIKitMovieMaximumSide)
    {
        error = "frame size out of range";
        return false;
    }
    // The upper limit lets the time scale be cast to int32_t later without turning negative.
    if (header.timescale == 0 || header.timescale > uint32_t(INT32_MAX) || header.duration < 0)
    {
        error = "bad time scale or duration";
        return false;
    }
    if (header.frameCount > kUIKitMovieMaximumFrames ||
        header.audioTrackCount > kUIKitMovieMaximumAudioTracks)
    {
        error = "too many frames or tracks";
        return false;
    }
    // The side and frame limits have to be checked first: they keep this product far below the
    // 64-bit range. The exact size match in turn keeps the time-stamp reads below inside the
    // buffer.
    const uint64_t expected = kUIKitMovieHeaderSize + uint64_t(header.frameCount) * FrameSize(header);
    if (expected != size)
    {
        error = size < expected ? "the file is cut short" : "bytes after the last frame";
        return false;
    }
    // Starting from 0 also refuses a negative first stamp. Equal neighbouring stamps are accepted.
    int64_t previous = 0;
    for (uint32_t i = 0; i < header.frameCount; ++i)
    {
        const int64_t stamp = ReadI64(bytes + kUIKitMovieHeaderSize + size_t(i) * FrameSize(header));
        if (stamp < previous || stamp > header.duration)
        {
            error = "frame time stamps out of order";
            return false;
        }
        previous = stamp;
    }
    return true;
}

std::vector<uint8_t> UIKitMovieEncode(const UIKitMovieHeader& header, const std::vector<int64_t>& timeStamps,
                                      const std::function<uint8_t(uint32_t, size_t)>& pixel)
{
    std::vector<uint8_t> out(kMagic, kMagic + sizeof kMagic);
    PutU32(out, header.width);
    PutU32(out, header.height);
    PutU32(out, header.timescale);
    PutI64(out, header.duration);
    // The count comes from the time stamps; header.frameCount is ignored. Nothing is validated
    // here, so only UIKitMovieParse tells whether the result is acceptable.
    PutU32(out, uint32_t(timeStamps.size()));
    PutU32(out, header.audioTrackCount);
    const size_t pixels = size_t(header.width) * header.height * 4;
    for (uint32_t frame = 0; frame < timeStamps.size(); ++frame)
    {
        PutI64(out, timeStamps[frame]);
        for (size_t byte = 0; byte < pixels; ++byte)
            out.push_back(pixel(frame, byte));
    }
    return out;
}

void UIKitSetRemoteMovieSource(std::function<std::string(const std::string&)> source)
{
    RemoteSource() = std::move(source);
}

void UIKitMovieAsset::LoadAsync(std::function<void(const std::string&)> completion)
{
    // The platform loads on a queue of its own and the shell hops back to the
    // main queue; here the whole load runs at the next pass.
    UIKitRunLoop::Main().DispatchAsync([self = shared_from_this(), completion = std::move(completion)]
                                       { completion(self->Load()); });
}

std::string UIKitMovieAsset::Load()
{
    std::string path;
    if (IsFileURL())
        path = FilePath(m_URL);
    else if (RemoteSource())
        path = RemoteSource()(m_URL);
    // Reached with an empty path when no source is set or the source cannot reach the address. A
    // malformed file URL goes on and fails in ReadFile instead.
    if (!IsFileURL() && path.empty())
        return "Could not connect to the server.";
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadFile(path, bytes, error))
        return error;
    UIKitMovieHeader header;
    if (!UIKitMovieParse(bytes.data(), bytes.size(), header, error))
        return "The movie file is damaged (" + error + ").";
    // The members change only after each check has passed, so a failed load leaves the asset as it
    // was.
    m_Header = header;
    m_Bytes = std::move(bytes);
    m_Loaded = true;
    return "";
}

UIKitMediaTime UIKitMovieAsset::Duration() const
{
    if (!m_Loaded)
        return UIKitMediaTime{};
    return UIKitMediaTime::Make(m_Header.duration, int32_t(m_Header.timescale));
}

int64_t UIKitMovieAsset::FrameTimeStamp(uint32_t frame) const
{
    return ReadI64(m_Bytes.data() + kUIKitMovieHeaderSize + size_t(frame) * FrameSize(m_Header));
}

const uint8_t* UIKitMovieAsset::FramePixels(uint32_t frame) const
{
    // The 8 skips the frame's time stamp.
    return m_Bytes.data() + kUIKitMovieHeaderSize + size_t(frame) * FrameSize(m_Header) + 8;
}

void UIKitMoviePlayer::ReplaceCurrentItem(std::shared_ptr<UIKitMovieAsset> item)
{
    m_Item = std::move(item);
    // The rate is kept, so replacing the item during playback starts the new one from 0 at the
    // same rate.
    m_Anchor = 0.0;
    m_AnchorClock = UIKitNow();
    Schedule();
}

double UIKitMoviePlayer::PositionSeconds() const
{
    const double duration = m_Item != nullptr ? m_Item->Duration().Seconds() : 0.0;
    // With an anchor of 2 s, a rate of 1.5 and 4 s gone by, this gives 2 + 4 * 1.5 = 8 s, cut to 7
    // s for a 7 s movie. Without an item the duration is 0 and so is the position.
    const double position = m_Anchor + (UIKitNow() - m_AnchorClock) * double(m_Rate);
    return std::fmax(0.0, std::fmin(position, duration));
}

void UIKitMoviePlayer::SetRate(float rate)
{
    // The position has to be taken while the old rate and anchor clock are still in place; setting
    // m_Rate first would apply the new rate to time already played.
    m_Anchor = PositionSeconds();
    m_AnchorClock = UIKitNow();
    m_Rate = rate;
    Schedule();
}

UIKitMediaTime UIKitMoviePlayer::CurrentTime() const
{
    const int32_t scale = m_Item != nullptr && m_Item->IsLoaded() ? int32_t(m_Item->Header().timescale) : 600;
    // Rounds down to a whole unit: 1.26 s at a time scale of 30 is 37.8 and becomes 37.
    return UIKitMediaTime::Make(int64_t(std::floor(PositionSeconds() * scale)), scale);
}

void UIKitMoviePlayer::SeekToTime(const UIKitMediaTime& time)
{
    m_Anchor = time.Seconds();
    // Moving the clock first makes the elapsed time about zero, so the next line only clamps:
    // seeking to 12 s in a 10 s movie lands on 10 s.
    m_AnchorClock = UIKitNow();
    m_Anchor = PositionSeconds(); // clamped to the item
    Schedule();
}

void UIKitMoviePlayer::Schedule()
{
    // Raised even when nothing gets scheduled, so pausing or removing the item also disarms an
    // earlier end call.
    const uint64_t generation = ++m_Generation;
    if (m_Rate <= 0.0f || m_Item == nullptr || !m_Item->IsLoaded())
        return;
    // Movie time left divided by the rate gives clock time: at 4 s of 10 s and rate 2 the end is 3
    // s away.
    const double remaining = (m_Item->Duration().Seconds() - PositionSeconds()) / double(m_Rate);
    // The weak pointer lets the delayed call find out that the player is gone without keeping
    // anything alive.
    std::weak_ptr<UIKitMoviePlayer*> self = m_Self;
    UIKitRunLoop::Main().PerformAfterDelay(std::fmax(remaining, 0.0),
                                           [self, generation]
                                           {
                                               auto alive = self.lock();
                                               UIKitMoviePlayer* player = alive != nullptr ? *alive : nullptr;
                                               if (player == nullptr || player->m_Generation != generation)
                                                   return;
                                               player->m_Anchor = player->PositionSeconds();
                                               player->m_AnchorClock = UIKitNow();
                                               // The player is already stopped when the action
                                               // runs, so an action that seeks and plays again is
                                               // not undone afterwards.
                                               player->m_Rate = 0.0f;
                                               // The action may end the player itself.
                                               const std::function<void()> onEnd = player->m_OnEnd;
                                               if (onEnd)
                                                   onEnd();
                                           });
}

void UIKitMovieReader::SetTimeRange(const UIKitMediaTime& start, const UIKitMediaTime& duration)
{
    m_Start = start;
    m_Duration = duration;
}

bool UIKitMovieReader::CanAddVideoOutput(uint32_t pixelFormat) const
{
    return pixelFormat == kUIKitPixelFormatBGRA && m_Asset != nullptr && m_Asset->HasVideoTrack();
}

bool UIKitMovieReader::StartReading()
{
    // A reader starts once: a second call, or one after cancelling, puts it into kFailed. Having
    // an output also implies a loaded asset with frames, which the lines below rely on.
    if (!m_HasOutput || m_Status != kUnknown)
    {
        m_Status = kFailed;
        m_Error = "The reader has no output to read into.";
        return false;
    }
    m_Status = kReading;
    const UIKitMovieHeader& header = m_Asset->Header();
    const UIKitMediaTime scale = UIKitMediaTime::Make(0, int32_t(header.timescale));
    m_Next = 0;
    // Skips frames before the start: with stamps 0, 10, 20 at time scale 10 and a start of 1.5 s,
    // reading begins at stamp 20.
    while (m_Next < header.frameCount &&
           UIKitMediaTimeCompare(UIKitMediaTime::Make(m_Asset->FrameTimeStamp(m_Next), scale.timescale),
                                 m_Start) < 0)
        ++m_Next;
    return true;
}

std::optional<UIKitMovieReader::Sample> UIKitMovieReader::CopyNextSample()
{
    if (m_Status != kReading)
        return std::nullopt;
    const UIKitMovieHeader& header = m_Asset->Header();
    if (m_Next >= header.frameCount)
    {
        m_Status = kCompleted;
        return std::nullopt;
    }
    const UIKitMediaTime stamp =
        UIKitMediaTime::Make(m_Asset->FrameTimeStamp(m_Next), int32_t(header.timescale));
    // The range's end is included: from 1 s for 2 s, a frame at exactly 3 s is still handed out.
    // Without a valid duration, reading runs to the last frame.
    if (m_Duration.IsValid() && stamp.Seconds() - m_Start.Seconds() > m_Duration.Seconds())
    {
        m_Status = kCompleted;
        return std::nullopt;
    }
    Sample sample;
    sample.presentationTime = stamp;
    sample.image.width = int(header.width);
    sample.image.height = int(header.height);
    sample.image.pixelFormat = kUIKitPixelFormatBGRA;
    const uint8_t* pixels = m_Asset->FramePixels(m_Next);
    // The pixels are copied, so the sample does not depend on the asset's bytes.
    sample.image.bytes.assign(pixels, pixels + size_t(header.width) * header.height * 4);
    ++m_Next;
    ++m_SamplesRead;
    return sample;
}

void UIKitMovieReader::CancelReading()
{
    // A completed or failed reader keeps its status.
    if (m_Status == kReading || m_Status == kUnknown)
        m_Status = kCancelled;
}
