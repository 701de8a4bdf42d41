/*
 * Supplies the out-of-line parts of InputManager: its class and serialization macros, its
 * destructor and the lookup in the manager table.
 */
#include "runtime/player/InputManager.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/serialize/ReferenceRemapTransfer.h"
#include "runtime/persistence/serialize/SwappedReadTransfer.h"
#include "runtime/persistence/serialize/TolerantReadTransfer.h"
#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"

IMPLEMENT_OBJECT_CLASS(InputManager, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(InputManager)

InputManager::~InputManager() = default;

InputManager* GetInputManagerPtr()
{
    // The table entry is not typed as InputManager, hence the cast; callers must be ready for
    // null.
    return dynamic_object_cast<InputManager>(GetManagerFromTable(kManagerInputManager));
}
