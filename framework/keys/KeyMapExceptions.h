// Failures of key maps and their factory; each carries the system's own message.
#pragma once

#include "framework/core/Exceptions.h"

namespace wembric {

WEMBRIC_EXCEPTION(KeyActionNotFoundException, Exception);
WEMBRIC_EXCEPTION(KeyMapFactoryException, Exception);
// A lookup by name in a keyed collection found nothing.
WEMBRIC_EXCEPTION(KeyNotFoundException, Exception);

}  // namespace wembric
