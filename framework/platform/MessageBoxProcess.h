// A message box in a process of its own. The program's own file is started again, with the box's
// title and text as its arguments: the new process starts clean (nothing of the game's threads,
// locks or window layer; no descriptor but standard input, output and error), shows the box
// through the window layer and ends when it is answered, when its bound passes, or when the
// process that showed it ends, however that ends (SIGKILL included): it then takes with it
// whatever the window layer started for the box.
#pragma once

#include <chrono>
#include <string>

namespace wembric::platform {

// Shows the box and waits until it is answered or the limit, counted from the box process's start,
// passes; then it is closed and the call returns. A box process that does not even start is ended
// a few seconds later. A box that cannot be shown (no display, no process to be had) returns at
// once.
void ShowMessageBoxInOwnProcess(const std::string& title, const std::string& message,
                                std::chrono::milliseconds limit);

}  // namespace wembric::platform
