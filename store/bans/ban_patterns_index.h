#pragma once
// The ban file's patterns arranged for many numbers: an import checks each
// of its rows against every line, and a million lines tried one by one for
// each row would cost a million tests a row. Here the whole-number patterns
// go into a hash table and the '^' patterns into a trie, so that a number
// costs about its own length whatever the count of those lines; the '~' and
// '*' patterns are tried in file order, only those above the best line the
// table and the trie found. The answer is the same as trying every line in
// order (store/bans/ban_patterns.h): the first line that matches decides.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/bans/ban_patterns.h"

namespace dg {

class BanPatternIndex {
 public:
  // Adds the next line in the file's order (its place: 0 for the first one
  // added). Expired lines are left out by the caller.
  void add(const BanLine& line);
  std::size_t size() const { return exception_.size(); }

  // The place of the first added line whose pattern matches number (as it
  // stands or its digits alone), or nothing.
  std::optional<std::size_t> first_match(std::string_view number) const;
  bool is_exception(std::size_t place) const { return exception_[place]; }

 private:
  static constexpr std::uint32_t kNone = UINT32_MAX;
  struct TrieNode {
    std::uint32_t first_child = kNone;
    std::uint32_t next_sibling = kNone;
    std::uint32_t place = kNone;  // the first prefix line ending here
    char byte = 0;
  };
  struct Whole {
    std::uint32_t text_at;  // in texts_
    std::uint32_t length;
    std::uint32_t place;
  };
  struct Scanned {  // a '~' or '*' pattern
    std::uint32_t place;
    std::uint32_t text_at;
    std::uint32_t text_length;
    std::uint32_t after_length;  // for '*': the part after it follows text
    bool anywhere;
  };

  void add_whole(std::string_view folded, std::uint32_t place);
  void add_prefix(std::string_view folded, std::uint32_t place);
  void grow_table();
  std::uint32_t whole_place(std::string_view folded) const;
  std::uint32_t prefix_place(std::string_view folded) const;
  std::uint32_t scanned_place(std::string_view folded, std::uint32_t below) const;
  std::string_view text_of(std::uint32_t at, std::uint32_t length) const { return {texts_.data() + at, length}; }

  std::vector<bool> exception_;
  std::string texts_;  // the folded whole and scanned patterns, end to end
  std::vector<Whole> wholes_;
  std::vector<std::uint32_t> table_;  // open addressing: index + 1 into wholes_, 0 empty
  std::vector<TrieNode> trie_{TrieNode{}};
  std::vector<Scanned> scanned_;
};

}  // namespace dg
