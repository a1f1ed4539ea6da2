/*
 * Turns a caller's bytes into keys, breaks and cursor reports with a state machine. feed() sends
 * each byte through the telnet receiver, and step() hands what comes out to the handler of the
 * current state; results queue in decoded_ until take() removes them. A sequence may stay half
 * read between calls, so tick() has to run once deadline() has passed, or a lone Esc stays
 * undecided until another byte comes.
 */
#include "platform/linux/terminal/door_key_decoder.h"

namespace dg {

namespace {

constexpr std::uint8_t kBreakByte = 0x03;
constexpr std::uint8_t kUnknownKey = 0;  // a two-part code no entry accepts
// A control sequence longer than this is not from a key.
constexpr std::size_t kLongestParameters = 32;

// The keys a final letter names, after ESC[ or ESC O.
Key lettered_key(std::uint8_t final_byte) {
  switch (final_byte) {
    case 'A': return Key::scan(scan_code::kUp);
    case 'B': return Key::scan(scan_code::kDown);
    case 'C': return Key::scan(scan_code::kRight);
    case 'D': return Key::scan(scan_code::kLeft);
    case 'H': return Key::scan(scan_code::kHome);
    case 'F':
    case 'K': return Key::scan(scan_code::kEnd);
    case 'P': return Key::scan(scan_code::kF1);
    case 'Q': return Key::scan(scan_code::kF2);
    case 'R': return Key::scan(scan_code::kF3);
    case 'S': return Key::scan(scan_code::kF4);
    default: return Key::scan(kUnknownKey);
  }
}

// ESC[n~, by n.
Key numbered_key(const std::string& parameters) {
  // Leaves only one or two digits, so std::stoi can neither throw nor overflow; the "1;5" of
  // ESC[1;5~ has three characters and gives the unknown key.
  if (parameters.empty() || parameters.size() > 2 ||
      parameters.find_first_not_of("0123456789") != std::string::npos) {
    return Key::scan(kUnknownKey);
  }
  switch (std::stoi(parameters)) {
    case 1:
    case 7: return Key::scan(scan_code::kHome);
    case 2: return Key::scan(scan_code::kInsert);
    case 3: return Key::scan(scan_code::kDelete);
    case 4:
    case 8: return Key::scan(scan_code::kEnd);
    case 5: return Key::scan(scan_code::kPageUp);
    case 6: return Key::scan(scan_code::kPageDown);
    case 11: return Key::scan(scan_code::kF1);
    case 12: return Key::scan(scan_code::kF2);
    case 13: return Key::scan(scan_code::kF3);
    case 14: return Key::scan(scan_code::kF4);
    case 15: return Key::scan(scan_code::kF5);
    case 17: return Key::scan(scan_code::kF6);
    case 18: return Key::scan(scan_code::kF7);
    case 19: return Key::scan(scan_code::kF8);
    case 20: return Key::scan(scan_code::kF9);
    case 21: return Key::scan(scan_code::kF10);
    case 23: return Key::scan(scan_code::kF11);
    case 24: return Key::scan(scan_code::kF12);
    default: return Key::scan(kUnknownKey);
  }
}

bool is_parameter(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x3F; }
bool is_final(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

}  // namespace

void DoorKeyDecoder::feed(std::uint8_t byte, Clock::time_point now) {
  if (const std::optional<std::uint8_t> data = telnet_.take(byte)) step(*data, now);
}

void DoorKeyDecoder::step(std::uint8_t byte, Clock::time_point now) {
  switch (state_) {
    case State::kGround: ground(byte, now); return;
    case State::kAfterCr:
      // Set before ground() runs, which may choose a new state: the second CR of CR CR is a second
      // Enter and sets kAfterCr again.
      state_ = State::kGround;
      // The LF or NUL of CR LF and CR NUL belongs to the Enter before it.
      if (byte == '\n' || byte == 0x00) return;
      ground(byte, now);
      return;
    case State::kEscape: escape(byte, now); return;
    case State::kCsi: csi(byte, now); return;
    case State::kSs3: ss3(byte, now); return;
    case State::kUtf8Tail:
      if (byte >= 0x80 && byte <= 0xBF) {
        if (--utf8_bytes_left_ == 0) emit(Key::scan(kUnknownKey));
        return;
      }
      // A character broken off still counts as one key, and the byte that broke it is read afresh,
      // not lost.
      emit_and_reread(Key::scan(kUnknownKey), byte, now);
      return;
  }
}

void DoorKeyDecoder::ground(std::uint8_t byte, Clock::time_point now) {
  if (byte == kBreakByte) {
    decoded_.push_back(Input{Input::Kind::kBreak, Key{}});
    return;
  }
  switch (byte) {
    case '\r':
      emit(Key::character(key_code::kEnter));
      // Has to follow emit(), which puts the state back to kGround.
      state_ = State::kAfterCr;
      return;
    case '\n': emit(Key::character(key_code::kEnter)); return;
    case 0x08:
    case 0x7F: emit(Key::character(key_code::kBackspace)); return;
    case 0x00: return;  // padding, not a key
    case 0x1B:
      state_ = State::kEscape;
      // The pause counts from the ESC alone; later bytes do not extend it. With '[' 200 ms after
      // ESC, the sequence is due 50 ms later.
      escape_at_ = now;
      return;
    default: break;
  }
  if (byte < 0x80) {
    emit(Key::character(byte));
  } else if (utf8_ && byte >= 0xC0 && byte <= 0xF7) {
    // Bytes still to come: 0xC3 gives 1, 0xE2 gives 2, 0xF0 gives 3. So E2 82 AC becomes one key,
    // at its third byte.
    utf8_bytes_left_ = byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
    state_ = State::kUtf8Tail;
  } else {
    emit(Key::scan(kUnknownKey));  // outside what the PC keyboard types
  }
}

void DoorKeyDecoder::escape(std::uint8_t byte, Clock::time_point now) {
  if (byte == '[') {
    state_ = State::kCsi;
    // The last sequence's parameters are still here, since emit() leaves them.
    parameters_.clear();
  } else if (byte == 'O') {
    state_ = State::kSs3;
  } else {
    // No key sequence begins so: a fast typist's Esc and next key.
    emit_and_reread(Key::character(key_code::kEscape), byte, now);
  }
}

void DoorKeyDecoder::csi(std::uint8_t byte, Clock::time_point now) {
  if (is_final(byte)) {
    if (byte == '~') {
      emit(numbered_key(parameters_));
    } else if (byte == 'R' && parameters_.find(';') != std::string::npos) {
      emit_report();
    } else {
      emit(parameters_.empty() ? lettered_key(byte) : Key::scan(kUnknownKey));
    }
  } else if (is_parameter(byte) && parameters_.size() < kLongestParameters) {
    parameters_.push_back(static_cast<char>(byte));
  } else {
    // A control byte or a 33rd parameter byte ends the sequence: 0x03 after ESC[1 gives the
    // unknown key and then the break.
    emit_and_reread(Key::scan(kUnknownKey), byte, now);
  }
}

void DoorKeyDecoder::ss3(std::uint8_t byte, Clock::time_point now) {
  if (is_final(byte)) {
    emit(lettered_key(byte));
  } else {
    emit_and_reread(Key::scan(kUnknownKey), byte, now);
  }
}

void DoorKeyDecoder::tick(Clock::time_point now) {
  const std::optional<Clock::time_point> due = deadline();
  if (!due || now < *due) return;
  switch (state_) {
    case State::kEscape: emit(Key::character(key_code::kEscape)); break;
    case State::kCsi:
      // With parameters, as in ESC[1, the unfinished sequence is dropped as one unknown key; a
      // bare ESC[ counts as Esc and a typed '['.
      if (!parameters_.empty()) {
        emit(Key::scan(kUnknownKey));
        break;
      }
      emit_and_reread(Key::character(key_code::kEscape), '[', now);
      break;
    case State::kSs3: emit_and_reread(Key::character(key_code::kEscape), 'O', now); break;
    default: break;
  }
}

std::optional<DoorKeyDecoder::Clock::time_point> DoorKeyDecoder::deadline() const {
  if (state_ == State::kEscape || state_ == State::kCsi || state_ == State::kSs3) {
    return escape_at_ + kLoneEscapePause;
  }
  return std::nullopt;
}

// Call only when has_input() is true: front() of an empty deque is undefined.
DoorKeyDecoder::Input DoorKeyDecoder::take() {
  const Input input = decoded_.front();
  decoded_.pop_front();
  return input;
}

void DoorKeyDecoder::emit(Key key) {
  decoded_.push_back(Input{Input::Kind::kKey, key});
  state_ = State::kGround;
}

void DoorKeyDecoder::emit_report() {
  decoded_.push_back(Input{Input::Kind::kReport, Key{}});
  state_ = State::kGround;
}

void DoorKeyDecoder::emit_and_reread(Key key, std::uint8_t byte, Clock::time_point now) {
  // First, so that the earlier key is queued ahead of the byte's own and ground() has the last
  // word on the state, as when the byte is another ESC.
  emit(key);
  ground(byte, now);
}

}  // namespace dg
