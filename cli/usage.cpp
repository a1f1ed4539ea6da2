#include "cli/usage.h"

#ifndef DIALGUARD_VERSION
#define DIALGUARD_VERSION "0.0.0"
#endif

namespace dg {

std::string_view usage_text() {
  return "Usage: dialguard                  the full-screen program\n"
         "       dialguard [--list PATH] check [--digits] [-q] NUMBER\n"
         "       dialguard [--list PATH] add [--force] NUMBER REAL_NAME HANDLE\n"
         "       dialguard [--list PATH] export [--format csv|tsv]\n"
         "       dialguard [--list PATH] import [--force] FILE|-\n"
         "       dialguard [--list PATH] dupes\n"
         "       dialguard --help | --version\n"
         "\n"
         "  --list PATH  the phone list file (default: DGLIST.DAT here, any letter case)\n"
         "  check        print the records holding NUMBER; status 0 found, 1 not found\n"
         "    --digits   compare digits only (555-010-1234 matches 5550101234)\n"
         "    -q         print nothing\n"
         "  add          append a record (NUMBER of 10 characters); status 1 and no\n"
         "               record when NUMBER is on the list already, unless --force\n"
         "  export       the whole list on standard output, CSV with a header row\n"
         "               (or --format tsv)\n"
         "  import       append the rows of a CSV file as export writes it (- reads\n"
         "               standard input); numbers on the list or earlier in the file\n"
         "               are skipped unless --force; the rows are held in memory\n"
         "  dupes        print every record whose number another record holds too;\n"
         "               status 0 none, 1 some; holds 8 bytes per record meanwhile\n"
         "\n"
         "Status 2 on any error. A lock held by another process is waited for 5 seconds.\n"
         "See dialguard(1).\n";
}

std::string_view version_text() { return "dialguard " DIALGUARD_VERSION "\n"; }

}  // namespace dg
