#pragma once
// The one exception type of the program: an operation that fails raises the
// error number (1 to 255) that the error trap shows and offers to retry.
#include <exception>

namespace dg {

class RaisedError : public std::exception {
 public:
  explicit RaisedError(int number) : number_(number) {}
  int number() const { return number_; }
  const char* what() const noexcept override { return "dialguard error"; }

 private:
  int number_;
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
inline constexpr int kDeviceIO = 57;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEnd = 62;
}  // namespace error_number

}  // namespace dg
