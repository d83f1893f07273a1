// Names of HTTP status codes, spelled as one word ("NotFound", "InternalServerError"), as the
// update client's failure messages give them.
#pragma once

#include <string>

namespace tarnovia {

class HttpStatus {
public:
    // The status's one-word name, or its decimal number when it has none (0 when no answer came).
    static std::string Name(long status);
    // Whether the status is a success (200..299).
    static bool IsSuccess(long status) { return status >= 200 && status <= 299; }
};

}  // namespace tarnovia
