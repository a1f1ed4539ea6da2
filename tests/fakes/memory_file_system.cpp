/*
 * An in-memory disk maps normalised paths to shared nodes, and opening a path gives a handle that
 * shares the node with the map. Removing, renaming or replacing a name therefore leaves an open
 * handle with its old bytes, as on a POSIX disk. Locks and the last synced bytes live in the node,
 * while the read or write position lives in the handle. Operations that can fail pass through
 * raise_if_failing, which counts them and throws the scheduled fault, in general before any state
 * changes. Handles keep a reference to the file system and use it even while being destroyed, so
 * it must outlive them.
 */
#include "tests/fakes/memory_file_system.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>

#include "base/ascii_case.h"
#include "platform/raised_error.h"

namespace dg::testing {

// The state shared by the map and the open handles; it lives until the last of them lets go.
struct MemoryFileSystem::Node {
  // Stays 0 for standard input, standard output and scratch files, which are not made through
  // new_node.
  std::uint64_t inode = 0;
  FileAccess access{0644, 100, std::nullopt};
  // Follows the node through rename and place, since the lock watchers are told this path and not
  // the one the handle was opened with.
  std::string path;
  std::string bytes;
  // A full copy taken by sync, so a test can tell what would have lasted from what was merely
  // written.
  std::string synced;
  // Keyed by handle, not by process: two handles on one file conflict with each other even within
  // one test.
  std::map<const File*, LockMode> locks;
  // A reported number and no more; rename, place and remove do not adjust it.
  std::uint64_t links = 1;
  NameFacts::Kind kind = NameFacts::Kind::kRegularFile;
  bool ours = true;
  std::string owner_name = "sysop";
  std::uint32_t owner = 1000;
};

namespace {

// The values index kOperations in open_file, so the order here and there must stay the same.
enum OpenHow { kForReading, kForAppending, kForWriting };

// Strips repeated leading "./", so "././a" and "a" name one entry; a "./" further in, as in
// "a/./b", is kept and makes a different key.
std::string normal_path(std::string path) {
  while (path.rfind("./", 0) == 0) path.erase(0, 2);
  return path;
}

// Throws a logic_error and not a RaisedError, so that code under test which handles disk errors
// does not swallow a mistake in its own calls.
[[noreturn]] void misuse(const std::string& what) { throw std::logic_error("memory file system: " + what); }

class MemoryFile final : public File {
 public:
  MemoryFile(MemoryFileSystem& files, std::shared_ptr<MemoryFileSystem::Node> node, OpenHow how)
      : files_(files), node_(std::move(node)), how_(how) {}
  ~MemoryFile() override { release_lock(); }

  std::size_t read(char* buffer, std::size_t size) override {
    check_open("read");
    // Checked before the fault counter moves, so a misuse is not counted as a read.
    if (how_ != kForReading) misuse("read from a file opened for writing");
    files_.raise_if_failing(FileOperation::kRead);
    // The count stops at the end of the bytes: with 10 bytes, position 8 and size 4 it is 2, and
    // at position 10 it is 0, which tells the caller the file has ended.
    std::size_t count = std::min(size, node_->bytes.size() - std::min(position_, node_->bytes.size()));
    if (files_.read_cap() != 0) count = std::min(count, files_.read_cap());
    node_->bytes.copy(buffer, count, position_);
    position_ += count;
    return count;
  }

  // Leaves position_ alone and does not look at how the file was opened, so a handle opened for
  // writing can read its bytes back through here.
  std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t size) override {
    check_open("read_at");
    files_.raise_if_failing(FileOperation::kRead);
    // The offset is clamped while still 64 bits wide, before it is narrowed; an offset past the
    // end becomes the end and yields 0 bytes.
    const std::size_t at = static_cast<std::size_t>(std::min<std::uint64_t>(offset, node_->bytes.size()));
    const std::size_t count = std::min(size, node_->bytes.size() - at);
    node_->bytes.copy(buffer, count, at);
    return count;
  }

  void write(const char* data, std::size_t size) override {
    check_writable("write");
    // Noted before the fault check, so the size of a failing write counts towards largest_write
    // too.
    files_.note_write(size);
    std::size_t through = 0;
    try {
      files_.raise_if_failing(FileOperation::kWrite, &through);
    } catch (const RaisedError&) {
      // A short write: with 10 bytes offered and a fault letting 4 through, 4 are stored and the
      // position moves by 4 before the error goes on. The minimum keeps a larger allowance from
      // reading past data.
      store(data, std::min(through, size));
      throw;
    }
    store(data, size);
  }

  std::uint64_t size() override {
    check_open("size");
    return node_->bytes.size();
  }

  void truncate(std::uint64_t length) override {
    check_writable("truncate");
    files_.raise_if_failing(FileOperation::kTruncate);
    // A length beyond the end grows the file with zero bytes; either way the next write of a
    // non-appending handle starts at length.
    node_->bytes.resize(length);
    position_ = length;
  }

  void sync() override {
    check_writable("sync");
    // A failed sync leaves the earlier snapshot in place.
    files_.raise_if_failing(FileOperation::kSync);
    node_->synced = node_->bytes;
  }

  void lock(LockMode mode) override {
    if (!try_lock(mode)) misuse("a lock that waits for another open file would wait forever");
  }

  // Grants the lock unless another handle's lock conflicts: shared goes with shared, exclusive
  // with nothing. A handle's own lock is passed over, so it can change mode, and going from
  // exclusive to shared this way does not call the unlock watcher.
  bool try_lock(LockMode mode) override {
    check_open("lock");
    files_.raise_if_failing(FileOperation::kLock);
    // The watcher runs before the holders are examined, so what it does to the disk is in place
    // when the lock is decided. It also hears of requests that are then refused.
    if (mode == LockMode::kExclusive) files_.report_exclusive_lock(*node_);
    for (const auto& [holder, held] : node_->locks) {
      if (holder != this && (held == LockMode::kExclusive || mode == LockMode::kExclusive)) return false;
    }
    node_->locks[this] = mode;
    return true;
  }

  void unlock() override {
    check_open("unlock");
    release_lock();
  }

  void close() override {
    check_open("close");
    // When this throws, the handle is still open and still holds its lock, so close can be called
    // again.
    files_.raise_if_failing(FileOperation::kClose);
    release_lock();
    open_ = false;
  }

  std::optional<FileIdentity> identity() override {
    check_open("identity");
    return FileIdentity{1, node_->inode};
  }

  std::optional<FileAccess> access() override {
    check_open("access");
    return node_->access;
  }

  std::optional<std::uint64_t> link_count() override {
    check_open("link_count");
    return node_->links;
  }

  void put_in_place(const std::string& path) override {
    check_writable("put_in_place");
    if (!unnamed_) misuse("put_in_place of a file that has a name");
    // If place throws, unnamed_ is still true and the caller may try again.
    files_.place(node_, path);
    unnamed_ = false;
  }

  void mark_unnamed() { unnamed_ = true; }

  void set_access(const FileAccess& access) override {
    check_writable("set_access");
    node_->access = access;
  }

 private:
  void check_open(const char* what) const {
    if (!open_) misuse(std::string(what) + " after close");
  }
  void check_writable(const char* what) const {
    check_open(what);
    if (how_ == kForReading) misuse(std::string(what) + " on a file opened for reading");
  }
  // Appending always writes at the end, as O_APPEND does.
  void store(const char* data, std::size_t size) {
    // Looked up at each write, because another handle on the same node may have made the file
    // longer since.
    if (how_ == kForAppending) position_ = node_->bytes.size();
    // Another handle may have shortened the file below this position; the gap is filled with zero
    // bytes.
    if (position_ > node_->bytes.size()) node_->bytes.resize(position_);
    // Overwrites what overlaps and appends the rest: with 10 bytes, position 8 and size 5, the
    // last 2 are replaced by 5 and the file ends at 13.
    node_->bytes.replace(position_, std::min(size, node_->bytes.size() - position_), data, size);
    position_ += size;
  }
  // Does nothing when this handle holds no lock, so the destructor can call it after close or
  // unlock.
  void release_lock() {
    const auto held = node_->locks.find(this);
    if (held == node_->locks.end()) return;
    const bool exclusive = held->second == LockMode::kExclusive;
    // Erased before the watcher is told, so a watcher that asks locked or takes the lock itself
    // finds this one gone.
    node_->locks.erase(held);
    if (exclusive) files_.report_unlock(*node_);
  }

  MemoryFileSystem& files_;
  std::shared_ptr<MemoryFileSystem::Node> node_;
  OpenHow how_;
  std::size_t position_ = 0;
  bool open_ = true;
  // Set through mark_unnamed by create_unnamed and cleared once put_in_place succeeds, so a file
  // is named at most once.
  bool unnamed_ = false;
};

}  // namespace

MemoryFileSystem::MemoryFileSystem() = default;
MemoryFileSystem::~MemoryFileSystem() = default;

std::shared_ptr<MemoryFileSystem::Node> MemoryFileSystem::new_node(const std::string& path) {
  auto node = std::make_shared<Node>();
  node->inode = next_inode_++;
  node->path = normal_path(path);
  return node;
}

// An existing node is reused: open handles see the new bytes, and its inode, access, locks and
// synced copy stay as they were.
void MemoryFileSystem::set_file(const std::string& path, std::string bytes) {
  auto& node = files_[normal_path(path)];
  if (!node) node = new_node(path);
  node->bytes = std::move(bytes);
}

std::string MemoryFileSystem::file(const std::string& path) const {
  const auto found = files_.find(normal_path(path));
  if (found == files_.end()) misuse("no file " + path);
  return found->second->bytes;
}

std::string MemoryFileSystem::synced_file(const std::string& path) const {
  const auto found = files_.find(normal_path(path));
  if (found == files_.end()) misuse("no file " + path);
  return found->second->synced;
}

FileAccess MemoryFileSystem::access_of(const std::string& path) const {
  const auto found = files_.find(normal_path(path));
  if (found == files_.end()) misuse("no file " + path);
  return found->second->access;
}

void MemoryFileSystem::set_access(const std::string& path, FileAccess access) {
  const auto found = files_.find(normal_path(path));
  if (found == files_.end()) misuse("no file " + path);
  found->second->access = access;
}

bool MemoryFileSystem::exists(const std::string& path) const { return files_.count(normal_path(path)) != 0; }

std::vector<std::string> MemoryFileSystem::paths() const {
  std::vector<std::string> names;
  for (const auto& entry : files_) names.push_back(entry.first);
  return names;
}

// Looks at the node that has the name now; a lock on a file since removed or replaced does not
// show here, and an unknown path gives false.
bool MemoryFileSystem::locked(const std::string& path) const {
  const auto found = files_.find(normal_path(path));
  return found != files_.end() && !found->second->locks.empty();
}

void MemoryFileSystem::fail_call(FileOperation operation, int nth, int error_number, std::size_t bytes_through) {
  fail_call(operation, nth, RaisedError(error_number), bytes_through);
}

void MemoryFileSystem::fail_call(FileOperation operation, int nth, const RaisedError& error,
                                 std::size_t bytes_through) {
  // Stored as an absolute call number: after 3 reads, nth 1 becomes call 4. Calls made earlier
  // therefore do not use up the fault.
  faults_.push_back(Fault{operation, calls(operation) + nth, error, bytes_through});
}

int MemoryFileSystem::calls(FileOperation operation) const {
  const auto found = calls_.find(operation);
  return found == calls_.end() ? 0 : found->second;
}

void MemoryFileSystem::watch_unlocks(std::function<void(const std::string&, const std::string&)> watcher) {
  unlock_watcher_ = std::move(watcher);
}

void MemoryFileSystem::raise_if_failing(FileOperation operation, std::size_t* bytes_through) {
  // A pass over a large list's chunks reads on several threads.
  const std::lock_guard<std::mutex> lock(calls_mutex_);
  // Counted before the faults are searched, so failed calls are part of the number that fail_call
  // builds on.
  const int call = ++calls_[operation];
  const auto fault = std::find_if(faults_.begin(), faults_.end(),
                                  [&](const Fault& f) { return f.operation == operation && f.at_call == call; });
  if (fault == faults_.end()) return;
  // Copied out because the erase below destroys the fault; erasing it makes each fault fire once,
  // and a retry meets the next call number.
  const RaisedError error = fault->error;
  if (bytes_through != nullptr) *bytes_through = fault->bytes_through;
  faults_.erase(fault);
  throw error;
}

void MemoryFileSystem::report_unlock(const Node& node) const {
  if (unlock_watcher_) unlock_watcher_(node.path, node.bytes);
}

void MemoryFileSystem::watch_exclusive_locks(std::function<void(const std::string&)> watcher) {
  exclusive_lock_watcher_ = std::move(watcher);
}

void MemoryFileSystem::report_exclusive_lock(const Node& node) const {
  if (exclusive_lock_watcher_) exclusive_lock_watcher_(node.path);
}

// Returns the name without its directory. An exact spelling wins at once; otherwise the first
// match in map order does, so with "Dglist.dat" and "dglist.dat" present, asking for "DGLIST.DAT"
// gives "Dglist.dat", as capitals sort first.
std::optional<std::string> MemoryFileSystem::find_any_case(const std::string& directory, const std::string& name) {
  ++requests_;
  std::string prefix = normal_path(directory);
  // Files of the current directory are kept without a prefix, so "." has to become an empty one to
  // match them.
  if (prefix == ".") prefix.clear();
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  std::optional<std::string> match;
  for (const auto& entry : files_) {
    const std::string& path = entry.first;
    if (path.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string base = path.substr(prefix.size());
    // A slash left after the prefix means the file lies in a subdirectory.
    if (base.find('/') != std::string::npos || !same_ignoring_ascii_case(base, name)) continue;
    if (base == name) return base;
    if (!match) match = base;
  }
  return match;
}

std::unique_ptr<File> MemoryFileSystem::open_file(const std::string& path, int how) {
  ++requests_;
  static constexpr FileOperation kOperations[] = {FileOperation::kOpenForReading, FileOperation::kOpenForAppending,
                                                  FileOperation::kCreate};
  // Raised before the map is touched, so a failed open or create leaves no file behind.
  raise_if_failing(kOperations[how]);
  // The subscript inserts an empty pointer for an unknown path. The reading branch must erase it
  // before throwing, or exists and paths would report a file that has no node; the other modes
  // fill it in.
  auto& node = files_[normal_path(path)];
  if (node && how == kForWriting) throw RaisedError(error_number::kFileAlreadyExists);
  if (!node) {
    if (how == kForReading) {
      files_.erase(normal_path(path));
      throw RaisedError(error_number::kFileNotFound);
    }
    node = new_node(path);
  }
  return std::make_unique<MemoryFile>(*this, node, static_cast<OpenHow>(how));
}

std::unique_ptr<File> MemoryFileSystem::open_for_reading(const std::string& path) {
  return open_file(path, kForReading);
}

std::unique_ptr<File> MemoryFileSystem::open_for_appending(const std::string& path) {
  return open_file(path, kForAppending);
}

std::unique_ptr<File> MemoryFileSystem::create(const std::string& path) { return open_file(path, kForWriting); }

void MemoryFileSystem::remove(const std::string& path) {
  ++requests_;
  raise_if_failing(FileOperation::kRemove);
  // Takes away the name alone; open handles go on reading and writing the node.
  if (files_.erase(normal_path(path)) == 0) throw RaisedError(error_number::kFileNotFound);
}

std::optional<FileIdentity> MemoryFileSystem::identity_of(const std::string& path) {
  ++requests_;
  const auto found = files_.find(normal_path(path));
  if (found == files_.end()) return std::nullopt;
  return FileIdentity{1, found->second->inode};
}

std::unique_ptr<File> MemoryFileSystem::create_unnamed(const std::string& path) {
  ++requests_;
  raise_if_failing(FileOperation::kCreate);
  // Not entered in the map, so the handle is its sole owner: the bytes vanish with it unless
  // put_in_place is called first.
  auto node = new_node(path + " (unnamed)");
  auto file = std::make_unique<MemoryFile>(*this, node, kForWriting);
  file->mark_unnamed();
  return file;
}

// The owner is ignored here; a missing file is created, as with any opening for appending.
std::unique_ptr<File> MemoryFileSystem::open_side_file(const std::string& path, std::optional<std::uint32_t>) {
  return open_for_appending(path);
}

std::unique_ptr<File> MemoryFileSystem::create_fresh_side_file(const std::string& path, std::string& made) {
  // One counter serves all paths, so side files for "a" and then "b" are "a.1" and "b.2".
  made = normal_path(path) + "." + std::to_string(++fresh_side_files_);
  return open_file(made, kForAppending);
}

void MemoryFileSystem::place(std::shared_ptr<Node> node, const std::string& path) {
  ++requests_;
  raise_if_failing(FileOperation::kRename);
  node->path = normal_path(path);
  // Replaces a file that already has the name; handles open on that one keep the old node.
  files_[node->path] = std::move(node);
}

void MemoryFileSystem::set_name_facts(const std::string& path, NameFacts::Kind kind, bool ours,
                                      std::string owner_name, std::uint32_t owner) {
  // An unknown path gets an empty file, so it also exists for the other calls afterwards.
  auto& node = files_[normal_path(path)];
  if (!node) node = new_node(path);
  node->kind = kind;
  node->ours = ours;
  node->owner_name = std::move(owner_name);
  node->owner = owner;
}

std::optional<NameFacts> MemoryFileSystem::name_facts(const std::string& path) {
  ++requests_;
  const auto found = files_.find(normal_path(path));
  if (found == files_.end()) return std::nullopt;
  const Node& node = *found->second;
  return NameFacts{node.kind, FileIdentity{1, node.inode}, node.links, node.ours, node.owner, node.owner_name};
}

void MemoryFileSystem::set_standard_output(StandardOutputKind kind) {
  standard_output_kind_ = kind;
  // A new node each time, so output written earlier is dropped from standard_output, and handles
  // opened before keep writing to the old one.
  standard_output_ = std::make_shared<Node>();
  standard_output_->path = "standard output";
}

std::unique_ptr<File> MemoryFileSystem::open_standard_output() {
  ++requests_;
  if (!standard_output_) throw RaisedError(error_number::kInternalError);
  // Opened for appending, so the output of several handles follows on in the order written.
  return std::make_unique<MemoryFile>(*this, standard_output_, kForAppending);
}

std::string MemoryFileSystem::standard_output() const {
  return standard_output_ ? standard_output_->bytes : std::string();
}

void MemoryFileSystem::set_links(const std::string& path, std::uint64_t links) {
  const auto found = files_.find(normal_path(path));
  if (found == files_.end()) misuse("no file " + path);
  found->second->links = links;
}

void MemoryFileSystem::rename(const std::string& from, const std::string& to) {
  ++requests_;
  raise_if_failing(FileOperation::kRename);
  const auto found = files_.find(normal_path(from));
  if (found == files_.end()) throw RaisedError(error_number::kFileNotFound);
  // Held here because the erase drops the map's own pointer. Erasing before inserting also lets a
  // file be renamed to its own name without being lost.
  std::shared_ptr<Node> node = found->second;
  files_.erase(found);
  node->path = normal_path(to);
  files_[node->path] = std::move(node);
}

void MemoryFileSystem::sync_directory(const std::string&) {
  ++requests_;
  // Changes nothing on the disk; it serves to be counted and to fail on request.
  raise_if_failing(FileOperation::kSyncDirectory);
}

void MemoryFileSystem::set_standard_input(std::string bytes) {
  standard_input_ = std::make_shared<Node>();
  standard_input_->path = "-";
  standard_input_->bytes = std::move(bytes);
}

std::unique_ptr<File> MemoryFileSystem::open_standard_input() {
  ++requests_;
  if (!standard_input_) throw RaisedError(error_number::kFileNotFound);
  // Each handle starts at position 0, so opening standard input twice reads the same bytes twice.
  return std::make_unique<MemoryFile>(*this, standard_input_, kForReading);
}

std::unique_ptr<File> MemoryFileSystem::create_scratch() {
  ++requests_;
  raise_if_failing(FileOperation::kCreate);
  // Reached after the fault check, so a failed creation is not counted.
  ++scratch_files_;
  auto node = std::make_shared<Node>();
  node->path = "(scratch)";
  // The handle alone owns the node. As it is opened for appending, read refuses it and the
  // contents come back through read_at.
  return std::make_unique<MemoryFile>(*this, node, kForAppending);
}

}  // namespace dg::testing
