#include "cli_run/standard_error_filter.h"

#include <optional>
#include <string>
#include <string_view>

#include "interchange/echoed_text.h"

namespace dg {

// Unbuffered: each write is shown and passed on at once (standard error
// flushes after every write anyway), but for the bytes of a UTF-8
// character that the write cuts short, which wait for the next.
class StandardErrorFilter::FilteringBuffer final : public std::streambuf {
 public:
  FilteringBuffer(std::streambuf* target, const CliEnvironment& environment)
      : target_(target), environment_(environment) {}

  // Passes on everything held back.
  bool finish() { return pass(pending_.size()); }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
  }

  std::streamsize xsputn(const char* text, std::streamsize count) override {
    pending_.append(text, static_cast<std::size_t>(count));
    return pass(pending_.size() - unfinished_character(pending_)) ? count : 0;
  }

  int sync() override { return target_->pubsync(); }

 private:
  bool pass(std::size_t length) {
    if (length == 0) return true;
    const std::string_view text(pending_.data(), length);
    std::string_view passed = text;
    if (!echoes_as_is(text)) {
      shown_.clear();
      append_echoed(shown_, text, form());
      passed = shown_;
    }
    const bool whole = target_->sputn(passed.data(), static_cast<std::streamsize>(passed.size())) ==
                       static_cast<std::streamsize>(passed.size());
    pending_.erase(0, length);
    return whole;
  }

  OutputForm form() {
    if (!form_) {
      // A pipe's or a file's form is the same in either encoding.
      form_ = !environment_.err_is_terminal ? OutputForm::kUtf8
              : environment_.locale_utf8()  ? OutputForm::kTerminalGlyphs
                                            : OutputForm::kTerminalAscii;
    }
    return *form_;
  }

  std::streambuf* target_;
  const CliEnvironment& environment_;
  std::optional<OutputForm> form_;
  std::string pending_;
  std::string shown_;
};

StandardErrorFilter::StandardErrorFilter(CliEnvironment& environment)
    : err_(environment.err),
      own_buffer_(environment.err.rdbuf()),
      filter_(std::make_unique<FilteringBuffer>(own_buffer_, environment)) {
  const std::ios::iostate state = err_.rdstate();  // rdbuf() clears it
  err_.rdbuf(filter_.get());
  err_.setstate(state);
}

StandardErrorFilter::~StandardErrorFilter() {
  const bool passed = filter_->finish();
  const std::ios::iostate state = err_.rdstate();
  err_.rdbuf(own_buffer_);
  err_.setstate(passed ? state : state | std::ios::badbit);
}

}  // namespace dg
