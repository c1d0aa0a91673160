#include "core/update/trusted_certificates.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <fstream>

#include "core/update/http_client.h"
#include "scripted_server.h"
#include "support/temp_dir.h"

namespace larkpost::update {
namespace {

using larkpost::testing::TempDir;
using testing::ScriptedServer;

// The file GIO's default database reads, or "" when the default is not a file's (GIO's own is
// the system store, which this builds when there is no other).
std::string default_database_file() {
  GTlsDatabase* database = g_tls_backend_get_default_database(g_tls_backend_get_default());
  std::string file;
  if (G_IS_TLS_FILE_DATABASE(database)) {
    gchar* anchors = nullptr;
    g_object_get(database, "anchors", &anchors, nullptr);
    file = anchors;
    g_free(anchors);
  }
  g_object_unref(database);
  return file;
}

// One HTTPS request through a client that trusts the server's CA, the client kept alive.
TEST(TrustedCertificateDatabase, AreGiosDefaultOnlyWhileAClientHoldsThem) {
  TempDir tls;
  ScriptedServer server(tls.path().string());
  server.route("/latest.json", {{{"status", 204}}});
  const std::string ca = (tls.path() / "ca.pem").string();
  {
    ClientOptions options;
    options.certificate_file = ca;
    auto client = HttpClient::create(options);
    ASSERT_TRUE(client);
    auto got = client->get(
        server.https_url("/latest.json"), {}, {1024, "update manifest"},
        [](const ResponseHead&) { return Flow::proceed; }, [](auto) {});
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ(default_database_file(), ca);

    auto same = trusted_certificates(ca);
    ASSERT_TRUE(same);
    auto again = trusted_certificates(ca);
    EXPECT_EQ(same->get(), again->get());
  }
  EXPECT_EQ(default_database_file(), "");
}

TEST(TrustedCertificateDatabase, AFileOfNoCertificatesIsRefusedAndChangesNothing) {
  TempDir directory;
  const auto file = directory.path() / "ca.pem";
  std::ofstream(file) << "not a certificate\n";
  auto database = trusted_certificates(file.string());
  ASSERT_FALSE(database);
  EXPECT_FALSE(database.error().empty());
  EXPECT_EQ(default_database_file(), "");
}

}  // namespace
}  // namespace larkpost::update
