#include "core/update/package_kind.h"

// Lives in read-only data as one run of bytes: the prefix, then the letters the packager
// overwrites. No other text of the program contains the prefix. External linkage keeps the
// compiler from also writing the text into the debugging information as a known value.
extern "C" const char larkpost_package_kind_marker[28] = "__LARKPOST_PACKAGE_KIND_DEB";
