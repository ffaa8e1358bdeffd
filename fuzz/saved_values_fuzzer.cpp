// Any bytes as the contents of noimd.dat: read_values either fills the
// values or raises RunFailure, and never does anything worse.
#include <cstdint>
#include <string_view>

#include "failure/run_failure.h"
#include "lifetime/saved_values_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    noimd::SavedValues values;
    try {
        noimd::read_values(std::string_view(reinterpret_cast<const char*>(data), size), values);
    } catch (const noimd::RunFailure&) {
    }
    return 0;
}
