// The lenient reader of noimd.dat: the read rules on a table of contents,
// and the byte-order mark.
#include <gtest/gtest.h>

#include <string>

#include "store/values_reader.h"
#include "testsupport/filled_values.h"
#include "store_values_fixture.h"

namespace noimd {
namespace {

using namespace store_test;
using testsupport::filled_values;
using testsupport::filled_values_line;

TEST(ReadValues, Rules) {
    for (const ReadCase& c : read_cases()) {
        SCOPED_TRACE(c.name);
        expect_read(c, [&](SavedValues& v) { read_values(c.contents, v); });
    }
}

TEST(ReadValues, ByteOrderMarkAtTheStartIsSkipped) {
    SavedValues v;
    read_values("\xEF\xBB\xBF" + filled_values_line, v);
    EXPECT_TRUE(bit_identical(v, filled_values()));
    // Anywhere else the same bytes are only a field without a number.
    SavedValues w = former_values();
    read_values("1,\xEF\xBB\xBF," + numbers(3, 17), w);
    EXPECT_EQ(w.at(0), 1.0f);
    EXPECT_EQ(w.at(1), 0.0f);
    EXPECT_EQ(w.at(2), 3.0f);
}

}  // namespace
}  // namespace noimd
