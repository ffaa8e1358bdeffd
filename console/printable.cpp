/*
 * Walks text one UTF-8 character at a time. utf8_character gives the length of a valid one or 0,
 * and on 0 both escaped and screen_codes_of consume a single byte, so each pass moves forward and
 * the next byte gets its own chance to start a character. The message functions differ only in how
 * they call escaped.
 */
#include "console/printable.h"

#include "console/cp437.h"

namespace noimd::console {

std::size_t utf8_character(std::string_view text, char32_t& code) {
    if (text.empty()) return 0;
    const auto first = static_cast<unsigned char>(text[0]);
    if (first < 0x80) {
        code = first;
        return 1;
    }
    std::size_t length = 0;
    char32_t value = 0;
    // The smallest code that needs this many bytes: C0 80 decodes to 0, below 0x80, and is refused
    // as overlong.
    char32_t least = 0;
    if ((first & 0xE0) == 0xC0) {
        length = 2, value = first & 0x1F, least = 0x80;
    } else if ((first & 0xF0) == 0xE0) {
        length = 3, value = first & 0x0F, least = 0x800;
    } else if ((first & 0xF8) == 0xF0) {
        length = 4, value = first & 0x07, least = 0x10000;
    } else {
        // 80 to BF can only continue a character, and F8 to FF begin none.
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) return 0;
        // Each further byte adds six bits: C3 A9 starts as 3 and becomes 0xE9. On refusal `code`
        // keeps its old value.
        value = (value << 6) | (next & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    code = value;
    return length;
}

namespace {

void escape_byte(std::string& out, unsigned char byte) {
    static const char digits[] = "0123456789ABCDEF";
    if (byte == 0x1B) {
        out += "\\e";
    } else if (byte == 0x07) {
        out += "\\a";
    } else {
        out += "\\x";
        out += digits[byte >> 4];
        out += digits[byte & 0x0F];
    }
}

std::string escaped(std::string_view text, std::size_t most, bool cut) {
    std::string out;
    std::size_t shown = 0;  // characters of `out`
    while (!text.empty()) {
        std::string piece;
        char32_t code = 0;
        std::size_t length = utf8_character(text, code);
        if (length == 0) {
            length = 1;
            escape_byte(piece, static_cast<unsigned char>(text[0]));
        } else if (code < 0x20 || code == 0x7F || (code >= 0x80 && code <= 0x9F)) {
            // U+009B arrives as C2 9B and comes out as \xC2\x9B, which counts as 8 characters.
            for (std::size_t i = 0; i < length; ++i) escape_byte(piece, static_cast<unsigned char>(text[i]));
        } else if (code == '\\') {
            piece = "\\\\";
        } else {
            piece = std::string(text.substr(0, length));
        }
        // One character of the text, however many bytes or escapes it takes.
        const std::size_t width = length == 1 || piece.size() != length ? piece.size() : 1;
        // Tested before appending, so an escape is never split: with a limit of 60 and 58 shown,
        // \x9B needs 4 and gives way to the dots. These come on top of the limit, and a text that
        // fills it exactly is not cut.
        if (cut && shown + width > most) {
            out += "...";
            return out;
        }
        out += piece;
        shown += width;
        text.remove_prefix(length);
    }
    return out;
}

}  // namespace

std::string printable(std::string_view text, std::size_t most) { return escaped(text, most, true); }

std::string printable_whole(std::string_view text) { return escaped(text, 0, false); }

// Built by appending: "'" + std::string&& trips a false -Wrestrict in GCC 12
// at -O3.
std::string quoted(std::string_view text) {
    std::string out = "'";
    out += printable(text);
    out += '\'';
    return out;
}

std::string screen_codes_of(std::string_view text) {
    std::string codes;
    while (!text.empty()) {
        char32_t character = 0;
        std::size_t length = utf8_character(text, character);
        const int code = length == 0 || character < 0x20 ? -1 : unicode_to_cp437(character);
        // One byte for each character or bad byte, so the size of the result is its width in
        // columns.
        codes += code < 0 ? '?' : static_cast<char>(code);
        text.remove_prefix(length == 0 ? 1 : length);
    }
    return codes;
}

}  // namespace noimd::console
