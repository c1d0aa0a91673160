#include "gui/save_dialog.h"

#include <utility>

namespace larkpost::gui {

namespace {

using Answer = std::function<void(SaveAnswer)>;

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  SaveAnswer path;
  if (response == GTK_RESPONSE_ACCEPT) {
    // GTK gives null when the choice has no local path. The answer then stays empty, just as for a
    // cancel.
    if (gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      path = chosen;
      g_free(chosen);
    }
  }
  (*static_cast<Answer*>(data))(std::move(path));
  // The reference the dialog was created with; the answer goes with the dialog.
  g_object_unref(dialog);
}

}  // namespace

void ask_where_to_save(GtkWindow* parent, const std::string& folder, const std::string& name,
                       std::function<void(SaveAnswer)> answer) {
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      "Save File", parent, GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_current_folder(chooser, folder.c_str());
  gtk_file_chooser_set_current_name(chooser, name.c_str());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  // The dialog pointer is kept nowhere else, so the response handler is where its creation
  // reference ends.
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(on_response), new Answer(std::move(answer)),
      [](gpointer data, GClosure*) { delete static_cast<Answer*>(data); }, G_CONNECT_DEFAULT);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace larkpost::gui
