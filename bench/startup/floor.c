/* The start-up floor: the least a GTK program can do to show one page in WebKitGTK. One window
 * of the main window's size holding one web view with the default web context, loading the URL
 * given as its last argument; with --sandbox, web processes run in WebKit's sandbox as the
 * application's do. With --certificate PEM HOST the web view accepts that certificate from
 * HOST, as the test build accepts the one LARKPOST_TEST_SERVICE_CERTIFICATE names. The start-up
 * benchmark compares the application against it. */
#include <gtk/gtk.h>
#include <string.h>
#include <webkit2/webkit2.h>

static int usage(const char* program) {
  g_printerr("usage: %s [--sandbox] [--certificate PEM HOST] URL\n", program);
  return 2;
}

int main(int argc, char** argv) {
  gboolean sandbox = FALSE;
  const char* certificate_file = NULL;
  const char* certificate_host = NULL;
  int next = 1;
  for (; next < argc - 1; ++next) {
    if (strcmp(argv[next], "--sandbox") == 0) {
      sandbox = TRUE;
    } else if (strcmp(argv[next], "--certificate") == 0 && next + 2 < argc - 1) {
      certificate_file = argv[++next];
      certificate_host = argv[++next];
    } else {
      return usage(argv[0]);
    }
  }
  if (next != argc - 1) {
    return usage(argv[0]);
  }
  const char* url = argv[next];
  gtk_init(&argc, &argv);
  WebKitWebContext* web = webkit_web_context_get_default();
  if (sandbox) {
    webkit_web_context_set_sandbox_enabled(web, TRUE);
  }
  if (certificate_file != NULL) {
    GError* error = NULL;
    GTlsCertificate* certificate = g_tls_certificate_new_from_file(certificate_file, &error);
    if (certificate == NULL) {
      g_printerr("%s: %s\n", argv[0], error->message);
      return 2;
    }
    webkit_web_context_allow_tls_certificate_for_host(web, certificate, certificate_host);
    g_object_unref(certificate);
  }

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Larkpost floor");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), url);

  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
