/*
 * Looks for a text in two stores before formatting it: this request's place in the drawing's
 * order, then a hashed table of two-slot sets. A text from the table is copied to that place,
 * ready for the next drawing. The returned view points into a slot or made_, which a later call
 * can overwrite.
 */
#include "console/kept_texts.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

#include "console/number_template.h"

namespace noimd::console {

// 2 << 9 gives 1024 slots, two for each of 512 sets, zeroed so that template_size marks them
// empty.
KeptTexts::KeptTexts() : kept_(std::size_t{2} << set_bits, Kept{}) {}

std::string_view KeptTexts::text(std::string_view number_template, float value) {
    // An empty template can't be kept, as size 0 marks an empty slot.
    if (number_template.empty() || number_template.size() > template_limit) {
        made_ = format_using(number_template, value);
        return made_;
    }
    // Comparing bits keeps 0 and -0 apart and lets a NaN match itself.
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const auto holds = [&](const Kept& k) {
        return k.template_size != 0 && k.bits == bits &&
               std::string_view(k.number_template.data(), k.template_size) == number_template;
    };
    // Whether a pair of slots holds the text, then in front.
    const auto found_in = [&](Kept* pair) {
        if (holds(pair[0])) return true;
        if (!holds(pair[1])) return false;
        std::swap(pair[0], pair[1]);
        return true;
    };
    Kept* in_order = nullptr;
    if (next_in_order_ < in_order_limit) {
        if (next_in_order_ == in_order_.size()) in_order_.emplace_back();
        // The text this place had last, or the one before: a value tried and taken back.
        in_order = in_order_[next_in_order_++].data();
        if (found_in(in_order)) return {in_order->text.data(), in_order->text_size};
        in_order[1] = in_order[0];
    }
    const auto place = reinterpret_cast<std::uintptr_t>(number_template.data()) + number_template.size();
    const std::uint64_t key = ((std::uint64_t{bits} << 32) | bits) ^ (std::uint64_t{place} * 0xD6E8FEB86659FD93u);
    // The top 9 bits choose a set from 0 to 511; set 3 starts at slot 6.
    Kept* set = &kept_[2 * static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> (64 - set_bits))];
    if (!found_in(set)) {
        std::string made = format_using(number_template, value);
        if (made.size() > text_limit) {
            made_ = std::move(made);
            return made_;
        }
        set[1] = set[0];
        Kept& slot = set[0];
        slot.bits = bits;
        slot.template_size = static_cast<std::uint8_t>(number_template.size());
        slot.text_size = static_cast<std::uint8_t>(made.size());
        std::copy(number_template.begin(), number_template.end(), slot.number_template.begin());
        std::copy(made.begin(), made.end(), slot.text.begin());
    }
    // Past the 512 ordered places, the view is into the table itself.
    if (in_order == nullptr) return {set[0].text.data(), set[0].text_size};
    *in_order = set[0];
    return {in_order->text.data(), in_order->text_size};
}

}  // namespace noimd::console
