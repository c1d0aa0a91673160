#include "core/update/trusted_certificates.h"

#include <gio/gio.h>

#include <mutex>

namespace larkpost::update {

namespace {

std::mutex mutex;
// What the last reader made, for the callers that come while it is held.
std::weak_ptr<GTlsDatabase> shared;
std::string shared_file;
// The database this module made GIO's default, if it is still that.
GTlsDatabase* installed = nullptr;

void release(GTlsDatabase* database) {
  {
    const std::lock_guard lock(mutex);
    if (installed == database) {
      g_tls_backend_set_default_database(g_tls_backend_get_default(), nullptr);
      installed = nullptr;
    }
  }
  g_object_unref(database);
}

}  // namespace

// Every share is declared before the lock that guards it, so a last share, whose release takes
// the lock, is never let go while the lock is held.
std::expected<std::shared_ptr<GTlsDatabase>, std::string> trusted_certificates(
    const std::string& file) {
  std::shared_ptr<GTlsDatabase> earlier;
  {
    const std::lock_guard lock(mutex);
    earlier = shared.lock();
    if (earlier && shared_file == file) {
      return earlier;
    }
  }
  // Read without the lock: another caller meanwhile reads its own copy, which is as good.
  GError* error = nullptr;
  GTlsDatabase* made = g_tls_file_database_new(file.c_str(), &error);
  if (made == nullptr) {
    std::string message = error->message;
    g_error_free(error);
    return std::unexpected(std::move(message));
  }
  std::shared_ptr<GTlsDatabase> database(made, release);
  const std::lock_guard lock(mutex);
  shared_file = file;
  shared = database;
  g_tls_backend_set_default_database(g_tls_backend_get_default(), made);
  installed = made;
  return database;
}

}  // namespace larkpost::update
