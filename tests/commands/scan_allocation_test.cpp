// A scan holds one record and reuses it: the heap allocations of a Check,
// an Add's duplicate scan or a Find do not grow with the length of the list.
//
// The global operator new is replaced to count; GCC cannot see that the
// replaced delete matches it where it inlines them into other code.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "commands/add_command.h"
#include "commands/check_command.h"
#include "commands/find_command.h"
#include "store/list/field_reader.h"
#include "tests/commands/command_fixture.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

// Counts every allocation of the test binary; the tests below compare counts.
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
// The nothrow form too (std::stable_sort's buffer), so that every delete
// below frees what malloc gave.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace dg {
namespace {

using testing::CommandFixture;
using testing::stored;

std::string list_of(int records) {
  std::string bytes;
  for (int i = 0; i < records; ++i) {
    bytes += stored("555" + std::to_string(1000000 + i), "Caller number " + std::to_string(i), "Handle");
  }
  return bytes;
}

// Heap allocations of one run of command over a list of the given length.
long allocations_for(void (*command)(CommandContext&), const char* keys, int records) {
  CommandFixture f;
  f.set_list(list_of(records));
  f.type(keys);
  const long before = allocations.load();
  EXPECT_TRUE(f.run(command, ""));
  return allocations.load() - before;
}

struct ScanCase {
  const char* name;
  void (*command)(CommandContext&);
  const char* keys;  // a search that matches nothing, to the end of the list
};

class ScanAllocationTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanAllocationTest, AllocationsDoNotGrowWithTheList) {
  const ScanCase& c = GetParam();
  const long short_list = allocations_for(c.command, c.keys, 20);
  const long long_list = allocations_for(c.command, c.keys, 20000);
  // The memory disk books each refill's shared lock in a map node: one
  // allocation per buffer of the list, none per record.
  const long refills = static_cast<long>(list_of(20000).size() / FieldReader::kBufferSize) + 1;
  EXPECT_LE(long_list - short_list, refills) << "20 records: " << short_list << ", 20000: " << long_list;
}

INSTANTIATE_TEST_SUITE_P(EachScan, ScanAllocationTest,
                         ::testing::Values(ScanCase{"Check", check_command, "0000000000\r "},
                                           ScanCase{"AddDuplicateScan", add_command,
                                                    "New Caller\rNew\r0000000000\rN"},
                                           ScanCase{"FindByDigits", find_entries_command, "77777\r "},
                                           ScanCase{"FindByName", find_entries_command, "nobody\r "}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dg
