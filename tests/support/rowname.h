// Names each row of a table of cases (INSTANTIATE_TEST_SUITE_P) by the row's
// name field, so that a failing case reads as the row it is.
#pragma once

#include <string>

namespace hizlikdv::testing {

struct RowName {
    template <class Info>
    std::string operator()(const Info& row) const {
        return std::string(row.param.name);
    }
};

}  // namespace hizlikdv::testing
