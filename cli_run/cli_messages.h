#pragma once
// Every message a command-line run writes on standard error has one form:
// "dialguard: ", then what it is about where that is a file or a stream
// (its path as the user would type it), then what is said:
//     dialguard: DGLIST.DAT: the list has data after an end mark (...)
// Failures (cli_failure.h) and the reports of a run that goes on (tell)
// are made here, and so are the texts that more than one message says.
#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace dg {

// "dialguard: " and text.
std::string message(std::string_view text);
// "dialguard: subject: text".
std::string message_about(std::string_view subject, std::string_view text);

// Writes message(text), or message_about(subject, text), as a line of its
// own on err.
void tell(std::ostream& err, std::string_view text);
void tell_about(std::ostream& err, std::string_view subject, std::string_view text);

// A path as the user would type it: "DGLIST.DAT", not "./DGLIST.DAT".
std::string_view shown_path(std::string_view path);

// "the list has data after an end mark (a Ctrl-Z at offset 28); nothing
// after it is read": what a read of such a list says, once a run.
std::string data_after_end_mark_text(std::uint64_t mark_offset);
// "a Ctrl-Z end mark at offset 28 has data after it, which no reader
// sees; nothing was added": why an append into such a list fails.
std::string end_mark_refusal_text(std::uint64_t mark_offset);

// "2 lines (31 bytes) of an unfinished record (from offset 40) moved to
// DGLIST.BAD" (kMoved), or "would be moved to" (kWouldMove): part, from
// unfinished_record_words, at the list's end.
enum class MoveTense { kMoved, kWouldMove };
std::string moved_part_text(std::string_view part, std::uint64_t offset, std::string_view kept_in,
                            MoveTense tense);

// "not a phone list: record 1's number line is 'number,real_name,handle' (10 characters
// expected); --any-file writes to it anyway": why a writer refuses a file
// that does not read as a phone list (a CSV named as the list).
std::string not_a_phone_list_text(std::uint64_t record, std::string_view number);

// "another process kept the list locked for 5 seconds": what a lock wait
// that ran out (24) adds to the failure, for what ("the list", "the ban
// file") and the wait's limit; holders, when known, in brackets after it
// ("DGLIST.LCK is bbs's; process 4711 holds it", FileSystem::lock_holders).
std::string lock_wait_detail(std::string_view what, std::chrono::milliseconds limit,
                             std::string_view holders = {});

}  // namespace dg
