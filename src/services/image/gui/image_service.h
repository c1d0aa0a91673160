#pragma once

#include <memory>

#include "core/runtime/service.h"

namespace larkpost::services::image {

// The "image" service: makes RGBA images from pixels ("new"), encoded bytes ("from_bytes") or a
// picture file ("from_path"), keeps them in the application's resource table and answers their
// resource ids; "rgba" and "size" read an image back by id.
[[nodiscard]] std::unique_ptr<runtime::Service> make_image_service();

}  // namespace larkpost::services::image
