/*
 * Applies the serialization macro to both test classes after including the transfer headers, so
 * those transfer types are declared where the macro expands.
 */
#include "tests/persistence/serialize/TestObjects.h"

#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/serialize/ReferenceRemapTransfer.h"
#include "runtime/persistence/serialize/SwappedReadTransfer.h"
#include "runtime/persistence/serialize/TolerantReadTransfer.h"
#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"

IMPLEMENT_OBJECT_SERIALIZE(TestTextAsset)
IMPLEMENT_OBJECT_SERIALIZE(TestMesh)
