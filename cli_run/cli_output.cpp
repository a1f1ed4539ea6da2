/*
 * Decides how an output may be written, then carries it through to its place. The constructor
 * picks one of three ways and refuses early; file() opens on first use and checks again where the
 * target already exists; finish() copies, closes or swaps in the result. An output destroyed
 * before finish() succeeds has the name it made removed. Kept-off files are recognised by file
 * identity, so another spelling of their path does not get past.
 */
#include "cli_run/cli_output.h"

#include <array>

#include "base/path_text.h"
#include "cli_run/cli_failure.h"
#include "cli_run/cli_messages.h"
#include "platform/raised_error.h"
#include "store/list/change_log.h"

namespace dg {

namespace {

bool names_standard_output(const std::string& path) { return path == "-" || path == "/dev/stdout"; }

[[noreturn]] void refuse(const std::string& subject, const std::string& reason) {
  throw trouble(std::string(shown_path(subject)) + ": " + reason);
}

// Empty for a regular file, which the caller lets through before asking for a reason.
std::string kind_refusal(NameFacts::Kind kind) {
  switch (kind) {
    case NameFacts::Kind::kFolder: return "is a folder; name a file in it";
    case NameFacts::Kind::kSymbolicLink:
      return "is a symbolic link; an output is never written through one or put in its place";
    case NameFacts::Kind::kNamedPipe:
      return "is a named pipe, which an output never replaces ('-' writes to standard output)";
    case NameFacts::Kind::kDevice:
      return "is a device, which an output never replaces ('-' writes to standard output)";
    case NameFacts::Kind::kSocket: return "is a socket, which an output never replaces";
    case NameFacts::Kind::kRegularFile: break;
  }
  return {};
}

}  // namespace

std::vector<KeptOffFile> files_kept_off(CliEnvironment& environment, const std::string& list_path,
                                        const std::string& bans_path) {
  // Lock names are derived from where a link leads, so a list or ban file reached through a
  // symbolic link has the lock file beside its target kept off.
  std::vector<KeptOffFile> kept_off{
      {list_path, "the list"},
      {lock_path_for(environment.files.link_target(list_path)), "the list's lock file"},
      {bans_path, "the ban file"},
      {lock_path_for(environment.files.link_target(bans_path)), "the ban file's lock file"},
  };
  if (environment.host != nullptr) {
    const std::string log = environment.host->variable(kLogVariable).value_or("");
    // The value "syslog" is not taken as a file's path, so it adds nothing to keep off.
    if (!log.empty() && log != "syslog") kept_off.push_back({log, "the change log"});
  }
  return kept_off;
}

CliOutput::CliOutput(CliEnvironment& environment, std::string path, std::vector<KeptOffFile> kept_off)
    : environment_(environment), path_(std::move(path)), kept_off_(std::move(kept_off)) {
  to_standard_output_ = names_standard_output(path_);
  if (to_standard_output_) {
    if (environment_.files.standard_output_kind() == StandardOutputKind::kTerminal) {
      throw trouble("standard output is a terminal; send the output to a file (> FILE) or a pipe");
    }
    way_ = Way::kStandardOutput;
    return;
  }
  way_ = way_for_name();
}

CliOutput::~CliOutput() {
  // Only a new name sets made_; a scratch file or an unnamed replacement has no name to remove
  // here.
  if (finished_ || !made_) return;
  try {
    file_.reset();
    // Only the file this run made: a name another process put there since stays.
    if (environment_.files.identity_of(path_) == made_) environment_.files.remove(path_);
  } catch (const RaisedError&) {
    // Left behind; the failure already reported says why.
  }
}

CliOutput::Way CliOutput::way_for_name() const {
  std::optional<NameFacts> facts;
  try {
    facts = environment_.files.name_facts(path_);
  } catch (const RaisedError& error) {
    throw file_failure(path_, error);
  }
  if (!facts) return Way::kNewName;
  // Kind is judged first, so a folder or device is refused for what it is before its links or
  // owner are looked at.
  if (facts->kind != NameFacts::Kind::kRegularFile) refuse(path_, kind_refusal(facts->kind));
  refuse_kept_off(facts->identity, path_);
  if (facts->links != 1) {
    refuse(path_, "has " + std::to_string(facts->links) +
                      " names (hard links); an output replaces only a file of one name");
  }
  if (!facts->ours) refuse(path_, "is " + facts->owner_name + "'s; an output replaces only a file of your own");
  return Way::kReplace;
}

void CliOutput::refuse_kept_off(const std::optional<FileIdentity>& identity, const std::string& subject) const {
  // Without this return, an output with no identity could compare equal to a kept-off file that
  // has none either.
  if (!identity) return;
  for (const KeptOffFile& kept : kept_off_) {
    if (kept.path.empty() || environment_.files.identity_of(kept.path) != identity) continue;
    refuse(subject,
           "is " + kept.what + " (" + std::string(shown_path(kept.path)) + "), which an output never replaces");
  }
}

File& CliOutput::file() {
  if (file_) return *file_;
  try {
    switch (way_) {
      case Way::kStandardOutput:
        standard_output_ = environment_.files.open_standard_output();
        // Looked at before the scratch file is made: standard output redirected into the list,
        // say, is refused with nothing written to it.
        refuse_kept_off(standard_output_->identity(), "standard output");
        file_ = environment_.files.create_scratch();
        break;
      case Way::kNewName:
        file_ = environment_.files.create(path_);
        // Set only once create has succeeded, so a failure to create leaves the destructor nothing
        // to remove.
        made_ = file_->identity();
        break;
      case Way::kReplace:
        // Called for its refusals alone; the answer is not used. Time may have passed since the
        // constructor looked, and the name could now be a link or another user's file.
        way_for_name();  // still what it was when looked at
        file_ = environment_.files.create_unnamed(path_);
        break;
    }
  } catch (const RaisedError& error) {
    throw file_failure(way_ == Way::kStandardOutput ? "standard output" : path_, error);
  }
  return *file_;
}

void CliOutput::finish() {
  // Opens the output if nobody has yet, so a run that wrote no bytes still yields an empty file.
  File& output = file();
  try {
    switch (way_) {
      case Way::kStandardOutput: {
        // Text already waiting in the stream must go out first, since the copy below writes
        // through a separate File and would overtake it.
        environment_.out.flush();
        std::array<char, std::size_t{64} * 1024> buffer;
        std::uint64_t at = 0;
        // A read of 0 bytes ends the copy: 100000 bytes go as 65536, then 34464, then the empty
        // read.
        while (const std::size_t count = output.read_at(at, buffer.data(), buffer.size())) {
          standard_output_->write(buffer.data(), count);
          at += count;
        }
        standard_output_->close();
        break;
      }
      case Way::kNewName: output.close(); break;
      case Way::kReplace:
        // Synced before it takes the name, so that after a crash the name does not lead to a file
        // whose bytes never reached the disk.
        output.sync();
        output.put_in_place(path_);
        output.close();
        break;
    }
  } catch (const RaisedError& error) {
    throw file_failure(way_ == Way::kStandardOutput ? "standard output" : path_, error);
  }
  // Reached only when no step raised; until then the destructor still removes a new name, even if
  // just the close failed.
  finished_ = true;
}

}  // namespace dg
