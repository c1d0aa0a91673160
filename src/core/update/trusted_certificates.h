#pragma once

#include <expected>
#include <memory>
#include <string>

using GTlsDatabase = struct _GTlsDatabase;

namespace larkpost::update {

// The certificates in `file` as a TLS database, read once for as long as any caller holds it, or
// GIO's reason why the file could not be read.
//
// While it is held it is also GIO's default database. Every TLS connection asks for the default
// while it is set up, before libsoup hands it the session's own database, and GIO's own default is
// the system's whole store: parsed on the first connection and kept for the life of the process,
// some 4.5 MiB, which nothing then uses. When the last holder lets go, the database is freed and
// GIO's default is its own again, built only if something asks for it.
std::expected<std::shared_ptr<GTlsDatabase>, std::string> trusted_certificates(
    const std::string& file);

}  // namespace larkpost::update
