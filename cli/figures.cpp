/*
 * Defines the main-screen figures as one constant table and ties names to values through it. A
 * requested name is matched first against that table and then, behind its prefix, against the
 * lineup's own table. The result is a GetName that points into one of the two, so later steps need
 * no second lookup. The same entries give the name back as text, list the names for an error
 * message, and read the value out of a finished run once the calculation behind it is known to
 * have succeeded.
 */
#include "cli/figures.h"

#include "cli/print_run.h"
#include "cli/same_name.h"

namespace noimd {

namespace {

using Source = FigureSource;
using D = calc::DerivedResults;
using S = SavedValues;

constexpr Figure input(const char* name, const char* unit, float S::*member) {
    return {name, unit, Source::input, member};
}
constexpr Figure saved(const char* name, const char* unit, Source source, float S::*member) {
    return {name, unit, source, member};
}
// The null in the place of `saved` is what makes figure_value read the value from the derived
// results instead.
constexpr Figure derived(const char* name, const char* unit, Source source, float D::*member) {
    return {name, unit, source, nullptr, member};
}
// Poff and Pon are read in any one linear power unit, the same for both.
constexpr Figure table[] = {
    input("G", "dB", &S::G),
    input("Pi", "dBm", &S::Pi),
    input("IM", "dBc", &S::IM),
    input("Pix", "dBm", &S::Pix),
    input("B", "kHz", &S::B),
    input("NF", "dB", &S::NF),
    input("T", "K", &S::T),
    input("ENR", "dB", &S::ENR),
    input("Pon", "linear", &S::Pon),
    input("Poff", "linear", &S::Poff),
    input("NF2", "dB", &S::NF2),
    input("G1", "dB", &S::G1),

    saved("IP3i", "dBm", Source::imd, &S::IP3i),
    saved("IP3o", "dBm", Source::imd, &S::IP3o),
    saved("IMx", "dBc", Source::imd, &S::IMx),
    derived("IMxLevel", "dBm", Source::imd, &D::IMxLevel),
    saved("Pn", "dBm", Source::noise, &S::Pn),
    saved("Urms", "uV", Source::noise, &S::Urms),
    derived("DR", "dB", Source::dynamic_range, &D::DR),
    derived("NFtot", "dB", Source::yratio, &D::NFtot),
    derived("Ttot", "K", Source::yratio, &D::Ttot),
    derived("NF1", "dB", Source::yratio, &D::NF1),
    derived("T1", "K", Source::yratio, &D::T1),

};

constexpr std::string_view lineup_prefix = "lineup.";

}  // namespace

std::span<const Figure> figure_table() { return table; }

namespace {

// "3." off the front of `rest`: a stage number from 1 to the most a lineup holds.
std::optional<std::size_t> stage_number(std::string_view& rest) {
    // Reading stops after three digits, so the number cannot overflow: in "1234.NF" the character
    // after "123" is not a dot, and the name is refused.
    std::size_t digits = 0;
    std::size_t number = 0;
    while (digits < rest.size() && digits < 3 && rest[digits] >= '0' && rest[digits] <= '9') {
        number = number * 10 + static_cast<std::size_t>(rest[digits] - '0');
        ++digits;
    }
    // A leading zero is refused, so a stage has one spelling: "3." but not "03.". The size is
    // tested before the dot is read, since the digits may end the text.
    if (digits == 0 || digits >= rest.size() || rest[digits] != '.' || rest[0] == '0') return std::nullopt;
    if (number < 1 || number > lineup::max_stages) return std::nullopt;
    // `rest` is cut only on success: "3.NF" leaves "NF", while a name without a stage number stays
    // whole for the chain lookup.
    rest.remove_prefix(digits + 1);
    return number;
}

}  // namespace

std::optional<GetName> find_figure(std::string_view name) {
    for (const Figure& figure : table) {
        if (same_name(name, figure.name)) return GetName{&figure};
    }
    if (name.size() < lineup_prefix.size() || !same_name(name.substr(0, lineup_prefix.size()), lineup_prefix))
        return std::nullopt;
    std::string_view rest = name.substr(lineup_prefix.size());
    const std::optional<std::size_t> stage = stage_number(rest);
    // The reach has to match as well as the name, since a chain figure and a stage figure may
    // share one: "lineup.NF" is the chain's, "lineup.3.NF" belongs to stage 3.
    const lineup::Reach reach = stage ? lineup::Reach::stage : lineup::Reach::chain;
    for (const lineup::LineupFigure& figure : lineup::lineup_figure_table) {
        if (figure.reach == reach && same_name(rest, figure.name)) return GetName{nullptr, &figure, stage.value_or(0)};
    }
    return std::nullopt;
}

std::string figure_name(const GetName& name) {
    if (name.figure != nullptr) return name.figure->name;
    // GetName counts stages from 1 and figure_path from 0. The chain's 0 is passed as it is,
    // because subtracting 1 from an unsigned zero would wrap.
    return lineup::figure_path(*name.lineup_figure, name.stage == 0 ? 0 : name.stage - 1);
}

std::string figure_names() {
    std::string names;
    const auto add = [&](std::string_view name) {
        if (!names.empty()) names += ", ";
        names += name;
    };
    for (const Figure& figure : table) add(figure.name);
    for (const lineup::LineupFigure& figure : lineup::lineup_figure_table) {
        if (figure.reach == lineup::Reach::chain) add(lineup::figure_path(figure));
    }
    for (const lineup::LineupFigure& figure : lineup::lineup_figure_table) {
        if (figure.reach == lineup::Reach::stage) add(std::string(lineup_prefix) + "K." + std::string(figure.name));
    }
    return names;
}

std::optional<float> figure_value(const Figure& figure, const PrintRun& run) {
    switch (figure.source) {
        case Source::input:
            break;
        case Source::imd:
            if (run.failed(Calculation::imd)) return std::nullopt;
            break;
        case Source::noise:
            if (run.failed(Calculation::noise)) return std::nullopt;
            break;
        // DR is tested by its own flag and not by a failed calculation: it can be unknown although
        // both panels ran.
        case Source::dynamic_range:
            if (!run.derived.DR_known) return std::nullopt;
            break;
        case Source::yratio:
            if (run.failed(Calculation::yratio)) return std::nullopt;
            break;
    }
    if (figure.saved != nullptr) return run.values.*figure.saved;
    return run.derived.*figure.derived;
}

// IIP3 is tested first, so it is the one named if a stage holds both.
const char* ip3_entered(const lineup::Stage& stage) {
    if (stage.IIP3) return "IIP3";
    if (stage.OIP3) return "OIP3";
    return nullptr;
}

const char* ip2_entered(const lineup::Stage& stage) {
    if (stage.IIP2) return "IIP2";
    if (stage.OIP2) return "OIP2";
    return nullptr;
}

}  // namespace noimd
