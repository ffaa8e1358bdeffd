// The latency floor of the benchmark's harness: puts the terminal in raw
// mode, then answers every read of input with one byte. Runs until killed.
#include <termios.h>
#include <unistd.h>

int main() {
    termios mode{};
    if (tcgetattr(STDIN_FILENO, &mode) == 0) {
        cfmakeraw(&mode);
        tcsetattr(STDIN_FILENO, TCSANOW, &mode);
    }
    char bytes[256];
    while (read(STDIN_FILENO, bytes, sizeof bytes) > 0) {
        if (write(STDOUT_FILENO, "x", 1) != 1) return 1;
    }
    return 0;
}
