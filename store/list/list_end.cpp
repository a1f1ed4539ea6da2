#include "store/list/list_end.h"

#include <array>
#include <string>

#include "platform/raised_error.h"
#include "store/list/field_reader.h"

namespace dg {

// The reader is the judge of where a record ends: the records are read as
// every scan reads them (the plain ones in bulk, uncopied), and the first
// that the data ends inside (error 62) is the part at the end.
ListEnd find_list_end(File& file, const RecordBoundary& start) {
  FieldReader reader;
  reader.start_locked_by_caller(file, start);
  std::array<RecordView, 1024> passed;
  std::string field;
  ListEnd end;
  for (;;) {
    end.boundary = reader.next_boundary();
    end.whole_end = end.boundary.offset;
    if (reader.at_end()) {
      end.data_end = reader.offset();
      break;
    }
    if (reader.take_buffered_records(passed.data(), passed.size()) != 0) continue;
    try {
      for (int i = 0; i < 3; ++i) reader.read_field(field);
    } catch (const RaisedError& error) {
      if (error.number() != error_number::kInputPastEnd) throw;
      end.data_end = reader.offset();  // the failed read used every byte
      break;
    }
  }
  end.end_mark = reader.end_mark_offset();
  return end;
}

}  // namespace dg
