#pragma once

#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/serialize/ReferenceRemapTransfer.h"
#include "runtime/persistence/serialize/SwappedReadTransfer.h"
#include "runtime/persistence/serialize/TolerantReadTransfer.h"
#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"

// A class's Transfer template is defined in its source; subclasses in other
// sources call it through Super::Transfer, so the source instantiates it for
// all six transfer variants. Place after the template's definition.
#define INSTANTIATE_OBJECT_TRANSFER(ClassName)                                                               \
    template void ClassName::Transfer<BinaryWriteTransfer>(BinaryWriteTransfer&);                            \
    template void ClassName::Transfer<BinaryReadTransfer>(BinaryReadTransfer&);                              \
    template void ClassName::Transfer<ReferenceRemapTransfer>(ReferenceRemapTransfer&);                      \
    template void ClassName::Transfer<TypeTreeBuildTransfer>(TypeTreeBuildTransfer&);                        \
    template void ClassName::Transfer<SwappedReadTransfer>(SwappedReadTransfer&);                            \
    template void ClassName::Transfer<TolerantReadTransfer>(TolerantReadTransfer&);
