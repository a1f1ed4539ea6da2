#pragma once
// The users of a Synchronet BBS's user base (data/user/user.tab) as an
// import's rows. The file is fixed records of 1,000 bytes, each ending in a
// line feed; a record's fields are separated by TABs and the record is
// padded with ETX (0x03) bytes. Field 0 is the user number, 1 the alias (the
// handle), 2 the real name (the alias stands for an empty one), 11 the phone,
// 16 the user's flags in hexadecimal, where bit 0 marks a deleted and bit 6
// an inactive slot: those are passed over, as are slots never used. The
// phone's digits are the number: a user whose phone has other than 10 is
// refused by the user number. Text is the BBS's code page 437 bytes unless
// an encoding is given.
#include <array>
#include <string>

#include "import/import_row_source.h"
#include "import/import_rows.h"
#include "interchange/byte_source.h"

namespace dg {

class SbbsUserRows final : public ImportRowSource {
 public:
  static constexpr std::size_t kRecordBytes = 1000;

  SbbsUserRows(ByteSource& source, const ImportSettings& settings);
  // A record that is not 1,000 bytes ending in a line feed raises
  // CsvFormatError (the file is not a user base); a user that cannot be
  // imported BadRow.
  bool next(ImportRow& row) override;
  RejectsHeader rejects_header() const override { return {0, 0, "user,number,real_name,handle"}; }

 private:
  bool read_record();
  [[noreturn]] void refuse(const ImportRow& row, std::string reason, const std::vector<std::string_view>& fields);

  ByteSource& source_;
  ImportSettings settings_;
  std::array<char, kRecordBytes> record_{};
  long slot_ = 0;  // of the record read last, from 1
  std::uint64_t offset_ = 0;
};

}  // namespace dg
