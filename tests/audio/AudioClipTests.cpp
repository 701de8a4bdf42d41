// Clips: the kit creation mode, loading on request, sample queries, clips
// read from downloads and fed from a queue, and stored clip records.
#include <cstring>
#include <random>

#include "runtime/audio/AudioDownload.h"
#include "runtime/audio/AudioModule.h"
#include "runtime/persistence/serializedfile/SerializedFile.h"
#include "tests/audio/AudioSceneTestSupport.h"
#include "tests/platform/audiokit/KitTestSupport.h"
#include "tests/support/CorruptedFiles.h"
#include "tests/support/ReportCapture.h"
#include "tools/serializedfile/MemorySerializedFile.h"
#include "tools/serializedfile/SampleObjects.h"
#include "tools/serializedfile/SerializedFileWriter.h"

namespace
{
// A download the test fills by hand.
class FakeDownload final : public IAudioDownload
{
public:
    explicit FakeDownload(std::string url) : m_URL(std::move(url)) {}
    void Retain() override { ++references; }
    // Nothing is deleted at zero, so a test can keep the download on its stack and read the count
    // after the clip has let go.
    void Release() override { --references; }
    const char* GetURL() const override { return m_URL.c_str(); }
    void LockBytes() override { ++locks; }
    void UnlockBytes() override { --locks; }
    const uint8_t* GetBytes() const override { return bytes.data(); }
    // Kept apart from bytes.size(), so a test can hold a whole file in the buffer and declare just
    // part of it as arrived.
    uint32_t GetDownloadedCount() const override { return downloaded; }
    float GetProgress() const override { return progress; }
    bool IsDone() const override { return done; }
    bool IsReadableByScripts() const override { return readable; }
    void SetAudioClip(AudioClip* value) override { clip = value; }

    // The whole of data, downloaded.
    void Complete(const std::vector<uint8_t>& data)
    {
        // The assignment may move the buffer, so a pointer taken from GetBytes before this call
        // must not be used after it. The clip gets no notice: these four fields are all that
        // changes.
        bytes = data;
        downloaded = uint32_t(data.size());
        progress = 1.0f;
        done = true;
    }

    std::vector<uint8_t> bytes;
    uint32_t downloaded = 0;
    float progress = 0.0f;
    bool done = false;
    bool readable = true;
    AudioClip* clip = nullptr;
    // Starts at 1 for the test's own hold. A clip that keeps the download brings it to 2, and a
    // refused one must leave it at 1.
    int references = 1;
    // A balance, not a total: 0 means that locks and unlocks match, whether or not one was ever
    // taken.
    int locks = 0;

private:
    std::string m_URL;
};

std::vector<uint8_t> WaveBytes(uint32_t frames, int16_t value)
{
    // Mono, 16 bits, 48000 frames a second: 4800 frames last a tenth of a second and take 9600
    // bytes of samples. With the same value in each frame, sound is there from the first one.
    return kittest::WaveFile(kittest::ConstantPCM16(frames, 1, value), 1, 48000, 16);
}

AudioClip* NewClip()
{
    return dynamic_object_cast<AudioClip>(CreateObjectOfClass(AudioClip::kClassID));
}

// Destroys a clip that reads a download of the test's before the download goes.
struct ClipScope
{
    // Declare the scope after the download it depends on. Locals go in reverse order, so the clip
    // is then destroyed while the download can still take its calls.
    AudioClip* clip;
    ~ClipScope()
    {
        if (clip != nullptr && FindLiveObjectByInstanceID(clip->GetInstanceID()) != nullptr)
            DestroyObjectWithChecks(clip, true);
    }
};
} // namespace

TEST_F(AudioSceneTest, TheCreationModeFollowsCompressionLoadTypeAndLength)
{
    struct Case
    {
        int compression, loadType, channels;
        float length;
        bool tracker, background;
        // The whole mask is compared, so a flag too many fails a row just as a missing one does.
        FMOD_MODE mode;
    };
    // The low part is 0x32 for formats 4, 5 and 8 and 0x52 for 0 and 1; the rest follows from the
    // other columns. Format 1 as kStreaming shows the length rule: 0.3 long, it becomes a
    // compressed sample. Six channels turn kCompressedInMemory into a stream for format 1 but not
    // for format 0. Load type 7 matches no case and adds no creation flag.
    const Case cases[] = {
        {0, AudioClip::kDecompressOnLoad, 2, 10.0f, false, false, 0x52 | FMOD_CREATESAMPLE},
        {4, AudioClip::kDecompressOnLoad, 2, 10.0f, false, false, 0x32 | FMOD_CREATESAMPLE},
        {5, AudioClip::kCompressedInMemory, 2, 10.0f, false, false, 0x32 | FMOD_CREATECOMPRESSEDSAMPLE},
        {8, AudioClip::kStreaming, 2, 10.0f, false, false, 0x32 | FMOD_CREATESTREAM},
        // A short stream is kept as a compressed sample.
        {1, AudioClip::kStreaming, 1, 0.3f, false, false, 0x52 | FMOD_CREATECOMPRESSEDSAMPLE},
        // Many channels of compressed data stream.
        {1, AudioClip::kCompressedInMemory, 6, 10.0f, false, false, 0x52 | FMOD_CREATESTREAM},
        {0, AudioClip::kCompressedInMemory, 6, 10.0f, false, false, 0x52 | FMOD_CREATECOMPRESSEDSAMPLE},
        {0, AudioClip::kDecompressOnLoad, 2, 10.0f, false, true, 0x52 | FMOD_CREATESAMPLE | FMOD_NONBLOCKING},
        {0, AudioClip::kDecompressOnLoad, 2, 10.0f, true, false,
         0x52 | FMOD_CREATESAMPLE | FMOD_ACCURATETIME},
        {0, 7, 2, 10.0f, false, false, 0x52},
    };
    for (const Case& c : cases)
    {
        AudioClip* clip = NewClip();
        clip->m_CompressionFormat = c.compression;
        clip->m_LoadType = c.loadType;
        clip->m_Channels = c.channels;
        clip->m_Length = c.length;
        clip->m_IsTrackerFormat = c.tracker;
        clip->m_LoadInBackground = c.background;
        EXPECT_EQ(clip->GetFMODMode(), c.mode) << c.compression << " " << c.loadType << " " << c.channels;
        // The stream kind has to agree with the mode: 2 where the mode asks for a stream,
        // otherwise 0.
        EXPECT_EQ(clip->GetStreamKind(), (c.mode & FMOD_CREATESTREAM) ? 2 : 0);
        DestroyObjectWithChecks(clip, true);
    }
    // A tracker clip cannot load in the background: it says so and blocks.
    ReportCapture reports;
    AudioClip* tracker = NewClip();
    tracker->m_IsTrackerFormat = true;
    tracker->m_LoadInBackground = true;
    EXPECT_FALSE(tracker->GetFMODMode() & FMOD_NONBLOCKING);
    EXPECT_TRUE(reports.Contains("At present background loading of tracked music files is not supported"));
    // The load type alone does not decide the kind: the table's two-channel row with
    // kCompressedInMemory gives 0, while a tracker clip gives 2.
    tracker->m_LoadType = AudioClip::kCompressedInMemory;
    EXPECT_EQ(tracker->GetStreamKind(), 2);
    DestroyObjectWithChecks(tracker, true);
}

TEST_F(AudioSceneTest, ABankClipAnswersItsFormatAndHandsOutVoices)
{
    AudioClip& clip = BankClip(1000, 2, 256);
    EXPECT_EQ(clip.GetLoadState(), SoundHandle::kLoadStateLoaded);
    EXPECT_EQ(clip.GetSampleCount(), 1000u);
    EXPECT_EQ(clip.GetChannelCount(), 2);
    EXPECT_EQ(clip.GetFrequency(), kRate);
    // Room for 100 frames of 2 channels. The read below starts at frame 10 and so covers frames 10
    // to 109 of the 1000.
    std::vector<float> samples(200);
    ASSERT_TRUE(clip.GetData(samples.data(), 100, 10));
    // Index 199 is the second channel of the last frame read, so a read that counts samples where
    // it should count frames would leave it unfilled. 256 / 32768 is 0.0078125.
    EXPECT_FLOAT_EQ(samples[199], 256.0f / 32768.0f);
    // The start time is 64 bits wide and the kit takes it as two 32-bit words: 0x100000005 splits
    // into 1 and 5. A start cut down to 32 bits would give a high word of 0.
    SoundChannel channel = clip.CreateChannel(true, 0x100000005ull);
    ASSERT_FALSE(channel.IsNull());
    unsigned hi = 0, lo = 0;
    channel->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &hi, &lo);
    EXPECT_EQ(hi, 1u);
    EXPECT_EQ(lo, 5u);
    channel->Stop();

    // A start the kit refuses is reported in the clip's terms; the voice stays.
    audiokit::InjectFault("Channel::setDelay", FMOD_ERR_INTERNAL, 1);
    // Begins after the first voice was made, so the count of 1 below belongs to the refused start
    // alone.
    ReportCapture reports;
    SoundChannel refused = clip.CreateChannel(true, 7);
    EXPECT_FALSE(refused.IsNull());
    EXPECT_EQ(reports.CountContaining("Runtime/Audio/AudioClip("), 1);
    // The expected text spells out the arguments as source, startTime included, and not their
    // values such as 7.
    EXPECT_TRUE(reports.Contains("Error executing channel->setDelay (FMOD_DELAYTYPE_DSPCLOCK_START, "
                                 "Tavro_HiWord(startTime), Tavro_LoWord(startTime))"));
    refused->Stop();
}

TEST_F(AudioSceneTest, OnlyClipsThatDoNotPreloadLoadAndUnloadOnRequest)
{
    ReportCapture reports;
    AudioClip& preloaded = BankClip(100, 1, 1);
    EXPECT_FALSE(preloaded.LoadAudioData());
    EXPECT_FALSE(preloaded.UnloadAudioData());
    EXPECT_TRUE(reports.Contains(
        "Currently only clips that are not pre-loaded can be unloaded via UnloadAudioData()."));
    EXPECT_EQ(preloaded.GetLoadState(), SoundHandle::kLoadStateLoaded) << "nothing changed";

    AudioClip& onRequest = BankClip(100, 1, 1);
    // This flag is what opens the request calls: the preloaded clip above, built with the same
    // arguments, was refused both.
    onRequest.m_PreloadAudioData = false;
    // A bank clip comes loaded, so its sound is dropped first; otherwise LoadAudioData would have
    // nothing to do and would return false.
    onRequest.UnloadSound();
    EXPECT_EQ(onRequest.GetLoadState(), SoundHandle::kLoadStateNone);
    EXPECT_TRUE(onRequest.LoadAudioData());
    EXPECT_EQ(onRequest.GetLoadState(), SoundHandle::kLoadStateLoaded);
    // The result tells whether this call started a load, not whether the data is there: the state
    // is still loaded when it returns false.
    EXPECT_FALSE(onRequest.LoadAudioData()) << "already loaded";
    EXPECT_TRUE(onRequest.UnloadAudioData());
    EXPECT_EQ(onRequest.GetLoadState(), SoundHandle::kLoadStateNone);
}

TEST_F(AudioSceneTest, AResourceRangePastItsFileGivesNoSoundAndOneReport)
{
    ReportCapture reports;
    AudioClip& clip = BankClip(100, 1, 1);
    // The size stays as it was, so the range now runs from m_Size to twice m_Size.
    clip.m_Resource.m_Offset = clip.m_Resource.m_Size;
    // The clip already has a sound from its old range. Loading again makes it use the new one, and
    // the old sound must not survive the failure.
    clip.OnLoaded(0);
    EXPECT_EQ(clip.GetLoadState(), SoundHandle::kLoadStateNone);
    EXPECT_TRUE(clip.CreateChannel(true).IsNull());
    // The total also shows that asking for the load state adds no report of its own.
    EXPECT_EQ(reports.CountContaining("Cannot create FMOD::Sound instance for resource"), 2)
        << "one for the load, one for the voice asked for";
}

TEST_F(AudioSceneTest, TheAudioTypeComesFromTheExtensionInAnyCase)
{
    struct Case
    {
        const char* name;
        int type;
    };
    // 0 answers both for a name without an extension and for an extension that is not known. The
    // row ending in ?x=1 has a dot in its host and a query after the extension, and neither may
    // hide the wav.
    const Case cases[] = {
        {"http://host/a/music.MP3", 13},
        {"song.mp2", 13},
        {"x.ogg", 14},
        {"x.wav", 20},
        {"x.it", 10},
        {"x.xm", 21},
        {"x.s3m", 17},
        {"x.mod", 12},
        {"http://host/noextension", 0},
        {"http://h.com/a.wav?x=1", 20},
        {"picture.png", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetAudioTypeOfName(c.name), c.type) << c.name;
    // This function takes the bare extension and does not fold case. Folding is done on the way
    // from GetAudioTypeOfName, which gives 13 for music.MP3.
    EXPECT_EQ(GetAudioTypeFromExtension("MP3"), 0) << "the table is in lower case";
}

TEST_F(AudioSceneTest, ADownloadThatCannotPlayIsRefusedWithItsReason)
{
    struct Case
    {
        const char* url;
        bool stream;
        int type;
        const char* message;
    };
    // Type 0 in each row leaves the type to be found from the URL, which the first row makes
    // impossible. The tracker row is refused because it asks for a stream, while ogg is refused
    // with and without one.
    const Case cases[] = {
        {"http://host/sound", false, 0,
         "Unable to determine the audio type from the URL (http://host/sound)"},
        {"http://host/music.xm", true, 0, "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime"},
        {"http://host/music.ogg", false, 0, "Streaming of 'ogg' on this platform is not supported"},
        {"http://host/music.ogg", true, 0, "Streaming of 'ogg' on this platform is not supported"},
    };
    AudioModule module;
    for (const Case& c : cases)
    {
        // A new download for each row, so the reference count starts at 1 again and no clip
        // pointer is left from the row before.
        FakeDownload download(c.url);
        ReportCapture reports;
        EXPECT_EQ(module.CreateAudioClipFromDownload(&download, c.stream, false, c.type), nullptr);
        EXPECT_TRUE(reports.Contains(c.message)) << c.url;
        EXPECT_EQ(download.references, 1) << "a refused clip keeps no reference";
        EXPECT_EQ(download.clip, nullptr);
    }
}

TEST_F(AudioSceneTest, ADownloadedWaveBecomesAClipThatPlays)
{
    FakeDownload download("http://host/beep.wav");
    // Filled before the clip is made, so the clip is ready at once; the next test does it the
    // other way round.
    download.Complete(WaveBytes(4800, 16384));
    download.readable = false;
    AudioModule module;
    auto* clip =
        dynamic_object_cast<AudioClip>(module.CreateAudioClipFromDownload(&download, false, false, 0));
    ASSERT_NE(clip, nullptr);
    ClipScope scope{clip};
    EXPECT_EQ(download.clip, clip);
    // One reference is the test's and one the clip's, taken while the clip is made.
    EXPECT_EQ(download.references, 2);
    EXPECT_FALSE(clip->IsReadableByScripts());
    EXPECT_TRUE(clip->IsReady());
    EXPECT_EQ(clip->GetSampleCount(), 4800u);
    EXPECT_EQ(clip->GetChannelCount(), 1);
    EXPECT_EQ(download.locks, 0) << "every lock was given back";
    AudioSource& source = MakeSourceAndListener();
    source.SetClip(clip);
    source.Play(0.0);
    Update();
    EXPECT_EQ(FirstSound(Render(1024)), 0);
    // Both links are cut here: the download's pointer back to the clip and the clip's reference,
    // which takes the count from 2 to 1.
    clip->ReleaseOnMainThread();
    EXPECT_EQ(download.clip, nullptr);
    EXPECT_EQ(download.references, 1);
}

TEST_F(AudioSceneTest, ADownloadNotCompleteIsReadyOnlyOnceItIs)
{
    FakeDownload download("http://host/beep.wav");
    std::vector<uint8_t> wave = WaveBytes(4800, 1000);
    AudioModule module;
    auto* clip =
        dynamic_object_cast<AudioClip>(module.CreateAudioClipFromDownload(&download, false, false, 0));
    ASSERT_NE(clip, nullptr);
    ClipScope scope{clip};
    EXPECT_FALSE(clip->IsReady());
    // Nothing tells the clip about this. IsReady must look at the download again when asked, and
    // an answer kept from the call above would stay false.
    download.Complete(wave);
    EXPECT_TRUE(clip->IsReady());
    EXPECT_EQ(clip->GetSampleCount(), 4800u);
}

TEST_F(AudioSceneTest, TheWebFileHooksReadWhatHasArrived)
{
    // A stream opens at once: the kit reads the bytes there are through the
    // clip's file hooks and stops at the end of what arrived.
    FakeDownload download("http://host/beep.wav");
    std::vector<uint8_t> wave = WaveBytes(4800, 1000);
    // The buffer holds the whole file, over 9600 bytes, but just 1000 are declared as arrived.
    // That is enough for the header and the first samples.
    download.bytes = wave;
    download.downloaded = 1000;
    download.progress = 0.0f; // the size is not known yet
    AudioModule module;
    auto* clip =
        dynamic_object_cast<AudioClip>(module.CreateAudioClipFromDownload(&download, true, false, 0));
    ASSERT_NE(clip, nullptr);
    ClipScope scope{clip};
    EXPECT_FALSE(clip->GetSoundHandle().IsNull()) << "no division by a progress of 0";
    EXPECT_EQ(download.locks, 0);
    // Nothing downloaded: the kit is told to wait, no sound is made.
    FakeDownload empty("http://host/none.wav");
    ReportCapture reports;
    auto* waiting =
        dynamic_object_cast<AudioClip>(module.CreateAudioClipFromDownload(&empty, true, false, 0));
    ASSERT_NE(waiting, nullptr);
    ClipScope waitingScope{waiting};
    // The clip object exists without a sound. Creation fails only for a download that cannot play,
    // not for one that has yet to bring its first byte.
    EXPECT_TRUE(waiting->GetSoundHandle().IsNull());
    EXPECT_TRUE(reports.Contains("http://host/none.wav")) << "the error names the URL";
    EXPECT_EQ(m_Manager->GetLastErrorCode(), FMOD_ERR_NOTREADY);
}

TEST_F(AudioSceneTest, AQueueFedClipHandsOutWholeRequestsOnly)
{
    AudioClip* clip = NewClip();
    m_Clips.push_back(clip);
    // The interface needs no overrides, and the test pushes the data itself, so an empty producer
    // will do: its address is what makes the clip queue-fed.
    struct Producer : IAudioQueueProducer
    {
    } producer;
    // There is no download here, so the null first argument must be accepted when a producer is
    // given.
    ASSERT_TRUE(clip->InitFromWWW(nullptr, &producer, true, false, 0));
    EXPECT_TRUE(clip->IsQueueFed());
    EXPECT_EQ(clip->GetSampleCount(), 0u);
    uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Six bytes are queued. The request for 8 fails and must take nothing, so the next one for 4
    // still gets 1 to 4 and leaves 5 and 6. Two more bytes make 5 to 8, and the last request is
    // served across both pushes.
    clip->QueueAudioData(bytes, 6);
    uint8_t out[8] = {};
    EXPECT_FALSE(clip->GetQueuedAudioData(out, 8));
    EXPECT_TRUE(clip->GetQueuedAudioData(out, 4));
    EXPECT_EQ(out[3], 4);
    clip->QueueAudioData(bytes + 6, 2);
    EXPECT_TRUE(clip->GetQueuedAudioData(out, 4));
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(out[3], 8);
    // The queue's pitch stays within what its reader can keep up with.
    AudioSource& source = MakeSourceAndListener();
    source.SetClip(clip);
    // A negative pitch would play backwards, which a queue cannot do: -2 is raised to 0, while 3
    // passes unchanged.
    source.SetPitch(-2.0f);
    EXPECT_EQ(source.GetPitch(), 0.0f);
    source.SetPitch(3.0f);
    EXPECT_EQ(source.GetPitch(), 3.0f);
}

TEST_F(AudioSceneTest, StoredClipsReadBackAndDamagedOnesTakeDefaults)
{
    AudioClip& clip = BankClip(1000, 2, 1);
    clip.m_CompressionFormat = 3;
    clip.m_SubsoundIndex = 0;
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    writer.AddEngineObject(1, clip);
    dynamic_array<uint8_t> file(kMemTempAlloc);
    ASSERT_TRUE(writer.Write(file));
    // Shared by the truncated and the bit-flipped copies. A file that does not open is an accepted
    // result and gives false. One that opens must yield a clip with sane numbers, whatever the
    // damage did to them.
    auto open = [&](const uint8_t* bytes, uint64_t size)
    {
        int32_t result = 0;
        SerializedFile* opened = OpenSerializedFileFromMemory(bytes, size, 0, result);
        if (opened == nullptr)
            return false;
        AudioClip* read = NewClip();
        Object* targets[1] = {read};
        ReadEveryObjectInto(*opened, targets, 1);
        opened->Release();
        // Reading may leave damaged values in the fields, so the checks below hold only after this
        // call.
        read->CheckConsistency();
        EXPECT_GE(read->m_Length, 0.0f);
        // Infinity passes the test for at least 0, so it needs a check of its own.
        EXPECT_TRUE(std::isfinite(read->m_Length));
        EXPECT_GE(read->m_Channels, 0);
        EXPECT_GE(read->m_Frequency, 0);
        DestroyObjectWithChecks(read, true);
        return true;
    };
    int32_t result = 0;
    SerializedFile* opened = OpenSerializedFileFromMemory(file.data(), file.size(), 0, result);
    ASSERT_NE(opened, nullptr);
    AudioClip* read = NewClip();
    Object* targets[1] = {read};
    // The undamaged file is read without CheckConsistency, so the values compared below are the
    // stored ones and not repaired ones.
    ReadEveryObjectInto(*opened, targets, 1);
    opened->Release();
    EXPECT_EQ(read->m_Channels, 2);
    EXPECT_EQ(read->m_Frequency, kRate);
    EXPECT_EQ(read->m_CompressionFormat, 3);
    EXPECT_EQ(read->m_Resource, clip.m_Resource);
    DestroyObjectWithChecks(read, true);

    // A length that is no number takes the default.
    AudioClip* damaged = NewClip();
    // Each ordered comparison with NAN is false, so a test for a length below 0 alone would let it
    // through.
    damaged->m_Length = NAN;
    damaged->m_Channels = -4;
    damaged->CheckConsistency();
    EXPECT_EQ(damaged->m_Length, 0.0f);
    EXPECT_EQ(damaged->m_Channels, 0);
    DestroyObjectWithChecks(damaged, true);

    OpenEveryTruncation(file, open, "clip");
    // A fixed seed flips the same bits on each run, so a failure can be repeated.
    std::mt19937 random(83);
    // At least one flipped copy has to open; otherwise the checks inside open would not have run
    // on any of them.
    EXPECT_GT(OpenBitFlippedCopies(file, open, random, 200), 0);
}
