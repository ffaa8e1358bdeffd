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

// Builds an argc and argv as main would receive them and runs the parser on them. The vector is
// taken by value because the program name goes in at index 0, where a command-line parser expects
// it and not an argument. The argv pointers lead into this copy, so they are good only for the
// duration of the call.
ParseResult parse(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "noimd");
    std::vector<char*> argv;
    // The pointers are taken after the insert above, since an insert can move the strings and
    // leave earlier pointers dangling. data() gives the writable, null-terminated text that a
    // char* argv needs.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    // argv[argc] is null in a real main, and a parser may read that far. The null is not counted:
    // for one argument argc is 2 and argv has three entries.
    argv.push_back(nullptr);
    return parse_command_line(static_cast<int>(arguments.size()), argv.data());
}

// The arguments are refused with exactly this message.
void expect_usage_error(const std::vector<std::string>& arguments, const std::string& message) {
    // The case tables carry no labels, so the joined arguments are what tells in a failure report
    // which case went wrong.
    std::string joined;
    for (const std::string& argument : arguments) joined += argument + " ";
    SCOPED_TRACE(joined);
    const ParseResult result = parse(arguments);
    // A failed ASSERT leaves this helper but not the loop that called it. The error is thus
    // compared only for a refused command line, and the remaining cases of a table still run.
    ASSERT_FALSE(result.line);
    EXPECT_EQ(result.error.message, message);
}

// "-f", "--file" and so on from the option lines of the help text (those
// that start with blanks and a hyphen).
std::set<std::string> options_in_help() {
    // A set, so that an option named on several lines counts once and the order of the help text
    // plays no part in the comparison.
    std::set<std::string> found;
    std::istringstream lines(usage_text());
    // Group 2 is the option without the blank or comma before it, so "-f, --file" yields "-f" and
    // "--file". Asking for that separator keeps a hyphen inside a word from starting a match:
    // "--no-file" is found whole, never as "-file".
    const std::regex option(R"((^|[ ,])(--?[A-Za-z][a-z-]*))");
    for (std::string line; std::getline(lines, line);) {
        const std::size_t start = line.find_first_not_of(' ');
        // An option line has to be indented, so a start of 0 is skipped like a blank line. The
        // npos test must come before line[start], which would otherwise read far outside the
        // string.
        if (start == 0 || start == std::string::npos || line[start] != '-') continue;
        // Two blanks end the option column, so options mentioned in the description to the right
        // are not counted. The search begins at the hyphen because the indentation may itself hold
        // two blanks. A line without a description has no such gap; find then gives npos and
        // substr takes the whole line.
        const std::string head = line.substr(0, line.find("  ", start));
        for (std::sregex_iterator it(head.begin(), head.end(), option), end; it != end; ++it) found.insert((*it)[2]);
    }
    return found;
}

// Comparing the two sets catches both an option missing from the help and one the help lists but
// the parser lacks. A new option that takes a value, or that depends on another option, also needs
// its own line in the second loop, or its parse is refused there.
TEST(CommandLine, HelpListsExactlyTheOptionsTheParserTakes) {
    std::set<std::string> parser;
    // The table has no stored length; it ends with an entry whose name is null, as getopt_long
    // requires.
    for (const option* o = long_options(); o->name != nullptr; ++o) {
        parser.insert(std::string("--") + o->name);
        // A val that is a letter is taken as the short form: 'f' gives "-f". The range test comes
        // first because isalpha is defined only for unsigned char values and EOF, while a
        // long-only option may have a larger val.
        if (o->val < 128 && std::isalpha(o->val)) parser.insert(std::string("-") + static_cast<char>(o->val));
    }
    EXPECT_EQ(options_in_help(), parser);
    // And each one really parses, the short forms too.
    for (const std::string& name : options_in_help()) {
        SCOPED_TRACE(name);
        std::vector<std::string> arguments = {name};
        // From here on each option gets what it needs to be accepted: a valid value, or the
        // --lineup that --csv, --svg and --view depend on. Without these the parse would fail for
        // a reason that has nothing to do with the option being known.
        if (name == "-f" || name == "--file") arguments.push_back("x.dat");
        if (name == "--get") arguments.push_back("Pn");
        if (name == "--stage") arguments.push_back("g=1,nf=2");
        if (name == "--csv" || name == "--svg") arguments.push_back("--lineup");
        // The view name has to follow --view directly, as its value; --lineup comes after it.
        if (name == "--view") arguments.insert(arguments.end(), {"levels", "--lineup"});
        // Added for all options alike, since several of them, such as --get, --stage and
        // --no-file, are refused without it. For --print itself it merely stands there twice.
        arguments.push_back("--print");
        const ParseResult result = parse(arguments);
        EXPECT_TRUE(result.line) << result.error.message;
    }
    std::istringstream help(usage_text());
    std::string first;
    std::getline(help, first);
    EXPECT_TRUE(first.starts_with("Usage: noimd ")) << first;
}

// The typed forms differ from the stored ones on purpose: "pOFF" comes back as "Poff", &H10 is
// hexadecimal and gives 16, and the blanks around the 3 are dropped. The --print between the
// assignments does not disturb their order.
TEST(CommandLine, AssignmentsInOrderByTheScreenNamesInAnyCase) {
    const ParseResult result = parse({"pOFF=1", "--print", "nf2=&H10", "IM=12", "Pi=-1e1", "T=  3  "});
    ASSERT_TRUE(result.line) << result.error.message;
    const std::vector<Assignment>& a = result.line->assignments;
    // The loop below runs over the parsed assignments and indexes the five expected rows with the
    // same i, so a different size has to stop the test here.
    ASSERT_EQ(a.size(), 5u);
    const struct {
        // The member pointer says which field the value will go to. Comparing it besides the name
        // catches a table row that has the right name but the wrong field.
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
    // With no -f given the default name is filled in, and file_named stays false so that the
    // default can be told from a file the user asked for.
    EXPECT_EQ(result.line->file, "noimd.dat");
    EXPECT_FALSE(result.line->file_named);
}

TEST(CommandLine, TheLastFileCountsAndDashDashEndsTheOptions) {
    const ParseResult files = parse({"-f", "a.dat", "--file=b.dat", "--print"});
    ASSERT_TRUE(files.line);
    EXPECT_EQ(files.line->file, "b.dat");
    EXPECT_TRUE(files.line->file_named);
    // After "--" an argument is no longer looked up as an option, so "--json" is read as an
    // assignment and refused because it is not of the NAME=VALUE form.
    const ParseResult dashed = parse({"--print", "--", "--json"});
    ASSERT_FALSE(dashed.line);
    EXPECT_EQ(dashed.error.message, "'--json' is neither an option nor NAME=VALUE");
}

TEST(CommandLine, GetTakesFigureNamesInOrderInAnyCase) {
    const ParseResult result =
        parse({"--print", "--get", "pn,IP3I,Pn", "--get=lineup.nf,LINEUP.DR,g,lineup.12.iip3RUN,Lineup.1.G"});
    ASSERT_TRUE(result.line) << result.error.message;
    std::vector<std::string> names;
    // figure_name turns each parsed entry back into the table's spelling, so "IP3I" is expected as
    // "IP3i" whatever case was typed.
    for (const GetName& name : result.line->get) names.push_back(figure_name(name));
    // A name given twice is there twice; several --get add up.
    EXPECT_EQ(names, (std::vector<std::string>{"Pn", "IP3i", "Pn", "lineup.NF", "lineup.DR", "G",
                                               "lineup.12.IIP3run", "lineup.1.G"}));
    // The indices below count the names over both --get options, repeats included: 3 is lineup.NF,
    // 5 is G, 6 is lineup.12.IIP3run and 7 is lineup.1.G. A panel figure is reached through figure
    // and one of the lineup through lineup_figure, so each pointer is checked before its first
    // use.
    ASSERT_NE(result.line->get[5].figure, nullptr);
    EXPECT_EQ(result.line->get[5].figure->source, FigureSource::input);
    ASSERT_NE(result.line->get[3].lineup_figure, nullptr);
    EXPECT_EQ(result.line->get[3].lineup_figure->reach, lineup::Reach::chain);
    // The stage is kept as typed, counted from 1, and not as an index from 0.
    EXPECT_EQ(result.line->get[6].stage, 12u);
    EXPECT_EQ(result.line->get[7].lineup_figure->reach, lineup::Reach::stage);
}

// In two of these command lines --no-file comes before --print. What an option depends on can
// therefore be judged only once all arguments have been read.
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
    // Both loops fill this one set, so a name is also reported when a panel figure and a lineup
    // figure share it, not only when one table repeats it.
    std::set<std::string> names;
    for (const Figure& figure : figure_table()) {
        SCOPED_TRACE(figure.name);
        EXPECT_TRUE(names.insert(figure.name).second) << "twice in the table";
        const std::optional<GetName> found = find_figure(figure.name);
        ASSERT_TRUE(found);
        // Compares addresses: find_figure has to return the table's own row, not a copy. For the
        // same reason the loop must take the rows by reference.
        EXPECT_EQ(found->figure, &figure);
        EXPECT_NE(std::string(figure.unit), "");
    }
    // The lineup's figures: of the chain as lineup.NAME, of stage K as lineup.K.NAME.
    for (const lineup::LineupFigure& figure : lineup::lineup_figure_table) {
        // The first and the last stage stand for those between. k counts from 0 while the names
        // count from 1, so with room for twelve stages these are lineup.1 and lineup.12.
        for (std::size_t k : {std::size_t{0}, lineup::max_stages - 1}) {
            const std::string name = lineup::figure_path(figure, k);
            SCOPED_TRACE(name);
            // The path of a chain figure holds no stage number, so a second round would produce
            // the same name again and be reported as a duplicate.
            if (figure.reach == lineup::Reach::chain && k > 0) continue;
            EXPECT_TRUE(names.insert(name).second) << "twice in the table";
            const std::optional<GetName> found = find_figure(name);
            ASSERT_TRUE(found);
            EXPECT_EQ(found->lineup_figure, &figure);
            // Stage 0 marks a figure of the whole chain, which is free for that use because real
            // stages start at 1: k = 11 is expected as stage 12.
            EXPECT_EQ(found->stage, figure.reach == lineup::Reach::chain ? 0 : k + 1);
            EXPECT_EQ(figure_name(*found), name);
            EXPECT_NE(std::string(figure.unit), "");
        }
    }
    // Near misses, each wrong in one respect: a trailing blank, stage 0, stage 13 beyond the
    // twelve, a leading zero, a missing dot, a panel figure under a stage, or a running stage
    // figure without its stage.
    for (const char* not_a_name : {"lineup.IMx", "lineup.", "Pn ", "Y", "lineup.0.G", "lineup.13.G", "lineup.01.G",
                                   "lineup.1.", "lineup.1.Pn", "lineup.Grun", "lineup.1G", "lineup.K.G"}) {
        SCOPED_TRACE(not_a_name);
        EXPECT_FALSE(find_figure(not_a_name));
    }
}

TEST(CommandLine, UsageErrorsOfGetAndNoFile) {
    // The list comes from figure_names(), so a new figure does not change the messages expected
    // here.
    const std::string figures = "; the figures are " + figure_names();
    // The rows also fix which error wins when several apply: "--no-file --json" lacks --print for
    // both options, and --json is the one reported. Quoted text is cut after 60 characters: "--get
    // Pn,," takes 10 of them, so 50 of the 1000 y's remain before the dots. An unknown name is
    // quoted alone, but for an empty one the whole option is quoted, as the name itself has
    // nothing to show.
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
        // Escaped and cut as every quoted argument: nothing of it acts on
        // the terminal, and a long one does not fill it.
        {{"--print", "--get", "Pn,\x1b]0;X\a\x1b[2J"}, "'\\e]0;X\\a\\e[2J' is not a figure" + figures},
        {{"--print", "--get", std::string(100000, 'x')}, "'" + std::string(60, 'x') + "...' is not a figure" + figures},
        {{"--print", "--get", "Pn,," + std::string(1000, 'y')},
         "'--get Pn,," + std::string(50, 'y') + "...': a name is empty" + figures},
        {{"--print", "--get"}, "option '--get' needs a name" + figures},
        {{"-n"}, "--no-file needs --print (the calculator itself keeps a file)"},
        {{"--no-file", "--json"}, "--json needs --print"},
        {{"--print", "-n", "-f", "x.dat"}, "--no-file and --file do not go together"},
        {{"--file=x.dat", "--print", "--no-file"}, "--no-file and --file do not go together"},
        {{"--print", "-n", "--save"}, "--no-file and --save do not go together (no file to save to)"},
        {{"--print", "--no-file=yes"}, "option '--no-file' takes no value"},
    };
    for (const auto& c : cases) expect_usage_error(c.arguments, c.message);
}

// --stage: the keys in any case and order, the number reader's forms, a
// passive stage from a missing nf, and name= taking the rest of SPEC.
TEST(CommandLine, StagesInOrderWithTheirKeys) {
    // Since name= swallows everything after it, commas and equals signs included, it has to be the
    // last key: "name=a=b,name=c" is one name, "a=b,name=c". An empty name is allowed.
    const ParseResult result = parse({"--print", "--stage", "G=15,NF=1.5,iIp3=5,Op1dB=18,IIP2=40,name=LNA",
                                      "--stage=g=-2,name=filter, 2", "--stage", "op1db=&H14,oip3=35,nf=3,g=2E1,oip2=62",
                                      "--stage", "g=0,name=", "--stage", "g=-3,nf=3,name=a=b,name=c"});
    ASSERT_TRUE(result.line) << result.error.message;
    // After the name come G, NF, IIP3, OIP3, OP1dB, IIP2 and OIP2. In the third stage 2E1 gives G
    // 20 and &H14 gives OP1dB 20. A missing nf stays nullopt, here at G -2 and G 0; the parser
    // does not fill in a number.
    const std::vector<lineup::Stage> expected = {
        lineup::Stage("LNA", 15.0f, 1.5f, 5.0f, std::nullopt, 18.0f, 40.0f),
        lineup::Stage("filter, 2", -2.0f, std::nullopt, std::nullopt),
        lineup::Stage("", 20.0f, 3.0f, std::nullopt, 35.0f, 20.0f, std::nullopt, 62.0f),
        lineup::Stage("", 0.0f, std::nullopt, std::nullopt),
        lineup::Stage("a=b,name=c", -3.0f, 3.0f, std::nullopt),
    };
    EXPECT_TRUE(lineup::same_stages(result.line->stages, expected));
    ASSERT_EQ(result.line->stages.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(result.line->stages[k].name, expected[k].name) << k;
    // The keys g and nf inside a SPEC must not end up as the panel inputs G and NF, although those
    // names are matched in any case too.
    EXPECT_TRUE(result.line->assignments.empty());
}

TEST(CommandLine, ChainSettingsAreNameValueAssignmentsOfTheirOwn) {
    const ParseResult result =
        parse({"--print", "pin=-30", "B=10", "SNR=1e1", "TPHYS=150", "Pin=-20", "imsum=Power"});
    ASSERT_TRUE(result.line) << result.error.message;
    // Six NAME=VALUE arguments are given. B is a panel input and goes to assignments; the other
    // five land here in the order typed, with both Pin entries kept.
    const std::vector<SettingAssignment>& s = result.line->settings;
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(s[0].setting, &lineup::ChainSettings::Pin);
    EXPECT_EQ(s[0].name, "Pin");
    EXPECT_EQ(s[0].value, -30.0f);
    EXPECT_EQ(s[1].setting, &lineup::ChainSettings::SNR);
    EXPECT_EQ(s[1].value, 10.0f);
    EXPECT_EQ(s[2].setting, &lineup::ChainSettings::Tphys);
    EXPECT_EQ(s[2].value, 150.0f);
    EXPECT_EQ(s[3].value, -20.0f);  // the last one counts when applied in order
    // Applying in order is what makes the second Pin win: -30 is stored first and then overwritten
    // by -20. IMsum takes a word instead of a number, and apply handles both kinds.
    lineup::ChainSettings applied;
    for (const SettingAssignment& setting : s) setting.apply(applied);
    EXPECT_EQ(applied.Pin, -20.0f);
    EXPECT_EQ(applied.IMsum, calc::ImSum::power) << "IMsum takes its word in any case";
    ASSERT_EQ(result.line->assignments.size(), 1u);
    EXPECT_EQ(result.line->assignments[0].name, "B");
}

// Checks just that these combinations are accepted, with the options in different orders. The
// combinations that are refused stand in the usage error table further down.
TEST(CommandLine, CsvAndJsonGoWithTheLineup) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--print", "--lineup", "--csv"}, {"--print", "--lineup", "--json"},
          {"--csv", "--print", "-n", "--lineup", "--stage", "g=1,nf=1"},
          {"--print", "--lineup", "--svg"}, {"--svg", "-n", "--print", "--lineup", "Pin=-30"}}) {
        const ParseResult result = parse(arguments);
        ASSERT_TRUE(result.line) << result.error.message;
        EXPECT_TRUE(result.line->lineup);
    }
}

// --view takes each view of the page by its name in any case; without it the
// page is printed in the cascade view.
TEST(CommandLine, ViewNamesAViewOfTheLineupPage) {
    const struct {
        std::vector<std::string> view;
        lineup::View expected;
    } cases[] = {{{}, lineup::View::Cascade},
                 {{"--view", "cascade"}, lineup::View::Cascade},
                 {{"--view", "levels"}, lineup::View::Levels},
                 {{"--view=Diagram"}, lineup::View::Diagram},
                 {{"--view", "diagram", "--view", "LEVELS"}, lineup::View::Levels}};
    // The view options are added behind a command line that is valid by itself, so the row with no
    // view tests the default. In the last row --view is given twice, and the later "LEVELS"
    // replaces "diagram".
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"--print", "-n", "--lineup"};
        arguments.insert(arguments.end(), c.view.begin(), c.view.end());
        const ParseResult result = parse(arguments);
        ASSERT_TRUE(result.line) << result.error.message;
        EXPECT_EQ(result.line->view, c.expected);
    }
}

// Every error of --stage names the stage and the key, and quotes the stage's
// text with its controls escaped.
TEST(CommandLine, UsageErrorsOfStageCsvAndSettings) {
    // Written out here, unlike the list of figures, so a new stage key has to be added to this
    // string as well.
    const std::string keys = "; the keys are g, nf, iip3, oip3, op1db, iip2, oip2, adc, nsd, snr, rate, name";
    std::vector<std::string> twelve;
    // Twelve valid stages, the most a lineup holds, kept for the limit test after the table.
    for (int k = 0; k < 12; ++k) twelve.insert(twelve.end(), {"--stage", "g=1,nf=1"});
    // Conflicts are reported before a missing --lineup: "--print --csv" asks for --lineup, but
    // with --get added the message is that the two do not go together. Among the numbers, 1e39 is
    // beyond the largest float, about 3.4e38, and &H10000 is 65536, too large for the 16-bit
    // integer that % marks. Tphys has to be above 0 while Tsrc may be 0. The misplaced ADC is
    // blamed on stage 2, because stage 1 is valid until another stage follows it.
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"--print", "--stage", "g=1,nf=1", "--stage", "g=-7,nf=7,iip3=10,oip3=3"},
         "--stage 2 'g=-7,nf=7,iip3=10,oip3=3': iip3 and oip3 do not go together (give the one the datasheet gives)"},
        {{"--print", "--stage", "g=15,iip3=5"},
         "--stage 1 'g=15,iip3=5': nf is missing: a stage with g above 0 is an amplifier and needs its NF"},
        {{"--print", "--stage", "nf=3,name=x"}, "--stage 1 'nf=3,name=x': g is missing (every stage needs its gain)"},
        {{"--print", "--stage", ""}, "--stage 1 '': g is missing (every stage needs its gain)"},
        {{"--print", "--stage", "g=1,nf=1,name=ABCDEFGHIJK"},
         "--stage 1 'g=1,nf=1,name=ABCDEFGHIJK': name 'ABCDEFGHIJK' is longer than 10 characters"},
        {{"--print", "--stage", "g=1,nf=1,name=\x1b[2J"},
         "--stage 1 'g=1,nf=1,name=\\e[2J': name '\\e[2J' holds a character a name may not hold "
         "(printable ASCII only)"},
        {{"--print", "--stage", "g=1,nf=1,name=\xc3\xa9"},
         "--stage 1 'g=1,nf=1,name=\xC3\xA9': name '\xC3\xA9' holds a character a name may not hold "
         "(printable ASCII only)"},
        {{"--print", "--stage", "g=1,nf=abc"}, "--stage 1 'g=1,nf=abc': 'nf=abc': not a number"},
        {{"--print", "--stage", "g=1e39,nf=1"}, "--stage 1 'g=1e39,nf=1': 'g=1e39': the number overflows"},
        {{"--print", "--stage", "g=&H10000%,nf=1"},
         "--stage 1 'g=&H10000%,nf=1': 'g=&H10000%': the number does not fit its type mark"},
        {{"--print", "--stage", "g=1,nf="}, "--stage 1 'g=1,nf=': nf= has no value (leave the key out instead)"},
        {{"--print", "--stage", "g=1,G=2,nf=1"}, "--stage 1 'g=1,G=2,nf=1': g is given twice"},
        {{"--print", "--stage", "g=1,gain=2"}, "--stage 1 'g=1,gain=2': 'gain' is not a key" + keys},
        {{"--print", "--stage", "g=1,nf"}, "--stage 1 'g=1,nf': 'nf' is not key=value" + keys},
        {{"--print", "--stage", "g=1,,nf=1"}, "--stage 1 'g=1,,nf=1': a key=value pair is empty" + keys},
        {{"--print", "--stage", "g=1,nf=1,"}, "--stage 1 'g=1,nf=1,': a key=value pair is empty after the last comma"},
        {{"--print", "--stage"}, "option '--stage' needs a SPEC such as g=15,nf=1.5,name=LNA" + keys},
        {{"--stage", "g=1,nf=1"}, "--stage needs --print"},
        {{"--csv"}, "--csv needs --print --lineup"},
        {{"--print", "--csv"}, "--csv needs --lineup (the CSV is the lineup's stage table)"},
        {{"--print", "--lineup", "--csv", "--json"}, "--csv and --json do not go together"},
        {{"--print", "--csv", "--get", "Pn"}, "--csv and --get do not go together"},
        {{"--svg"}, "--svg needs --print --lineup"},
        {{"--print", "--svg"}, "--svg needs --lineup (the SVG is the lineup's level diagram)"},
        {{"--print", "--lineup", "--svg", "--json"}, "--svg and --json do not go together"},
        {{"--print", "--lineup", "--svg", "--csv"}, "--svg and --csv do not go together"},
        {{"--print", "--svg", "--get", "Pn"}, "--svg and --get do not go together"},
        {{"--view", "levels"}, "--view needs --print --lineup"},
        {{"--print", "--view", "levels"}, "--view needs --lineup (it is a view of the lineup page)"},
        {{"--print", "--lineup", "--view", "levels", "--json"}, "--view and --json do not go together"},
        {{"--print", "--lineup", "--csv", "--view", "levels"}, "--view and --csv do not go together"},
        {{"--print", "--lineup", "--svg", "--view", "levels"}, "--view and --svg do not go together"},
        {{"--print", "--view", "levels", "--get", "Pn"}, "--view and --get do not go together"},
        {{"--print", "--lineup", "--view", "side"},
         "'side' is not a view of the lineup page; the views are cascade, levels, diagram, second"},
        {{"--print", "--lineup", "--view"}, "option '--view' needs a view; the views are cascade, levels, diagram, second"},
        {{"Pin=-30"}, "'Pin=-30' needs --print"},
        {{"--print", "Tphys=0"}, "'Tphys=0': Tphys must be above 0 K"},
        {{"--print", "tphys=-1"}, "'tphys=-1': Tphys must be above 0 K"},
        {{"--print", "Tsrc=-1"}, "'Tsrc=-1': Tsrc must be 0 K or above"},
        // An ADC: the last stage, its noise in one form, no gain, NF or OP1dB of its own.
        {{"--print", "--stage", "adc=4,nsd=-150", "--stage", "g=1,nf=1"},
         "--stage 2 'g=1,nf=1': stage 1 is an ADC, and an ADC is only ever the last stage"},
        {{"--print", "--stage", "adc=4,nsd=-150,snr=70,rate=100"},
         "--stage 1 'adc=4,nsd=-150,snr=70,rate=100': nsd and snr do not go together (give the ADC's noise in one form)"},
        {{"--print", "--stage", "adc=4,snr=70"}, "--stage 1 'adc=4,snr=70': snr needs rate (the ADC's sample rate in MS/s)"},
        {{"--print", "--stage", "adc=4"}, "--stage 1 'adc=4': an ADC needs nsd=NSD, or snr=ADCSNR with rate=MS/s"},
        {{"--print", "--stage", "adc=4,nsd=-150,op1db=3"},
         "--stage 1 'adc=4,nsd=-150,op1db=3': op1db does not go with adc (an ADC has G 0 dB, its NF from its noise, "
         "no OP1dB)"},
        {{"--print", "--stage", "adc=4,nsd=-150,rate=0"}, "--stage 1 'adc=4,nsd=-150,rate=0': rate must be above 0 MS/s"},
        {{"--print", "--stage", "g=10,nf=2,rate=100"},
         "--stage 1 'g=10,nf=2,rate=100': rate goes with adc=FS (an ADC's full scale)"},
        {{"--print", "SNR=x"}, "'SNR=x': not a number"},
        {{"--print", "Pin2=1"},
         "'Pin2' is not an input; the inputs are G, Pi, IM, Pix, B, NF, T, ENR, Pon, Poff, NF2, G1 and the "
         "lineup's Pin, SNR, Tphys, Tsrc, IMsum"},
        {{"--print", "IMsum=loud"}, "'IMsum=loud': IMsum is coherent or power"},
        {{"--print", "--stage", "g=-7,nf=7,iip2=55,oip2=48"},
         "--stage 1 'g=-7,nf=7,iip2=55,oip2=48': iip2 and oip2 do not go together (give the one the datasheet gives)"},
    };
    for (const auto& c : cases) expect_usage_error(c.arguments, c.message);
    twelve.insert(twelve.begin(), "--print");
    // Exactly twelve must still pass. parse works on its own copy, so the list can be extended
    // afterwards for the thirteenth.
    EXPECT_TRUE(parse(twelve).line);
    // The added stage is valid in itself, so the count is the only reason to refuse it. The
    // message names it by its number, 13.
    twelve.insert(twelve.end(), {"--stage", "g=2,nf=2,name=13th"});
    const ParseResult thirteen = parse(twelve);
    ASSERT_FALSE(thirteen.line);
    EXPECT_EQ(thirteen.error.message, "--stage 13 'g=2,nf=2,name=13th': a lineup holds at most 12 stages");
}

}  // namespace
}  // namespace noimd
