// Any bytes as a downloaded bundle, converted inline into a memory folder, and
// as a bundle file in memory; whatever loads is unloaded again. Nothing may
// stay loaded or mounted afterwards.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/startup/EngineStartUp.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/persistence/archive/AssetBundleFileSystem.h"
#include "runtime/persistence/assetbundle/AssetBundle.h"
#include "runtime/persistence/assetbundle/AssetBundleLoadFromStreamAsyncOperation.h"
#include "runtime/persistence/assetbundle/AssetBundleUnload.h"
#include "runtime/persistence/files/FileSystem.h"
#include "runtime/persistence/files/FileUtilities.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"

namespace
{
int Quiet(int, const char*, va_list)
{
    return 0;
}

// Common end of both load paths, called for failed loads as well. It integrates the result,
// unloads the bundle if there is one, and aborts if the bundle file system is still registered, so
// that a leftover mount shows up at the input that caused it.
void Finish(AssetBundleLoadFromAsyncOperation& operation)
{
    operation.IntegrateMainThread();
    if (AssetBundle* bundle = operation.GetAssetBundle())
        UnloadAssetBundleFiles(*bundle, true);
    if (GetAssetBundleFileSystem()->IsRegistered())
        std::abort();
}

// Feeds the input as a download would arrive: 2500 bytes come as 1024, 1024 and 452. The first
// refused piece ends the feeding, and FinishData is then skipped because the stream never became
// complete.
void LoadStreamed(const uint8_t* data, size_t size)
{
    AssetBundleLoadFromStreamAsyncOperation operation("fuzz.bundle");
    bool fed = true;
    for (size_t at = 0; fed && at < size; at += 1024)
        fed = operation.FeedData(data + at, size - at < 1024 ? size - at : 1024);
    if (fed)
        operation.FinishData();
    Finish(operation);
}

// Calls LoadArchive directly on this thread, so the outcome is known before Finish integrates it.
void LoadFile(const uint8_t* data, size_t size)
{
    const char path[] = "mem:/fuzz.bundle";
    if (!WriteBytesToFile(data, size, path))
        return;
    {
        AssetBundleLoadFromAsyncOperation operation(path);
        // A failed open is turned into a result by hand, so that Finish meets an operation with
        // its failure recorded.
        if (operation.LoadArchive(path, 0) != kAssetBundleArchiveOpened)
            operation.SetResult(kAssetBundleLoadReadFailed);
        // Finish needs the operation alive, and the block then destroys it before the file beneath
        // it is deleted. The path is the same for each input, so the file must not stay behind.
        Finish(operation);
    }
    GetFileSystem().Delete(path, false);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool initialized = []
    {
        // The hook comes before StartEngine so that start-up messages are silenced too.
        SetConsoleOutputHook(&Quiet);
        // Static storage keeps the library list valid after this initializer returns, whatever the
        // engine keeps of it.
        static const EngineLibraryStartUp libraries[] = {PersistenceStartUp()};
        EngineStartUpOptions options;
        options.libraries = libraries;
        bool started = StartEngine(options);
        CreatePathNamePersistentManager();
        GetFileSystem().AcquireMemoryFileSystem();
        return started;
    }();
    (void)initialized;
    // The two loads share the process-wide file systems, so each one cleans up before the next
    // begins.
    LoadStreamed(data, size);
    LoadFile(data, size);
    return 0;
}
