#pragma once

namespace larkpost::update {

// Sets SSL_CERT_FILE to "/etc/ssl/certs/ca-certificates.crt" and SSL_CERT_DIR to "/etc/ssl/certs"
// where they are unset; a value already set is never changed. The update requests take their
// trusted certificates from these two variables. It writes the process environment, so the
// program calls it once as its very first step, before any other thread starts.
void ensure_trusted_certificate_paths();

}  // namespace larkpost::update
