// UpdateJournal: the record, "tmp/update/journal", of what an update is doing to the installed
// files, so that a failed or interrupted update can be undone. Before an installed entry is moved
// into the trash its new and old names are written down; after a download is moved into place, or
// a folder created for it, its name is written down. Each line is synced before the update goes on.
//
// While the journal exists the trash holds installed files that are not yet restored, so nothing
// may remove "tmp/update" until Restore has put them back; a completed update removes its journal.
#pragma once

#include <string>

namespace tarnovia {

class UpdateJournal {
public:
    // Where the journal lies.
    static constexpr const char* Path = "tmp/update/journal";

    // Starts a new journal; fails when one exists already or "tmp/update" is missing.
    UpdateJournal();
    ~UpdateJournal();
    UpdateJournal(const UpdateJournal&) = delete;
    UpdateJournal& operator=(const UpdateJournal&) = delete;

    // Before the installed entry `name` is moved to `trashPath`.
    void Trashed(const std::string& trashPath, const std::string& name);
    // After a download was moved into place as `name`.
    void Placed(const std::string& name);
    // After the folder `name` was created for a download.
    void CreatedFolder(const std::string& name);
    // The update is whole: the journal goes, and with it the need to keep the trash.
    void Complete();

    // Whether a journal of an unfinished update exists.
    static bool Pending();
    // Undoes an unfinished update: removes the files it placed and the folders it created, then
    // moves the trashed entries back to their names, newest first. True when nothing is left to
    // restore (the journal is then gone); false when something could not be put back, in which
    // case the journal and the trash stay for a later attempt. Never throws.
    static bool Restore();

private:
    void Append(const std::string& line);

    int file_ = -1;
};

}  // namespace tarnovia
