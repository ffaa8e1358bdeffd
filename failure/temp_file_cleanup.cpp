#include "failure/temp_file_cleanup.h"

#include "failure/fatal_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace noimd::failure {
namespace {

// Plain static storage: the handler reads it only while `published` is set,
// and the name is complete before the flag is.
char published_name[temp_file_name_capacity];
int published_directory = -1;
volatile sig_atomic_t published = 0;

void on_fatal(int number) {
    remove_published_temp_file();
    // Die of the same signal, as the default action would.
    ::signal(number, SIG_DFL);
    ::raise(number);
}

}  // namespace

bool publish_temp_file(int directory, const char* name) {
    const std::size_t length = std::strlen(name);
    if (length >= sizeof published_name) return false;
    published = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::memcpy(published_name, name, length + 1);
    published_directory = directory;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    published = 1;
    return true;
}

void withdraw_temp_file() {
    published = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

void remove_published_temp_file() {
    if (!published) return;
    const int saved_errno = errno;
    published = 0;
    ::unlinkat(published_directory, published_name, 0);
    errno = saved_errno;
}

void install_fatal_signal_cleanup() {
    for (int number : fatal_signals()) {
        if (inherited_as_ignored(number)) continue;
        struct sigaction action {};
        action.sa_handler = on_fatal;
        sigemptyset(&action.sa_mask);
        ::sigaction(number, &action, nullptr);
    }
    ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace noimd::failure
