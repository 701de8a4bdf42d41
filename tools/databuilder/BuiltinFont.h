#pragma once
// The built-in resources' dynamic font.
#include <string>

#include "tools/databuilder/SampleDataFiles.h"

namespace databuilder
{
// The built-in dynamic font: an installed font file embedded whole, its own
// atlas texture and material; its metrics come from the file when it loads.
bool BuildBuiltinFont(WrittenObjects& written, std::string& error);
} // namespace databuilder
