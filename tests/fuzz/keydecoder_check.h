// One fuzz input played to the key decoder, with time passing between the
// bytes, and the keys it yields checked. Shared by the fuzz target and the
// regression tests that replay the inputs it once failed on.
//
// Input layout: one options byte, then steps. The options byte picks the
// character set (its value mod 3), LF as Enter (bit 2) and a longer Esc
// delay (bit 3). Each step is a control byte and up to 15 bytes:
//   bits 0-3  how many bytes follow (0: no bytes, time passes only)
//   bits 4-6  how far the clock moves first (kSteps, in Esc delays)
//   bit 7     with no bytes: settle everything (Finish), or on every
//             other such step forget everything (Clear)
//
// The same steps go to two decoders: one fed each step's bytes at once,
// one fed them one at a time at the same moment. Both must give the same
// keys.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/keys.h"
#include "terminal/keydecoder.h"

namespace quendral::fuzzing {

namespace keycheck {

// Clock moves in Esc delays; the value 1.0 means "exactly to the deadline".
inline constexpr double kSteps[8] = {0, 0.25, 0.999, 1.0, 1.001, 2, 40, 0.5};
// Keys that what the decoder holds back can give when settled: an escape
// sequence longer than 32 bytes is given up at once.
inline constexpr size_t kMostHeldBack = 32;

inline bool ValidKey(int key) {
  return (key >= 1 && key <= 255) || (key >= -9 && key <= -1) || key == keys::kBackTab;
}

inline void DrainInto(KeyDecoder& decoder, std::vector<int>& keys) {
  while (std::optional<int> key = decoder.Next()) keys.push_back(*key);
}

inline std::string Shown(const std::vector<int>& keys) {
  std::string text;
  for (int key : keys) text += (text.empty() ? "" : " ") + std::to_string(key);
  return "[" + text + "]";
}

class Player {
 public:
  explicit Player(uint8_t options_byte)
      : options_(OptionsFrom(options_byte)), whole_(options_), single_(options_) {}

  // One step; "" when every check holds, else what failed.
  std::string Step(uint8_t control, std::string_view bytes) {
    const std::optional<double> deadline = whole_.Deadline();
    const double step = kSteps[(control >> 4) & 7];
    now_ = step == 1.0 && deadline ? *deadline : now_ + step * options_.esc_delay;
    const bool settles = deadline && now_ >= *deadline;
    const bool settle_all = bytes.empty() && (control & 0x80);
    const bool clearing = settle_all && clear_next_;

    std::vector<int> keys, single_keys;
    std::string failure;
    if (!bytes.empty()) {
      whole_.Feed(bytes, now_);
      failure = FeedOneByOne(bytes, single_keys);
    } else if (clearing) {
      whole_.Clear();
      single_.Clear();
    } else if (settle_all) {
      whole_.Finish();
      single_.Finish();
    } else {
      whole_.Tick(now_);
      single_.Tick(now_);
    }
    if (settle_all) clear_next_ = !clear_next_;
    DrainInto(whole_, keys);
    DrainInto(single_, single_keys);
    if (failure.empty()) failure = CheckKeys(keys, single_keys);
    if (failure.empty() && bytes.empty())
      failure = CheckTimeOnly(deadline, settles, settle_all, clearing, keys);
    if (failure.empty() && lone_esc_ && !clearing && (settles || settle_all))
      failure = CheckLoneEsc(keys, bytes.empty());
    if (failure.empty() && !bytes.empty()) failure = CheckWaitAfterFeed(bytes);
    lone_esc_ = bytes.empty() ? lone_esc_ && !settles && !settle_all : bytes.back() == '\x1b';
    return failure;
  }

  // Whatever still waits comes out at the end.
  std::string End() {
    whole_.Finish();
    single_.Finish();
    std::vector<int> keys, single_keys;
    DrainInto(whole_, keys);
    DrainInto(single_, single_keys);
    if (whole_.Deadline()) return "still waiting after Finish";
    if (lone_esc_) {
      const std::string failure = CheckLoneEsc(keys, true);
      if (!failure.empty()) return failure;
    }
    return CheckKeys(keys, single_keys);
  }

 private:
  static KeyDecoder::Options OptionsFrom(uint8_t byte) {
    KeyDecoder::Options options;
    options.charset = static_cast<KeyDecoder::Charset>(byte % 3);
    options.newline_is_enter = (byte & 4) != 0;
    options.esc_delay = (byte & 8) ? 0.5 : 0.05;
    return options;
  }

  // After every byte, what the decoder holds back stays bounded: a copy
  // settled at once gives no more than a sequence can hold.
  std::string FeedOneByOne(std::string_view bytes, std::vector<int>& keys) {
    for (char byte : bytes) {
      single_.Feed(std::string_view(&byte, 1), now_);
      DrainInto(single_, keys);
      KeyDecoder probe = single_;
      probe.Finish();
      std::vector<int> held_back;
      DrainInto(probe, held_back);
      if (held_back.size() > kMostHeldBack)
        return "holds back " + std::to_string(held_back.size()) + " keys";
    }
    return "";
  }

  static std::string CheckKeys(const std::vector<int>& keys, const std::vector<int>& single_keys) {
    if (keys != single_keys)
      return "bytes fed at once give " + Shown(keys) + ", one at a time " + Shown(single_keys);
    for (int key : keys)
      if (!ValidKey(key)) return "invalid key code " + std::to_string(key);
    return "";
  }

  // Only time passed, or everything was settled or forgotten.
  std::string CheckTimeOnly(const std::optional<double>& deadline, bool settles, bool settle_all,
                            bool clearing, const std::vector<int>& keys) const {
    if ((settles || settle_all) && whole_.Deadline())
      return "still waiting after the delay ran out";
    if (clearing && !keys.empty()) return "keys " + Shown(keys) + " after Clear";
    if (!settles && !settle_all && !keys.empty())
      return "keys " + Shown(keys) + " before the Esc delay ran out";
    if (!settles && !settle_all && whole_.Deadline() != deadline)
      return "the deadline moved without a byte";
    return "";
  }

  // A lone Esc that waited and was settled comes out first; with no bytes
  // after it, alone.
  static std::string CheckLoneEsc(const std::vector<int>& keys, bool alone) {
    if (keys.empty() || keys.front() != keys::kEsc || (alone && keys.size() != 1))
      return "a lone Esc gave " + Shown(keys) + " after the delay";
    return "";
  }

  // Anything left waiting waits one delay from these bytes; an Esc at
  // their end always waits.
  std::string CheckWaitAfterFeed(std::string_view bytes) const {
    const std::optional<double> waiting = whole_.Deadline();
    if (bytes.back() == '\x1b' && !waiting) return "a lone Esc did not wait for the delay";
    if (waiting && *waiting != now_ + options_.esc_delay)
      return "waits until " + std::to_string(*waiting) + ", not one delay after the last byte";
    return "";
  }

  KeyDecoder::Options options_;
  KeyDecoder whole_;       // fed each step's bytes at once
  KeyDecoder single_;      // fed them one at a time
  double now_ = 1000;      // seconds
  bool lone_esc_ = false;  // the last byte fed was an Esc, and it still waits
  bool clear_next_ = false;
};

}  // namespace keycheck

// Plays `input`; "" when every check holds, else what failed and at which step.
inline std::string CheckKeyDecoder(std::string_view input) {
  if (input.empty()) return "";
  keycheck::Player player(static_cast<uint8_t>(input[0]));
  size_t at = 1;
  for (int step = 1; at < input.size(); ++step) {
    const auto control = static_cast<uint8_t>(input[at++]);
    const size_t count = std::min<size_t>(control & 0x0F, input.size() - at);
    const std::string failure = player.Step(control, input.substr(at, count));
    if (!failure.empty()) return "step " + std::to_string(step) + ": " + failure;
    at += count;
  }
  return player.End();
}

}  // namespace quendral::fuzzing
