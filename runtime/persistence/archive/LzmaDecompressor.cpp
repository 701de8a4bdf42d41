/*
 * Decodes LZMA blocks through liblzma's raw decoder, either whole or piece by piece. Both paths
 * start with StartDecoder, which turns the property bytes into a decoder with a bounded
 * dictionary, and then let RunDecoder move the data. A streamed block keeps its decoder in an
 * LzmaStreamState: CreateStreamState comes first, then LimitStreamWindow if wanted, then
 * DecompressStream until the data is complete, and finally DestroyStreamState.
 */
#include "runtime/persistence/archive/LzmaDecompressor.h"

#include <lzma.h>

#include "runtime/foundation/memory/MemoryManager.h"

namespace
{
void* LzmaAllocate(void*, size_t count, size_t size)
{
    // Refuses a product that would wrap around; liblzma treats the null as out of memory and
    // returns an error.
    if (size != 0 && count > SIZE_MAX / size)
        return nullptr;
    return LabelledAlloc(kMemFile, uint64_t(count) * size, kDefaultMemAlignment,
                         kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
}

void LzmaFree(void*, void* address)
{
    LabelledFree(kMemFile, address);
}

const lzma_allocator kLzmaAllocCallbacks = {LzmaAllocate, LzmaFree, nullptr};

// The decoder's state between calls of one stream.
struct LzmaStreamState
{
    // Holds a live decoder only while initialised is true, which is what decides whether lzma_end
    // is due.
    lzma_stream stream;
    uint64_t windowLimit; // most bytes the window may take; 0 = no limit
    bool initialised;     // the property bytes have been read
    bool finished;        // the stream's end mark has been decoded
};

// Starts a raw decoder from the 5 property bytes, with a dictionary of at most
// windowLimit bytes (0: as the properties say).
bool StartDecoder(lzma_stream& stream, const uint8_t* properties, uint64_t windowLimit)
{
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (lzma_properties_decode(&filters[0], &kLzmaAllocCallbacks, properties, kLzmaPropertiesSize) != LZMA_OK)
        return false;
    lzma_options_lzma* options = static_cast<lzma_options_lzma*>(filters[0].options);
    if (windowLimit != 0)
    {
        // A limit of 100 is raised to LZMA_DICT_SIZE_MIN (4096). The limit only ever lowers
        // dict_size, so the cast to 32 bits loses nothing.
        uint64_t limit = windowLimit < LZMA_DICT_SIZE_MIN ? LZMA_DICT_SIZE_MIN : windowLimit;
        if (options->dict_size > limit)
            options->dict_size = uint32_t(limit);
    }
    stream = LZMA_STREAM_INIT;
    // Has to follow LZMA_STREAM_INIT, which clears the allocator. The stream keeps this pointer,
    // so the callbacks need static lifetime.
    stream.allocator = &kLzmaAllocCallbacks;
    lzma_ret result = lzma_raw_decoder(&stream, filters);
    // lzma_properties_decode allocated the options with our callbacks. The decoder no longer needs
    // them once it is set up, so they are freed on success and failure alike.
    LzmaFree(nullptr, options);
    if (result != LZMA_OK)
    {
        // Callers need not clean up after a false return.
        lzma_end(&stream);
        return false;
    }
    return true;
}

// Runs the decoder until the output is full, the end mark is reached or the
// input is used up. Returns false on a decoder error.
bool RunDecoder(lzma_stream& stream, const uint8_t* input, uint64_t inputSize, uint8_t* output,
                uint64_t capacity, uint64_t& consumed, uint64_t& produced, bool& finished)
{
    consumed = 0;
    produced = 0;
    while (produced < capacity)
    {
        stream.next_in = input + consumed;
        stream.avail_in = size_t(inputSize - consumed);
        stream.next_out = output + produced;
        stream.avail_out = size_t(capacity - produced);
        lzma_ret result = lzma_code(&stream, LZMA_RUN);
        // liblzma counts avail_in and avail_out down, so progress is what was offered minus what
        // is left.
        uint64_t used = (inputSize - consumed) - stream.avail_in;
        uint64_t made = (capacity - produced) - stream.avail_out;
        consumed += used;
        produced += made;
        if (result == LZMA_STREAM_END)
        {
            // Only ever set here and never cleared, so the caller must start it as false.
            finished = true;
            break;
        }
        if (result != LZMA_OK)
            return false;
        // Without this stop, further calls that make no progress would return LZMA_BUF_ERROR,
        // which the test above would report as a decoder error.
        if (consumed == inputSize || (used == 0 && made == 0))
            break;
    }
    return true;
}
} // namespace

bool LzmaDecompressor::Decompress(const void* source, uint64_t& sourceSize, void* destination,
                                  uint64_t& destinationSize) const
{
    uint64_t capacity = destinationSize;
    destinationSize = 0;
    if (sourceSize < kLzmaPropertiesSize)
        return false;
    lzma_stream stream;
    const uint8_t* bytes = static_cast<const uint8_t*>(source);
    // The window never needs to exceed the bytes the block decodes to.
    if (!StartDecoder(stream, bytes, capacity != 0 ? capacity : 1))
        return false;
    uint64_t consumed = 0;
    uint64_t produced = 0;
    bool finished = false;
    bool decoded = RunDecoder(stream, bytes + kLzmaPropertiesSize, sourceSize - kLzmaPropertiesSize,
                              static_cast<uint8_t*>(destination), capacity, consumed, produced, finished);
    lzma_end(&stream);
    // An input that ends before the output is complete is an error.
    if (!decoded || (produced < capacity && !finished))
        return false;
    sourceSize = consumed + kLzmaPropertiesSize;
    destinationSize = produced;
    return true;
}

bool LzmaDecompressor::CreateStreamState(void*& state) const
{
    LzmaStreamState* lzma = static_cast<LzmaStreamState*>(state);
    if (lzma == nullptr)
    {
        lzma = TavroNew<LzmaStreamState>(kMemFile);
        lzma->stream = LZMA_STREAM_INIT;
        lzma->initialised = false;
        state = lzma;
    }
    else if (lzma->initialised)
    {
        // Frees the old decoder before the reset below overwrites the only handle to it.
        lzma_end(&lzma->stream);
    }
    lzma->stream = LZMA_STREAM_INIT;
    // Reusing a state drops its limit, so LimitStreamWindow has to be called again after this and
    // before the first piece is decoded; a decoder already started ignores it.
    lzma->windowLimit = 0;
    lzma->initialised = false;
    lzma->finished = false;
    return true;
}

void LzmaDecompressor::DestroyStreamState(void* state) const
{
    LzmaStreamState* lzma = static_cast<LzmaStreamState*>(state);
    if (lzma == nullptr)
        return;
    if (lzma->initialised)
        lzma_end(&lzma->stream);
    TavroDelete(lzma, kMemFile);
}

void LzmaDecompressor::LimitStreamWindow(void* state, uint64_t windowLimit) const
{
    if (state != nullptr)
        static_cast<LzmaStreamState*>(state)->windowLimit = windowLimit;
}

bool LzmaDecompressor::IsStreamStateInitialised(const void* state)
{
    return state != nullptr && static_cast<const LzmaStreamState*>(state)->initialised;
}

bool LzmaDecompressor::DecompressStream(void* state, const void* source, uint64_t& sourceSize,
                                        void* destination, uint64_t& destinationSize, bool) const
{
    LzmaStreamState* lzma = static_cast<LzmaStreamState*>(state);
    uint64_t offered = sourceSize;
    uint64_t capacity = destinationSize;
    sourceSize = 0;
    destinationSize = 0;
    if (lzma == nullptr)
        return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(source);
    uint64_t start = 0;
    if (!lzma->initialised)
    {
        // The first piece must hold all 5 property bytes. A shorter one fails with nothing
        // consumed and leaves the state ready for another try.
        if (offered < kLzmaPropertiesSize || bytes == nullptr)
            return false;
        if (!StartDecoder(lzma->stream, bytes, lzma->windowLimit))
            return false;
        // Set before any decoding, so that the decoder is still released if RunDecoder fails.
        lzma->initialised = true;
        start = kLzmaPropertiesSize;
    }
    // Pieces offered after the end mark succeed with 0 bytes consumed and produced.
    if (lzma->finished)
    {
        sourceSize = start;
        return true;
    }
    uint64_t consumed = 0;
    uint64_t produced = 0;
    // Stands in for a null source, which must come with a sourceSize of 0, so that RunDecoder gets
    // a real address to offset.
    static const uint8_t kNoInput = 0;
    const uint8_t* input = bytes != nullptr ? bytes + start : &kNoInput;
    if (!RunDecoder(lzma->stream, input, offered - start, static_cast<uint8_t*>(destination), capacity,
                    consumed, produced, lzma->finished))
        return false;
    sourceSize = start + consumed;
    destinationSize = produced;
    return true;
}
