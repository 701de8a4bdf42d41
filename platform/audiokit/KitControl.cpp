// The kit's result texts, memory hooks, call trace and fault injection.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/audiokit/AudioKitControl.h"
#include "platform/audiokit/KitInternal.h"

namespace
{
// One text per result code, in code order.
const char* const kResultTexts[FMOD_ERR_RESULT_COUNT] = {
    "No errors.",
    "The resource is already locked.",
    "The call makes no sense for this object.",
    "The CD drive could not be reached.",
    "The CD drive is not ready.",
    "The CD drive reported an error.",
    "The CD track could not be opened.",
    "The CD drive could not read the track.",
    "The CD drive could not be seeked.",
    "The CD drive did not answer in time.",
    "No free channel: every channel is playing.",
    "The channel was taken over by another sound.",
    "The COM layer could not start.",
    "The DSP connection would make a loop or is invalid.",
    "The DSP unit cannot take this number of channels.",
    "No DSP unit of that kind was found.",
    "The DSP unit is already running on a channel.",
    "The DSP unit is already connected.",
    "The DSP unit has too many connections.",
    "The file is damaged or could not be read.",
    "The file could not be seeked.",
    "The file's media was removed.",
    "The end of the file came before the data did.",
    "The file was not found.",
    "The file could not be opened as a stream.",
    "The data is not in a format the kit can read.",
    "The network could not be reached.",
    "The remote host could not be resolved.",
    "The remote server answered with an error.",
    "The connection was refused.",
    "The network socket failed.",
    "The network is not reachable.",
    "The kit could not start.",
    "The kit was already started.",
    "An internal step of the kit failed.",
    "A value is not a finite number.",
    "The handle is not valid.",
    "A parameter is not valid.",
    "The position is not valid.",
    "The speaker is not valid for this speaker mode.",
    "The sync point does not belong to this sound.",
    "The vector is not valid.",
    "The sound has reached its maximum number of voices.",
    "Not enough memory.",
    "A memory block could not be handed out from the pool.",
    "The sound could not be played through this output.",
    "The call needs a 3-D sound.",
    "The call needs hardware support.",
    "The call needs a software sound.",
    "The network driver could not be loaded.",
    "No driver was found.",
    "The output has no such capability.",
    "The plug-in is missing a dependency.",
    "The device could not be reached.",
    "The resource is not ready yet; try again later.",
    "The output could not be allocated.",
    "The output buffer could not be created.",
    "The output driver call failed.",
    "The output driver does not support this encoding.",
    "The output does not support this format.",
    "The output could not be initialised.",
    "The output has no software support.",
    "The output's driver does not support this call.",
    "The output has no capacity left.",
    "The panning of this channel cannot be changed.",
    "The plug-in failed.",
    "The plug-in instance limit was reached.",
    "The plug-in was not found.",
    "The plug-in needs a resource that is missing.",
    "The recording failed.",
    "The reverb instance is not valid.",
    "The sound group is not valid.",
    "The sound has too many sub-sounds.",
    "The sub-sound is already in use.",
    "The sub-sound was not allocated.",
    "The sub-sound's format does not match its parent.",
    "The tag was not found.",
    "Too many channels were requested.",
    "The kit has not been initialised.",
    "The call is not supported by this object.",
    "An update of the kit failed.",
    "The version of the kit does not match.",
    "The version number is not valid.",
    "The event failed.",
    "The event's information is only partly there.",
    "The event is still running.",
    "The event's limit was reached.",
    "The event was not found.",
    "The event's project is not valid.",
    "The event's project version is not supported.",
    "The event's wave data is missing.",
    "The event system is not ready.",
    "The event system failed internally.",
    "The event is already in use.",
    "The music system is not ready.",
    "The music system could not find the entity.",
};
// Pins the table at 96 entries, so FMOD_ERR_RESULT_COUNT cannot change without a stop here. Order
// matters as much as number: code 23 must find "The file was not found." at index 23.
static_assert(sizeof(kResultTexts) / sizeof(kResultTexts[0]) == 96);

// Null hooks mean malloc and free. Memory_Initialize replaces the hooks and the mask only while no
// system is counted.
FMOD_MEMORY_ALLOCCALLBACK g_Alloc = nullptr;
FMOD_MEMORY_REALLOCCALLBACK g_Realloc = nullptr;
FMOD_MEMORY_FREECALLBACK g_Free = nullptr;
FMOD_MEMORY_TYPE g_TypeMask = FMOD_MEMORY_ALL;
// Atomic because it is read and changed without g_ControlLock.
std::atomic<int> g_Systems{0};

struct Fault
{
    FMOD_RESULT result;
    // Failing calls still to come; a negative value is never counted down, so the fault stays
    // until it is replaced or cleared.
    int count;
    int skip; // calls that pass before the fault starts
};
// Guards g_Faults, g_Trace and g_TraceOn.
std::mutex g_ControlLock;
std::map<std::string, Fault> g_Faults;
std::vector<std::string> g_Trace;
bool g_TraceOn = false;

// Call with g_ControlLock held, after every change to g_TraceOn or to whether g_Faults is empty.
// Relaxed order is enough because the flag carries no data: EnterCallSlow reads the real state
// under the lock.
void RefreshControlActive()
{
    audiokit::g_ControlActive.store(g_TraceOn || !g_Faults.empty(), std::memory_order_relaxed);
}
} // namespace

const char* FMOD_ErrorString(FMOD_RESULT errcode)
{
    // Code 95 is the last with a text; 96 and negative codes must stop here, before they index
    // outside the table.
    if (errcode < 0 || errcode >= FMOD_ERR_RESULT_COUNT)
        return "Unknown error.";
    return kResultTexts[errcode];
}

namespace audiokit
{
// Starts false to match an idle trace and an empty fault map, the state in which EnterCallSlow
// would have nothing to do.
std::atomic<bool> g_ControlActive{false};

// Per sample of one channel, so a stereo PCM16 frame takes 2 x 2 = 4 bytes. Formats without a
// fixed width give 0, which a caller must rule out before dividing by it.
int BytesPerSample(FMOD_SOUND_FORMAT format)
{
    switch (format)
    {
    case FMOD_SOUND_FORMAT_PCM8:
        return 1;
    case FMOD_SOUND_FORMAT_PCM16:
        return 2;
    case FMOD_SOUND_FORMAT_PCM24:
        return 3;
    case FMOD_SOUND_FORMAT_PCM32:
    case FMOD_SOUND_FORMAT_PCMFLOAT:
        return 4;
    default:
        return 0;
    }
}

void* KitAlloc(size_t size, FMOD_MEMORY_TYPE type)
{
    // The alloc hook takes a 32-bit size. Without this check a request of 0x100000010 bytes would
    // be cut to 16 and still look successful.
    if (size > 0xFFFFFFFFu)
        return nullptr;
    // With a mask of 4, type 4 goes to the hook, type 1 goes to malloc, and type 0 is widened to
    // all bits and goes to the hook. A null answer from the hook is passed on with no second try
    // through malloc.
    if (g_Alloc != nullptr && (g_TypeMask & (type == 0 ? 0xFFFFFFFFu : type)) != 0)
        return g_Alloc(unsigned(size), type);
    return std::malloc(size);
}

// Pass the type the block was allocated with. It decides which allocator gets the block back, so a
// different type could send a hook's block to std::free.
void KitFree(void* ptr, FMOD_MEMORY_TYPE type)
{
    if (ptr == nullptr)
        return;
    // Must stay the same test as in KitAlloc, or blocks return to the wrong allocator.
    if (g_Free != nullptr && (g_TypeMask & (type == 0 ? 0xFFFFFFFFu : type)) != 0)
        g_Free(ptr, type);
    else
        std::free(ptr);
}

bool KitMemoryLocked()
{
    return g_Systems.load() > 0;
}
// Takes a signed step, so one function counts systems both in and out.
void KitSystemCreated(int delta)
{
    g_Systems.fetch_add(delta);
}

// Records the call, then decides its fate: FMOD_OK lets it go on, any other value is the injected
// result. Tracing comes first, so calls that are made to fail appear in the trace as well.
FMOD_RESULT EnterCallSlow(const char* operation, const char* format, ...)
{
    std::lock_guard<std::mutex> guard(g_ControlLock);
    if (g_TraceOn)
    {
        // vsnprintf cuts longer argument text to 255 characters and still terminates it.
        char arguments[256];
        va_list list;
        va_start(list, format);
        std::vsnprintf(arguments, sizeof(arguments), format, list);
        va_end(list);
        g_Trace.push_back(std::string(operation) + "(" + arguments + ")");
    }
    auto it = g_Faults.find(operation);
    if (it == g_Faults.end())
        return FMOD_OK;
    // Skipped calls do not use up the count. With skip 1 and count 2, the first call passes, the
    // second and third fail, and the fourth passes again.
    if (it->second.skip > 0)
    {
        --it->second.skip;
        return FMOD_OK;
    }
    // Copied out first, because erasing the entry below invalidates the iterator.
    FMOD_RESULT result = it->second.result;
    if (it->second.count > 0 && --it->second.count == 0)
    {
        g_Faults.erase(it);
        RefreshControlActive();
    }
    return result;
}

void SetTraceEnabled(bool enabled)
{
    std::lock_guard<std::mutex> guard(g_ControlLock);
    g_TraceOn = enabled;
    RefreshControlActive();
}

// Swapping empties the stored trace in the same locked step, so no call is lost or returned twice.
// Tracing stays on if it was on.
std::vector<std::string> TakeTrace()
{
    std::lock_guard<std::mutex> guard(g_ControlLock);
    std::vector<std::string> taken;
    taken.swap(g_Trace);
    return taken;
}

// A name holds one fault at a time: a second injection replaces the first and restarts its
// counters, and a count of 0 removes it. A negative skip is taken as 0.
void InjectFault(const char* operation, FMOD_RESULT result, int count, int skip)
{
    std::lock_guard<std::mutex> guard(g_ControlLock);
    if (count == 0)
        g_Faults.erase(operation);
    else
        g_Faults[operation] = Fault{result, count, skip > 0 ? skip : 0};
    RefreshControlActive();
}

// Leaves tracing as it is, so the active flag stays true while a trace is running.
void ClearFaults()
{
    std::lock_guard<std::mutex> guard(g_ControlLock);
    g_Faults.clear();
    RefreshControlActive();
}
} // namespace audiokit

namespace FMOD
{
FMOD_RESULT Memory_Initialize(void* poolmem, int poollen, FMOD_MEMORY_ALLOCCALLBACK useralloc,
                              FMOD_MEMORY_REALLOCCALLBACK userrealloc, FMOD_MEMORY_FREECALLBACK userfree,
                              FMOD_MEMORY_TYPE memtypeflags)
{
    KIT_CALL("Memory_Initialize", "%p, %d", poolmem, poollen);
    // Blocks already handed out must go back through the hooks that gave them.
    if (audiokit::KitMemoryLocked())
        return FMOD_ERR_INITIALIZED;
    // Fixed pools are not offered; memory comes from the hooks or from malloc.
    if (poolmem != nullptr)
        return FMOD_ERR_UNSUPPORTED;
    // Both or neither: with only one set, blocks would cross between the host's allocator and
    // malloc.
    if ((useralloc == nullptr) != (userfree == nullptr))
        return FMOD_ERR_INVALID_PARAM;
    g_Alloc = useralloc;
    g_Realloc = userrealloc;
    g_Free = userfree;
    // A mask of 0 matches no type, not even normal memory, so the hooks would be stored but never
    // called.
    g_TypeMask = memtypeflags;
    return FMOD_OK;
}

FMOD_RESULT Debug_SetLevel(unsigned int level)
{
    KIT_CALL("Debug_SetLevel", "%u", level);
    return FMOD_OK;
}
} // namespace FMOD
