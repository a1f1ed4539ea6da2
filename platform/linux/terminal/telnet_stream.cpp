/*
 * Separates a caller's data from telnet commands and builds the telnet bytes for the other
 * direction. take() runs a state machine on state_ and verb_; once a verb has its option byte,
 * answer() may queue a reply in replies_, which stays there until take_replies() collects it. The
 * opening and the escaping are free functions that share no state with the receiver.
 */
#include "platform/linux/terminal/telnet_stream.h"

#include <utility>

namespace dg {

namespace {

constexpr std::uint8_t kIac = 255;
constexpr std::uint8_t kDont = 254;
constexpr std::uint8_t kDo = 253;
constexpr std::uint8_t kWont = 252;
constexpr std::uint8_t kWill = 251;
constexpr std::uint8_t kSubnegotiationBegin = 250;
constexpr std::uint8_t kSubnegotiationEnd = 240;
constexpr std::uint8_t kEcho = 1;
constexpr std::uint8_t kSuppressGoAhead = 3;

bool is_offered(std::uint8_t option) { return option == kEcho || option == kSuppressGoAhead; }

std::string command(std::uint8_t verb, std::uint8_t option) {
  return {static_cast<char>(kIac), static_cast<char>(verb), static_cast<char>(option)};
}

}  // namespace

std::optional<std::uint8_t> TelnetReceiver::take(std::uint8_t byte) {
  switch (state_) {
    case State::kData:
      if (byte != kIac) return byte;
      state_ = State::kCommand;
      return std::nullopt;
    case State::kCommand:
      if (byte == kIac) {
        state_ = State::kData;
        return byte;
      }
      // WILL, WONT, DO and DONT are 251 to 254 without a gap, so one range test finds the verbs
      // that an option byte follows.
      if (byte >= kWill && byte <= kDont) {
        verb_ = byte;
        state_ = State::kOption;
      } else {
        state_ = byte == kSubnegotiationBegin ? State::kSubnegotiation : State::kData;
      }
      return std::nullopt;
    case State::kOption:
      answer(verb_, byte);
      state_ = State::kData;
      return std::nullopt;
    case State::kSubnegotiation:
      if (byte == kIac) state_ = State::kSubnegotiationCommand;
      return std::nullopt;
    case State::kSubnegotiationCommand:
      // IAC IAC inside is data of the subnegotiation, IAC SE its end.
      state_ = byte == kSubnegotiationEnd ? State::kData : State::kSubnegotiation;
      return std::nullopt;
  }
  return std::nullopt;
}

void TelnetReceiver::answer(std::uint8_t verb, std::uint8_t option) {
  // take() stores only 251 to 254 in verb_, so the row stays within 0 to 3: DO (253) is row 2.
  bool& answered = answered_[static_cast<std::size_t>(verb - kWill)][option];
  if (answered) return;
  answered = true;
  switch (verb) {
    case kDo:
      // DO ECHO and DO SUPPRESS-GO-AHEAD agree to the opening's offers.
      if (!is_offered(option)) replies_ += command(kWont, option);
      break;
    // WILL ECHO gets DONT as well: of the caller's own offers only SUPPRESS-GO-AHEAD is accepted.
    case kWill: replies_ += command(option == kSuppressGoAhead ? kDo : kDont, option); break;
    default: break;  // WONT and DONT need no answer
  }
}

std::string TelnetReceiver::take_replies() { return std::exchange(replies_, {}); }

std::string telnet_opening() { return command(kWill, kEcho) + command(kWill, kSuppressGoAhead); }

std::string telnet_escaped(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char byte : bytes) {
    out += byte;
    // Without the cast, 0xFF in a signed char would compare as -1 and never equal 255.
    if (static_cast<std::uint8_t>(byte) == kIac) out += byte;
  }
  return out;
}

}  // namespace dg
