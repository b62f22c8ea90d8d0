// The module state of connection as a fresh start of the program has it, for
// tests that run one after another in the same process.
#pragma once

#include <gtest/gtest.h>

namespace hizlikdv::testing {

void freshstart();

// A fixture whose every test starts and ends on a fresh start.
class FreshStartTest : public ::testing::Test {
protected:
    void SetUp() override { freshstart(); }
    void TearDown() override { freshstart(); }
};

}  // namespace hizlikdv::testing
