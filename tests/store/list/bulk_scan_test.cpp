// The bulk scan of the list stops at exactly the records that reading
// field by field and applying the filter finds, whatever the bytes, the
// refill boundaries or the byte classifier.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux/process/processor_features.h"
#include "platform/raised_error.h"
#include "store/list/field_reader.h"
#include "store/list/phone_list.h"
#include "store/list/plain_csv.h"
#include "store/list/plain_scan.h"
#include "store/list/record_filter.h"
#include "tests/fakes/memory_file_system.h"
#include "tests/fakes/opened_list.h"

namespace dg {
namespace {

using testing::MemoryFileSystem;
using testing::OpenedList;

// A record refused shows as "-", the end of the data inside a record as
// "<62>"; an accepted record as its three fields.
using Transcript = std::vector<std::string>;

Transcript accepted(Transcript transcript, const PhoneRecord& record) {
  transcript.insert(transcript.end(), {record.number, record.real_name, record.handle});
  return transcript;
}

// Field by field, as the commands read the list before the bulk scan.
Transcript reference_scan(const std::string& bytes, const RecordFilter& filter, std::size_t read_cap) {
  OpenedList opened(bytes, read_cap);
  PhoneList& list = opened.list;
  StepsAsOne steps;
  Transcript transcript;
  PhoneRecord record;
  try {
    while (!list.list_at_end()) {
      list.read_record(record, steps);
      transcript = filter.accepts(record) ? accepted(transcript, record) : (transcript.push_back("-"), transcript);
    }
  } catch (const RaisedError& error) {
    transcript.push_back("<" + std::to_string(error.number()) + ">");
  }
  return transcript;
}

// As search_list reads it, a turn of next_match at a time. calls counts
// the turns.
Transcript bulk_scan(const std::string& bytes, const RecordFilter& filter, std::size_t read_cap,
                     int* calls = nullptr) {
  OpenedList opened(bytes, read_cap);
  PhoneList& list = opened.list;
  StepsAsOne steps;
  Transcript transcript;
  PhoneRecord record;
  try {
    while (!list.list_at_end()) {
      const PhoneList::Match match = list.next_match(filter, record, steps);
      if (calls) ++*calls;
      transcript.insert(transcript.end(), match.passed_over, "-");
      if (match.found) transcript = accepted(transcript, record);
    }
  } catch (const RaisedError& error) {
    transcript.push_back("<" + std::to_string(error.number()) + ">");
  }
  return transcript;
}

std::string plain_records(int count, int first = 0) {
  std::string bytes;
  for (int i = first; i < first + count; ++i) {
    bytes += std::to_string(5550000000 + i) + "\r\nCaller " + std::to_string(i) + "\r\nHandle" +
             std::to_string(i % 97) + "\r\n";
  }
  return bytes;
}

// Lists in which plain stretches meet every way a record can be irregular.
const std::vector<std::string> kLists = {
    plain_records(40),
    // An accepted number at the very start, in the middle and at the end.
    "5550101234\r\nAnn Lee\r\nQuill\r\n" + plain_records(30) + "5550101234\r\nBo\r\nKite\r\n" + plain_records(30) +
        "5550101234\r\nCy\r\nOwl\r\n",
    // Quoted fields, commas, blanks before a field, lone CR and LF, CR LF LF.
    plain_records(20) + "5550101234\r\n\"Lee, Ann\"\r\n\r\n" + plain_records(5, 100) +
        " 5550101234\r\nCy\r\nOwl\r\n" + "555,0101234\r\n" + plain_records(3, 200) +
        "5550101234\nDee\rZero\r\n\n" + plain_records(20, 300) + "\"5550101234\"\r\nEd\r\nEcho\r\n" +
        plain_records(2, 400),
    // Long lines: 125 bytes is still plain, longer lines are not; 255 ends a field.
    plain_records(3) + "5550101234\r\n" + std::string(125, 'n') + "\r\nh\r\n" + plain_records(3, 10) +
        "5550101234\r\n" + std::string(126, 'n') + "\r\nh\r\n" + plain_records(3, 20) + "5550101234\r\n" +
        std::string(300, 'n') + "\r\nh\r\n" + plain_records(3, 30),
    // Empty fields and empty numbers.
    "\r\n\r\n\r\n" + plain_records(10) + "\r\nname\r\n\r\n" + plain_records(10, 50),
    // Letter case in names; a number that holds the text; digits with punctuation.
    plain_records(10) + "5550101234\r\nANN LEE\r\nquill\r\n" + "ann0101234\r\nBo\r\nKite\r\n" +
        "555-010-1234\r\nCy\r\nOwl\r\n" + "(555) 010 1234\r\nDee\r\nZero\r\n" + plain_records(10, 70),
    // The data ends inside a record, after a plain stretch.
    plain_records(25) + "5550101234\r\nAnn Lee\r\nQuill",
    // A Ctrl-Z ends the data between records and inside one.
    plain_records(12) + "\x1A" + plain_records(3),
    plain_records(12) +
        "5550\x1A"
        "101234\r\nA\r\nB\r\n",
    // Letters beyond ASCII in both cases (code page 437: 0x90 'É', 0x82
    // 'é', 0x8E 'Ä', 0x84 'ä'), and one without a capital (0x85 'à').
    plain_records(6) + "5550100001\r\nJOS\x90 Lee\r\nq\r\n" + "5550100002\r\nJos\x82\r\n\x8Enne\r\n" +
        "5550100003\r\nVoil\x85\r\n\x84nne\r\n" + plain_records(6, 40),
    // Numbers that differ in letter case or length only.
    plain_records(5) + "ABCdef1234\r\na\r\nb\r\nabcdef1234\r\nc\r\nd\r\nabcdef123\r\ne\r\nf\r\n" +
        plain_records(5, 9),
};

const std::vector<RecordFilter> kFilters = {
    RecordFilter::same_number("5550101234"),  // present
    RecordFilter::same_number("5559999999"),  // absent
    RecordFilter::same_number("5550000007"),  // a plain record's number
    RecordFilter::same_number(""),            // an empty number
    RecordFilter::same_number("abcdef1234"),  // letter case counts
    RecordFilter::same_number("abcdef123"),   // so does the length
    RecordFilter::same_digits("5550101234"),
    RecordFilter::same_digits("5550000013"),
    RecordFilter::find("ann"),
    RecordFilter::find("LEE"),
    RecordFilter::find("zzqx"),
    RecordFilter::find("0101234"),  // digits: also matches punctuated numbers
    RecordFilter::find("Handle9"),
    RecordFilter::find("n"),
    RecordFilter::find("jos\x82"),   // finds 'JOSÉ' and 'José'
    RecordFilter::find("\x8E"),      // 'Ä' finds 'ä' too
    RecordFilter::find("VOIL\x85"),  // 'à' is its own case
};

TEST(BulkScan, StopsAtTheRecordsThatFieldReadsAccept) {
  for (std::size_t list = 0; list < kLists.size(); ++list) {
    for (std::size_t filter = 0; filter < kFilters.size(); ++filter) {
      // Refills of every size: one byte, a few, about a record, several records.
      for (std::size_t read_cap : {0u, 1u, 7u, 30u, 64u, 65u, 200u}) {
        SCOPED_TRACE("list " + std::to_string(list) + ", filter " + std::to_string(filter) + ", read cap " +
                     std::to_string(read_cap));
        ASSERT_EQ(bulk_scan(kLists[list], kFilters[filter], read_cap),
                  reference_scan(kLists[list], kFilters[filter], read_cap));
      }
    }
  }
}

// Cut off anywhere, a list ends inside a record or between two.
TEST(BulkScan, AgreesWithFieldReadsAfterEveryPrefixOfAPlainList) {
  const std::string tail = "5550101234\r\n\"Lee, Ann\"\r\n\r\n 5550101234\r\nCy\r\nOwl\r\n";
  const std::string bytes = plain_records(4) + "5550101234\r\nAnn\r\nQ\r\n" + plain_records(2) + tail;
  for (std::size_t length = 0; length <= bytes.size(); ++length) {
    const std::string prefix = bytes.substr(0, length);
    for (const RecordFilter& filter : kFilters) {
      SCOPED_TRACE("length " + std::to_string(length));
      ASSERT_EQ(bulk_scan(prefix, filter, 0), reference_scan(prefix, filter, 0));
    }
  }
}

// Batches of views, as export and dupes take them, with the records across
// refills read by fields: every record once, in order.
Transcript batch_scan(const std::string& bytes, std::size_t read_cap) {
  OpenedList opened(bytes, read_cap);
  PhoneList& list = opened.list;
  StepsAsOne steps;
  Transcript transcript;
  PhoneRecord record;
  try {
    while (!list.list_at_end()) {
      for (const RecordView& view : list.next_batch(steps).records) transcript = accepted(transcript, view.copy());
    }
  } catch (const RaisedError& error) {
    transcript.push_back("<" + std::to_string(error.number()) + ">");
  }
  return transcript;
}

TEST(BulkScan, BatchesHoldEveryRecordThatFieldReadsGive) {
  const RecordFilter every = RecordFilter::find("");
  for (std::size_t list = 0; list < kLists.size(); ++list) {
    for (std::size_t read_cap : {0u, 1u, 7u, 30u, 64u, 65u, 200u}) {
      SCOPED_TRACE("list " + std::to_string(list) + ", read cap " + std::to_string(read_cap));
      ASSERT_EQ(batch_scan(kLists[list], read_cap), reference_scan(kLists[list], every, read_cap));
    }
  }
}

TEST(BulkScan, PassesOverAPlainListInOneCall) {
  const std::string bytes = plain_records(5000);
  int calls = 0;
  const Transcript transcript = bulk_scan(bytes, RecordFilter::same_number("5559999999"), 0, &calls);
  EXPECT_EQ(transcript, Transcript(5000, "-"));
  EXPECT_EQ(calls, 1);
}

TEST(BulkScan, CountsTheRecordsPassedOverBeforeAMatch) {
  MemoryFileSystem disk;
  disk.set_file("DGLIST.DAT", plain_records(3000));
  PhoneList list(disk);
  list.open_list_for_reading();
  PhoneRecord record;
  StepsAsOne steps;
  ASSERT_FALSE(list.list_at_end());
  const PhoneList::Match match = list.next_match(RecordFilter::find("caller 2345"), record, steps);
  EXPECT_TRUE(match.found);
  EXPECT_EQ(match.passed_over, 2345u);
  EXPECT_EQ(record, (PhoneRecord{"5550002345", "Caller 2345", "Handle17"}));
}

// The choice follows what the platform says the processor has, and never
// goes past it: a classifier lacking one feature is not used.
TEST(BulkScan, TheClassifierIsChosenFromTheProcessorsFeatures) {
  const ProcessorFeatures all{true, true, true, true, true, true, true};
  ProcessorFeatures avx2_only = all;
  avx2_only.avx512vbmi2 = false;
  ProcessorFeatures no_bmi = all;
  no_bmi.bmi1 = false;
  struct Case {
    ProcessorFeatures features;
    bool avx512, avx2;
  };
  for (const Case& c : {Case{all, true, true}, Case{avx2_only, false, true}, Case{no_bmi, false, false},
                        Case{ProcessorFeatures{}, false, false}}) {
    choose_classifier_for(c.features);
    EXPECT_EQ(classifier_available(ByteClassifier::kAvx512),
              c.avx512 && plain_scan_detail::avx512_walks().scan != nullptr);
    EXPECT_EQ(classifier_available(ByteClassifier::kAvx2),
              c.avx2 && plain_scan_detail::avx2_walks().scan != nullptr);
    EXPECT_TRUE(classifier_available(ByteClassifier::kPlainLoop));
    EXPECT_TRUE(classifier_available(chosen_classifier()));
    if (!c.avx2) {
      EXPECT_NE(chosen_classifier(), ByteClassifier::kAvx2);
    }
    if (!c.avx512) {
      EXPECT_NE(chosen_classifier(), ByteClassifier::kAvx512);
    }
  }
  choose_classifier_for(processor_features());
}

// The vector classifiers are checked against the plain loop on the same
// bytes, ended at every length (so every position meets the end of a step):
// the scan, the take, the CSV rows and the plain-text test.
TEST(BulkScan, EveryClassifierStopsWhereThePlainLoopStops) {
  // What only the row writers refuse: blanks at a line's ends, bytes
  // outside printable ASCII, and the bytes a format escapes.
  std::string bytes = plain_records(3) + "5550101234\r\n Ann\r\nQ\r\n" + plain_records(2) +
                      "5550101234\r\nAnn \r\nQ\r\n" + plain_records(2) + "5550101234\r\nCaf\xE9\r\nQ\r\n" +
                      plain_records(2) + "5550101234\r\nA\x7F\tB\\\r\nQ\r\n" + plain_records(2);
  for (const std::string& list : kLists) bytes += list;
  std::vector<char> buffer(bytes.begin(), bytes.end());
  buffer.resize(bytes.size() + kPlainScanPadding, '\n');
  choose_classifier_for(processor_features());
  for (ByteClassifier classifier : {ByteClassifier::kSse2, ByteClassifier::kAvx2, ByteClassifier::kAvx512}) {
    if (!classifier_available(classifier)) continue;
    for (std::size_t end = 0; end <= 2000 && end <= bytes.size(); ++end) {
      for (const RecordFilter& filter : kFilters) {
        const char* begin = buffer.data();
        const PlainScanStop expected =
            scan_plain_records_with(ByteClassifier::kPlainLoop, begin, begin + end, filter.prefilter());
        const PlainScanStop got = scan_plain_records_with(classifier, begin, begin + end, filter.prefilter());
        ASSERT_EQ(got.at - begin, expected.at - begin) << "end " << end;
        ASSERT_EQ(got.passed_over, expected.passed_over) << "end " << end;
        ASSERT_EQ(got.irregular_until - begin, expected.irregular_until - begin) << "end " << end;
      }
      RecordView expected_records[8], got_records[8];
      const PlainTakeStop expected = take_plain_records_with(ByteClassifier::kPlainLoop, buffer.data(),
                                                             buffer.data() + end, expected_records, 8);
      const PlainTakeStop got =
          take_plain_records_with(classifier, buffer.data(), buffer.data() + end, got_records, 8);
      ASSERT_EQ(got.at, expected.at) << "end " << end;
      ASSERT_EQ(got.taken, expected.taken) << "end " << end;
      ASSERT_EQ(got.irregular_until, expected.irregular_until) << "end " << end;
      for (std::size_t i = 0; i < got.taken; ++i) {
        ASSERT_EQ(got_records[i].copy(), expected_records[i].copy()) << "end " << end;
      }
      const std::string_view part(buffer.data(), end);
      std::vector<char> expected_rows(plain_csv_room(part)), got_rows(plain_csv_room(part));
      std::size_t expected_length = 0, got_length = 0;
      const PlainCsvStop expected_csv =
          write_plain_csv_rows_with(ByteClassifier::kPlainLoop, expected_rows.data(), part, expected_length);
      const PlainCsvStop got_csv = write_plain_csv_rows_with(classifier, got_rows.data(), part, got_length);
      ASSERT_EQ(got_csv.at, expected_csv.at) << "end " << end;
      ASSERT_EQ(got_csv.records, expected_csv.records) << "end " << end;
      ASSERT_EQ(std::string_view(got_rows.data(), got_length),
                std::string_view(expected_rows.data(), expected_length))
          << "end " << end;
      for (const auto& [a, b] : {std::pair{',', '"'}, std::pair{'"', '"'}, std::pair{'"', '\\'}}) {
        for (std::size_t from : {std::size_t{0}, end / 2}) {
          ASSERT_EQ(
              plain_text_fits_with(classifier, buffer.data() + from, buffer.data() + end, a, b),
              plain_text_fits_with(ByteClassifier::kPlainLoop, buffer.data() + from, buffer.data() + end, a, b))
              << "end " << end << ", from " << from << ", escaped " << a << b;
        }
      }
    }
  }
}

}  // namespace
}  // namespace dg
