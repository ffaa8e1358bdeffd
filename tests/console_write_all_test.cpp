/*
 * Runs write_all on real pipes to check that it delivers every byte when the pipe fills up,
 * reports failure when the read end is gone, and accepts an empty text.
 */
#include "console/write_all.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace {

using noimd::console::write_all;

// More than a pipe holds, through a non-blocking write end: write() takes
// part of it, then finds no room until the reader drains the pipe.
TEST(WriteAll, WritesEverythingThroughPartialWritesAndNoRoom) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK), 0);
    std::string bytes(1 << 20, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);

    std::string received;
    // The reader must run alongside: with nobody draining the pipe, write_all could not finish.
    std::thread reader([&] {
        char chunk[4096];
        for (ssize_t got; (got = read(fds[0], chunk, sizeof chunk)) > 0;)
            received.append(chunk, static_cast<std::size_t>(got));
    });
    const bool written = write_all(fds[1], bytes);
    // Closing the write end gives the reader its end of file; without it join() would wait
    // forever.
    close(fds[1]);
    reader.join();
    close(fds[0]);
    EXPECT_TRUE(written);
    EXPECT_EQ(received, bytes);
}

TEST(WriteAll, FailsWhenNobodyReads) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    struct sigaction ignore {};
    struct sigaction old {};
    // By default SIGPIPE would end the test process; ignored, it lets write() fail with an error
    // instead.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &old);
    EXPECT_FALSE(write_all(fds[1], "lost"));
    sigaction(SIGPIPE, &old, nullptr);
    close(fds[1]);
}

TEST(WriteAll, NothingToWriteIsDone) { EXPECT_TRUE(write_all(-1, "")); }

}  // namespace
