#pragma once
// Writing a whole buffer to a file descriptor: write() may take part of it,
// be interrupted by a signal, or (on a descriptor another process set
// non-blocking) find no room for now.
#include <string_view>

namespace noimd::console {

// Writes all of `bytes` to `fd`, going on after EINTR and waiting for room
// after EAGAIN. False when a write fails or writes nothing (EIO after a
// hang-up, EPIPE, a full disk); errno then tells why
// (EIO for a write that took nothing).
bool write_all(int fd, std::string_view bytes);

}  // namespace noimd::console
