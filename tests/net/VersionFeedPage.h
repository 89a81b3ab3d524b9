#pragma once

#include <string>

namespace lz::test {

inline constexpr const char* kDigestA = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
inline constexpr const char* kDigestB = "1111111111111111111111111111111111111111111111111111111111111111";
inline constexpr const char* kDigestC = "fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210";

// A redirect link as the feed page writes it inside its script data: quotes escaped with a
// backslash, the target URL-encoded.
inline std::string feedLink(const std::string& target) {
  return "<a href=\\\"https://link.example.com/?target=" + target + "\\\" class=\\\"link\\\">get<\\/a>";
}

// A feed page in the escaped form of the real one. `programTarget` is the encoded target of
// the program's link, `digests` the digest segment.
inline std::string feedPage(const std::string& version,
                            const std::string& programTarget = "https%3A//pan.example.com/s%3Fid%3Dprog123",
                            const std::string& digests = std::string("program=") + kDigestA + "!Kavrin1=" + kDigestB +
                                                         "!Zeldor1=ABC!Zeldor2=" + kDigestC) {
  return "<html><script>window.data = \"<p>\\u5c9a\\u821f\\u5de5\\u5177\\u7bb1</p>"
         "箱【" +
         version + "!" + feedLink(programTarget) +
         "】号【\\u4fee\\u590d\\u4e86\\u95ee\\u9898】号 "
         "音【" +
         feedLink("kav9-2.3.0") +
         "】音 "
         "格【" +
         feedLink("zel1") + "】格 式【" + feedLink("zel2-4.5.6") +
         "】式 "
         "验【" +
         digests + "】验\";</script></html>";
}

}  // namespace lz::test
