#include "cli/figures.h"


#include "calc/formulas/lineup_cascade.h"
#include "cli/print_run.h"
#include "cli/same_name.h"
#include "failure/run_failure.h"

namespace noimd {

namespace {

using Source = FigureSource;
using D = calc::DerivedResults;
using L = lineup::Figures;
using S = SavedValues;

constexpr Figure input(const char* name, const char* unit, float S::*member) {
    return {name, unit, Source::input, member};
}
constexpr Figure saved(const char* name, const char* unit, Source source, float S::*member) {
    return {name, unit, source, member};
}
constexpr Figure derived(const char* name, const char* unit, Source source, float D::*member) {
    return {name, unit, source, nullptr, member};
}
constexpr Figure chain(const char* name, const char* unit, std::optional<float> L::*member) {
    return {name, unit, Source::lineup, nullptr, nullptr, member};
}
using Setting = std::optional<float> (*)(const lineup::ChainSettings&);
constexpr Figure setting(const char* name, const char* unit, Setting value) {
    return {name, unit, Source::lineup_setting, nullptr, nullptr, nullptr, value};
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

    chain("G", "dB", &L::G),
    chain("NF", "dB", &L::NF),
    chain("T", "K", &L::T),
    chain("IIP3", "dBm", &L::IIP3),
    chain("OIP3", "dBm", &L::OIP3),
    chain("Pn", "dBm", &L::Pn),
    chain("DR", "dB", &L::DR),
    chain("IP1dB", "dBm", &L::IP1dB),
    chain("OP1dB", "dBm", &L::OP1dB),
    chain("Sensitivity", "dBm", &L::Sensitivity),
    // Pin only when set; SNR and Tphys as in use (0 dB and 290 K unless set).
    setting("Pin", "dBm", [](const lineup::ChainSettings& s) { return s.Pin; }),
    setting("SNR", "dB", [](const lineup::ChainSettings& s) { return std::optional<float>(s.snr()); }),
    setting("Tphys", "K", [](const lineup::ChainSettings& s) { return std::optional<float>(s.tphys()); }),
};

constexpr std::string_view lineup_prefix = "lineup.";

}  // namespace

std::span<const Figure> figure_table() { return table; }

bool is_lineup_figure(const Figure& figure) {
    return figure.source == Source::lineup || figure.source == Source::lineup_setting;
}

std::string figure_name(const Figure& figure) {
    if (is_lineup_figure(figure)) return std::string(lineup_prefix) + figure.name;
    return figure.name;
}

const Figure* find_figure(std::string_view name) {
    for (const Figure& figure : table) {
        if (same_name(name, figure_name(figure))) return &figure;
    }
    return nullptr;
}

std::string figure_names() {
    std::string names;
    for (const Figure& figure : table) {
        if (!names.empty()) names += ", ";
        names += figure_name(figure);
    }
    return names;
}

std::optional<float> figure_value(const Figure& figure, const PrintRun& run, const LineupRun* lineup) {
    switch (figure.source) {
        case Source::input:
            break;
        case Source::imd:
            if (run.failed(Calculation::imd)) return std::nullopt;
            break;
        case Source::noise:
            if (run.failed(Calculation::noise)) return std::nullopt;
            break;
        case Source::dynamic_range:
            if (!run.derived.DR_known) return std::nullopt;
            break;
        case Source::yratio:
            if (run.failed(Calculation::yratio)) return std::nullopt;
            break;
        case Source::lineup:
        case Source::lineup_setting:
            if (lineup == nullptr) return std::nullopt;
            return lineup_figure_value(figure, *lineup);
    }
    if (figure.saved != nullptr) return run.values.*figure.saved;
    return run.derived.*figure.derived;
}

std::optional<float> lineup_figure_value(const Figure& figure, const LineupRun& lineup) {
    if (figure.source == Source::lineup_setting) return figure.setting(lineup.settings);
    return lineup.figures.*figure.chain;
}

std::optional<float> stage_oip3(const lineup::Stage& stage, const lineup::StageFigures& figures) {
    if (stage.OIP3) return stage.OIP3;
    if (!figures.stage_IIP3) return std::nullopt;
    try {
        return calc::output_ip3_of(*figures.stage_IIP3, stage.G);
    } catch (const RunFailure&) {
        return std::nullopt;
    }
}

const char* ip3_entered(const lineup::Stage& stage) {
    if (stage.IIP3) return "IIP3";
    if (stage.OIP3) return "OIP3";
    return nullptr;
}

}  // namespace noimd
