#pragma once
// Telnet's commands on a caller's line (IAC, 0xFF, and what follows it):
// taken off what the caller sends, so that no part of a negotiation is read
// as a key, and added to what the door sends when it speaks telnet itself.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dg {

class TelnetReceiver {
 public:
  // The data byte that byte is, or nothing when it is part of a command:
  // IAC IAC is one 0xFF; IAC WILL/WONT/DO/DONT and an option, IAC SB ...
  // IAC SE and any other IAC with its one byte are dropped whole, however
  // the bytes are split across calls.
  std::optional<std::uint8_t> take(std::uint8_t byte);

  // The answers owed for the requests seen so far, once each: the door
  // keeps ECHO and SUPPRESS-GO-AHEAD (which it offers) and refuses every
  // other option. Only a door that speaks telnet itself sends them.
  std::string take_replies();

 private:
  enum class State { kData, kCommand, kOption, kSubnegotiation, kSubnegotiationCommand };
  void answer(std::uint8_t verb, std::uint8_t option);

  State state_ = State::kData;
  std::uint8_t verb_ = 0;
  std::string replies_;
  // Which requests were answered, by verb (WILL, WONT, DO, DONT) and
  // option: each once, so that no flood of them makes the answers grow.
  std::array<std::array<bool, 256>, 4> answered_{};
};

// What a door that speaks telnet sends first: it will echo and suppress
// go-ahead, so that the caller's client sends each key as typed and shows
// only what the door draws.
std::string telnet_opening();

// bytes as telnet data: each 0xFF doubled.
std::string telnet_escaped(std::string_view bytes);

}  // namespace dg
