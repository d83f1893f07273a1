// The processes running on this machine, looked up by name.
#pragma once

#include <string>

namespace wembric::platform {

// True when a process of that name runs on this machine. Names are compared without their
// extension ("nvda" matches "nvda.exe"); without regard to case on Windows, exactly elsewhere.
bool IsProcessRunning(const std::string& name);

}  // namespace wembric::platform
