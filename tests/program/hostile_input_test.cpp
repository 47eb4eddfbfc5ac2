// The real program against hostile bytes on standard input and against
// standard streams that are closed, full, non-blocking or walked away from.
// Every row must end. A run whose writes all succeed ends with the exit
// status of its verdict, no signal, nothing on standard error, and never a
// byte of the input echoed back; one whose output is lost ends at the
// failed write, as that failure says.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/process/program_run.hpp"
#include "tests/support/process/program_under_test.hpp"
#include "tests/support/program_texts.hpp"
#include "tests/support/test_name.hpp"

namespace veldo {
namespace {

using namespace std::string_literals;
using test_support::after_prompt;
using test_support::kPrompt;
using test_support::kRejection;
using test_support::ProgramResult;
using test_support::ProgramRun;
using test_support::run_program_on;
using test_support::run_program_with;
using test_support::StdinKind;
using test_support::StdoutKind;

// After the prompt the program writes only its own texts: printable ASCII,
// LF and CR. A NUL, an ESC or a byte of 0x80 or more there is input leaking.
std::string foreign_bytes(const std::string& text) {
  std::string found;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 || byte > 0x7e) && c != '\n' && c != '\r') found += std::to_string(byte) + " ";
  }
  return found;
}

// What every run must show, whatever was done to its streams.
void expect_clean_end(const ProgramResult& result, int exit_status) {
  EXPECT_FALSE(result.hung) << "killed after its hang limit";
  EXPECT_EQ(0, result.signal);
  EXPECT_EQ(exit_status, result.exit_status);
  EXPECT_EQ("", result.errors);
}

// The run of a plain line on a plain pipe: its exact bytes are pinned down
// by the pipe tests, so a hostile row need only match it. Each is run once;
// a map keeps the results in place while more are added.
const ProgramResult& plain_run(const std::string& input) {
  static std::map<std::string, ProgramResult> runs;
  auto found = runs.find(input);
  if (found == runs.end()) found = runs.emplace(input, run_program_on(input)).first;
  return found->second;
}

struct BytesCase {
  std::string name;
  std::string input;
  std::string behaves_like;  // a plain input whose run must be byte for byte the same
  int exit_status;
};

std::string bytes_from(unsigned first, unsigned last) {
  std::string bytes;
  for (unsigned b = first; b <= last; ++b) bytes += static_cast<char>(b);
  return bytes;
}

// The line that any rejected input behaves like.
const std::string kRejected = "x\n";

const std::vector<BytesCase> kBytesCases = {
    {"a NUL alone", "\0\n"s, kRejected, 1},
    {"a NUL after the digits", "12\0\n"s, kRejected, 1},
    {"a NUL between the digits", "1\0002\n"s, kRejected, 1},
    {"a NUL before the digits", "\00012\n"s, kRejected, 1},
    {"NUL bytes as the keys of the pauses", "27720\n\0\0\0\0"s, "27720\n", 0},
    {"every byte from 0x80 to 0xFF in one line", bytes_from(0x80, 0xff) + "\n", kRejected, 1},
    {"a digit then 0xFF", "1\xff\n", kRejected, 1},
    {"0xFF then a digit",
     "\xff"
     "1\n",
     kRejected, 1},
    {"every control byte but LF", bytes_from(0x01, 0x09) + bytes_from(0x0b, 0x1f) + "\n", kRejected,
     1},
    {"DEL after the digits", "12\x7f\n", kRejected, 1},
    {"a lone UTF-8 continuation byte", "\x80\n", kRejected, 1},
    {"a UTF-8 sequence cut short", "1\xe2\x96\n", kRejected, 1},
    {"the digit 1 in an overlong encoding", "\xc0\xb1\n", kRejected, 1},
    {"an encoded UTF-16 surrogate",
     "\xed\xa0\x80"
     "12\n",
     kRejected, 1},
    {"a lead byte above U+10FFFF", "\xf5\x80\x80\x80\n", kRejected, 1},
    {"fullwidth digits", "\xef\xbc\x91\xef\xbc\x92\n", kRejected, 1},
    {"a byte order mark before the digits",
     "\xef\xbb\xbf"
     "12\n",
     kRejected, 1},
    {"invalid UTF-8 as the keys of the pauses", "27720\n\xc0\xff\xe2\x96", "27720\n", 0},
    {"a clear-screen sequence before the digits", "\x1b[2J\x1b[H12\n", kRejected, 1},
    {"cursor keys editing the line", "13\x1b[D\x1b[D2\n", kRejected, 1},
    {"a title-setting sequence",
     "\x1b]0;title\x07"
     "12\n",
     kRejected, 1},
    {"a lone ESC after the digits", "12\x1b\n", kRejected, 1},
    {"arrow and function keys at the pauses", "27720\n\x1b[A\x1b[B\x1bOP\x1b[24~\x1b", "27720\n",
     0},
    {"backspace is not an edit", "13\b2\n", kRejected, 1},
    {"Ctrl+C, Ctrl+D and Ctrl+Z bytes", "\x03\x04\x1a\n", kRejected, 1},
    {"the input ends in the middle of a number", "12", "12\n", 0},
    {"the input ends in the middle of a prime", "97", "97\n", 0},
    {"the input ends after a CR", "12\r", kRejected, 1},
    {"the input ends in a line too long to be a number", "1234567890123456789012345", kRejected, 1},
    {"twenty digits, then a CR LF", "12345678901234567890\r\n", kRejected, 1},
    {"nineteen digits, then a CR LF", "1234567890123456789\r\n", "1234567890123456789\n", 0},
    {"nineteen digits, then two CRs and a LF", "1234567890123456789\r\r\n", kRejected, 1},
    {"a long line of spaces before the digits", std::string(100000, ' ') + "12\n", kRejected, 1},
    {"a valid line, then a line that would not be", "12\nx\n\x1b[2J", "12\n", 0},
};

void PrintTo(const BytesCase& c, std::ostream* out) { *out << c.name; }

class AnyBytes : public testing::TestWithParam<BytesCase> {};

TEST_P(AnyBytes, GetTheReportOrTheRejection) {
  const BytesCase& c = GetParam();
  const std::string& plain = plain_run(kRejected).output;
  const std::string title = plain.substr(0, plain.find(kPrompt));
  const ProgramResult result = run_program_on(c.input);
  expect_clean_end(result, c.exit_status);
  const std::string shown = after_prompt(result.output);
  EXPECT_EQ(title, result.output.substr(0, title.size()));
  EXPECT_EQ(after_prompt(plain_run(c.behaves_like).output), shown);
  EXPECT_EQ("", foreign_bytes(shown));
  if (c.exit_status == 1) {
    EXPECT_EQ(0U, shown.find(kRejection));
  } else {
    EXPECT_EQ(std::string::npos, shown.find("ERRORE"));
    EXPECT_NE(std::string::npos, shown.find(" Inizio scomposizione del numero "));
  }
}

INSTANTIATE_TEST_SUITE_P(HostileInput, AnyBytes, testing::ValuesIn(kBytesCases),
                         test_support::RowName());

// One byte after a digit, for every byte value, before a CR LF line end: only
// a digit or a line feed (which ends the line "1" there) leaves a number. A CR
// is part of the line end only right before the LF, so "1\r\r\n" is rejected.
// Sixteen rows of sixteen bytes, which run side by side: each byte is a run
// of its own, and under Wine a run costs most of a second.
struct ByteRange {
  std::string name;
  unsigned first;  // the bytes first .. first + 15
};

std::vector<ByteRange> byte_ranges() {
  std::vector<ByteRange> ranges;
  const char* const digits = "0123456789ABCDEF";
  for (unsigned first = 0; first <= 0xf0; first += 16) {
    ranges.push_back(
        {std::string("bytes ") + digits[first / 16] + "0 to " + digits[first / 16] + "F", first});
  }
  return ranges;
}

class EveryByte : public testing::TestWithParam<ByteRange> {};

TEST_P(EveryByte, AfterADigitIsANumberOnlyIfADigitOrALineFeed) {
  for (unsigned b = GetParam().first; b < GetParam().first + 16; ++b) {
    SCOPED_TRACE("byte " + std::to_string(b));
    const char byte = static_cast<char>(b);
    const ProgramResult result = run_program_on(std::string("1") + byte + "\r\n");
    const bool accepted = (byte >= '0' && byte <= '9') || byte == '\n';
    expect_clean_end(result, accepted ? 0 : 1);
  }
}

INSTANTIATE_TEST_SUITE_P(HostileInput, EveryByte, testing::ValuesIn(byte_ranges()),
                         test_support::RowName());

// The peak resident set of a run that keeps no line at all, plus room for
// the 64 KiB reads and the allocator's slack; a line kept whole would
// overshoot this by the line's size.
constexpr long kLineMemoryAllowanceKib = 32 * 1024;

struct FloodCase {
  std::string name;
  std::string before;    // sent first
  std::string repeated;  // then this, over and over
  std::uint64_t repeats;
  std::string behaves_like;  // the plain input with the same output
  int exit_status;
};

// A gigabyte with no line end, and a million lines after the first: read at
// the speed of the pipe, in the memory of a short run. The stream is
// produced chunk by chunk as the program reads it.
const std::string kChunkOfDigits(64 * 1024, '1');
const std::string kChunkAbove0x7F(64 * 1024, '\xdb');
constexpr std::uint64_t kGigabyteOfChunks = 16 * 1024;  // 16 Ki x 64 KiB = 1 GiB

std::string thousand_short_lines() {
  std::string lines;
  for (int i = 0; i < 1000; ++i) lines += "7\n";
  return lines;
}

const std::vector<FloodCase> kFloodCases = {
    {"a gigabyte of digits with no line end", "", kChunkOfDigits, kGigabyteOfChunks, "x\n", 1},
    {"a gigabyte of bytes above 0x7F with no line end", "", kChunkAbove0x7F, kGigabyteOfChunks,
     "x\n", 1},
    {"a million short lines after a valid one", "27720\n", thousand_short_lines(), 1000, "27720\n",
     0},
    {"a million short lines after a rejected one", "x\n", thousand_short_lines(), 1000, "x\n", 1},
};

void PrintTo(const FloodCase& c, std::ostream* out) { *out << c.name; }

class Floods : public testing::TestWithParam<FloodCase> {};

TEST_P(Floods, OfInputCostNoMemory) {
  const FloodCase& c = GetParam();
  const long baseline_kib = plain_run("x\n").peak_memory_kib;
  ASSERT_GT(baseline_kib, 0);
  ProgramRun run;
  run.input = c.before;
  run.repeated = c.repeated;
  run.repeat_count = c.repeats;
  run.hang_limit = std::chrono::minutes(5);
  const ProgramResult result = run_program_with(run);
  expect_clean_end(result, c.exit_status);
  EXPECT_EQ(after_prompt(plain_run(c.behaves_like).output), after_prompt(result.output));
  EXPECT_LT(result.peak_memory_kib, baseline_kib + kLineMemoryAllowanceKib)
      << "baseline " << baseline_kib << " KiB";
}

INSTANTIATE_TEST_SUITE_P(HostileInput, Floods, testing::ValuesIn(kFloodCases),
                         test_support::RowName());

struct StdinCase {
  std::string name;
  StdinKind kind;
  std::string input;
  bool nonblocking = false;
  std::string behaves_like;  // the plain input on a plain pipe with the same output
  int exit_status;
};

const std::vector<StdinCase> kStdinCases = {
    {"closed", StdinKind::kClosed, "", false, "", 1},
    {"/dev/null", StdinKind::kDevNull, "", false, "", 1},
    {"a directory", StdinKind::kDirectory, "", false, "", 1},
    {"open for writing only", StdinKind::kWriteOnly, "", false, "", 1},
    {"an empty file", StdinKind::kFile, "", false, "", 1},
    {"a file with a valid line", StdinKind::kFile, "12\n", false, "12\n", 0},
    {"a file that ends mid-line", StdinKind::kFile, "12", false, "12\n", 0},
    {"a file whose end meets both pauses", StdinKind::kFile, "27720\n", false, "27720\n", 0},
    {"a file with keys for the pauses", StdinKind::kFile, "27720\nab", false, "27720\n", 0},
    {"a pipe whose writer closes at once", StdinKind::kPipe, "", false, "", 1},
    {"a pipe whose writer closes after a valid line", StdinKind::kPipe, "12\n", false, "12\n", 0},
    {"a pipe whose writer closes before the pauses", StdinKind::kPipe, "27720\n", false, "27720\n",
     0},
    {"a non-blocking pipe, the line arriving while the program waits", StdinKind::kPipe, "12\n",
     true, "12\n", 0},
};

void PrintTo(const StdinCase& c, std::ostream* out) { *out << c.name; }

class StandardInput : public testing::TestWithParam<StdinCase> {};

TEST_P(StandardInput, OfEveryKind) {
  const StdinCase& c = GetParam();
  ProgramRun run;
  run.stdin_kind = c.kind;
  run.input = c.input;
  run.nonblocking_stdin = c.nonblocking;
  if (c.nonblocking) run.send_input_after = kPrompt;
  const ProgramResult result = run_program_with(run);
  expect_clean_end(result, c.exit_status);
  EXPECT_EQ(after_prompt(plain_run(c.behaves_like).output), after_prompt(result.output));
}

INSTANTIATE_TEST_SUITE_P(HostileStreams, StandardInput, testing::ValuesIn(kStdinCases),
                         test_support::RowName());

// What standard error gets when standard output refuses a write: one line
// naming it, then the system's reason.
const std::string kLostOutputLine = "veldo: scrittura sullo standard output non riuscita: ";

bool under_windows() { return test_support::program_under_test().text_mode; }

// A failed write to standard output ends the run at once. `error` is the
// errno of the write (Linux), 0 when the reader has gone: then the run ends
// silently, by SIGPIPE as cat does under Linux, with status 141 under
// Windows. Any other failure leaves one line on standard error, with the
// system's reason, and the status 2.
void expect_lost_output(const ProgramResult& result, int error) {
  EXPECT_FALSE(result.hung) << "killed after its hang limit: the run went on waiting";
  if (error == 0) {
    EXPECT_EQ(under_windows() ? 0 : SIGPIPE, result.signal);
    if (under_windows()) {
      EXPECT_EQ(141, result.exit_status);
    }
    EXPECT_EQ("", result.errors);
    return;
  }
  EXPECT_EQ(0, result.signal);
  EXPECT_EQ(2, result.exit_status);
  if (under_windows()) {
    // The reason is the system's message, in the system's language.
    EXPECT_EQ(0U, result.errors.find(kLostOutputLine)) << result.errors;
    EXPECT_GT(result.errors.size(), kLostOutputLine.size() + 2) << "no reason given";
    EXPECT_EQ(result.errors.size() - 1, result.errors.find('\n')) << "not one line";
  } else {
    EXPECT_EQ(kLostOutputLine + std::strerror(error) + "\n", result.errors);
  }
}

struct StdoutCase {
  std::string name;
  StdoutKind kind;
  bool reader_leaves_after_prompt = false;
  int error = 0;  // as expect_lost_output takes it
};

// Nobody sees these runs' output; each must end at its first failed write,
// whatever the input, and say so as that failure calls for.
const std::vector<StdoutCase> kStdoutCases = {
    {"a pipe with no reader from the start", StdoutKind::kPipeWithNoReader},
    {"a pipe whose reader leaves after the prompt", StdoutKind::kPipe, true},
    {"/dev/full", StdoutKind::kDevFull, false, ENOSPC},
    {"closed", StdoutKind::kClosed, false, EBADF},
    {"open for reading only", StdoutKind::kReadOnly, false, EBADF},
};

void PrintTo(const StdoutCase& c, std::ostream* out) { *out << c.name; }

class StandardOutput : public testing::TestWithParam<StdoutCase> {};

TEST_P(StandardOutput, ThatTakesNothing) {
  const StdoutCase& out = GetParam();
  for (const std::string input : {"12\n", "x\n", "27720\n", ""}) {
    SCOPED_TRACE("input \"" + input + "\"");
    ProgramRun run;
    run.stdout_kind = out.kind;
    run.input = input;
    if (out.reader_leaves_after_prompt) {
      run.send_input_after = kPrompt;
      run.close_output_after = kPrompt;
    }
    expect_lost_output(run_program_with(run), out.error);
  }
}

INSTANTIATE_TEST_SUITE_P(HostileStreams, StandardOutput, testing::ValuesIn(kStdoutCases),
                         test_support::RowName());

// A reader that leaves while the program is blocked writing a report far
// larger than the pipe: the blocked write fails and the run ends there.
// 8976124847866176000 has the longest report of all, some 15 MB.
TEST(HostileStreams, ReaderLeavesInTheMiddleOfALongReport) {
  const std::string input = "8976124847866176000\n";
  ProgramRun run;
  run.input = input;
  run.close_output_after = " Scomposizione (100)";
  const ProgramResult result = run_program_with(run);
  expect_lost_output(result, 0);
  // More of the report was still to come than a pipe holds (the program
  // enlarges its own to 1 MiB), so the program did meet the pipe without a
  // reader.
  constexpr std::size_t kPipeCapacity = 1024 * 1024;
  EXPECT_GT(plain_run(input).output.size(), result.output.size() + kPipeCapacity);
}

TEST(HostileStreams, BothStandardStreamsClosed) {
  ProgramRun run;
  run.stdin_kind = StdinKind::kClosed;
  run.stdout_kind = StdoutKind::kClosed;
  expect_lost_output(run_program_with(run), EBADF);
}

// A non-blocking standard output on a small pipe refuses writes whenever
// the pipe is full; a report of thousands of pairs must still arrive whole.
TEST(HostileStreams, NonBlockingOutputLosesNothing) {
  const std::string input = "963761198400\n";
  ProgramRun run;
  run.input = input;
  run.nonblocking_stdout = true;
  run.stdout_pipe_bytes = 4096;
  const ProgramResult result = run_program_with(run);
  expect_clean_end(result, 0);
  const std::string& expected = plain_run(input).output;
  ASSERT_GT(expected.size(), 100U * 1024) << "the report must overfill the pipe many times";
  EXPECT_EQ(expected.size(), result.output.size());
  EXPECT_TRUE(expected == result.output);
}

}  // namespace
}  // namespace veldo
