// UpdateJournal: the record, "tmp/update/journal", of what an update is doing to the installed
// files, so that a failed or interrupted update can be undone. Every move is written down before
// it is made: an installed entry's new and old names before it goes into the trash, a download's
// temporary and final names before it is moved into place, a folder's name before it is created
// for a download. Each line is synced before the update goes on, so whatever a crash leaves
// behind, the journal knows of it.
//
// While the journal exists the trash holds installed files that are not yet restored, so nothing
// may remove "tmp/update" until Restore has put them back; a completed update removes its journal.
#pragma once

#include <string>
#include <vector>

namespace tarnovia {

class UpdateJournal {
public:
    // Where the journal lies.
    static constexpr const char* Path = "tmp/update/journal";

    // What a restore could not put back.
    struct RestoreReport {
        // Each entry left, with where it is: "data/a.txt (kept as tmp/update/trash/x1y2z3w4.abc)"
        // for an installed entry still in the trash, "data/b.txt (the update's file)" or
        // "data/new (the update's folder)" for what the update placed and could not take away.
        std::vector<std::string> Left;

        // Whether everything is back.
        bool Complete() const { return Left.empty(); }
        // The entries left, joined by ", ".
        std::string Describe() const;
    };

    // Starts a new journal; fails when one exists already or "tmp/update" is missing.
    UpdateJournal();
    ~UpdateJournal();
    UpdateJournal(const UpdateJournal&) = delete;
    UpdateJournal& operator=(const UpdateJournal&) = delete;

    // Before the installed entry `name` is moved to `trashPath`.
    void Trashing(const std::string& trashPath, const std::string& name);
    // Before the download `temporary` is moved into place as `name`.
    void Placing(const std::string& temporary, const std::string& name);
    // Before the folder `name` is created for a download.
    void CreatingFolder(const std::string& name);
    // The update is whole: the journal goes, and with it the need to keep the trash.
    void Complete();

    // Whether a journal of an unfinished update exists.
    static bool Pending();
    // Undoes an unfinished update: first removes the files it placed and the folders it created,
    // then moves the trashed entries back to their names, newest first. Whatever fails stays in a
    // rewritten journal for a later attempt and is reported; everything else is restored all the
    // same. When nothing is left the journal is gone. Never throws.
    static RestoreReport Restore();

private:
    void Append(const std::string& line);

    int file_ = -1;
};

}  // namespace tarnovia
