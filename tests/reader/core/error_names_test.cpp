/*
 * Checks error names and texts by the table's own numbers, and by the system's errno values, which
 * are matched by meaning since the two numberings differ.
 */
#include "reader/core/error_names.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace orv {
namespace {

TEST(ErrorTable, NamesDescriptionsAndTheUnknown) {
  EXPECT_EQ(error_name(0), "NOERROR");
  EXPECT_EQ(error_description(2), "No such file or directory");
  EXPECT_EQ(error_name(12), "ENOMEM");
  EXPECT_EQ(error_description(12), "Not enough core");
  EXPECT_EQ(error_name(36), "EIDRM");
  // Numbers past either end of the table give a text with the number in it.
  EXPECT_EQ(error_name(37), "ERR-UNKNOWN (37)");
  EXPECT_EQ(error_description(-1), "Unknown error - -1 - No description");
}

TEST(ErrorTable, SystemCodesMapWhereTheyMeanTheSame) {
  EXPECT_EQ(error_name_of(ENOENT), "ENOENT");
  EXPECT_EQ(error_description_of(EACCES), "Permission denied");
  EXPECT_EQ(error_name_of(ENOMSG), "ENOMSG");
  // ENAMETOOLONG is 36 on Linux, which the table gives to EIDRM.
  EXPECT_EQ(error_name_of(ENAMETOOLONG), "ENAMETOOLONG");
}

}  // namespace
}  // namespace orv
