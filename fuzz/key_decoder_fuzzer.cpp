// Terminal input in random chunks at random times. The input is a list of
// records: one control byte, then up to 16 bytes of terminal input.
//   control & 0x0f: the number of input bytes that follow, minus one;
//   control >> 4:   milliseconds since the previous chunk, in steps of 5 ms
//                   (0 to 75, so both sides of the Esc delay come up).
// The first byte picks UTF-8 or Latin-1 input and whether a terminfo-style
// sequence is added. As a backend does, the decoder is told to expire
// whenever its deadline passes before the next chunk arrives.
#include <cstdint>
#include <string_view>

#include "console/terminal/key_decoder.h"

using noimd::terminal::KeyDecoder;

namespace {

void expire_due(KeyDecoder& decoder, std::int64_t now) {
    const std::int64_t deadline = decoder.deadline_ms();
    if (deadline < 0 || deadline > now) return;
    decoder.expire(deadline);
    // Held-back bytes are all decided at the deadline.
    if (decoder.deadline_ms() >= 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    KeyDecoder decoder((data[0] & 1) != 0);
    if ((data[0] & 2) != 0) decoder.add_sequence("\x1b[11~", noimd::console::KeyPress{0, noimd::console::KEY_F1});
    if ((data[0] & 4) != 0) decoder.add_sequence("\x1bOw", noimd::console::KeyPress{0, noimd::console::KEY_HOME});
    std::int64_t now = 1000;
    std::size_t i = 1;
    while (i < size) {
        const std::uint8_t control = data[i++];
        const std::size_t length = (control & 0x0f) + 1u;
        now += (control >> 4) * 5;
        expire_due(decoder, now);
        const std::string_view chunk = input.substr(i, length);
        i += chunk.size();
        decoder.feed(chunk, now);
    }
    const std::int64_t deadline = decoder.deadline_ms();
    if (deadline >= 0) expire_due(decoder, deadline);
    return 0;
}
