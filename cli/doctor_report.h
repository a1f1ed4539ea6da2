#pragma once
// What `dialguard doctor` found: a line for each part of the setup it read
// ("list        /srv/bbs/DGLIST.DAT"), then each finding with the one
// command that mends it, then how many things need mending.
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace dg {

struct DoctorFinding {
  std::string about;    // the file or setting it is about, as the user would type it
  std::string problem;  // what is wrong and what it costs
  std::string mend;     // the command that mends it (or, where no command can, what to do)
};

class DoctorReport {
 public:
  // A part of the setup as it was read ("ban file", "none at DGBANS.DAT").
  void read(std::string part, std::string what);
  void finding(std::string about, std::string problem, std::string mend);
  const std::vector<DoctorFinding>& findings() const { return findings_; }
  // The whole report; answers whether anything needs mending.
  bool write(std::ostream& out) const;

 private:
  std::vector<std::pair<std::string, std::string>> parts_;
  std::vector<DoctorFinding> findings_;
};

// text as one word for a POSIX shell: as it is when it holds only
// characters no shell reads specially, else in single quotes.
std::string shell_word(std::string_view text);

// mode as chmod takes it ("0644", "1777").
std::string mode_text(unsigned mode);

}  // namespace dg
