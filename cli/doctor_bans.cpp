// The ban file: who may write it, a byte order mark (told, not a fault:
// the reader passes over it), dates that cannot be read, lines that
// earlier lines decide for, and a line too long to read.
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "cli/doctor_setup.h"
#include "cli_run/cli_messages.h"
#include "store/bans/ban_file.h"
#include "store/bans/ban_file_dates.h"
#include "store/bans/ban_file_reader.h"
#include "store/bans/ban_patterns.h"

namespace dg {

namespace {

constexpr unsigned kOthersWrite = 02;

std::string shown(const std::string& path) { return std::string(shown_path(path)); }

// Whether earlier decides for as long as later would (later ends no later).
bool outlives(const BanLine& earlier, const BanLine& later) {
  if (!earlier.expiry) return true;
  return later.expiry && *later.expiry <= *earlier.expiry;
}

std::string line_text(long number) { return "line " + std::to_string(number); }

// The ban file's lines, one finding per line that needs mending. The mends
// that delete a line by its number are given from the last line up, so
// that each leaves the numbers of the ones before it as they were; those
// that move an exception to the top come after them.
class BanLineDoctor {
 public:
  BanLineDoctor(DoctorContext& context, std::string path) : context_(context), path_(std::move(path)) {}

  void look_at(const BanLine& line, BanClock::time_point now) {
    if (!line.expires.empty() && !line.expiry) {
      deletions_.push_back({line.line_number,
                            line_text(line.line_number) + " (" + ban_key(line) + "): its expiry '" + line.expires +
                                "' is no date DIALGUARD reads (YYYYMMDD, or YYYYMMDDThhmmss with an offset), so "
                                "the line never expires",
                            "sed -i '" + std::to_string(line.line_number) + "s/e=" + sed_text(line.expires) +
                                "/e=YYYYMMDD/' " + shell_word(path_)});
    }
    if (!line.added.empty() && !parse_ban_date(line.added)) {
      deletions_.push_back({line.line_number,
                            line_text(line.line_number) + " (" + ban_key(line) + "): its date added '" +
                                line.added + "' is no date DIALGUARD reads, so bans cannot show it",
                            "sed -i '" + std::to_string(line.line_number) + "s/t=" + sed_text(line.added) +
                                "/t=YYYYMMDD/' " + shell_word(path_)});
    }
    if (ban_line_expired(line, now)) return;
    if (const BanLine* earlier = deciding_line(line)) {
      const std::string problem = line_text(line.line_number) + " (" + ban_key(line) +
                                  ") never decides: " + line_text(earlier->line_number) + " (" +
                                  ban_key(*earlier) + "), tried first, decides every number it could match";
      if (line.exception && !earlier->exception) {
        std::string mend = context_.dialguard() + " unban " + shell_word(ban_key(line)) + " && " +
                           context_.dialguard() + " ban --first " + shell_word(ban_key(line));
        if (!line.reason.empty()) mend += " --reason " + shell_word(line.reason);
        moves_.push_back(
            {line.line_number, problem + "; an exception must come before the bans it excepts", mend});
      } else {
        deletions_.push_back({line.line_number, problem,
                              "sed -i '" + std::to_string(line.line_number) + "d' " + shell_word(path_)});
      }
    }
    remember(line);
  }

  void too_long(long line_number) {
    deletions_.push_back({line_number,
                          line_text(line_number) +
                              " is longer than 4,096 bytes: every command that reads the bans "
                              "fails (error 15), and no line after it is read",
                          "sed -i '" + std::to_string(line_number) + "d' " + shell_word(path_)});
  }

  void report() {
    std::stable_sort(deletions_.begin(), deletions_.end(),
                     [](const Mend& a, const Mend& b) { return a.line > b.line; });
    for (Mend& mend : deletions_) context_.report.finding(shown(path_), mend.problem, mend.command);
    for (Mend& mend : moves_) context_.report.finding(shown(path_), mend.problem, mend.command);
  }

 private:
  struct Mend {
    long line;
    std::string problem;
    std::string command;
  };

  // The earlier line that decides every number line could match: one of
  // the same matched text, or a pattern that covers it, that lasts as long.
  const BanLine* deciding_line(const BanLine& line) const {
    const auto same = whole_.find(folded(line.matched));
    if (same != whole_.end() && outlives(same->second, line)) return &same->second;
    for (const BanLine& earlier : shaped_) {
      if (pattern_covers(earlier.matched, line.matched) && outlives(earlier, line)) return &earlier;
    }
    return nullptr;
  }

  // Lines of whole numbers are looked up by their text; the few of other
  // shapes are tried one by one.
  void remember(const BanLine& line) {
    if (pattern_shape(line.matched).kind == PatternShape::Kind::kWhole) {
      whole_.try_emplace(folded(line.matched), line);
    } else {
      shaped_.push_back(line);
    }
  }

  static std::string folded(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
  }

  // text for a sed pattern and replacement between slashes.
  static std::string sed_text(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
      if (std::string_view("/\\.*[]^$&").find(c) != std::string_view::npos) escaped += '\\';
      escaped += c;
    }
    return escaped;
  }

  DoctorContext& context_;
  std::string path_;
  std::map<std::string, BanLine> whole_;
  std::vector<BanLine> shaped_;
  std::vector<Mend> deletions_;
  std::vector<Mend> moves_;
};

}  // namespace

void inspect_ban_file(DoctorContext& context) {
  SystemFacts& facts = context.facts;
  std::optional<std::string> named = context.invocation.bans_path;
  const std::optional<std::string> variable = context.variable(kBansVariable);
  const bool from_variable = !named && variable && !variable->empty();
  if (from_variable) named = variable;
  const BanFile bans(context.environment.files, named);
  const std::string path = bans.path_for_list(context.list_file);
  const std::optional<PathFacts> info = facts.facts_of(context.environment.files.link_target(path));
  if (!info) {
    context.report.read("ban file", "none at " + shown(path) + " (nothing is banned)");
    if (from_variable) {
      context.report.finding(std::string(kBansVariable), "it names " + shown(path) + ", which does not exist",
                             std::string("unset ") + kBansVariable);
    }
    return;
  }
  context.report.read("ban file", shown(path));
  if (info->kind != PathFacts::Kind::kRegular) {
    context.report.finding(shown(path), "the ban file is no regular file: every check fails",
                           from_variable ? std::string("unset ") + kBansVariable : "ls -ld " + shell_word(path));
    return;
  }
  if ((info->mode & kOthersWrite) != 0) {
    context.report.finding(shown(path),
                           "every user may write the ban file (mode " + mode_text(info->mode) +
                               "): anyone may lift a ban or ban every caller",
                           "chmod o-w " + shell_word(path));
  }
  if (!facts.may_read(path)) {
    context.report.finding(shown(path), "this user may not read the ban file: every check fails",
                           "chmod a+r " + shell_word(path));
    return;
  }
  BanLineDoctor lines(context, path);
  try {
    std::unique_ptr<File> file = context.environment.files.open_for_reading(path);
    BanLineReader reader(*file, path);
    const BanClock::time_point now = BanClock::now();
    std::string_view text;
    std::string_view with_end;
    while (reader.next(text, with_end)) {
      if (reader.line_number() == 1 && text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        context.report.read("", "it begins with a byte order mark, which DIALGUARD passes over");
      }
      if (const std::optional<BanLine> line = parse_ban_line(text, reader.line_number()))
        lines.look_at(*line, now);
    }
  } catch (const BanLineTooLong& error) {
    lines.too_long(error.line_number());
  } catch (const RaisedError& error) {
    context.report.finding(shown(path),
                           "the ban file cannot be read (error " + std::to_string(error.number()) + ")",
                           "ls -l " + shell_word(path));
  }
  lines.report();
}

}  // namespace dg
