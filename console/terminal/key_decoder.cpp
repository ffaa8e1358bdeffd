#include "console/terminal/key_decoder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

#include "console/cp437.h"
#include "console/terminal/pc_keys.h"

namespace noimd::terminal {
namespace {

using namespace pc_keys;

using console::KeyPress;
using Inputs = std::vector<DecodedInput>;

constexpr std::uint8_t escape = 0x1B;
// A sequence that runs on this long without its final byte is garbage.
constexpr std::size_t longest_sequence = 128;


Inputs key(KeyPress press) { return {DecodedInput{DecodedInput::Kind::key, press}}; }
// A key that went down but has no PC code still went down: it ends the
// any-key wait, and adds nothing to the queue.
Inputs key(std::optional<KeyPress> press) {
    return press ? key(*press) : Inputs{DecodedInput{DecodedInput::Kind::silent_key, {}}};
}
Inputs only(DecodedInput::Kind kind) { return {DecodedInput{kind, {}}}; }

// ---------------------------------------------------------------------------
// Parameters of a control sequence: fields split by ';', sub-fields by ':'.

struct Parameters {
    char marker = 0;  // private marker '<', '=', '>' or '?', or none
    std::vector<std::vector<long>> fields;

    // -1 where the field or sub-field is absent or empty.
    long at(std::size_t field, std::size_t sub = 0) const {
        if (field >= fields.size() || sub >= fields[field].size()) return -1;
        return fields[field][sub];
    }
};

Parameters parse_parameters(std::string_view bytes) {
    Parameters parsed;
    if (!bytes.empty() && bytes.front() >= '<' && bytes.front() <= '?') {
        parsed.marker = bytes.front();
        bytes.remove_prefix(1);
    }
    parsed.fields.emplace_back();
    long value = -1;
    for (const char c : bytes) {
        if (c >= '0' && c <= '9') {
            value = std::min((value < 0 ? 0 : value) * 10 + (c - '0'), 10'000'000L);
        } else if (c == ':' || c == ';') {
            parsed.fields.back().push_back(value);
            value = -1;
            if (c == ';') parsed.fields.emplace_back();
        }
    }
    parsed.fields.back().push_back(value);
    return parsed;
}

// ---------------------------------------------------------------------------
// The kitty keyboard protocol: CSI code[:shifted[:base]];mods[:event][;text] u

constexpr long kitty_first_functional = 57344;
constexpr long kitty_last_functional = 63743;
constexpr long kitty_caps_lock = 57358;
constexpr long kitty_num_lock = 57360;
constexpr long kitty_left_shift = 57441;
constexpr long kitty_last_modifier = 57454;  // ISO level 5 shift
constexpr long kitty_keypad_0 = 57399;
constexpr long kitty_release = 3;

std::optional<KeyPress> kitty_functional(long code) {
    if (code >= kitty_keypad_0 && code <= kitty_keypad_0 + 9) {
        return character(static_cast<std::uint8_t>('0' + (code - kitty_keypad_0)));
    }
    switch (code) {
    case 57409: return character('.');
    case 57410: return character('/');
    case 57411: return character('*');
    case 57412: return character('-');
    case 57413: return character('+');
    case 57414: return character(console::KEY_ENTER);
    case 57415: return character('=');
    case 57416: return character(',');
    case 57417: return named_key(Named::left, 0);
    case 57418: return named_key(Named::right, 0);
    case 57419: return named_key(Named::up, 0);
    case 57420: return named_key(Named::down, 0);
    case 57421: return named_key(Named::pgup, 0);
    case 57422: return named_key(Named::pgdn, 0);
    case 57423: return named_key(Named::home, 0);
    case 57424: return named_key(Named::end, 0);
    case 57425: return named_key(Named::ins, 0);
    case 57426: return named_key(Named::del, 0);
    default: return std::nullopt;  // media keys, F13 and up, Print, Pause, Menu
    }
}

Inputs kitty_key(const Parameters& p, int extra_mods) {
    if (p.at(1, 1) == kitty_release) return {};
    const long code = p.at(0);
    const int mods = modifier_bits(p.at(1)) | extra_mods;
    // Modifiers and lock keys went down but type nothing: the blanking wait
    // ends on them all the same.
    if ((code >= kitty_left_shift && code <= kitty_last_modifier) ||
        (code >= kitty_caps_lock && code <= kitty_num_lock)) {
        return only(DecodedInput::Kind::modifier_down);
    }
    if (code >= kitty_first_functional && code <= kitty_last_functional) return key(kitty_functional(code));
    if (code < 0 || code > 0x10FFFF) return {};
    // The associated text is what the key typed, Shift and layout applied.
    if (!(mods & (ctrl_bit | alt_bit)) && p.fields.size() > 2 && p.at(2) > 0) {
        Inputs out;
        for (const long text : p.fields[2]) {
            if (text <= 0 || text > 0x10FFFF) continue;
            Inputs one = key(typed(static_cast<char32_t>(text)));
            out.insert(out.end(), one.begin(), one.end());
        }
        return out;
    }
    const long shifted = p.at(0, 1);
    if ((mods & shift_bit) && !(mods & (ctrl_bit | alt_bit)) && shifted > 0 && shifted <= 0x10FFFF) {
        return key(typed(static_cast<char32_t>(shifted)));
    }
    return key(character_key(static_cast<char32_t>(code), mods));
}

// ---------------------------------------------------------------------------
// CSI and SS3 sequences.

// CSI <n> ~ (and rxvt's ^ $ @ finals): the VT220 key numbers.
Inputs numbered_key(long number, int mods) {
    switch (number) {
    case 1:
    case 7: return key(named_key(Named::home, mods));
    case 2: return key(named_key(Named::ins, mods));
    case 3: return key(named_key(Named::del, mods));
    case 4:
    case 8: return key(named_key(Named::end, mods));
    case 5: return key(named_key(Named::pgup, mods));
    case 6: return key(named_key(Named::pgdn, mods));
    case 11: case 12: case 13: case 14: case 15:
        return key(named_key(function_key(static_cast<int>(number - 11)), mods));
    case 17: case 18: case 19: case 20: case 21:
        return key(named_key(function_key(static_cast<int>(number - 12)), mods));
    case 23:
    case 24: return key(named_key(function_key(static_cast<int>(number - 13)), mods));
    // rxvt sends Shift+F3..F10 as the VT220's F13..F20.
    case 25:
    case 26: return key(named_key(function_key(static_cast<int>(number - 23)), mods | shift_bit));
    case 28:
    case 29: return key(named_key(function_key(static_cast<int>(number - 24)), mods | shift_bit));
    case 31: case 32: case 33: case 34:
        return key(named_key(function_key(static_cast<int>(number - 25)), mods | shift_bit));
    default: return {};  // among them the paste markers 200 and 201
    }
}

// The final letters CSI and SS3 forms share: the arrows, Home, End and F1 to
// F4. A cursor position report (CSI r;c R) looks like Shift+F3; none is ever
// asked for.
std::optional<Named> shared_final_letter(char final_byte) {
    switch (final_byte) {
    case 'A': return Named::up;
    case 'B': return Named::down;
    case 'C': return Named::right;
    case 'D': return Named::left;
    case 'H': return Named::home;
    case 'F': return Named::end;
    case 'P': return Named::f1;
    case 'Q': return Named::f2;
    case 'R': return Named::f3;
    case 'S': return Named::f4;
    default: return std::nullopt;
    }
}

Inputs csi_sequence(const Parameters& p, std::string_view intermediates, char final_byte, int alt) {
    if (p.marker == '?') {
        if (final_byte == 'u') return only(DecodedInput::Kind::kitty_flags);
        if (final_byte == 'c') return only(DecodedInput::Kind::device_attributes);
        if (final_byte == 'y' && intermediates == "$" && p.at(0) >= 0 && p.at(1) >= 0 && p.at(1) <= 4) {
            DecodedInput report{DecodedInput::Kind::mode_report, {}};
            report.mode = static_cast<int>(p.at(0));
            report.setting = static_cast<int>(p.at(1));
            return {report};
        }
        return {};
    }
    // Other private markers: mouse reports (CSI <), secondary attributes.
    if (p.marker != 0 || !intermediates.empty()) return {};
    // Kitty reports releases of the legacy-encoded keys too.
    if (p.at(1, 1) == kitty_release) return {};
    const int mods = modifier_bits(p.at(1)) | alt;
    if (const auto name = shared_final_letter(final_byte)) return key(named_key(*name, mods));
    switch (final_byte) {
    case 'Z': return key(no_character(console::KEY_SHIFT_TAB));
    // rxvt's Shift+arrows.
    case 'a': return key(named_key(Named::up, mods | shift_bit));
    case 'b': return key(named_key(Named::down, mods | shift_bit));
    case 'c': return key(named_key(Named::right, mods | shift_bit));
    case 'd': return key(named_key(Named::left, mods | shift_bit));
    case 'u': return kitty_key(p, alt);
    case '~':
        // xterm's modifyOtherKeys: CSI 27 ; mods ; code ~
        if (p.at(0) == 27) {
            const long code = p.at(2);
            if (code <= 0 || code > 0x10FFFF) return {};
            return key(character_key(static_cast<char32_t>(code), mods));
        }
        return numbered_key(p.at(0), mods);
    // rxvt: Ctrl, Shift and Ctrl+Shift forms of the numbered keys.
    case '^': return numbered_key(p.at(0), mods | ctrl_bit);
    case '$': return numbered_key(p.at(0), mods | shift_bit);
    case '@': return numbered_key(p.at(0), mods | ctrl_bit | shift_bit);
    default: return {};  // focus reports (I, O) and everything unknown
    }
}

Inputs ss3_sequence(const Parameters& p, char final_byte, int alt) {
    // Old xterms put the modifier right after the O: ESC O 5 D.
    const long modifier = p.at(p.fields.size() - 1);
    const int mods = modifier_bits(modifier) | alt;
    if (const auto name = shared_final_letter(final_byte)) return key(named_key(*name, mods));
    switch (final_byte) {
    // rxvt's Ctrl+arrows.
    case 'a': return key(named_key(Named::up, mods | ctrl_bit));
    case 'b': return key(named_key(Named::down, mods | ctrl_bit));
    case 'c': return key(named_key(Named::right, mods | ctrl_bit));
    case 'd': return key(named_key(Named::left, mods | ctrl_bit));
    // The keypad in application mode.
    case 'M': return key(character(console::KEY_ENTER));
    case 'I': return key(character(console::KEY_TAB));
    case 'j': return key(character('*'));
    case 'k': return key(character('+'));
    case 'l': return key(character(','));
    case 'm': return key(character('-'));
    case 'n': return key(character('.'));
    case 'o': return key(character('/'));
    case 'X': return key(character('='));
    default:
        if (final_byte >= 'p' && final_byte <= 'y') return key(character(static_cast<std::uint8_t>('0' + (final_byte - 'p'))));
        return {};
    }
}

// ---------------------------------------------------------------------------
// UTF-8.

struct Utf8 {
    enum class State { complete, invalid, incomplete } state;
    std::size_t length;  // bytes taken (for invalid: bytes to drop)
    char32_t code_point;
};

Utf8 read_utf8(std::string_view bytes) {
    const auto lead = static_cast<std::uint8_t>(bytes[0]);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    if (lead < 0x80) return {Utf8::State::complete, 1, lead};
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1Fu, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0Fu, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07u, smallest = 0x10000;
    } else {
        return {Utf8::State::invalid, 1, 0};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= bytes.size()) return {Utf8::State::incomplete, 0, 0};
        const auto next = static_cast<std::uint8_t>(bytes[i]);
        // The byte that broke the character may begin the next key.
        if ((next & 0xC0u) != 0x80u) return {Utf8::State::invalid, i, 0};
        value = (value << 6) | (next & 0x3Fu);
    }
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return {Utf8::State::invalid, length, 0};
    }
    return {Utf8::State::complete, length, value};
}

}  // namespace

// ---------------------------------------------------------------------------
// Splitting the byte stream into keys.

struct KeyDecoder::Impl {
    // One decision at the front of the held bytes: how many bytes it takes
    // and what they mean, or that more bytes are needed to tell. With
    // `at_end` nothing more is coming and a decision is always made.
    struct Step {
        bool incomplete = false;
        std::size_t length = 0;
        Inputs inputs;
    };

    static Step wait() { return {true, 0, {}}; }
    static Step take(std::size_t length, Inputs inputs = {}) { return {false, length, std::move(inputs)}; }
    // An unfinished sequence: held while more may come, dropped at the end.
    static Step unfinished(std::string_view bytes, bool at_end) {
        return at_end ? take(bytes.size()) : wait();
    }

    // bytes[start] is '[' or 'O' after an ESC.
    static Step sequence(std::string_view bytes, std::size_t start, bool at_end, int alt) {
        const bool csi = bytes[start] == '[';
        std::size_t i = start + 1;
        if (csi && i < bytes.size()) {
            // The Linux console's F1..F5: CSI [ A .. CSI [ E.
            if (bytes[i] == '[') {
                if (i + 1 >= bytes.size()) return unfinished(bytes, at_end);
                const char letter = bytes[i + 1];
                if (letter >= 'A' && letter <= 'E') {
                    return take(i + 2, key(named_key(function_key(letter - 'A'), alt)));
                }
                return take(i + 2);
            }
            // An X10 mouse report: CSI M and three raw bytes.
            if (bytes[i] == 'M') {
                if (i + 4 > bytes.size()) return unfinished(bytes, at_end);
                return take(i + 4);
            }
        }
        if (!csi && i >= bytes.size() && at_end && !alt) {
            // ESC O and nothing after it: Alt+Shift+O typed.
            return take(i, key(alt_key('o')));
        }
        const std::size_t parameters_start = i;
        while (i < bytes.size() && bytes[i] >= 0x30 && bytes[i] <= 0x3F) ++i;
        const std::size_t intermediates_start = i;
        bool rxvt_dollar = false;
        while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x2F) {
            // rxvt ends its Shift forms with '$', an intermediate byte by the
            // grammar; only private sequences (answers) use '$' as one.
            if (csi && bytes[i] == '$' && i == intermediates_start &&
                (i == parameters_start || bytes[parameters_start] < '<')) {
                rxvt_dollar = true;
                break;
            }
            ++i;
        }
        if (i >= bytes.size()) {
            if (i - start > longest_sequence) return take(bytes.size());
            return unfinished(bytes, at_end);
        }
        const char final_byte = bytes[i];
        const std::string_view parameter_bytes = bytes.substr(parameters_start, intermediates_start - parameters_start);
        if (rxvt_dollar) return take(i + 1, csi_sequence(parse_parameters(parameter_bytes), {}, '$', alt));
        // Anything else breaks the sequence off; that byte starts afresh.
        if (final_byte < 0x40 || final_byte > 0x7E) return take(i);
        const Parameters parameters = parse_parameters(parameter_bytes);
        if (csi) {
            const std::string_view intermediates = bytes.substr(intermediates_start, i - intermediates_start);
            return take(i + 1, csi_sequence(parameters, intermediates, final_byte, alt));
        }
        if (i != intermediates_start) return take(i + 1);
        return take(i + 1, ss3_sequence(parameters, final_byte, alt));
    }

    static Step after_escape(const KeyDecoder& decoder, std::string_view bytes, bool at_end) {
        if (bytes.size() == 1) return at_end ? take(1, key(character(console::KEY_ESC))) : wait();
        const auto next = static_cast<std::uint8_t>(bytes[1]);
        if (next == '[' || next == 'O') return sequence(bytes, 1, at_end, 0);
        if (next == escape) {
            // ESC ESC [ ... is how rxvt sends Alt with a cursor or function
            // key; any other ESC ESC is Esc pressed twice.
            if (bytes.size() == 2) return at_end ? take(1, key(character(console::KEY_ESC))) : wait();
            if (bytes[2] == '[' || bytes[2] == 'O') return sequence(bytes, 2, at_end, alt_bit);
            return take(1, key(character(console::KEY_ESC)));
        }
        switch (next) {
        case '\t': return take(2, key(no_character(console::KEY_SHIFT_TAB)));  // Linux console
        case 0x7F:
        case 0x08: return take(2, key(no_character(console::KEY_ALT_BACKSPACE)));
        case '\r': return take(2, key(no_character(console::KEY_ALT_ENTER)));
        default: break;
        }
        if (next < 0x80) return take(2, key(alt_key(next)));
        if (!decoder.utf8_) return take(2, key(std::optional<KeyPress>{}));
        // Alt with a non-ASCII character has no PC code: drop the character.
        const Utf8 utf8 = read_utf8(bytes.substr(1));
        if (utf8.state == Utf8::State::incomplete) return unfinished(bytes, at_end);
        if (utf8.state == Utf8::State::invalid) return take(1 + utf8.length);
        return take(1 + utf8.length, key(std::optional<KeyPress>{}));
    }

    static Step generic(const KeyDecoder& decoder, std::string_view bytes, bool at_end) {
        const auto first = static_cast<std::uint8_t>(bytes[0]);
        if (first == escape) return after_escape(decoder, bytes, at_end);
        if (first < 0x20 || first == 0x7F) return take(1, key(control_key(first)));
        if (first < 0x80) return take(1, key(character(first)));
        if (!decoder.utf8_) {
            // Latin-1: the byte is the code point; C1 controls type nothing.
            return take(1, first >= 0xA0 ? key(typed(first)) : Inputs{});
        }
        const Utf8 utf8 = read_utf8(bytes);
        switch (utf8.state) {
        case Utf8::State::incomplete: return unfinished(bytes, at_end);
        case Utf8::State::invalid: return take(utf8.length);
        case Utf8::State::complete: break;
        }
        return take(utf8.length, key(typed(utf8.code_point)));
    }

    static Step next(const KeyDecoder& decoder, std::string_view bytes, bool at_end) {
        const Step grammar = generic(decoder, bytes, at_end);
        std::size_t best = 0;
        KeyPress best_key{};
        bool may_grow = false;
        for (const auto& [sequence_bytes, press] : decoder.extra_) {
            if (bytes.starts_with(sequence_bytes)) {
                if (sequence_bytes.size() > best) best = sequence_bytes.size(), best_key = press;
            } else if (std::string_view(sequence_bytes).starts_with(bytes)) {
                may_grow = true;
            }
        }
        if (!at_end && (grammar.incomplete || may_grow)) return wait();
        if (best > 0 && (grammar.incomplete || best >= grammar.length)) return take(best, key(best_key));
        return grammar;
    }

    static Inputs drain(KeyDecoder& decoder, bool at_end) {
        Inputs out;
        const std::string_view bytes = decoder.pending_;
        std::size_t at = 0;
        while (at < bytes.size()) {
            Step step = next(decoder, bytes.substr(at), at_end);
            if (step.incomplete) break;
            at += step.length;
            out.insert(out.end(), step.inputs.begin(), step.inputs.end());
        }
        decoder.pending_.erase(0, at);
        if (decoder.pending_.empty()) decoder.pending_since_ = -1;
        return out;
    }
};

KeyDecoder::KeyDecoder(bool utf8) : utf8_(utf8) {}

void KeyDecoder::add_sequence(std::string bytes, console::KeyPress key_press) {
    if (bytes.empty()) return;
    for (auto& [known, press] : extra_) {
        if (known == bytes) {
            press = key_press;
            return;
        }
    }
    extra_.emplace_back(std::move(bytes), key_press);
}

std::vector<DecodedInput> KeyDecoder::feed(std::string_view bytes, std::int64_t now_ms) {
    // What was held past its deadline was decided before these bytes came.
    Inputs out = expire(now_ms);
    if (bytes.empty()) return out;
    pending_.append(bytes);
    pending_since_ = now_ms;
    Inputs decoded = Impl::drain(*this, false);
    out.insert(out.end(), decoded.begin(), decoded.end());
    return out;
}

std::int64_t KeyDecoder::deadline_ms() const {
    return pending_.empty() ? -1 : pending_since_ + escape_delay_ms;
}

std::vector<DecodedInput> KeyDecoder::expire(std::int64_t now_ms) {
    if (pending_.empty() || now_ms < deadline_ms()) return {};
    return Impl::drain(*this, true);
}

}  // namespace noimd::terminal
