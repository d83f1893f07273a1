// Opens a document with the desktop's default program for it, without waiting for that program.
// On Linux the document is handed to "xdg-open" (found on PATH) as its one argument; no shell
// ever sees the path.
#pragma once

#include <filesystem>

namespace vantorel {

class DocumentLauncher {
public:
    static constexpr const char* OpenerProgram = "xdg-open";

    // Starts the opener for the document and returns at once; the opener's end is collected in
    // the background. Throws std::system_error when the opener cannot be started.
    static void Open(const std::filesystem::path& document);
};

}  // namespace vantorel
