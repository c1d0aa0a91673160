#include "core/instance/single_instance_guard.h"

#include <gio/gio.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/instance/bus_names.h"
#include "core/instance/name_claim.h"
#include "private_bus.h"
#include "support/fake_runtime.h"
#include "support/temp_dir.h"

namespace larkpost::instance {
namespace {

using larkpost::testing::TempDir;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::PrivateBus;

// One bus for the whole test program, in the environment before any thread starts, so the guard
// finds it where a real launch does.
PrivateBus* bus = nullptr;

// Starts the bus before the first test and stops it after the last one.
class BusEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    bus = new PrivateBus;
    // A fatal failure here keeps the tests from running, so they use `bus` without checking it.
    ASSERT_FALSE(bus->address().empty()) << "dbus-daemon did not start";
    setenv("DBUS_SESSION_BUS_ADDRESS", bus->address().c_str(), 1);
  }
  void TearDown() override { delete bus; }
};
// Registered during static initialisation, before the test run begins. The framework takes
// ownership of the object and deletes it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new BusEnvironment);

// What the handler saw, call by call.
class Recorder {
 public:
  struct Call {
    std::vector<std::string> argv;
    std::string cwd;
    // Lets a test tell whether calls ran off its own thread, and whether they shared one.
    std::thread::id thread;
  };

  // `hold` stretches each call so that overlapping ones would be caught in the act.
  explicit Recorder(std::chrono::milliseconds hold = {}) : hold_(hold) {}

  SecondInstanceHandler handler() {
    return [this](const runtime::AppHandle&, const std::vector<std::string>& argv,
                  const std::string& cwd) {
      {
        std::lock_guard lock(mutex_);
        most_at_once_ = std::max(most_at_once_, ++running_);
      }
      std::this_thread::sleep_for(hold_);
      std::lock_guard lock(mutex_);
      --running_;
      calls_.push_back({argv, cwd, std::this_thread::get_id()});
    };
  }
  std::vector<Call> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  int most_at_once() const {
    std::lock_guard lock(mutex_);
    return most_at_once_;
  }

 private:
  std::chrono::milliseconds hold_;
  mutable std::mutex mutex_;
  std::vector<Call> calls_;
  int running_ = 0;
  int most_at_once_ = 0;
};

// One later launch: its arguments after the program name, and the surroundings it starts in.
struct Probe {
  std::vector<std::string> args;
  std::filesystem::path cwd = std::filesystem::temp_directory_path();
  // Removes `cwd` once the child is inside it, leaving the child in a directory without a path.
  bool delete_cwd = false;
  const char* bus_address = nullptr;  // the test program's bus unless set
};

class SingleInstanceGuardTest : public ::testing::Test {
 protected:
  // The running test's name becomes part of the identifier, for example
  // "com.example.CallsAreServedOneAtATime". The tests share one bus, and this keeps a name held by
  // one from affecting another.
  SingleInstanceGuardTest()
      : identifier_(std::string("com.example.") +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name()),
        names_(bus_names_for(identifier_)) {
    owner_.runtime->ctx.config.identifier = identifier_;
  }

  // Makes the test program the first instance: the name as the program's first step claims it.
  ClaimedName claim() const {
    // An empty result means that someone else held the name and got the command line; a null
    // connection means running unguarded. Neither makes this process the owner. EXPECT is used
    // because ASSERT cannot appear in a function that returns a value.
    auto claimed = claim_or_hand_over(identifier_, {"larkpost-desktop"});
    EXPECT_TRUE(claimed && claimed->connection != nullptr) << "the test program owns no name";
    return claimed ? std::move(*claimed) : ClaimedName{};
  }

  // The guard of the running application, which takes the claimed name over.
  std::unique_ptr<runtime::Service> start_guard(Recorder& recorder, ClaimedName claimed) {
    auto guard = make_single_instance_guard(recorder.handler(), std::move(claimed));
    EXPECT_TRUE(guard->initialise(owner_.handle, nullptr));
    return guard;
  }

  std::unique_ptr<runtime::Service> start_owner(Recorder& recorder) {
    return start_guard(recorder, claim());
  }

  // Runs the probe as a later launch and returns its exit status.
  int launch(const Probe& probe) const {
    GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE);
    // Makes the probe compete for this test's name. The bus address is inherited from the
    // environment set in SetUp() unless the probe overrides it.
    g_subprocess_launcher_setenv(launcher, "PROBE_IDENTIFIER", identifier_.c_str(), TRUE);
    if (probe.bus_address != nullptr) {
      g_subprocess_launcher_setenv(launcher, "DBUS_SESSION_BUS_ADDRESS", probe.bus_address, TRUE);
    }
    g_subprocess_launcher_set_cwd(launcher, probe.cwd.c_str());
    // The callback gets a pointer into probe.cwd, which stays valid because the spawn happens
    // before this function returns.
    if (probe.delete_cwd) {
      // Runs in the child after it has entered the directory: rmdir is safe after fork.
      g_subprocess_launcher_set_child_setup(
          launcher, [](gpointer path) { rmdir(static_cast<const char*>(path)); },
          const_cast<char*>(probe.cwd.c_str()), nullptr);
    }
    // The probe's own path comes first and shows up again as the first forwarded argument. The
    // array borrows the strings of probe.args and must end with a null pointer.
    std::vector<const char*> argv = {SECOND_LAUNCH_PROBE};
    for (const std::string& arg : probe.args) {
      argv.push_back(arg.c_str());
    }
    argv.push_back(nullptr);
    GSubprocess* process = g_subprocess_launcher_spawnv(
        launcher, const_cast<const gchar* const*>(argv.data()), nullptr);
    g_object_unref(launcher);
    // -1 stands for a child that did not start or was ended by a signal, so it cannot be confused
    // with the probe's 0 or 3.
    if (process == nullptr) {
      return -1;
    }
    // Tests with a running guard read the recorder right after this returns. They rely on the
    // probe leaving only once its call has been handled.
    g_subprocess_wait(process, nullptr, nullptr);
    const int status =
        g_subprocess_get_if_exited(process) ? g_subprocess_get_exit_status(process) : -1;
    g_object_unref(process);
    return status;
  }

  bool name_has_owner() const {
    // Asks the daemon over a separate connection, so the answer is the bus's view and not the
    // owner's own state.
    GDBusConnection* connection = bus->connect();
    GVariant* reply = g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", names_.bus_name.c_str()), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    g_object_unref(connection);
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
  }

  // Calls the owner's object directly; the error text, or "" when the call succeeded.
  std::string call_owner(const char* interface, const char* method, GVariant* body,
                         GVariant** reply = nullptr) const {
    GDBusConnection* connection = bus->connect();
    GError* error = nullptr;
    // A freshly built `body` is a floating reference, which the call consumes; the caller must not
    // release it. Null sends no arguments.
    GVariant* answer = g_dbus_connection_call_sync(
        connection, names_.bus_name.c_str(), names_.object_path.c_str(), interface, method, body,
        nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    g_object_unref(connection);
    if (answer == nullptr) {
      // GIO puts the D-Bus error name into the message of a remote error, which lets tests search
      // it for "InvalidArgs".
      std::string message = error->message;
      g_error_free(error);
      return message;
    }
    // A caller that passes `reply` receives the reference and has to release it.
    if (reply != nullptr) {
      *reply = answer;
    } else {
      g_variant_unref(answer);
    }
    return {};
  }

  std::string identifier_;
  BusNames names_;
  larkpost::testing::FakeApp owner_;
};

TEST(BusNames, ComeFromTheIdentifierAlone) {
  struct Case {
    const char* identifier;
    const char* bus_name;
    const char* object_path;
  };
  // Dots become slashes in the path. Hyphens are allowed in a bus name but not in an object path,
  // so "my-app" stays as it is in the first and turns into "my_app" in the second.
  const Case cases[] = {
      {"com.brisklane.larkpost", "com.brisklane.larkpost.SingleInstance",
       "/com/brisklane/larkpost/SingleInstance"},
      {"org.my-app.desk-top", "org.my-app.desk-top.SingleInstance",
       "/org/my_app/desk_top/SingleInstance"},
  };
  for (const Case& c : cases) {
    const BusNames names = bus_names_for(c.identifier);
    EXPECT_EQ(names.bus_name, c.bus_name);
    EXPECT_EQ(names.object_path, c.object_path);
  }
}

TEST_F(SingleInstanceGuardTest, FirstLaunchOwnsTheNameAndServesExactlyTheOneMethod) {
  Recorder recorder;
  auto guard = start_owner(recorder);
  EXPECT_TRUE(name_has_owner());

  GVariant* reply = nullptr;
  ASSERT_EQ(call_owner("org.freedesktop.DBus.Introspectable", "Introspect", nullptr, &reply), "");
  const gchar* xml = nullptr;
  // "&s" borrows the text from `reply`, which is therefore released only at the end.
  g_variant_get(reply, "(&s)", &xml);
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, nullptr);
  ASSERT_NE(node, nullptr) << xml;
  GDBusInterfaceInfo* interface = g_dbus_node_info_lookup_interface(node, kInterfaceName);
  ASSERT_NE(interface, nullptr) << xml;
  // These arrays end with a null pointer, so a filled first slot and a null second one mean
  // exactly one method. An empty list may also be a null array, hence the two-part checks below.
  ASSERT_NE(interface->methods[0], nullptr);
  EXPECT_EQ(interface->methods[1], nullptr);
  EXPECT_TRUE(interface->signals == nullptr || interface->signals[0] == nullptr);
  EXPECT_TRUE(interface->properties == nullptr || interface->properties[0] == nullptr);
  const GDBusMethodInfo* method = interface->methods[0];
  EXPECT_STREQ(method->name, "ExecuteCallback");
  std::vector<std::string> in_args;
  for (GDBusArgInfo** arg = method->in_args; arg != nullptr && *arg != nullptr; ++arg) {
    in_args.push_back(std::string((*arg)->name) + ":" + (*arg)->signature);
  }
  EXPECT_THAT(in_args, ElementsAre("argv:as", "cwd:s"));
  EXPECT_TRUE(method->out_args == nullptr || method->out_args[0] == nullptr);
  g_dbus_node_info_unref(node);
  g_variant_unref(reply);

  EXPECT_EQ(call_owner("org.freedesktop.DBus.Peer", "Ping", nullptr), "");
}

// Until the application exists (the window toolkit is still loading) the name is owned and calls
// are answered; they are held, and the application gets them, in order, when it takes over.
TEST_F(SingleInstanceGuardTest, LaterLaunchWhileTheOwnerIsStillStartingReachesTheApplication) {
  // No guard exists yet: the claim alone has to answer the next two launches, or they would not
  // exit with 0.
  ClaimedName claimed = claim();
  EXPECT_EQ(launch({.args = {"larkpost://early"}}), 0);
  EXPECT_EQ(launch({.args = {"larkpost://earlier-still-waiting"}}), 0);

  Recorder recorder;
  auto guard = start_guard(recorder, std::move(claimed));
  EXPECT_EQ(launch({.args = {"larkpost://later"}}), 0);

  // Nothing waits here, so the two held calls must have reached the handler before the third
  // launch got its answer.
  const auto calls = recorder.calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_THAT(calls[0].argv, ElementsAre(SECOND_LAUNCH_PROBE, "larkpost://early"));
  EXPECT_THAT(calls[1].argv, ElementsAre(SECOND_LAUNCH_PROBE, "larkpost://earlier-still-waiting"));
  EXPECT_THAT(calls[2].argv, ElementsAre(SECOND_LAUNCH_PROBE, "larkpost://later"));
}

TEST_F(SingleInstanceGuardTest, LaterLaunchForwardsItsCommandLineAndExitsWithStatusZero) {
  Recorder recorder;
  auto guard = start_owner(recorder);
  TempDir directory;
  // The child reports its directory with symbolic links resolved, so the expected path has to be
  // resolved too.
  const std::string cwd = std::filesystem::canonical(directory.path());

  EXPECT_EQ(launch({.args = {}, .cwd = cwd}), 0);
  // "--", an argument with a space and an empty one must arrive as they are, neither interpreted,
  // split nor dropped.
  EXPECT_EQ(launch({.args = {"larkpost://inbox", "--", "two words", ""}, .cwd = cwd}), 0);

  const auto calls = recorder.calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_THAT(calls[0].argv, ElementsAre(SECOND_LAUNCH_PROBE));
  EXPECT_EQ(calls[0].cwd, cwd);
  EXPECT_THAT(calls[1].argv,
              ElementsAre(SECOND_LAUNCH_PROBE, "larkpost://inbox", "--", "two words", ""));
  // The handler runs on another thread, so this test needs no main loop to be served.
  EXPECT_NE(calls[0].thread, std::this_thread::get_id());
  EXPECT_TRUE(name_has_owner());
}

// An argument that is not valid UTF-8 travels with each bad sequence replaced by U+FFFD, so no
// argument goes missing and none moves.
TEST_F(SingleInstanceGuardTest, ArgumentsThatAreNotUtf8AreForwardedWithReplacementCharacters) {
  Recorder recorder;
  auto guard = start_owner(recorder);

  // 0xFF is never valid in UTF-8, and 0xC3 announces a continuation byte that "b" is not; each
  // becomes one U+FFFD while the "b" survives. The last argument is a valid three-byte character
  // and passes unchanged. The literals are split because a hex escape would otherwise swallow the
  // following "b".
  EXPECT_EQ(launch({.args = {"a\xFF"
                             "b",
                             "larkpost://in\xC3"
                             "box",
                             "\xE2\x82\xAC"}}),
            0);

  const auto calls = recorder.calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_THAT(calls[0].argv, ElementsAre(SECOND_LAUNCH_PROBE,
                                         "a\xEF\xBF\xBD"
                                         "b",
                                         "larkpost://in\xEF\xBF\xBD"
                                         "box",
                                         "\xE2\x82\xAC"));
}

TEST_F(SingleInstanceGuardTest, WorkingDirectoryThatCannotBeNamedIsForwardedEmpty) {
  Recorder recorder;
  auto guard = start_owner(recorder);
  TempDir deleted;
  TempDir parent;
  // A lone 0xE9 byte is not UTF-8, and a D-Bus string can carry nothing else. Unlike an argument,
  // the directory is sent empty and not with a replacement character, since an altered path would
  // name a different directory.
  const std::filesystem::path not_utf8 = parent.path() / "caf\xE9";
  std::filesystem::create_directory(not_utf8);

  EXPECT_EQ(launch({.args = {"larkpost://inbox"}, .cwd = deleted.path(), .delete_cwd = true}), 0);
  // Confirms that the child did remove its directory, without which the first launch would prove
  // nothing.
  EXPECT_FALSE(std::filesystem::exists(deleted.path()));
  EXPECT_EQ(launch({.args = {}, .cwd = not_utf8}), 0);

  const auto calls = recorder.calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_THAT(calls[0].argv, ElementsAre(SECOND_LAUNCH_PROBE, "larkpost://inbox"));
  EXPECT_EQ(calls[0].cwd, "");
  EXPECT_EQ(calls[1].cwd, "");
}

TEST_F(SingleInstanceGuardTest, CallsAreServedOneAtATime) {
  Recorder recorder(std::chrono::milliseconds(150));
  auto guard = start_owner(recorder);

  std::vector<std::thread> launches;
  // Sized before the threads start, so each writes to its own element and nothing is reallocated.
  // `i` is captured by value because the loop goes on changing it.
  std::vector<int> statuses(3, -1);
  for (std::size_t i = 0; i < statuses.size(); ++i) {
    launches.emplace_back([&, i] { statuses[i] = launch({.args = {std::to_string(i)}}); });
  }
  for (auto& thread : launches) {
    thread.join();
  }

  EXPECT_THAT(statuses, ElementsAre(0, 0, 0));
  const auto calls = recorder.calls();
  ASSERT_EQ(calls.size(), 3u);
  // Three launches overlap and each call lasts 150 ms, so concurrent handling would show up as 2
  // or 3. Their order is left open, as it depends on scheduling.
  EXPECT_EQ(recorder.most_at_once(), 1);
  EXPECT_EQ(calls[1].thread, calls[0].thread);
  EXPECT_EQ(calls[2].thread, calls[0].thread);
}

TEST_F(SingleInstanceGuardTest, MalformedCallIsRefusedAndReachesNoHandler) {
  Recorder recorder;
  auto guard = start_owner(recorder);
  const char* const strings[] = {"x", nullptr};

  // The method takes a list of strings and a string. The bodies have, in turn, a string alone, the
  // list alone, a string in place of the list, a number too many, and no arguments.
  GVariant* bodies[] = {
      g_variant_new("(s)", "larkpost://inbox"),
      g_variant_new("(^as)", strings),
      g_variant_new("(ss)", "larkpost://inbox", "/"),
      g_variant_new("(^assu)", strings, "/", 1u),
      nullptr,
  };
  for (GVariant* body : bodies) {
    const std::string error = call_owner(kInterfaceName, kMethodName, body);
    EXPECT_THAT(error, ::testing::HasSubstr("org.freedesktop.DBus.Error.InvalidArgs"));
  }
  EXPECT_THAT(recorder.calls(), IsEmpty());

  // The owner serves on as before.
  EXPECT_EQ(call_owner(kInterfaceName, kMethodName, g_variant_new("(^ass)", strings, "/tmp")), "");
  ASSERT_EQ(recorder.calls().size(), 1u);
  EXPECT_THAT(recorder.calls()[0].argv, ElementsAre("x"));
  EXPECT_EQ(recorder.calls()[0].cwd, "/tmp");
}

TEST_F(SingleInstanceGuardTest, NameHeldByAProcessThatServesNothingStillEndsTheLaterLaunch) {
  // The holder owns the name but offers no object, so the forwarded call cannot succeed. The later
  // launch must still end with 0: a taken name is enough to stop it.
  GDBusConnection* holder = bus->connect();
  GVariant* reply = g_dbus_connection_call_sync(
      holder, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "RequestName", g_variant_new("(su)", names_.bus_name.c_str(), 4u), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  ASSERT_NE(reply, nullptr);
  g_variant_unref(reply);

  EXPECT_EQ(launch({.args = {"larkpost://inbox"}}), 0);
  // Kept until the launch is over, because closing the connection gives up the name.
  g_object_unref(holder);
}

TEST_F(SingleInstanceGuardTest, WithoutAReachableBusEveryLaunchRunsUnguarded) {
  TempDir directory;
  const std::string missing = "unix:path=" + (directory.path() / "no-bus").string();
  // A socket path that does not exist, a text that is no address at all, and a well-formed TCP
  // address where no bus is expected to listen.
  const char* const addresses[] = {missing.c_str(), "not an address", "tcp:host=127.0.0.1,port=1"};
  for (const char* address : addresses) {
    EXPECT_EQ(launch({.args = {"larkpost://inbox"}, .bus_address = address}), 3) << address;
  }
  // Asked on the test program's own bus: the launches must not have fallen back to it.
  EXPECT_FALSE(name_has_owner());
}

TEST_F(SingleInstanceGuardTest, OwnerGivesTheNameBackAtExit) {
  Recorder recorder;
  auto guard = start_owner(recorder);
  ASSERT_TRUE(name_has_owner());

  // The guard object is still alive, so it is on_exit() that has to release the name, and it must
  // have done so by the time it returns.
  guard->on_exit(owner_.handle);

  EXPECT_FALSE(name_has_owner());
  const char* const strings[] = {"x", nullptr};
  // With no owner the bus itself reports an error; its wording does not matter here.
  EXPECT_NE(call_owner(kInterfaceName, kMethodName, g_variant_new("(^ass)", strings, "")), "");
  EXPECT_THAT(recorder.calls(), IsEmpty());
}

}  // namespace
}  // namespace larkpost::instance
