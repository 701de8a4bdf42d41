// The kit's engine: a handle over linked data holds the current input values
// and the outputs pushed for the next start, which renders them and delivers
// each through the context's callback.
#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "platform/proctex/ProcTex.h"
#include "platform/proctex/ProcTexModel.h"
#include "platform/proctex/ProcTexRender.h"

using namespace proctex;

// Handles keep a plain pointer to their context and call its callbacks during a start, so the
// context has to outlive them.
struct proctex_context
{
    proctex_callbacks callbacks{};
};

// The vectors values and images run parallel to linked.inputs and share its index, called a slot
// here. Callers use a different index, a position in listed, which has to be translated before
// either vector is touched.
struct proctex_handle
{
    proctex_context* context = nullptr;
    Linked linked;
    // With inputs A, B and C where A is constant, this holds {1, 2}, so the caller's index 0 means
    // slot 1.
    std::vector<uint32_t> listed; // indices into linked.inputs of the inputs callers see
    // Raw 32-bit words; the input's type decides whether they are read as integers or as float
    // bits.
    std::vector<std::array<uint32_t, 4>> values;
    // Borrowed pointers, null where the caller has supplied no image since the last start.
    std::vector<const proctex_image_desc*> images;
    std::vector<uint32_t> pushed;
    uint8_t budget[112] = {};

    const LinkedInput* FindInput(uint32_t uid, size_t& index) const
    {
        for (size_t i = 0; i < linked.inputs.size(); ++i)
            if (linked.inputs[i].uid == uid)
            {
                index = i;
                return &linked.inputs[i];
            }
        return nullptr;
    }
    // The input's value as floats; channels the type lacks read 1, a single
    // value stands for grey.
    std::array<float, 4> ColourOf(uint32_t uid) const
    {
        std::array<float, 4> colour = {1.0f, 1.0f, 1.0f, 1.0f};
        size_t index = 0;
        const LinkedInput* input = FindInput(uid, index);
        if (input == nullptr)
            return colour;
        uint32_t count = InputScalarCount(input->type);
        for (uint32_t c = 0; c < count; ++c)
        {
            uint32_t word = values[index][c];
            float value = 0;
            // Integers are converted by value, so 2 becomes 2.0f, while float words are copied bit
            // for bit.
            if (IsIntegerInput(input->type))
                value = float(int32_t(word));
            else
                std::memcpy(&value, &word, 4);
            colour[c] = value;
        }
        // A single 0.5 becomes (0.5, 0.5, 0.5, 1): the grey spreads to the first three channels
        // and the fourth stays 1.
        if (count == 1)
            colour[1] = colour[2] = colour[0];
        return colour;
    }
    // Reads one word (0 to 3) of an input as an integer without looking at its type. The fallback
    // covers both a program instance that has no such input and a uid absent from the data.
    int32_t IntegerOf(uint32_t uid, uint32_t word, int32_t fallback) const
    {
        size_t index = 0;
        if (uid == kNoInput || FindInput(uid, index) == nullptr)
            return fallback;
        return int32_t(values[index][word]);
    }
    const LinkedGraph* FindGraph(uint32_t uid) const
    {
        for (const LinkedGraph& graph : linked.graphs)
            if (graph.uid == uid)
                return &graph;
        return nullptr;
    }
    const LinkedOutput* FindOutput(uint32_t uid) const
    {
        for (const LinkedOutput& output : linked.outputs)
            if (output.uid == uid)
                return &output;
        return nullptr;
    }
};

namespace
{
uint32_t SideOf(int32_t log2)
{
    // The clamp keeps the shift valid whatever value the caller set: 8 gives 256, 20 is cut to 12
    // and gives 4096, and -1 gives 1.
    return 1u << std::clamp<int32_t>(log2, 0, int32_t(kMaxSizeLog2));
}

// Renders one output in three stages: gather the current input values for each source program,
// render the largest level and derive the smaller ones, then hand the buffer to the deliver
// callback.
int RenderOutput(proctex_handle* handle, const LinkedOutput& output)
{
    ProgramInputs inputs[4];
    const ProgramInputs* sources[4] = {};
    // The size comes from the instance behind channel 0 alone; programs feeding the other channels
    // are rendered at that same size.
    const LinkedGraph* first = handle->FindGraph(uint32_t(output.desc.channels[0].sourceUid));
    const LinkedInstance& sizing = handle->linked.instances[first->instance];
    uint32_t width = SideOf(handle->IntegerOf(sizing.outputSizeUid, 0, int32_t(kDefaultSizeLog2)));
    uint32_t height = SideOf(handle->IntegerOf(sizing.outputSizeUid, 1, int32_t(kDefaultSizeLog2)));
    for (int k = 0; k < 4; ++k)
    {
        const LinkedGraph* graph = handle->FindGraph(uint32_t(output.desc.channels[k].sourceUid));
        // Channels that read the same program share one ProgramInputs. For sources A, A, B, A only
        // inputs[0] and inputs[2] are filled, and the channels point at entries 0, 0, 2 and 0.
        for (int j = 0; j < k && sources[k] == nullptr; ++j)
            if (inputs[j].graph == graph)
                sources[k] = &inputs[j];
        if (sources[k] != nullptr)
            continue;
        ProgramInputs& program = inputs[k];
        program.graph = graph;
        const LinkedInstance& instance = handle->linked.instances[graph->instance];
        program.seed = uint32_t(handle->IntegerOf(instance.randomSeedUid, 0, 0));
        // Both vectors are indexed by node position, so entries of nodes that are neither tint nor
        // image simply stay at their initial value.
        program.tints.resize(graph->nodes.size());
        program.images.resize(graph->nodes.size());
        for (size_t i = 0; i < graph->nodes.size(); ++i)
        {
            const Node& node = graph->nodes[i];
            size_t index = 0;
            if (node.op == Op::kTint)
                program.tints[i] = handle->ColourOf(node.uid);
            else if (node.op == Op::kImage && handle->FindInput(node.uid, index) != nullptr)
                program.images[i] = handle->images[index];
        }
        sources[k] = &program;
    }
    // A request beyond the full chain is cut to it: 12 levels asked for 256 x 256 become 9, from
    // 256 down to 1.
    uint32_t levels = output.mipmaps == 0 ? FullMipCount(width, height)
                                          : std::min(output.mipmaps, FullMipCount(width, height));
    size_t bytes = MipChainBytes(width, height, levels);
    const proctex_callbacks& callbacks = handle->context->callbacks;
    uint8_t* pixels = static_cast<uint8_t*>(callbacks.allocate(bytes, 16, callbacks.user));
    if (pixels == nullptr)
        return PROCTEX_ERROR_MEMORY;
    // This must come before BuildMipChain, which works from the largest level at the start of the
    // buffer.
    RenderShuffledLevel(output.desc, sources, width, height, pixels);
    BuildMipChain(pixels, width, height, levels);
    proctex_output_result result{};
    result.buffer = pixels;
    result.width = uint16_t(width);
    result.height = uint16_t(height);
    result.format = PROCTEX_FORMAT_RGBA;
    // A full chain is reported as 0, not as its level count, matching how it was requested; the
    // receiver derives the count from the size.
    result.mipmaps = uint8_t(output.mipmaps == 0 ? 0 : levels);
    // The buffer passes to the receiver here, but result is a local and is gone once the
    // callback's caller returns.
    callbacks.deliver(handle, output.uid, &result, callbacks.user);
    return PROCTEX_OK;
}
} // namespace

extern "C"
{

    int proctex_context_init(proctex_context** context, const proctex_callbacks* callbacks)
    {
        if (context == nullptr)
            return PROCTEX_ERROR_ARGUMENT;
        *context = nullptr;
        // Both callbacks are demanded up front because RenderOutput calls them without checking.
        if (callbacks == nullptr || callbacks->allocate == nullptr || callbacks->deliver == nullptr)
            return PROCTEX_ERROR_ARGUMENT;
        *context = new (std::nothrow) proctex_context();
        if (*context == nullptr)
            return PROCTEX_ERROR_MEMORY;
        (*context)->callbacks = *callbacks;
        return PROCTEX_OK;
    }

    int proctex_context_release(proctex_context* context)
    {
        if (context == nullptr)
            return PROCTEX_ERROR_ARGUMENT;
        // Handles are not tracked or released here, so they should be released first.
        delete context;
        return PROCTEX_OK;
    }

    int proctex_handle_init(proctex_handle** handle, proctex_context* context, const void* data, size_t size,
                            void* /*reserved*/)
    {
        if (handle == nullptr)
            return PROCTEX_ERROR_ARGUMENT;
        *handle = nullptr;
        if (context == nullptr || data == nullptr)
            return PROCTEX_ERROR_ARGUMENT;
        proctex_handle* created = new (std::nothrow) proctex_handle();
        if (created == nullptr)
            return PROCTEX_ERROR_MEMORY;
        // On failure the caller's handle is still null, and the half-built object is deleted here.
        if (!ReadLinked(data, size, created->linked))
        {
            delete created;
            return PROCTEX_ERROR_DATA;
        }
        created->context = context;
        // Every input, constant or not, gets a slot holding its stored value, since programs look
        // inputs up by uid among all of them. Only the non-constant ones become visible to
        // callers.
        for (size_t i = 0; i < created->linked.inputs.size(); ++i)
        {
            const LinkedInput& input = created->linked.inputs[i];
            created->values.push_back({input.value[0], input.value[1], input.value[2], input.value[3]});
            if (input.constant == 0)
                created->listed.push_back(uint32_t(i));
        }
        created->images.assign(created->linked.inputs.size(), nullptr);
        *handle = created;
        return PROCTEX_OK;
    }

    int proctex_handle_release(proctex_handle* handle)
    {
        if (handle == nullptr)
            return PROCTEX_ERROR_ARGUMENT;
        delete handle;
        return PROCTEX_OK;
    }

    // Callers can list the inputs by counting up from 0 until PROCTEX_ERROR_INDEX comes back.
    int proctex_handle_get_input_desc(proctex_handle* handle, unsigned index, proctex_input_desc* desc)
    {
        if (handle == nullptr || desc == nullptr)
            return PROCTEX_ERROR_ARGUMENT;
        if (index >= handle->listed.size())
            return PROCTEX_ERROR_INDEX;
        const LinkedInput& input = handle->linked.inputs[handle->listed[index]];
        desc->uid = input.uid;
        desc->type = input.type;
        // Points into the handle's own data, so it is valid until the handle is released. It stays
        // the stored default even after proctex_handle_set_input has changed the current value.
        desc->defaultValue = input.value;
        return PROCTEX_OK;
    }

    int proctex_handle_set_input(proctex_handle* handle, unsigned flags, unsigned index, int type,
                                 const void* value, void* /*reserved*/)
    {
        if (handle == nullptr)
            return PROCTEX_ERROR_ARGUMENT;
        if (index >= handle->listed.size())
            return PROCTEX_ERROR_INDEX;
        uint32_t slot = handle->listed[index];
        if (handle->linked.inputs[slot].type != type)
            return PROCTEX_ERROR_TYPE;
        // A hint is still checked for index and type, but changes nothing.
        if ((flags & PROCTEX_HINT) != 0)
            return PROCTEX_OK;
        if (value == nullptr)
            return PROCTEX_ERROR_ARGUMENT;
        // Only the descriptor's pointer is kept, whereas other values are copied and persist from
        // start to start until set again.
        if (type == PROCTEX_INPUT_IMAGE)
            handle->images[slot] = static_cast<const proctex_image_desc*>(value);
        else
            std::memcpy(handle->values[slot].data(), value, 4 * InputScalarCount(type));
        return PROCTEX_OK;
    }

    int proctex_handle_push_outputs(proctex_handle* handle, unsigned flags, const unsigned* uids,
                                    unsigned count, size_t /*user*/)
    {
        if (handle == nullptr || (uids == nullptr && count != 0))
            return PROCTEX_ERROR_ARGUMENT;
        // All uids are checked before one is queued, so an unknown uid leaves the earlier pushes
        // as they were.
        for (unsigned i = 0; i < count; ++i)
            if (handle->FindOutput(uids[i]) == nullptr)
                return PROCTEX_ERROR_UNKNOWN_UID;
        if ((flags & PROCTEX_HINT) != 0)
            return PROCTEX_OK;
        // A uid is queued once however often it is pushed: {7, 7, 9} queues 7 and 9, in that
        // order.
        for (unsigned i = 0; i < count; ++i)
            if (std::find(handle->pushed.begin(), handle->pushed.end(), uids[i]) == handle->pushed.end())
                handle->pushed.push_back(uids[i]);
        return PROCTEX_OK;
    }

    int proctex_handle_start(proctex_handle* handle, unsigned /*flags*/)
    {
        if (handle == nullptr)
            return PROCTEX_ERROR_ARGUMENT;
        std::vector<uint32_t> pushed;
        // Emptying the queue before rendering means that outputs pushed from inside the deliver
        // callback wait for the next start and do not disturb the loop below.
        pushed.swap(handle->pushed);
        int status = PROCTEX_OK;
        for (uint32_t uid : pushed)
        {
            // The lookup cannot fail: push_outputs accepted only known uids, and the output list
            // does not change after the handle is opened.
            int rendered = RenderOutput(handle, *handle->FindOutput(uid));
            // Keeps the first error but goes on rendering, so one failed output does not hold back
            // the others.
            status = status == PROCTEX_OK ? rendered : status;
        }
        // The caller's pixels need live only until the start that reads them.
        std::fill(handle->images.begin(), handle->images.end(), nullptr);
        return status;
    }

    int proctex_handle_flush(proctex_handle* handle)
    {
        if (handle == nullptr)
            return PROCTEX_ERROR_ARGUMENT;
        // Input values and image pointers already set are left in place.
        handle->pushed.clear();
        return PROCTEX_OK;
    }

    int proctex_handle_set_budget(proctex_handle* handle, unsigned /*flags*/, const void* budget,
                                  void* /*reserved*/, unsigned /*reservedCount*/)
    {
        if (handle == nullptr || budget == nullptr)
            return PROCTEX_ERROR_ARGUMENT;
        // Copies a fixed 112 bytes, so budget must point at no fewer.
        std::memcpy(handle->budget, budget, sizeof(handle->budget));
        return PROCTEX_OK;
    }
}
