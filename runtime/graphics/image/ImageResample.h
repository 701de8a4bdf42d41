#pragma once

class ImageReference;

// Library resampling of source into destination (both in the same format, one
// of 1, 3, 4, 5, 6, 8, 14, 20, 23); scratch memory comes from TempAlloc.
// False when the format has no resampling layout or the library refuses.
bool ResampleImage(const ImageReference& source, const ImageReference& destination);
