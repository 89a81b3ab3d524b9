/*
 * Tests for parsing queries and matching them against a small in-memory FileIndex. SetUp builds a
 * fixed tree and sorts it by name. search parses the text and lets evaluate fill one matched byte
 * per id. It then checks every id against matches, so the bulk path and the single-entry path must
 * agree. Further tests cover the orders collectSorted returns, the partial head firstInOrder
 * returns, cancellation, and wildcardMatch on its own.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "finder/Query.h"

namespace lz::finder {
namespace {

// /data
//   Photos/ Holiday.JPG beach.png 报告2024.docx notes.txt
//   src/ main.cpp Main.h readme.md build/ main.o
//   report final.pdf  Ärger.txt  bad<FF>name.txt
class QueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last two arguments are read later as size and modification time. Size descending puts
    // main.o (9000) first; Modified ascending among the matched files starts with Holiday.JPG
    // (20).
    const auto root = index.add(kNoParent, "/data", kDirectory | kRoot, 0, 0);
    const auto photos = index.add(root, "Photos", kDirectory, 0, 10);
    index.add(photos, "Holiday.JPG", 0, 3000, 20);
    index.add(photos, "beach.png", 0, 1000, 30);
    index.add(photos, "报告2024.docx", 0, 500, 40);
    index.add(photos, "notes.txt", 0, 10, 50);
    const auto src = index.add(root, "src", kDirectory, 0, 60);
    index.add(src, "main.cpp", 0, 700, 70);
    index.add(src, "Main.h", 0, 100, 80);
    index.add(src, "readme.md", 0, 5, 90);
    const auto build = index.add(src, "build", kDirectory, 0, 100);
    index.add(build, "main.o", 0, 9000, 110);
    index.add(root, "report final.pdf", 0, 20, 120);
    // The first name starts with Ä in UTF-8. The second holds the byte 0xFF, which is not valid
    // UTF-8.
    index.add(root, "\xC3\x84rger.txt", 0, 30, 130);
    index.add(root, "bad\xFFname.txt", 0, 40, 140);
    // The sort runs only after every entry is added; the Name order that collectSorted and
    // firstInOrder walk comes from it.
    index.sortByName();
  }

  std::set<std::string> search(const std::string& text, QueryOptions options = {}) {
    const Query query = Query::parse(text, options);
    std::vector<std::uint8_t> matched;
    // The cancel callback always returns false, so evaluate runs to the end.
    EXPECT_TRUE(query.evaluate(index, matched, [] { return false; }));
    std::set<std::string> names;
    for (std::uint32_t id = 0; id < index.size(); ++id) {
      EXPECT_EQ(matched[id] != 0, query.matches(index, id)) << text << " at " << index.name(id);
      if (matched[id]) names.insert(std::string(index.name(id)));
    }
    return names;
  }

  FileIndex index;
};

struct Case {
  const char* query;
  QueryOptions options;
  std::set<std::string> expected;
};

TEST_F(QueryTest, TableOfQueries) {
  // The three flags, read from the names used here, are match case, whole word and regular
  // expression.
  const QueryOptions matchCase{true, false, false};
  const QueryOptions wholeWord{false, true, false};
  const QueryOptions regex{false, false, true};
  const QueryOptions regexCase{true, false, true};
  // A space joins terms with and, ! negates one term, and | joins alternatives with or without
  // spaces. ext: takes a list split by semicolons. path: and a term with / match the full path, so
  // src/main misses src/build/main.o. Quotes keep a space inside one term.
  const std::vector<Case> cases = {
      {"main", {}, {"main.cpp", "Main.h", "main.o"}},
      {"MAIN", {}, {"main.cpp", "Main.h", "main.o"}},
      {"main", matchCase, {"main.cpp", "main.o"}},
      {"main h", {}, {"Main.h"}},
      {"main !cpp", {}, {"Main.h", "main.o"}},
      {"!a", {}, {"Photos", "报告2024.docx", "notes.txt", "src", "build", "\xC3\x84rger.txt"}},
      {"beach|holiday", {}, {"beach.png", "Holiday.JPG"}},
      {"beach | holiday", {}, {"beach.png", "Holiday.JPG"}},
      {"*.md", {}, {"readme.md"}},
      {"m?in.*", {}, {"main.cpp", "Main.h", "main.o"}},
      {"报告????.docx", {}, {"报告2024.docx"}},
      {"ext:jpg;png", {}, {"Holiday.JPG", "beach.png"}},
      {"ext:txt notes|rger", {}, {"notes.txt", "\xC3\x84rger.txt"}},
      {"报告", {}, {"报告2024.docx"}},
      {"\xC3\xA4rger", {}, {"\xC3\x84rger.txt"}},  // ä finds Ä
      {"src/main", {}, {"main.cpp", "Main.h"}},
      {"path:build", {}, {"build", "main.o"}},
      {"path:photos !ext:jpg", {}, {"Photos", "beach.png", "报告2024.docx", "notes.txt"}},
      {"\"report final\"", {}, {"report final.pdf"}},
      {"report", wholeWord, {"report final.pdf"}},
      {"repo", wholeWord, {}},
      {"name", {}, {"bad\xFFname.txt"}},
      {"^main\\.(cpp|o)$", regex, {"main.cpp", "main.o"}},
      {"^MAIN", regex, {"main.cpp", "Main.h", "main.o"}},
      {"^MAIN", regexCase, {}},
      {"^\\d{4}|报告\\d+", regex, {"报告2024.docx"}},
      {"name\\.txt$", regex, {"bad\xFFname.txt"}},
      {"path:src/build/", regex, {"main.o"}},
      {"([", regex, {}},
  };
  // A bad expression such as "([" matches nothing, yet evaluate still returns true inside search.
  for (const auto& c : cases) EXPECT_EQ(search(c.query, c.options), c.expected) << "query: " << c.query;
}

TEST_F(QueryTest, BadRegularExpressionIsReported) {
  // An invalid expression gives a non-empty error; an empty query matches every entry.
  EXPECT_FALSE(Query::parse("([", {false, false, true}).error().empty());
  EXPECT_TRUE(Query::parse("(a)", {false, false, true}).error().empty());
  EXPECT_TRUE(Query::parse("", {}).matchesEverything());
}

TEST_F(QueryTest, ResultsComeInTheColumnOrder) {
  const Query query = Query::parse("ext:txt;png;jpg", {});
  std::vector<std::uint8_t> matched;
  ASSERT_TRUE(query.evaluate(index, matched, [] { return false; }));
  const auto names = [&](SortColumn column, bool descending) {
    std::vector<std::uint32_t> ids;
    EXPECT_TRUE(collectSorted(index, &matched, column, descending, ids, [] { return false; }));
    std::vector<std::string> out;
    for (auto id : ids) out.emplace_back(index.name(id));
    return out;
  };
  const std::vector<std::string> byName = {"bad\xFFname.txt", "beach.png", "Holiday.JPG", "notes.txt",
                                           "\xC3\x84rger.txt"};
  // Name order ignores case (beach, Holiday, notes), and the byte 0xC3 of Ä sorts after ASCII, so
  // Ärger.txt comes last.
  EXPECT_EQ(names(SortColumn::Name, false), byName);
  EXPECT_EQ(names(SortColumn::Name, true), std::vector<std::string>(byName.rbegin(), byName.rend()));
  // By size, largest first: 3000, 1000, 40, 30, 10.
  EXPECT_EQ(names(SortColumn::Size, true),
            (std::vector<std::string>{"Holiday.JPG", "beach.png", "bad\xFFname.txt", "\xC3\x84rger.txt", "notes.txt"}));
  // By folder: /data's own files before those of /data/Photos.
  EXPECT_EQ(names(SortColumn::Path, false),
            (std::vector<std::string>{"bad\xFFname.txt", "\xC3\x84rger.txt", "beach.png", "Holiday.JPG", "notes.txt"}));
  // Without a query every entry comes, walked in the column's ready order.
  std::vector<std::uint32_t> all;
  ASSERT_TRUE(collectSorted(index, nullptr, SortColumn::Size, true, all, [] { return false; }));
  ASSERT_EQ(all.size(), index.size());
  EXPECT_EQ(index.name(all[0]), "main.o");
  EXPECT_EQ(index.name(all[1]), "Holiday.JPG");
  // By modification time, oldest first: 20, 30, 50, 130, 140.
  EXPECT_EQ(names(SortColumn::Modified, false),
            (std::vector<std::string>{"Holiday.JPG", "beach.png", "notes.txt", "\xC3\x84rger.txt", "bad\xFFname.txt"}));
}

// The first screen is taken from the head of the column's order before the full pass: it
// must be exactly the head of the full sorted list, in every column and direction.
TEST_F(QueryTest, FirstScreenFromTheOrderIsTheHeadOfTheFullList) {
  const auto never = [] { return false; };
  // Each query is checked in every column and direction listed, in both ascending and descending
  // order.
  for (const char* text : {"a", "!main", "path:photos", "*.txt", "ext:txt;png main|beach"}) {
    const Query query = Query::parse(text, {});
    std::vector<std::uint8_t> matched;
    ASSERT_TRUE(query.evaluate(index, matched, never));
    for (SortColumn column : {SortColumn::Name, SortColumn::Size, SortColumn::Path}) {
      for (bool descending : {false, true}) {
        std::vector<std::uint32_t> full, head;
        ASSERT_TRUE(collectSorted(index, &matched, column, descending, full, never));
        // Asks for 2 results and may look at up to index.size() entries, that is the whole order.
        const bool filled = query.firstInOrder(index, column, descending, 2, index.size(), head, never);
        EXPECT_EQ(filled, true) << text;  // the whole order was allowed: found or known to be all
        // Only the first two of the full list are compared; a query with fewer matches keeps its
        // whole list.
        full.resize(std::min<std::size_t>(full.size(), 2));
        EXPECT_EQ(head, full) << text << " column " << static_cast<int>(column) << (descending ? " down" : " up");
      }
    }
  }
  // A limit that ends before the first match gives up rather than showing a wrong head.
  std::vector<std::uint32_t> head;
  // Before any name holding main, name order has /data, bad…, beach.png and build, so a limit of 3
  // finds no match and firstInOrder returns false.
  EXPECT_FALSE(Query::parse("main", {}).firstInOrder(index, SortColumn::Name, false, 2, 3, head, never));
}

TEST_F(QueryTest, CancelledQueryGivesUp) {
  const Query query = Query::parse("main", {});
  std::vector<std::uint8_t> matched;
  // A cancel callback that returns true makes evaluate give up and return false.
  EXPECT_FALSE(query.evaluate(index, matched, [] { return true; }));
}

TEST(WildcardTest, StarAndQuestionMark) {
  EXPECT_TRUE(wildcardMatch("*", ""));
  EXPECT_TRUE(wildcardMatch("a*b*c", "axxbyyc"));
  EXPECT_FALSE(wildcardMatch("a*b*c", "axxbyy"));
  EXPECT_TRUE(wildcardMatch("?.txt", "\xE4\xB8\xAD.txt"));  // one Chinese character
  EXPECT_FALSE(wildcardMatch("??.txt", "\xE4\xB8\xAD.txt"));
}

}  // namespace
}  // namespace lz::finder
