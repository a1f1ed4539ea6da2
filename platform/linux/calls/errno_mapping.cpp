#include "platform/linux/calls/errno_mapping.h"

#include <cerrno>

namespace dg {

int error_number_for_errno(int errno_value, bool parent_missing) {
  switch (errno_value) {
    case ENOENT: return parent_missing ? 76 : 53;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return 76;  // a loop of symbolic links: the path leads nowhere
    case EMFILE:
    case ENFILE: return 67;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY: return 75;
    case ENOMEM: return 7;
    case EXDEV: return 74;
    case EROFS: return 70;
    case EEXIST: return 58;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM: return 71;
    case EIO: return 72;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return 61;
    default: return 51;
  }
}

int printer_error_number_for_errno(int errno_value) {
  switch (errno_value) {
    case ENOSPC: return error_number::kOutOfPaper;
    case ETIMEDOUT: return error_number::kDeviceTimeout;
    default: return error_number::kDeviceIO;
  }
}

RaisedError file_error(int errno_value, std::string path, bool parent_missing) {
  return RaisedError(error_number_for_errno(errno_value, parent_missing), errno_value, std::move(path));
}

RaisedError printer_error(int errno_value, std::string destination) {
  return RaisedError(printer_error_number_for_errno(errno_value), errno_value, std::move(destination));
}

}  // namespace dg
