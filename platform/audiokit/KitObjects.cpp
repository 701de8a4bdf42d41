// Sounds, channels, channel groups and DSP units.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audiokit/KitInternal.h"

namespace audiokit
{
namespace
{
// The cap on a sample's PCM held in memory, 1 GiB. It also keeps every stored byte count within
// the 32 bits of KitSound::dataBytes.
constexpr uint64_t kMaxSampleBytes = 1ull << 30;

// Links two units and enters the link in both their lists. The lists share one connection object,
// so a link must be taken apart through Disconnect, which clears both ends. The link starts at the
// default mix of 1.0; a caller that replaces a link and wants its old mix sets it afterwards, as
// addDSP does.
KitConnection* Connect(KitDSP* input, KitDSP* output)
{
    KitConnection* connection = new KitConnection();
    connection->input = input;
    connection->output = output;
    input->outputs.push_back(connection);
    output->inputs.push_back(connection);
    return connection;
}

// Takes the link out of both units' lists, then deletes it. Pointers to it that were handed out by
// addInput, addDSP, getInput or getOutput end here. It erases from the very vectors callers tend
// to walk, so they loop on front() until the list is empty, walk backwards by index, or walk a
// copy.
void Disconnect(KitConnection* connection)
{
    auto& outs = connection->input->outputs;
    outs.erase(std::remove(outs.begin(), outs.end(), connection), outs.end());
    auto& ins = connection->output->inputs;
    ins.erase(std::remove(ins.begin(), ins.end(), connection), ins.end());
    delete connection;
}

// True when from is reachable by walking the inputs of start.
bool FeedsFrom(const KitDSP* start, const KitDSP* from)
{
    // A unit counts as feeding itself, which is how addInput turns down a link from a unit to
    // itself. The walk keeps no list of visited units, so it ends only while the graph has no
    // loops; that is why links are checked with it before they are made.
    if (start == from)
        return true;
    for (const KitConnection* c : start->inputs)
        if (FeedsFrom(c->input, from))
            return true;
    return false;
}

// Refuses NaN and the infinities. The setters ask this before they clamp, because a NaN fails
// every comparison and would pass through std::clamp unchanged into the mix.
bool CheckFloat(float value)
{
    return std::isfinite(value);
}

// Reads a block that must be there in full. The result of Read is not looked at: the count
// decides, so a short read and a failed one both come back as FMOD_ERR_FILE_BAD.
FMOD_RESULT ReadExactly(KitFile& file, uint32_t position, void* buffer, uint32_t size)
{
    if (file.Seek(position) != FMOD_OK)
        return FMOD_ERR_FILE_BAD;
    uint32_t got = 0;
    file.Read(buffer, size, &got);
    return got == size ? FMOD_OK : FMOD_ERR_FILE_BAD;
}

// Turns a value in the caller's unit into whole frames, rounding down. ok tells an unknown unit
// apart from a true frame 0, so callers must look at it before the result.
uint32_t ToFrames(const KitSound& sound, uint32_t value, FMOD_TIMEUNIT unit, bool* ok)
{
    *ok = true;
    // Milliseconds go by the sound's default frequency: 500 ms at 44100 Hz is 500 * 44100 / 1000 =
    // 22050 frames. The product is taken in 64 bits, since 100000 ms at 48000 Hz already passes 32
    // bits. Bytes are divided by the frame size, so 10 bytes of 16-bit stereo (4 bytes a frame)
    // give frame 2.
    switch (unit)
    {
    case FMOD_TIMEUNIT_PCM:
        return value;
    case FMOD_TIMEUNIT_MS:
        return uint32_t(uint64_t(value) * uint64_t(sound.frequency) / 1000);
    case FMOD_TIMEUNIT_PCMBYTES:
        return sound.FrameBytes() != 0 ? value / sound.FrameBytes() : 0;
    default:
        *ok = false;
        return 0;
    }
}
} // namespace

// Fills a new sound from its opened file in one of three ways: a bank becomes sub-sounds in
// memory, a stream keeps its decoder and gets an empty ring, and a sample is decoded whole. On
// failure the sound may be half filled and is not freed here; the caller does that with
// DestroySound. The open state is not touched either, so whoever loads in the background has to
// set it.
FMOD_RESULT LoadSound(KitSound* sound, std::unique_ptr<KitFile> file)
{
    std::unique_ptr<Decoder> decoder;
    std::vector<BankRecord> bank;
    // The decoder sees the creation info only when the caller gave some; the zeroed info of a
    // sound without any must not pass for real settings.
    const FMOD_CREATESOUNDEXINFO* info = sound->hasInfo ? &sound->info : nullptr;
    FMOD_RESULT result = OpenDecoder(file, sound->mode, info, sound, decoder, bank);
    if (result != FMOD_OK)
        return result;
    // Success without a decoder is how OpenDecoder reports a bank. The file must then still be
    // held here, because the records below are read out of it.
    if (decoder == nullptr)
    {
        // A bank: every sub-sound is read into memory.
        sound->type = FMOD_SOUND_TYPE_FSB;
        for (const BankRecord& record : bank)
        {
            // Sub-sounds take their format from the bank's record, not from the parent, whose own
            // length and data stay empty.
            KitSound* sub = new KitSound();
            sub->system = sound->system;
            sub->parent = sound;
            // Sub-sounds are read whole, so the stream flag is dropped from the mode they inherit.
            sub->mode = sound->mode & ~FMOD_CREATESTREAM;
            sub->type = FMOD_SOUND_TYPE_FSB;
            sub->format = record.format;
            sub->channels = record.channels;
            sub->frequency = float(record.frequency);
            sub->lengthFrames = record.frames;
            // The loop end is inclusive: 1000 frames loop to frame 999. An empty record keeps 0
            // rather than wrapping round to 0xFFFFFFFF.
            sub->loopEnd = record.frames > 0 ? record.frames - 1 : 0;
            // Entered in the parent before its data is read, so that a failure further down leaves
            // nothing loose: destroying the parent frees this one too.
            sound->subSounds.push_back(sub);
            if (record.size > 0)
            {
                // Through the host's hooks, with the same memory type that DestroySound passes
                // when it frees the block.
                sub->data = static_cast<uint8_t*>(KitAlloc(record.size, FMOD_MEMORY_SAMPLEDATA));
                if (sub->data == nullptr)
                    return FMOD_ERR_MEMORY;
                sub->dataBytes = record.size;
                if (ReadExactly(*file, record.offset, sub->data, record.size) != FMOD_OK)
                    return FMOD_ERR_FILE_BAD;
            }
        }
        return FMOD_OK;
    }
    sound->type = decoder->type;
    sound->format = decoder->format;
    sound->channels = decoder->channels;
    sound->frequency = float(decoder->frequency);
    sound->lengthFrames = decoder->lengthFrames;
    // Taken after format and channels are set, since it is worked out from both: 16-bit stereo
    // gives 2 * 2 = 4 bytes.
    const uint32_t frameBytes = sound->FrameBytes();
    if (info != nullptr && info->decodebuffersize > 0)
        sound->decodeFrames = std::min<uint32_t>(info->decodebuffersize, 1u << 16);
    if (sound->mode & FMOD_CREATESTREAM)
    {
        // Nothing is decoded here; the ring starts empty and its frames come from later refills.
        sound->stream = true;
        // Room for two decode steps, or for four mixer blocks plus one step, whichever is more, so
        // that a full step still fits while the mixer has blocks waiting. With the defaults both
        // come to 8192 (4096 * 2 and 1024 * 4 + 4096); a decode step of 16384 gives 32768 against
        // 20480.
        uint32_t capacity =
            std::max(sound->decodeFrames * 2, sound->system->bufferLength * 4 + sound->decodeFrames);
        sound->ring.assign(size_t(capacity) * sound->channels, 0.0f);
        sound->decoder = std::move(decoder);
    }
    else
    {
        // Grown from what really decodes, never from what a header claims.
        std::vector<uint8_t> bytes;
        // Frames asked for at a time; for 16-bit stereo each round grows the buffer by 65536 bytes
        // before it is trimmed to what arrived.
        const uint32_t chunk = 16384;
        for (;;)
        {
            size_t used = bytes.size();
            // The limit is tested for a full chunk before the buffer grows, so damaged or endless
            // data stops here instead of eating memory. The sum is done in 64 bits so that it
            // cannot wrap.
            if (used + uint64_t(chunk) * frameBytes > kMaxSampleBytes)
                return FMOD_ERR_MEMORY;
            bytes.resize(used + size_t(chunk) * frameBytes);
            uint32_t got = 0;
            FMOD_RESULT read = decoder->Read(bytes.data() + used, chunk, &got);
            // Trimmed before the result is looked at, so that frames which arrive together with
            // the end of the file are kept. 20000 frames come as 16384 and then 3616, and the
            // buffer ends at exactly 20000 frames.
            bytes.resize(used + size_t(got) * frameBytes);
            // A decoder may end with an EOF result or with OK and no frames. Without the second
            // test a decoder that just stops giving frames would keep this loop running for ever.
            if (read == FMOD_ERR_FILE_EOF || (read == FMOD_OK && got == 0))
                break;
            if (read != FMOD_OK)
                return FMOD_ERR_FILE_BAD;
        }
        // The counted length replaces the one the decoder announced, so length, loop points and
        // data agree even when a header is wrong or the length was unknown.
        sound->lengthFrames = uint32_t(bytes.size() / frameBytes);
        if (!bytes.empty())
        {
            // The bytes were gathered in an ordinary vector; the copy that lasts goes into the
            // host's memory at its final size. For a moment both exist, so loading needs about
            // twice the sample's size. A sound that decoded to nothing keeps a null data pointer.
            sound->data = static_cast<uint8_t*>(KitAlloc(bytes.size(), FMOD_MEMORY_SAMPLEDATA));
            if (sound->data == nullptr)
                return FMOD_ERR_MEMORY;
            std::memcpy(sound->data, bytes.data(), bytes.size());
            sound->dataBytes = uint32_t(bytes.size());
        }
        // The data is plain PCM by now. This flag only makes getFormat answer that the sound is
        // compressed, and makes lock refuse to show the bytes, which would not match that answer.
        sound->reportCompressed =
            (sound->mode & FMOD_CREATECOMPRESSEDSAMPLE) != 0 &&
            (sound->type == FMOD_SOUND_TYPE_OGGVORBIS || sound->type == FMOD_SOUND_TYPE_MPEG);
    }
    sound->loopStart = 0;
    // Inclusive again: 48000 frames loop to 47999. An empty sound and a stream of unknown length
    // both get 0, since there is no last frame to name.
    sound->loopEnd =
        sound->lengthFrames > 0 && sound->lengthFrames != 0xFFFFFFFFu ? sound->lengthFrames - 1 : 0;
    return FMOD_OK;
}

// Frees a sound with its sub-sounds and sample data. It takes no lock and does not touch the
// system's list of sounds, so the sound must already be off that list and off all channels, or
// never have been there.
void DestroySound(KitSound* sound)
{
    for (KitSound* sub : sound->subSounds)
        DestroySound(sub);
    KitFree(sound->data, FMOD_MEMORY_SAMPLEDATA);
    delete sound;
}
} // namespace audiokit

using namespace audiokit;

namespace FMOD
{
// Makes a sound either at once on the calling thread or, with FMOD_NONBLOCKING, by queueing it for
// the loader thread. In the second case OK means only that the sound was queued; the caller
// follows getOpenState. After the pointer check the out pointer is cleared, so a later failure
// leaves it null.
FMOD_RESULT System::createSound(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo,
                                Sound** sound)
{
    // A sound read through its own file hooks may be named by anything, text or not.
    KIT_CALL("System::createSound", "%s, 0x%X",
             (mode & FMOD_OPENMEMORY) || name_or_data == nullptr ? "<memory>"
             : exinfo != nullptr && exinfo->useropen != nullptr  ? "<user file>"
                                                                 : name_or_data,
             mode);
    KitSystem* s = Impl(this);
    if (sound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *sound = nullptr;
    // The size field tells which layout the caller was built with; any other size would make the
    // copy below read fields that are not where they should be.
    if (exinfo != nullptr && exinfo->cbsize != int(sizeof(FMOD_CREATESOUNDEXINFO)))
        return FMOD_ERR_INVALID_PARAM;
    // Only a sound the caller fills itself, FMOD_OPENUSER, may come without a name or data.
    if (!(mode & FMOD_OPENUSER) && name_or_data == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    {
        // The lock is held just for this test. Opening and decoding a file can take long, and the
        // mixer needs the same lock for its blocks.
        std::lock_guard<std::recursive_mutex> guard(s->lock);
        if (!s->initialized)
            return FMOD_ERR_UNINITIALIZED;
    }
    KitSound* k = new KitSound();
    k->system = s;
    k->mode = mode;
    if (exinfo != nullptr)
    {
        // The struct is copied because a background load outlives this call. The pointers inside
        // it are copied as they are, so what they point to stays the caller's to keep alive.
        k->info = *exinfo;
        k->hasInfo = true;
        k->userData = exinfo->userdata;
    }
    // What the host's own file hooks take as the name is theirs to read.
    if ((mode & FMOD_OPENMEMORY) || (exinfo != nullptr && exinfo->useropen != nullptr))
        k->memoryData = name_or_data;
    else if (name_or_data != nullptr)
        k->name = name_or_data;
    // memoryData is the caller's own pointer, not a copy, so with FMOD_NONBLOCKING those bytes
    // must stay valid until the load is done. A file name was copied into the sound and may go at
    // once.
    if (mode & FMOD_NONBLOCKING)
    {
        // Set before the sound can be seen by another thread. From here the getters answer
        // FMOD_ERR_NOTREADY instead of reading fields the loader is still filling.
        k->openState.store(FMOD_OPENSTATE_LOADING);
        {
            std::lock_guard<std::recursive_mutex> guard(s->lock);
            s->sounds.push_back(k);
        }
        {
            // The queue belongs to threadWake, not to the system's lock, and Sound::release takes
            // the same mutex to pull a sound back out. The two locks are taken one after the
            // other, never nested.
            std::lock_guard<std::mutex> guard(s->threadWake);
            s->loadQueue.push_back(k);
        }
        s->wakeCondition.notify_all();
        *sound = k;
        return FMOD_OK;
    }
    std::unique_ptr<KitFile> file;
    FMOD_RESULT result = FMOD_OK;
    // A FMOD_OPENUSER sound has no file, so LoadSound gets a null one.
    if (!(mode & FMOD_OPENUSER))
        result = OpenKitFile(name_or_data, mode, exinfo, s->fileCallbacks, file);
    if (result == FMOD_OK)
        result = LoadSound(k, std::move(file));
    if (result != FMOD_OK)
    {
        // The sound is not on the system's list yet, so it can be destroyed directly without going
        // through release.
        DestroySound(k);
        return result;
    }
    {
        // Both locks, in this order: the stream mutex keeps a refill pass from running while the
        // list of sounds changes. Sound::release and Channel::setPosition take them in the same
        // order; the reverse order somewhere else could deadlock.
        std::lock_guard<std::mutex> streams(s->streamMutex);
        std::lock_guard<std::recursive_mutex> guard(s->lock);
        s->sounds.push_back(k);
    }
    *sound = k;
    return FMOD_OK;
}

FMOD_RESULT System::createStream(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo,
                                 Sound** sound)
{
    // Goes through createSound for its checks, so the trace shows that call with the stream flag
    // already set in the mode.
    return createSound(name_or_data, mode | FMOD_CREATESTREAM, exinfo, sound);
}

// Makes a unit that is not connected to anything; addDSP or addInput puts it into the graph. The
// create callback runs under the system's lock, and when it fails its result is handed back and
// the unit is gone.
FMOD_RESULT System::createDSP(FMOD_DSP_DESCRIPTION* description, DSP** dsp)
{
    KIT_CALL("System::createDSP", "%s", description != nullptr ? description->name : "");
    KitSystem* s = Impl(this);
    if (description == nullptr || dsp == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *dsp = nullptr;
    std::lock_guard<std::recursive_mutex> guard(s->lock);
    if (!s->initialized)
        return FMOD_ERR_UNINITIALIZED;
    KitDSP* k = new KitDSP();
    k->system = s;
    // The description is copied, so the caller's struct may be a temporary; the callbacks in it
    // are the ones the unit uses from then on.
    k->description = *description;
    // Ends the name whatever the caller filled in, since it is later printed as a string and
    // copied out as 32 bytes by getInfo.
    k->description.name[31] = 0;
    k->userData = description->userdata;
    // Must be set before the create callback runs, because the state is all that a callback is
    // given to find its unit.
    k->state.instance = k;
    k->state.speakermask = 0xFFFF;
    s->dsps.push_back(k);
    if (k->description.create != nullptr)
    {
        FMOD_RESULT result = k->description.create(&k->state);
        if (result != FMOD_OK)
        {
            s->dsps.pop_back();
            delete k;
            return result;
        }
    }
    *dsp = k;
    return FMOD_OK;
}

// The mixer unit is the one built-in type. It is an ordinary unit with a zeroed description: no
// callbacks and no parameters, so setParameter refuses every index on it.
FMOD_RESULT System::createDSPByType(FMOD_DSP_TYPE type, DSP** dsp)
{
    KIT_CALL("System::createDSPByType", "%d", int(type));
    if (dsp == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *dsp = nullptr;
    if (type != FMOD_DSP_TYPE_MIXER)
        return FMOD_ERR_UNSUPPORTED;
    FMOD_DSP_DESCRIPTION description{};
    std::strcpy(description.name, "Mixer");
    return createDSP(&description, dsp);
}

// Sound ------------------------------------------------------------------

FMOD_RESULT Sound::release()
{
    // Release goes from the outside in: first the loader lets go of the sound, then its channels
    // are ended, then it leaves the list, and only then is its memory freed. Each step removes one
    // thread or object that could still be using the sound.
    KitSound* k = Impl(this);
    KIT_CALL("Sound::release", "%p", static_cast<void*>(k));
    if (k->parent != nullptr)
        return FMOD_OK; // sub-sounds go with their bank
    KitSystem* s = k->system;
    {
        // A sound still in the queue is just taken out. If the loader is already working on it,
        // this waits until it is done; the wait gives up the mutex meanwhile, so the loader can
        // finish. Releasing a large sound in mid-load therefore blocks.
        std::unique_lock<std::mutex> wait(s->threadWake);
        auto queued = std::find(s->loadQueue.begin(), s->loadQueue.end(), k);
        if (queued != s->loadQueue.end())
            s->loadQueue.erase(queued);
        s->loadDone.wait(wait, [&] { return s->loading != k; });
    }
    std::vector<KitChannel*> playing;
    {
        std::lock_guard<std::recursive_mutex> guard(s->lock);
        // Channels that play a sub-sound count too, because the bank takes its sub-sounds with it.
        for (KitChannel* channel : s->channels)
            if (channel->state != ChannelState::kFree && channel->sound != nullptr &&
                (channel->sound == k || channel->sound->parent == k))
                playing.push_back(channel);
    }
    // Ended outside the lock, from the list made above. EndChannel delivers the end callback, and
    // host code is better not called while this loop holds the lock and walks the channels.
    for (KitChannel* channel : playing)
        s->EndChannel(channel);
    {
        // With the stream mutex held no refill pass is running, so none can still be decoding into
        // this sound once it is off the list.
        std::lock_guard<std::mutex> streams(s->streamMutex);
        std::lock_guard<std::recursive_mutex> guard(s->lock);
        s->sounds.erase(std::remove(s->sounds.begin(), s->sounds.end(), k), s->sounds.end());
    }
    DestroySound(k);
    return FMOD_OK;
}

FMOD_RESULT Sound::getSystemObject(System** system)
{
    if (system == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *system = Impl(this)->system;
    return FMOD_OK;
}

// Gives pointers straight into the sample, in two parts when the region wraps. With 1000 bytes,
// offset 900 and length 300 the first part is the last 100 bytes and the second the first 200. The
// second part is at most offset bytes long, so the two never overlap.
FMOD_RESULT Sound::lock(unsigned int offset, unsigned int length, void** ptr1, void** ptr2,
                        unsigned int* len1, unsigned int* len2)
{
    KIT_CALL("Sound::lock", "%u, %u", offset, length);
    KitSound* k = Impl(this);
    if (ptr1 == nullptr || len1 == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *ptr1 = nullptr;
    *len1 = 0;
    if (ptr2 != nullptr)
        *ptr2 = nullptr;
    if (len2 != nullptr)
        *len2 = 0;
    // Stricter than the getters, which only turn away a sound that is loading: data is shown for a
    // ready sound and in no other state.
    if (k->openState.load() != FMOD_OPENSTATE_READY)
        return FMOD_ERR_NOTREADY;
    if (k->stream || k->reportCompressed)
        return FMOD_ERR_UNSUPPORTED;
    // This also covers a sound without data: its dataBytes is 0, so every offset is refused and
    // the subtraction below cannot wrap.
    if (length == 0 || offset >= k->dataBytes)
        return FMOD_ERR_INVALID_PARAM;
    *ptr1 = k->data + offset;
    *len1 = std::min(length, k->dataBytes - offset);
    // The region past the end continues at the start of the sound.
    if (length > *len1 && ptr2 != nullptr && len2 != nullptr)
    {
        *ptr2 = k->data;
        *len2 = std::min(length - *len1, offset);
    }
    return FMOD_OK;
}

// lock hands out the sample itself, so there is nothing to copy back and this only checks the
// pointer.
FMOD_RESULT Sound::unlock(void* ptr1, void*, unsigned int, unsigned int)
{
    KIT_CALL("Sound::unlock", "%p", ptr1);
    return ptr1 == nullptr ? FMOD_ERR_INVALID_PARAM : FMOD_OK;
}

// The frequency set here is also the one ToFrames, getLength and Channel::getPosition use to
// convert milliseconds. After 48000 is changed to 24000, a sound of 48000 frames reports 2000 ms
// instead of 1000.
FMOD_RESULT Sound::setDefaults(float frequency, float volume, float pan, int priority)
{
    KIT_CALL("Sound::setDefaults", "%g, %g, %g, %d", double(frequency), double(volume), double(pan),
             priority);
    if (!CheckFloat(frequency) || !CheckFloat(volume) || !CheckFloat(pan))
        return FMOD_ERR_INVALID_FLOAT;
    if (priority < 0 || priority > 256)
        return FMOD_ERR_INVALID_PARAM;
    KitSound* k = Impl(this);
    std::lock_guard<std::recursive_mutex> guard(k->system->lock);
    k->frequency = frequency;
    k->volume = volume;
    k->pan = std::clamp(pan, -1.0f, 1.0f);
    k->priority = priority;
    return FMOD_OK;
}

FMOD_RESULT Sound::getDefaults(float* frequency, float* volume, float* pan, int* priority)
{
    KIT_CALL("Sound::getDefaults", "%s", "");
    KitSound* k = Impl(this);
    // While a sound loads, LoadSound writes these fields without the system's lock, so the open
    // state is what keeps readers away from them.
    if (k->openState.load() == FMOD_OPENSTATE_LOADING)
        return FMOD_ERR_NOTREADY;
    std::lock_guard<std::recursive_mutex> guard(k->system->lock);
    if (frequency != nullptr)
        *frequency = k->frequency;
    if (volume != nullptr)
        *volume = k->volume;
    if (pan != nullptr)
        *pan = k->pan;
    if (priority != nullptr)
        *priority = k->priority;
    return FMOD_OK;
}

// Lengths follow the sound's format and default frequency. A stream of unknown length reports
// 0xFFFFFFFF in PCM frames. In bytes the product is taken in 64 bits and held at 0xFFFFFFFF, so a
// long sound never wraps to a small number. RAWBYTES is the size of the data in memory, which is 0
// for a stream.
FMOD_RESULT Sound::getLength(unsigned int* length, FMOD_TIMEUNIT lengthtype)
{
    KIT_CALL("Sound::getLength", "%u", lengthtype);
    KitSound* k = Impl(this);
    if (length == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *length = 0;
    if (k->openState.load() == FMOD_OPENSTATE_LOADING)
        return FMOD_ERR_NOTREADY;
    switch (lengthtype)
    {
    case FMOD_TIMEUNIT_PCM:
        *length = k->lengthFrames;
        break;
    case FMOD_TIMEUNIT_PCMBYTES:
        *length = uint32_t(std::min<uint64_t>(uint64_t(k->lengthFrames) * k->FrameBytes(), 0xFFFFFFFFu));
        break;
    case FMOD_TIMEUNIT_MS:
        *length = k->frequency > 0 ? uint32_t(double(k->lengthFrames) * 1000.0 / k->frequency) : 0;
        break;
    case FMOD_TIMEUNIT_RAWBYTES:
        *length = k->dataBytes;
        break;
    default:
        return FMOD_ERR_INVALID_PARAM;
    }
    return FMOD_OK;
}

// For a sample reported as compressed, bits still describe the decoded data, for example 16 for
// PCM16, while the format says FMOD_SOUND_FORMAT_COMPRESSED.
FMOD_RESULT Sound::getFormat(FMOD_SOUND_TYPE* type, FMOD_SOUND_FORMAT* format, int* channels, int* bits)
{
    KIT_CALL("Sound::getFormat", "%s", "");
    KitSound* k = Impl(this);
    if (k->openState.load() == FMOD_OPENSTATE_LOADING)
        return FMOD_ERR_NOTREADY;
    if (type != nullptr)
        *type = k->type;
    if (format != nullptr)
        *format = k->reportCompressed ? FMOD_SOUND_FORMAT_COMPRESSED : k->format;
    if (channels != nullptr)
        *channels = k->channels;
    if (bits != nullptr)
        *bits = BytesPerSample(k->format) * 8;
    return FMOD_OK;
}

FMOD_RESULT Sound::getNumSubSounds(int* numsubsounds)
{
    KIT_CALL("Sound::getNumSubSounds", "%s", "");
    KitSound* k = Impl(this);
    if (numsubsounds == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *numsubsounds = 0;
    if (k->openState.load() == FMOD_OPENSTATE_LOADING)
        return FMOD_ERR_NOTREADY;
    *numsubsounds = int(k->subSounds.size());
    return FMOD_OK;
}

// The sub-sound stays owned by its bank: releasing it does nothing, and the pointer ends with the
// bank's release.
FMOD_RESULT Sound::getSubSound(int index, Sound** subsound)
{
    KIT_CALL("Sound::getSubSound", "%d", index);
    KitSound* k = Impl(this);
    if (subsound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *subsound = nullptr;
    if (k->openState.load() == FMOD_OPENSTATE_LOADING)
        return FMOD_ERR_NOTREADY;
    if (index < 0 || index >= int(k->subSounds.size()))
        return FMOD_ERR_INVALID_PARAM;
    *subsound = k->subSounds[size_t(index)];
    return FMOD_OK;
}

FMOD_RESULT Sound::getOpenState(FMOD_OPENSTATE* openstate, unsigned int* percentbuffered, bool* starving,
                                bool* diskbusy)
{
    KIT_CALL("Sound::getOpenState", "%s", "");
    KitSound* k = Impl(this);
    // Read once, so that all the answers below describe the same moment even if the loader
    // finishes in between.
    int state = k->openState.load();
    if (openstate != nullptr)
        *openstate = FMOD_OPENSTATE(state);
    if (percentbuffered != nullptr)
        *percentbuffered = state == FMOD_OPENSTATE_READY ? 100 : 0;
    if (starving != nullptr)
    {
        *starving = false;
        // A stream starves when its ring is empty although the decoder has more to give; an empty
        // ring at the end of the data is just the end. The ring's own lock is enough here, so the
        // question does not wait for the mixer's block.
        if (k->stream && state == FMOD_OPENSTATE_READY)
        {
            std::lock_guard<std::mutex> ring(k->ringLock);
            *starving = k->ringCount == 0 && !k->decoderAtEnd;
        }
    }
    if (diskbusy != nullptr)
        *diskbusy = state == FMOD_OPENSTATE_LOADING;
    return FMOD_OK;
}

// Changes only the loop and 2D/3D flags and ignores any other bit. The flags of a pair replace
// each other, and a pair that is not named stays as it was. If both of a pair are given, the one
// tested later wins: FMOD_LOOP_NORMAL and FMOD_3D.
FMOD_RESULT Sound::setMode(FMOD_MODE mode)
{
    KIT_CALL("Sound::setMode", "0x%X", mode);
    KitSound* k = Impl(this);
    std::lock_guard<std::recursive_mutex> guard(k->system->lock);
    if (mode & FMOD_LOOP_OFF)
        k->mode = (k->mode & ~FMOD_LOOP_NORMAL) | FMOD_LOOP_OFF;
    if (mode & FMOD_LOOP_NORMAL)
        k->mode = (k->mode & ~FMOD_LOOP_OFF) | FMOD_LOOP_NORMAL;
    if (mode & FMOD_2D)
        k->mode = (k->mode & ~FMOD_3D) | FMOD_2D;
    if (mode & FMOD_3D)
        k->mode = (k->mode & ~FMOD_2D) | FMOD_3D;
    return FMOD_OK;
}

FMOD_RESULT Sound::getMode(FMOD_MODE* mode)
{
    if (mode == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->system->lock);
    *mode = Impl(this)->mode;
    return FMOD_OK;
}

// Both points are inclusive frames inside the sound. For 48000 frames at 48000 Hz an end of 47999
// frames is taken, while 1000 ms becomes frame 48000 and is refused. Start and end may be equal, a
// loop of one frame. An empty sound accepts no points.
FMOD_RESULT Sound::setLoopPoints(unsigned int loopstart, FMOD_TIMEUNIT loopstarttype, unsigned int loopend,
                                 FMOD_TIMEUNIT loopendtype)
{
    KIT_CALL("Sound::setLoopPoints", "%u, %u, %u, %u", loopstart, loopstarttype, loopend, loopendtype);
    KitSound* k = Impl(this);
    if (k->openState.load() == FMOD_OPENSTATE_LOADING)
        return FMOD_ERR_NOTREADY;
    bool okStart, okEnd;
    uint32_t start = ToFrames(*k, loopstart, loopstarttype, &okStart);
    uint32_t end = ToFrames(*k, loopend, loopendtype, &okEnd);
    if (!okStart || !okEnd || start > end || end >= k->lengthFrames)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(k->system->lock);
    k->loopStart = start;
    k->loopEnd = end;
    return FMOD_OK;
}

FMOD_RESULT Sound::getLoopPoints(unsigned int* loopstart, FMOD_TIMEUNIT, unsigned int* loopend, FMOD_TIMEUNIT)
{
    KitSound* k = Impl(this);
    std::lock_guard<std::recursive_mutex> guard(k->system->lock);
    if (loopstart != nullptr)
        *loopstart = k->loopStart;
    if (loopend != nullptr)
        *loopend = k->loopEnd;
    return FMOD_OK;
}

FMOD_RESULT Sound::setUserData(void* userdata)
{
    KIT_CALL("Sound::setUserData", "%p", userdata);
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->system->lock);
    Impl(this)->userData = userdata;
    return FMOD_OK;
}

FMOD_RESULT Sound::getUserData(void** userdata)
{
    KIT_CALL("Sound::getUserData", "%s", "");
    if (userdata == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->system->lock);
    *userdata = Impl(this)->userData;
    return FMOD_OK;
}
} // namespace FMOD

// Channel ----------------------------------------------------------------

#define CHANNEL_BEGIN()                                                                                      \
    KitChannel* c = Impl(this);                                                                              \
    std::lock_guard<std::recursive_mutex> guard_(c->system->lock);                                           \
    if (c->state == ChannelState::kFree)                                                                     \
    return FMOD_ERR_INVALID_HANDLE

namespace FMOD
{
FMOD_RESULT Channel::getSystemObject(System** system)
{
    if (system == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *system = Impl(this)->system;
    return FMOD_OK;
}

// Takes no lock and makes no check of its own; EndChannel does the work and delivers the end
// callback before this returns.
FMOD_RESULT Channel::stop()
{
    KIT_CALL("Channel::stop", "%s", "");
    return Impl(this)->system->EndChannel(Impl(this));
}

FMOD_RESULT Channel::setPaused(bool paused)
{
    KIT_CALL("Channel::setPaused", "%d", int(paused));
    // CHANNEL_BEGIN declares c, takes the system's lock until the method returns, and answers
    // FMOD_ERR_INVALID_HANDLE for a free channel. A channel that has finished but still owes its
    // end callback passes the test. Argument checks that need no channel come before it, to keep
    // the lock short.
    CHANNEL_BEGIN();
    c->paused = paused;
    return FMOD_OK;
}

FMOD_RESULT Channel::getPaused(bool* paused)
{
    if (paused == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    CHANNEL_BEGIN();
    *paused = c->paused;
    return FMOD_OK;
}

FMOD_RESULT Channel::setVolume(float volume)
{
    KIT_CALL("Channel::setVolume", "%g", double(volume));
    if (!CheckFloat(volume))
        return FMOD_ERR_INVALID_FLOAT;
    CHANNEL_BEGIN();
    // Negative values become silence; there is no upper limit.
    c->volume = std::max(0.0f, volume);
    return FMOD_OK;
}

FMOD_RESULT Channel::getVolume(float* volume)
{
    if (volume == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    CHANNEL_BEGIN();
    *volume = c->volume;
    return FMOD_OK;
}

FMOD_RESULT Channel::setFrequency(float frequency)
{
    KIT_CALL("Channel::setFrequency", "%g", double(frequency));
    if (!CheckFloat(frequency))
        return FMOD_ERR_INVALID_FLOAT;
    CHANNEL_BEGIN();
    // Held at 0 or above, so a negative value stops the position instead of running it backwards.
    c->frequency = std::max(0.0f, frequency);
    return FMOD_OK;
}

FMOD_RESULT Channel::getFrequency(float* frequency)
{
    KIT_CALL("Channel::getFrequency", "%s", "");
    if (frequency == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    CHANNEL_BEGIN();
    *frequency = c->frequency;
    return FMOD_OK;
}

FMOD_RESULT Channel::setPan(float pan)
{
    KIT_CALL("Channel::setPan", "%g", double(pan));
    if (!CheckFloat(pan))
        return FMOD_ERR_INVALID_FLOAT;
    CHANNEL_BEGIN();
    c->pan = std::clamp(pan, -1.0f, 1.0f);
    return FMOD_OK;
}

FMOD_RESULT Channel::getPan(float* pan)
{
    if (pan == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    CHANNEL_BEGIN();
    *pan = c->pan;
    return FMOD_OK;
}

// Keeps the pair of numbers as given for getDelay. For FMOD_DELAYTYPE_END_MS it also works out the
// clock tick at which the channel ends.
FMOD_RESULT Channel::setDelay(FMOD_DELAYTYPE delaytype, unsigned int delayhi, unsigned int delaylo)
{
    KIT_CALL("Channel::setDelay", "%d, %u, %u", int(delaytype), delayhi, delaylo);
    if (delaytype < 0 || delaytype >= FMOD_DELAYTYPE_MAX)
        return FMOD_ERR_INVALID_PARAM;
    CHANNEL_BEGIN();
    c->delayHi[delaytype] = delayhi;
    c->delayLo[delaytype] = delaylo;
    // Counted from the clock at this call, not from the channel's start: 500 ms at 48000 Hz is the
    // present clock plus 24000. A delay of 0 takes the end away, since an endTick of 0 means none.
    if (delaytype == FMOD_DELAYTYPE_END_MS)
        c->endTick = delaylo == 0 ? 0
                                  : c->system->dspClock.load(std::memory_order_relaxed) +
                                        uint64_t(delaylo) * uint64_t(c->system->sampleRate) / 1000;
    return FMOD_OK;
}

FMOD_RESULT Channel::getDelay(FMOD_DELAYTYPE delaytype, unsigned int* delayhi, unsigned int* delaylo)
{
    KIT_CALL("Channel::getDelay", "%d", int(delaytype));
    if (delaytype < 0 || delaytype >= FMOD_DELAYTYPE_MAX)
        return FMOD_ERR_INVALID_PARAM;
    CHANNEL_BEGIN();
    if (delayhi != nullptr)
        *delayhi = c->delayHi[delaytype];
    if (delaylo != nullptr)
        *delaylo = c->delayLo[delaytype];
    return FMOD_OK;
}

FMOD_RESULT Channel::setMute(bool mute)
{
    KIT_CALL("Channel::setMute", "%d", int(mute));
    CHANNEL_BEGIN();
    c->mute = mute;
    return FMOD_OK;
}

FMOD_RESULT Channel::getMute(bool* mute)
{
    if (mute == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    CHANNEL_BEGIN();
    *mute = c->mute;
    return FMOD_OK;
}

FMOD_RESULT Channel::setPriority(int priority)
{
    KIT_CALL("Channel::setPriority", "%d", priority);
    if (priority < 0 || priority > 256)
        return FMOD_ERR_INVALID_PARAM;
    CHANNEL_BEGIN();
    c->priority = priority;
    return FMOD_OK;
}

FMOD_RESULT Channel::getPriority(int* priority)
{
    if (priority == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    CHANNEL_BEGIN();
    *priority = c->priority;
    return FMOD_OK;
}

FMOD_RESULT Channel::setPosition(unsigned int position, FMOD_TIMEUNIT postype)
{
    KIT_CALL("Channel::setPosition", "%u, %u", position, postype);
    // The system is read before any lock, because the stream mutex has to come before the system's
    // lock that CHANNEL_BEGIN takes. The ring's lock comes last.
    KitSystem* s = Impl(this)->system;
    // A stream's decoder is moved with the refill pass held off.
    std::lock_guard<std::mutex> streams(s->streamMutex);
    CHANNEL_BEGIN();
    if (c->dsp != nullptr)
        return FMOD_OK; // a played unit has no place to seek to
    if (c->sound == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    KitSound& sound = *c->sound;
    bool ok;
    uint32_t frame = ToFrames(sound, position, postype, &ok);
    if (!ok)
        return FMOD_ERR_INVALID_PARAM;
    // Valid frames run from 0 to length - 1. The max lets an empty sound still be set to frame 0.
    // With an unknown length there is nothing to compare with, and the decoder's own seek decides.
    if (sound.lengthFrames != 0xFFFFFFFFu && frame >= std::max<uint32_t>(sound.lengthFrames, 1))
        return FMOD_ERR_INVALID_POSITION;
    if (sound.stream)
    {
        std::lock_guard<std::mutex> ring(sound.ringLock);
        // The seek comes first, so that when it fails the buffered frames and the channel's
        // position are left as they were.
        FMOD_RESULT result = sound.decoder->SeekFrame(frame);
        if (result != FMOD_OK)
            return result;
        // The ring still holds frames from the old place and they would be heard first, so it is
        // emptied. The end and failure marks go too, since they described the old place and would
        // otherwise keep a rewound stream from being filled again.
        sound.ringRead = sound.ringCount = 0;
        sound.decoderAtEnd = sound.decoderFailed = false;
        // The interpolation window also holds old frames; it has to be loaded afresh from the new
        // place.
        c->windowPrimed = false;
    }
    c->position = double(frame);
    // The PCM branch of getPosition reads this published copy, so without it a seek would show
    // only after the mixer's next block.
    c->PublishPosition();
    return FMOD_OK;
}

FMOD_RESULT Channel::getPosition(unsigned int* position, FMOD_TIMEUNIT postype)
{
    KIT_CALL("Channel::getPosition", "%u", postype);
    if (position == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    // Asked every frame of a song: the frame count is read as its writers
    // publish it, without the system's lock. A channel starts with its frame
    // published before it is marked playing.
    if (postype == FMOD_TIMEUNIT_PCM)
    {
        // The acquire load of the state goes with the order described above: once the channel is
        // seen as playing, the frame read after it is at least the one it started with.
        KitChannel* channel = Impl(this);
        if (channel->state.load(std::memory_order_acquire) == ChannelState::kFree)
            return FMOD_ERR_INVALID_HANDLE;
        *position = channel->frame.load(std::memory_order_relaxed);
        return FMOD_OK;
    }
    CHANNEL_BEGIN();
    uint32_t frame = uint32_t(c->position);
    switch (postype)
    {
    case FMOD_TIMEUNIT_PCM:
        *position = frame;
        break;
    case FMOD_TIMEUNIT_PCMBYTES:
        *position = c->sound != nullptr ? frame * c->sound->FrameBytes() : 0;
        break;
    // Milliseconds use the sound's default frequency, not the channel's playing rate, so the
    // answer is a place in the sound and not time spent: frame 24000 of a 48000 Hz sound is 500 ms
    // at any speed. A channel that plays a unit has no sound and reports 0.
    case FMOD_TIMEUNIT_MS:
        *position = c->sound != nullptr && c->sound->frequency > 0
                        ? uint32_t(double(frame) * 1000.0 / c->sound->frequency)
                        : 0;
        break;
    default:
        return FMOD_ERR_INVALID_PARAM;
    }
    return FMOD_OK;
}

FMOD_RESULT Channel::setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* prop)
{
    KIT_CALL("Channel::setReverbProperties", "%p", static_cast<const void*>(prop));
    if (prop == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    CHANNEL_BEGIN();
    c->reverb = *prop;
    return FMOD_OK;
}

FMOD_RESULT Channel::getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* prop)
{
    KIT_CALL("Channel::getReverbProperties", "%s", "");
    if (prop == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    CHANNEL_BEGIN();
    *prop = c->reverb;
    return FMOD_OK;
}

// A channel's group is just this pointer; groups keep no list of channels, which is why
// getNumChannels and release walk all of them. Null means the master group, so a channel is never
// left without one here.
FMOD_RESULT Channel::setChannelGroup(ChannelGroup* channelgroup)
{
    KIT_CALL("Channel::setChannelGroup", "%p", static_cast<void*>(channelgroup));
    CHANNEL_BEGIN();
    c->group = channelgroup != nullptr ? Impl(channelgroup) : c->system->masterGroup;
    return FMOD_OK;
}

FMOD_RESULT Channel::getChannelGroup(ChannelGroup** channelgroup)
{
    if (channelgroup == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    CHANNEL_BEGIN();
    *channelgroup = c->group;
    return FMOD_OK;
}

FMOD_RESULT Channel::setCallback(FMOD_CHANNEL_CALLBACK callback)
{
    KIT_CALL("Channel::setCallback", "%s", "");
    CHANNEL_BEGIN();
    c->callback = callback;
    return FMOD_OK;
}

// Either vector may be null, which leaves that part as it was. Both are checked before either is
// stored, so a bad velocity does not leave a new position behind.
FMOD_RESULT Channel::set3DAttributes(const FMOD_VECTOR* pos, const FMOD_VECTOR* vel)
{
    KIT_CALL("Channel::set3DAttributes", "%g, %g, %g", pos ? double(pos->x) : 0.0, pos ? double(pos->y) : 0.0,
             pos ? double(pos->z) : 0.0);
    if ((pos != nullptr && !(CheckFloat(pos->x) && CheckFloat(pos->y) && CheckFloat(pos->z))) ||
        (vel != nullptr && !(CheckFloat(vel->x) && CheckFloat(vel->y) && CheckFloat(vel->z))))
        return FMOD_ERR_INVALID_FLOAT;
    CHANNEL_BEGIN();
    if (pos != nullptr)
        c->pos = *pos;
    if (vel != nullptr)
        c->vel = *vel;
    return FMOD_OK;
}

FMOD_RESULT Channel::get3DAttributes(FMOD_VECTOR* pos, FMOD_VECTOR* vel)
{
    CHANNEL_BEGIN();
    if (pos != nullptr)
        *pos = c->pos;
    if (vel != nullptr)
        *vel = c->vel;
    return FMOD_OK;
}

// The two distances may be equal, and the minimum may be 0.
FMOD_RESULT Channel::set3DMinMaxDistance(float mindistance, float maxdistance)
{
    KIT_CALL("Channel::set3DMinMaxDistance", "%g, %g", double(mindistance), double(maxdistance));
    if (!CheckFloat(mindistance) || !CheckFloat(maxdistance))
        return FMOD_ERR_INVALID_FLOAT;
    if (mindistance < 0 || maxdistance < mindistance)
        return FMOD_ERR_INVALID_PARAM;
    CHANNEL_BEGIN();
    c->minDistance = mindistance;
    c->maxDistance = maxdistance;
    return FMOD_OK;
}

FMOD_RESULT Channel::get3DMinMaxDistance(float* mindistance, float* maxdistance)
{
    CHANNEL_BEGIN();
    if (mindistance != nullptr)
        *mindistance = c->minDistance;
    if (maxdistance != nullptr)
        *maxdistance = c->maxDistance;
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DDopplerLevel(float level)
{
    KIT_CALL("Channel::set3DDopplerLevel", "%g", double(level));
    if (!CheckFloat(level))
        return FMOD_ERR_INVALID_FLOAT;
    if (level < 0 || level > 5)
        return FMOD_ERR_INVALID_PARAM;
    CHANNEL_BEGIN();
    c->dopplerLevel = level;
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DPanLevel(float level)
{
    KIT_CALL("Channel::set3DPanLevel", "%g", double(level));
    if (!CheckFloat(level))
        return FMOD_ERR_INVALID_FLOAT;
    if (level < 0 || level > 1)
        return FMOD_ERR_INVALID_PARAM;
    CHANNEL_BEGIN();
    c->panLevel = level;
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DSpread(float angle)
{
    KIT_CALL("Channel::set3DSpread", "%g", double(angle));
    if (!CheckFloat(angle))
        return FMOD_ERR_INVALID_FLOAT;
    if (angle < 0 || angle > 360)
        return FMOD_ERR_INVALID_PARAM;
    CHANNEL_BEGIN();
    c->spread = angle;
    return FMOD_OK;
}

// Answers false even when it returns FMOD_ERR_INVALID_HANDLE for a free channel. A channel waiting
// for its end callback gives OK and false.
FMOD_RESULT Channel::isPlaying(bool* isplaying)
{
    KIT_CALL("Channel::isPlaying", "%s", "");
    if (isplaying == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *isplaying = false;
    CHANNEL_BEGIN();
    *isplaying = c->state == ChannelState::kPlaying;
    return FMOD_OK;
}

FMOD_RESULT Channel::isVirtual(bool* isvirtual)
{
    KIT_CALL("Channel::isVirtual", "%s", "");
    if (isvirtual == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    CHANNEL_BEGIN();
    *isvirtual = c->isVirtual;
    return FMOD_OK;
}

// Null with an OK result for a channel that plays a DSP unit.
FMOD_RESULT Channel::getCurrentSound(Sound** sound)
{
    if (sound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    CHANNEL_BEGIN();
    *sound = c->sound;
    return FMOD_OK;
}

// Works like Sound::setMode, but on this channel alone, and keeps the loop field in step with the
// mode bits. Both must change together, as getMode reports only the bits.
FMOD_RESULT Channel::setMode(FMOD_MODE mode)
{
    KIT_CALL("Channel::setMode", "0x%X", mode);
    CHANNEL_BEGIN();
    if (mode & FMOD_LOOP_OFF)
    {
        c->loop = false;
        c->mode = (c->mode & ~FMOD_LOOP_NORMAL) | FMOD_LOOP_OFF;
    }
    if (mode & FMOD_LOOP_NORMAL)
    {
        c->loop = true;
        c->mode = (c->mode & ~FMOD_LOOP_OFF) | FMOD_LOOP_NORMAL;
    }
    if (mode & FMOD_2D)
        c->mode = (c->mode & ~FMOD_3D) | FMOD_2D;
    if (mode & FMOD_3D)
        c->mode = (c->mode & ~FMOD_2D) | FMOD_3D;
    return FMOD_OK;
}

FMOD_RESULT Channel::getMode(FMOD_MODE* mode)
{
    if (mode == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    CHANNEL_BEGIN();
    *mode = c->mode;
    return FMOD_OK;
}

FMOD_RESULT Channel::setUserData(void* userdata)
{
    KIT_CALL("Channel::setUserData", "%s", userdata != nullptr ? "data" : "NULL");
    CHANNEL_BEGIN();
    c->userData = userdata;
    return FMOD_OK;
}

FMOD_RESULT Channel::getUserData(void** userdata)
{
    KIT_CALL("Channel::getUserData", "%s", "");
    if (userdata == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *userdata = nullptr;
    CHANNEL_BEGIN();
    *userdata = c->userData;
    return FMOD_OK;
}

// ChannelGroup -----------------------------------------------------------

FMOD_RESULT ChannelGroup::release()
{
    KIT_CALL("ChannelGroup::release", "%s", Impl(this)->name.c_str());
    KitGroup* g = Impl(this);
    KitSystem* s = g->system;
    std::lock_guard<std::recursive_mutex> guard(s->lock);
    if (g->master)
        return FMOD_ERR_INVALID_HANDLE;
    KitGroup* master = s->masterGroup;
    for (KitChannel* channel : s->channels)
        if (channel->group == g)
            channel->group = master;
    // Sub-groups and effects feeding this head move to the master.
    while (!g->head->inputs.empty())
    {
        KitDSP* input = g->head->inputs.front()->input;
        Disconnect(g->head->inputs.front());
        Connect(input, master->head);
    }
    // The links were moved above; this keeps the tree of groups in step with the graph of units.
    for (KitGroup* child : g->children)
    {
        child->parent = master;
        master->children.push_back(child);
    }
    while (!g->head->outputs.empty())
        Disconnect(g->head->outputs.front());
    if (g->parent != nullptr)
    {
        auto& siblings = g->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), g), siblings.end());
    }
    s->groups.erase(std::remove(s->groups.begin(), s->groups.end(), g), s->groups.end());
    // The head is deleted here directly because DSP::release refuses a unit that belongs to a
    // group.
    delete g->head;
    delete g;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::setVolume(float volume)
{
    KIT_CALL("ChannelGroup::setVolume", "%g", double(volume));
    if (!CheckFloat(volume))
        return FMOD_ERR_INVALID_FLOAT;
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->system->lock);
    Impl(this)->volume = std::max(0.0f, volume);
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getVolume(float* volume)
{
    if (volume == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->system->lock);
    *volume = Impl(this)->volume;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::setPitch(float pitch)
{
    KIT_CALL("ChannelGroup::setPitch", "%g", double(pitch));
    if (!CheckFloat(pitch))
        return FMOD_ERR_INVALID_FLOAT;
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->system->lock);
    Impl(this)->pitch = pitch;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getPitch(float* pitch)
{
    if (pitch == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->system->lock);
    *pitch = Impl(this)->pitch;
    return FMOD_OK;
}

// A second gain kept apart from the volume, so setting one leaves the other alone.
FMOD_RESULT ChannelGroup::setMixGain(float gain)
{
    KIT_CALL("ChannelGroup::setMixGain", "%g", double(gain));
    if (!CheckFloat(gain))
        return FMOD_ERR_INVALID_FLOAT;
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->system->lock);
    Impl(this)->mixGain = std::max(0.0f, gain);
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getMixGain(float* gain)
{
    if (gain == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->system->lock);
    *gain = Impl(this)->mixGain;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::setMute(bool mute)
{
    KIT_CALL("ChannelGroup::setMute", "%d", int(mute));
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->system->lock);
    Impl(this)->mute = mute;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getMute(bool* mute)
{
    if (mute == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->system->lock);
    *mute = Impl(this)->mute;
    return FMOD_OK;
}

// Moves a group under this one, in the tree of groups and in the graph of units. A group that is
// already here is unlinked and added again, which puts it last among the children.
FMOD_RESULT ChannelGroup::addGroup(ChannelGroup* group)
{
    KIT_CALL("ChannelGroup::addGroup", "%s", group != nullptr ? Impl(group)->name.c_str() : "");
    KitGroup* g = Impl(this);
    if (group == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    KitGroup* child = Impl(group);
    std::lock_guard<std::recursive_mutex> guard(g->system->lock);
    // Climbs from this group to the top and refuses to adopt itself or one of its own ancestors.
    // If A holds B, then B taking A would close a loop that neither the tree nor the mix could
    // ever leave.
    for (KitGroup* up = g; up != nullptr; up = up->parent)
        if (up == child)
            return FMOD_ERR_INVALID_PARAM;
    // The group's chain (its head and the units added after it) ends in
    // the links into the old parent's head; those move to the new parent,
    // so that the units stay in the group's path.
    std::vector<KitDSP*> ends;
    if (child->parent != nullptr)
    {
        auto& siblings = child->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), child), siblings.end());
        KitDSP* oldHead = child->parent->head;
        // Walks from the child's head towards the output and stops at the old parent's head. For
        // head, unit, old head it finds unit as the end, so unit is linked to the new parent.
        // Without added units the head itself is the end. The seen list keeps a unit reached by
        // two paths from being handled twice.
        std::vector<KitDSP*> pending{child->head}, seen;
        while (!pending.empty())
        {
            KitDSP* unit = pending.back();
            pending.pop_back();
            if (std::find(seen.begin(), seen.end(), unit) != seen.end())
                continue;
            seen.push_back(unit);
            // A copy, since Disconnect erases from the unit's own list during the loop.
            std::vector<KitConnection*> outs = unit->outputs;
            for (KitConnection* c : outs)
            {
                if (c->output == oldHead)
                {
                    ends.push_back(unit);
                    Disconnect(c);
                }
                else
                    pending.push_back(c->output);
            }
        }
    }
    else
        while (!child->head->outputs.empty())
            Disconnect(child->head->outputs.front());
    // Empty when the child had no parent or its chain did not reach the old parent; then the head
    // is linked straight to the new one.
    if (ends.empty())
        ends.push_back(child->head);
    for (KitDSP* end : ends)
        Connect(end, g->head);
    child->parent = g;
    g->children.push_back(child);
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getNumGroups(int* numgroups)
{
    if (numgroups == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->system->lock);
    *numgroups = int(Impl(this)->children.size());
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getGroup(int index, ChannelGroup** group)
{
    if (group == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->system->lock);
    auto& children = Impl(this)->children;
    if (index < 0 || index >= int(children.size()))
        return FMOD_ERR_INVALID_PARAM;
    *group = children[size_t(index)];
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getParentGroup(ChannelGroup** group)
{
    if (group == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->system->lock);
    *group = Impl(this)->parent;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getDSPHead(DSP** dsp)
{
    KIT_CALL("ChannelGroup::getDSPHead", "%s", "");
    if (dsp == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->system->lock);
    *dsp = Impl(this)->head;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::addDSP(DSP* dsp, DSPConnection** connection)
{
    KIT_CALL("ChannelGroup::addDSP", "%s", dsp != nullptr ? Impl(dsp)->description.name : "");
    if (dsp == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    KitGroup* g = Impl(this);
    KitDSP* unit = Impl(dsp);
    std::lock_guard<std::recursive_mutex> guard(g->system->lock);
    // Refuses a unit that already feeds the head, which would close a loop, and also the root unit
    // and the heads of groups, which have fixed places in the graph.
    if (FeedsFrom(g->head, unit) || unit->root || unit->group != nullptr)
        return FMOD_ERR_DSP_CONNECTION;
    // The unit goes between the group's head and whatever the head fed.
    std::vector<KitConnection*> outs = g->head->outputs;
    // Each link out of the head is replaced by one out of the unit with the same mix, so the
    // levels at the targets stay. The newest unit always sits right after the head: with head, A,
    // parent in place, adding B gives head, B, A, parent.
    for (KitConnection* c : outs)
    {
        KitDSP* target = c->output;
        float mix = c->mix;
        Disconnect(c);
        Connect(unit, target)->mix = mix;
    }
    // Made after the loop; made before it, this link would belong to the head's outputs as well.
    // It is the one handed back to the caller.
    KitConnection* link = Connect(g->head, unit);
    if (connection != nullptr)
        *connection = link;
    return FMOD_OK;
}

// Cuts a name that does not fit and always ends it: "Music" into 4 chars gives "Mus", and a length
// of 1 gives an empty string.
FMOD_RESULT ChannelGroup::getName(char* name, int namelen)
{
    if (name == nullptr || namelen <= 0)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->system->lock);
    std::strncpy(name, Impl(this)->name.c_str(), size_t(namelen) - 1);
    name[namelen - 1] = 0;
    return FMOD_OK;
}

// Counts the channels playing directly in this group; those of sub-groups and those waiting for
// their end callback are left out.
FMOD_RESULT ChannelGroup::getNumChannels(int* numchannels)
{
    if (numchannels == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->system->lock);
    *numchannels = 0;
    for (KitChannel* channel : Impl(this)->system->channels)
        *numchannels += channel->state == ChannelState::kPlaying && channel->group == Impl(this) ? 1 : 0;
    return FMOD_OK;
}

// Uses the same test as getNumChannels, so indexes run from 0 to that count less one. The count
// moves only on channels that match, because n++ is the last part of the condition. A channel may
// end between the two calls, so a caller should be ready for a refused index. A negative index
// matches nothing.
FMOD_RESULT ChannelGroup::getChannel(int index, Channel** channel)
{
    if (channel == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->system->lock);
    int n = 0;
    for (KitChannel* candidate : Impl(this)->system->channels)
        if (candidate->state == ChannelState::kPlaying && candidate->group == Impl(this) && n++ == index)
        {
            *channel = candidate;
            return FMOD_OK;
        }
    return FMOD_ERR_INVALID_PARAM;
}

namespace
{
// The largest request getSpectrum can make: 8192 values need 16384 samples.
constexpr uint32_t kHistoryFrames = 16384;

// The group's recent output of one channel, oldest first, into values.
FMOD_RESULT ReadHistory(KitGroup& group, float* values, int count, int channel)
{
    // The caller must hold the system's lock, since the mixer writes the same ring.
    const int outChannels = group.system->OutputChannels();
    if (values == nullptr || count <= 0 || uint32_t(count) > kHistoryFrames || channel < 0 ||
        channel >= outChannels)
        return FMOD_ERR_INVALID_PARAM;
    // Recording starts with the first request, so groups nobody looks at cost nothing. That first
    // answer is all zeros; real output shows once the mixer has run.
    if (!group.keepHistory)
    {
        group.keepHistory = true;
        group.history.assign(size_t(kHistoryFrames) * size_t(outChannels), 0.0f);
        group.historyWrite = 0;
    }
    // Steps back count frames from the write place. Adding the ring's size first keeps the
    // unsigned value from going below 0: at write place 100 with count 1024 this is (100 + 16384 -
    // 1024) % 16384 = 15460. A count of the whole ring starts at the write place itself, the
    // oldest frame.
    uint32_t frame = (group.historyWrite + kHistoryFrames - uint32_t(count)) % kHistoryFrames;
    for (int i = 0; i < count; ++i)
    {
        values[i] = group.history[size_t(frame) * size_t(outChannels) + size_t(channel)];
        frame = (frame + 1) % kHistoryFrames;
    }
    return FMOD_OK;
}

// The weight of sample i of n, with x running from 0 at the first sample to 1 at the last. n must
// be above 1; getSpectrum never asks for less than 128. Triangle and Hanning fall to 0 at both
// ends, Hamming to 0.08, and an unlisted window leaves the samples as they are.
float WindowWeight(FMOD_DSP_FFT_WINDOW window, int i, int n)
{
    const double x = double(i) / double(n - 1);
    const double pi = 3.14159265358979323846;
    switch (window)
    {
    case FMOD_DSP_FFT_WINDOW_TRIANGLE:
        return float(1.0 - std::fabs(2.0 * x - 1.0));
    case FMOD_DSP_FFT_WINDOW_HAMMING:
        return float(0.54 - 0.46 * std::cos(2.0 * pi * x));
    case FMOD_DSP_FFT_WINDOW_HANNING:
        return float(0.5 - 0.5 * std::cos(2.0 * pi * x));
    case FMOD_DSP_FFT_WINDOW_BLACKMAN:
        return float(0.42 - 0.5 * std::cos(2.0 * pi * x) + 0.08 * std::cos(4.0 * pi * x));
    case FMOD_DSP_FFT_WINDOW_BLACKMANHARRIS:
        return float(0.35875 - 0.48829 * std::cos(2.0 * pi * x) + 0.14128 * std::cos(4.0 * pi * x) -
                     0.01168 * std::cos(6.0 * pi * x));
    default:
        return 1.0f;
    }
}
} // namespace

FMOD_RESULT ChannelGroup::getWaveData(float* wavearray, int numvalues, int channeloffset)
{
    KIT_CALL("ChannelGroup::getWaveData", "%d, %d", numvalues, channeloffset);
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->system->lock);
    return ReadHistory(*Impl(this), wavearray, numvalues, channeloffset);
}

// Gives the strength of numvalues frequency bands in the group's latest output. Band i lies at i *
// rate / (2 * numvalues): for 512 values at 48000 Hz the bands are 46.875 Hz apart.
FMOD_RESULT ChannelGroup::getSpectrum(float* spectrumarray, int numvalues, int channeloffset,
                                      FMOD_DSP_FFT_WINDOW windowtype)
{
    KIT_CALL("ChannelGroup::getSpectrum", "%d, %d, %d", numvalues, channeloffset, int(windowtype));
    // The transform below halves its way down to pairs, so the size has to be a power of two; a &
    // (a - 1) is 0 for just those, as in 512 & 511.
    if (numvalues < 64 || numvalues > 8192 || (numvalues & (numvalues - 1)) != 0 || windowtype < 0 ||
        windowtype >= FMOD_DSP_FFT_WINDOW_MAX)
        return FMOD_ERR_INVALID_PARAM;
    // For real input the upper half of the transform mirrors the lower, so twice as many samples
    // are needed as values wanted.
    const int n = numvalues * 2;
    std::vector<float> samples(static_cast<size_t>(n));
    {
        // The lock covers the copying alone. The transform works on its own buffers, so the mixer
        // does not wait for it.
        std::lock_guard<std::recursive_mutex> guard(Impl(this)->system->lock);
        FMOD_RESULT result = ReadHistory(*Impl(this), samples.data(), n, channeloffset);
        if (result != FMOD_OK)
            return result;
    }
    // An iterative radix-2 transform of the windowed samples.
    std::vector<double> re(static_cast<size_t>(n)), im(static_cast<size_t>(n), 0.0);
    for (int i = 0; i < n; ++i)
        re[size_t(i)] = double(samples[size_t(i)]) * double(WindowWeight(windowtype, i, n));
    // Puts the samples in bit-reversed order, which the in-place passes below need. j counts
    // upwards with its bits mirrored: for n = 128, i = 1 goes with j = 64. Swapping only when i <
    // j keeps a pair from being swapped back.
    for (int i = 1, j = 0; i < n; ++i)
    {
        int bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(re[size_t(i)], re[size_t(j)]);
    }
    // Joins transforms of half the length into whole ones, from pairs up to n. The order inside
    // matters: the turned value is worked out before re[b] and im[b] are overwritten, and those
    // take the old re[a] and im[a] before the sums go in.
    for (int length = 2; length <= n; length <<= 1)
    {
        const double angle = -2.0 * 3.14159265358979323846 / double(length);
        for (int start = 0; start < n; start += length)
            for (int k = 0; k < length / 2; ++k)
            {
                const double wr = std::cos(angle * k), wi = std::sin(angle * k);
                const size_t a = size_t(start + k), b = size_t(start + k + length / 2);
                const double tr = re[b] * wr - im[b] * wi, ti = re[b] * wi + im[b] * wr;
                re[b] = re[a] - tr;
                im[b] = im[a] - ti;
                re[a] += tr;
                im[a] += ti;
            }
    }
    // Scaled by 2 / n so that a steady sine of amplitude 1, sitting exactly on a band with no
    // window, reads 1.0: its raw strength is n / 2. Windows lower this, Hanning to about half.
    for (int i = 0; i < numvalues; ++i)
        spectrumarray[i] =
            float(std::sqrt(re[size_t(i)] * re[size_t(i)] + im[size_t(i)] * im[size_t(i)]) * 2.0 / double(n));
    return FMOD_OK;
}

// DSP --------------------------------------------------------------------

FMOD_RESULT DSP::release()
{
    KitDSP* d = Impl(this);
    KIT_CALL("DSP::release", "%s", d->description.name);
    KitSystem* s = d->system;
    std::lock_guard<std::recursive_mutex> guard(s->lock);
    if (d->root || d->group != nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    // The channel goes first, while the unit is still complete; otherwise it would be left with a
    // pointer to freed memory. The system's lock is recursive, so ending it from in here does not
    // block.
    if (d->playedBy != nullptr)
        s->EndChannel(d->playedBy);
    // Called before the links are cut and the unit deleted, so the callback still finds a valid
    // state.
    if (d->description.release != nullptr)
        d->description.release(&d->state);
    while (!d->inputs.empty())
        Disconnect(d->inputs.front());
    while (!d->outputs.empty())
        Disconnect(d->outputs.front());
    s->dsps.erase(std::remove(s->dsps.begin(), s->dsps.end(), d), s->dsps.end());
    delete d;
    return FMOD_OK;
}

FMOD_RESULT DSP::addInput(DSP* target, DSPConnection** connection)
{
    KIT_CALL("DSP::addInput", "%s", target != nullptr ? Impl(target)->description.name : "");
    if (target == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    KitDSP* d = Impl(this);
    std::lock_guard<std::recursive_mutex> guard(d->system->lock);
    // The new link runs from target to this unit, so it closes a loop exactly when this unit
    // already feeds the target. Mixing walks the inputs and would never come back from a loop.
    if (FeedsFrom(Impl(target), d))
        return FMOD_ERR_DSP_CONNECTION;
    KitConnection* link = Connect(Impl(target), d);
    if (connection != nullptr)
        *connection = link;
    return FMOD_OK;
}

// Cuts the links to the target in both directions. addInput does not refuse a second link between
// the same two units, so all of them are looked for; finding none is still OK.
FMOD_RESULT DSP::disconnectFrom(DSP* target)
{
    KIT_CALL("DSP::disconnectFrom", "%s", "");
    KitDSP* d = Impl(this);
    std::lock_guard<std::recursive_mutex> guard(d->system->lock);
    // Backwards, because Disconnect erases from this list and only entries already passed move up.
    for (size_t i = d->inputs.size(); i-- > 0;)
        if (d->inputs[i]->input == Impl(target))
            Disconnect(d->inputs[i]);
    for (size_t i = d->outputs.size(); i-- > 0;)
        if (d->outputs[i]->output == Impl(target))
            Disconnect(d->outputs[i]);
    return FMOD_OK;
}

FMOD_RESULT DSP::disconnectAll(bool inputs, bool outputs)
{
    KIT_CALL("DSP::disconnectAll", "%d, %d", int(inputs), int(outputs));
    KitDSP* d = Impl(this);
    std::lock_guard<std::recursive_mutex> guard(d->system->lock);
    while (inputs && !d->inputs.empty())
        Disconnect(d->inputs.front());
    while (outputs && !d->outputs.empty())
        Disconnect(d->outputs.front());
    return FMOD_OK;
}

// Takes a unit out of its chain and joins its neighbours across the gap. Every input is linked to
// every output, so two inputs and one output give two links, each at mix 1.0. The unit itself
// lives on and can be added elsewhere.
FMOD_RESULT DSP::remove()
{
    KIT_CALL("DSP::remove", "%s", "");
    KitDSP* d = Impl(this);
    std::lock_guard<std::recursive_mutex> guard(d->system->lock);
    std::vector<KitDSP*> ins, outs;
    // The neighbours are noted first, because cutting the links deletes the objects that name
    // them.
    for (KitConnection* c : d->inputs)
        ins.push_back(c->input);
    for (KitConnection* c : d->outputs)
        outs.push_back(c->output);
    while (!d->inputs.empty())
        Disconnect(d->inputs.front());
    while (!d->outputs.empty())
        Disconnect(d->outputs.front());
    for (KitDSP* out : outs)
        for (KitDSP* in : ins)
            Connect(in, out);
    return FMOD_OK;
}

FMOD_RESULT DSP::getNumInputs(int* numinputs)
{
    KIT_CALL("DSP::getNumInputs", "%s", "");
    if (numinputs == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->system->lock);
    *numinputs = int(Impl(this)->inputs.size());
    return FMOD_OK;
}

FMOD_RESULT DSP::getNumOutputs(int* numoutputs)
{
    if (numoutputs == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->system->lock);
    *numoutputs = int(Impl(this)->outputs.size());
    return FMOD_OK;
}

// Indexes follow the order in which links were made, and they shift when one is cut. The
// connection stays owned by the graph and is valid until either unit is disconnected there.
FMOD_RESULT DSP::getInput(int index, DSP** input, DSPConnection** inputconnection)
{
    KIT_CALL("DSP::getInput", "%d", index);
    KitDSP* d = Impl(this);
    std::lock_guard<std::recursive_mutex> guard(d->system->lock);
    if (index < 0 || index >= int(d->inputs.size()))
        return FMOD_ERR_INVALID_PARAM;
    if (input != nullptr)
        *input = d->inputs[size_t(index)]->input;
    if (inputconnection != nullptr)
        *inputconnection = d->inputs[size_t(index)];
    return FMOD_OK;
}

FMOD_RESULT DSP::getOutput(int index, DSP** output, DSPConnection** outputconnection)
{
    KIT_CALL("DSP::getOutput", "%d", index);
    KitDSP* d = Impl(this);
    std::lock_guard<std::recursive_mutex> guard(d->system->lock);
    if (index < 0 || index >= int(d->outputs.size()))
        return FMOD_ERR_INVALID_PARAM;
    if (output != nullptr)
        *output = d->outputs[size_t(index)]->output;
    if (outputconnection != nullptr)
        *outputconnection = d->outputs[size_t(index)];
    return FMOD_OK;
}

FMOD_RESULT DSP::setActive(bool active)
{
    KIT_CALL("DSP::setActive", "%d", int(active));
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->system->lock);
    Impl(this)->active = active;
    return FMOD_OK;
}

FMOD_RESULT DSP::getActive(bool* active)
{
    if (active == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->system->lock);
    *active = Impl(this)->active;
    return FMOD_OK;
}

FMOD_RESULT DSP::setBypass(bool bypass)
{
    KIT_CALL("DSP::setBypass", "%d", int(bypass));
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->system->lock);
    Impl(this)->bypass = bypass;
    return FMOD_OK;
}

FMOD_RESULT DSP::getBypass(bool* bypass)
{
    KIT_CALL("DSP::getBypass", "%s", "");
    if (bypass == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->system->lock);
    *bypass = Impl(this)->bypass;
    return FMOD_OK;
}

// Like the parameter callbacks, this one runs with the system's lock held, so a slow callback
// holds up the mixer.
FMOD_RESULT DSP::reset()
{
    KIT_CALL("DSP::reset", "%s", "");
    KitDSP* d = Impl(this);
    std::lock_guard<std::recursive_mutex> guard(d->system->lock);
    return d->description.reset != nullptr ? d->description.reset(&d->state) : FMOD_OK;
}

// The valid indexes come from the numparameters the creator gave. The value must be finite, but
// its range is left to the callback.
FMOD_RESULT DSP::setParameter(int index, float value)
{
    KIT_CALL("DSP::setParameter", "%d, %g", index, double(value));
    KitDSP* d = Impl(this);
    if (index < 0 || index >= d->description.numparameters)
        return FMOD_ERR_INVALID_PARAM;
    if (!CheckFloat(value))
        return FMOD_ERR_INVALID_FLOAT;
    std::lock_guard<std::recursive_mutex> guard(d->system->lock);
    return d->description.setparameter != nullptr ? d->description.setparameter(&d->state, index, value)
                                                  : FMOD_OK;
}

FMOD_RESULT DSP::getParameter(int index, float* value, char* valuestr, int)
{
    KitDSP* d = Impl(this);
    if (index < 0 || index >= d->description.numparameters)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(d->system->lock);
    return d->description.getparameter != nullptr
               ? d->description.getparameter(&d->state, index, value, valuestr)
               : FMOD_OK;
}

FMOD_RESULT DSP::getNumParameters(int* numparams)
{
    if (numparams == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *numparams = Impl(this)->description.numparameters;
    return FMOD_OK;
}

// Always copies 32 bytes, so the caller's buffer must hold that many whatever the name's length.
// The size of the configuration window is always 0 by 0.
FMOD_RESULT DSP::getInfo(char* name, unsigned int* version, int* channels, int* configwidth,
                         int* configheight)
{
    KIT_CALL("DSP::getInfo", "%s", "");
    KitDSP* d = Impl(this);
    if (name != nullptr)
        std::memcpy(name, d->description.name, 32);
    if (version != nullptr)
        *version = d->description.version;
    if (channels != nullptr)
        *channels = d->description.channels;
    if (configwidth != nullptr)
        *configwidth = 0;
    if (configheight != nullptr)
        *configheight = 0;
    return FMOD_OK;
}

FMOD_RESULT DSP::setUserData(void* userdata)
{
    KIT_CALL("DSP::setUserData", "%s", userdata != nullptr ? "data" : "NULL");
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->system->lock);
    Impl(this)->userData = userdata;
    return FMOD_OK;
}

FMOD_RESULT DSP::getUserData(void** userdata)
{
    KIT_CALL("DSP::getUserData", "%s", "");
    if (userdata == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->system->lock);
    *userdata = Impl(this)->userData;
    return FMOD_OK;
}

// DSPConnection ----------------------------------------------------------

FMOD_RESULT DSPConnection::getInput(DSP** input)
{
    if (input == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *input = Impl(this)->input;
    return FMOD_OK;
}

FMOD_RESULT DSPConnection::getOutput(DSP** output)
{
    if (output == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *output = Impl(this)->output;
    return FMOD_OK;
}

FMOD_RESULT DSPConnection::setMix(float volume)
{
    KIT_CALL("DSPConnection::setMix", "%g", double(volume));
    if (!CheckFloat(volume))
        return FMOD_ERR_INVALID_FLOAT;
    // A connection has no pointer to its system, so the lock is reached through its input unit.
    // Unlike the volumes, the mix is not held at 0 or above.
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->input->system->lock);
    Impl(this)->mix = volume;
    return FMOD_OK;
}

FMOD_RESULT DSPConnection::getMix(float* volume)
{
    if (volume == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->input->system->lock);
    *volume = Impl(this)->mix;
    return FMOD_OK;
}
} // namespace FMOD
