// A long session of navigation, information pages, blanking and failures
// must run in a small, fixed stack: states are entered by a loop, and every
// recovery goes back round the top-level loop, never deeper.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testsupport/scripted_backend.h"
#include "testsupport/temp_directory.h"
#include "lifetime/program.h"

namespace noimd {
namespace {

namespace keys = console::keys;

constexpr long key_count = 200000;
// Far below what even a few thousand nested calls would take.
constexpr rlim_t stack_limit = 512 * 1024;

// One round: every kind of state change, the pages, both blanking keys with
// three kinds of waking key, a failed recomputation (B is 0) and a failed save
// (the data directory does not exist).
const std::vector<std::optional<console::KeyPress>> round_keys = {
    keys::ch('1'), keys::Right, keys::Left, keys::Left, keys::Tab, keys::Esc,
    keys::ch('2'), keys::Enter,                                       // failure, back at the menu
    keys::ch('3'), keys::Space, keys::F1, keys::Space, keys::PgDn, keys::Esc,
    keys::CtrlU, keys::ch('1'),                                       // wakes and opens panel 1
    keys::Up, keys::Down, keys::Enter, keys::Space,
    keys::F7,                                                         // failed save
    keys::AltY, std::nullopt,                                         // a modifier wakes
    keys::Down, keys::ch(';'), keys::F7, keys::CtrlU, keys::CtrlU, keys::ch('x'),
};

TEST(ProgramStack, LongSessionRunsInASmallStack) {
    const testsupport::TempDirectory temp("noimd-stack");
    const std::filesystem::path& dir = temp.path();

    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        const rlimit limit{stack_limit, stack_limit};
        if (setrlimit(RLIMIT_STACK, &limit) != 0) _exit(2);
        console::ScriptedBackend backend;
        long keys_given = 0;
        while (keys_given < key_count) {
            for (const auto& step : round_keys) {
                if (step) backend.key(*step);
                else backend.modifier();
                ++keys_given;
            }
        }
        const int status = run_program(backend, (dir / "missing" / "noimd.dat").string());
        _exit(status == 0 && !backend.events_left() ? 0 : 3);
    }

    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no stack limit, 3: the session ended early or not at 0";
}

}  // namespace
}  // namespace noimd
