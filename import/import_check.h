#pragma once
// The first pass of an import: every row read and checked, none kept. The
// bad rows are gathered, each with its line, column and reason, for the
// refusal (all-or-nothing) or to be passed over (--skip-bad), and for the
// rejects file.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "import/import_row_source.h"

namespace dg {

struct CheckedRows {
  long good = 0;
  std::vector<BadRow> bad;  // in order
  // Texts that were not UTF-8: the encoding they likely are, all told.
  std::optional<LikelyEncoding> not_utf8;
  // Bad rows whose number --digits would store (its digits alone are 10).
  long ten_digits_within = 0;
  std::vector<long> bad_lines() const;
};

// Reads every row of rows. before_each runs before each row is read (a stop
// request ends the run there). Raises what rows.next raises but BadRow.
CheckedRows check_every_row(ImportRowSource& rows, const std::function<void(long line)>& before_each);

// The refusal's lines for err: one for each of the first `shown` bad rows
// ("dialguard: in.csv: line 3, column 2: the handle ..."), then how many
// more there are and where they all are (or, for a dry run, would be),
// and the hints that fit (the likely encoding, --digits).
std::string bad_row_lines(const std::string& source_name, const CheckedRows& checked, std::size_t shown,
                          const std::optional<std::string>& rejects_path, bool dry_run = false);

}  // namespace dg
