/*
 * Links the packages of a batch of material states into one binary, opens a kit handle over it and
 * shares the record of both among the states. PackSubstances drives this: it pushes each package,
 * lays out the outputs' channels, selects outputs, links, and looks up the input indices. Uids
 * renamed by the linker arrive through LinkerUidChangedCallback, which writes to the state in
 * g_CallbackState, so that global has to name the state being pushed. Being a plain global, it
 * allows one linking call at a time.
 */
#include "runtime/shaders/substance/SubstanceLinking.h"

#include <cstring>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/shaders/substance/ProceduralMaterialState.h"
#include "runtime/shaders/substance/SubstanceInputValues.h"
#include "runtime/shaders/substance/SubstanceLinkedData.h"
#include "runtime/shaders/substance/SubstancePackageData.h"
#include "runtime/shaders/substance/SubstanceSystem.h"

namespace
{
// The state whose uids the linker's callback renames.
ProceduralMaterialState* g_CallbackState = nullptr;

constexpr int32_t kFormatAlphaFirst = 5; // ARGB32
constexpr int32_t kUsageNormalMap = 3;
constexpr int32_t kUsageSwizzledNormalMap = 4;

bool IsWiredConstantName(const EngineString& name)
{
    return name == "$outputsize" || name == "$randomseed";
}

void BreakAll(std::vector<ProceduralMaterialState*>& states)
{
    for (ProceduralMaterialState* state : states)
        state->m_Flags |= kSubstanceBroken;
}

// The linker, its handle and the packages' per-call fields, released on every
// way out of a linking call.
struct LinkerSession
{
    proctex_linker_context* context = nullptr;
    proctex_linker_handle* handle = nullptr;
    std::vector<ProceduralMaterialState*>* states = nullptr;

    bool Open()
    {
        return proctex_linker_context_init(&context, PROCTEX_LINKER_VERSION, PROCTEX_LINKER_PLATFORM) == 0 &&
               proctex_linker_context_set_callback(context, PROCTEX_LINKER_CALLBACK_UID_CHANGED,
                                                   reinterpret_cast<void*>(&LinkerUidChangedCallback)) == 0 &&
               proctex_linker_handle_init(&handle, context) == 0;
    }
    // May run twice, once by hand and once from the destructor, because it nulls both pointers.
    // The handle goes before the context it was made from.
    void Close()
    {
        if (handle != nullptr)
            proctex_linker_handle_release(handle);
        if (context != nullptr)
            proctex_linker_context_release(context);
        handle = nullptr;
        context = nullptr;
        // Without these resets the next linking call would take the packages for already pushed.
        // FillInputIdentifiers leaves states null, so its own session does not disturb the marks
        // of PackSubstances.
        if (states != nullptr)
            for (ProceduralMaterialState* state : *states)
                if (SubstancePackageData* package = state->GetPackageData())
                {
                    package->m_Pushed = false;
                    package->m_PushedPrototypes.clear();
                }
        g_CallbackState = nullptr;
    }
    ~LinkerSession() { Close(); }
};

// Fills the inputs' package uids from a link of the package alone.
bool FillInputIdentifiers(ProceduralMaterialState& state)
{
    SubstancePackageData* package = state.GetPackageData();
    LinkerSession session;
    const void* data = nullptr;
    size_t size = 0;
    if (package == nullptr || !session.Open() ||
        proctex_linker_handle_push_assembly_memory(session.handle, package->GetPackageBytes(),
                                                   package->GetPackageSize()) != 0 ||
        proctex_linker_handle_link(session.handle, &data, &size) != 0)
        return false;
    SubstanceSystem* system = GetSubstanceSystem();
    proctex_handle* kit = nullptr;
    if (system == nullptr || proctex_handle_init(&kit, system->GetKitContext(), data, size, nullptr) != 0)
        return true;
    for (SubstanceInput& input : state.m_Inputs)
    {
        proctex_input_desc desc{};
        if (proctex_handle_get_input_desc(kit, input.internalIndex, &desc) == 0)
            input.internalIdentifier = desc.uid;
    }
    // The kit handle was opened on the linker's output, so it is released before the session lets
    // go of the linker.
    proctex_handle_release(kit);
    return true;
}

void ReportAgainst(const ProceduralMaterialState& state, const char* message)
{
    ErrorStringObject(message, state.m_MaterialInstanceID);
}
} // namespace

// Matches the original uids, not the linked ones. The output loop has no break, since an output
// can also be the alpha source of others: renaming 10 to 110 changes the linked uid of output 10
// and the linked alpha source of an output 20 that reads its alpha from 10. A rename is ignored
// while no state is set.
void LinkerUidChangedCallback(proctex_linker_context*, unsigned kind, unsigned oldUid, unsigned newUid)
{
    ProceduralMaterialState* state = g_CallbackState;
    if (state == nullptr)
        return;
    if (kind == PROCTEX_UID_OUTPUT)
    {
        for (SubstanceOutputInfo& info : state->m_OutputInfos)
        {
            if (info.GetOutputUID() == oldUid)
                info.SetLinkedUID(newUid);
            if (info.GetAlphaSourceUID() == oldUid)
                info.SetLinkedAlphaSourceUID(newUid);
        }
    }
    else if (kind == PROCTEX_UID_INPUT)
    {
        for (SubstanceInput& input : state->m_Inputs)
            if (input.internalIdentifier == oldUid)
            {
                input.linkUID = newUid;
                break;
            }
    }
}

// Replaces each output by one whose channels suit its texture format and usage, starting from the
// linked uids that the package push left. Stops at the first failing code, when earlier outputs
// already carry their shuffled uids.
int ShuffleOutputs(proctex_linker_handle* handle, std::vector<SubstanceOutputInfo>& outputs,
                   std::vector<SubstanceInput>& inputs)
{
    for (SubstanceOutputInfo& info : outputs)
    {
        // Kept because PackSubstances later selects the output by this uid, after the linked one
        // has been overwritten.
        info.preShuffleUID = int32_t(info.GetLinkedUID());
        int32_t source = int32_t(info.GetLinkedUID());
        // Descriptor entries of red, green, blue and alpha.
        static constexpr int kStraight[4] = {0, 1, 2, 3};
        // ARGB32 has alpha in entry 0, which moves red to 1, green to 2 and blue to 3.
        static constexpr int kAlphaFirst[4] = {1, 2, 3, 0};
        const int* slot = info.outputTextureFormat == kFormatAlphaFirst ? kAlphaFirst : kStraight;
        proctex_shuffle_desc desc{};
        // A range from 1 to 0 instead of 0 to 1 inverts the channel.
        auto set = [&](int colour, int32_t uid, int32_t channel, float minimum, float maximum) {
            desc.channels[slot[colour]] = {uid, channel, minimum, maximum};
        };
        if (info.usageMode == kUsageNormalMap)
        {
            // Red, green and blue all take the inverted green channel, and alpha takes red.
            for (int colour = 0; colour < 3; ++colour)
                set(colour, source, 1, 1.0f, 0.0f);
            set(3, source, 0, 0.0f, 1.0f);
            desc.levelsUsed = 1;
        }
        else if (info.usageMode == kUsageSwizzledNormalMap)
        {
            set(0, source, 0, 0.0f, 1.0f);
            set(1, source, 1, 1.0f, 0.0f);
            set(2, source, 2, 0.0f, 1.0f);
            set(3, source, 3, 0.0f, 1.0f);
            desc.levelsUsed = 1;
        }
        else
        {
            bool inverted = info.m_AlphaSourceIsInverted;
            for (int colour = 0; colour < 3; ++colour)
                set(colour, source, colour, 0.0f, 1.0f);
            // The output's own uid is the fallback when no alpha source is named or its linked uid
            // is 0. Grayscale is read from channel 0, so an inverted grayscale source 110 gives
            // the entry {110, 0, 1, 0}.
            int32_t alpha = info.AlphaSource != 0 && info.GetLinkedAlphaSourceUID() != 0
                                ? int32_t(info.GetLinkedAlphaSourceUID())
                                : source;
            set(3, alpha, info.AlphaSourceIsGrayscale ? 0 : 3, inverted ? 1.0f : 0.0f,
                inverted ? 0.0f : 1.0f);
            desc.levelsUsed = inverted ? 1 : 0;
        }
        unsigned shuffled = 0;
        int code = proctex_linker_handle_shuffle_output(handle, &shuffled,
                                                        KitFormatOfTextureFormat(info.outputTextureFormat),
                                                        unsigned(info.m_Mipmaps), 2, &desc);
        if (code != 0)
            return code;
        info.SetLinkedUID(shuffled);
        // An input that alters the alpha source now alters this output too; otherwise a change
        // would leave this output's alpha stale. For output 20 with its alpha from 10, an input
        // altering {10} becomes one altering {10, 20}.
        if (info.AlphaSource != 0)
            for (SubstanceInput& input : inputs)
                if (input.alteredTexturesUID.count(info.GetAlphaSourceUID()) != 0)
                    input.alteredTexturesUID.insert(info.GetOutputUID());
    }
    return 0;
}

// A failure that concerns one state breaks that state and the batch goes on; a failure of a step
// for the whole batch breaks every state still packed. States skipped for their loading behaviour
// stay as they were.
void PackSubstances(std::vector<ProceduralMaterialState*>& states)
{
    if (states.empty())
        return;
    LinkerSession session;
    session.states = &states;
    if (!session.Open())
    {
        ErrorString("Failed to initialize substance linker");
        BreakAll(states);
        return;
    }
    std::vector<ProceduralMaterialState*> packed;
    for (ProceduralMaterialState* state : states)
    {
        if ((state->m_Flags & kSubstanceBroken) != 0 || state->m_LoadingBehavior == kSubstanceBakeAndDiscard)
            continue;
        g_CallbackState = state;
        // The linked uids start out as the original ones, here and for inputs and alpha sources
        // below. This has to come before the package is pushed, or it would wipe out renames
        // reported during the push.
        for (SubstanceOutputInfo& info : state->m_OutputInfos)
            info.SetLinkedUID(info.GetOutputUID());
        // The first input stands for all of them, as FillInputIdentifiers fills the whole list in
        // one go.
        if (!state->m_Inputs.empty() && state->m_Inputs[0].internalIdentifier == 0 &&
            !FillInputIdentifiers(*state))
        {
            ReportAgainst(*state, "Failed to initialize substance linker");
            state->m_Flags |= kSubstanceBroken;
            continue;
        }
        // Set again because the session inside FillInputIdentifiers clears it on closing.
        g_CallbackState = state;
        for (SubstanceInput& input : state->m_Inputs)
            input.linkUID = input.internalIdentifier;
        for (SubstanceOutputInfo& info : state->m_OutputInfos)
            info.SetLinkedAlphaSourceUID(info.GetAlphaSourceUID());
        SubstancePackageData* package = state->GetPackageData();
        if (package == nullptr)
        {
            ReportAgainst(*state, "Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)");
            state->m_Flags |= kSubstanceBroken;
            continue;
        }
        // States of different prototypes share one push of their package, while a second state of
        // the same prototype gets a push of its own. For prototypes p, q and p from one package,
        // the first p pushes, q shares that push and the second p pushes again.
        if (!package->m_Pushed || package->m_PushedPrototypes.count(state->m_PrototypeName) != 0)
        {
            if (proctex_linker_handle_push_assembly_memory(session.handle, package->GetPackageBytes(),
                                                           package->GetPackageSize()) != 0)
            {
                ReportAgainst(*state, "Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)");
                state->m_Flags |= kSubstanceBroken;
                continue;
            }
            package->m_Pushed = true;
        }
        package->m_PushedPrototypes.insert(state->m_PrototypeName);
        int code = ShuffleOutputs(session.handle, state->m_OutputInfos, state->m_Inputs);
        if (code != 0)
        {
            ReportMessageFormat(kLogModeError, state->m_MaterialInstanceID, __LINE__,
                                "Failed to pack substance (ShuffleOutputs, %d)", code);
            state->m_Flags |= kSubstanceBroken;
            continue;
        }
        // These values become constants in the linker, which is why ApplyInputs does not set them
        // later.
        if ((state->m_Flags & kSubstanceConstantsWired) != 0)
            for (const SubstanceInput& input : state->m_Inputs)
            {
                if (!IsWiredConstantName(input.name))
                    continue;
                int32_t values[4];
                for (int i = 0; i < 4; ++i)
                    values[i] = SubstanceScalarToInteger(input.value.scalar[i]);
                if (proctex_linker_handle_constant_input(session.handle, input.linkUID, values) != 0)
                    break;
            }
        packed.push_back(state);
    }
    g_CallbackState = nullptr;
    if (!packed.empty())
    {
        // Everything is deselected first, so that a package pushed for a state that broke
        // afterwards adds no outputs of its own to the link.
        if (proctex_linker_handle_select_outputs(session.handle, PROCTEX_SELECT_NONE, 0) != 0)
        {
            ErrorString("Failed to pack substances (substanceLinkerHandleSelectOutputs)");
            BreakAll(packed);
            return;
        }
        // Going backwards, erasing an entry shifts only those already visited: of three, dropping
        // 1 moves 2 down, and 0 comes next.
        for (size_t i = packed.size(); i-- > 0;)
        {
            ProceduralMaterialState* state = packed[i];
            for (const SubstanceOutputInfo& info : state->m_OutputInfos)
            {
                int code = proctex_linker_handle_select_outputs(session.handle, PROCTEX_SELECT_ONE,
                                                                unsigned(info.preShuffleUID));
                if (code != 0)
                {
                    ReportMessageFormat(kLogModeError, state->m_MaterialInstanceID, __LINE__,
                                        "Failed to pack substance (Substance_Linker_Select_Select, %d)",
                                        code);
                    state->m_Flags |= kSubstanceBroken;
                    packed.erase(packed.begin() + ptrdiff_t(i));
                    break;
                }
            }
        }
    }
    if (packed.empty())
        return;
    SubstanceLinkedData* record = SubstanceLinkedData::Create();
    if (record == nullptr)
    {
        ErrorString("Could not allocate memory for Substance data (PackSubstances)");
        BreakAll(packed);
        return;
    }
    ProceduralMaterialState& first = *packed.front();
    SubstancePackageData* package = first.GetPackageData();
    // The store is keyed by prototype name, so it is used only for a batch of one; the link of
    // several states belongs to no single prototype.
    bool single = packed.size() == 1 && (first.m_Flags & kSubstanceStoreLinkedData) != 0;
    bool stored = single && package->HasLinkedBinaryData(first.m_PrototypeName);
    const void* linked = nullptr;
    size_t linkedSize = 0;
    if (!stored && proctex_linker_handle_link(session.handle, &linked, &linkedSize) != 0)
    {
        ReportAgainst(first, "Failed to pack substances (substanceLinkerHandleLink)");
        BreakAll(packed);
        record->Release();
        return;
    }
    size_t openSize = linkedSize;
    // Only data that really lives in the store is left to it; a copy made here
    // is the record's and goes with it.
    if (single && !stored &&
        !package->SaveLinkedBinaryData(first.m_PrototypeName, linked, uint32_t(linkedSize)))
        ReportMessageFormat(kLogModeWarningWithPosition, 0, __LINE__,
                            "Failed to save SBSBIN data for material %s", first.m_PrototypeName.c_str());
    // Asked again, since the save above may just have put the data there; where it did not, the
    // copy below is made.
    if (single && package->HasLinkedBinaryData(first.m_PrototypeName))
    {
        record->data = const_cast<void*>(package->GetLinkedBinaryData(first.m_PrototypeName));
        record->packageOwnsData = 1;
        openSize = stored ? 0 : linkedSize;
    }
    else
    {
        record->data = LabelledAlloc(kMemSubstance, linkedSize, MemAlignment(32),
                                     kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
        if (record->data == nullptr)
        {
            ErrorString("Could not allocate memory for Substance linked data");
            BreakAll(packed);
            record->Release();
            return;
        }
        // Copied before the session closes, as the bytes come from the linker handle that Close
        // releases.
        std::memcpy(record->data, linked, linkedSize);
    }
    session.Close();
    SubstanceSystem* system = GetSubstanceSystem();
    if (system == nullptr ||
        proctex_handle_init(&record->handle, system->GetKitContext(), record->data, openSize, nullptr) != 0)
    {
        ReportAgainst(first, "Failed to pack substances (substanceHandleInit)");
        BreakAll(packed);
        record->Release();
        return;
    }
    for (ProceduralMaterialState* state : packed)
    {
        bool missing = false;
        for (SubstanceInput& input : state->m_Inputs)
        {
            // An input's place in the linked data can differ from its place in the package, so the
            // index is found by uid, scanning until the kit has no further descriptor.
            input.internalIndex = uint32_t(-1);
            proctex_input_desc desc{};
            for (unsigned index = 0; proctex_handle_get_input_desc(record->handle, index, &desc) == 0;
                 ++index)
                if (desc.uid == input.linkUID)
                {
                    input.internalIndex = index;
                    break;
                }
            // A wired constant may be gone from the linked data, so it alone may keep the index of
            // -1.
            bool wired = (state->m_Flags & kSubstanceConstantsWired) != 0 && IsWiredConstantName(input.name);
            missing = missing || (input.internalIndex == uint32_t(-1) && !wired);
        }
        if (missing)
        {
            ReportAgainst(*state, "Failed to pack substances (SubstanceInputDesc)");
            state->m_Flags |= kSubstanceBroken;
            continue;
        }
        state->SetLinkedData(record);
        record->AddPendingUser();
        state->m_Flags |= kSubstanceLinkedPending;
    }
    // Gives back the reference from Create(). If every state lacked an input, it is the last one
    // and the record is destroyed here.
    record->Release();
}
