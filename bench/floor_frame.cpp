// The start-up floor of the benchmark: writes the first frame it is given
// (noimd's own, as the benchmark captured it, passed in its argument list so
// that nothing is read or worked out) in one write and exits.
#include <unistd.h>

#include <cstring>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::size_t length = std::strlen(argv[1]);
    return write(STDOUT_FILENO, argv[1], length) == static_cast<ssize_t>(length) ? 0 : 1;
}
