// Logs every top-level window made or destroyed on the display, one line each, flushed at once:
// "create <id> <width>x<height>" and "destroy <id>" (ids in decimal, as xdotool prints them). With
// no window manager, the top-level windows are the root window's children. Runs until killed.
//
//     watch_windows <log file>
#include <X11/Xlib.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <log file>\n", argv[0]);
        return 2;
    }
    std::FILE* log = std::fopen(argv[1], "a");
    Display* display = XOpenDisplay(nullptr);
    if (!log || !display) {
        std::fprintf(stderr, "cannot open the log or the display\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    std::fputs("ready\n", log);
    std::fflush(log);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify) {
            std::fprintf(log, "create %lu %dx%d\n", event.xcreatewindow.window, event.xcreatewindow.width,
                         event.xcreatewindow.height);
        } else if (event.type == DestroyNotify) {
            std::fprintf(log, "destroy %lu\n", event.xdestroywindow.window);
        } else {
            continue;
        }
        std::fflush(log);
    }
}
