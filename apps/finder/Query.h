#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "finder/FileIndex.h"

namespace lz::finder {

struct QueryOptions {
  bool matchCase = false;
  bool wholeWord = false;
  bool regex = false;
};

class CompiledRegex;

// A search text, parsed once per keystroke.
//   words separated by spaces must all match ("a b"); "a|b" (or "a | b") matches either;
//   a leading "!" excludes; "*" and "?" make a word a pattern for the whole name;
//   "ext:jpg;png" keeps files with those extensions; "path:" or a "/" in a word matches the
//   whole path instead of the name; "double quotes" keep spaces in a word.
// With the regex option the whole text is one regular expression (PCRE2) on the name, or on
// the path after "path:".
class Query {
 public:
  static Query parse(std::string_view text, const QueryOptions& options);
  Query();
  ~Query();
  Query(Query&&) noexcept;
  Query& operator=(Query&&) noexcept;

  bool matchesEverything() const { return m_terms.empty() && !m_regex; }
  const std::string& error() const { return m_error; }  // a regular expression that does not compile

  // Evaluates the query over the whole index (ids in order) on a few threads; false when
  // `cancelled` turned true first. `matched` gets one byte per entry.
  [[nodiscard]] bool evaluate(const FileIndex& index, std::vector<std::uint8_t>& matched,
                              const std::function<bool()>& cancelled) const;

  // The first `count` matches in a column's order, found by testing the entries in that order
  // and giving up after `limit` of them: a query that matches often has its first screen long
  // before a pass over every name ends. False when it gave up or `cancelled` turned true.
  [[nodiscard]] bool firstInOrder(const FileIndex& index, SortColumn column, bool descending, std::size_t count,
                                  std::size_t limit, std::vector<std::uint32_t>& out,
                                  const std::function<bool()>& cancelled) const;
  bool needsPath() const { return m_needsPath; }

  // One entry (for tests and small updates).
  bool matches(const FileIndex& index, std::uint32_t id) const;

  enum class Kind { Substring, Wildcard, Extension };
  struct Atom {
    Kind kind = Kind::Substring;
    bool negated = false;
    bool onPath = false;
    int slot = 0;                         // its place among all atoms of the query
    std::string text;                     // folded unless the case option is on
    std::string literal;                  // a piece every matching name holds as it is
    std::vector<std::string> extensions;  // folded
  };
  using Term = std::vector<Atom>;  // alternatives

 private:
  struct Scratch;
  bool evaluateRange(const FileIndex& index, std::uint32_t begin, std::uint32_t end, std::uint8_t* matched,
                     const std::function<bool()>& cancelled) const;
  bool matchesWith(const FileIndex& index, std::uint32_t id, Scratch& scratch) const;
  bool atomMatches(const Atom& atom, const FileIndex& index, std::uint32_t id, std::string_view name,
                   Scratch& scratch) const;
  std::string_view pathOf(const FileIndex& index, std::uint32_t id, Scratch& scratch, bool original) const;
  int prefilterTerm() const;

  std::vector<Term> m_terms;
  QueryOptions m_options;
  std::unique_ptr<CompiledRegex> m_regex;
  bool m_regexOnPath = false;
  bool m_needsPath = false;
  int m_atomCount = 0;
  std::string m_error;
};

// Ids of the matching entries in a column's order; false when cancelled.
// `firstScreen` sees the list once when it reaches `screenSize` entries, before the rest is
// collected.
[[nodiscard]] bool collectSorted(const FileIndex& index, const std::vector<std::uint8_t>* matched, SortColumn column,
                                 bool descending, std::vector<std::uint32_t>& out,
                                 const std::function<bool()>& cancelled, std::size_t screenSize = 0,
                                 const std::function<void(const std::vector<std::uint32_t>&)>& firstScreen = {});

// Glob match of a whole text: "*" any run of bytes, "?" one UTF-8 character.
bool wildcardMatch(std::string_view pattern, std::string_view text);

}  // namespace lz::finder
