// The persistence library: transfer framework, serialized files, file system,
// archives and loading. Its parts live in the folders beside this file.
#include "runtime/persistence/PersistenceLibrary.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/persistence/TextAsset.h"
#include "runtime/persistence/assetbundle/AssetBundle.h"
#include "runtime/persistence/persistentmanager/PreloadData.h"

void RegisterPersistenceClasses()
{
    RegisterClassImplementations<PreloadData, AssetBundle, TextAsset>();
}

EngineLibraryStartUp PersistenceStartUp()
{
    return EngineLibraryStartUp{EngineLibrary::kPersistence, &RegisterPersistenceClasses, nullptr};
}
