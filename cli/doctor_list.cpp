// The list, its folder, its lock file and what killed rewrites left.
#include <algorithm>

#include "base/path_text.h"
#include "cli/doctor_setup.h"
#include "cli_run/cli_messages.h"
#include "platform/raised_error.h"

namespace dg {

namespace {

constexpr unsigned kOthersWrite = 02;
constexpr unsigned kOthersRead = 04;
constexpr unsigned kGroupWrite = 020;
constexpr unsigned kGroupRead = 040;
constexpr unsigned kSticky = 01000;
constexpr std::size_t kNumberLength = 10;
constexpr std::string_view kInitArguments = " init --real-name 'REAL NAME' --handle HANDLE NUMBER";

std::string shown(const std::string& path) { return std::string(shown_path(path)); }

// The result is put after "is " in a message. The switch has no default, so a compiler can warn
// when a new kind is not handled; kOther leaves it for the general text below.
const char* kind_name(PathFacts::Kind kind) {
  switch (kind) {
    case PathFacts::Kind::kRegular: return "a file";
    case PathFacts::Kind::kFolder: return "a folder";
    case PathFacts::Kind::kSymbolicLink: return "a symbolic link";
    case PathFacts::Kind::kNamedPipe: return "a named pipe";
    case PathFacts::Kind::kDevice: return "a device";
    case PathFacts::Kind::kSocket: return "a socket";
    case PathFacts::Kind::kOther: break;
  }
  return "not a regular file";
}

// Whether user may be trusted with a file in the list's folder: the one
// running, the super-user or the list's owner.
bool trusted_owner(std::uint32_t owner, std::uint32_t me, std::optional<std::uint32_t> list_owner) {
  // Before there is a list, list_owner is empty and only the first two tests count.
  return owner == me || owner == 0 || (list_owner && owner == *list_owner);
}

// The first line of the list, which is its first record's number.
std::optional<std::string> first_number(FileSystem& files, const std::string& path) {
  std::unique_ptr<File> file = files.open_for_reading(path);
  // One read of at most 256 bytes is enough, since only the length and the first characters of the
  // line matter to inspect_list().
  std::string bytes(256, '\0');
  bytes.resize(file->read(bytes.data(), bytes.size()));
  // An empty file gives no number at all, while a file that begins with a line end gives an empty
  // one; inspect_list() accepts the first and reports the second.
  if (bytes.empty()) return std::nullopt;
  const std::size_t end = bytes.find_first_of("\r\n\x1a");
  // When no line end or 1A byte is found, end is npos and substr takes everything that was read,
  // so a longer line counts as 256 characters at most.
  return bytes.substr(0, end);
}

// Looks at the folder's mode and its owner separately, so one folder can give two findings.
// list_owner is empty when there is no list.
void inspect_folder(DoctorContext& context, const std::string& folder, std::optional<std::uint32_t> list_owner) {
  SystemFacts& facts = context.facts;
  const std::optional<PathFacts> info = facts.facts_of(folder);
  if (!info) return;
  const std::string me = facts.user_name(facts.user());
  // In a sticky folder only a file's owner, the folder's owner or root may remove or rename the
  // file, so the danger differs: mode 0777 is reported here, mode 1777 by the branch below, which
  // speaks only of files made in advance.
  if ((info->mode & kOthersWrite) != 0 && (info->mode & kSticky) == 0) {
    context.report.finding(shown(folder),
                           "every user may write this folder (mode " + mode_text(info->mode) +
                               "): anyone may replace or remove the list, or plant files beside it",
                           "chmod o-w " + shell_word(folder));
  } else if ((info->mode & kOthersWrite) != 0) {
    context.report.finding(shown(folder),
                           "every user may make files in this folder (mode " + mode_text(info->mode) +
                               ", sticky): anyone may put a ban file, a lock file or DGLIST.BAD there "
                               "before DIALGUARD makes them",
                           "chmod o-w " + shell_word(folder));
  }
  if (!trusted_owner(info->owner, facts.user(), list_owner)) {
    context.report.finding(shown(folder),
                           "the folder belongs to " + facts.user_name(info->owner) +
                               ", who may replace or remove the list and every file beside it",
                           "sudo chown " + shell_word(me) + " " + shell_word(folder));
  }
}

// A lock file someone who may not write the list made, or one that is no
// regular file of one name, is never used: root and the folder's owner put
// it aside for a fresh one, every other writer fails (error 75) naming it.
void inspect_lock_file(DoctorContext& context, const std::string& lock, const PathFacts& list_info,
                       const PathFacts& folder_info) {
  // The checks go from kind to owner to names, and each returns on a finding, because a lock file
  // that no writer uses needs no look at its mode. The mode is judged last, for a lock file that
  // is in use.
  SystemFacts& facts = context.facts;
  const std::optional<PathFacts> info = facts.facts_of(lock);
  if (!info) return;  // made by the first writer
  // The words after # are a comment to the shell, so the whole mend can be pasted as it stands; --
  // keeps a path that begins with a dash from being read as an option.
  const std::string remove =
      (info->kind == PathFacts::Kind::kFolder ? "rm -r -- " : "rm -- ") + shell_word(lock) + "  # as root";
  const std::string unused =
      ": no writer uses it; root and the folder's owner put it aside, any other writer "
      "fails (error 75)";
  // The folder's owner counts here besides the owners trusted_owner() accepts, as that user could
  // replace the lock file anyway.
  const bool trusted =
      trusted_owner(info->owner, facts.user(), list_info.owner) || info->owner == folder_info.owner;
  if (info->kind != PathFacts::Kind::kRegular) {
    context.report.finding(shown(lock), std::string("the list's lock file is ") + kind_name(info->kind) + unused,
                           remove);
    return;
  }
  if (!trusted) {
    context.report.finding(
        shown(lock),
        "the list's lock file is " + facts.user_name(info->owner) + "'s, who may not write the list" + unused,
        remove);
    return;
  }
  if (info->names > 1) {
    context.report.finding(
        shown(lock), "the list's lock file has " + std::to_string(info->names) + " names (hard links)" + unused,
        remove);
    return;
  }
  // Only those who may write the list may open its lock file: anyone else
  // who could would hold the lock and stop the board.
  unsigned too_open = 0;
  // Each class of users is compared with its write bit on the list. With a list of mode 0644 and a
  // lock file of 0664, the group adds 060 here and the others add 04 below, so too_open is 064;
  // with a list of 0664 the group's bits on the lock file would be accepted.
  if ((list_info.mode & kGroupWrite) == 0) too_open |= info->mode & (kGroupRead | kGroupWrite);
  if ((list_info.mode & kOthersWrite) == 0) too_open |= info->mode & (kOthersRead | kOthersWrite);
  if (too_open != 0) {
    // Builds chmod's argument from the classes found: 064 gives "g-rw,o-rw", 04 alone gives
    // "o-rw". Both bits are taken away even if only one was set.
    std::string who = (too_open & (kOthersRead | kOthersWrite)) != 0 ? "o-rw" : "";
    if ((too_open & (kGroupRead | kGroupWrite)) != 0) who = who.empty() ? "g-rw" : "g-rw," + who;
    context.report.finding(shown(lock),
                           "users who may not write the list may open its lock file (mode " +
                               mode_text(info->mode) + ") and so hold the list's lock, stopping every writer",
                           "chmod " + who + " " + shell_word(lock));
  }
}

// The new files of rewrites killed before they were renamed into place
// (.DGLIST.DAT.<16 hex digits>.tmp, also for the ban file), where the file
// system could not make them without a name.
void inspect_leftovers(DoctorContext& context, const std::string& folder) {
  std::vector<std::string> leftovers;
  for (const std::string& name : context.facts.names_in(folder)) {
    constexpr std::size_t kHexDigits = 16;
    const std::string_view tail = ".tmp";
    // The shortest match has 23 characters: a dot, one character of the file's name, a dot, 16
    // digits and ".tmp". The length is tested first because the subtractions here and below are
    // unsigned and would wrap for a shorter name.
    if (name.size() < 1 + kHexDigits + 2 + tail.size() || name[0] != '.' ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
      continue;
    // In .DGLIST.DAT.<16 hex digits>.tmp, 32 characters long, the digits begin at 32 - 4 - 16 =
    // 12, and the dot before them is at 11.
    const std::size_t digits_at = name.size() - tail.size() - kHexDigits;
    if (name[digits_at - 1] != '.') continue;
    // Only lower-case digits match, so a name with A to F is left alone and never gets into the rm
    // command.
    const bool hex =
        std::all_of(name.begin() + static_cast<long>(digits_at), name.end() - static_cast<long>(tail.size()),
                    [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
    if (hex) leftovers.push_back(path_in(folder, name));
  }
  if (leftovers.empty()) return;
  // Sorted so that the command reads the same whatever order the folder gives its names in. All
  // leftovers share one finding and one rm.
  std::sort(leftovers.begin(), leftovers.end());
  std::string mend = "rm --";
  for (const std::string& leftover : leftovers) mend += " " + shell_word(leftover);
  context.report.finding(shown(folder),
                         std::to_string(leftovers.size()) +
                             (leftovers.size() == 1 ? " file left by a rewrite" : " files left by rewrites") +
                             " that did not finish (remove, edit, ban or unban killed); once none runs",
                         mend);
}

}  // namespace

// Goes from the outside in: the folder, then what lies in it, then the list's kind, its lock file,
// its permissions and last its contents. A step returns when the later ones would have nothing to
// work on. Findings are headed by path, while the facts are taken from file, which may differ; the
// report then shows both.
void inspect_list(DoctorContext& context) {
  SystemFacts& facts = context.facts;
  const std::string& path = context.list_path;
  const std::string& file = context.list_file;
  const std::string folder = folder_of(file);
  const std::string me = facts.user_name(facts.user());
  context.report.read("list", shown(path) + (file != path ? " (" + shown(file) + ")" : ""));
  const std::optional<PathFacts> folder_info = facts.facts_of(folder);
  if (!folder_info) {
    context.report.finding(
        shown(path), "its folder " + shown(folder) + " does not exist",
        "mkdir -p " + shell_word(folder) + " && " + context.dialguard() + std::string(kInitArguments));
    return;
  }
  const std::optional<PathFacts> info = facts.facts_of(file);
  // Done before a missing list ends the inspection, so an open folder or leftover files are
  // reported even when there is no list yet.
  inspect_folder(context, folder, info ? std::optional<std::uint32_t>(info->owner) : std::nullopt);
  inspect_leftovers(context, folder);
  if (!info) {
    context.report.finding(shown(path), "there is no list here: every check answers 'not on the list'",
                           context.dialguard() + std::string(kInitArguments));
    return;
  }
  // A folder is not removed: the mend points DIALGUARD_LIST at a DGLIST.DAT inside it. Anything
  // else of the wrong kind is deleted and a new list made.
  if (info->kind != PathFacts::Kind::kRegular) {
    context.report.finding(
        shown(path), std::string("the list is ") + kind_name(info->kind) + ", not a file",
        info->kind == PathFacts::Kind::kFolder
            ? "export DIALGUARD_LIST=" + shell_word(path_in(file, "DGLIST.DAT"))
            : "rm " + shell_word(file) + " && " + context.dialguard() + std::string(kInitArguments));
    return;
  }
  // Needs the facts of both the list and the folder, but not the list's contents, so it comes
  // before the return for an unreadable list.
  inspect_lock_file(context, lock_path_for(file), *info, *folder_info);
  // Ends the inspection, since the check of record 1 has to read the list. The owner can mend the
  // mode with chmod; another user is given a chown instead.
  if (!facts.may_read(file)) {
    context.report.finding(shown(path), "this user (" + me + ") may not read the list",
                           info->owner == facts.user() ? "chmod u+r " + shell_word(file)
                                                       : "sudo chown " + shell_word(me) + " " + shell_word(file));
    return;
  }
  // Does not return: a list that can only be read still answers checks, so its remaining faults
  // are worth telling.
  if (!facts.may_write(file)) {
    context.report.finding(shown(path),
                           "this user (" + me + ") may not write the list (mode " + mode_text(info->mode) + ", " +
                               facts.user_name(info->owner) + "'s): every add fails",
                           info->owner == facts.user() ? "chmod u+w " + shell_word(file)
                                                       : "sudo chown " + shell_word(me) + " " + shell_word(file));
  }
  if ((info->mode & kOthersWrite) != 0) {
    context.report.finding(shown(path),
                           "every user may write the list (mode " + mode_text(info->mode) +
                               "): anyone may add, change or remove callers",
                           "chmod o-w " + shell_word(file));
  }
  // The mend copies the list and renames the copy over this name, which then has a file of its own
  // with one name; the other names keep the old file.
  if (info->names > 1) {
    context.report.finding(shown(path),
                           "the list has " + std::to_string(info->names) +
                               " names (hard links): remove, edit and an import's batches refuse to part them",
                           "cp -p " + shell_word(file) + " " + shell_word(file + ".new") + " && mv " +
                               shell_word(file + ".new") + " " + shell_word(file));
  }
  try {
    const std::optional<std::string> number = first_number(context.environment.files, file);
    // Only the length is compared, not the characters. A first line of 555-123-4567 has 12, so the
    // message shows its first ten, 555-123-45, and says 12 characters; the cut keeps a long line
    // of some other file out of the report.
    if (number && number->size() != kNumberLength) {
      context.report.finding(shown(path),
                             "this is not a phone list: record 1's number is '" +
                                 number->substr(0, kNumberLength) + "' (" + std::to_string(number->size()) +
                                 " characters, 10 expected)",
                             "export DIALGUARD_LIST=/the/folder/of/the/list/DGLIST.DAT");
    }
  } catch (const RaisedError& error) {
    // A failure to open or read becomes a finding like the others instead of leaving the function
    // as an exception.
    context.report.finding(shown(path), "the list cannot be read (error " + std::to_string(error.number()) + ")",
                           "ls -l " + shell_word(file));
  }
}

}  // namespace dg
