/*
 * Checks that DoorKeyDecoder turns the bytes of a caller's line into PC keys, a break or a cursor
 * report, and leaves telnet commands out. Bytes go in through feed, take hands out finished inputs
 * in order, and tick decides whether an Esc still pending stands alone. Time is passed in as a
 * value, so no test here sleeps. The tables run through decode twice, at once and one byte every
 * 40 ms, to show that the split into reads does not matter.
 */
#include "platform/linux/terminal/door_key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dg {
namespace {

using namespace std::string_literals;
using Clock = DoorKeyDecoder::Clock;
using Input = DoorKeyDecoder::Input;

Input key(Key k) { return Input{Input::Kind::kKey, k}; }
Input ch(char c) { return key(Key::character(static_cast<std::uint8_t>(c))); }
// In these tables scan(0) stands for a key the PC keyboard has no code for.
Input scan(std::uint8_t s) { return key(Key::scan(s)); }
const Input kEnter = ch('\r');
const Input kBackspace = ch('\b');
const Input kEsc = ch('\x1b');
const Input kBreak{Input::Kind::kBreak, Key{}};
const Input kReport{Input::Kind::kReport, Key{}};

// Feeds bytes all at once or one byte per read some milliseconds apart,
// then lets the pause pass; returns what came out.
std::vector<Input> decode(const std::string& bytes, int ms_between = 0, bool utf8 = false) {
  DoorKeyDecoder decoder(utf8);
  Clock::time_point now{};
  std::vector<Input> out;
  for (char byte : bytes) {
    decoder.feed(static_cast<std::uint8_t>(byte), now);
    decoder.tick(now);
    // At 40 ms apart, the three bytes of ESC [ A arrive at 0, 40 and 80 ms, well within a pause
    // that is still running at 200 ms in a later test.
    now += std::chrono::milliseconds(ms_between);
  }
  // One second is well beyond the pause, so a sequence left unfinished at the end is settled
  // before the inputs are taken: ESC [ alone comes out as Esc and [.
  decoder.tick(now + std::chrono::seconds(1));
  while (decoder.has_input()) out.push_back(decoder.take());
  return out;
}

TEST(DoorKeyDecoder, BbsTerminalBytesAreTheConsolesKeys) {
  struct Case {
    std::string bytes;
    std::vector<Input> keys;
    const char* why;
  };
  // Some literals are split because a hex escape takes as many hex digits as follow: "\x1b1" would
  // be one escape, not ESC and 1. Those with a NUL give their length, or the string would end
  // before it.
  const std::vector<Case> cases = {
      {"ab1.", {ch('a'), ch('b'), ch('1'), ch('.')}, "printable bytes as themselves"},
      {"\r", {kEnter}, "CR alone"},
      {"\r\n", {kEnter}, "CR LF is one Enter"},
      {std::string("\r\0", 2), {kEnter}, "CR NUL (telnet) is one Enter"},
      {"\r\r", {kEnter, kEnter}, "two CRs are two Enters"},
      {"\n", {kEnter}, "LF alone"},
      {"\r\na\r\n", {kEnter, ch('a'), kEnter}, "typing between CR LF pairs"},
      {"\x08\x7f", {kBackspace, kBackspace}, "both Backspaces"},
      {"\t", {ch('\t')}, "Tab"},
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {scan(72), scan(80), scan(77), scan(75)}, "arrows"},
      {"\x1b[H\x1b[F\x1b[K", {scan(71), scan(79), scan(79)}, "Home, End and End as ESC[K"},
      {"\x1bOA\x1bOD\x1bOP\x1bOS", {scan(72), scan(75), scan(59), scan(62)}, "ESC O x"},
      {"\x1b[1~\x1b[3~\x1b[6~\x1b[15~\x1b[24~", {scan(71), scan(83), scan(81), scan(63), scan(134)}, "ESC[n~"},
      {"\x1b[99~\x1b[1;5C", {scan(0), scan(0)}, "sequences of no PC key: one dropped key each"},
      {"\x1b", {kEsc}, "Esc alone once the pause has passed"},
      {"\x1b\x1b", {kEsc, kEsc}, "two Escs"},
      {"\x1bx", {kEsc, ch('x')}, "Esc and a letter typed fast are both kept"},
      {"\x1b"
       "1",
       {kEsc, ch('1')},
       "Esc and a digit typed fast are both kept"},
      {"\x1b[", {kEsc, ch('[')}, "ESC [ and nothing more"},
      {"\x1bO", {kEsc, ch('O')}, "ESC O and nothing more"},
      {"\x1b[24;80R", {kReport}, "the answer to ESC[6n is no key"},
      {"\x1b[1R", {scan(0)}, "ESC[1R is no report"},
      {"\x1b\r", {kEsc, kEnter}, "Esc then Enter"},
      {"a\x03"
       "b",
       {ch('a'), kBreak, ch('b')},
       "0x03 is the break, in its place"},
      {std::string("\0", 1), {}, "a lone NUL is padding"},
      {"\x82", {scan(0)}, "a code page 437 letter is no key of the PC keyboard's"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode(c.bytes), c.keys) << c.why;
    // A BBS relaying a slow line: one byte per read, well inside the pause.
    EXPECT_EQ(decode(c.bytes, 40), c.keys) << c.why << " (one byte per read)";
  }
}

TEST(DoorKeyDecoder, TelnetCommandsAreNeverKeys) {
  struct Case {
    std::string bytes;
    std::vector<Input> keys;
    const char* why;
  };
  // The s suffix keeps the 0x00 bytes, which a plain literal would end at. In the IAC IAC case
  // 0xFF 0xFF is a data byte, so the 0x0D after it is still inside and is no Enter; 0xFF 0xF0 is
  // what ends it.
  const std::vector<Case> cases = {
      {"\xff\xfb\x03"
       "a",
       {ch('a')},
       "IAC WILL SUPPRESS-GO-AHEAD: its 0x03 is no break"},
      {"\xff\xfd\x01\xff\xfe\x1f\xff\xfc\x18"
       "b",
       {ch('b')},
       "DO ECHO, DONT NAWS, WONT TTYPE"},
      {"\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0"
       "c"s,
       {ch('c')},
       "a subnegotiation whole, its 0x00 bytes and all"},
      {"\xff\xfa\x18\xff\xff\x0d\xff\xf0"
       "d",
       {ch('d')},
       "IAC IAC inside a subnegotiation ends nothing"},
      {"\xff\xf1\xff\xf9"
       "e",
       {ch('e')},
       "NOP and GA"},
      {"\xff\xff", {scan(0)}, "IAC IAC is a 0xFF byte (no PC key)"},
      {"\x1b[\xff\xfb\x03"
       "A",
       {scan(72)},
       "a command inside a key's sequence leaves the key whole"},
      {"\r\xff\xf1\x00"s, {kEnter}, "CR, a command, NUL: one Enter"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode(c.bytes), c.keys) << c.why;
    EXPECT_EQ(decode(c.bytes, 40), c.keys) << c.why << " (one byte per read)";
  }
}

TEST(DoorKeyDecoder, EscFollowedByAByteNoSequenceBeginsWithIsDecidedAtOnce) {
  DoorKeyDecoder decoder(false);
  const Clock::time_point start{};
  decoder.feed(0x1B, start);
  decoder.feed('q', start);
  // No tick has been called: q itself settles the Esc, since no sequence begins with ESC q.
  ASSERT_TRUE(decoder.has_input()) << "no pause needed";
  EXPECT_EQ(decoder.take(), kEsc);
  EXPECT_EQ(decoder.take(), ch('q'));
  EXPECT_FALSE(decoder.deadline());
}

TEST(DoorKeyDecoder, EscFollowedAfterThePauseIsEscAndThenTheKeys) {
  DoorKeyDecoder decoder(false);
  const Clock::time_point start{};
  decoder.feed(0x1B, start);
  decoder.tick(start + std::chrono::milliseconds(200));
  EXPECT_FALSE(decoder.has_input()) << "still within the pause";
  ASSERT_TRUE(decoder.deadline());
  // With the ticks around it, this puts the pause above 200 ms and at most 260 ms.
  EXPECT_EQ(*decoder.deadline(), start + DoorKeyDecoder::kLoneEscapePause);
  decoder.tick(start + std::chrono::milliseconds(260));
  ASSERT_TRUE(decoder.has_input());
  EXPECT_EQ(decoder.take(), kEsc);
  // The Esc has been handed out by now, so these are plain keys and not the rest of an Up arrow.
  decoder.feed('[', start + std::chrono::milliseconds(300));
  decoder.feed('A', start + std::chrono::milliseconds(300));
  EXPECT_EQ(decoder.take(), ch('['));
  EXPECT_EQ(decoder.take(), ch('A'));
  EXPECT_FALSE(decoder.deadline());
}

TEST(DoorKeyDecoder, Utf8CharactersAreOneDroppedKeyEach) {
  // The bytes are a two-byte character, the letter a and a three-byte character: six bytes, three
  // keys.
  EXPECT_EQ(decode("\xc3\xa9"
                   "a\xe2\x94\x82",
                   0, true),
            (std::vector<Input>{scan(0), ch('a'), scan(0)}));
  EXPECT_EQ(decode("\xc3\xa9", 40, true), (std::vector<Input>{scan(0)}));
  // Without UTF-8 each byte is one.
  EXPECT_EQ(decode("\xc3\xa9"), (std::vector<Input>{scan(0), scan(0)}));
}

}  // namespace
}  // namespace dg
