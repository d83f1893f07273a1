// The update service's answers as the updater reads them: the body read as a snapshot answer and
// as a session answer, then every entry of the session's difference checked the way the updater
// checks it before it touches a file (its name kept inside the game folder, its hash decoded).
// An answer that does not fit is refused with JsonReadException, and an entry with
// UpdateFailedException; anything else is a fault.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "FuzzSupport.h"
#include "shared/updater/UpdateExceptions.h"
#include "shared/updater/UpdateFiles.h"
#include "shared/updater/UpdatesJson.h"

using namespace tarnovia;

namespace {

void CheckEntries(const std::optional<std::vector<DiffItem>>& items) {
    if (!items) return;
    for (const DiffItem& item : *items) {
        try {
            UpdateFiles::CheckSafeName(item.Name);
        } catch (const UpdateFailedException&) {
        }
        try {
            UpdateFiles::DecodeBase64(item.Hash);
        } catch (const UpdateFailedException&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Names are checked against the folders that exist, relative to the game folder.
    wembric::fuzzing::EnterScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    auto body = wembric::fuzzing::Text(data, size);
    try {
        if (auto snapshot = UpdatesJson::ReadSnapshot(body); snapshot && snapshot->game_version) {
            snapshot->game_version->ToString();
        }
    } catch (const JsonReadException&) {
    }
    try {
        auto session = UpdatesJson::ReadCreateSession(body);
        if (session && session->Diff) {
            CheckEntries(session->Diff->Removed);
            CheckEntries(session->Diff->Added);
            CheckEntries(session->Diff->Changed);
        }
    } catch (const JsonReadException&) {
    }
    return 0;
}
