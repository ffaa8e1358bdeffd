#include "failure/temp_file_cleanup.h"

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
volatile sig_atomic_t published = 0;

}  // namespace

bool publish_temp_file(const char* path) {
    const std::size_t length = std::strlen(path);
    if (length >= sizeof published_name) return false;
    published = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::memcpy(published_name, path, length + 1);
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
    ::unlink(published_name);
    errno = saved_errno;
}

}  // namespace noimd::failure
