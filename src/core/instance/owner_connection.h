#pragma once

#include <gio/gio.h>

#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/instance/bus_names.h"

namespace larkpost::instance {

// Why a process did not become the owner of the single-instance name.
enum class ClaimFailure {
  name_taken,   // another process owns the name: this is a later instance
  unavailable,  // no bus, a refused or failed connection, any other error: run unguarded
};

// Receives one "ExecuteCallback" call: the caller's arguments and working directory. Runs one
// call at a time, in the order the calls came: on the bus thread, where the caller gets its reply
// when this returns, or, for calls held before there was a receiver, on the thread that sets it.
using CallReceiver = std::function<void(std::vector<std::string> argv, std::string cwd)>;

// The owner's own connection to the session bus: it owns the single-instance name and serves the
// single-instance object, on a bus thread of its own with its own main context.
class OwnerConnection {
 public:
  // Connects to the bus at `address`, serves the object at `names.object_path`, then asks for
  // `names.bus_name` without queueing and without replacing an owner. The object is served
  // before the name is asked for, so a caller that finds the name owned finds the object too.
  // The bus thread starts only when the name is ours. Calls are answered from then on; until a
  // receiver is set they are held for it.
  [[nodiscard]] static std::expected<std::unique_ptr<OwnerConnection>, ClaimFailure> claim(
      const std::string& address, const BusNames& names);

  // Stops serving (waiting for a call in progress to finish) and closes the connection.
  ~OwnerConnection();
  OwnerConnection(const OwnerConnection&) = delete;
  OwnerConnection& operator=(const OwnerConnection&) = delete;

  // Hands the calls held so far, then every later call, to `receiver`. Any thread but the bus
  // thread; a call in progress finishes with the receiver it started with.
  void receive_with(CallReceiver receiver);

  // Gives the name back to the bus and waits for the answer, which is ignored. Any thread but
  // the bus thread.
  void release_name(const std::string& bus_name) const;

 private:
  explicit OwnerConnection(GDBusConnection* connection) : connection_(connection) {}
  [[nodiscard]] bool serve_object(const std::string& object_path);
  static void on_method_call(GDBusConnection* connection, const gchar* sender, const gchar* path,
                             const gchar* interface, const gchar* method, GVariant* body,
                             GDBusMethodInvocation* invocation, gpointer self);

  GDBusConnection* connection_;
  GMainContext* context_ = g_main_context_new();
  GMainLoop* loop_ = g_main_loop_new(context_, FALSE);
  guint registration_ = 0;
  struct Call {
    std::vector<std::string> argv;
    std::string cwd;
  };
  std::mutex receiver_mutex_;
  CallReceiver receiver_;   // empty until set
  std::vector<Call> held_;  // calls answered before there was a receiver
  std::thread thread_;
};

}  // namespace larkpost::instance
