#pragma once
// What `dialguard doctor` reads about the system as it stands: files and
// folders by name (never opened), users and groups, the terminal, commands
// on the PATH and the default print queue. Behind an interface, so that the
// doctor's findings can be tested on a made-up system. Nothing here raises:
// what cannot be told is answered as unknown.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dg {

struct PathFacts {
  enum class Kind { kRegular, kFolder, kSymbolicLink, kNamedPipe, kDevice, kSocket, kOther };
  Kind kind = Kind::kRegular;
  unsigned mode = 0;  // the permission bits, sticky bit included (07777)
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  std::uint64_t names = 1;  // hard links
  std::uint64_t size = 0;
};

// The default print queue, as the print server tells it.
struct PrintQueueFacts {
  std::string name;     // empty: none could be found
  std::string problem;  // empty: it takes jobs; else why it cannot ("the print server cannot be reached", ...)
};

class SystemFacts {
 public:
  virtual ~SystemFacts() = default;

  // What path is, not following a symbolic link at its end; nothing when
  // there is nothing at path.
  virtual std::optional<PathFacts> facts_of(const std::string& path) = 0;
  // Every name in folder but . and .. (none when it cannot be read).
  virtual std::vector<std::string> names_in(const std::string& folder) = 0;
  // Whether this process may write (or read) what path leads to.
  virtual bool may_write(const std::string& path) = 0;
  virtual bool may_read(const std::string& path) = 0;
  // The user this process runs as, and a user's or group's name ("user
  // 1001" where the system has none).
  virtual std::uint32_t user() = 0;
  virtual std::string user_name(std::uint32_t user) = 0;
  virtual std::string group_name(std::uint32_t group) = 0;
  // Why the full screen cannot draw on the terminal type term ("is not
  // known to terminfo"; term empty: TERM unset), or nothing.
  virtual std::optional<std::string> terminal_type_problem(const std::string& term) = 0;
  // The size of the terminal on standard output (rows, columns); nothing
  // when standard output is no terminal.
  virtual std::optional<std::pair<int, int>> terminal_size() = 0;
  // Whether a command of that name is found as a shell would find it.
  virtual bool command_found(const std::string& name) = 0;
  // The default print queue; asks the print server (CUPS_SERVER, else the
  // local one), waiting a few seconds at most.
  virtual PrintQueueFacts default_print_queue() = 0;
};

}  // namespace dg
