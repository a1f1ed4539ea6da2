#pragma once
// A door caller's bytes as the program's keys, the way BBS terminals send
// them: printable bytes as themselves; Enter as CR alone, CR LF or CR NUL
// (one Enter each), or LF; Backspace as 0x08 or 0x7F; ESC[A-D, ESC[H,
// ESC[F, ESC[K (End on some terminals), ESC O x and ESC[n~ as the two-part
// codes of the keys without a character, which entries drop; Esc followed
// by any byte but '[' or 'O' as Esc and that byte's key at once, and Esc
// alone once nothing has followed it for a pause long enough for a slow
// line; byte 0x03 as the break. A cursor position report (ESC[row;colR,
// the terminal's answer to ESC[6n) is a report, not a key. Telnet commands
// (IAC ...) are taken off first, wherever they fall. Bytes of a key may
// come in any number of reads. Pure: the caller passes the time.
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "platform/key.h"
#include "platform/linux/terminal/telnet_stream.h"

namespace dg {

class DoorKeyDecoder {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kLoneEscapePause{250};

  // What the bytes mean: a key the caller pressed, the break, or the
  // terminal's own report of where its cursor stands.
  struct Input {
    enum class Kind { kKey, kBreak, kReport };
    Kind kind = Kind::kKey;
    Key key{};
    friend bool operator==(const Input&, const Input&) = default;
  };

  // utf8: the caller's terminal sends UTF-8, so a character outside ASCII
  // is several bytes and one key (which entries drop, as at the console);
  // else each byte from 0x80 up is one such key.
  explicit DoorKeyDecoder(bool utf8) : utf8_(utf8) {}

  void feed(std::uint8_t byte, Clock::time_point now);
  // Ends an escape sequence that nothing has followed for the pause: Esc
  // alone is the Esc key.
  void tick(Clock::time_point now);
  // When tick() next has something to decide; nothing when it has not.
  std::optional<Clock::time_point> deadline() const;

  bool has_input() const { return !decoded_.empty(); }
  Input take();

  // The answers owed to the telnet requests fed so far (see TelnetReceiver).
  std::string take_telnet_replies() { return telnet_.take_replies(); }

 private:
  enum class State { kGround, kAfterCr, kEscape, kCsi, kSs3, kUtf8Tail };
  void ground(std::uint8_t byte, Clock::time_point now);
  void escape(std::uint8_t byte, Clock::time_point now);
  void csi(std::uint8_t byte, Clock::time_point now);
  void ss3(std::uint8_t byte, Clock::time_point now);
  void step(std::uint8_t byte, Clock::time_point now);
  void emit(Key key);
  void emit_report();
  void emit_and_reread(Key key, std::uint8_t byte, Clock::time_point now);

  bool utf8_;
  TelnetReceiver telnet_;
  State state_ = State::kGround;
  Clock::time_point escape_at_{};
  std::string parameters_;
  int utf8_bytes_left_ = 0;
  std::deque<Input> decoded_;
};

}  // namespace dg
