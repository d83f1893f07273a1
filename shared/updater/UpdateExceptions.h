// The failures of the update service client and of the updater. The update screens catch them
// all through the task that failed and write them to the error log.
#pragma once

#include <string>

#include "framework/core/Exceptions.h"

namespace tarnovia {

// A REST request of the update service that did not complete with a 2xx status and a readable
// answer. The message is "<status name> (<reason phrase>). <error text>".
class RestRequestFailedException : public wembric::Exception {
public:
    RestRequestFailedException(long status, const std::string& statusName, const std::string& reason,
                               const std::string& errorText)
        : wembric::Exception(statusName + " (" + reason + "). " + errorText), status_(status) {}

    // The HTTP status, 0 when no answer arrived.
    long Status() const { return status_; }

private:
    long status_;
};

// A file download that failed: no answer in time, a broken transfer, a non-2xx status or a
// retry request that cannot be followed. The message names the cause.
WEMBRIC_EXCEPTION(DownloadFailedException, wembric::Exception);

// An operation called when the object is not ready for it.
WEMBRIC_EXCEPTION(InvalidOperationException, wembric::Exception);

// The update was stopped through DownloadState::AbortDownload.
class OperationCanceledException : public wembric::Exception {
public:
    OperationCanceledException() : wembric::Exception("Update aborted by downloadState.AbortDownload.") {}
};

// An update that cannot be applied as the service describes it.
WEMBRIC_EXCEPTION(UpdateFailedException, wembric::Exception);

// A name from the update service that would reach outside the game folder or into the
// updater's own folder.
WEMBRIC_EXCEPTION(UnsafeUpdatePathException, UpdateFailedException);

// A folder the update expects to exist does not.
WEMBRIC_EXCEPTION(DirectoryNotFoundException, UpdateFailedException);

// ApplyUpdate after a check that found no update.
class NoUpdateAvailableException : public wembric::Exception {
public:
    NoUpdateAvailableException() : wembric::Exception("ApplyUpdate was called, but there is no update available.") {}
};

// A file the update expects to exist does not; carries the file's name.
class FileNotFoundException : public UpdateFailedException {
public:
    FileNotFoundException(const std::string& message, const std::string& fileName)
        : UpdateFailedException(message), fileName_(fileName) {}

    // The name of the missing file, as the update service gave it.
    const std::string& FileName() const { return fileName_; }

private:
    std::string fileName_;
};

}  // namespace tarnovia
