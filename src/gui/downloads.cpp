#include "gui/downloads.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <utility>

#include "core/files/partial_file.h"
#include "core/support/safe_file_name.h"
#include "gui/save_failure.h"

namespace larkpost::gui {

// What the application keeps about one download. It lives as long as the download object.
struct Downloads::Transfer {
  Downloads* owner = nullptr;
  std::optional<std::size_t> record;  // set when the user is asked
  std::string partial;                // set once the user has chosen where to save
  std::string target;
  bool ended = false;  // failed or cancelled
};

namespace {

constexpr const char* kTransferKey = "larkpost-transfer";

std::string downloads_folder() {
  const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  return folder != nullptr && g_file_test(folder, G_FILE_TEST_IS_DIR) ? folder : g_get_home_dir();
}

GtkWindow* window_of(WebKitDownload* download) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (view == nullptr) {
    return nullptr;
  }
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  return GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

// An answer given ahead of the dialog, delivered from the main loop as a dialog's answer would be.
struct QueuedAnswer {
  std::function<void(SaveAnswer)> deliver;
  SaveAnswer answer;
};

gboolean deliver_queued_answer(gpointer data) {
  auto* queued = static_cast<QueuedAnswer*>(data);
  queued->deliver(std::move(queued->answer));
  delete queued;
  return G_SOURCE_REMOVE;
}

}  // namespace

void Downloads::attach(WebKitWebContext* web, runtime::AppHandle app) {
  app_ = std::move(app);
  g_signal_connect(web, "download-started", G_CALLBACK(on_started), this);
}

void Downloads::on_started(WebKitWebContext*, WebKitDownload* download, gpointer self) {
  auto* transfer = new Transfer;
  transfer->owner = static_cast<Downloads*>(self);
  g_object_set_data_full(G_OBJECT(download), kTransferKey, transfer,
                         [](gpointer data) { delete static_cast<Transfer*>(data); });
  // Released when the download has finished, so its transfer is there for every signal.
  g_object_ref(download);
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), transfer);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), transfer);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), transfer);
}

gboolean Downloads::on_decide_destination(WebKitDownload* download, gchar* suggested,
                                          gpointer data) {
  auto& transfer = *static_cast<Transfer*>(data);
  Downloads& self = *transfer.owner;
  transfer.record = self.records_.size();
  self.records_.push_back({.folder = downloads_folder(),
                           .name = support::safe_file_name(suggested != nullptr ? suggested : "")});
  const Record& record = self.records_.back();

  // The download waits, without a destination, until it is given one or cancelled. It may fail
  // and finish meanwhile, so the answer keeps a reference of its own.
  std::shared_ptr<WebKitDownload> held(WEBKIT_DOWNLOAD(g_object_ref(download)), g_object_unref);
  std::function<void(SaveAnswer)> answer = [held](SaveAnswer path) {
    auto& transfer = *static_cast<Transfer*>(g_object_get_data(G_OBJECT(held.get()), kTransferKey));
    transfer.owner->save_to(held.get(), transfer, path);
  };
  if (!self.answers_.empty()) {
    g_idle_add(deliver_queued_answer,
               new QueuedAnswer{std::move(answer), std::move(self.answers_.front())});
    self.answers_.pop_front();
  } else {
    ask_where_to_save(window_of(download), record.folder, record.name, std::move(answer));
  }
  return TRUE;
}

void Downloads::save_to(WebKitDownload* download, Transfer& transfer, const SaveAnswer& answer) {
  Record& record = records_[*transfer.record];
  if (transfer.ended) {
    // It failed while the user was choosing.
    return;
  }
  if (!answer) {
    record.state = State::Cancelled;
    webkit_download_cancel(download);
    return;
  }
  const std::string folder = std::filesystem::path(*answer).parent_path().string();
  auto partial = files::reserve_partial_file(folder);
  if (!partial) {
    // Nothing can be written there; the download ends as failed.
    tell_failure(download, record, *answer, "Cannot write to " + folder + ": " + partial.error());
    webkit_download_cancel(download);
    return;
  }
  transfer.partial = std::move(*partial);
  transfer.target = *answer;
  record.state = State::Saving;
  // The partial file exists already: it was created to reserve its name.
  webkit_download_set_allow_overwrite(download, TRUE);
  gchar* uri = g_filename_to_uri(transfer.partial.c_str(), nullptr, nullptr);
  webkit_download_set_destination(download, uri);
  g_free(uri);
}

void Downloads::tell_failure(WebKitDownload* download, Record& record, const std::string& target,
                             std::string reason) {
  record.state = State::Failed;
  record.failure = std::move(reason);
  show_save_failure(window_of(download), std::filesystem::path(target).filename().string(),
                    record.failure);
}

void Downloads::on_failed(WebKitDownload* download, GError* error, gpointer data) {
  auto& transfer = *static_cast<Transfer*>(data);
  transfer.ended = true;
  if (transfer.record) {
    Record& record = transfer.owner->records_[*transfer.record];
    if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_DESTINATION)) {
      // The disk or the folder refused the data on the way.
      transfer.owner->tell_failure(download, record, transfer.target, error->message);
    } else if (record.state != State::Cancelled) {
      record.state = State::Failed;
    }
  }
  if (!transfer.partial.empty()) {
    files::discard_partial_file(transfer.partial);
  }
}

void Downloads::on_finished(WebKitDownload* download, gpointer data) {
  auto& transfer = *static_cast<Transfer*>(data);
  Downloads& self = *transfer.owner;
  if (!transfer.ended && !transfer.partial.empty()) {
    Record& record = self.records_[*transfer.record];
    if (auto completed = files::complete_partial_file(transfer.partial, transfer.target)) {
      record.state = State::Complete;
      self.finished_(*self.app_, std::filesystem::path(transfer.target).filename().string());
    } else {
      files::discard_partial_file(transfer.partial);
      self.tell_failure(download, record, transfer.target,
                        "Cannot save as " + transfer.target + ": " + completed.error());
    }
  }
  g_object_unref(download);
}

}  // namespace larkpost::gui
