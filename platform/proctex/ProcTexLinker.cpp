// The kit's linker: packages pushed into a handle become prototype instances
// with uids unique across the handle; shuffles and selection choose what the
// linked data carries.
#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <set>

#include "platform/proctex/ProcTex.h"
#include "platform/proctex/ProcTexModel.h"

using namespace proctex;

// Linker handles point back here to reach the callback, so the context must stay alive while they
// push packages.
struct proctex_linker_context
{
    proctex_uid_changed_callback uidChanged = nullptr;
};

namespace
{
// Pairs an output with its selection mark. The mark stays in the linker; linking copies just the
// output.
struct ShuffledOutput
{
    LinkedOutput output;
    bool selected = false;
};
} // namespace

// Collects the contents of successive pushes. Graphs refer to instances by position and to inputs
// by uid, so instances must not be reordered or removed once a graph names them.
struct proctex_linker_handle
{
    proctex_linker_context* context = nullptr;
    std::vector<LinkedInput> inputs;
    std::vector<LinkedInstance> instances;
    std::vector<LinkedGraph> graphs;
    std::vector<ShuffledOutput> shuffles;
    // One set serves all kinds, so an output whose uid equals an input's is renumbered too. Its
    // ordering gives Fresh the largest uid.
    std::set<uint32_t> uids; // every input, program and shuffle uid in use
    // Backs the pointer returned by the last link call.
    std::vector<uint8_t> linked;

    // A uid not yet in use: the given one when free, else the next above the
    // largest, reported through the callback.
    uint32_t Claim(uint32_t uid, unsigned kind)
    {
        // The insert both tests the uid and takes it.
        if (uids.insert(uid).second)
            return uid;
        // With 3 and 10 in use, a second claim for 10 yields 11, and the callback hears (10, 11).
        uint32_t fresh = Fresh();
        if (context->uidChanged != nullptr)
            context->uidChanged(context, kind, uid, fresh);
        return fresh;
    }
    uint32_t Fresh()
    {
        // Normally the first try succeeds. If the largest uid is 0xFFFFFFFF the sum wraps to 0,
        // and the loop then walks up to the first free number.
        uint32_t fresh = uids.empty() ? 1 : *uids.rbegin() + 1;
        while (!uids.insert(fresh).second)
            ++fresh;
        return fresh;
    }
    const LinkedGraph* FindGraph(uint32_t uid) const
    {
        for (const LinkedGraph& graph : graphs)
            if (graph.uid == uid)
                return &graph;
        return nullptr;
    }
};

extern "C"
{

    int proctex_linker_context_init(proctex_linker_context** context, unsigned version, unsigned platform)
    {
        if (context == nullptr)
            return PROCTEX_ERROR_ARGUMENT;
        *context = nullptr;
        // The version has to match exactly; a newer or older one is refused.
        if (version != PROCTEX_LINKER_VERSION || platform != PROCTEX_LINKER_PLATFORM)
            return PROCTEX_ERROR_ARGUMENT;
        *context = new (std::nothrow) proctex_linker_context();
        return *context != nullptr ? PROCTEX_OK : PROCTEX_ERROR_MEMORY;
    }

    int proctex_linker_context_set_callback(proctex_linker_context* context, unsigned slot, void* callback)
    {
        if (context == nullptr || slot != PROCTEX_LINKER_CALLBACK_UID_CHANGED)
            return PROCTEX_ERROR_ARGUMENT;
        // A null callback turns the reports off, as Claim checks before calling.
        context->uidChanged = reinterpret_cast<proctex_uid_changed_callback>(callback);
        return PROCTEX_OK;
    }

    int proctex_linker_context_release(proctex_linker_context* context)
    {
        if (context == nullptr)
            return PROCTEX_ERROR_ARGUMENT;
        delete context;
        return PROCTEX_OK;
    }

    int proctex_linker_handle_init(proctex_linker_handle** handle, proctex_linker_context* context)
    {
        if (handle == nullptr)
            return PROCTEX_ERROR_ARGUMENT;
        *handle = nullptr;
        if (context == nullptr)
            return PROCTEX_ERROR_ARGUMENT;
        *handle = new (std::nothrow) proctex_linker_handle();
        if (*handle == nullptr)
            return PROCTEX_ERROR_MEMORY;
        (*handle)->context = context;
        return PROCTEX_OK;
    }

    // Handles each prototype in two steps, inputs before outputs, because the output programs name
    // inputs by package uid and need the finished mapping to linked uids.
    int proctex_linker_handle_push_assembly_memory(proctex_linker_handle* handle, const void* bytes,
                                                   size_t size)
    {
        if (handle == nullptr || bytes == nullptr)
            return PROCTEX_ERROR_ARGUMENT;
        Package package;
        // The whole package is read before the handle is touched, so one that does not read leaves
        // the handle unchanged.
        if (!ReadPackage(bytes, size, package))
            return PROCTEX_ERROR_DATA;
        for (const Prototype& prototype : package.prototypes)
        {
            LinkedInstance instance;
            // Made anew for each prototype, which keeps equal input uids in two prototypes apart.
            std::map<uint32_t, uint32_t> inputUids; // package uid -> linked uid
            for (const Input& input : prototype.inputs)
            {
                LinkedInput linked;
                linked.uid = handle->Claim(input.uid, PROCTEX_UID_INPUT);
                linked.type = input.type;
                std::memcpy(linked.value, input.value, sizeof(linked.value));
                inputUids[input.uid] = linked.uid;
                // Name and type must both match; an input with the reserved name but another type
                // is kept as an ordinary input.
                if (input.name == kOutputSizeInput && input.type == PROCTEX_INPUT_INTEGER2)
                    instance.outputSizeUid = linked.uid;
                if (input.name == kRandomSeedInput && input.type == PROCTEX_INPUT_INTEGER1)
                    instance.randomSeedUid = linked.uid;
                handle->inputs.push_back(linked);
            }
            // Taken before the push_back, so it is the position the new instance is about to get.
            uint32_t instanceIndex = uint32_t(handle->instances.size());
            handle->instances.push_back(instance);
            for (const GraphOutput& output : prototype.outputs)
            {
                LinkedGraph graph;
                graph.uid = handle->Claim(output.uid, PROCTEX_UID_OUTPUT);
                graph.instance = instanceIndex;
                graph.nodes = output.nodes;
                // If package input 5 was renumbered to 12, a tint node naming 5 now names 12. The
                // nodes are the graph's own copy, so the package is not altered.
                for (Node& node : graph.nodes)
                    if (node.op == Op::kTint || node.op == Op::kImage)
                        node.uid = inputUids[node.uid];
                handle->graphs.push_back(std::move(graph));
            }
        }
        return PROCTEX_OK;
    }

    int proctex_linker_handle_shuffle_output(proctex_linker_handle* handle, unsigned* newUid, unsigned format,
                                             unsigned mipmaps, unsigned /*mode*/,
                                             const proctex_shuffle_desc* desc)
    {
        if (handle == nullptr || newUid == nullptr || desc == nullptr || mipmaps > 16)
            return PROCTEX_ERROR_ARGUMENT;
        // Sources are linked uids of programs already pushed, so a caller has to apply any
        // reported uid changes before filling the descriptor.
        for (const proctex_shuffle_channel& channel : desc->channels)
        {
            if (handle->FindGraph(uint32_t(channel.sourceUid)) == nullptr)
                return PROCTEX_ERROR_UNKNOWN_UID;
            if (channel.sourceChannel < 0 || channel.sourceChannel > 3)
                return PROCTEX_ERROR_ARGUMENT;
        }
        ShuffledOutput shuffle;
        // Fresh is used instead of Claim because no old uid exists to report; the caller learns
        // the number through newUid.
        shuffle.output.uid = handle->Fresh();
        shuffle.output.format = format;
        shuffle.output.mipmaps = mipmaps;
        shuffle.output.desc = *desc;
        // A new shuffle starts unselected and needs a select call before link will include it.
        handle->shuffles.push_back(shuffle);
        *newUid = shuffle.output.uid;
        return PROCTEX_OK;
    }

    int proctex_linker_handle_constant_input(proctex_linker_handle* handle, unsigned inputUid,
                                             const int32_t value[4])
    {
        if (handle == nullptr || value == nullptr)
            return PROCTEX_ERROR_ARGUMENT;
        for (LinkedInput& input : handle->inputs)
        {
            if (input.uid != inputUid)
                continue;
            // A constant keeps the input's own kind: integers as given, floats converted.
            for (int i = 0; i < 4; ++i)
            {
                // For a float input, 1 is stored as the bits of 1.0f (0x3F800000); for an integer
                // input it is stored as 1.
                if (IsIntegerInput(input.type))
                    input.value[i] = uint32_t(value[i]);
                else
                {
                    float f = float(value[i]);
                    std::memcpy(&input.value[i], &f, 4);
                }
            }
            // The input is marked, not erased, so programs that name its uid still find the value
            // while the engine leaves it out of the list callers see.
            input.constant = 1;
            return PROCTEX_OK;
        }
        return PROCTEX_ERROR_UNKNOWN_UID;
    }

    // Selections add up over calls until PROCTEX_SELECT_NONE clears them. The uid names a source
    // program, not the shuffle's own uid.
    int proctex_linker_handle_select_outputs(proctex_linker_handle* handle, unsigned mode, unsigned uid)
    {
        if (handle == nullptr)
            return PROCTEX_ERROR_ARGUMENT;
        if (mode == PROCTEX_SELECT_NONE)
        {
            for (ShuffledOutput& shuffle : handle->shuffles)
                shuffle.selected = false;
            return PROCTEX_OK;
        }
        if (mode != PROCTEX_SELECT_ONE)
            return PROCTEX_ERROR_ARGUMENT;
        bool found = false;
        // One matching channel is enough: a shuffle drawing on programs 3 and 4 is selected by
        // either uid.
        for (ShuffledOutput& shuffle : handle->shuffles)
            for (const proctex_shuffle_channel& channel : shuffle.output.desc.channels)
                if (uint32_t(channel.sourceUid) == uid)
                {
                    shuffle.selected = true;
                    found = true;
                }
        return found ? PROCTEX_OK : PROCTEX_ERROR_UNKNOWN_UID;
    }

    int proctex_linker_handle_link(proctex_linker_handle* handle, const void** data, size_t* size)
    {
        if (handle == nullptr || data == nullptr || size == nullptr)
            return PROCTEX_ERROR_ARGUMENT;
        *data = nullptr;
        *size = 0;
        // The selected shuffles, the programs they read and the instances of those.
        Linked linked;
        // A set, since several channels and shuffles may read the same program, which needs to be
        // carried once.
        std::set<uint32_t> graphs;
        for (const ShuffledOutput& shuffle : handle->shuffles)
            if (shuffle.selected)
            {
                linked.outputs.push_back(shuffle.output);
                for (const proctex_shuffle_channel& channel : shuffle.output.desc.channels)
                    graphs.insert(uint32_t(channel.sourceUid));
            }
        // With nothing selected the linked data carries every pushed program
        // and no output: enough to list the inputs.
        linked.inputs = handle->inputs;
        // Instances are copied whole even when graphs are left out, because each graph refers to
        // its instance by index and a gap would shift the later ones.
        linked.instances = handle->instances;
        for (const LinkedGraph& graph : handle->graphs)
            if (linked.outputs.empty() || graphs.count(graph.uid) != 0)
                linked.graphs.push_back(graph);
        // Replaces the bytes of the previous link, so pointers returned by an earlier call must no
        // longer be used.
        handle->linked = WriteLinked(linked);
        *data = handle->linked.data();
        *size = handle->linked.size();
        return PROCTEX_OK;
    }

    int proctex_linker_handle_release(proctex_linker_handle* handle)
    {
        if (handle == nullptr)
            return PROCTEX_ERROR_ARGUMENT;
        // The linked bytes go with the handle, so an engine handle opened on them has to be
        // released first.
        delete handle;
        return PROCTEX_OK;
    }
}
