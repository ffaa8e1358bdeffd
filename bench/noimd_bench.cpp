// Measures what noimd does for a user at a real (pseudo-)terminal: bytes per
// update against the lower bound of the screen change, on the main screen
// and on the lineup page with twelve stages; key latency and start-up
// against their floors (a raw-mode echo of one byte, a program that writes
// the same first frame from a constant) and against vim, measured in one
// loop that alternates them (interleaved.h); type-ahead throughput, idle CPU
// and memory. Prints one table; asserts nothing.
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "interleaved.h"
#include "lineup/lineup_columns.h"
#include "lineup/lineup_file_form.h"
#include "lower_bound.h"
#include "model_replay.h"
#include "testsupport/pty_session.h"
#include "testsupport/temp_directory.h"

namespace {

using noimd::console::KeyPress;
namespace fs = std::filesystem;

struct Key {
    std::string bytes;  // what the terminal sends
    KeyPress model;     // what the program receives
};

Key ch(char c) { return {std::string(1, c), KeyPress{static_cast<std::uint8_t>(c), 0}}; }
const Key kRight{"\x1b[C", {0, noimd::console::KEY_RIGHT}};
const Key kLeft{"\x1b[D", {0, noimd::console::KEY_LEFT}};
const Key kUp{"\x1b[A", {0, noimd::console::KEY_UP}};
const Key kDown{"\x1b[B", {0, noimd::console::KEY_DOWN}};
const Key kF1{"\x1bOP", {0, noimd::console::KEY_F1}};
const Key kF2{"\x1bOQ", {0, noimd::console::KEY_F2}};
const Key kEsc{"\x1b", {noimd::console::KEY_ESC, 0}};

const char* kSavedLine = "20,-30,-60,-40,0,20,-80,2.4,10,2610,-130.5,.0625,15,10,1,10,20\r\n";

std::string binary_path;
std::string vim_path;
std::string floor_echo_path;
std::string floor_frame_path;
std::string first_frame;  // noimd's start-up frame, as the harness read it

// A receiver of twelve stages, with Pin set so that the levels view and the
// diagram show every level.
std::string twelve_stage_lineup() {
    using noimd::lineup::Stage;
    const std::vector<Stage> stages = {
        {"antenna", -0.5f, std::nullopt, std::nullopt},  {"limiter", -0.8f, std::nullopt, 30.0f},
        {"LNA", 15.0f, 1.5f, 5.0f, std::nullopt, 18.0f}, {"filter", -2.0f, std::nullopt, std::nullopt},
        {"RF amp", 12.0f, 3.0f, std::nullopt, 32.0f, 20.0f}, {"mixer", -7.0f, 7.0f, 15.0f},
        {"IF filter", -3.0f, std::nullopt, std::nullopt}, {"IF amp 1", 20.0f, 4.0f, std::nullopt, 35.0f, 22.0f},
        {"crystal", -4.0f, std::nullopt, std::nullopt},  {"IF amp 2", 20.0f, 5.0f, std::nullopt, 38.0f, 24.0f},
        {"pad", -6.0f, std::nullopt, std::nullopt},      {"ADC drv", 10.0f, 6.0f, 10.0f, std::nullopt, 26.0f}};
    noimd::lineup::ChainSettings settings;
    settings.Pin = -40.0f;
    settings.SNR = 10.0f;
    return noimd::lineup::lineup_file_text(stages, settings);
}

std::string fresh_directory(bool with_values, bool with_lineup = false) {
    const std::string dir = noimd::testsupport::make_temp_directory("noimd-bench").string();
    if (with_values) std::ofstream(dir + "/noimd.dat", std::ios::binary) << kSavedLine;
    if (with_lineup) std::ofstream(dir + "/noimd.lineup", std::ios::binary) << twelve_stage_lineup();
    return dir;
}

std::vector<std::string> environment() {
    return {"TERM=xterm-256color", "LANG=C.UTF-8", "PATH=/usr/bin:/bin", "HOME=/tmp"};
}

struct Figures {
    std::vector<double> values;
    void add(double v) { values.push_back(v); }
    std::string text(const char* format = "%.0f") const {
        if (values.empty()) return "-";
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        char buffer[128];
        std::string f = std::string(format) + " / " + format + " / " + format;
        std::snprintf(buffer, sizeof buffer, f.c_str(), v.front(), v[v.size() / 2], v.back());
        return buffer;
    }
    double median() const {
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    }
};

void row(const std::string& what, const std::string& figures, const std::string& note = "") {
    std::printf("| %-44s | %-26s | %-28s |\n", what.c_str(), figures.c_str(), note.c_str());
}

// Output economy of one scenario: the keys before `first_measured` set the
// scene, the rest are measured together.
void economy(const std::string& name, const std::vector<Key>& keys, std::size_t first_measured, int runs,
             bool with_lineup = false) {
    std::vector<KeyPress> model_keys;
    for (const Key& k : keys) model_keys.push_back(k.model);
    std::string model_dir = fresh_directory(true, with_lineup);
    auto frames = bench::replay_frames(model_keys, model_dir + "/noimd.dat");
    fs::remove_all(model_dir);
    std::size_t bound = 0;
    if (keys.empty()) {
        bound = bench::first_frame_lower_bound(frames.at(0).screen);
    } else {
        // The cursor's shape is unknown to the terminal at the start, and
        // set by the first frame that shows the cursor.
        bool shape_known = false, last_insert = false;
        for (std::size_t i = 0; i < keys.size() && i + 1 < frames.size(); ++i) {
            const std::size_t cursor = bench::cursor_bytes(frames[i].mark, frames[i + 1].mark, shape_known, last_insert);
            if (i < first_measured) continue;
            bound += bench::lower_bound_bytes(frames[i].screen, frames[i + 1].screen, frames[i].mark) + cursor;
        }
    }
    Figures bytes, ratio;
    for (int run = 0; run < runs; ++run) {
        std::string dir = fresh_directory(true, with_lineup);
        noimd::testsupport::PtySession session({binary_path}, environment(), dir);
        std::string first = session.read_until_quiet(150'000);
        if (keys.empty() && first_frame.empty()) first_frame = first;
        std::size_t measured = keys.empty() ? first.size() : 0;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            session.write_bytes(keys[i].bytes);
            std::string out = session.read_until_quiet(100'000);
            if (i >= first_measured) measured += out.size();
        }
        bytes.add(static_cast<double>(measured));
        ratio.add(bound ? static_cast<double>(measured) / static_cast<double>(bound) : 0);
        fs::remove_all(dir);
    }
    row(name + " (bytes)", bytes.text(), "lower bound " + std::to_string(bound));
    row(name + " (ratio to bound)", ratio.text("%.2f"), "target <= 1.1");
}

std::string ratio_note(const char* what, const bench::Summary& ratios) {
    char note[64];
    std::snprintf(note, sizeof note, "%s %.2f", what, ratios.median());
    return note;
}

std::vector<std::string> vim_argv(bool with_file) {
    std::vector<std::string> argv = {vim_path, "-u", "NONE", "-N", "-i", "NONE"};
    if (with_file) argv.push_back("bench.txt");
    return argv;
}

// Key latency of the main screen and the lineup page, the echo floor and
// vim, in one loop. Every noimd key changes the screen; each cycle ends
// where it began (Up Down Right Left on panel 1; Down and Up, three views,
// two edits of stage 1's G that put it back on the lineup page).
void key_figures(int rounds) {
    const std::string dir = fresh_directory(true, true);
    const std::string echo_dir = fresh_directory(false);
    const std::string vim_dir = fresh_directory(false);
    std::vector<bench::KeyContestant> c;
    c.push_back({"menu and panel keys", {binary_path}, environment(), dir, "1",
                 {kUp.bytes, kDown.bytes, kRight.bytes, kLeft.bytes}, {}, 24, {}, {}, true});
    c.push_back({"lineup page: Down and Up", {binary_path}, environment(), dir, kF2.bytes,
                 {kDown.bytes, kUp.bytes}, {}, 24, {}, {}, true});
    // Once round every view: the cycle must come back to where it started.
    c.push_back({"lineup page: v", {binary_path}, environment(), dir, kF2.bytes,
                 std::vector<std::string>(std::size(noimd::lineup::views), "v"), {}, 24, {}, {}, true});
    // The Enter that opens the entry and the one that stores and recomputes;
    // the digits between are the line editor's echo.
    c.push_back({"lineup page: Enter of an edit", {binary_path}, environment(), dir, kF2.bytes,
                 {"\r", "1", "6", "\r", "\r", "1", "5", "\r"},
                 {true, false, false, true, true, false, false, true}, 24, {}, {}, true});
    const std::size_t echo = c.size();
    c.push_back({"floor: raw-mode echo of one byte", {floor_echo_path}, environment(), echo_dir, "", {"x"}, {}, 24, {},
                 {}, true});
    std::size_t vim = 0;
    if (!vim_path.empty()) {
        vim = c.size();
        c.push_back({"vim -u NONE -N insert echo", vim_argv(true), environment(), vim_dir, "i", {"x", "\x7f"}, {}, 24,
                     {}, {}, true});
    }
    bench::run_key_rounds(c, rounds);
    for (std::size_t i = 0; i < echo; ++i) {
        const std::string steady = c[i].answers_steady ? "" : "; ANSWERS VARIED";
        row(c[i].name + ": latency (us)", c[i].latency_us.text(),
            vim ? ratio_note("/ vim", bench::round_ratios(c[i].round_median_us, c[vim].round_median_us)) : "");
        const bench::Summary ratios = bench::round_ratios(c[i].round_median_us, c[echo].round_median_us);
        row(c[i].name + ": / echo floor", ratios.text("%.2f"), "target <= 1.2" + steady);
    }
    row(c[echo].name + " (us)", c[echo].latency_us.text());
    if (vim) row(c[vim].name + " (us)", c[vim].latency_us.text(), c[vim].answers_steady ? "" : "ANSWERS VARIED");
    else row("vim reference", "-", "skipped: vim not installed");
    for (const std::string& d : {dir, echo_dir, vim_dir}) fs::remove_all(d);
}

// Start-up to the last byte of the first frame: noimd with the terminal's
// answer to its start-up query given at once and withheld, the constant
// frame and vim, in one loop.
void start_figures(int rounds) {
    const std::string dir = fresh_directory(true);
    const std::string vim_dir = fresh_directory(false);
    std::vector<bench::StartContestant> c;
    c.push_back({"start-up to first full frame", {binary_path}, environment(), dir, true, {}, {}, true, 0});
    c.push_back({"start-up, query answer withheld", {binary_path}, environment(), dir, false, {}, {}, true, 0});
    c.push_back({"floor: same first frame from a constant", {floor_frame_path, first_frame}, environment(), dir, true,
                 {}, {}, true, 0});
    if (!vim_path.empty()) c.push_back({"vim start-up", vim_argv(false), environment(), vim_dir, true, {}, {}, true, 0});
    bench::run_start_rounds(c, rounds);
    for (std::size_t i = 0; i < c.size(); ++i) {
        const std::string steady = c[i].frames_steady ? "" : "FRAMES VARIED";
        row(c[i].name + " (us)", c[i].start_us.text(), steady);
        if (i < 2) {
            const bench::Summary ratios = bench::round_ratios(c[i].round_us, c[2].round_us);
            row(c[i].name + ": / floor", ratios.text("%.2f"), "target <= 1.3");
            if (c.size() > 3) row(c[i].name + ": / vim", bench::round_ratios(c[i].round_us, c[3].round_us).text("%.2f"));
        }
    }
    fs::remove_all(dir);
    fs::remove_all(vim_dir);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

int main(int argc, char** argv) {
    binary_path = fs::absolute(argc > 1 ? argv[1] : "build/noimd").string();
    const fs::path here = fs::canonical("/proc/self/exe").parent_path();
    floor_echo_path = (here / "noimd_floor_echo").string();
    floor_frame_path = (here / "noimd_floor_frame").string();
    int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 200;
    for (const char* candidate : {"/usr/bin/vim", "/usr/bin/vim.basic", "/usr/bin/vim.tiny"}) {
        if (access(candidate, X_OK) == 0) { vim_path = candidate; break; }
    }
    std::printf("noimd benchmark: %s, 80 x 30 pty, TERM=xterm-256color, LANG=C.UTF-8, %d runs, %d rounds\n\n",
                binary_path.c_str(), runs, rounds);
    std::printf("| %-44s | %-26s | %-28s |\n", "figure", "min / median / max", "reference");
    std::printf("|%s|%s|%s|\n", std::string(46, '-').c_str(), std::string(28, '-').c_str(), std::string(30, '-').c_str());

    economy("start-up, first full frame", {}, 0, runs);
    economy("one digit typed in an entry", {ch('2'), ch('b'), ch('1')}, 2, runs);
    economy("entry with Enter and recompute (panel 2)", {ch('2'), ch('n'), ch('6'), ch('\r')}, 1, runs);
    economy("panel switch", {ch('1'), kRight}, 1, runs);
    economy("F1 and back", {kF1, kEsc}, 0, runs);
    economy("Ctrl+U and back", {ch('\x15'), ch('\r')}, 0, runs);

    economy("lineup page: F2 from the menu", {kF2}, 0, runs, true);
    economy("lineup page: Down", {kF2, kDown}, 1, runs, true);
    economy("lineup page: edit and recompute", {kF2, ch('\r'), ch('1'), ch('6'), ch('\r')}, 1, runs, true);
    economy("lineup page: v to levels", {kF2, ch('v')}, 1, runs, true);
    economy("lineup page: v to the diagram", {kF2, ch('v'), ch('v')}, 2, runs, true);
    economy("lineup page: v to the cascade", {kF2, ch('v'), ch('v'), ch('v')}, 3, runs, true);
    economy("lineup page: Esc to the menu", {kF2, kEsc}, 1, runs, true);

    key_figures(rounds);
    start_figures(rounds);

    // Type-ahead: 10,000 keys in one go; the saved file proves the order.
    {
        const int steps = 10000 - 1 - 8 - 1;
        std::string keys = "1" + std::string(steps, 'H') + "i1234.5\r" + "A";
        Figures rate;
        bool all_ok = true;
        for (int run = 0; run < std::max(1, runs / 2); ++run) {
            std::string tdir = fresh_directory(false);
            noimd::testsupport::PtySession session({binary_path}, environment(), tdir);
            session.read_until_quiet(150'000);
            std::int64_t start = noimd::testsupport::now_us();
            session.write_all_draining(keys);
            int status = session.wait_exit();
            std::int64_t end = noimd::testsupport::now_us();
            std::string saved = read_file(tdir + "/noimd.dat");
            bool ok = status == 0 && saved.rfind("0,1234.5," + std::to_string(steps) + ",", 0) == 0;
            all_ok = all_ok && ok;
            rate.add(10000.0 * 1e6 / static_cast<double>(end - start));
            fs::remove_all(tdir);
        }
        row("type-ahead, 10,000 keys (keys/s)", rate.text(), all_ok ? "all handled in order" : "FILE MISMATCH");
    }

    // Idle CPU and memory; then a 100,000-key session for growth.
    {
        std::string idir = fresh_directory(true);
        noimd::testsupport::PtySession session({binary_path}, environment(), idir);
        session.read_until_quiet(150'000);
        // The 5 s are waited out against the monotonic clock, reading what
        // the program writes meanwhile (it should write nothing): however the
        // wait is cut short, it goes on until the clock has passed them.
        long before = session.cpu_ticks();
        const std::int64_t idle_from = noimd::testsupport::now_us();
        const std::int64_t idle_until = idle_from + 5'000'000;
        const std::size_t output_before = session.output().size();
        for (std::int64_t now = idle_from; now < idle_until; now = noimd::testsupport::now_us()) {
            const int left_ms = static_cast<int>((idle_until - now + 999) / 1000);
            session.read_for(std::chrono::milliseconds(left_ms));
            // The output ended (the program is gone): read_for returns at
            // once from then on, so the rest is waited here.
            const std::int64_t rest_us = idle_until - noimd::testsupport::now_us();
            if (rest_us > 0) poll(nullptr, 0, static_cast<int>((rest_us + 999) / 1000));
        }
        const std::size_t idle_output = session.output().size() - output_before;
        long after = session.cpu_ticks();
        char idle_note[64];
        std::snprintf(idle_note, sizeof idle_note, "target 0; %.2f s, %zu bytes written",
                      static_cast<double>(noimd::testsupport::now_us() - idle_from) / 1e6, idle_output);
        row("idle CPU over 5 s (ticks)", std::to_string(after - before), idle_note);

        // No Ctrl+U here: keys typed ahead of a blanking do not end it, so
        // a burst of them would only pile up in the queue by design.
        std::string cycle = "1HPi-20\r 2n3\rt290\r 311\r22\re15\r \x1bOPQ A";
        std::string chunk;
        while (chunk.size() < 10000) chunk += cycle;
        long rss[21] = {};
        for (int i = 1; i <= 20; ++i) {
            session.write_all_draining(chunk);
            session.read_until_quiet(200'000, 60'000'000);
            rss[i] = session.resident_kib();
        }
        // The first chunks warm the allocator up; growth is judged between
        // the middle and the end of the session.
        row("resident memory after 10k / 100k / 200k keys (KiB)",
            std::to_string(rss[1]) + " / " + std::to_string(rss[10]) + " / " + std::to_string(rss[20]),
            rss[20] <= rss[10] ? "not growing" : "GREW");
        row("peak resident memory (KiB)", std::to_string(session.peak_resident_kib()));
        session.write_bytes("A");
        session.wait_exit();
        fs::remove_all(idir);
    }

    // A window of 65535 x 65535 on a terminal without background-colour
    // erase ("screen"): the fill beyond 80 x 30 goes out in pieces, up to
    // 4096 x 4096, so memory stays what it is in a small window.
    {
        std::string hdir = fresh_directory(true);
        std::vector<std::string> env = environment();
        env[0] = "TERM=screen";
        noimd::testsupport::PtySession session({binary_path}, env, hdir);
        session.read_until_quiet(150'000);
        const long small = session.peak_resident_kib();
        session.resize(65535, 65535);
        const std::string repaint = session.read_until_quiet(300'000, 120'000'000);
        const long huge = session.peak_resident_kib();
        row("65535 x 65535 window, no bce: repaint (bytes)", std::to_string(repaint.size()),
            "4096 x 4096 = " + std::to_string(4096 * 4096));
        row("peak resident memory, 80 x 30 / 65535^2 (KiB)", std::to_string(small) + " / " + std::to_string(huge),
            huge - small <= 1024 ? "bounded" : "GREW");
        session.write_bytes("A");
        session.wait_exit();
        fs::remove_all(hdir);
    }

    // A 100 MB noimd.dat of digits, one field: a load reads only the first
    // 64 KiB, so start-up time and memory must be those of an ordinary start.
    {
        long peak[2] = {};
        std::int64_t start_us[2] = {};
        for (int big = 0; big < 2; ++big) {
            std::string bdir = fresh_directory(big == 0);
            if (big == 1) {
                std::ofstream out(bdir + "/noimd.dat", std::ios::binary);
                const std::string block(1 << 20, '1');
                for (int i = 0; i < 100; ++i) out << block;
            }
            noimd::testsupport::PtySession session({binary_path}, environment(), bdir);
            session.read_until_quiet(150'000);
            start_us[big] = session.last_byte_us() - session.started_us();
            peak[big] = session.peak_resident_kib();
            session.write_bytes("A");
            session.wait_exit();
            fs::remove_all(bdir);
        }
        row("100 MB noimd.dat: start-up to last byte (us)", std::to_string(start_us[1]),
            "ordinary file: " + std::to_string(start_us[0]));
        row("100 MB noimd.dat: peak resident memory (KiB)", std::to_string(peak[1]),
            "ordinary file: " + std::to_string(peak[0]));
    }
    return 0;
}
