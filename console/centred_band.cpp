/*
 * Starts the band in column 1, so its 79 characters fit the row.
 */
#include "console/centred_band.h"

namespace dg {

void write_centred_at(Console& console, int row, std::string_view tagged_text) {
  console.move_cursor(row, 1);
  console.write_centred(tagged_text);
}

}  // namespace dg
