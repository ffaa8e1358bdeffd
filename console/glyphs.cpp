#include "console/glyphs.h"

#include <langinfo.h>

#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "console/cp437.h"

namespace noimd::console {
namespace {

// Picks the length by range and puts six bits in each trailing byte: U+2588 becomes E2 96 88.
void append_utf8(std::string& out, char32_t c) {
    auto byte = [&](std::uint32_t b) { out.push_back(static_cast<char>(b)); };
    const auto u = static_cast<std::uint32_t>(c);
    if (u < 0x80) {
        byte(u);
    } else if (u < 0x800) {
        byte(0xC0 | u >> 6), byte(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        byte(0xE0 | u >> 12), byte(0x80 | (u >> 6 & 0x3F)), byte(0x80 | (u & 0x3F));
    } else {
        byte(0xF0 | u >> 18), byte(0x80 | (u >> 12 & 0x3F)), byte(0x80 | (u >> 6 & 0x3F)), byte(0x80 | (u & 0x3F));
    }
}

// Whatever a cell holds must never reach the terminal as a control: C0, DEL
// and the C1 range (0x9B is CSI on 8-bit terminals) are not glyphs.
bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

char stand_in(std::uint8_t code) {
    if (code >= 176 && code <= 178) return '#';  // the shades
    return '?';
}

bool named(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

}  // namespace

GlyphTable GlyphTable::utf8() {
    GlyphTable table;
    for (int code = 0; code < 256; ++code) {
        const char32_t c = cp437_to_unicode(static_cast<std::uint8_t>(code));
        std::string& out = table.bytes_[static_cast<std::size_t>(code)];
        if (is_blank(static_cast<std::uint8_t>(code)))
            out.assign(1, ' ');
        else if (is_control(c))
            out.assign(1, stand_in(static_cast<std::uint8_t>(code)));
        else
            append_utf8(out, c);
    }
    return table;
}

GlyphTable GlyphTable::current_locale() {
    GlyphTable table;
    for (int code = 0; code < 256; ++code) {
        const auto cp = static_cast<std::uint8_t>(code);
        const char32_t c = cp437_to_unicode(cp);
        std::string& out = table.bytes_[cp];
        if (is_blank(cp)) {
            out.assign(1, ' ');
            continue;
        }
        if (c < 0x7F && !is_control(c)) {
            out = std::string(1, static_cast<char>(c));
            continue;
        }
        out.assign(1, stand_in(cp));
        // Where wchar_t has 16 bits, the cast below would cut a larger code point down to another
        // character.
        if (is_control(c) || c > static_cast<char32_t>(WCHAR_MAX)) continue;
        char buffer[MB_LEN_MAX];
        // A fresh conversion state for each glyph: no shift state carries over.
        std::mbstate_t state{};
        const std::size_t length = std::wcrtomb(buffer, static_cast<wchar_t>(c), &state);
        if (length == static_cast<std::size_t>(-1)) continue;  // not in this locale's set
        std::string encoded(buffer, length);
        bool clean = true;
        for (char ch : encoded) {
            const auto b = static_cast<unsigned char>(ch);
            // A lone byte from 0x80 to 0x9F is a C1 control; inside a multibyte character such
            // values are ordinary, as 0x96 is in E2 96 88.
            if (b < 0x20 || b == 0x7F || (length == 1 && b >= 0x80 && b < 0xA0)) clean = false;
        }
        if (clean) out = encoded;
    }
    return table;
}

bool set_up_locale() {
    if (!named("LC_ALL") && !named("LC_CTYPE") && !named("LANG")) {
        // A failed setlocale returns null and leaves the locale unchanged, hence the second
        // attempt.
        if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "");
    } else if (std::setlocale(LC_CTYPE, "") == nullptr) {
        std::setlocale(LC_CTYPE, "C");
    }
    // Reads the character set of LC_CTYPE as just set, so it has to follow the calls above.
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace noimd::console
