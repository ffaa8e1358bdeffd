#pragma once
// A program running in a pseudo-terminal of 80 x 30, for measuring what it
// writes and how fast it answers.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

std::int64_t now_us();

class PtySession {
public:
    // Starts argv[0] with the given environment in `directory`.
    PtySession(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
               const std::string& directory);
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    std::int64_t started_us() const { return started_us_; }
    pid_t pid() const { return pid_; }

    void write_bytes(const std::string& bytes);
    // Sets the terminal's size, as a window being resized does (SIGWINCH).
    void resize(int rows, int columns);
    // Reads until nothing has arrived for `quiet_us`, or until `limit_us`
    // passed. Returns the bytes; last_byte_us is when the last one came.
    std::string read_until_quiet(std::int64_t quiet_us, std::int64_t limit_us = 10'000'000);
    std::int64_t last_byte_us() const { return last_byte_us_; }
    // Writes everything while draining the output, so neither side blocks.
    void write_all_draining(const std::string& bytes);
    // Drains output until the process exits; returns its exit status.
    int wait_exit(std::int64_t limit_us = 60'000'000);
    // CPU ticks (utime + stime) and memory figures from /proc.
    long cpu_ticks() const;
    long resident_kib() const;
    long peak_resident_kib() const;

private:
    void drain(int timeout_ms);
    pid_t pid_ = -1;
    int master_ = -1;
    bool exited_ = false;
    int status_ = -1;
    std::int64_t started_us_ = 0;
    std::int64_t last_byte_us_ = 0;
    std::string pending_;
};

}  // namespace bench
