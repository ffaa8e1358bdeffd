/*
 * Evaluates rows of the figure table and words what a row cannot give. The value and the reason go
 * through the same helper, so a formula that raises RunFailure gives no value to one caller and
 * its message to the other.
 */
#include "lineup/lineup_figure_table.h"

#include "failure/run_failure.h"

namespace noimd::lineup {

namespace {

// The row's value; its formula may fail, and then says why.
std::optional<float> row_value(const LineupFigure& figure, const std::vector<Stage>& stages, const Figures& figures,
                               std::size_t k, std::string* why) {
    try {
        if (figure.reach == Reach::chain) return figure.chain_value(figures);
        // Both vectors are checked because the figures may have been computed for another lineup:
        // with 3 stages but figures for 2, k = 2 gives none instead of reading past the end.
        if (k >= stages.size() || k >= figures.stages.size()) return std::nullopt;
        return figure.stage_value(stages[k], figures.stages[k]);
    } catch (const RunFailure& failure) {
        if (why) *why = figure_path(figure, k) + " cannot be computed: " + failure.what();
        return std::nullopt;
    }
}

}  // namespace

std::optional<float> figure_value(const LineupFigure& figure, const std::vector<Stage>& stages,
                                  const Figures& figures, std::size_t k) {
    return row_value(figure, stages, figures, k, nullptr);
}

std::string missing_reason(const LineupFigure& figure, const std::vector<Stage>& stages, const Figures& figures,
                           std::size_t k) {
    // The most specific reason wins: the one kept for this figure, then its formula's own failure,
    // then the lineup's first failure, then a plain sentence, so the result is not empty.
    const MissingReasons* kept = &figures.missing;
    if (figure.reach == Reach::stage && k < figures.stages.size()) kept = &figures.stages[k].missing;
    if (const auto found = kept->find(figure.name); found != kept->end()) return found->second;
    std::string why;
    row_value(figure, stages, figures, k, &why);
    if (!why.empty()) return why;
    if (!figures.failure.empty()) return figures.failure;
    return figure_path(figure, k) + " cannot be computed";
}

std::string figure_path(const LineupFigure& figure, std::size_t k) {
    std::string path = "lineup.";
    if (figure.reach == Reach::stage) path += std::to_string(k + 1) + ".";
    return path + std::string(figure.name);
}

std::string csv_column(const LineupFigure& figure) {
    return std::string(figure.name) + "_" + std::string(figure.unit);
}

}  // namespace noimd::lineup
