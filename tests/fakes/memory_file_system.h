#pragma once
// An in-memory disk for tests of the phone list: files are byte strings,
// any call of a named operation can be made to fail with a given error
// number (a write can first let some bytes through, a short write), and
// reads can be capped to a few bytes per call so that every buffer boundary
// gets crossed. Misuse that the real file system would not forgive (a
// write to a file opened for reading, any use after close, a lock that
// would wait forever in a one-threaded test) throws std::logic_error.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace dg::testing {

enum class FileOperation {
  kOpenForReading,
  kOpenForAppending,
  kCreate,
  kRead,
  kWrite,
  kTruncate,
  kSync,
  kClose,
  kRemove,
  kLock,  // lock and try_lock
  kRename,
  kSyncDirectory,
};

class MemoryFileSystem final : public FileSystem {
 public:
  struct Node;  // one file's bytes and locks

  MemoryFileSystem();
  ~MemoryFileSystem() override;

  // Paths are kept as given, less any leading "./".
  void set_file(const std::string& path, std::string bytes);
  // The file's bytes; throws std::logic_error when there is no such file.
  std::string file(const std::string& path) const;
  // The bytes as they stood at the file's last sync ("" if never synced).
  std::string synced_file(const std::string& path) const;
  bool exists(const std::string& path) const;
  // A file's permission bits and group (new files: 0644, group 100).
  FileAccess access_of(const std::string& path) const;
  void set_access(const std::string& path, FileAccess access);
  std::vector<std::string> paths() const;
  // Whether an open file holds a lock on path.
  bool locked(const std::string& path) const;

  // The nth call of operation from now on (1 is the next one) raises
  // error_number; a failing write first stores bytes_through bytes.
  void fail_call(FileOperation operation, int nth, int error_number, std::size_t bytes_through = 0);
  // The same with the whole error, its errno and path as the real disk
  // gives them.
  void fail_call(FileOperation operation, int nth, const RaisedError& error, std::size_t bytes_through = 0);
  // Every read hands out at most bytes_per_call bytes (0: no cap).
  void cap_reads(std::size_t bytes_per_call) { read_cap_ = bytes_per_call; }
  // Calls of operation so far, failed ones included.
  int calls(FileOperation operation) const;
  // The most bytes one write call has handed any file so far: what a
  // writer held at once.
  std::size_t largest_write() const { return largest_write_; }
  void note_write(std::size_t size) { largest_write_ = std::max(largest_write_, size); }
  // Calls of the FileSystem itself so far (lookups, opens, removes).
  int requests() const { return requests_; }
  // Runs watcher with the file's path and bytes whenever an exclusive lock
  // on it is released (by unlock, close or the file's destruction).
  void watch_unlocks(std::function<void(const std::string&, const std::string&)> watcher);
  // Runs watcher with the file's path whenever an exclusive lock on it is
  // asked for, before it is granted: what another process did just before.
  void watch_exclusive_locks(std::function<void(const std::string&)> watcher);

  std::optional<std::string> find_any_case(const std::string& directory, const std::string& name) override;
  std::unique_ptr<File> open_for_reading(const std::string& path) override;
  std::unique_ptr<File> open_for_appending(const std::string& path) override;
  std::unique_ptr<File> create(const std::string& path) override;
  void remove(const std::string& path) override;
  // Standard input holds what set_standard_input gave (53 before that).
  std::unique_ptr<File> open_standard_input() override;
  void set_standard_input(std::string bytes);
  // A file of no name (kCreate faults apply); scratch_files() counts them.
  std::unique_ptr<File> create_scratch() override;
  int scratch_files() const { return scratch_files_; }
  // Each file is its own node; a rename moves it to the new name, and a file
  // still open after its name went on is the old node, as on a real disk.
  std::optional<FileIdentity> identity_of(const std::string& path) override;
  void rename(const std::string& from, const std::string& to) override;
  // A nameless node (kCreate faults apply); put_in_place names it (kRename
  // faults apply).
  std::unique_ptr<File> create_unnamed(const std::string& path) override;
  // path + ".1", ".2", ... (kCreate faults apply).
  std::unique_ptr<File> create_fresh_side_file(const std::string& path, std::string& made) override;
  std::unique_ptr<File> open_side_file(const std::string& path,
                                       std::optional<std::uint32_t> trusted_owner) override;
  // What name_facts tells of path: a file made here is a regular file of
  // ours ("sysop"'s) unless set otherwise; a name of another kind stands
  // for no file that opens.
  void set_name_facts(const std::string& path, NameFacts::Kind kind, bool ours = true,
                      std::string owner_name = "sysop", std::uint32_t owner = 1000);
  std::optional<NameFacts> name_facts(const std::string& path) override;
  // Standard output: where it goes (kOther until set), and what was
  // written to it.
  void set_standard_output(StandardOutputKind kind);
  StandardOutputKind standard_output_kind() override { return standard_output_kind_; }
  std::unique_ptr<File> open_standard_output() override;
  std::string standard_output() const;
  // How many names the file at path reports (1 unless set).
  void set_links(const std::string& path, std::uint64_t links);
  void place(std::shared_ptr<Node> node, const std::string& path);
  void sync_directory(const std::string& directory) override;

  // Used by the files this file system hands out.
  void raise_if_failing(FileOperation operation, std::size_t* bytes_through = nullptr);
  std::size_t read_cap() const { return read_cap_; }
  void report_unlock(const Node& node) const;
  void report_exclusive_lock(const Node& node) const;

 private:
  struct Fault {
    FileOperation operation;
    int at_call;
    RaisedError error;
    std::size_t bytes_through;
  };
  std::unique_ptr<File> open_file(const std::string& path, int how);
  std::shared_ptr<Node> new_node(const std::string& path);

  std::map<std::string, std::shared_ptr<Node>> files_;
  std::shared_ptr<Node> standard_input_;
  std::shared_ptr<Node> standard_output_;
  StandardOutputKind standard_output_kind_ = StandardOutputKind::kOther;
  std::map<FileOperation, int> calls_;
  std::vector<Fault> faults_;
  std::size_t read_cap_ = 0;
  std::mutex calls_mutex_;
  int requests_ = 0;
  int scratch_files_ = 0;
  std::size_t largest_write_ = 0;
  int fresh_side_files_ = 0;
  std::uint64_t next_inode_ = 1;
  std::function<void(const std::string&, const std::string&)> unlock_watcher_;
  std::function<void(const std::string&)> exclusive_lock_watcher_;
};

}  // namespace dg::testing
