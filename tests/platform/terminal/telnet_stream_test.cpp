/*
 * Feeds a Telnet byte stream to a receiver one byte at a time and checks the two things that come
 * out: the data bytes and the replies owed to the other side. The sending direction is checked as
 * well, with its escaping and its opening offer. That offer explains the silent cases, since a DO
 * for an option already offered is agreement and needs no answer.
 */
#include "platform/linux/terminal/telnet_stream.h"

#include <gtest/gtest.h>

#include <string>

namespace dg {
namespace {

// What the receiver passes on and what it owes, for bytes fed one by one.
struct Received {
  std::string data;
  std::string replies;
};

// Replies are collected once, after the last byte, so they hold what the whole input ran up.
Received receive(const std::string& bytes) {
  TelnetReceiver receiver;
  Received out;
  for (const char byte : bytes) {
    if (const std::optional<std::uint8_t> data = receiver.take(static_cast<std::uint8_t>(byte))) {
      out.data += static_cast<char>(*data);
    }
  }
  out.replies = receiver.take_replies();
  return out;
}

TEST(TelnetReceiver, AnswersEachRequestOnceKeepingOnlyEchoAndSuppressGoAhead) {
  struct Case {
    std::string bytes;
    std::string replies;
    const char* why;
  };
  const Case cases[] = {
      {"\xff\xfd\x01\xff\xfd\x03", "", "DO ECHO and DO SGA agree to what the door offers"},
      {"\xff\xfd\x18", "\xff\xfc\x18", "DO TTYPE is refused"},
      {"\xff\xfb\x1f", "\xff\xfe\x1f", "WILL NAWS is declined"},
      {"\xff\xfb\x03", "\xff\xfd\x03", "WILL SGA is welcome"},
      {"\xff\xfc\x01\xff\xfe\x03", "", "WONT and DONT need no answer"},
      {"\xff\xfd\x18\xff\xfd\x18\xff\xfd\x18", "\xff\xfc\x18", "a request repeated is answered once"},
  };
  // The trailing x must come out alone as data, which shows that each negotiation was consumed to
  // its end.
  for (const Case& c : cases) {
    const Received received = receive(c.bytes + "x");
    EXPECT_EQ(received.data, "x") << c.why;
    EXPECT_EQ(received.replies, c.replies) << c.why;
  }
}

TEST(TelnetReceiver, AFloodOfRequestsOwesAtMostOneAnswerPerOption) {
  std::string flood;
  for (int round = 0; round < 100; ++round) {
    for (int option = 0; option < 256; ++option) flood += std::string("\xff\xfd") + static_cast<char>(option);
  }
  // Of 256 options, ECHO and SGA need no reply; the other 254 get one three-byte refusal each,
  // however many rounds follow.
  EXPECT_EQ(receive(flood).replies.size(), 3U * 254);
}

TEST(TelnetEscaped, DoublesEveryIacAndNothingElse) {
  // The literals are split because a b straight after \xff would be read as another hex digit.
  EXPECT_EQ(telnet_escaped("a\xff"
                           "b\xff\xff"),
            "a\xff\xff"
            "b\xff\xff\xff\xff");
  EXPECT_EQ(telnet_escaped("\x1b[0;37;40m\xb3"), "\x1b[0;37;40m\xb3");
  EXPECT_EQ(telnet_opening(), "\xff\xfb\x01\xff\xfb\x03");
}

}  // namespace
}  // namespace dg
