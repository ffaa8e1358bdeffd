#include "lifetime/saved_values_file.h"

#include <fstream>
#include <sstream>

#include "lifetime/run_failure.h"

namespace noimd {

std::string number_text(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

std::string write_form(const SavedValues& values) {
    std::string line;
    for (int i = 0; i < SavedValues::count; ++i) {
        if (i > 0) line += ',';
        line += number_text(values.at(i));
    }
    return line + "\r\n";
}

void read_values(std::string_view, SavedValues&) {}

void load_values(SavedValues& values, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw RunFailure("load_values: open");
    std::stringstream contents;
    contents << in.rdbuf();
    read_values(contents.str(), values);
}

void save_values(const SavedValues& values, const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << write_form(values);
    if (!out) throw RunFailure("save_values: write");
}

}  // namespace noimd
