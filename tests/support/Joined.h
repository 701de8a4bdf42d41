#pragma once
// The tests build their longer texts with the runtime's Joined (see there
// why concatenation is avoided).
#include "platform/pravik/Joined.h"

using pravik::Joined;
