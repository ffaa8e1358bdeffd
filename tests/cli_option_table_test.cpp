// The option table against what is written elsewhere: the manual page's
// OPTIONS and SYNOPSIS, the forms of --help, and the bash completion's lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/figures.h"
#include "cli/option_table.h"

namespace noimd {
namespace {

std::string read_source(const std::string& path) {
    std::ifstream in(std::string(NOIMD_SOURCE_DIR) + "/" + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> words_of(std::string_view text) {
    std::vector<std::string> words;
    std::istringstream in{std::string(text)};
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// The words, one blank between them.
std::string words_joined(const std::string& text) {
    std::string joined;
    for (const std::string& word : words_of(text)) {
        if (!joined.empty()) joined += ' ';
        joined += word;
    }
    return joined;
}

std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The lines of the section `name` of an mdoc page, without the .Sh line.
std::vector<std::string> section_lines(const std::string& page, std::string_view name) {
    std::vector<std::string> lines;
    std::istringstream in(page);
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(".Sh ")) {
            inside = line.substr(4) == name;
            continue;
        }
        if (inside) lines.push_back(line);
    }
    return lines;
}

// The text mdoc sets for the macros the SYNOPSIS and the option heads use:
// Fl puts a '-' before each word that follows (past '|' as well), Ar and No
// leave the words as they are, Op brackets the rest of its line, Oo and Oc
// open and close a bracket, Ns joins its neighbours; no blank after '[' or
// before ']' and ','.
class MdocText {
public:
    void add_line(std::string line) {
        for (std::size_t at = line.find("\\-"); at != std::string::npos; at = line.find("\\-", at)) line.erase(at, 1);
        std::vector<std::string> words = words_of(line);
        if (!words.empty() && words[0].starts_with('.')) words[0].erase(0, 1);
        bool flag = false;
        int brackets = 0;
        for (const std::string& word : words) {
            if (word == "Op" || word == "Oo") {
                put("[");
                brackets += word == "Op" ? 1 : 0;
                flag = false;
            } else if (word == "Oc") {
                put("]");
                flag = false;
            } else if (word == "Fl") {
                flag = true;
            } else if (word == "Ar" || word == "No" || word == "It") {
                flag = false;
            } else if (word == "Ns") {
                glue_ = true;
            } else if (word == "|" || word == "..." || word == "," || word == "=") {
                put(word);
            } else {
                put(flag ? "-" + word : word);
            }
        }
        for (; brackets > 0; --brackets) put("]");
    }
    const std::string& text() const { return text_; }

private:
    void put(const std::string& word) {
        const bool joined = glue_ || text_.empty() || text_.back() == '[' || word == "]" || word == ",";
        if (!joined) text_ += ' ';
        text_ += word;
        glue_ = false;
    }
    std::string text_;
    bool glue_ = false;
};

// Each form of the SYNOPSIS, as mdoc sets it: "noimd [-f file]", ...
std::vector<std::string> synopsis_forms(const std::string& page) {
    std::vector<std::string> forms;
    std::optional<MdocText> form;
    for (const std::string& line : section_lines(page, "SYNOPSIS")) {
        if (line == ".Nm") {
            if (form) forms.push_back(form->text());
            form.emplace();
            form->add_line("noimd");
            continue;
        }
        if (form) form->add_line(line);
    }
    if (form) forms.push_back(form->text());
    return forms;
}

// Every text a form allows: "[a]" is a or nothing, "a | b" either one, and
// "x ..." x once or twice (",x ..." glued on, as in name[,name ...]).
class FormExpansion {
public:
    explicit FormExpansion(std::string_view form) : form_(form) {}

    std::vector<std::string> all() {
        std::vector<std::string> texts = alternatives();
        EXPECT_EQ(at_, form_.size()) << "unbalanced ']' in: " << form_;
        return texts;
    }

private:
    static std::vector<std::string> joined(const std::vector<std::string>& heads, const std::vector<std::string>& tails) {
        std::vector<std::string> texts;
        for (const std::string& head : heads) {
            for (const std::string& tail : tails) texts.push_back(head + tail);
        }
        return texts;
    }

    std::vector<std::string> alternatives() {
        std::vector<std::string> texts = sequence();
        while (at_ < form_.size() && form_[at_] == '|') {
            ++at_;
            const std::vector<std::string> more = sequence();
            texts.insert(texts.end(), more.begin(), more.end());
        }
        return texts;
    }

    std::vector<std::string> sequence() {
        std::vector<std::string> before_last = {""};
        std::vector<std::string> last = {""};
        std::vector<std::string> texts = {""};
        while (at_ < form_.size() && form_[at_] != ']' && form_[at_] != '|') {
            std::vector<std::string> item;
            if (form_[at_] == '[') {
                ++at_;
                item = alternatives();
                item.push_back("");
                EXPECT_TRUE(at_ < form_.size() && form_[at_] == ']') << "unclosed '[' in: " << form_;
                ++at_;
            } else if (form_.substr(at_, 3) == "...") {
                at_ += 3;
                for (const std::string& once : last) {
                    const std::string word = words_joined(once);
                    item.push_back(word);
                    std::string twice = word;
                    if (!word.starts_with(',')) twice += ' ';
                    item.push_back(twice.append(word));
                }
                texts = joined(before_last, item);
                last = item;
                continue;
            } else {
                const std::size_t end = std::min({form_.find_first_of("[]|", at_), form_.find("...", at_)});
                item = {std::string(form_.substr(at_, end - at_))};
                at_ = std::min(end, form_.size());
            }
            before_last = texts;
            texts = joined(texts, item);
            last = item;
        }
        return texts;
    }

    std::string_view form_;
    std::size_t at_ = 0;
};

// The arguments of one expanded form, its placeholders filled in with real
// ones: file, spec, view, name=value, and each name of --get's list.
std::vector<std::string> arguments_of(const std::string& text) {
    std::vector<std::string> arguments = words_of(text);
    const char* const figures[] = {"Pn", "IP3i", "lineup.NF"};
    for (std::string& argument : arguments) {
        const std::string word = lowered(argument);
        if (word == "file") argument = "x.dat";
        if (word == "spec") argument = "g=15,nf=1.5";
        if (word == "view") argument = "levels";
        if (word == "name=value") argument = "G=12";
        if (word == "name" || word.starts_with("name,")) {
            std::string names;
            std::size_t k = 0;
            for (std::size_t at = 0; at != std::string::npos; at = word.find(',', at + 1)) {
                if (!names.empty()) names += ',';
                names += figures[k++ % std::size(figures)];
            }
            argument = names;
        }
    }
    return arguments;
}

ParseResult parse(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "noimd");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return parse_command_line(static_cast<int>(arguments.size()), argv.data());
}

// Every text each form allows parses; with `every_option`, together they
// name every option of the table.
void expect_forms_parse(const std::vector<std::string>& forms, bool every_option) {
    std::set<std::string> named;
    for (const std::string& form : forms) {
        SCOPED_TRACE(form);
        ASSERT_TRUE(form.starts_with("noimd"));
        // What follows the program's name ("-h | -V": either one).
        for (const std::string& text : FormExpansion(std::string_view(form).substr(5)).all()) {
            const std::vector<std::string> arguments = arguments_of(text);
            named.insert(arguments.begin(), arguments.end());
            const ParseResult result = parse(arguments);
            EXPECT_TRUE(result.line) << text << ": " << result.error.message;
        }
    }
    if (!every_option) return;
    for (const OptionRow& row : option_table()) {
        const bool shown = named.contains(long_form(row)) || named.contains(std::string("-") + row.short_name);
        EXPECT_TRUE(shown) << long_form(row) << " is in no form";
    }
}

TEST(OptionTable, EveryFormOfTheSynopsisParses) {
    const std::vector<std::string> forms = synopsis_forms(read_source("doc/noimd.1"));
    ASSERT_GE(forms.size(), 2u);
    expect_forms_parse(forms, true);
}

// The usage lines leave -h and -V to the option lines below them.
TEST(OptionTable, EveryFormOfTheUsageLinesParses) {
    std::vector<std::string> forms;
    std::istringstream lines(usage_text());
    for (std::string line; std::getline(lines, line) && (line.starts_with("Usage:") || line.starts_with(" "));) {
        forms.push_back(line.substr(line.find("noimd")));
    }
    ASSERT_GE(forms.size(), 2u);
    expect_forms_parse(forms, false);
}

// The expansion itself, on the shapes the forms use.
TEST(OptionTable, FormExpansionGivesEachChoice) {
    const struct {
        const char* form;
        std::vector<std::string> texts;
    } cases[] = {
        {" [-a | -b [-c]]", {"", "-a", "-b", "-b -c"}},
        {" x name[,name ...]", {"x name", "x name,name", "x name,name,name"}},
        {" [s ...] [t]", {"", "s", "s s", "t", "s t", "s s t"}},
        {" -h | -V", {"-h", "-V"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> texts;
        for (const std::string& text : FormExpansion(c.form).all()) texts.push_back(words_joined(text));
        std::vector<std::string> expected = c.texts;
        std::sort(texts.begin(), texts.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(texts, expected) << c.form;
    }
}

// "-f file, --file file" for each row, its argument lowered as the manual
// writes it, without blanks, as the heads of the manual's option list are
// compared.
std::string head_of(const OptionRow& row) {
    const std::string argument = row.argument != nullptr ? lowered(row.argument) : "";
    std::string head;
    if (row.short_name != 0) head.append("-").append(1, row.short_name).append(argument).append(",");
    return head + long_form(row) + argument;
}

std::string without_blanks(std::string text) {
    std::erase(text, ' ');
    return text;
}

// What the OPTIONS section of `page` and the rows disagree on: each option
// missing from the page, or there in another form, and each one the page
// lists that no row has.
std::vector<std::string> manual_against_table(const std::string& page, std::span<const OptionRow> rows) {
    std::set<std::string> heads;
    for (const std::string& line : section_lines(page, "OPTIONS")) {
        if (!line.starts_with(".It ")) continue;
        MdocText head;
        head.add_line(line);
        const std::string text = without_blanks(head.text());
        if (text.starts_with('-') && text != "--") heads.insert(text);
    }
    std::vector<std::string> disagreements;
    std::set<std::string> expected;
    for (const OptionRow& row : rows) {
        expected.insert(head_of(row));
        if (!heads.contains(head_of(row))) disagreements.push_back("the manual lacks " + head_of(row));
    }
    for (const std::string& head : heads) {
        if (!expected.contains(head)) disagreements.push_back("the table lacks " + head);
    }
    return disagreements;
}

std::string edited(std::string page, const std::string& from, const std::string& to) {
    const std::size_t at = page.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) page.replace(at, from.size(), to);
    return page;
}

TEST(OptionTable, TheManualListsEveryOptionWithItsShortFormAndArgument) {
    const std::string page = read_source("doc/noimd.1");
    EXPECT_EQ(manual_against_table(page, option_table()), std::vector<std::string>{});

    // A planted option, and pages that lost an option, its short form or
    // its argument, or gained one: each is caught.
    std::vector<OptionRow> planted(option_table().begin(), option_table().end());
    planted.push_back({OptionId::none, "planted", 'p', "WORD", "a planted option"});
    EXPECT_EQ(manual_against_table(page, planted), std::vector<std::string>{"the manual lacks -pword,--plantedword"});
    const struct {
        std::string from, to;
        std::vector<std::string> disagreements;
    } cases[] = {
        {".It Fl \\-save\n", "", {"the manual lacks --save"}},
        {".It Fl n , Fl \\-no-file\n", ".It Fl \\-no-file\n",
         {"the manual lacks -n,--no-file", "the table lacks --no-file"}},
        {".It Fl \\-stage Ar spec\n", ".It Fl \\-stage\n", {"the manual lacks --stagespec", "the table lacks --stage"}},
        {".It Fl \\-save\n", ".It Fl \\-save\n.It Fl \\-quiet\n", {"the table lacks --quiet"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(manual_against_table(edited(page, c.from, c.to), option_table()), c.disagreements) << c.from;
    }
}

// The words of the completion's `local NAME='...'` line.
std::vector<std::string> completion_list(const std::string& script, const std::string& name) {
    const std::string start = "local " + name + "='";
    const std::size_t at = script.find(start);
    if (at == std::string::npos) return {"no list " + name};
    const std::size_t from = at + start.size();
    return words_of(std::string_view(script).substr(from, script.find('\'', from) - from));
}

TEST(OptionTable, TheCompletionOffersTheTablesNames) {
    const std::string script = read_source("packaging/noimd.bash-completion");
    std::vector<std::string> options;
    for (const OptionRow& row : option_table()) {
        if (row.short_name != 0) options.push_back(std::string("-") + row.short_name);
        options.push_back(long_form(row));
    }
    std::vector<std::string> figures;
    std::vector<std::string> inputs;
    for (const Figure& figure : figure_table()) {
        figures.push_back(figure.name);
        if (figure.source == FigureSource::input) inputs.push_back(std::string(figure.name) + "=");
    }
    for (const lineup::LineupFigure& figure : lineup::lineup_figure_table) {
        if (figure.reach == lineup::Reach::chain) figures.push_back(lineup::figure_path(figure));
    }
    for (const lineup::SettingName& setting : lineup::setting_names) inputs.push_back(std::string(setting.name) + "=");
    inputs.push_back("IMsum=");
    EXPECT_EQ(completion_list(script, "options"), options);
    EXPECT_EQ(completion_list(script, "figures"), figures);
    EXPECT_EQ(completion_list(script, "inputs"), inputs);
    std::vector<std::string> views;
    for (const lineup::ViewLayout& view : lineup::views) views.emplace_back(view.name);
    EXPECT_EQ(completion_list(script, "views"), views);
}

}  // namespace
}  // namespace noimd
