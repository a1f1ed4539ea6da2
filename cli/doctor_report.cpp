/*
 * Collects what an inspection read and found, then prints the aligned parts, each finding with its
 * mend, and a count. The helpers make paths and modes fit for those messages and commands.
 */
#include "cli/doctor_report.h"

#include <cstdio>

namespace dg {

void DoctorReport::read(std::string part, std::string what) {
  parts_.emplace_back(std::move(part), std::move(what));
}

void DoctorReport::finding(std::string about, std::string problem, std::string mend) {
  findings_.push_back({std::move(about), std::move(problem), std::move(mend)});
}

// Answers whether there is anything to mend.
bool DoctorReport::write(std::ostream& out) const {
  std::size_t widest = 0;
  for (const auto& [part, what] : parts_) widest = std::max(widest, part.size());
  // With "ban file" as the widest part, "list" gets 8 - 4 + 2 = 6 spaces; an empty part lines up
  // the same way.
  for (const auto& [part, what] : parts_)
    out << part << std::string(widest - part.size() + 2, ' ') << what << '\n';
  for (const DoctorFinding& finding : findings_) {
    out << '\n' << finding.about << ": " << finding.problem << '\n' << "  mend: " << finding.mend << '\n';
  }
  out << '\n';
  if (findings_.empty()) {
    out << "nothing to mend\n";
  } else {
    out << findings_.size() << (findings_.size() == 1 ? " thing" : " things") << " to mend\n";
  }
  return !findings_.empty();
}

std::string shell_word(std::string_view text) {
  bool plain = !text.empty();
  for (const char c : text) {
    const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      std::string_view("/._-+,:@%=").find(c) != std::string_view::npos;
    if (!safe) plain = false;
  }
  if (plain) return std::string(text);
  // An apostrophe closes the quotes, stands escaped and reopens them: it's becomes 'it'\''s'.
  // Empty text becomes ''.
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string mode_text(unsigned mode) {
  char text[8];
  // The mask drops the file type bits, so 0100644 gives 0644.
  std::snprintf(text, sizeof text, "%04o", mode & 07777);
  return text;
}

}  // namespace dg
