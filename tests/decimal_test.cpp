#include <gtest/gtest.h>
#include "numbers/decimal.hpp"
TEST(Decimal, Placeholder) { EXPECT_EQ("12", veldo::to_decimal(12)); }
