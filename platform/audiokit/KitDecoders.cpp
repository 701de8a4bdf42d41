// Byte sources and decoders: wave files, Ogg Vorbis, MPEG audio, raw and
// user PCM, and the kit's own sound bank. Every size a header claims is
// checked against the bytes that are there before anything is allocated.

#include <cstdio>
#include <cstring>

#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include "platform/audiokit/AudioKitControl.h"
#include "platform/audiokit/KitInternal.h"

namespace audiokit
{
namespace
{
// HostFile reads through the host's callbacks and shows one window of the host's file, so its
// position 0 is m_Offset in the real file. It owns the open handle and closes it when destroyed.
class HostFile : public KitFile
{
public:
    // The caller must already have checked that offset lies within size and that slice fits after
    // it, as OpenKitFile does, or the subtraction would wrap. With size 1000, offset 200 and slice
    // 0, the window is 800 bytes.
    HostFile(const FileCallbacks& hooks, void* handle, void* user, uint32_t size, uint32_t offset,
             uint32_t slice)
        : m_Hooks(hooks), m_Handle(handle), m_User(user), m_Offset(offset)
    {
        m_Size = slice != 0 ? slice : size - offset;
    }
    // The close hook is called without a null test, because OpenKitFile builds this object only
    // when open, close and read are all set.
    ~HostFile() override { m_Hooks.close(m_Handle, m_User); }
    FMOD_RESULT Read(void* buffer, uint32_t size, uint32_t* got) override
    {
        *got = 0;
        if (m_Position >= m_Size)
            return FMOD_ERR_FILE_EOF;
        uint32_t wanted = std::min(size, m_Size - m_Position);
        unsigned int read = 0;
        FMOD_RESULT result = m_Hooks.read(m_Handle, buffer, wanted, &read, m_User);
        // A host that reports more bytes than were asked for must not push the position past the
        // window or make the caller trust bytes that were not written.
        read = std::min(read, wanted);
        m_Position += read;
        *got = read;
        // End of file from the host is not passed on as it stands; the count decides below. Other
        // errors go straight back, with got already holding what arrived.
        if (result != FMOD_OK && result != FMOD_ERR_FILE_EOF)
            return result;
        // The comparison is with size, not wanted, so a read cut short by the window's end
        // delivers its bytes and reports end of file in the same call. Callers must look at got as
        // well as the result.
        return read < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
    }
    FMOD_RESULT Seek(uint32_t position) override
    {
        // Seeking to exactly m_Size is allowed; the next read then reports end of file.
        if (position > m_Size)
            return FMOD_ERR_FILE_COULDNOTSEEK;
        FMOD_RESULT result = m_Hooks.seek != nullptr ? m_Hooks.seek(m_Handle, m_Offset + position, m_User)
                                                     : FMOD_ERR_FILE_COULDNOTSEEK;
        if (result == FMOD_OK)
            m_Position = position;
        return result;
    }
    // Puts the host's handle at the start of the window, to agree with m_Position being 0 from
    // construction. A host without a seek hook is left where open put it.
    FMOD_RESULT SeekStart()
    {
        return m_Hooks.seek != nullptr ? m_Hooks.seek(m_Handle, m_Offset, m_User) : FMOD_OK;
    }

private:
    FileCallbacks m_Hooks;
    void* m_Handle;
    void* m_User;
    uint32_t m_Offset;
    uint32_t m_Position = 0;
};

// StdioFile is a window on a C stream and owns it. Read does not seek first, so the stream must
// already stand at m_Offset + m_Position; OpenKitFile seeks to offset before handing the stream
// over.
class StdioFile : public KitFile
{
public:
    StdioFile(FILE* file, uint32_t offset, uint32_t size) : m_File(file), m_Offset(offset) { m_Size = size; }
    ~StdioFile() override { std::fclose(m_File); }
    FMOD_RESULT Read(void* buffer, uint32_t size, uint32_t* got) override
    {
        *got = 0;
        if (m_Position >= m_Size)
            return FMOD_ERR_FILE_EOF;
        uint32_t wanted = std::min(size, m_Size - m_Position);
        size_t read = std::fread(buffer, 1, wanted, m_File);
        // A short fread is either the end of the file or a failure, and ferror tells the two
        // apart.
        if (read < wanted && std::ferror(m_File))
            return FMOD_ERR_FILE_BAD;
        m_Position += uint32_t(read);
        *got = uint32_t(read);
        return read < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
    }
    FMOD_RESULT Seek(uint32_t position) override
    {
        if (position > m_Size || std::fseek(m_File, long(m_Offset) + long(position), SEEK_SET) != 0)
            return FMOD_ERR_FILE_COULDNOTSEEK;
        m_Position = position;
        return FMOD_OK;
    }

private:
    FILE* m_File;
    uint32_t m_Offset;
    uint32_t m_Position = 0;
};

// MemoryFile reads the caller's bytes in place. It neither copies nor frees them, so the memory
// must stay valid for as long as this file, or a decoder that owns it, is in use.
class MemoryFile : public KitFile
{
public:
    MemoryFile(const uint8_t* data, uint32_t size) : m_Data(data) { m_Size = size; }
    FMOD_RESULT Read(void* buffer, uint32_t size, uint32_t* got) override
    {
        // The subtraction cannot wrap: Read advances by at most what is left and Seek refuses
        // positions past the end, so m_Position stays at or below m_Size.
        uint32_t n = std::min(size, m_Size - m_Position);
        if (n > 0)
            std::memcpy(buffer, m_Data + m_Position, n);
        m_Position += n;
        *got = n;
        return n < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
    }
    FMOD_RESULT Seek(uint32_t position) override
    {
        if (position > m_Size)
            return FMOD_ERR_FILE_COULDNOTSEEK;
        m_Position = position;
        return FMOD_OK;
    }

private:
    const uint8_t* m_Data;
    uint32_t m_Position = 0;
};

// Reads exactly size bytes at position, or fails with FILE_BAD.
FMOD_RESULT ReadAt(KitFile& file, uint32_t position, void* buffer, uint32_t size)
{
    if (file.Seek(position) != FMOD_OK)
        return FMOD_ERR_FILE_BAD;
    uint32_t got = 0;
    // The result is ignored on purpose, since a file may report end of file along with bytes. The
    // count alone shows whether the whole range arrived.
    file.Read(buffer, size, &got);
    return got == size ? FMOD_OK : FMOD_ERR_FILE_BAD;
}

// Builds the value byte by byte, low byte first, so neither the machine's byte order nor the
// alignment of p matters. The bytes 10 27 00 00 in hex give 0x2710, which is 10000.
uint32_t U32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}
uint64_t U64(const uint8_t* p)
{
    return uint64_t(U32(p)) | uint64_t(U32(p + 4)) << 32;
}

// Raw interleaved PCM from a byte range of a file.
class RawDecoder : public Decoder
{
public:
    // Channels and format must be set before the first Read or SeekFrame, because both work out
    // the frame size from them and Read divides by it.
    RawDecoder(std::unique_ptr<KitFile> file, uint32_t offset, uint32_t size)
        : m_File(std::move(file)), m_Offset(offset), m_Bytes(size)
    {
    }
    FMOD_RESULT Read(void* buffer, uint32_t frames, uint32_t* got) override
    {
        *got = 0;
        uint32_t frameBytes = uint32_t(channels * BytesPerSample(format));
        // Division rounds down, so a trailing part of a frame is not delivered: 10 bytes left at 4
        // bytes a frame are 2 frames.
        uint32_t left = (m_Bytes - m_Position) / frameBytes;
        uint32_t n = std::min(frames, left);
        if (n == 0)
            return FMOD_ERR_FILE_EOF;
        // ReadAt seeks every time, so the decoder relies on its own m_Position and not on where
        // the file was left.
        if (ReadAt(*m_File, m_Offset + m_Position, buffer, n * frameBytes) != FMOD_OK)
            return FMOD_ERR_FILE_BAD;
        // Unsigned 8-bit samples rest at 128, while ReadSampleFloat takes PCM8 as signed. Flipping
        // the top bit converts them: 0x80 becomes 0, 0x00 becomes -128 and 0xFF becomes 127.
        if (format == FMOD_SOUND_FORMAT_PCM8 && m_Unsigned8)
            for (uint32_t i = 0; i < n * frameBytes; ++i)
                static_cast<uint8_t*>(buffer)[i] ^= 0x80;
        m_Position += n * frameBytes;
        *got = n;
        return n < frames ? FMOD_ERR_FILE_EOF : FMOD_OK;
    }
    FMOD_RESULT SeekFrame(uint32_t frame) override
    {
        // Multiplied in 64 bits so that a large frame number fails the range test instead of
        // wrapping round to a valid offset.
        uint64_t byte = uint64_t(frame) * uint32_t(channels * BytesPerSample(format));
        if (byte > m_Bytes)
            return FMOD_ERR_INVALID_POSITION;
        m_Position = uint32_t(byte);
        return FMOD_OK;
    }
    // Set for wave files, whose 8-bit samples are unsigned. Decoders from MakeRawDecoder leave it
    // false, so their 8-bit data passes through as signed.
    bool m_Unsigned8 = false;

private:
    std::unique_ptr<KitFile> m_File;
    uint32_t m_Offset, m_Bytes, m_Position = 0;
};

// PCM handed over by the host's read callback.
class UserDecoder : public Decoder
{
public:
    explicit UserDecoder(KitSound* sound, FMOD_SOUND_PCMREADCALLBACK read, FMOD_SOUND_PCMSETPOSCALLBACK seek)
        : m_Sound(sound), m_ReadCallback(read), m_SeekCallback(seek)
    {
    }
    FMOD_RESULT Read(void* buffer, uint32_t frames, uint32_t* got) override
    {
        uint32_t frameBytes = uint32_t(channels * BytesPerSample(format));
        uint32_t n = frames;
        // A length of 0xFFFFFFFF means endless, and then each request is granted in full.
        // Otherwise the inner min covers a position past the end, which SeekFrame accepts: with
        // length 100 and position 150 it gives 0 frames left, not a huge wrapped number.
        if (lengthFrames != 0xFFFFFFFFu)
            n = std::min(frames, lengthFrames - std::min(lengthFrames, m_Position));
        *got = n;
        if (n == 0)
            return FMOD_ERR_FILE_EOF;
        // Cleared first, so whatever the callback leaves unwritten, or the whole block when there
        // is no callback, plays as silence.
        std::memset(buffer, 0, size_t(n) * frameBytes);
        if (m_ReadCallback != nullptr)
            m_ReadCallback(m_Sound, buffer, n * frameBytes);
        m_Position += n;
        return n < frames ? FMOD_ERR_FILE_EOF : FMOD_OK;
    }
    FMOD_RESULT SeekFrame(uint32_t frame) override
    {
        // The position is not checked against the length here; Read copes with one that lies
        // beyond it.
        m_Position = frame;
        if (m_SeekCallback != nullptr)
            return m_SeekCallback(m_Sound, 0, frame, FMOD_TIMEUNIT_PCM);
        return FMOD_OK;
    }

private:
    KitSound* m_Sound;
    FMOD_SOUND_PCMREADCALLBACK m_ReadCallback;
    FMOD_SOUND_PCMSETPOSCALLBACK m_SeekCallback;
    uint32_t m_Position = 0;
};

// Gives vorbisfile the fread contract over a KitFile: the return value counts items, not bytes. A
// zero item size is refused first because it is the divisor at the end, and a request over 32 bits
// because KitFile cannot take it.
size_t VorbisRead(void* ptr, size_t size, size_t count, void* source)
{
    uint32_t got = 0;
    uint64_t wanted = uint64_t(size) * count;
    if (size == 0 || wanted > 0xFFFFFFFFu)
        return 0;
    static_cast<KitFile*>(source)->Read(ptr, uint32_t(wanted), &got);
    return got / size;
}
// Declared ahead of the class because VorbisDecoder::Open names it, while its body needs the
// complete class.
size_t VorbisReadTracked(void* ptr, size_t size, size_t count, void* self);

// The decoder libraries seek the way the C library does; both ask through
// here, so a seek past either end of the file is refused alike. Returns the
// new position, or -1.
int64_t SeekDecoderFile(KitFile& file, int64_t& position, int64_t offset, int whence)
{
    // Any whence other than SEEK_SET or SEEK_CUR counts from the end. In a 1000-byte file, an
    // offset of -100 from the end gives 900.
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? position : int64_t(file.Size());
    int64_t target = base + offset;
    // The end itself is a valid target, which lets a library seek there to learn the file's
    // length. Position changes only after the file has accepted the seek, so the two stay in step.
    if (target < 0 || target > int64_t(file.Size()) || file.Seek(uint32_t(target)) != FMOD_OK)
        return -1;
    position = target;
    return target;
}

// VorbisDecoder passes itself to vorbisfile as the data source. The library calls back through
// VorbisReadTracked, SeekThunk and TellThunk, which work on m_File and keep m_Position up to date.
// Open must succeed before Read or SeekFrame is used.
class VorbisDecoder : public Decoder
{
public:
    explicit VorbisDecoder(std::unique_ptr<KitFile> file) : m_File(std::move(file)) {}
    ~VorbisDecoder() override
    {
        // ov_clear is skipped when opening failed. It runs in the destructor body, while m_File,
        // which the callbacks use, still exists.
        if (m_Open)
            ov_clear(&m_Vorbis);
    }
    FMOD_RESULT Open()
    {
        // The close callback is null because m_File owns the file and closes it itself.
        ov_callbacks callbacks{VorbisReadTracked, SeekThunk, nullptr, TellThunk};
        // OpenDecoder has read the file's head to recognise it; m_Position starts at 0, so the
        // file has to stand there too.
        m_File->Seek(0);
        if (ov_open_callbacks(this, &m_Vorbis, nullptr, 0, callbacks) != 0)
            return FMOD_ERR_FORMAT;
        // Set before the stream's details are checked, so a stream refused below is still cleared
        // by the destructor.
        m_Open = true;
        vorbis_info* vi = ov_info(&m_Vorbis, -1);
        if (vi == nullptr || vi->channels < 1 || vi->channels > 8 || vi->rate < 1000 || vi->rate > 384000)
            return FMOD_ERR_FORMAT;
        type = FMOD_SOUND_TYPE_OGGVORBIS;
        format = FMOD_SOUND_FORMAT_PCM16;
        channels = vi->channels;
        frequency = int(vi->rate);
        ogg_int64_t total = ov_pcm_total(&m_Vorbis, -1);
        // ov_pcm_total is negative when the length cannot be told. That, or a length too big for
        // 32 bits, becomes 0xFFFFFFFF, the mark for an unknown length.
        lengthFrames = total >= 0 && total < 0xFFFFFFFF ? uint32_t(total) : 0xFFFFFFFFu;
        return FMOD_OK;
    }
    FMOD_RESULT Read(void* buffer, uint32_t frames, uint32_t* got) override
    {
        *got = 0;
        char* out = static_cast<char*>(buffer);
        uint32_t frameBytes = uint32_t(channels * 2);
        uint64_t wanted = uint64_t(frames) * frameBytes, done = 0;
        // One ov_read call may return far less than it was asked for, so the loop goes on until
        // the request is met or the stream ends.
        while (done < wanted)
        {
            int section = 0;
            // The request is capped at 1 MiB, as the parameter is an int. The last numbers ask for
            // little-endian, 16-bit, signed samples, matching the PCM16 that Open announced.
            long n = ov_read(&m_Vorbis, out + done, int(std::min<uint64_t>(wanted - done, 1 << 20)), 0, 2, 1,
                             &section);
            if (n == 0)
                break;
            if (n < 0)
            {
                // A hole is a gap in the data that vorbisfile has already stepped over, so
                // decoding can carry on.
                if (n == OV_HOLE)
                    continue;
                return FMOD_ERR_FILE_BAD;
            }
            done += uint64_t(n);
        }
        *got = uint32_t(done / frameBytes);
        return *got < frames ? FMOD_ERR_FILE_EOF : FMOD_OK;
    }
    FMOD_RESULT SeekFrame(uint32_t frame) override
    {
        return ov_pcm_seek(&m_Vorbis, frame) == 0 ? FMOD_OK : FMOD_ERR_FILE_COULDNOTSEEK;
    }

private:
    static int SeekThunk(void* self, ogg_int64_t offset, int whence)
    {
        VorbisDecoder* decoder = static_cast<VorbisDecoder*>(self);
        return SeekDecoderFile(*decoder->m_File, decoder->m_Position, offset, whence) < 0 ? -1 : 0;
    }
    static long TellThunk(void* self) { return long(static_cast<VorbisDecoder*>(self)->m_Position); }

public:
    std::unique_ptr<KitFile> m_File;
    int64_t m_Position = 0;

private:
    OggVorbis_File m_Vorbis{};
    bool m_Open = false;
};

size_t VorbisReadTracked(void* ptr, size_t size, size_t count, void* self)
{
    VorbisDecoder* decoder = static_cast<VorbisDecoder*>(self);
    size_t n = VorbisRead(ptr, size, count, decoder->m_File.get());
    decoder->m_Position += int64_t(n * size);
    return n;
}

// Shared by all MPEG decoders, so mpg123_init runs a single time even when several threads open
// their first decoder together.
std::once_flag g_Mpg123Init;

// MpegDecoder works like the Vorbis one: it hands itself to mpg123 as the reader handle, and the
// thunks read and seek m_File while tracking m_Position.
class MpegDecoder : public Decoder
{
public:
    explicit MpegDecoder(std::unique_ptr<KitFile> file) : m_File(std::move(file)) {}
    ~MpegDecoder() override
    {
        if (m_Handle != nullptr)
        {
            // The handle is closed and deleted before the members go, so m_File outlives any use
            // the library makes of it.
            mpg123_close(m_Handle);
            mpg123_delete(m_Handle);
        }
    }
    FMOD_RESULT Open(bool scan)
    {
        std::call_once(g_Mpg123Init, [] { mpg123_init(); });
        int error = 0;
        m_Handle = mpg123_new(nullptr, &error);
        if (m_Handle == nullptr)
            return FMOD_ERR_MEMORY;
        mpg123_param(m_Handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        // Limits how many bytes mpg123 searches for a frame header, so data that is not MPEG audio
        // fails soon instead of being scanned to its end.
        mpg123_param(m_Handle, MPG123_RESYNC_LIMIT, 2048, 0);
        // Clears mpg123's list of permitted outputs; the loop then allows 16-bit samples alone, in
        // mono or stereo, at the listed rates.
        mpg123_format_none(m_Handle);
        for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
            mpg123_format(m_Handle, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        // The reader functions have to be in place before mpg123_open_handle, which begins to use
        // them.
        mpg123_replace_reader_handle(m_Handle, ReadThunk, SeekThunk, nullptr);
        m_File->Seek(0);
        if (mpg123_open_handle(m_Handle, this) != MPG123_OK)
            return FMOD_ERR_FORMAT;
        long rate = 0;
        int count = 0, encoding = 0;
        if (mpg123_getformat(m_Handle, &rate, &count, &encoding) != MPG123_OK || count < 1 || count > 2)
            return FMOD_ERR_FORMAT;
        // Narrows the permitted output to the format just found. The channels and frequency
        // announced below then hold for the whole stream, even if its later frames differ.
        mpg123_format_none(m_Handle);
        mpg123_format(m_Handle, rate, count, MPG123_ENC_SIGNED_16);
        type = FMOD_SOUND_TYPE_MPEG;
        format = FMOD_SOUND_FORMAT_PCM16;
        channels = count;
        frequency = int(rate);
        // A scan walks the whole stream to get an exact length and costs time on long files.
        // Without it, mpg123_length may be an estimate.
        if (scan)
            mpg123_scan(m_Handle);
        off_t length = mpg123_length(m_Handle);
        lengthFrames = length > 0 && length < 0xFFFFFFFF ? uint32_t(length) : 0xFFFFFFFFu;
        return FMOD_OK;
    }
    FMOD_RESULT Read(void* buffer, uint32_t frames, uint32_t* got) override
    {
        *got = 0;
        size_t wanted = size_t(frames) * channels * 2, done = 0;
        while (done < wanted)
        {
            size_t n = 0;
            int result = mpg123_read(m_Handle, static_cast<unsigned char*>(buffer) + done, wanted - done, &n);
            done += n;
            if (result == MPG123_DONE)
                break;
            // This code announces an output format and is not a failure. Any bytes that came with
            // it have been counted above.
            if (result == MPG123_NEW_FORMAT)
                continue;
            if (result != MPG123_OK)
            {
                // Sound decoded before an error is still handed over as a short read; FILE_BAD is
                // returned only when this call produced nothing.
                if (done == 0)
                    return FMOD_ERR_FILE_BAD;
                break;
            }
        }
        *got = uint32_t(done / (size_t(channels) * 2));
        return *got < frames ? FMOD_ERR_FILE_EOF : FMOD_OK;
    }
    FMOD_RESULT SeekFrame(uint32_t frame) override
    {
        return mpg123_seek(m_Handle, off_t(frame), SEEK_SET) >= 0 ? FMOD_OK : FMOD_ERR_FILE_COULDNOTSEEK;
    }

private:
    static ssize_t ReadThunk(void* self, void* buffer, size_t size)
    {
        MpegDecoder* decoder = static_cast<MpegDecoder*>(self);
        uint32_t got = 0;
        // Capped because size_t may be wider than the 32-bit count KitFile takes. A short read is
        // allowed here, and mpg123 asks again for the rest.
        decoder->m_File->Read(buffer, uint32_t(std::min<size_t>(size, 1u << 30)), &got);
        decoder->m_Position += got;
        return ssize_t(got);
    }
    static off_t SeekThunk(void* self, off_t offset, int whence)
    {
        MpegDecoder* decoder = static_cast<MpegDecoder*>(self);
        return off_t(SeekDecoderFile(*decoder->m_File, decoder->m_Position, offset, whence));
    }
    std::unique_ptr<KitFile> m_File;
    int64_t m_Position = 0;
    mpg123_handle* m_Handle = nullptr;
};

// Relies on the PCM formats being consecutive in the enum, from PCM8 to PCMFLOAT. That shuts out
// NONE and the compressed formats, and takes the raw number so file data can be tested before it
// is used as an enum.
bool ValidFormat(uint32_t format)
{
    return format >= FMOD_SOUND_FORMAT_PCM8 && format <= FMOD_SOUND_FORMAT_PCMFLOAT;
}

// A wave file: the format and data chunks of a RIFF "WAVE" file.
FMOD_RESULT OpenWave(std::unique_ptr<KitFile>& file, std::unique_ptr<Decoder>& decoder)
{
    uint8_t header[12];
    if (ReadAt(*file, 0, header, 12) != FMOD_OK)
        return FMOD_ERR_FORMAT;
    // Added in 64 bits, since a claimed size near 0xFFFFFFFF would wrap. The RIFF size leaves out
    // its own 8 header bytes, so a claim of 36 ends at 44, or at the file's end if that comes
    // first.
    uint32_t riffEnd = std::min<uint64_t>(uint64_t(U32(header + 4)) + 8, file->Size());
    uint32_t position = 12;
    bool haveFormat = false;
    uint16_t tag = 0, channels = 0, bits = 0, blockAlign = 0;
    uint32_t rate = 0;
    while (position + 8 <= riffEnd)
    {
        uint8_t chunk[8];
        if (ReadAt(*file, position, chunk, 8) != FMOD_OK)
            return FMOD_ERR_FILE_BAD;
        uint32_t size = U32(chunk + 4);
        uint32_t body = position + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0)
        {
            uint8_t fmt[40] = {};
            // The basic format fields take 16 bytes. At most 40 are read, however large the chunk
            // says it is, and the buffer is zeroed for shorter ones.
            if (size < 16 || ReadAt(*file, body, fmt, std::min<uint32_t>(size, 40)) != FMOD_OK)
                return FMOD_ERR_FORMAT;
            tag = U16(fmt);
            channels = U16(fmt + 2);
            rate = U32(fmt + 4);
            blockAlign = U16(fmt + 12);
            bits = U16(fmt + 14);
            if (tag == 0xFFFE && size >= 40)
                tag = U16(fmt + 24); // the sub-format's first two bytes name the coding
            haveFormat = true;
        }
        else if (std::memcmp(chunk, "data", 4) == 0)
        {
            // The format must come before the data, as the samples cannot be interpreted without
            // it.
            if (!haveFormat)
                return FMOD_ERR_FORMAT;
            FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_NONE;
            if (tag == 1 && bits == 8)
                format = FMOD_SOUND_FORMAT_PCM8;
            else if (tag == 1 && bits == 16)
                format = FMOD_SOUND_FORMAT_PCM16;
            else if (tag == 1 && bits == 24)
                format = FMOD_SOUND_FORMAT_PCM24;
            else if (tag == 1 && bits == 32)
                format = FMOD_SOUND_FORMAT_PCM32;
            else if (tag == 3 && bits == 32)
                format = FMOD_SOUND_FORMAT_PCMFLOAT;
            // Requiring blockAlign to equal the computed frame size also keeps it above zero,
            // which the divisions below depend on.
            if (format == FMOD_SOUND_FORMAT_NONE || channels < 1 || channels > 8 || rate < 1000 ||
                rate > 384000 || blockAlign != channels * BytesPerSample(format))
                return FMOD_ERR_FORMAT;
            // A data chunk that claims more than the file holds is a truncated file.
            if (uint64_t(body) + size > file->Size())
                return FMOD_ERR_FILE_BAD;
            // The file is moved only once every check has passed, so after an error the caller
            // still holds it. A partial last frame is cut off: at 4 bytes a frame, 1002 bytes
            // become 1000, or 250 frames.
            auto raw = std::make_unique<RawDecoder>(std::move(file), body, size - size % blockAlign);
            raw->type = FMOD_SOUND_TYPE_WAV;
            raw->format = format;
            raw->channels = channels;
            raw->frequency = int(rate);
            raw->lengthFrames = size / blockAlign;
            raw->m_Unsigned8 = format == FMOD_SOUND_FORMAT_PCM8;
            decoder = std::move(raw);
            return FMOD_OK;
        }
        // RIFF chunks are padded to an even length and the pad byte is not part of size, so a
        // 5-byte chunk takes up 6.
        uint64_t nextChunk = uint64_t(body) + size + (size & 1);
        if (nextChunk > 0xFFFFFFFFu)
            return FMOD_ERR_FILE_BAD;
        position = uint32_t(nextChunk);
    }
    // Reaching the end with a format but no data means a damaged file; with neither, it is not a
    // wave this code can use.
    return haveFormat ? FMOD_ERR_FILE_BAD : FMOD_ERR_FORMAT;
}

// Four 32-bit words: the mark, the version, the record count and one that the writer sets to 0 and
// the reader ignores.
constexpr uint32_t kBankHeaderBytes = 16;
// Format, channels, frequency and frame count take 4 bytes each, then offset and size 8 each: 16 +
// 16 = 32.
constexpr uint32_t kBankRecordBytes = 32;

// Reads and checks the bank's table without taking the file, since the samples are read later
// through each record's offset and size. The records are valid only when the result is FMOD_OK; a
// bad record stops the loop with the earlier ones still in the vector.
FMOD_RESULT OpenBank(KitFile& file, std::vector<BankRecord>& records)
{
    uint8_t header[kBankHeaderBytes];
    if (ReadAt(file, 0, header, kBankHeaderBytes) != FMOD_OK || std::memcmp(header, "TVSB", 4) != 0)
        return FMOD_ERR_FORMAT;
    if (U32(header + 4) != 1)
        return FMOD_ERR_VERSION;
    uint32_t count = U32(header + 8);
    // The subtraction is sound because the 16 header bytes have just been read. The product needs
    // 64 bits: a count of 0x08000000 times 32 is 2^32, which would wrap to 0 and pass. This test
    // comes before the table is allocated.
    if (uint64_t(count) * kBankRecordBytes > file.Size() - kBankHeaderBytes)
        return FMOD_ERR_FILE_BAD;
    std::vector<uint8_t> table(size_t(count) * kBankRecordBytes);
    if (count > 0 && ReadAt(file, kBankHeaderBytes, table.data(), uint32_t(table.size())) != FMOD_OK)
        return FMOD_ERR_FILE_BAD;
    records.clear();
    records.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint8_t* r = table.data() + size_t(i) * kBankRecordBytes;
        BankRecord record{FMOD_SOUND_FORMAT(U32(r)), int(U32(r + 4)), int(U32(r + 8)), U32(r + 12), 0, 0};
        uint64_t offset = U64(r + 16), size = U64(r + 24);
        // The ranges are tested on the unsigned words, so a value too large for int is refused
        // here and not seen as a negative number.
        if (!ValidFormat(U32(r)) || U32(r + 4) < 1 || U32(r + 4) > 8 || U32(r + 8) < 1000 ||
            U32(r + 8) > 384000)
            return FMOD_ERR_FORMAT;
        // The size must match the frame count exactly. For example, 100 stereo frames of 16 bits
        // must be 400 bytes.
        if (uint64_t(record.frames) * record.channels * BytesPerSample(record.format) != size)
            return FMOD_ERR_FORMAT;
        // Written as a subtraction because offset + size could overflow 64 bits. Passing it also
        // proves that both fit the 32-bit fields below.
        if (offset > file.Size() || size > file.Size() - offset)
            return FMOD_ERR_FILE_BAD;
        record.offset = uint32_t(offset);
        record.size = uint32_t(size);
        records.push_back(record);
    }
    return FMOD_OK;
}

// Each test checks the length before it looks at the bytes, as head may hold fewer than its full
// 64; the last mark sits at bytes 44 to 47.
bool LooksLikeTracker(const uint8_t* head, uint32_t size)
{
    if (size >= 17 && std::memcmp(head, "Extended Module:", 16) == 0)
        return true;
    if (size >= 4 && std::memcmp(head, "IMPM", 4) == 0)
        return true;
    if (size >= 48 && std::memcmp(head + 44, "SCRM", 4) == 0)
        return true;
    return false;
}
} // namespace

// Takes ownership of the file. The caller must pass a valid format and at least one channel,
// because the length is found by dividing by the frame size. The type is left for the caller to
// set.
std::unique_ptr<Decoder> MakeRawDecoder(std::unique_ptr<KitFile> file, uint32_t offset, uint32_t size,
                                        FMOD_SOUND_FORMAT format, int channels, int frequency)
{
    auto raw = std::make_unique<RawDecoder>(std::move(file), offset, size);
    raw->format = format;
    raw->channels = channels;
    raw->frequency = frequency;
    raw->lengthFrames = size / uint32_t(channels * BytesPerSample(format));
    return raw;
}

FMOD_RESULT OpenKitFile(const char* nameOrData, FMOD_MODE mode, const FMOD_CREATESOUNDEXINFO* info,
                        const FileCallbacks& systemCallbacks, std::unique_ptr<KitFile>& file)
{
    uint32_t offset = info != nullptr ? info->fileoffset : 0;
    // The same field has two uses: for a file it limits the window, with 0 meaning up to the end,
    // and for memory it is the size of the data and must not be 0.
    uint32_t slice = info != nullptr ? info->length : 0;
    if (mode & FMOD_OPENMEMORY)
    {
        if (nameOrData == nullptr || info == nullptr || info->length == 0)
            return FMOD_ERR_INVALID_PARAM;
        file = std::make_unique<MemoryFile>(reinterpret_cast<const uint8_t*>(nameOrData), info->length);
        return FMOD_OK;
    }
    if (nameOrData == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    FileCallbacks hooks = systemCallbacks;
    // The sound's own callbacks replace the system's as a set, and only if open, close and read
    // are all given. A missing seek is accepted.
    if (info != nullptr && info->useropen != nullptr && info->userclose != nullptr &&
        info->userread != nullptr)
        hooks = FileCallbacks{info->useropen, info->userclose, info->userread, info->userseek};
    if (hooks.open != nullptr && hooks.close != nullptr && hooks.read != nullptr)
    {
        unsigned int size = 0;
        void* handle = nullptr;
        void* user = nullptr;
        FMOD_RESULT result = hooks.open(nameOrData, 0, &size, &handle, &user);
        if (result != FMOD_OK)
            return result;
        // Offset is tested first so that size - offset cannot wrap.
        if (offset > size || (slice != 0 && slice > size - offset))
        {
            // No HostFile owns the handle yet, so it is closed by hand here. Below, leaving the
            // function destroys host, which closes it.
            hooks.close(handle, user);
            return FMOD_ERR_FILE_BAD;
        }
        auto host = std::make_unique<HostFile>(hooks, handle, user, size, offset, slice);
        if (host->SeekStart() != FMOD_OK)
            return FMOD_ERR_FILE_COULDNOTSEEK;
        file = std::move(host);
        return FMOD_OK;
    }
    FILE* stdio = std::fopen(nameOrData, "rb");
    if (stdio == nullptr)
        return FMOD_ERR_FILE_NOTFOUND;
    std::fseek(stdio, 0, SEEK_END);
    long size = std::ftell(stdio);
    // KitFile keeps sizes and positions in 32 bits, so a larger file is refused rather than cut
    // down.
    if (size < 0 || uint64_t(size) > 0xFFFFFFFFu || offset > uint64_t(size) ||
        (slice != 0 && slice > uint64_t(size) - offset))
    {
        std::fclose(stdio);
        return FMOD_ERR_FILE_BAD;
    }
    std::fseek(stdio, long(offset), SEEK_SET);
    file = std::make_unique<StdioFile>(stdio, offset, slice != 0 ? slice : uint32_t(size) - offset);
    return FMOD_OK;
}

// Chooses a decoder from the mode, the first bytes and the hint. A bank fills bank and leaves
// decoder alone. Vorbis and MPEG take the file before they are opened, so after a failure there
// the caller's file pointer is empty and the source must be opened again.
FMOD_RESULT OpenDecoder(std::unique_ptr<KitFile>& file, FMOD_MODE mode, const FMOD_CREATESOUNDEXINFO* info,
                        KitSound* sound, std::unique_ptr<Decoder>& decoder, std::vector<BankRecord>& bank)
{
    // Sound from the host's callback needs no file, so file is not touched on this path.
    if (mode & FMOD_OPENUSER)
    {
        if (info == nullptr || info->numchannels < 1 || info->numchannels > 8 || info->defaultfrequency < 1 ||
            !ValidFormat(info->format))
            return FMOD_ERR_INVALID_PARAM;
        auto user = std::make_unique<UserDecoder>(sound, info->pcmreadcallback, info->pcmsetposcallback);
        user->type = FMOD_SOUND_TYPE_USER;
        user->format = info->format;
        user->channels = info->numchannels;
        user->frequency = info->defaultfrequency;
        uint32_t frameBytes = uint32_t(info->numchannels * BytesPerSample(info->format));
        // The length is given in bytes: 176400 bytes of 16-bit stereo are 44100 frames. The
        // endless mark is kept as it is instead of being divided.
        user->lengthFrames = info->length == 0xFFFFFFFFu ? 0xFFFFFFFFu : info->length / frameBytes;
        decoder = std::move(user);
        return FMOD_OK;
    }
    if (mode & FMOD_OPENRAW)
    {
        if (info == nullptr || info->numchannels < 1 || info->numchannels > 8 || info->defaultfrequency < 1 ||
            !ValidFormat(info->format))
            return FMOD_ERR_INVALID_PARAM;
        // Read before the call, because file is moved from in the same argument list and must not
        // be used after that.
        uint32_t size = file->Size();
        decoder =
            MakeRawDecoder(std::move(file), 0, size, info->format, info->numchannels, info->defaultfrequency);
        decoder->type = FMOD_SOUND_TYPE_RAW;
        return FMOD_OK;
    }
    uint8_t head[64] = {};
    uint32_t got = 0;
    file->Seek(0);
    // A source shorter than 64 bytes reports end of file here, which is no error; got guards each
    // of the comparisons below.
    file->Read(head, sizeof(head), &got);
    file->Seek(0);
    FMOD_SOUND_TYPE hint = info != nullptr ? info->suggestedsoundtype : FMOD_SOUND_TYPE_UNKNOWN;
    bool isBank = got >= 4 && std::memcmp(head, "TVSB", 4) == 0;
    // A hint is a promise about the data: a wrong one is a format error, and
    // the caller may try again without it.
    if (hint == FMOD_SOUND_TYPE_FSB && !isBank)
        return FMOD_ERR_FORMAT;
    if (isBank)
        return OpenBank(*file, bank);
    if (got >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0)
        return OpenWave(file, decoder);
    if (got >= 4 && std::memcmp(head, "OggS", 4) == 0)
    {
        auto vorbis = std::make_unique<VorbisDecoder>(std::move(file));
        FMOD_RESULT result = vorbis->Open();
        if (result != FMOD_OK)
            return result;
        decoder = std::move(vorbis);
        return FMOD_OK;
    }
    if (LooksLikeTracker(head, got) || hint == FMOD_SOUND_TYPE_MOD || hint == FMOD_SOUND_TYPE_S3M ||
        hint == FMOD_SOUND_TYPE_XM || hint == FMOD_SOUND_TYPE_IT)
        return FMOD_ERR_FORMAT; // tracker music is not played by this kit
    bool id3 = got >= 3 && std::memcmp(head, "ID3", 3) == 0;
    // An MPEG frame starts with 11 set bits: a 0xFF byte, then the top three bits of the next.
    // 0xFB passes, since 0xFB & 0xE0 is 0xE0.
    bool sync = got >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0;
    // With the MPEG hint the decoder is tried even when neither mark is at the start.
    if (id3 || sync || hint == FMOD_SOUND_TYPE_MPEG)
    {
        auto mpeg = std::make_unique<MpegDecoder>(std::move(file));
        FMOD_RESULT result = mpeg->Open((mode & (FMOD_MPEGSEARCH | FMOD_ACCURATETIME)) != 0);
        if (result != FMOD_OK)
            return result;
        decoder = std::move(mpeg);
        return FMOD_OK;
    }
    return FMOD_ERR_FORMAT;
}

// Index counts single samples, not frames, so the caller works in the channels. Integer formats
// are scaled by their negative limit: 16-bit -32768 gives -1.0 and 32767 just under 1.0.
float ReadSampleFloat(const uint8_t* data, FMOD_SOUND_FORMAT format, size_t index)
{
    switch (format)
    {
    case FMOD_SOUND_FORMAT_PCM8:
        return float(int8_t(data[index])) * (1.0f / 128.0f);
    case FMOD_SOUND_FORMAT_PCM16:
    {
        int16_t v;
        // Copied with memcpy because sample data in a byte buffer need not be aligned for its
        // type.
        std::memcpy(&v, data + index * 2, 2);
        return float(v) * (1.0f / 32768.0f);
    }
    case FMOD_SOUND_FORMAT_PCM24:
    {
        const uint8_t* p = data + index * 3;
        // The three bytes go into the top of the word so that the shift back down brings the sign
        // with it. FF FF FF becomes 0xFFFFFF00, which is -256, and shifted right by 8 gives -1.
        int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
        return float(v) * (1.0f / 8388608.0f);
    }
    case FMOD_SOUND_FORMAT_PCM32:
    {
        int32_t v;
        std::memcpy(&v, data + index * 4, 4);
        return float(double(v) * (1.0 / 2147483648.0));
    }
    case FMOD_SOUND_FORMAT_PCMFLOAT:
    {
        float v;
        std::memcpy(&v, data + index * 4, 4);
        return v;
    }
    default:
        return 0.0f;
    }
}

// Writes the layout OpenBank reads: header, all records, then all sample data. An entry's data
// must be a whole number of frames, or OpenBank refuses the bank because size and frame count
// disagree.
std::vector<uint8_t> WriteSoundBank(const std::vector<BankEntry>& entries)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(kBankHeaderBytes + kBankRecordBytes * entries.size());
    // Writes the low byte first, as U32 expects, whatever the machine's own byte order.
    auto put32 = [&](uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
    };
    auto put64 = [&](uint64_t v)
    {
        put32(uint32_t(v));
        put32(uint32_t(v >> 32));
    };
    for (char c : {'T', 'V', 'S', 'B'})
        bytes.push_back(uint8_t(c));
    put32(1);
    put32(uint32_t(entries.size()));
    put32(0);
    // The samples begin right after the table. With two entries the first offset is 16 + 64 = 80,
    // and each later one adds the sizes before it.
    uint64_t offset = kBankHeaderBytes + kBankRecordBytes * entries.size();
    for (const BankEntry& entry : entries)
    {
        uint32_t frameBytes = uint32_t(entry.channels * BytesPerSample(entry.format));
        put32(uint32_t(entry.format));
        put32(uint32_t(entry.channels));
        put32(uint32_t(entry.frequency));
        // A frame size of 0 writes 0 frames instead of dividing by zero.
        put32(frameBytes != 0 ? uint32_t(entry.data.size() / frameBytes) : 0);
        put64(offset);
        put64(entry.data.size());
        offset += entry.data.size();
    }
    // The data must follow in the same order as the records, with nothing between, because the
    // offsets were added up that way.
    for (const BankEntry& entry : entries)
        bytes.insert(bytes.end(), entry.data.begin(), entry.data.end());
    return bytes;
}
} // namespace audiokit
