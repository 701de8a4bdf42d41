#pragma once
// The photo-metadata library's own failures; everything else it reports with
// the runtime's general kinds (argument, out-of-range, format, invalid-cast).
#include "platform/pravik/Exception.h"

namespace game
{

PRAVIK_EXCEPTION_CLASS(EmptyImageDirectoryError, System::Exception,
                       "The primary image directory has no entries to write.");
PRAVIK_EXCEPTION_CLASS(SegmentTooLargeError, System::Exception,
                       "A JPEG segment's payload is longer than 65532 bytes.");
PRAVIK_EXCEPTION_CLASS(
    UnknownEnumTypeError, System::Exception,
    "The enumeration's underlying type is neither an 8-bit nor a 16-bit unsigned integer.");
PRAVIK_EXCEPTION_CLASS(InvalidJpegError, System::Exception, "The data is not a JPEG image.");
PRAVIK_EXCEPTION_CLASS(UnsupportedFormatError, System::Exception, "The image format is not supported.");

} // namespace game
