#include "interleaved.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace bench {
namespace {

using noimd::testsupport::now_us;
using noimd::testsupport::PtyOptions;
using noimd::testsupport::PtySession;

double median_of(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The CPU every contestant runs on, and the harness on another: where the
// scheduler puts a process decides much of its wake-up time, so a program
// and its floor placed differently by chance would give ratios that differ
// from run to run. -1: one CPU only, nothing pinned.
int contestant_cpu() {
    static const int cpu = [] {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 2) return -1;
        int first = -1, second = -1;
        for (int c = 0; c < CPU_SETSIZE && second < 0; ++c) {
            if (!CPU_ISSET(c, &allowed)) continue;
            (first < 0 ? first : second) = c;
        }
        cpu_set_t harness;
        CPU_ZERO(&harness);
        CPU_SET(first, &harness);
        sched_setaffinity(0, sizeof harness, &harness);
        return second;
    }();
    return cpu;
}

std::unique_ptr<PtySession> open_session(const std::vector<std::string>& argv,
                                         const std::vector<std::string>& environment,
                                         const std::string& directory, bool answer_queries) {
    PtyOptions options;
    options.argv = argv;
    options.environment = environment;
    options.clean_environment = true;
    options.directory = directory;
    options.answer_device_attributes = answer_queries;
    const int cpu = contestant_cpu();
    auto session = std::make_unique<PtySession>(options);
    if (cpu >= 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        sched_setaffinity(session->pid(), sizeof one, &one);
    }
    return session;
}

// A contestant's session and what each key of its cycle brings back.
struct KeyRun {
    KeyContestant& contestant;
    std::unique_ptr<PtySession> session;
    std::vector<std::size_t> answer_bytes;  // per key of the cycle
    std::vector<double> this_round;
};

void learn_answers(KeyRun& run) {
    KeyContestant& c = run.contestant;
    run.session = open_session(c.argv, c.environment, c.directory, true);
    run.session->read_until_quiet(300'000);
    if (!c.prelude.empty()) {
        run.session->write_bytes(c.prelude);
        run.session->read_until_quiet(100'000);
    }
    // The first time round may differ (the cursor or the colours in force
    // not known yet); the second and third must agree.
    std::vector<std::size_t> previous;
    for (int lap = 0; lap < 3; ++lap) {
        run.answer_bytes.clear();
        for (const std::string& key : c.cycle) {
            run.session->write_bytes(key);
            run.answer_bytes.push_back(run.session->read_until_quiet(30'000).size());
        }
        if (lap == 2 && run.answer_bytes != previous) c.answers_steady = false;
        previous = run.answer_bytes;
    }
}

bool counted(const KeyContestant& c, std::size_t position) {
    return c.counted.empty() || c.counted[position];
}

double time_key(KeyRun& run, std::size_t position) {
    PtySession& session = *run.session;
    const std::size_t expected = run.answer_bytes[position];
    const std::size_t base = session.output().size();
    const std::int64_t sent = now_us();
    session.write_bytes(run.contestant.cycle[position]);
    session.read_until([&] { return session.output().size() >= base + expected; }, std::chrono::milliseconds(2000));
    if (session.output().size() != base + expected) run.contestant.answers_steady = false;
    return static_cast<double>(session.last_byte_us() - sent);
}

std::size_t keys_in_round(const KeyContestant& c) {
    const std::size_t laps = (c.keys_per_round + c.cycle.size() - 1) / c.cycle.size();
    return std::max<std::size_t>(laps, 1) * c.cycle.size();
}

}  // namespace

double Summary::min() const { return values.empty() ? 0 : *std::min_element(values.begin(), values.end()); }
double Summary::median() const { return median_of(values); }
double Summary::max() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }

std::string Summary::text(const char* format) const {
    if (values.empty()) return "-";
    char buffer[128];
    const std::string f = std::string(format) + " / " + format + " / " + format;
    std::snprintf(buffer, sizeof buffer, f.c_str(), min(), median(), max());
    return buffer;
}

Summary round_ratios(const std::vector<double>& a, const std::vector<double>& b) {
    Summary ratios;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (b[i] > 0) ratios.values.push_back(a[i] / b[i]);
    return ratios;
}

void run_key_rounds(std::vector<KeyContestant>& contestants, int rounds) {
    std::vector<KeyRun> runs;
    for (KeyContestant& c : contestants) runs.push_back(KeyRun{c, nullptr, {}, {}});
    for (KeyRun& run : runs) learn_answers(run);
    std::size_t longest = 0;
    for (const KeyContestant& c : contestants) longest = std::max(longest, keys_in_round(c));
    for (int round = 0; round < rounds; ++round) {
        for (KeyRun& run : runs) run.this_round.clear();
        for (std::size_t k = 0; k < longest; ++k) {
            for (KeyRun& run : runs) {
                if (k >= keys_in_round(run.contestant)) continue;
                const std::size_t position = k % run.contestant.cycle.size();
                const double us = time_key(run, position);
                if (!counted(run.contestant, position)) continue;
                run.this_round.push_back(us);
                run.contestant.latency_us.values.push_back(us);
            }
        }
        for (KeyRun& run : runs) run.contestant.round_median_us.push_back(median_of(run.this_round));
    }
}

void run_start_rounds(std::vector<StartContestant>& contestants, int rounds) {
    // The fewest bytes of three starts read to quiet (vim's first frame
    // varies a little); without an answer the program may wait for it.
    for (StartContestant& c : contestants) {
        for (int start = 0; start < 3; ++start) {
            auto session = open_session(c.argv, c.environment, c.directory, c.answer_queries);
            const std::size_t bytes = session->read_until_quiet(400'000).size();
            c.frame_bytes = start == 0 ? bytes : std::min(c.frame_bytes, bytes);
        }
    }
    // Each round begins with the next contestant: a program's exit (vim's
    // takes longest) slows whichever starts right after it, and so each is
    // that one as often as the others.
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t turn = 0; turn < contestants.size(); ++turn) {
            StartContestant& c = contestants[(static_cast<std::size_t>(round) + turn) % contestants.size()];
            auto session = open_session(c.argv, c.environment, c.directory, c.answer_queries);
            session->read_until([&] { return session->output().size() >= c.frame_bytes; },
                                std::chrono::milliseconds(3000));
            // More in the last read is the same moment; less is a frame cut short.
            if (session->output().size() < c.frame_bytes) c.frames_steady = false;
            const double us = static_cast<double>(session->last_byte_us() - session->started_us());
            c.start_us.values.push_back(us);
            c.round_us.push_back(us);
        }
    }
}

}  // namespace bench
