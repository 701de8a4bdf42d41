/*
 * Supplies the class registration and serialization that StandInRenderTexture needs to exist as an
 * engine object; its transfer adds nothing to the base class's.
 */
#include "tests/gi/GITestSupport.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/scene/TransferInstantiation.h"

IMPLEMENT_STAND_IN_CLASS(StandInRenderTexture, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(StandInRenderTexture)

template <class TransferFunction> void StandInRenderTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
INSTANTIATE_OBJECT_TRANSFER(StandInRenderTexture)
