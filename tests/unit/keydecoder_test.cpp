#include "terminal/keydecoder.h"

#include <gtest/gtest.h>

#include <vector>

#include "services/keys.h"

namespace quendral {
namespace {

using Charset = KeyDecoder::Charset;

std::vector<int> Drain(KeyDecoder& decoder) {
  std::vector<int> keys;
  while (std::optional<int> key = decoder.Next()) keys.push_back(*key);
  return keys;
}

// All bytes at once, then time enough for a lone Esc to count.
std::vector<int> Decode(std::string_view bytes, KeyDecoder::Options options = {}) {
  KeyDecoder decoder(options);
  decoder.Feed(bytes, 0);
  decoder.Tick(1);
  return Drain(decoder);
}

// Bytes that come in pieces, each at its own time, as a slow link gives
// them; the clock is moved to each piece before it is fed, and at the end
// to `settle`, late enough for a lone Esc to count.
struct Piece {
  const char* bytes;
  double at;
};
struct Split {
  std::vector<Piece> pieces;
  std::vector<int> keys;
};
std::vector<int> DecodePieces(KeyDecoder& decoder, const std::vector<Piece>& pieces,
                              double settle) {
  std::vector<int> keys;
  auto take = [&] {
    for (int key : Drain(decoder)) keys.push_back(key);
  };
  for (const Piece& piece : pieces) {
    decoder.Tick(piece.at);
    take();
    decoder.Feed(piece.bytes, piece.at);
    take();
  }
  decoder.Tick(settle);
  take();
  return keys;
}

struct Case {
  const char* bytes;
  std::vector<int> keys;
};

void ExpectTable(const std::vector<Case>& cases, KeyDecoder::Options options = {}) {
  for (const Case& c : cases) {
    std::string shown;
    for (const char* p = c.bytes; *p; ++p) {
      const auto b = static_cast<unsigned char>(*p);
      shown += b == 0x1B           ? std::string("ESC")
               : b < 32 || b > 126 ? "\\x" + std::to_string(b)
                                   : std::string(1, *p);
    }
    EXPECT_EQ(Decode(c.bytes, options), c.keys) << "bytes " << shown;
  }
}

TEST(KeyDecoder, CursorAndEditingKeys) {
  using namespace keys;
  ExpectTable({
      // xterm normal and application cursor mode
      {"\x1b[A", {kUp}},
      {"\x1b[B", {kDown}},
      {"\x1b[C", {kRight}},
      {"\x1b[D", {kLeft}},
      {"\x1bOA", {kUp}},
      {"\x1bOB", {kDown}},
      {"\x1bOC", {kRight}},
      {"\x1bOD", {kLeft}},
      {"\x1b[H", {kHome}},
      {"\x1b[F", {kEnd}},
      {"\x1bOH", {kHome}},
      {"\x1bOF", {kEnd}},
      // VT220 and the Linux console
      {"\x1b[1~", {kHome}},
      {"\x1b[4~", {kEnd}},
      {"\x1b[2~", {kIns}},
      {"\x1b[3~", {kDel}},
      {"\x1b[5~", {kPgUp}},
      {"\x1b[6~", {kPgDn}},
      // rxvt
      {"\x1b[7~", {kHome}},
      {"\x1b[8~", {kEnd}},
      {"\x1b[2$", {kIns}},
      {"\x1b[3^", {kDel}},
      {"\x1b[a", {kUp}},
      {"\x1bOd", {kLeft}},
      // with modifiers held
      {"\x1b[1;5A", {kUp}},
      {"\x1b[1;2D", {kLeft}},
      {"\x1b[3;5~", {kDel}},
      {"\x1b[1;3H", {kHome}},
      {"\x1b[Z", {kBackTab}},
  });
}

TEST(KeyDecoder, FunctionKeys) {
  using keys::FunctionKey;
  ExpectTable({
      {"\x1bOP", {FunctionKey(1)}},     {"\x1bOQ", {FunctionKey(2)}},
      {"\x1bOR", {FunctionKey(3)}},     {"\x1bOS", {FunctionKey(4)}},
      {"\x1b[11~", {FunctionKey(1)}},   {"\x1b[12~", {FunctionKey(2)}},
      {"\x1b[13~", {FunctionKey(3)}},   {"\x1b[14~", {FunctionKey(4)}},
      {"\x1b[[A", {FunctionKey(1)}},    {"\x1b[[B", {FunctionKey(2)}},
      {"\x1b[[E", {FunctionKey(5)}},    {"\x1b[15~", {FunctionKey(5)}},
      {"\x1b[17~", {FunctionKey(6)}},   {"\x1b[18~", {FunctionKey(7)}},
      {"\x1b[19~", {FunctionKey(8)}},   {"\x1b[20~", {FunctionKey(9)}},
      {"\x1b[21~", {FunctionKey(10)}},  {"\x1b[1;2P", {FunctionKey(1)}},
      {"\x1b[15;5~", {FunctionKey(5)}},
  });
  EXPECT_EQ(keys::FunctionKey(1), 28);
  EXPECT_EQ(keys::FunctionKey(10), -9);
}

TEST(KeyDecoder, ControlKeysAndText) {
  using namespace keys;
  ExpectTable({
      {"\x7f", {kBackspace}},
      {"\x08", {kBackspace}},
      {"\r", {kEnter}},
      {"\t", {kTab}},
      {"\x03", {kCtrlC}},
      {"\x17", {kCtrlW}},
      {"\n", {kCtrlJ}},
      {"aZ 9~", {'a', 'Z', ' ', '9', '~'}},
      {"\x1bOM", {kEnter}},
      {"\x1bOp\x1bOy", {'0', '9'}},  // keypad in application mode
  });
  EXPECT_EQ(Decode(std::string_view("\0a", 2)), std::vector<int>{'a'}) << "NUL is no key";
}

TEST(KeyDecoder, EscapeAloneAndBrokenSequences) {
  using namespace keys;
  ExpectTable({
      {"\x1b", {kEsc}},
      {"\x1b\x1b", {kEsc, kEsc}},
      {"\x1b\x1b[A", {kEsc, kUp}},
      {"\x1bx", {kEsc, 'x'}},      // Alt-x
      {"\x1b\r", {kEsc, kEnter}},  // Esc then Enter, typed fast
      {"\x1b[", {kEsc, '['}},      // cut short by the pause
      {"\x1b[1;", {kEsc, '[', '1', ';'}},
      {"\x1b[1\r", {kEsc, '[', '1', kEnter}},  // broken by a byte that cannot belong
      {"\x1b[99~", {}},                        // complete but names no key
      {"\x1b[?1;2c", {}},                      // a terminal's report
      {"\x1b[I\x1b[O", {}},                    // focus in and out
      {"\x1b[[Z", {}},
  });
}

TEST(KeyDecoder, Utf8MappedToCodePage) {
  ExpectTable({
      {"\xc3\x84", {142}},           // Ä
      {"\xc3\xa9", {130}},           // é
      {"\xe2\x96\x91", {176}},       // light shade
      {"\xe2\x96\x88", {219}},       // full block
      {"\xe2\x95\x94", {201}},       // double top-left corner
      {"\xc2\xa0", {255}},           // no-break space
      {"\xce\xb1", {224}},           // alpha
      {"\xe2\x82\xac", {}},          // euro sign: not in the code page
      {"\xf0\x9f\x98\x80x", {'x'}},  // emoji dropped
      {"\x80x", {'x'}},              // stray continuation byte
      {"\xc3x", {'x'}},              // character broken off
      {"\xc0\xaf", {}},              // overlong form
      {"\xc3", {}},                  // cut short by the pause
  });
}

TEST(KeyDecoder, OneByteCharsets) {
  EXPECT_EQ(Decode("\xc4\xe9", {Charset::kLatin1}), (std::vector<int>{142, 130}));
  EXPECT_EQ(Decode("\x80", {Charset::kLatin1}), std::vector<int>{}) << "C1 control";
  EXPECT_EQ(Decode("\xb0\xff\x80", {Charset::kCodePage}), (std::vector<int>{176, 255, 128}));
}

TEST(KeyDecoder, ScriptNewlines) {
  const KeyDecoder::Options script{Charset::kCodePage, true};
  using keys::kEnter;
  ExpectTable({{"\n", {kEnter}},
               {"\r", {kEnter}},
               {"\r\n", {kEnter}},
               {"a\r\nb", {'a', kEnter, 'b'}},
               {"\n\n", {kEnter, kEnter}},
               {"\r\r\n", {kEnter, kEnter}},
               {"\n\r", {kEnter, kEnter}},
               {"\x1b[B\r\n", {keys::kDown, kEnter}}},
              script);
  // A CR LF split between two reads is still one Enter.
  KeyDecoder decoder(script);
  decoder.Feed("\r", 0);
  decoder.Feed("\n", 0.5);
  EXPECT_EQ(Drain(decoder), std::vector<int>{kEnter});
}

TEST(KeyDecoder, LoneEscWaitsForThePause) {
  KeyDecoder decoder;
  decoder.Feed("\x1b", 10.0);
  EXPECT_EQ(decoder.Next(), std::nullopt);
  ASSERT_TRUE(decoder.Deadline().has_value());
  EXPECT_DOUBLE_EQ(*decoder.Deadline(), 10.05);
  decoder.Tick(10.04);
  EXPECT_EQ(decoder.Next(), std::nullopt);
  decoder.Tick(10.05);
  EXPECT_EQ(decoder.Next(), keys::kEsc);
  EXPECT_EQ(decoder.Deadline(), std::nullopt);
}

TEST(KeyDecoder, SequenceFedInPieces) {
  const Split splits[] = {
      {{{"\x1b", 0}, {"[", 0.03}, {"A", 0.06}}, {keys::kUp}},  // each gap shorter than the pause
      {{{"\x1b[1", 0}, {"5~", 0.04}}, {keys::FunctionKey(5)}},
      {{{"\x1b[1;", 0}, {"5", 0.01}, {"A", 0.02}}, {keys::kUp}},
      {{{"\xe2", 0}, {"\x96", 0.01}, {"\x91", 0.02}}, {176}},
      {{{"\x1b", 0}, {"[A", 0.2}}, {keys::kEsc, '[', 'A'}},  // the pause came first
      {{{"\x1b", 0}, {"\x1b", 0.01}}, {keys::kEsc, keys::kEsc}},
  };
  for (const Split& split : splits) {
    KeyDecoder decoder;
    EXPECT_EQ(DecodePieces(decoder, split.pieces, 1), split.keys)
        << "first piece at " << split.pieces[0].at << " of " << split.pieces.size();
  }
}

// Over a slow link the bytes of one key come 100 to 300 ms apart: the
// delay counts from the last byte, so the program's default of 400 ms
// keeps them together and a lone Esc still ends after that pause.
TEST(KeyDecoder, SlowLinkWithALongerDelay) {
  KeyDecoder::Options slow;
  slow.esc_delay = 0.4;
  const Split splits[] = {
      {{{"\x1b", 0}, {"[", 0.3}, {"A", 0.6}}, {keys::kUp}},
      {{{"\x1b", 0}, {"[", 0.1}, {"1", 0.4}, {"5", 0.6}, {"~", 0.9}}, {keys::FunctionKey(5)}},
      {{{"\x1b", 0}, {"O", 0.25}, {"P", 0.5}}, {keys::FunctionKey(1)}},
      {{{"\x1b", 0}, {"[", 0.3}, {"A", 0.75}}, {keys::kEsc, '[', 'A'}},  // a pause of 450 ms
  };
  for (const Split& split : splits) {
    KeyDecoder decoder(slow);
    EXPECT_EQ(DecodePieces(decoder, split.pieces, 10), split.keys)
        << "last piece at " << split.pieces.back().at;
  }
  KeyDecoder decoder(slow);
  decoder.Feed("\x1b", 5);
  decoder.Tick(5.39);
  EXPECT_EQ(decoder.Next(), std::nullopt);
  decoder.Tick(5.4);
  EXPECT_EQ(decoder.Next(), keys::kEsc);
}

TEST(KeyDecoder, FinishSettlesWithoutWaiting) {
  KeyDecoder decoder;
  decoder.Feed("a\x1b[1", 0);
  EXPECT_EQ(Drain(decoder), std::vector<int>{'a'});
  decoder.Finish();
  EXPECT_EQ(Drain(decoder), (std::vector<int>{keys::kEsc, '[', '1'}));
}

TEST(KeyDecoder, ClearForgetsKeysAndPartialSequences) {
  KeyDecoder decoder;
  decoder.Feed("ab\x1b[", 0);
  decoder.Clear();
  EXPECT_EQ(decoder.Next(), std::nullopt);
  EXPECT_EQ(decoder.Deadline(), std::nullopt);
  decoder.Feed("A", 0.01);
  EXPECT_EQ(Drain(decoder), std::vector<int>{'A'});
}

}  // namespace
}  // namespace quendral
