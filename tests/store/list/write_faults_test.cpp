// Failures while a record is written: whatever fails, and whether the
// operator retries or gives up, the list never keeps part of a record, and
// the records written before stay as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <tuple>
#include <vector>

#include "platform/program_exit.h"
#include "platform/raised_error.h"
#include "store/list/phone_list.h"
#include "tests/fakes/memory_file_system.h"
#include "tests/fakes/sample_records.h"
#include "tests/fakes/scripted_steps.h"

namespace dg {
namespace {

using testing::FileOperation;
using testing::kAnn;
using testing::kAnnLines;
using testing::kBo;
using testing::kBoLines;
using testing::kCy;
using testing::kCyLines;
using testing::MemoryFileSystem;
using testing::ScriptedSteps;

struct Fault {
  FileOperation operation;
  int nth;
  int error;
  std::size_t bytes_through = 0;
};

struct FaultCase {
  const char* name;
  std::vector<Fault> faults;
  int error;  // what the operator is shown
  bool record_kept_when_abandoned;
};

// A record is one write, 27 bytes for Bo's; a failing write may let any
// part of it through first.
const FaultCase kFaultCases[] = {
    {"open refused", {{FileOperation::kOpenForAppending, 1, 75}}, 75, false},
    {"lock fails", {{FileOperation::kLock, 1, 72}}, 72, false},
    {"write fails", {{FileOperation::kWrite, 1, 61}}, 61, false},
    {"cut short in the number", {{FileOperation::kWrite, 1, 61, 4}}, 61, false},
    {"cut short after the number's line end", {{FileOperation::kWrite, 1, 72, 12}}, 72, false},
    {"cut short in the real name", {{FileOperation::kWrite, 1, 61, 15}}, 61, false},
    {"cut short in the handle", {{FileOperation::kWrite, 1, 70, 23}}, 70, false},
    // A CR without its LF would end the handle and leave the next record's
    // number to be read as an empty line.
    {"cut short before the last LF", {{FileOperation::kWrite, 1, 61, 26}}, 61, false},
    // The cut-back fails too: the retry (or the abandon) cuts again.
    {"cut-back fails", {{FileOperation::kWrite, 1, 61, 15}, {FileOperation::kTruncate, 1, 72}}, 61, false},
    // The record is complete but not known to be on disk: not reported done.
    {"sync fails", {{FileOperation::kSync, 1, 72}}, 72, false},
    // The record is complete and on disk; only the close failed.
    {"close fails", {{FileOperation::kClose, 1, 72}}, 72, true},
};

// A fresh disk holding Ann's record, a list on it, and a watch on every
// moment the writer lets its lock go.
class WriteFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    disk.set_file("DGLIST.DAT", kAnnLines);
    disk.watch_unlocks([this](const std::string&, const std::string& bytes) { seen_at_unlock.push_back(bytes); });
  }

  void inject(const FaultCase& row) {
    for (const Fault& fault : row.faults)
      disk.fail_call(fault.operation, fault.nth, fault.error, fault.bytes_through);
  }

  // Whenever the writer let its lock go, the file held whole records only.
  void expect_whole_at_every_unlock(const std::vector<std::string>& whole_states) {
    for (const std::string& bytes : seen_at_unlock) {
      EXPECT_NE(std::find(whole_states.begin(), whole_states.end(), bytes), whole_states.end())
          << "unlocked with a part of a record: " << ::testing::PrintToString(bytes);
    }
  }

  MemoryFileSystem disk;
  PhoneList list{disk};
  std::vector<std::string> seen_at_unlock;
};

// One fixture per row, so that no fault outlives its row.
class WriteFaultTableTest : public WriteFaultsTest, public ::testing::WithParamInterface<FaultCase> {
 protected:
  const FaultCase& row() const { return GetParam(); }
};

TEST_P(WriteFaultTableTest, RetryAddsExactlyOneCompleteRecord) {
  inject(row());
  ScriptedSteps steps(1);
  list.append_record(kBo, steps);
  const std::string before = kAnnLines;
  EXPECT_EQ(steps.errors(), std::vector<int>{row().error});
  EXPECT_EQ(disk.file("DGLIST.DAT"), before + kBoLines);
  EXPECT_EQ(disk.synced_file("DGLIST.DAT"), before + kBoLines);
  EXPECT_FALSE(list.is_open());
  EXPECT_FALSE(disk.locked("DGLIST.DAT"));
  expect_whole_at_every_unlock({before, before + kBoLines});
}

TEST_P(WriteFaultTableTest, AbandonLeavesNoFragment) {
  inject(row());
  ScriptedSteps steps(0);
  EXPECT_THROW(list.append_record(kBo, steps), CommandAbandoned);
  // The list's records stay, and the new one only once it is on disk.
  const std::string after = kAnnLines + (row().record_kept_when_abandoned ? kBoLines : "");
  EXPECT_EQ(steps.errors(), std::vector<int>{row().error});
  EXPECT_EQ(disk.file("DGLIST.DAT"), after);
  EXPECT_FALSE(list.is_open());
  EXPECT_FALSE(disk.locked("DGLIST.DAT"));
  expect_whole_at_every_unlock({kAnnLines, kAnnLines + kBoLines});
}

std::string case_name(const ::testing::TestParamInfo<FaultCase>& info) {
  std::string name = info.param.name;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryOpenAndWrite, WriteFaultTableTest, ::testing::ValuesIn(kFaultCases), case_name);

// The run may end while the error is on the screen (a termination signal
// at the trap's key wait): the record is cut back on the way out.
TEST_F(WriteFaultsTest, ProgramExitDuringAFailedLineCutsTheRecordBack) {
  class ExitingSteps final : public StepRunner {
   public:
    void run_step(const std::function<void()>& step) override {
      try {
        step();
      } catch (const RaisedError&) {
        throw ProgramExit(exit_status::kQuit);
      }
    }
  } steps;
  disk.fail_call(FileOperation::kWrite, 1, 61, 23);
  disk.fail_call(FileOperation::kTruncate, 1, 72);  // so the fragment is still there
  EXPECT_THROW(list.append_record(kBo, steps), ProgramExit);
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines);
  EXPECT_FALSE(list.is_open());
  EXPECT_FALSE(disk.locked("DGLIST.DAT"));
}

// While the operator looks at the error the list is unlocked and whole, so
// another program may add a record; the retry writes this one after it,
// and a second failure cuts back to the new start, not the old one.
TEST_F(WriteFaultsTest, RetryAfterAnotherWriterAppendsAfterIt) {
  disk.fail_call(FileOperation::kWrite, 1, 61, 21);  // up to the real name's line end
  disk.fail_call(FileOperation::kWrite, 3, 61, 21);  // the same again on the retry, after Cy's write
  ScriptedSteps steps(2);
  bool other_has_written = false;
  steps.before_retry([&] {
    EXPECT_FALSE(disk.locked("DGLIST.DAT"));
    if (other_has_written) return;
    EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines);
    PhoneList other(disk);
    ScriptedSteps other_steps;
    other.append_record(kCy, other_steps);
    other_has_written = true;
  });
  list.append_record(kBo, steps);
  EXPECT_EQ(steps.errors(), (std::vector<int>{61, 61}));
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + kCyLines + kBoLines);
}

// When the cut-back itself fails, the lock is kept so that no reader meets
// the fragment while the operator decides.
TEST_F(WriteFaultsTest, FailedCutBackKeepsTheFragmentLocked) {
  disk.fail_call(FileOperation::kWrite, 1, 61, 15);
  disk.fail_call(FileOperation::kTruncate, 1, 72);
  ScriptedSteps steps(1);
  steps.before_retry([&] {
    EXPECT_TRUE(disk.locked("DGLIST.DAT"));
    EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + "5550109876\r\nBo ");
  });
  list.append_record(kBo, steps);
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + kBoLines);
}

// A retry that meets the same full disk again fails again, and still
// leaves nothing behind.
TEST_F(WriteFaultsTest, RetriesWhileTheDiskStaysFull) {
  for (int nth = 1; nth <= 3; ++nth) disk.fail_call(FileOperation::kWrite, nth, 61, 1);
  ScriptedSteps steps(2);
  EXPECT_THROW(list.append_record(kBo, steps), CommandAbandoned);
  EXPECT_EQ(steps.errors(), (std::vector<int>{61, 61, 61}));
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines);
}

}  // namespace
}  // namespace dg
