#pragma once
// Text from outside the program (an argument, a file name, a stage name)
// made safe to quote in a message: no byte of it can act on the terminal
// that shows the message; and UTF-8 names in the screen's own codes.
#include <cstddef>
#include <string>
#include <string_view>

namespace noimd::console {

// How many characters of a quoted text a message shows at most.
inline constexpr std::size_t printable_length = 60;

// `text` with every control character escaped: C0 controls, DEL and the C1
// controls (the raw bytes 0x80-0x9F and the characters U+0080-U+009F) as
// \e (ESC), \a (BEL) or \xNN for each byte, a backslash as \\, and a byte that
// is not part of valid UTF-8 as \xNN; valid UTF-8 stays as it is. After
// `most` characters of the result the rest gives way to "...".
std::string printable(std::string_view text, std::size_t most = printable_length);

// The same escaping, never cut (for messages that shorten names themselves).
std::string printable_whole(std::string_view text);

// printable(text) in single quotes, as messages quote what they were given.
std::string quoted(std::string_view text);

// The length of the valid UTF-8 character at the start of `text` (1 to 4),
// or 0 when the first byte does not begin one (overlong forms, surrogates
// and values above U+10FFFF do not count as valid). `code` receives it.
std::size_t utf8_character(std::string_view text, char32_t& code);

// UTF-8 text (a notice naming a file) in the screen's own codes (code page
// 437): each character the code page has as its code, every other
// character, and every byte that is not valid UTF-8, as '?'.
std::string screen_codes_of(std::string_view text);

}  // namespace noimd::console
