#include "core/update/certificate_paths.h"

#include <cstdlib>

namespace larkpost::update {

void ensure_trusted_certificate_paths() {
  // setenv with overwrite 0 leaves a set variable as it is.
  setenv("SSL_CERT_FILE", "/etc/ssl/certs/ca-certificates.crt", 0);
  setenv("SSL_CERT_DIR", "/etc/ssl/certs", 0);
}

}  // namespace larkpost::update
