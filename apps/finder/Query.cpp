/*
 * Turns a search text into terms of alternative atoms (or one PCRE2 regex), tests index entries
 * against it, and lists the matches in a column's order. matchesWith is the single per-entry test
 * behind matches, firstInOrder and evaluateRange. evaluate splits the id range over up to four
 * threads, and each thread writes only its own slice of the byte array. collectSorted then turns
 * that array into ordered ids. A Scratch belongs to one pass and caches the folder path of the
 * last parent, so neighbouring entries with the same parent reuse it.
 */
#include "finder/Query.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cstring>
#include <thread>

namespace lz::finder {

// PCRE2 with its JIT: several times faster than std::regex on short names (see the
// benchmark), takes invalid UTF-8 names as they are, and folds case for all of Unicode.
class CompiledRegex {
 public:
  // Takes ownership of a compiled pattern and frees it once on destruction; copying is deleted so
  // two owners never free the same code.
  CompiledRegex(pcre2_code* code) : m_code(code) {}
  ~CompiledRegex() { pcre2_code_free(m_code); }
  CompiledRegex(const CompiledRegex&) = delete;
  CompiledRegex& operator=(const CompiledRegex&) = delete;
  pcre2_code* code() const { return m_code; }

 private:
  pcre2_code* m_code;
};

namespace {

// Long loops poll the cancellation callback only once per this many entries or hits, keeping it
// out of the hot path.
constexpr std::uint32_t kCheckEvery = 8192;

// Every byte at or above 0x80 counts as a word byte, so a multibyte UTF-8 character is treated as
// a letter, never as a boundary.
bool isWordByte(unsigned char c) {
  return c >= 0x80 || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A hit counts only if both of its edges are boundaries, and an edge of the needle that is not
// itself a word byte needs no boundary. Example: in "foo_bar bar" the needle "bar" first hits at 4
// after "_" and is rejected, then hits at 8 after a space at the end of the text, so the result is
// true.
bool containsWord(std::string_view haystack, std::string_view needle) {
  std::size_t from = 0;
  while (from + needle.size() <= haystack.size()) {
    const void* hit = memmem(haystack.data() + from, haystack.size() - from, needle.data(), needle.size());
    if (!hit) return false;
    const std::size_t at = static_cast<const char*>(hit) - haystack.data();
    const std::size_t end = at + needle.size();
    const bool startOk = at == 0 || !isWordByte(static_cast<unsigned char>(haystack[at - 1])) ||
                         !isWordByte(static_cast<unsigned char>(needle.front()));
    const bool endOk = end == haystack.size() || !isWordByte(static_cast<unsigned char>(haystack[end])) ||
                       !isWordByte(static_cast<unsigned char>(needle.back()));
    if (startOk && endOk) return true;
    // Restarting one byte past the hit, not past its end, still finds overlapping occurrences.
    from = at + 1;
  }
  return false;
}

// The extension follows the last dot, so "a.tar.gz" gives "gz"; a dot at position 0 (".bashrc")
// means no extension. Only ASCII letters of the name are lowered before the compare, so
// "photo.JPG" matches "jpg".
bool extensionIs(std::string_view name, const std::vector<std::string>& extensions) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view ext = name.substr(dot + 1);
  for (const auto& wanted : extensions) {
    if (wanted.size() != ext.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < ext.size() && same; ++i) {
      const auto c = static_cast<unsigned char>(ext[i]);
      same = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c) == wanted[i];
    }
    if (same) return true;
  }
  return false;
}

// Splits on spaces outside double quotes; a quote only groups, it is not part of the word.
std::vector<std::string> splitWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, any = false;
  for (char c : text) {
    // A quote sets `any`, so a pair of quotes with nothing between them still yields an empty
    // word; an unclosed quote keeps spaces to the end. Example: a "b c" gives the words a and b c.
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (any) words.push_back(std::move(word));
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(std::move(word));
  return words;
}

// Always returns at least one part: an empty text gives one empty string, and adjacent separators
// give empty parts, so "a;;b" gives "a", "", "b".
std::vector<std::string> splitOn(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

// Only the text is lowered, so the prefix must already be lower case.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

// Belongs to one pass (one thread or one call) and is never shared; the folder and per-atom folder
// results stay valid while consecutive entries have the same parent.
struct Query::Scratch {
  // Starts at a value other than kNoParent, so the first entry, even a root one, builds the
  // folder.
  std::uint32_t folderOf = kNoParent - 1;  // parent whose folder paths are held below
  std::string folder, foldedFolder;        // with a final "/"; empty for a root
  std::vector<signed char> folderHit;      // per path atom: does the folder alone match (-1 unknown)
  std::string path;
  // Reset for every entry by matchesWith, so pathOf builds the full path at most once per entry
  // and only on demand.
  bool pathBuilt = false;
  pcre2_match_data* matchData = nullptr;
  ~Scratch() {
    if (matchData) pcre2_match_data_free(matchData);
  }
};

Query::Query() = default;
Query::~Query() = default;
Query::Query(Query&&) noexcept = default;
Query& Query::operator=(Query&&) noexcept = default;

// Regex mode compiles the whole text. Otherwise every term must match, and within a term any one
// alternative atom is enough.
Query Query::parse(std::string_view text, const QueryOptions& options) {
  Query query;
  query.m_options = options;
  if (options.regex) {
    std::string_view pattern = text;
    while (!pattern.empty() && pattern.front() == ' ') pattern.remove_prefix(1);
    if (startsWithNoCase(pattern, "path:")) {
      query.m_regexOnPath = query.m_needsPath = true;
      pattern.remove_prefix(5);
    }
    // An empty pattern leaves neither terms nor a regex, so the query matches everything.
    if (pattern.empty()) return query;
    // PCRE2_MATCH_INVALID_UTF lets names with invalid UTF-8 be searched instead of failing;
    // PCRE2_UCP makes classes and caseless matching use Unicode properties.
    std::uint32_t flags = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_UCP;
    if (!options.matchCase) flags |= PCRE2_CASELESS;
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), flags, &errorCode,
                                     &errorOffset, nullptr);
    if (!code) {
      PCRE2_UCHAR message[256];
      pcre2_get_error_message(errorCode, message, sizeof message);
      // With the message in m_error, firstInOrder and matches return false and evaluate yields all
      // zeros.
      query.m_error = reinterpret_cast<const char*>(message);
      return query;
    }
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);  // without JIT it still works, only slower
    query.m_regex = std::make_unique<CompiledRegex>(code);
    return query;
  }

  const auto fold = [&](std::string_view s) { return options.matchCase ? std::string(s) : foldCase(s); };
  const auto words = splitWords(text);
  // A lone "|" adds the next word's alternatives to the previous term and is ignored at the start.
  // Example: "a | b c" gives the terms [a, b] and [c].
  bool joinNext = false;
  for (const auto& word : words) {
    if (word == "|") {
      joinNext = !query.m_terms.empty();
      continue;
    }
    Term term;
    // "!" applies per alternative, so "!a|b" matches names without a, or with b.
    for (std::string_view alternative : splitOn(word, '|')) {
      Atom atom;
      if (alternative.starts_with('!')) {
        atom.negated = true;
        alternative.remove_prefix(1);
      }
      // ";" and "," both separate extensions and a leading dot is dropped, so "ext:.jpg,png" keeps
      // jpg and png; extensions are folded even with the case option on.
      if (startsWithNoCase(alternative, "ext:")) {
        atom.kind = Kind::Extension;
        for (auto& ext : splitOn(alternative.substr(4), ';'))
          for (auto& piece : splitOn(ext, ','))
            if (!piece.empty()) atom.extensions.push_back(foldCase(piece.front() == '.' ? piece.substr(1) : piece));
        // With no extensions left, the alternative is dropped rather than kept as one that matches
        // nothing.
        if (atom.extensions.empty()) continue;
        term.push_back(std::move(atom));
        continue;
      }
      if (startsWithNoCase(alternative, "path:")) {
        atom.onPath = true;
        alternative.remove_prefix(5);
      }
      if (alternative.empty()) continue;
      // A name never holds "/", so a word with one can only match a path.
      if (alternative.find('/') != std::string_view::npos) atom.onPath = true;
      if (alternative.find_first_of("*?") != std::string_view::npos) atom.kind = Kind::Wildcard;
      atom.text = fold(alternative);
      // The literal is the longest piece between wildcards, the first one on ties: "*ab?cde*"
      // gives "cde". A plain word's literal is its whole text, and a pattern made only of
      // wildcards gets an empty one.
      for (const auto& piece : splitOn(atom.text, '*'))
        for (auto& part : splitOn(piece, '?'))
          if (part.size() > atom.literal.size()) atom.literal = std::move(part);
      term.push_back(std::move(atom));
    }
    if (term.empty()) continue;
    if (joinNext) {
      auto& previous = query.m_terms.back();
      previous.insert(previous.end(), std::make_move_iterator(term.begin()), std::make_move_iterator(term.end()));
      joinNext = false;
    } else {
      query.m_terms.push_back(std::move(term));
    }
  }
  // Slots number every atom across all terms and index Scratch::folderHit; one path atom makes
  // every entry need its folder.
  for (auto& term : query.m_terms) {
    for (auto& atom : term) {
      query.m_needsPath |= atom.onPath;
      atom.slot = query.m_atomCount++;
    }
  }
  return query;
}

// Greedy match that remembers only the last "*": on a mismatch it goes back there and lets the
// star take one more byte. Example: "a*c" on "abcbc" matches "c" at 2, then runs out of pattern at
// the "b" at 3; it backtracks until the star has taken "bcb" and the final "c" matches.
bool wildcardMatch(std::string_view pattern, std::string_view text) {
  std::size_t p = 0, t = 0;
  std::size_t starP = std::string_view::npos, starT = 0;
  // "?" steps over a lead byte and its 10xxxxxx continuation bytes, so it covers one UTF-8
  // character.
  const auto charLength = [&](std::size_t at) {
    std::size_t n = 1;
    while (at + n < text.size() && (static_cast<unsigned char>(text[at + n]) & 0xC0) == 0x80) ++n;
    return n;
  };
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starT = t;
    } else if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      t += charLength(t);
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// The first call for an entry fixes the path and its case form; later calls return it as built.
// The folder already ends in "/", or is empty for a root entry.
std::string_view Query::pathOf(const FileIndex& index, std::uint32_t id, Scratch& scratch, bool original) const {
  if (!scratch.pathBuilt) {
    scratch.path = original ? scratch.folder : scratch.foldedFolder;
    scratch.path += original ? index.name(id) : index.foldedName(id);
    scratch.pathBuilt = true;
  }
  return scratch.path;
}

bool Query::atomMatches(const Atom& atom, const FileIndex& index, std::uint32_t id, std::string_view name,
                        Scratch& scratch) const {
  const bool original = m_options.matchCase;
  switch (atom.kind) {
    case Kind::Extension:
      return !index.isDirectory(id) && extensionIs(name, atom.extensions);
    case Kind::Wildcard:
      return wildcardMatch(atom.text, atom.onPath ? pathOf(index, id, scratch, original) : name);
    case Kind::Substring: {
      const std::string_view needle = atom.text;
      if (!atom.onPath || m_options.wholeWord) {
        const std::string_view target = atom.onPath ? pathOf(index, id, scratch, original) : name;
        if (m_options.wholeWord) return containsWord(target, needle);
        return memmem(target.data(), target.size(), needle.data(), needle.size()) != nullptr;
      }
      // A path is folder + name: the folder is tested once for all its entries, the name
      // alone, and the whole path only when the text could run across the last "/".
      signed char& folderHit = scratch.folderHit[atom.slot];
      // Computed once per parent, then shared by all of that parent's entries.
      if (folderHit < 0) {
        const std::string& folder = original ? scratch.folder : scratch.foldedFolder;
        folderHit = memmem(folder.data(), folder.size(), needle.data(), needle.size()) != nullptr;
      }
      if (folderHit) return true;
      // With no "/" in the text, a match not in the folder must lie inside the name. With one, a
      // match that crosses the last "/" must have the text after that "/" at the start of the
      // name. Example: "docs/rea" is not in "/home/docs/", but "readme" starts with "rea", so
      // "/home/docs/readme" is searched and matches.
      const std::size_t slash = needle.rfind('/');
      if (slash == std::string_view::npos) return memmem(name.data(), name.size(), needle.data(), needle.size());
      // An empty tail means the text ends with "/", which only a folder (held above) can hold.
      const std::string_view tail = needle.substr(slash + 1);
      if (tail.empty() || !name.starts_with(tail)) return false;
      const std::string_view path = pathOf(index, id, scratch, original);
      return memmem(path.data(), path.size(), needle.data(), needle.size()) != nullptr;
    }
  }
  return false;
}

bool Query::matchesWith(const FileIndex& index, std::uint32_t id, Scratch& scratch) const {
  if (index.isDeleted(id)) return false;
  // Regex mode uses the original name instead, because PCRE2 does its own caseless matching.
  const std::string_view name = m_options.matchCase ? index.name(id) : index.foldedName(id);
  scratch.pathBuilt = false;
  if (m_needsPath) {
    const std::uint32_t parent = index.parent(id);
    // The folder is rebuilt only when the parent changes, and the per-atom folder results are
    // reset with it.
    if (parent != scratch.folderOf) {
      scratch.folderOf = parent;
      scratch.folder = parent == kNoParent ? std::string() : index.fullPath(parent);
      // A folder that already ends in "/" (such as "/") gets no second one.
      if (!scratch.folder.empty() && scratch.folder.back() != '/') scratch.folder += '/';
      scratch.foldedFolder = foldCase(scratch.folder);
      scratch.folderHit.assign(m_atomCount, -1);
    }
  }
  if (m_regex) {
    if (!scratch.matchData) scratch.matchData = pcre2_match_data_create_from_pattern(m_regex->code(), nullptr);
    const std::string_view subject = m_regexOnPath ? pathOf(index, id, scratch, true) : index.name(id);
    // A negative return (no match or a match error) counts as no match.
    return pcre2_match(m_regex->code(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0,
                       scratch.matchData, nullptr) >= 0;
  }
  for (const auto& term : m_terms) {
    bool any = false;
    for (const auto& atom : term) {
      // An atom counts when its match differs from its negation, so "!tmp" counts for names
      // without tmp. With no terms at all, everything matches.
      if (atomMatches(atom, index, id, name, scratch) != atom.negated) {
        any = true;
        break;
      }
    }
    if (!any) return false;
  }
  return true;
}

bool Query::firstInOrder(const FileIndex& index, SortColumn column, bool descending, std::size_t count,
                         std::size_t limit, std::vector<std::uint32_t>& out,
                         const std::function<bool()>& cancelled) const {
  out.clear();
  if (!m_error.empty()) return false;
  const std::vector<std::uint32_t>& order = index.order(column);
  const std::size_t n = std::min(order.size(), limit);
  Scratch scratch;
  for (std::size_t i = 0; i < n; ++i) {
    if (i % kCheckEvery == 0 && cancelled()) return false;
    // At most `limit` entries are tested, walking from the end when the order is descending.
    const std::uint32_t id = order[descending ? order.size() - 1 - i : i];
    if (!matchesWith(index, id, scratch)) continue;
    out.push_back(id);
    if (out.size() == count) return true;
  }
  // The whole order tested: what was found is all there is.
  return n == order.size();
}

bool Query::matches(const FileIndex& index, std::uint32_t id) const {
  if (!m_error.empty()) return false;
  // A fresh Scratch on each call, so nothing is cached between calls.
  Scratch scratch;
  return matchesWith(index, id, scratch);
}

// Picks a term whose literal every matching name must hold: a single atom that is not negated, not
// on the path and not an extension. Alternatives or negation would let names without the literal
// match. The longest literal wins; the result is -1 when no term qualifies or every literal is
// empty.
int Query::prefilterTerm() const {
  int best = -1;
  std::size_t bestLength = 0;
  for (std::size_t i = 0; i < m_terms.size(); ++i) {
    const Term& term = m_terms[i];
    if (term.size() != 1 || term[0].negated || term[0].onPath || term[0].kind == Kind::Extension) continue;
    if (term[0].literal.size() > bestLength) {
      best = static_cast<int>(i);
      bestLength = term[0].literal.size();
    }
  }
  return best;
}

bool Query::evaluateRange(const FileIndex& index, std::uint32_t begin, std::uint32_t end, std::uint8_t* matched,
                          const std::function<bool()>& cancelled) const {
  if (begin >= end) return !cancelled();  // an empty index has no arena offsets to start from
  Scratch scratch;
  const int prefilter = prefilterTerm();
  if (prefilter < 0) {
    for (std::uint32_t id = begin; id < end; ++id) {
      if ((id - begin) % kCheckEvery == 0 && cancelled()) return false;
      matched[id] = matchesWith(index, id, scratch);
    }
    return true;
  }
  // The longest plain word (or piece of a wildcard pattern) is looked for in the whole name
  // arena at once; only the names that hold it are tested against the rest of the query.
  const std::string& arena = m_options.matchCase ? index.arena() : index.foldedArena();
  const std::string& needle = m_terms[prefilter][0].literal;
  const std::size_t arenaEnd = end < index.size() ? index.offset(end) : arena.size();
  std::size_t from = index.offset(begin);
  std::uint32_t id = begin;
  std::uint32_t checked = 0;
  while (from < arenaEnd) {
    const void* hit = memmem(arena.data() + from, arenaEnd - from, needle.data(), needle.size());
    if (!hit) break;
    const std::size_t at = static_cast<const char*>(hit) - arena.data();
    while (id + 1 < end && index.offset(id + 1) <= at) ++id;
    matched[id] = matchesWith(index, id, scratch);
    if (++checked % kCheckEvery == 0 && cancelled()) return false;
    if (id + 1 >= end) break;
    // Resuming at the next name's start tests each entry at most once; entries never hit keep the
    // 0 that evaluate set.
    from = index.offset(++id);
  }
  return !cancelled();
}

bool Query::evaluate(const FileIndex& index, std::vector<std::uint8_t>& matched,
                     const std::function<bool()>& cancelled) const {
  const auto n = static_cast<std::uint32_t>(index.size());
  matched.assign(n, 0);
  if (!m_error.empty()) return true;
  // Fewer than 65536 entries use one thread, otherwise up to four; a hardware_concurrency of 0 is
  // clamped to 1.
  const unsigned threads = n < 65536 ? 1u : std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  if (threads == 1) return evaluateRange(index, 0, n, matched.data(), cancelled);
  std::vector<std::thread> workers;
  // char, not bool: vector<bool> packs bits, and concurrent writes to neighbouring flags would
  // race.
  std::vector<char> done(threads, 0);
  for (unsigned t = 0; t < threads; ++t) {
    // Bounds are computed in 64 bits so n * t cannot overflow; n = 100000 on 3 threads gives
    // [0,33333), [33333,66666) and [66666,100000).
    const std::uint32_t begin = static_cast<std::uint32_t>(std::uint64_t(n) * t / threads);
    const std::uint32_t end = static_cast<std::uint32_t>(std::uint64_t(n) * (t + 1) / threads);
    workers.emplace_back([&, t, begin, end] { done[t] = evaluateRange(index, begin, end, matched.data(), cancelled); });
  }
  for (auto& worker : workers) worker.join();
  return std::all_of(done.begin(), done.end(), [](char ok) { return ok; });
}

bool collectSorted(const FileIndex& index, const std::vector<std::uint8_t>* matched, SortColumn column, bool descending,
                   std::vector<std::uint32_t>& out, const std::function<bool()>& cancelled, std::size_t screenSize,
                   const std::function<void(const std::vector<std::uint32_t>&)>& firstScreen) {
  out.clear();
  if (matched && column != SortColumn::Path) {
    // Few hits are sorted by themselves, cheaper than a walk through the whole column order.
    constexpr std::size_t kFewHits = 4096;
    const std::uint8_t* bytes = matched->data();
    const std::size_t n = matched->size();
    bool few = true;
    for (std::size_t id = 0; id < n && few; ++id) {
      if (!bytes[id]) continue;
      out.push_back(static_cast<std::uint32_t>(id));
      // The scan stops at the 4097th hit, since that many are not sorted here.
      few = out.size() <= kFewHits;
    }
    if (few) {
      // Folded name, then exact name, then id: a total order, so equal names sort the same way
      // every time.
      const auto nameLess = [&](std::uint32_t a, std::uint32_t b) {
        const int folded = index.foldedName(a).compare(index.foldedName(b));
        if (folded != 0) return folded < 0;
        const int exact = index.name(a).compare(index.name(b));
        return exact != 0 ? exact < 0 : a < b;
      };
      const auto key = [&](std::uint32_t id) -> std::uint64_t {
        return column == SortColumn::Size ? index.fileSize(id) : static_cast<std::uint64_t>(index.mtime(id));
      };
      std::sort(out.begin(), out.end(), [&](std::uint32_t a, std::uint32_t b) {
        // The key is size for Size and modification time for the other columns, with ties broken
        // by name; the Name column sorts by name alone.
        if (column != SortColumn::Name && key(a) != key(b)) return key(a) < key(b);
        return nameLess(a, b);
      });
      // This path never calls firstScreen and checks for cancellation only at the end.
      if (descending) std::reverse(out.begin(), out.end());
      return !cancelled();
    }
    out.clear();
  }
  const std::vector<std::uint32_t>& order = index.order(column);
  const std::size_t n = order.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i % (kCheckEvery * 8) == 0 && cancelled()) return false;
    const std::uint32_t id = order[descending ? n - 1 - i : i];
    // A null `matched` keeps every entry that is not deleted.
    if (index.isDeleted(id) || (matched && !(*matched)[id])) continue;
    out.push_back(id);
    // The list grows by one each time, so firstScreen fires exactly once, at screenSize entries.
    if (firstScreen && out.size() == screenSize) firstScreen(out);
  }
  return true;
}

}  // namespace lz::finder
