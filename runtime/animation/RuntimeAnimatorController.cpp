/*
 * Registers the animator controller base class with the object system and instantiates its
 * serialization, which adds no fields of its own: a transfer carries just what the base class
 * carries.
 */
#include "runtime/animation/RuntimeAnimatorController.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/scene/TransferInstantiation.h"

IMPLEMENT_OBJECT_CLASS(RuntimeAnimatorController, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(RuntimeAnimatorController)

RuntimeAnimatorController::RuntimeAnimatorController(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode)
{
}

RuntimeAnimatorController::~RuntimeAnimatorController() = default;

template <class TransferFunction> void RuntimeAnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
INSTANTIATE_OBJECT_TRANSFER(RuntimeAnimatorController)
