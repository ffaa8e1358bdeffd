// Any bytes as the contents of noimd.dat: read_values either fills the
// values or raises RunFailure, and never does anything worse. A load reads at
// most the first 64 KiB; longer inputs are read as the load would see them,
// cut at that bound.
#include <cstdint>
#include <string_view>

#include "failure/run_failure.h"
#include "store/values_reader.h"

namespace {
constexpr std::size_t bound = 64 * 1024;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view contents(reinterpret_cast<const char*>(data), size);
    noimd::SavedValues values;
    try {
        noimd::read_values(contents.substr(0, bound), values);
    } catch (const noimd::RunFailure&) {
    }
    noimd::SavedValues cut;
    const noimd::ValuesRead read = noimd::read_values_from(contents.substr(0, bound), cut, size > bound);
    if (read.stored < 0 || read.stored > noimd::SavedValues::count) __builtin_trap();
    return 0;
}
