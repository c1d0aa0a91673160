#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "core/runtime/app_handle.h"
#include "core/runtime/download_hook.h"
#include "gui/save_dialog.h"

namespace larkpost::gui {

// Every download of the application's web views asks first: the save dialog opens in the user's
// Downloads folder (the home directory when there is none) with a safe name proposed, over the
// window the download came from. Cancelling writes nothing. The data is written under a hidden name
// in the chosen folder and renamed to the chosen name once complete; a download that fails leaves
// no file under either name, and one that cannot be written (the folder, the disk or the final
// name refuses it) tells the user in a dialog naming the file and the reason. The finished hook
// hears of each completed file. Main thread only.
class Downloads {
 public:
  enum class State { Asking, Cancelled, Saving, Failed, Complete };

  // One download as far as it has gone: where the save dialog opened and the name it proposed.
  struct Record {
    std::string folder;
    std::string name;
    State state = State::Asking;
    // Why the chosen file could not be written, as the user was told; empty otherwise.
    std::string failure = {};
  };

  explicit Downloads(runtime::DownloadHook finished) : finished_(std::move(finished)) {}
  Downloads(const Downloads&) = delete;
  Downloads& operator=(const Downloads&) = delete;

  // Takes over the downloads of `web`. Once only.
  void attach(WebKitWebContext* web, runtime::AppHandle app);

  // For the test hooks: the next save dialog is not shown but answered with `answer`, as a person
  // would answer it. Answers are used in the order given.
  void answer_next_save_dialog(SaveAnswer answer) { answers_.push_back(std::move(answer)); }
  // For the test hooks: every download so far, in the order they began.
  [[nodiscard]] const std::vector<Record>& records() const { return records_; }

 private:
  struct Transfer;
  static void on_started(WebKitWebContext*, WebKitDownload* download, gpointer self);
  static gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data);
  static void on_failed(WebKitDownload* download, GError*, gpointer data);
  static void on_finished(WebKitDownload* download, gpointer data);
  void save_to(WebKitDownload* download, Transfer& transfer, const SaveAnswer& answer);
  void tell_failure(WebKitDownload* download, Record& record, const std::string& target,
                    std::string reason);

  runtime::DownloadHook finished_;
  std::optional<runtime::AppHandle> app_;
  std::deque<SaveAnswer> answers_;
  std::vector<Record> records_;
};

}  // namespace larkpost::gui
