/*
 * Runs one computation of a material state: the cache is asked first, then changed inputs and
 * needed outputs are handed to the kit. StartComputation drives it in two passes over ApplyInputs
 * and PushOutputs. Pass 0 sets values and pushes outputs; pass 1 announces the same work as hints.
 * The passes share a set of output uids and the somethingToDo flag, and PushOutputs resets both
 * when it finds nothing to push. The system's output table holds what the latest pass pushed,
 * keyed by linked uid.
 */
#include <algorithm>
#include <vector>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/shaders/substance/ProceduralMaterialState.h"
#include "runtime/shaders/substance/SubstanceInputValues.h"
#include "runtime/shaders/substance/SubstanceLinkedData.h"
#include "runtime/shaders/substance/SubstanceSystem.h"

namespace
{
constexpr int32_t kImageInput = 5;

void Report(const char* message, int32_t instanceID, int32_t code)
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->ReportError(message, instanceID, code);
    else
        ReportMessageFormat(kLogModeError, instanceID, __LINE__, "%s Error Code (%u)", message,
                            uint32_t(code));
}

// Such an input was handed to the linker as a constant by PackSubstances, so it may have no index
// in the linked data, and pass 0 does not set its value.
bool IsWiredConstant(const ProceduralMaterialState& state, const SubstanceInput& input)
{
    return (state.m_Flags & kSubstanceConstantsWired) != 0 &&
           (input.name == "$outputsize" || input.name == "$randomseed");
}

proctex_handle* KitHandle(const ProceduralMaterialState& state)
{
    return state.GetLinkedData() != nullptr ? state.GetLinkedData()->handle : nullptr;
}

// The kit renders an image input at the size of the outputs, so the texture
// is asked for at that size: "$outputsize" (log2 of each side), else 256.
void OutputSize(const ProceduralMaterialState& state, uint32_t& width, uint32_t& height)
{
    // A log2 of 8 gives the 256 fallback; scalars of 9 and 10 give 512 x 1024.
    int32_t log2Width = 8, log2Height = 8;
    for (const SubstanceInput& input : state.m_Inputs)
        if (input.name == "$outputsize")
        {
            log2Width = SubstanceScalarToInteger(input.value.scalar[0]);
            log2Height = SubstanceScalarToInteger(input.value.scalar[1]);
        }
    // The clamp keeps each side within 1 to 4096, which bounds the shift and fits the 16-bit sizes
    // of the image descriptor.
    width = 1u << std::clamp(log2Width, 0, 12);
    height = 1u << std::clamp(log2Height, 0, 12);
}
} // namespace

// True covers a broken state, a full cache hit and a run handed to the kit; false means there is
// no system or handle, or nothing to render.
bool ProceduralMaterialState::StartComputation(SubstanceOutputResults& results)
{
    if ((m_Flags & kSubstanceBroken) != 0)
        return true;
    std::set<uint32_t> cached;
    if (ReadOutputsFromCache(cached, results))
    {
        // A cache hit settles the apply and rebuild requests. kSubstanceInputChanged stays set,
        // because the kit has not been given the new value and the next real run must still set
        // it.
        for (SubstanceInput& input : m_Inputs)
            input.flags &= ~kSubstanceInputMustApply;
        m_Flags &= ~kSubstanceFullRebuild;
        return true;
    }
    SubstanceSystem* system = GetSubstanceSystem();
    proctex_handle* handle = KitHandle(*this);
    if (system == nullptr || handle == nullptr)
        return false;
    system->SetActiveLinkedData(GetLinkedData());
    bool fullRebuild = (m_Flags & kSubstanceFullRebuild) != 0;
    // Cleared only once a handle is there, so a rebuild request survives the early return above.
    m_Flags &= ~kSubstanceFullRebuild;
    bool readable = (m_Flags & kSubstanceReadable) != 0;
    bool somethingToDo = false;
    std::set<uint32_t> outputs;
    ApplyInputs(somethingToDo, 0, outputs);
    if (fullRebuild || readable)
        for (const SubstanceOutputInfo& info : m_OutputInfos)
            outputs.insert(info.GetOutputUID());
    // Say a changed input alters outputs 11 and 12, and 12 was found in the cache: pass 0 sets the
    // input and pushes 11 alone, then pass 1 hints the input and 11. The order matters, as
    // ApplyInputs clears the changed flag in pass 1, after pass 0 has read it.
    PushOutputs(somethingToDo, 0, outputs, cached);
    ApplyInputs(somethingToDo, 1, outputs);
    PushOutputs(somethingToDo, 1, outputs, cached);
    // PushOutputs lowers somethingToDo when nothing is left to push, so a rebuild or a readable
    // material has to raise it again here.
    if (fullRebuild || readable)
        somethingToDo = true;
    if (!readable && !somethingToDo)
    {
        proctex_handle_flush(handle);
        return false;
    }
    int code = proctex_handle_start(handle, 0);
    if (code != 0)
        Report("Failed to start substance computation", m_MaterialInstanceID, code);
    proctex_handle_flush(handle);
    WriteOutputsToCache(results, cached);
    return true;
}

// Has the texture drawn into a new RGBA32 buffer kept in the record, at most 4096 x 4096 x 4 bytes
// or 64 MiB. The descriptor is zeroed first, so an early return leaves it empty instead of with
// the previous pixels pointer.
void ProceduralMaterialState::FillInputImage(SubstanceInputImage& record)
{
    SubstanceSystem* system = GetSubstanceSystem();
    record.ReleaseConverted();
    record.descriptor = proctex_image_desc{};
    if (system == nullptr)
        return;
    uint32_t width = 0, height = 0;
    OutputSize(*this, width, height);
    record.converted = static_cast<uint8_t*>(SubstanceSystem::OnMalloc(size_t(width) * height * 4, 16));
    if (record.converted == nullptr)
        return;
    ImageReference image(int(width), int(height), int(width * 4), kTexFormatRGBA32, record.converted);
    system->RequestTextureInput(m_MaterialInstanceID, record.textureInstanceID, &image);
    record.descriptor.width = uint16_t(width);
    record.descriptor.height = uint16_t(height);
    record.descriptor.rowBytes = width * 4;
    record.descriptor.pixels = record.converted;
}

void ProceduralMaterialState::ApplyInputs(bool& somethingToDo, int pass, std::set<uint32_t>& outputs)
{
    proctex_handle* handle = KitHandle(*this);
    size_t image = 0;
    for (SubstanceInput& input : m_Inputs)
    {
        bool wired = IsWiredConstant(*this, input);
        bool mustApply = (input.flags & kSubstanceInputMustApply) != 0;
        if (mustApply)
            somethingToDo = true;
        if (wired && !mustApply)
            continue;
        if (pass == 0)
        {
            bool changed = (input.flags & kSubstanceInputChanged) != 0;
            if (mustApply || changed || input.internalType == kImageInput)
            {
                if (!wired)
                {
                    int status = 0;
                    int32_t type = input.internalType;
                    if (type >= 0 && type <= 3)
                        status = proctex_handle_set_input(handle, 0, input.internalIndex, type,
                                                          input.value.scalar, nullptr);
                    else if (IsSubstanceIntegerType(type))
                    {
                        int32_t values[4];
                        for (int i = 0; i < 4; ++i)
                            values[i] = SubstanceScalarToInteger(input.value.scalar[i]);
                        status =
                            proctex_handle_set_input(handle, 0, input.internalIndex, type, values, nullptr);
                    }
                    else if (type == kImageInput)
                    {
                        if (image < m_InputImages.size())
                        {
                            FillInputImage(m_InputImages[image]);
                            status = proctex_handle_set_input(handle, 0, input.internalIndex, type,
                                                              &m_InputImages[image].descriptor, nullptr);
                        }
                        else
                            Report("Failed to apply substance input image", m_MaterialInstanceID, 0);
                    }
                    else
                        Report("Unsupported substance input type", m_MaterialInstanceID, 0);
                    if (status != 0)
                        Report("Failed to apply substance input", m_MaterialInstanceID, 0);
                }
                // A wired input gets this far only when it must apply; it then just marks its
                // outputs for rendering.
                outputs.insert(input.alteredTexturesUID.begin(), input.alteredTexturesUID.end());
            }
        }
        else
        {
            if ((input.flags & (kSubstanceInputChanged | kSubstanceInputStoredChanged)) != 0)
            {
                if ((input.flags & kSubstanceInputNoHint) == 0)
                {
                    int code = proctex_handle_set_input(handle, PROCTEX_HINT, input.internalIndex,
                                                        input.internalType, nullptr, nullptr);
                    if (code != 0)
                        Report("Failed to apply substance input as hint", m_MaterialInstanceID, code);
                }
                // kSubstanceInputStoredChanged is left set here, so such an input is hinted again
                // on the next run.
                somethingToDo = true;
                input.flags &= ~kSubstanceInputChanged;
            }
            if (mustApply)
            {
                somethingToDo = true;
                input.flags &= ~kSubstanceInputMustApply;
            }
        }
        // Advances even when this pass set nothing, so that the n-th image input keeps to the n-th
        // record of m_InputImages.
        if (input.internalType == kImageInput)
            ++image;
    }
}

void ProceduralMaterialState::PushOutputs(bool& somethingToDo, int pass, std::set<uint32_t>& outputs,
                                          const std::set<uint32_t>& cached)
{
    SubstanceSystem* system = GetSubstanceSystem();
    // Outputs that have a texture but no data yet are rendered even if no input changed.
    if (pass == 0)
        for (const SubstanceOutputInfo& info : m_OutputInfos)
            if (info.textureInstanceID != 0 && !info.hasData)
            {
                outputs.insert(info.GetOutputUID());
                somethingToDo = true;
            }
    std::map<uint32_t, SubstanceOutputInfo>& table = system->GetOutputTable();
    table.clear();
    std::vector<unsigned> pushed;
    for (const SubstanceOutputInfo& info : m_OutputInfos)
        if (info.textureInstanceID != 0 && outputs.count(info.GetOutputUID()) != 0 &&
            cached.count(info.GetOutputUID()) == 0)
        {
            table[info.GetLinkedUID()] = info;
            pushed.push_back(info.GetLinkedUID());
        }
    if (pushed.empty())
    {
        // With the set emptied in pass 0, pass 1 pushes nothing either and lowers the flag again
        // if ApplyInputs raised it in between.
        outputs.clear();
        somethingToDo = false;
        return;
    }
    unsigned flags = pass == 0 ? PROCTEX_OUTPUTS_PUSH : PROCTEX_OUTPUTS_PUSH | PROCTEX_HINT;
    int code =
        proctex_handle_push_outputs(KitHandle(*this), flags, pushed.data(), unsigned(pushed.size()), 0);
    if (code != 0)
        Report("Failed to apply substance texture outputs", m_MaterialInstanceID, code);
}
