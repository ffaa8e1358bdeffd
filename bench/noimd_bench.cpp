// Measures what noimd does for a user at a real (pseudo-)terminal: bytes per
// update against the lower bound of the screen change, key latency and
// start-up against their floors (a raw-mode echo of one byte, a program that
// writes the same first frame from a constant) and against vim, all in the
// same harness, type-ahead throughput, idle CPU and memory. Prints one
// table; asserts nothing.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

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
const Key kEsc{"\x1b", {noimd::console::KEY_ESC, 0}};

const char* kSavedLine = "20,-30,-60,-40,0,20,-80,2.4,10,2610,-130.5,.0625,15,10,1,10,20\r\n";

std::string binary_path;
std::string vim_path;
std::string floor_echo_path;
std::string floor_frame_path;
std::string first_frame;  // noimd's start-up frame, as the harness read it

std::string fresh_directory(bool with_values) {
    const std::string dir = noimd::testsupport::make_temp_directory("noimd-bench").string();
    if (with_values) std::ofstream(dir + "/noimd.dat", std::ios::binary) << kSavedLine;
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
void economy(const std::string& name, const std::vector<Key>& keys, std::size_t first_measured, int runs) {
    std::vector<KeyPress> model_keys;
    for (const Key& k : keys) model_keys.push_back(k.model);
    std::string model_dir = fresh_directory(true);
    auto frames = bench::replay_frames(model_keys, model_dir + "/noimd.dat");
    fs::remove_all(model_dir);
    std::size_t bound = 0;
    if (keys.empty()) {
        bound = bench::first_frame_lower_bound(frames.at(0).screen);
    } else {
        for (std::size_t i = first_measured; i < keys.size() && i + 1 < frames.size(); ++i)
            bound += bench::lower_bound_bytes(frames[i].screen, frames[i + 1].screen, frames[i].mark);
    }
    Figures bytes, ratio;
    for (int run = 0; run < runs; ++run) {
        std::string dir = fresh_directory(true);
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
    row(name + " (ratio to bound)", ratio.text("%.2f"), keys.empty() ? "target <= 1.5" : "target <= 1.3");
}

Figures key_latency(const std::vector<std::string>& argv, const std::string& dir, const std::string& prelude,
                    const std::vector<std::string>& keys) {
    noimd::testsupport::PtySession session(argv, environment(), dir);
    session.read_until_quiet(300'000);
    if (!prelude.empty()) {
        session.write_bytes(prelude);
        session.read_until_quiet(100'000);
    }
    Figures latency;
    for (const std::string& k : keys) {
        std::int64_t sent = noimd::testsupport::now_us();
        session.write_bytes(k);
        std::string out = session.read_until_quiet(30'000);
        if (!out.empty()) latency.add(static_cast<double>(session.last_byte_us() - sent));
    }
    return latency;
}

Figures startup(const std::vector<std::string>& argv, bool with_values, int runs) {
    Figures times;
    for (int run = 0; run < runs; ++run) {
        std::string dir = fresh_directory(with_values);
        noimd::testsupport::PtySession session(argv, environment(), dir);
        session.read_until_quiet(200'000);
        times.add(static_cast<double>(session.last_byte_us() - session.started_us()));
        fs::remove_all(dir);
    }
    return times;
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
    for (const char* candidate : {"/usr/bin/vim", "/usr/bin/vim.basic", "/usr/bin/vim.tiny"}) {
        if (access(candidate, X_OK) == 0) { vim_path = candidate; break; }
    }
    std::printf("noimd benchmark: %s, 80 x 30 pty, TERM=xterm-256color, LANG=C.UTF-8, %d runs\n\n",
                binary_path.c_str(), runs);
    std::printf("| %-44s | %-26s | %-28s |\n", "figure", "min / median / max", "reference");
    std::printf("|%s|%s|%s|\n", std::string(46, '-').c_str(), std::string(28, '-').c_str(), std::string(30, '-').c_str());

    economy("start-up, first full frame", {}, 0, runs);
    economy("one digit typed in an entry", {ch('2'), ch('b'), ch('1')}, 2, runs);
    economy("entry with Enter and recompute (panel 2)", {ch('2'), ch('n'), ch('6'), ch('\r')}, 1, runs);
    economy("panel switch", {ch('1'), kRight}, 1, runs);
    economy("F1 and back", {kF1, kEsc}, 0, runs);
    economy("Ctrl+U and back", {ch('\x15'), ch('\r')}, 0, runs);

    // Latency over a scripted session in which every key changes the screen.
    std::vector<std::string> session_keys;
    for (int i = 0; i < 250; ++i)
        for (const Key* k : {&kUp, &kDown, &kRight, &kLeft}) session_keys.push_back(k->bytes);
    std::string dir = fresh_directory(true);
    Figures noimd_latency = key_latency({binary_path}, dir, "1", session_keys);
    fs::remove_all(dir);
    row("key latency, 1000 keys (us)", noimd_latency.text());
    {
        dir = fresh_directory(false);
        Figures floor = key_latency({floor_echo_path}, dir, "", session_keys);
        fs::remove_all(dir);
        char note[64];
        std::snprintf(note, sizeof note, "noimd / floor %.2f", noimd_latency.median() / floor.median());
        row("floor: raw-mode echo of one byte (us)", floor.text(), note);
    }
    if (!vim_path.empty()) {
        std::vector<std::string> letters;
        for (int i = 0; i < 1000; ++i) letters.push_back(std::string(1, static_cast<char>('a' + i % 26)));
        dir = fresh_directory(false);
        Figures vim_latency = key_latency({vim_path, "-u", "NONE", "-N", "-i", "NONE", "bench.txt"}, dir, "i", letters);
        fs::remove_all(dir);
        char note[64];
        std::snprintf(note, sizeof note, "ratio of medians %.2f", noimd_latency.median() / vim_latency.median());
        row("vim -u NONE -N insert echo, 1000 keys (us)", vim_latency.text(), note);
    } else {
        row("vim reference", "-", "skipped: vim not installed");
    }

    Figures noimd_start = startup({binary_path}, true, runs);
    row("start-up to first full frame (us)", noimd_start.text());
    {
        Figures floor = startup({floor_frame_path, first_frame}, false, runs);
        char note[64];
        std::snprintf(note, sizeof note, "noimd / floor %.2f", noimd_start.median() / floor.median());
        row("floor: same first frame from a constant (us)", floor.text(), note);
    }
    if (!vim_path.empty()) {
        Figures vim_start = startup({vim_path, "-u", "NONE", "-N", "-i", "NONE"}, false, runs);
        char note[64];
        std::snprintf(note, sizeof note, "ratio of medians %.2f", noimd_start.median() / vim_start.median());
        row("vim start-up (us)", vim_start.text(), note);
    }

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
        long before = session.cpu_ticks();
        usleep(5'000'000);
        long after = session.cpu_ticks();
        row("idle CPU over 5 s (ticks)", std::to_string(after - before), "target 0");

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
