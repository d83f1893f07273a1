// Reading the update service's JSON answers. Property names match without regard to letter case;
// numbers may also come as strings holding the number; unknown properties are skipped; a missing
// property keeps its default; null stands for an absent object, array or string (an empty string).
// An empty body is no answer at all. Anything else that does not fit fails with JsonReadException.
#pragma once

#include <optional>
#include <string_view>

#include "framework/core/Exceptions.h"
#include "shared/updater/UpdatesResponses.h"

namespace tarnovia {

// A body that is not JSON, or JSON that does not fit the record.
WEMBRIC_EXCEPTION(JsonReadException, wembric::Exception);

class UpdatesJson {
public:
    // The snapshot answer; absent for an empty body or a JSON null.
    static std::optional<SnapshotInfoResponse> ReadSnapshot(std::string_view body);
    // The session answer; absent for an empty body or a JSON null.
    static std::optional<CreateSessionResponse> ReadCreateSession(std::string_view body);
};

}  // namespace tarnovia
