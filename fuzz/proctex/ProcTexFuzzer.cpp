// Any bytes as a kit package (pushed, every output shuffled straight, linked,
// opened and rendered) and as linked data (opened and rendered). Renders larger
// than a megabyte are refused by the allocation, so a size input cannot make
// a run slow.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/proctex/ProcTex.h"
#include "platform/proctex/ProcTexModel.h"

namespace
{
void* Allocate(size_t size, size_t alignment, void*)
{
    if (size > (1u << 20))
        return nullptr;
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void Deliver(proctex_handle*, unsigned, const proctex_output_result* result, void*)
{
    std::free(result->buffer);
}

void RenderAll(proctex_context* engine, const void* data, size_t size)
{
    proctex_handle* handle = nullptr;
    if (proctex_handle_init(&handle, engine, data, size, nullptr) != 0)
        return;
    proctex::Linked linked;
    if (!proctex::ReadLinked(data, size, linked))
        std::abort(); // the handle opened what the reader refuses
    for (const proctex::LinkedOutput& output : linked.outputs)
    {
        unsigned uid = output.uid;
        proctex_handle_push_outputs(handle, PROCTEX_OUTPUTS_PUSH, &uid, 1, 0);
    }
    proctex_handle_start(handle, 0);
    proctex_handle_release(handle);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A size of 0 tells the kit to take the size from the data's own header,
    // which an empty input does not have: callers never pass one.
    if (size == 0)
        return 0;
    proctex_callbacks callbacks{&Allocate, &Deliver, nullptr};
    proctex_context* engine = nullptr;
    proctex_context_init(&engine, &callbacks);
    RenderAll(engine, data, size);

    proctex_linker_context* context = nullptr;
    proctex_linker_handle* linker = nullptr;
    proctex_linker_context_init(&context, PROCTEX_LINKER_VERSION, PROCTEX_LINKER_PLATFORM);
    proctex_linker_handle_init(&linker, context);
    proctex::Package package;
    if (proctex_linker_handle_push_assembly_memory(linker, data, size) == 0 &&
        proctex::ReadPackage(data, size, package))
    {
        for (const proctex::Prototype& prototype : package.prototypes)
            for (const proctex::GraphOutput& output : prototype.outputs)
            {
                proctex_shuffle_desc desc{};
                for (int k = 0; k < 4; ++k)
                    desc.channels[k] = {int32_t(output.uid), k, 0.0f, 1.0f};
                unsigned shuffled = 0;
                proctex_linker_handle_shuffle_output(linker, &shuffled, 0, 0, 2, &desc);
                proctex_linker_handle_select_outputs(linker, PROCTEX_SELECT_ONE, output.uid);
            }
        const void* linked = nullptr;
        size_t linkedSize = 0;
        if (proctex_linker_handle_link(linker, &linked, &linkedSize) == 0)
            RenderAll(engine, linked, linkedSize);
    }
    proctex_linker_handle_release(linker);
    proctex_linker_context_release(context);
    proctex_context_release(engine);
    return 0;
}
