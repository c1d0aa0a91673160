#pragma once

#include <string>

namespace larkpost::runtime {

// A script that every page of a window runs at document start, in the top frame only.
struct PageScript {
  std::string source;
  // The script world it runs in; empty for the page's own.
  std::string world;
};

}  // namespace larkpost::runtime
