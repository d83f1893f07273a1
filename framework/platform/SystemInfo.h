// What the program can say about the system it runs on.
#pragma once

#include <string>

namespace wembric::platform {

// The operating system's name and version, as a person reads it: "Microsoft Windows 10.0.19045"
// on Windows; the kernel's name, release and version ("Linux 6.1.0-18-amd64 #1 SMP ...") elsewhere.
std::string OperatingSystemDescription();

}  // namespace wembric::platform
