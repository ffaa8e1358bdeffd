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

}  // namespace
}  // namespace noimd
