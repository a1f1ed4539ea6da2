#pragma once
// The one exception type of the program: an operation that fails raises the
// error number (1 to 255) that the error trap shows and offers to retry.
// Where the system gave a reason, the error keeps it too (the errno) and
// what it was about (a path, a printer destination), for the messages
// outside the full screen; the screens show the number alone.
#include <exception>
#include <memory>
#include <string>

namespace dg {

class RaisedError : public std::exception {
 public:
  explicit RaisedError(int number) : number_(number) {}
  // system_error is the errno (0: none), context the path or destination
  // ("": none).
  RaisedError(int number, int system_error, std::string context)
      : number_(number),
        system_error_(system_error),
        context_(context.empty() ? nullptr : std::make_shared<const std::string>(std::move(context))) {}

  int number() const { return number_; }
  int system_error() const { return system_error_; }
  const std::string& context() const {
    static const std::string kNone;
    return context_ ? *context_ : kNone;
  }
  // The condition in words of the error's own, where the number's message
  // says too little ("Data After End Mark at Offset 28"); "": none, the
  // number's message serves.
  const std::string& condition() const {
    static const std::string kNone;
    return condition_ ? *condition_ : kNone;
  }
  // The one command that mends the condition, where there is one ("rm --
  // /srv/bbs/DGLIST.LCK as root"); "": none.
  const std::string& remedy() const {
    static const std::string kNone;
    return remedy_ ? *remedy_ : kNone;
  }

  const char* what() const noexcept override { return "dialguard error"; }

 protected:
  void set_condition(std::string condition) {
    condition_ = std::make_shared<const std::string>(std::move(condition));
  }
  void set_remedy(std::string remedy) { remedy_ = std::make_shared<const std::string>(std::move(remedy)); }

 private:
  int number_;
  int system_error_ = 0;
  // Shared, so that copying the exception cannot throw.
  std::shared_ptr<const std::string> context_;
  std::shared_ptr<const std::string> condition_;
  std::shared_ptr<const std::string> remedy_;
};

// Raised where a file the program writes besides the list (the change
// log, a printer file) turns out to be the list itself (the same device
// and inode): writing there would tear the list, or make View read its own
// output for ever. 75, naming the path.
class NamesTheList : public RaisedError {
 public:
  explicit NamesTheList(std::string path) : RaisedError(75, 0, std::move(path)) {
    set_condition("Names the Phone List Itself");
  }
};

// Raised where a file the program must use beside the list (its lock
// file, DGLIST.BAD) was made by a user who may not write the list, and
// this process may not put it aside: 75, naming the path, whose it is
// (owner) and the command that mends it.
class UntrustedFile : public RaisedError {
 public:
  UntrustedFile(std::string path, const std::string& owner, std::string remedy)
      : RaisedError(75, 0, std::move(path)) {
    set_condition("Made by " + owner + ", Who May Not Write the List");
    set_remedy(std::move(remedy));
  }
};

// Error numbers raised by more than one layer.
namespace error_number {
inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kOutOfMemory = 7;
inline constexpr int kDeviceTimeout = 24;
inline constexpr int kOutOfPaper = 27;
inline constexpr int kInternalError = 51;
inline constexpr int kFileNotFound = 53;
inline constexpr int kBadFileMode = 54;
inline constexpr int kFileAlreadyOpen = 55;
inline constexpr int kFileAlreadyExists = 58;
inline constexpr int kPathFileAccess = 75;
inline constexpr int kDeviceIO = 57;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kBadFileName = 64;  // a name that leads to no regular file
}  // namespace error_number

}  // namespace dg
