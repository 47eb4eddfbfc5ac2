// Which ends of a run under Wine the harness takes for Wine's own failure
// and starts again. A wrong yes would hide a fault of the program behind a
// second run; a wrong no leaves a test failing now and then for Wine.

#include <string>

#include <gtest/gtest.h>

#include "tests/support/process/program_under_test.hpp"
#include "tests/support/test_name.hpp"

namespace veldo {
namespace {

struct Row {
  const char* name;
  std::string errors;
  int exit_status;
  bool wine_failed;
};

const std::string kNoSharedData =
    "err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018\n";
const std::string kLoaderFini =
    "Inconsistency detected by ld.so: dl-fini.c: 87: _dl_fini: Assertion `i == loaded->l_nns' "
    "failed!\n";

const Row kRows[] = {
    {"the shared user data not mapped, status 1", kNoSharedData, 1, true},
    {"the ld.so inconsistency at the exit, status 127", kLoaderFini, 127, true},
    {"the message after a thread id", "0024:" + kNoSharedData, 1, true},
    {"the message after a word that is not a thread id", "wine:" + kNoSharedData, 1, false},
    {"the message without its final newline", kNoSharedData.substr(0, kNoSharedData.size() - 1), 1,
     true},
    {"the shared user data message with another status", kNoSharedData, 2, false},
    {"the ld.so message with status 1", kLoaderFini, 1, false},
    {"another Wine err line", "err:module:import_dll Library foo.dll not found\n", 1, false},
    {"the message after an err line of another kind",
     "err:ntdll:RtlpWaitForCriticalSection section 0x1 wait timed out\n" + kNoSharedData, 1, false},
    {"the message before the program's own error", kNoSharedData + " ERRORE DI INPUT!\n", 1, false},
    {"the message in the middle of a line", "x " + kNoSharedData, 1, false},
    {"nothing on standard error, status 1", "", 1, false},
    {"nothing on standard error, status 127", "", 127, false},
};

class WineFailedByItself : public testing::TestWithParam<Row> {};

TEST_P(WineFailedByItself, OnlyForItsOwnMessagesAndStatus) {
  const Row& row = GetParam();
  EXPECT_EQ(row.wine_failed, test_support::wine_failed_by_itself(row.errors, row.exit_status));
}

INSTANTIATE_TEST_SUITE_P(Ends, WineFailedByItself, testing::ValuesIn(kRows),
                         test_support::RowName());

}  // namespace
}  // namespace veldo
