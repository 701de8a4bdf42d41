/*
 * Callers reach the mixer through opaque handles, and each method answers a result code while its
 * real outputs go through pointers. A host installs memory hooks first if it wants them, then
 * makes a System, configures and initialises it, creates a Sound or DSP, and plays it to get a
 * Channel. Channels feed ChannelGroups, which form a tree under the master group, and
 * DSPConnections are the weighted edges of the graph below them. System::update has to be called
 * regularly, since pending callbacks wait for it.
 */
#pragma once

// The audio kit: a software mixer with channels, channel groups, a DSP graph
// and a 64-bit DSP clock, over OpenAL Soft for playback and libvorbis and
// libmpg123 for decoding. Standard and C types only; it knows nothing of the
// engine. Its calls answer FMOD_RESULT codes; FMOD_ErrorString gives the text.
//
// Threads: the calls may come from any thread (one recursive lock guards the
// kit's state), but the channel callbacks, the system callback and the 3-D
// rolloff callback are delivered only inside System::update, on the caller's
// thread. The mixer thread runs the DSP read callbacks; the stream thread
// refills streams; the loader thread opens FMOD_NONBLOCKING sounds. With the
// manual output no mixer or stream thread runs: audiokit::RenderManual mixes on
// the caller's thread, so its output is exact and repeatable.

#include <cstddef>
#include <cstdint>

// Plain integers rather than enum types, so flags combine with | without a cast. The price is that
// a variable can hold a value with no name below, which is why FMOD_ErrorString checks its range
// on both sides.
typedef int FMOD_RESULT;
typedef unsigned int FMOD_MODE;
typedef unsigned int FMOD_TIMEUNIT;
typedef unsigned int FMOD_CAPS;
typedef unsigned int FMOD_INITFLAGS;
typedef unsigned int FMOD_MEMORY_TYPE;
typedef int FMOD_CHANNELINDEX;

// Result codes. The positions of the named codes are fixed; FMOD_ErrorString
// knows 96 texts (0 to 95) and answers "Unknown error." past them.
enum : FMOD_RESULT
{
    // Zero is also what EnterCallSlow answers when a call has no fault to deliver, so success and
    // "carry on" are the same value.
    FMOD_OK = 0,
    FMOD_ERR_ALREADYLOCKED = 1,
    FMOD_ERR_BADCOMMAND = 2,
    // The gaps in the numbering are codes without a name here that still have a text. Code 10
    // picks the eleventh entry of kResultTexts, "No free channel: every channel is playing.", so
    // renumbering a name changes the text a user sees.
    FMOD_ERR_CHANNEL_ALLOC = 10,
    FMOD_ERR_CHANNEL_STOLEN = 11,
    FMOD_ERR_DSP_CONNECTION = 13,
    FMOD_ERR_DSP_FORMAT = 14,
    FMOD_ERR_DSP_NOTFOUND = 15,
    FMOD_ERR_FILE_BAD = 19,
    FMOD_ERR_FILE_COULDNOTSEEK = 20,
    FMOD_ERR_FILE_EOF = 22,
    FMOD_ERR_FILE_NOTFOUND = 23,
    FMOD_ERR_FORMAT = 25,
    FMOD_ERR_INITIALIZATION = 32,
    FMOD_ERR_INITIALIZED = 33,
    FMOD_ERR_INTERNAL = 34,
    FMOD_ERR_INVALID_FLOAT = 35,
    FMOD_ERR_INVALID_HANDLE = 36,
    FMOD_ERR_INVALID_PARAM = 37,
    FMOD_ERR_INVALID_POSITION = 38,
    FMOD_ERR_INVALID_SPEAKER = 39,
    FMOD_ERR_MEMORY = 43,
    FMOD_ERR_NEEDS3D = 46,
    FMOD_ERR_NOTREADY = 54,
    FMOD_ERR_OUTPUT_CREATEBUFFER = 56,
    FMOD_ERR_OUTPUT_DRIVERCALL = 57,
    FMOD_ERR_OUTPUT_FORMAT = 59,
    FMOD_ERR_OUTPUT_INIT = 60,
    FMOD_ERR_SUBSOUNDS = 72,
    FMOD_ERR_UNINITIALIZED = 78,
    FMOD_ERR_UNSUPPORTED = 79,
    FMOD_ERR_VERSION = 82,
    // Not a result but one past the last code: it sizes kResultTexts and bounds FMOD_ErrorString.
    // A new code at the end needs this count raised, a text appended and the table's static_assert
    // adjusted together.
    FMOD_ERR_RESULT_COUNT = 96,
};

// Mode bits of sounds and channels.
enum : FMOD_MODE
{
    // No bit is set, so it cannot be tested with &; compare with == instead.
    FMOD_DEFAULT = 0,
    // Each mode below is a single bit, so choices of different kinds are joined with |. A looping
    // 3-D sound is 0x2 | 0x10 = 0x12.
    FMOD_LOOP_OFF = 0x1,
    FMOD_LOOP_NORMAL = 0x2,
    FMOD_LOOP_BIDI = 0x4,
    FMOD_2D = 0x8,
    FMOD_3D = 0x10,
    FMOD_HARDWARE = 0x20,
    FMOD_SOFTWARE = 0x40,
    FMOD_CREATESTREAM = 0x80,
    FMOD_CREATESAMPLE = 0x100,
    FMOD_CREATECOMPRESSEDSAMPLE = 0x200,
    // Sounds opened with this bit or FMOD_OPENMEMORY have no file to give their size, so the
    // length field of FMOD_CREATESOUNDEXINFO carries it.
    FMOD_OPENUSER = 0x400,
    FMOD_OPENMEMORY = 0x800,
    // Raw data has no header to read, so the channel count, frequency and sample format come from
    // FMOD_CREATESOUNDEXINFO.
    FMOD_OPENRAW = 0x1000,
    FMOD_ACCURATETIME = 0x4000,
    FMOD_MPEGSEARCH = 0x8000,
    // The open goes on after the creating call has returned, so the Sound handle exists before its
    // data is usable. Sound::getOpenState or the nonblockcallback tells when the open has finished
    // and whether it failed.
    FMOD_NONBLOCKING = 0x10000,
    FMOD_IGNORETAGS = 0x2000000,
};

// Units for the same length or position. One second of 48000 Hz stereo PCM16 is 1000 ms, 48000 PCM
// frames or 48000 x 2 x 2 = 192000 PCM bytes; raw bytes count the data as stored, which differs
// once it is compressed.
enum : FMOD_TIMEUNIT
{
    FMOD_TIMEUNIT_MS = 0x1,
    FMOD_TIMEUNIT_PCM = 0x2,
    FMOD_TIMEUNIT_PCMBYTES = 0x4,
    FMOD_TIMEUNIT_RAWBYTES = 0x8,
};

// The only flag has the value zero, so System::init has no named option to switch on yet.
enum : FMOD_INITFLAGS
{
    FMOD_INIT_NORMAL = 0,
};

// Memory types handed to the memory hooks (low 16 bits).
enum : FMOD_MEMORY_TYPE
{
    // Has no bit of its own, so KitAlloc and KitFree treat it as matching every bit: any nonzero
    // type mask routes normal memory to the hooks.
    FMOD_MEMORY_NORMAL = 0,
    // The types from here to FMOD_MEMORY_DSP_BUFFER are single bits, so a mask can choose several:
    // 1 | 4 = 5 hooks stream file buffers and sample data.
    FMOD_MEMORY_STREAM_FILE = 1,
    FMOD_MEMORY_STREAM_DECODE = 2,
    FMOD_MEMORY_SAMPLEDATA = 4,
    FMOD_MEMORY_DSP_BUFFER = 8,
    FMOD_MEMORY_ALL = 0xFFFFFFFF,
};

// Both values are negative so that they cannot be mistaken for a channel index, which counts from
// 0.
enum : FMOD_CHANNELINDEX
{
    FMOD_CHANNEL_FREE = -1,
    FMOD_CHANNEL_REUSE = -2,
};

// BytesPerSample turns the PCM formats into 1 to 4 bytes and answers 0 for the others. PCM32 and
// PCMFLOAT are both 4 bytes wide, so the width alone does not tell integers from floats.
enum FMOD_SOUND_FORMAT : int
{
    FMOD_SOUND_FORMAT_NONE = 0,
    FMOD_SOUND_FORMAT_PCM8 = 1,
    FMOD_SOUND_FORMAT_PCM16 = 2,
    FMOD_SOUND_FORMAT_PCM24 = 3,
    FMOD_SOUND_FORMAT_PCM32 = 4,
    FMOD_SOUND_FORMAT_PCMFLOAT = 5,
    FMOD_SOUND_FORMAT_COMPRESSED = 6,
};

// The list is not in numeric order (FMOD_SOUND_TYPE_FSB is 8 but stands after 10), so go by the
// values and not by the position when adding a type.
enum FMOD_SOUND_TYPE : int
{
    // The same zero in suggestedsoundtype asks the kit to guess, so a zero-filled
    // FMOD_CREATESOUNDEXINFO suggests nothing.
    FMOD_SOUND_TYPE_UNKNOWN = 0,
    FMOD_SOUND_TYPE_AIFF = 2,
    FMOD_SOUND_TYPE_IT = 10,
    FMOD_SOUND_TYPE_FSB = 8,
    FMOD_SOUND_TYPE_MOD = 12,
    FMOD_SOUND_TYPE_MPEG = 13,
    FMOD_SOUND_TYPE_OGGVORBIS = 14,
    FMOD_SOUND_TYPE_RAW = 16,
    FMOD_SOUND_TYPE_S3M = 17,
    FMOD_SOUND_TYPE_USER = 19,
    FMOD_SOUND_TYPE_WAV = 20,
    FMOD_SOUND_TYPE_XM = 21,
    FMOD_SOUND_TYPE_AUDIOQUEUE = 24,
};

// What Sound::getOpenState reports. Ready is 0, so a zeroed variable reads as ready: check the
// call's result before trusting the state.
enum FMOD_OPENSTATE : int
{
    FMOD_OPENSTATE_READY = 0,
    FMOD_OPENSTATE_LOADING = 1,
    FMOD_OPENSTATE_ERROR = 2,
    FMOD_OPENSTATE_CONNECTING = 3,
    FMOD_OPENSTATE_BUFFERING = 4,
};

enum FMOD_DELAYTYPE : int
{
    FMOD_DELAYTYPE_END_MS = 0,
    // The DSP clock kinds take a 64-bit time split over the two arguments of Channel::setDelay.
    // Clock 4294967396 is passed as delayhi 1 and delaylo 100, because 1 x 4294967296 + 100 gives
    // it back.
    FMOD_DELAYTYPE_DSPCLOCK_START = 1,
    FMOD_DELAYTYPE_DSPCLOCK_END = 2,
    FMOD_DELAYTYPE_DSPCLOCK_PAUSE = 3,
    // A count and not a delay type: valid types are 0 to 3.
    FMOD_DELAYTYPE_MAX = 4,
};

enum FMOD_CHANNEL_CALLBACKTYPE : int
{
    FMOD_CHANNEL_CALLBACKTYPE_END = 0,
    FMOD_CHANNEL_CALLBACKTYPE_VIRTUALVOICE = 1,
};

// Value 2 is unused between the named types, so a table indexed by type needs four places for
// these three.
enum FMOD_SYSTEM_CALLBACKTYPE : int
{
    FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED = 0,
    FMOD_SYSTEM_CALLBACKTYPE_MEMORYALLOCATIONFAILED = 1,
    FMOD_SYSTEM_CALLBACKTYPE_BADDSPCONNECTION = 3,
};

enum FMOD_OUTPUTTYPE : int
{
    // A request rather than an output: SetAutodetectOutput and the environment settle which real
    // output it becomes.
    FMOD_OUTPUTTYPE_AUTODETECT = 0,
    FMOD_OUTPUTTYPE_NOSOUND = 2,
    FMOD_OUTPUTTYPE_WAVWRITER = 3,
    // The mix is pulled by audiokit::RenderManual; no thread of the kit mixes.
    FMOD_OUTPUTTYPE_MANUAL = 4,
    FMOD_OUTPUTTYPE_OPENAL = 5,
};

enum FMOD_SPEAKERMODE : int
{
    FMOD_SPEAKERMODE_RAW = 0,
    FMOD_SPEAKERMODE_MONO = 1,
    FMOD_SPEAKERMODE_STEREO = 2,
    FMOD_SPEAKERMODE_QUAD = 3,
    FMOD_SPEAKERMODE_SURROUND = 4,
    FMOD_SPEAKERMODE_5POINT1 = 5,
    FMOD_SPEAKERMODE_7POINT1 = 6,
    FMOD_SPEAKERMODE_MATRIXED = 7,
    // One past the last mode, for range checks and table sizes.
    FMOD_SPEAKERMODE_MAX = 8,
};

// How a voice is read when its rate differs from the mix rate. Linear blends the two neighbouring
// samples: halfway between 0.2 and 0.6 it gives 0.4, where no interpolation takes one sample as it
// is.
enum FMOD_DSP_RESAMPLER : int
{
    FMOD_DSP_RESAMPLER_NOINTERP = 0,
    FMOD_DSP_RESAMPLER_LINEAR = 1,
};

// The window a spectrum is taken through.
enum FMOD_DSP_FFT_WINDOW : int
{
    // Leaves the samples unweighted. The other windows fade the edges of the block, which lowers
    // leakage into distant bands at the cost of wider peaks.
    FMOD_DSP_FFT_WINDOW_RECT = 0,
    FMOD_DSP_FFT_WINDOW_TRIANGLE = 1,
    FMOD_DSP_FFT_WINDOW_HAMMING = 2,
    FMOD_DSP_FFT_WINDOW_HANNING = 3,
    FMOD_DSP_FFT_WINDOW_BLACKMAN = 4,
    FMOD_DSP_FFT_WINDOW_BLACKMANHARRIS = 5,
    FMOD_DSP_FFT_WINDOW_MAX = 6,
};

// The built-in units System::createDSPByType makes.
enum FMOD_DSP_TYPE : int
{
    FMOD_DSP_TYPE_UNKNOWN = 0,
    // Passes its inputs through, summed.
    FMOD_DSP_TYPE_MIXER = 1,
};

// Three floats back to back, 12 bytes without padding.
struct FMOD_VECTOR
{
    float x, y, z;
};

struct FMOD_GUID
{
    unsigned int Data1;
    unsigned short Data2;
    unsigned short Data3;
    unsigned char Data4[8];
};
// 4 + 2 + 2 + 8 bytes leave no padding, so two identifiers can be compared or copied as 16 raw
// bytes.
static_assert(sizeof(FMOD_GUID) == 16);

// What a channel sends to the reverb: levels in millibels and a connection.
struct FMOD_REVERB_CHANNELPROPERTIES
{
    int Direct;
    int Room;
    unsigned int Flags;
    void* ConnectionPoint;
};

namespace FMOD
{
// Declared ahead of their definitions because the callback types below take pointers to them.
class System;
class Sound;
class Channel;
class ChannelGroup;
class DSP;
class DSPConnection;
} // namespace FMOD

// Hooks of the host: memory, files, callbacks.
typedef void* (*FMOD_MEMORY_ALLOCCALLBACK)(unsigned int size, FMOD_MEMORY_TYPE type);
// Optional beside the other two: Memory_Initialize stores it without demanding it.
typedef void* (*FMOD_MEMORY_REALLOCCALLBACK)(void* ptr, unsigned int size, FMOD_MEMORY_TYPE type);
// Receives the blocks the alloc hook handed out. Memory_Initialize refuses one of the two without
// the other, since a block must go back to the allocator it came from.
typedef void (*FMOD_MEMORY_FREECALLBACK)(void* ptr, FMOD_MEMORY_TYPE type);

// The open hook fills in the size, the handle and a user pointer; the close, read and seek hooks
// each take a handle and a user pointer in turn.
typedef FMOD_RESULT (*FMOD_FILE_OPENCALLBACK)(const char* name, int unicode, unsigned int* filesize,
                                              void** handle, void** userdata);
typedef FMOD_RESULT (*FMOD_FILE_CLOSECALLBACK)(void* handle, void* userdata);
// The count goes back through bytesread, separately from the result, so a read shorter than
// sizebytes can be reported exactly.
typedef FMOD_RESULT (*FMOD_FILE_READCALLBACK)(void* handle, void* buffer, unsigned int sizebytes,
                                              unsigned int* bytesread, void* userdata);
typedef FMOD_RESULT (*FMOD_FILE_SEEKCALLBACK)(void* handle, unsigned int pos, void* userdata);
typedef FMOD_RESULT (*FMOD_FILE_ASYNCREADCALLBACK)(void* info, void* userdata);
typedef FMOD_RESULT (*FMOD_FILE_ASYNCCANCELCALLBACK)(void* handle, void* userdata);

typedef FMOD_RESULT (*FMOD_SYSTEM_CALLBACK)(FMOD::System* system, FMOD_SYSTEM_CALLBACKTYPE type,
                                            void* commanddata1, void* commanddata2);
typedef FMOD_RESULT (*FMOD_CHANNEL_CALLBACK)(FMOD::Channel* channel, FMOD_CHANNEL_CALLBACKTYPE type,
                                             void* commanddata1, void* commanddata2);
// (channel, distance) -> attenuation; called from System::update.
typedef float (*FMOD_3D_ROLLOFFCALLBACK)(FMOD::Channel* channel, float distance);

typedef FMOD_RESULT (*FMOD_SOUND_PCMREADCALLBACK)(FMOD::Sound* sound, void* data, unsigned int datalen);
typedef FMOD_RESULT (*FMOD_SOUND_PCMSETPOSCALLBACK)(FMOD::Sound* sound, int subsound, unsigned int position,
                                                    FMOD_TIMEUNIT postype);
// The result parameter carries the outcome of the open, so a failed open has to be handled here
// too.
typedef FMOD_RESULT (*FMOD_SOUND_NONBLOCKCALLBACK)(FMOD::Sound* sound, FMOD_RESULT result);

// Extended information for System::createSound (216 bytes; cbsize must say so).
struct FMOD_CREATESOUNDEXINFO
{
    // Set it to sizeof(FMOD_CREATESOUNDEXINFO). Zeroing the whole structure first and then filling
    // in fields keeps the unused hooks null.
    int cbsize;
    unsigned int length;           // bytes of an OPENMEMORY/OPENUSER sound, or of the file slice
    unsigned int fileoffset;       // start of the sound inside its file
    int numchannels;               // OPENUSER / OPENRAW
    int defaultfrequency;          // OPENUSER / OPENRAW
    FMOD_SOUND_FORMAT format;      // OPENUSER / OPENRAW
    unsigned int decodebuffersize; // frames per stream refill; 0 = the kit's choice
    int initialsubsound;
    int numsubsounds;
    // Nine 4-byte fields end at byte 36; this one brings the offset to 40, so the pointers that
    // follow are aligned without hidden padding.
    int reserved0;
    FMOD_SOUND_PCMREADCALLBACK pcmreadcallback;
    FMOD_SOUND_PCMSETPOSCALLBACK pcmsetposcallback;
    FMOD_SOUND_NONBLOCKCALLBACK nonblockcallback;
    void* userdata;                     // the sound's user data from creation on
    FMOD_SOUND_TYPE suggestedsoundtype; // tried first; 0 = guess
    // Pairs with the 4-byte type above to keep the file hooks on an 8-byte boundary.
    int reserved1;
    FMOD_FILE_OPENCALLBACK useropen; // file hooks of this sound only
    FMOD_FILE_CLOSECALLBACK userclose;
    FMOD_FILE_READCALLBACK userread;
    FMOD_FILE_SEEKCALLBACK userseek;
    unsigned char reserved[104];
};
// Holds with 8-byte pointers: 10 x 4 = 40, four pointers make 72, two 4-byte fields 80, four file
// hooks 112, and 104 reserved bytes reach 216. A new field must be paid for out of the reserved
// bytes.
static_assert(sizeof(FMOD_CREATESOUNDEXINFO) == 216);

// The state a DSP callback receives.
struct FMOD_DSP_STATE
{
    FMOD::DSP* instance;
    // A place for per-unit state: create can store an allocation here for read to use, and release
    // is where to free it.
    void* plugindata; // the callback's own, kept by the kit
    unsigned short speakermask;
};

typedef FMOD_RESULT (*FMOD_DSP_CREATECALLBACK)(FMOD_DSP_STATE* dsp_state);
typedef FMOD_RESULT (*FMOD_DSP_RELEASECALLBACK)(FMOD_DSP_STATE* dsp_state);
typedef FMOD_RESULT (*FMOD_DSP_RESETCALLBACK)(FMOD_DSP_STATE* dsp_state);
// Runs on the mixer thread, or inside RenderManual on its caller's thread, so a slow or blocking
// callback holds up the whole mix. Input and output channel counts are separate parameters, so
// index each buffer with its own count.
typedef FMOD_RESULT (*FMOD_DSP_READCALLBACK)(FMOD_DSP_STATE* dsp_state, float* inbuffer, float* outbuffer,
                                             unsigned int length, int inchannels, int outchannels);
typedef FMOD_RESULT (*FMOD_DSP_SETPOSITIONCALLBACK)(FMOD_DSP_STATE* dsp_state, unsigned int pos);
typedef FMOD_RESULT (*FMOD_DSP_SETPARAMCALLBACK)(FMOD_DSP_STATE* dsp_state, int index, float value);
typedef FMOD_RESULT (*FMOD_DSP_GETPARAMCALLBACK)(FMOD_DSP_STATE* dsp_state, int index, float* value,
                                                 char* valuestr);

struct FMOD_DSP_PARAMETERDESC
{
    float min;
    float max;
    float defaultval;
    // Room for 15 characters and the terminator, as is the label.
    char name[16];
    char label[16];
    const char* description;
};

struct FMOD_DSP_DESCRIPTION
{
    char name[32];
    unsigned int version;
    int channels; // 0 = as many as its input
    FMOD_DSP_CREATECALLBACK create;
    FMOD_DSP_RELEASECALLBACK release;
    FMOD_DSP_RESETCALLBACK reset;
    FMOD_DSP_READCALLBACK read;
    FMOD_DSP_SETPOSITIONCALLBACK setposition;
    // The number of entries paramdesc points to. The pointer carries no length, so the two must be
    // changed together.
    int numparameters;
    FMOD_DSP_PARAMETERDESC* paramdesc;
    FMOD_DSP_SETPARAMCALLBACK setparameter;
    FMOD_DSP_GETPARAMCALLBACK getparameter;
    void* userdata; // the new DSP's user data
};

// One number for the interface this header declares, for a host to compare with the answer of
// System::getVersion.
#define FMOD_VERSION 0x00042800u

namespace FMOD
{
// Call it before the first system exists: it answers FMOD_ERR_INITIALIZED while the kit's system
// count is above zero. Null alloc and free hooks together put malloc and free back.
FMOD_RESULT Memory_Initialize(void* poolmem, int poollen, FMOD_MEMORY_ALLOCCALLBACK useralloc,
                              FMOD_MEMORY_REALLOCCALLBACK userrealloc, FMOD_MEMORY_FREECALLBACK userfree,
                              FMOD_MEMORY_TYPE memtypeflags);
// Accepts any level and changes nothing; the call exists for hosts that make it.
FMOD_RESULT Debug_SetLevel(unsigned int level);
FMOD_RESULT System_Create(System** system);

// The root handle. Its constructor and destructor are protected, so a host obtains one from
// System_Create and gives it back with release instead of using new and delete; the other handle
// classes below follow the same pattern.
class System
{
public:
    FMOD_RESULT release();
    FMOD_RESULT setOutput(FMOD_OUTPUTTYPE output);
    FMOD_RESULT getOutput(FMOD_OUTPUTTYPE* output);
    FMOD_RESULT getNumDrivers(int* numdrivers);
    FMOD_RESULT getDriverInfo(int id, char* name, int namelen, FMOD_GUID* guid);
    FMOD_RESULT getDriverCaps(int id, FMOD_CAPS* caps, int* controlpaneloutputrate,
                              FMOD_SPEAKERMODE* controlpanelspeakermode);
    FMOD_RESULT setDriver(int driver);
    FMOD_RESULT getDriver(int* driver);
    FMOD_RESULT setSoftwareChannels(int numsoftwarechannels);
    FMOD_RESULT setSoftwareFormat(int samplerate, FMOD_SOUND_FORMAT format, int numoutputchannels,
                                  int maxinputchannels, FMOD_DSP_RESAMPLER resamplemethod);
    FMOD_RESULT getSoftwareFormat(int* samplerate, FMOD_SOUND_FORMAT* format, int* numoutputchannels,
                                  int* maxinputchannels, FMOD_DSP_RESAMPLER* resamplemethod, int* bits);
    // Length and count trade delay against dropouts. At 48000 Hz a buffer of 1024 frames lasts
    // about 21.3 ms, so four of them hold about 85 ms of sound.
    FMOD_RESULT setDSPBufferSize(unsigned int bufferlength, int numbuffers);
    FMOD_RESULT getDSPBufferSize(unsigned int* bufferlength, int* numbuffers);
    FMOD_RESULT setFileSystem(FMOD_FILE_OPENCALLBACK useropen, FMOD_FILE_CLOSECALLBACK userclose,
                              FMOD_FILE_READCALLBACK userread, FMOD_FILE_SEEKCALLBACK userseek,
                              FMOD_FILE_ASYNCREADCALLBACK userasyncread,
                              FMOD_FILE_ASYNCCANCELCALLBACK userasynccancel, int blockalign);
    FMOD_RESULT setSpeakerMode(FMOD_SPEAKERMODE speakermode);
    FMOD_RESULT getSpeakerMode(FMOD_SPEAKERMODE* speakermode);
    FMOD_RESULT setCallback(FMOD_SYSTEM_CALLBACK callback);
    FMOD_RESULT init(int maxchannels, FMOD_INITFLAGS flags, void* extradriverdata);
    FMOD_RESULT close();
    // The delivery point of the channel, system and rolloff callbacks. If a host stops calling it,
    // sounds may end without their end callback arriving.
    FMOD_RESULT update();
    FMOD_RESULT set3DSettings(float dopplerscale, float distancefactor, float rolloffscale);
    FMOD_RESULT get3DSettings(float* dopplerscale, float* distancefactor, float* rolloffscale);
    FMOD_RESULT set3DRolloffCallback(FMOD_3D_ROLLOFFCALLBACK callback);
    FMOD_RESULT set3DListenerAttributes(int listener, const FMOD_VECTOR* pos, const FMOD_VECTOR* vel,
                                        const FMOD_VECTOR* forward, const FMOD_VECTOR* up);
    FMOD_RESULT setStreamBufferSize(unsigned int filebuffersize, FMOD_TIMEUNIT filebuffersizetype);
    FMOD_RESULT getVersion(unsigned int* version);
    // Join the halves as (uint64_t(hi) << 32) | lo. At 48000 ticks a second the low half alone
    // wraps after 4294967296 / 48000 = 89478 seconds, a little under 25 hours, so it must not be
    // compared on its own.
    FMOD_RESULT getDSPClock(unsigned int* hi, unsigned int* lo);
    FMOD_RESULT getChannelsPlaying(int* channels);
    FMOD_RESULT createSound(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo,
                            Sound** sound);
    FMOD_RESULT createStream(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo,
                             Sound** sound);
    FMOD_RESULT createDSP(FMOD_DSP_DESCRIPTION* description, DSP** dsp);
    // FMOD_ERR_UNSUPPORTED for the types this kit does not have.
    FMOD_RESULT createDSPByType(FMOD_DSP_TYPE type, DSP** dsp);
    FMOD_RESULT createChannelGroup(const char* name, ChannelGroup** channelgroup);
    // Starting paused gives the caller time to set volume, position, group or delay before the
    // first sample is mixed; setPaused(false) then lets it run.
    FMOD_RESULT playSound(FMOD_CHANNELINDEX channelid, Sound* sound, bool paused, Channel** channel);
    FMOD_RESULT playDSP(FMOD_CHANNELINDEX channelid, DSP* dsp, bool paused, Channel** channel);
    FMOD_RESULT getMasterChannelGroup(ChannelGroup** channelgroup);
    FMOD_RESULT setUserData(void* userdata);
    FMOD_RESULT getUserData(void** userdata);

protected:
    System() = default;
    ~System() = default;
};

// The sound data and its defaults, apart from any playback: playing state such as position and
// pause belongs to the Channel.
class Sound
{
public:
    FMOD_RESULT release();
    FMOD_RESULT getSystemObject(System** system);
    // Hands out the region in two parts, with a pointer and a length for each, so that a range
    // running past the end can continue at the start. Give the same four values back to unlock,
    // and handle a second part that is empty.
    FMOD_RESULT lock(unsigned int offset, unsigned int length, void** ptr1, void** ptr2, unsigned int* len1,
                     unsigned int* len2);
    FMOD_RESULT unlock(void* ptr1, void* ptr2, unsigned int len1, unsigned int len2);
    FMOD_RESULT setDefaults(float frequency, float volume, float pan, int priority);
    FMOD_RESULT getDefaults(float* frequency, float* volume, float* pan, int* priority);
    FMOD_RESULT getLength(unsigned int* length, FMOD_TIMEUNIT lengthtype);
    FMOD_RESULT getFormat(FMOD_SOUND_TYPE* type, FMOD_SOUND_FORMAT* format, int* channels, int* bits);
    FMOD_RESULT getNumSubSounds(int* numsubsounds);
    FMOD_RESULT getSubSound(int index, Sound** subsound);
    FMOD_RESULT getOpenState(FMOD_OPENSTATE* openstate, unsigned int* percentbuffered, bool* starving,
                             bool* diskbusy);
    FMOD_RESULT setMode(FMOD_MODE mode);
    FMOD_RESULT getMode(FMOD_MODE* mode);
    // Start and end each have their own unit, so they may differ: 500 ms to 48000 PCM frames is
    // half a second to one second at 48000 Hz.
    FMOD_RESULT setLoopPoints(unsigned int loopstart, FMOD_TIMEUNIT loopstarttype, unsigned int loopend,
                              FMOD_TIMEUNIT loopendtype);
    FMOD_RESULT getLoopPoints(unsigned int* loopstart, FMOD_TIMEUNIT loopstarttype, unsigned int* loopend,
                              FMOD_TIMEUNIT loopendtype);
    FMOD_RESULT setUserData(void* userdata);
    FMOD_RESULT getUserData(void** userdata);

protected:
    Sound() = default;
    ~Sound() = default;
};

// One voice playing a sound or a DSP. The kit can give a voice to another sound, so a kept pointer
// may go stale; check the result of each call, with FMOD_ERR_INVALID_HANDLE and
// FMOD_ERR_CHANNEL_STOLEN in mind.
class Channel
{
public:
    FMOD_RESULT getSystemObject(System** system);
    FMOD_RESULT stop();
    FMOD_RESULT setPaused(bool paused);
    FMOD_RESULT getPaused(bool* paused);
    FMOD_RESULT setVolume(float volume);
    FMOD_RESULT getVolume(float* volume);
    FMOD_RESULT setFrequency(float frequency);
    FMOD_RESULT getFrequency(float* frequency);
    FMOD_RESULT setPan(float pan);
    FMOD_RESULT getPan(float* pan);
    // For the DSP clock kinds, read the clock with System::getDSPClock, add the delay as a 64-bit
    // sum and split it again. Adding to the low half only would lose the carry.
    FMOD_RESULT setDelay(FMOD_DELAYTYPE delaytype, unsigned int delayhi, unsigned int delaylo);
    FMOD_RESULT getDelay(FMOD_DELAYTYPE delaytype, unsigned int* delayhi, unsigned int* delaylo);
    FMOD_RESULT setMute(bool mute);
    FMOD_RESULT getMute(bool* mute);
    FMOD_RESULT setPriority(int priority);
    FMOD_RESULT getPriority(int* priority);
    FMOD_RESULT setPosition(unsigned int position, FMOD_TIMEUNIT postype);
    FMOD_RESULT getPosition(unsigned int* position, FMOD_TIMEUNIT postype);
    FMOD_RESULT setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* prop);
    FMOD_RESULT getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* prop);
    FMOD_RESULT setChannelGroup(ChannelGroup* channelgroup);
    FMOD_RESULT getChannelGroup(ChannelGroup** channelgroup);
    FMOD_RESULT setCallback(FMOD_CHANNEL_CALLBACK callback);
    FMOD_RESULT set3DAttributes(const FMOD_VECTOR* pos, const FMOD_VECTOR* vel);
    FMOD_RESULT get3DAttributes(FMOD_VECTOR* pos, FMOD_VECTOR* vel);
    FMOD_RESULT set3DMinMaxDistance(float mindistance, float maxdistance);
    FMOD_RESULT get3DMinMaxDistance(float* mindistance, float* maxdistance);
    FMOD_RESULT set3DDopplerLevel(float level);
    FMOD_RESULT set3DPanLevel(float level);
    FMOD_RESULT set3DSpread(float angle);
    FMOD_RESULT isPlaying(bool* isplaying);
    FMOD_RESULT isVirtual(bool* isvirtual);
    FMOD_RESULT getCurrentSound(Sound** sound);
    FMOD_RESULT setMode(FMOD_MODE mode);
    FMOD_RESULT getMode(FMOD_MODE* mode);
    FMOD_RESULT setUserData(void* userdata);
    FMOD_RESULT getUserData(void** userdata);

protected:
    Channel() = default;
    ~Channel() = default;
};

// A node of the mixing tree: it has one parent, any number of sub-groups and the channels assigned
// to it, so a change of volume reaches everything below it.
class ChannelGroup
{
public:
    FMOD_RESULT release();
    FMOD_RESULT setVolume(float volume);
    FMOD_RESULT getVolume(float* volume);
    FMOD_RESULT setPitch(float pitch);
    FMOD_RESULT getPitch(float* pitch);
    // A gain of the group beside its volume: both scale what its voices and
    // sub-groups send on (the host's mixers set this one).
    FMOD_RESULT setMixGain(float gain);
    FMOD_RESULT getMixGain(float* gain);
    FMOD_RESULT setMute(bool mute);
    FMOD_RESULT getMute(bool* mute);
    FMOD_RESULT addGroup(ChannelGroup* group);
    FMOD_RESULT getNumGroups(int* numgroups);
    // Valid indices run from 0 to one less than getNumGroups answers; adding or releasing groups
    // during a walk can shift them.
    FMOD_RESULT getGroup(int index, ChannelGroup** group);
    FMOD_RESULT getParentGroup(ChannelGroup** group);
    FMOD_RESULT getDSPHead(DSP** dsp);
    FMOD_RESULT addDSP(DSP* dsp, DSPConnection** connection);
    FMOD_RESULT getName(char* name, int namelen);
    FMOD_RESULT getNumChannels(int* numchannels);
    FMOD_RESULT getChannel(int index, Channel** channel);
    // The group's latest output: numvalues samples of one output channel,
    // oldest first (zeros before the group first mixed).
    FMOD_RESULT getWaveData(float* wavearray, int numvalues, int channeloffset);
    // The magnitudes of numvalues frequency bands (a power of two, 64 to
    // 8192) of one output channel's latest output through the window.
    FMOD_RESULT getSpectrum(float* spectrumarray, int numvalues, int channeloffset,
                            FMOD_DSP_FFT_WINDOW windowtype);

protected:
    ChannelGroup() = default;
    ~ChannelGroup() = default;
};

// A unit of the signal graph, with any number of inputs and outputs joined by DSPConnections.
class DSP
{
public:
    FMOD_RESULT release();
    // The target becomes a source of this unit, so sound flows from target to this one. A link
    // that would close a loop is what FMOD_ERR_DSP_CONNECTION describes.
    FMOD_RESULT addInput(DSP* target, DSPConnection** connection);
    FMOD_RESULT disconnectFrom(DSP* target);
    FMOD_RESULT disconnectAll(bool inputs, bool outputs);
    FMOD_RESULT remove();
    FMOD_RESULT getNumInputs(int* numinputs);
    FMOD_RESULT getNumOutputs(int* numoutputs);
    FMOD_RESULT getInput(int index, DSP** input, DSPConnection** inputconnection);
    FMOD_RESULT getOutput(int index, DSP** output, DSPConnection** outputconnection);
    FMOD_RESULT setActive(bool active);
    FMOD_RESULT getActive(bool* active);
    FMOD_RESULT setBypass(bool bypass);
    FMOD_RESULT getBypass(bool* bypass);
    FMOD_RESULT reset();
    FMOD_RESULT setParameter(int index, float value);
    FMOD_RESULT getParameter(int index, float* value, char* valuestr, int valuestrlen);
    FMOD_RESULT getNumParameters(int* numparams);
    FMOD_RESULT getInfo(char* name, unsigned int* version, int* channels, int* configwidth,
                        int* configheight);
    FMOD_RESULT setUserData(void* userdata);
    FMOD_RESULT getUserData(void** userdata);

protected:
    DSP() = default;
    ~DSP() = default;
};

// One edge between two units, with its own level. The level belongs to the link, so one unit can
// feed two others at different strengths; a mix of 0.5 halves the amplitude, about 6 dB down.
class DSPConnection
{
public:
    FMOD_RESULT getInput(DSP** input);
    FMOD_RESULT getOutput(DSP** output);
    FMOD_RESULT setMix(float volume);
    FMOD_RESULT getMix(float* volume);

protected:
    DSPConnection() = default;
    ~DSPConnection() = default;
};
} // namespace FMOD

// The text of a result code; "Unknown error." past the 96 known codes.
const char* FMOD_ErrorString(FMOD_RESULT errcode);
