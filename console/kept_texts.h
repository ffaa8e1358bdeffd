#pragma once
// Number texts kept by their template and value: a page that formats the
// same few hundred values at every drawing makes each text once. A text is a
// pure function of the two (format_using), so what is kept is what would be
// made. A page that asks for its texts in the same order at every drawing
// finds each where the last drawing's text in that place was kept, or the
// one before it (a value tried and taken back): one line after another,
// rather than a line anywhere in the table.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace noimd::console {

class KeptTexts {
public:
    KeptTexts();
    // format_using(number_template, value), made at most once while kept.
    // The text stays as it is until the next call.
    std::string_view text(std::string_view number_template, float value);
    // A drawing starts: its first text is looked for where the last
    // drawing's first was kept, and so on.
    void start_drawing() { next_in_order_ = 0; }

private:
    // A template or text too long to keep is made every time.
    static constexpr std::size_t template_limit = 23;
    static constexpr std::size_t text_limit = 33;
    // A slot a cache line of its own, so that a text found in front of its
    // set is one line read.
    struct alignas(64) Kept {
        std::uint32_t bits;
        std::uint8_t template_size;  // 0: the slot is empty
        std::uint8_t text_size;
        std::array<char, template_limit> number_template;
        std::array<char, text_limit> text;
    };
    // Two texts a set, the one found or made last in front; the set is the
    // top bits of a hash of where the template is, its size and the value's
    // bits. A page's templates stay where they are, so a text is looked for
    // where it was kept; the template's characters are compared all the same,
    // so a template elsewhere, or another one where it was, is only a text
    // made again.
    static constexpr int set_bits = 9;
    std::vector<Kept> kept_;
    // The texts of the last drawing in the order asked for, each with the
    // one its place held before, up to a limit (a caller that never starts a
    // drawing uses the first ones only).
    static constexpr std::size_t in_order_limit = 512;
    std::vector<std::array<Kept, 2>> in_order_;
    std::size_t next_in_order_ = 0;
    std::string made_;  // a text not kept
};

}  // namespace noimd::console
