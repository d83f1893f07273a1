// Prints the ids of the X11 windows whose name (WM_NAME) is exactly the given text, one a line,
// searching the whole window tree. The window layer's message boxes store their name as UTF-8
// text, which the plain-string lookups of Xlib and of common search tools pass over; this reads
// the property whatever its type.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>

namespace {

// Whether the window's WM_NAME, of any text type, is exactly the name.
bool HasName(Display* display, Window window, const char* name) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* value = nullptr;
    if (XGetWindowProperty(display, window, XA_WM_NAME, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                           &remaining, &value) != Success || !value) {
        return false;
    }
    bool same = format == 8 && count == std::strlen(name) && std::memcmp(value, name, count) == 0;
    XFree(value);
    return same;
}

void Search(Display* display, Window window, const char* name) {
    if (HasName(display, window, name)) std::printf("0x%lx\n", static_cast<unsigned long>(window));
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return;
    for (unsigned int i = 0; i < count; ++i) Search(display, children[i], name);
    if (children) XFree(children);
}

// A window may go away while the tree is walked; its errors are not ours.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <window name>\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(IgnoreErrors);
    Search(display, DefaultRootWindow(display), argv[1]);
    XCloseDisplay(display);
    return 0;
}
