// The spoken key names (built-in texts in English, Czech, Indonesian, Russian, Serbian and Turkish),
// keyed by WbKeys member name. Keys without a text are spoken by their member name.
#pragma once

#include "framework/core/Culture.h"

namespace wembric {

const ResourceSet& KeyNames();

}  // namespace wembric
