// A process that does nothing until it is ended: built as "nvda.exe" and "jfw.exe", it stands for
// a running screen reader in the process list.
#include <windows.h>

int main() {
    for (;;) ::Sleep(INFINITE);
}
