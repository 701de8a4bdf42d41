/*
 * Registers the runtime class records of the library's five exceptions under kGameImage, each
 * under its own class name; the classes and their messages are declared by the macros in the
 * header.
 */
#include "game/plugins/photo_metadata/MetadataErrors.h"

#include "game/plugins/GameMetadata.h"

namespace game
{

PRAVIK_DEFINE_CLASS(EmptyImageDirectoryError, {.image = kGameImage, .name = "EmptyImageDirectoryError"});
PRAVIK_DEFINE_CLASS(SegmentTooLargeError, {.image = kGameImage, .name = "SegmentTooLargeError"});
PRAVIK_DEFINE_CLASS(UnknownEnumTypeError, {.image = kGameImage, .name = "UnknownEnumTypeError"});
PRAVIK_DEFINE_CLASS(InvalidJpegError, {.image = kGameImage, .name = "InvalidJpegError"});
PRAVIK_DEFINE_CLASS(UnsupportedFormatError, {.image = kGameImage, .name = "UnsupportedFormatError"});

} // namespace game
