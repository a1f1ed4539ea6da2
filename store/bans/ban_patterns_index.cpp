/*
 * Finds the first added line that matches a number without trying them all. add() files each
 * pattern by its shape in a hash table, a trie or a list, along with its place in the order of
 * adding; first_match() takes the lowest place from the table and the trie, then lets the list
 * better it. Patterns and numbers are both lower-cased first, so comparisons are byte by byte.
 * kNone is the largest value, so taking the smaller place also handles no match.
 */
#include "store/bans/ban_patterns_index.h"

#include <algorithm>

#include "base/ascii_case.h"
#include "base/number_digits.h"
#include "platform/raised_error.h"

namespace dg {

namespace {

std::string folded(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

std::uint64_t text_hash(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
  // The cast keeps a byte above 127 from being sign-extended into the upper bits of the hash.
  for (char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  return hash;
}

bool holds(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

std::uint32_t earlier(std::uint32_t a, std::uint32_t b) { return std::min(a, b); }

}  // namespace

void BanPatternIndex::add(const BanLine& line) {
  // Places and offsets into texts_ are 32 bits and must stay below kNone. The test comes before
  // any change, so a refused line leaves the index as it was.
  if (exception_.size() >= kNone - 1 || texts_.size() + line.matched.size() >= kNone) {
    throw RaisedError(error_number::kOutOfMemory);
  }
  const auto place = static_cast<std::uint32_t>(exception_.size());
  // Every line gets an entry, even a repeated one the table does not keep, so that places go on
  // matching the order of adding.
  exception_.push_back(line.exception);
  const std::string pattern = folded(line.matched);
  const PatternShape shape = pattern_shape(pattern);
  switch (shape.kind) {
    case PatternShape::Kind::kWhole: add_whole(shape.text, place); return;
    case PatternShape::Kind::kPrefix: add_prefix(shape.text, place); return;
    case PatternShape::Kind::kAnywhere:
    case PatternShape::Kind::kBothEnds: break;
  }
  Scanned scanned{place, static_cast<std::uint32_t>(texts_.size()), static_cast<std::uint32_t>(shape.text.size()),
                  static_cast<std::uint32_t>(shape.after.size()), shape.kind == PatternShape::Kind::kAnywhere};
  texts_.append(shape.text);
  texts_.append(shape.after);
  scanned_.push_back(scanned);
}

void BanPatternIndex::add_whole(std::string_view text, std::uint32_t place) {
  if (whole_place(text) != kNone) return;  // a later copy of a line never decides
  // At most half the slots are filled, so a probe always meets an empty one and stops: the 33rd
  // entry takes 64 slots to 128. Growing comes before the push, or grow_table would enter the new
  // text as well.
  if ((wholes_.size() + 1) * 2 > table_.size()) grow_table();
  wholes_.push_back({static_cast<std::uint32_t>(texts_.size()), static_cast<std::uint32_t>(text.size()), place});
  texts_.append(text);
  const std::size_t mask = table_.size() - 1;
  for (std::size_t slot = text_hash(text) & mask;; slot = (slot + 1) & mask) {
    if (table_[slot] == 0) {
      table_[slot] = static_cast<std::uint32_t>(wholes_.size());
      return;
    }
  }
}

void BanPatternIndex::grow_table() {
  // The size stays a power of two, which masking with size - 1 relies on. A new mask moves the
  // slots, so all entries are placed again.
  table_.assign(std::max<std::size_t>(64, table_.size() * 2), 0);
  const std::size_t mask = table_.size() - 1;
  for (std::size_t i = 0; i < wholes_.size(); ++i) {
    const Whole& whole = wholes_[i];
    std::size_t slot = text_hash(text_of(whole.text_at, whole.length)) & mask;
    while (table_[slot] != 0) slot = (slot + 1) & mask;
    table_[slot] = static_cast<std::uint32_t>(i + 1);
  }
}

void BanPatternIndex::add_prefix(std::string_view text, std::uint32_t place) {
  // Node 0 stands for the empty prefix: a lone "^" leaves its place there and so matches every
  // number.
  std::uint32_t node = 0;
  for (char c : text) {
    std::uint32_t child = trie_[node].first_child;
    while (child != kNone && trie_[child].byte != c) child = trie_[child].next_sibling;
    if (child == kNone) {
      child = static_cast<std::uint32_t>(trie_.size());
      TrieNode added;
      added.byte = c;
      added.next_sibling = trie_[node].first_child;
      trie_.push_back(added);
      // Linked by index, since push_back may move the nodes.
      trie_[node].first_child = child;
    }
    node = child;
  }
  trie_[node].place = earlier(trie_[node].place, place);
}

std::uint32_t BanPatternIndex::whole_place(std::string_view text) const {
  // With no slots, size - 1 would wrap round.
  if (table_.empty()) return kNone;
  const std::size_t mask = table_.size() - 1;
  for (std::size_t slot = text_hash(text) & mask; table_[slot] != 0; slot = (slot + 1) & mask) {
    const Whole& whole = wholes_[table_[slot] - 1];
    if (text_of(whole.text_at, whole.length) == text) return whole.place;
  }
  return kNone;
}

std::uint32_t BanPatternIndex::prefix_place(std::string_view text) const {
  std::uint32_t node = 0;
  std::uint32_t best = trie_[0].place;
  for (char c : text) {
    std::uint32_t child = trie_[node].first_child;
    while (child != kNone && trie_[child].byte != c) child = trie_[child].next_sibling;
    if (child == kNone) break;
    node = child;
    // The lowest place on the path wins, not the longest prefix: with "900^" at 2 and "900555^" at
    // 5, 9005550100 gives 2.
    best = earlier(best, trie_[node].place);
  }
  return best;
}

// Only lines above below can change the answer, and scanned_ is in file
// order: the walk stops there.
std::uint32_t BanPatternIndex::scanned_place(std::string_view text, std::uint32_t below) const {
  for (const Scanned& scanned : scanned_) {
    if (scanned.place >= below) break;
    const std::string_view part = text_of(scanned.text_at, scanned.text_length);
    if (scanned.anywhere) {
      if (holds(text, part)) return scanned.place;
      continue;
    }
    const std::string_view after = text_of(scanned.text_at + scanned.text_length, scanned.after_length);
    if (text.size() >= part.size() + after.size() && text.substr(0, part.size()) == part &&
        text.substr(text.size() - after.size()) == after)
      return scanned.place;
  }
  // Giving back below means that no listed pattern comes earlier.
  return below;
}

std::optional<std::size_t> BanPatternIndex::first_match(std::string_view number) const {
  const std::string as_stands = folded(number);
  const std::string digits = number_digits(number);
  std::uint32_t best = kNone;
  for (const std::string* text : {&as_stands, &digits}) {
    // Both forms of the number are looked up before the list is walked, so that the walk starts
    // with the tightest bound.
    best = earlier(best, earlier(whole_place(*text), prefix_place(*text)));
  }
  for (const std::string* text : {&as_stands, &digits}) best = scanned_place(*text, best);
  if (best == kNone) return std::nullopt;
  return best;
}

}  // namespace dg
