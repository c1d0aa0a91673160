#include "startup/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace larkpost::startup {

void fatal(std::string_view message) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  std::exit(101);
}

}  // namespace larkpost::startup
