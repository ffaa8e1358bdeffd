// The command-line parser: what --help lists against what the parser takes,
// and what the parsed assignments hold.
#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/figures.h"

namespace noimd {
namespace {

ParseResult parse(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "noimd");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return parse_command_line(static_cast<int>(arguments.size()), argv.data());
}

// "-f", "--file" and so on from the option lines of the help text (those
// that start with blanks and a hyphen).
std::set<std::string> options_in_help() {
    std::set<std::string> found;
    std::istringstream lines(usage_text());
    const std::regex option(R"((^|[ ,])(--?[A-Za-z][a-z-]*))");
    for (std::string line; std::getline(lines, line);) {
        const std::size_t start = line.find_first_not_of(' ');
        if (start == 0 || start == std::string::npos || line[start] != '-') continue;
        const std::string head = line.substr(0, line.find("  ", start));
        for (std::sregex_iterator it(head.begin(), head.end(), option), end; it != end; ++it) found.insert((*it)[2]);
    }
    return found;
}

TEST(CommandLine, HelpListsExactlyTheOptionsTheParserTakes) {
    std::set<std::string> parser;
    for (const option* o = long_options(); o->name != nullptr; ++o) {
        parser.insert(std::string("--") + o->name);
        if (o->val < 128 && std::isalpha(o->val)) parser.insert(std::string("-") + static_cast<char>(o->val));
    }
    EXPECT_EQ(options_in_help(), parser);
    // And each one really parses, the short forms too.
    for (const std::string& name : options_in_help()) {
        SCOPED_TRACE(name);
        std::vector<std::string> arguments = {name};
        if (name == "-f" || name == "--file") arguments.push_back("x.dat");
        if (name == "--get") arguments.push_back("Pn");
        arguments.push_back("--print");
        const ParseResult result = parse(arguments);
        EXPECT_TRUE(result.line) << result.error.message;
    }
    std::istringstream help(usage_text());
    std::string first;
    std::getline(help, first);
    EXPECT_TRUE(first.starts_with("Usage: noimd ")) << first;
}

TEST(CommandLine, AssignmentsInOrderByTheScreenNamesInAnyCase) {
    const ParseResult result = parse({"pOFF=1", "--print", "nf2=&H10", "IM=12", "Pi=-1e1", "T=  3  "});
    ASSERT_TRUE(result.line) << result.error.message;
    const std::vector<Assignment>& a = result.line->assignments;
    ASSERT_EQ(a.size(), 5u);
    const struct {
        float SavedValues::*input;
        const char* name;
        float value;
    } expected[] = {{&SavedValues::Poff, "Poff", 1.0f},
                    {&SavedValues::NF2, "NF2", 16.0f},
                    {&SavedValues::IM, "IM", 12.0f},  // the sign rule is the entry's, applied later
                    {&SavedValues::Pi, "Pi", -10.0f},
                    {&SavedValues::T, "T", 3.0f}};
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].input, expected[i].input);
        EXPECT_EQ(a[i].name, expected[i].name);
        EXPECT_EQ(a[i].value, expected[i].value);
    }
    EXPECT_EQ(result.line->file, "noimd.dat");
    EXPECT_FALSE(result.line->file_named);
}

TEST(CommandLine, TheLastFileCountsAndDashDashEndsTheOptions) {
    const ParseResult files = parse({"-f", "a.dat", "--file=b.dat", "--print"});
    ASSERT_TRUE(files.line);
    EXPECT_EQ(files.line->file, "b.dat");
    EXPECT_TRUE(files.line->file_named);
    const ParseResult dashed = parse({"--print", "--", "--json"});
    ASSERT_FALSE(dashed.line);
    EXPECT_EQ(dashed.error.message, "'--json' is neither an option nor NAME=VALUE");
}

TEST(CommandLine, GetTakesFigureNamesInOrderInAnyCase) {
    const ParseResult result = parse({"--print", "--get", "pn,IP3I,Pn", "--get=lineup.nf,LINEUP.DR,g"});
    ASSERT_TRUE(result.line) << result.error.message;
    std::vector<std::string> names;
    for (const Figure* figure : result.line->get) names.push_back(figure_name(*figure));
    // A name given twice is there twice; several --get add up.
    EXPECT_EQ(names, (std::vector<std::string>{"Pn", "IP3i", "Pn", "lineup.NF", "lineup.DR", "G"}));
    EXPECT_EQ(result.line->get[5]->source, FigureSource::input);
    EXPECT_EQ(result.line->get[3]->source, FigureSource::lineup);
}

TEST(CommandLine, NoFileStartsFromZerosWithPrintAlone) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"-n", "--print"}, {"--print", "--no-file", "--json"},
          {"--print", "-n", "--lineup", "B=3"}, {"-n", "--print", "--get", "Pn"}}) {
        const ParseResult result = parse(arguments);
        ASSERT_TRUE(result.line) << result.error.message;
        EXPECT_TRUE(result.line->no_file);
    }
    const ParseResult without = parse({"--print"});
    ASSERT_TRUE(without.line);
    EXPECT_FALSE(without.line->no_file);
}

// Every figure of the table is a name --get takes, and only those are.
TEST(CommandLine, TheFigureNamesAreTheTableOnes) {
    std::set<std::string> names;
    for (const Figure& figure : figure_table()) {
        SCOPED_TRACE(figure_name(figure));
        EXPECT_TRUE(names.insert(figure_name(figure)).second) << "twice in the table";
        EXPECT_EQ(find_figure(figure_name(figure)), &figure);
        EXPECT_NE(std::string(figure.unit), "");
    }
    EXPECT_EQ(find_figure("lineup.IMx"), nullptr);
    EXPECT_EQ(find_figure("lineup."), nullptr);
    EXPECT_EQ(find_figure("Pn "), nullptr);
    EXPECT_EQ(find_figure("Y"), nullptr);  // never shown, so never printed
}

TEST(CommandLine, UsageErrorsOfGetAndNoFile) {
    const std::string figures = "; the figures are " + figure_names();
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"--get", "Pn"}, "--get needs --print"},
        {{"--print", "--json", "--get", "Pn"}, "--get and --json do not go together"},
        {{"--print", "--get", "Pn", "--lineup"},
         "--get and --lineup do not go together (name lineup figures as lineup.NAME)"},
        {{"--print", "--get", "Pn,Gain"}, "'Gain' is not a figure" + figures},
        {{"--print", "--get", "lineup.IMx"}, "'lineup.IMx' is not a figure" + figures},
        {{"--print", "--get", "Pn,,NF"}, "'--get Pn,,NF': a name is empty" + figures},
        {{"--print", "--get="}, "'--get ': a name is empty" + figures},
        {{"--print", "--get"}, "option '--get' needs a name" + figures},
        {{"-n"}, "--no-file needs --print (the calculator itself keeps a file)"},
        {{"--no-file", "--json"}, "--json needs --print"},
        {{"--print", "-n", "-f", "x.dat"}, "--no-file and --file do not go together"},
        {{"--file=x.dat", "--print", "--no-file"}, "--no-file and --file do not go together"},
        {{"--print", "-n", "--save"}, "--no-file and --save do not go together (no file to save to)"},
        {{"--print", "--no-file=yes"}, "option '--no-file' takes no value"},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const std::string& argument : c.arguments) joined += argument + " ";
        SCOPED_TRACE(joined);
        const ParseResult result = parse(c.arguments);
        ASSERT_FALSE(result.line);
        EXPECT_EQ(result.error.message, c.message);
    }
}

}  // namespace
}  // namespace noimd
