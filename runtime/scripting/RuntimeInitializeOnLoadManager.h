#pragma once

#include <vector>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/foundation/object/GameManager.h"
#include "runtime/persistence/serialize/SerializeTraits.h"

class LoadedObjectQueue;

// The managed static methods the engine's assembly and the game ask to have
// run once when the player starts: some before the objects of the first scene
// are awoken, the others after. The build resolves the run order into the four
// order arrays; the manager only looks the stored names up and calls what it
// finds. Global manager of slot 19; main thread only.
class RuntimeInitializeOnLoadManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(RuntimeInitializeOnLoadManager, GlobalGameManager, 300)
    DECLARE_OBJECT_SERIALIZE()
public:
    // One class that has start-up methods.
    struct ClassInfo
    {
        int32_t m_AssemblyNameIndex = 0; // into m_AssemblyNames
        int32_t m_NamespaceIndex = 0;    // into m_NamespaceNames
        EngineString m_ClassName;        // without the namespace
        int32_t m_NumOfMethods = 0;
        int32_t m_MethodIndex = 0;
        bool m_IsTavroClass = false; // of the engine's managed assembly

        static const char* GetTypeString() { return "ClassInfo"; }
        static constexpr bool kHasNoReferences = true;
        static constexpr uint64_t kMinimumStreamSize = 24;
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };
    // One start-up method.
    struct ClassMethodInfo
    {
        int32_t m_ClassIndex = 0; // into m_ClassInfos
        EngineString m_MethodName;
        int32_t m_OrderNumber = 0;

        static const char* GetTypeString() { return "ClassMethodInfo"; }
        static constexpr bool kHasNoReferences = true;
        static constexpr uint64_t kMinimumStreamSize = 12;
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };

    template <class T> using List = std::vector<T, LabelAllocator<T, kMemManager>>;
    using OrderList = dynamic_array<int32_t>; // indices into m_ClassMethodInfos, in run order

    RuntimeInitializeOnLoadManager(MemLabelId label, ObjectCreationMode mode);
    ~RuntimeInitializeOnLoadManager() override;

    // Class callbacks: the initialise callback hooks the two scene-load
    // callbacks in, the clean-up callback takes them out again.
    static void InitializeClass();
    static void CleanupClass();
    // Scene-load callbacks: run the methods for load kinds 2 (the player's
    // first scene) and 4 only, through the manager of slot 19.
    static void BeforeSceneAwakeCallback(uint32_t sceneHandle, LoadedObjectQueue* loadedObjects,
                                         int32_t loadKind);
    static void AfterSceneAwakeCallback(uint32_t sceneHandle, LoadedObjectQueue* loadedObjects,
                                        int32_t loadKind);

    // The engine's list of the point, then the game's, each over a copy taken
    // before its first call.
    void ExecuteMethods(bool beforeSceneAwake);
    void ExecuteMethodList(const OrderList& order);

    List<EngineString> m_AssemblyNames;
    List<EngineString> m_NamespaceNames;
    List<ClassInfo> m_ClassInfos;
    List<ClassMethodInfo> m_ClassMethodInfos;
    OrderList m_BeforeTavroMethodExecutionOrders;
    OrderList m_AfterTavroMethodExecutionOrders;
    OrderList m_BeforeMethodExecutionOrders;
    OrderList m_AfterMethodExecutionOrders;
};

template <class TransferFunction>
void RuntimeInitializeOnLoadManager::ClassInfo::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_AssemblyNameIndex);
    TRANSFER(m_NamespaceIndex);
    transfer.Align();
    TRANSFER(m_ClassName);
    transfer.Align();
    TRANSFER(m_NumOfMethods);
    TRANSFER(m_MethodIndex);
    transfer.Align();
    TRANSFER(m_IsTavroClass);
    transfer.Align();
}

template <class TransferFunction>
void RuntimeInitializeOnLoadManager::ClassMethodInfo::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_ClassIndex);
    TRANSFER(m_MethodName);
    transfer.Align();
    TRANSFER(m_OrderNumber);
    transfer.Align();
}

template <class TransferFunction> void RuntimeInitializeOnLoadManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return; // no object references
    TRANSFER(m_AssemblyNames);
    TRANSFER(m_NamespaceNames);
    transfer.Align();
    TRANSFER(m_ClassInfos);
    transfer.Align();
    TRANSFER(m_ClassMethodInfos);
    transfer.Align();
    TRANSFER(m_BeforeTavroMethodExecutionOrders);
    TRANSFER(m_AfterTavroMethodExecutionOrders);
    TRANSFER(m_BeforeMethodExecutionOrders);
    TRANSFER(m_AfterMethodExecutionOrders);
    transfer.Align();
}
