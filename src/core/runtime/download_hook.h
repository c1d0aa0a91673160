#pragma once

#include <functional>
#include <string>

#include "core/runtime/app_handle.h"

namespace larkpost::runtime {

// Called on the main thread once for each download that is complete, with the name of the file it
// was saved as (the last component of the path the user chose).
using DownloadHook = std::function<void(const AppHandle&, const std::string& file_name)>;

}  // namespace larkpost::runtime
