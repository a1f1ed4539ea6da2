#pragma once
// A phone list of given bytes on the in-memory disk, opened for reading,
// for the reader tests and the fuzz target.
#include <cstddef>
#include <string>

#include "store/list/phone_list.h"
#include "tests/fakes/memory_file_system.h"

namespace dg::testing {

struct OpenedList {
  // read_cap: how many bytes each read hands out at most (0: no cap).
  OpenedList(const std::string& bytes, std::size_t read_cap) {
    disk.set_file("DGLIST.DAT", bytes);
    disk.cap_reads(read_cap);
    list.open_list_for_reading();
  }
  MemoryFileSystem disk;
  PhoneList list{disk};
};

}  // namespace dg::testing
