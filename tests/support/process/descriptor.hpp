#pragma once
// Descriptors of the test process, owned: each is closed by its owner's end,
// on every way out of a test, an ASSERT's early return included.

#include <utility>

namespace veldo::test_support {

class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) reset(std::exchange(other.fd_, -1));
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { reset(); }

  // -1 when nothing is owned, which poll(2) skips.
  int get() const { return fd_; }
  bool is_open() const { return fd_ >= 0; }
  // Closes what is owned and owns `fd` instead.
  void reset(int fd = -1);

 private:
  int fd_ = -1;
};

// Moves `fd` to 3 or above, close-on-exec, and closes `fd` itself; -1 stays
// -1. A test process started with its standard descriptors closed gets low
// numbers from open, pipe and openpty, and a child's dup2 onto 0, 1 and 2
// must not clobber one of them.
int lift_descriptor(int fd);

// Both ends of a new pipe, lifted; false when pipe(2) fails.
bool open_pipe(Descriptor& read_end, Descriptor& write_end);

}  // namespace veldo::test_support
