#pragma once

#include <string>

namespace lz {

// Opening paths and addresses the way the desktop does.
class Shell {
 public:
  virtual ~Shell() = default;
  // A directory or document opens with the desktop's default application for its content
  // type, a program (see FileKind) starts directly, a trusted desktop entry starts its Exec
  // line; an untrusted desktop entry is refused. False when nothing was started.
  virtual bool open(const std::string& pathOrUrl) = 0;
  // The shared MIME database's type of a local file, decided by name and content as file
  // managers decide it ("application/pdf", "application/x-executable"); empty when unknown.
  virtual std::string contentType(const std::string& path) = 0;
};

}  // namespace lz
