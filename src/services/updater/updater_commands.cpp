#include "services/updater/updater_commands.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/runtime/channel.h"
#include "core/runtime/command_args.h"
#include "core/runtime/resource_table.h"
#include "core/support/rfc3339.h"
#include "core/update/download.h"
#include "core/update/install/install.h"
#include "core/update/request_headers.h"
#include "core/url/url.h"
#include "services/updater/updater_settings.h"

namespace larkpost::services::updater::commands {

namespace {

using nlohmann::json;
using HeaderPairs = std::vector<std::pair<std::string, std::string>>;

// A verified package a page downloaded, kept for "install".
struct DownloadedPackage {
  // Stays in memory for as long as the table or a running install task holds the package.
  std::vector<std::byte> bytes;
};

std::unexpected<std::string> invalid_args(const runtime::CommandCall& call, std::string_view key,
                                          std::string_view detail) {
  return std::unexpected("invalid args `" + std::string(key) + "` for command `" + call.command +
                         "`: " + std::string(detail));
}

// An argument that must be a non-negative JSON integer (handles, milliseconds).
std::expected<std::optional<std::uint64_t>, std::string> optional_unsigned(
    const runtime::CommandCall& call, std::string_view key) {
  auto value = runtime::optional_arg<json>(call, key);
  if (!value) {
    return std::unexpected(value.error());
  }
  if (!*value) {
    return std::nullopt;
  }
  const json& number = **value;
  const bool non_negative = number.is_number_unsigned() ||
                            (number.is_number_integer() && number.get<std::int64_t>() >= 0);
  if (!non_negative) {
    return invalid_args(call, key, "expected a non-negative integer, found " + number.dump());
  }
  return number.get<std::uint64_t>();
}

std::expected<std::uint64_t, std::string> required_unsigned(const runtime::CommandCall& call,
                                                            std::string_view key) {
  if (auto present = runtime::required_arg<json>(call, key); !present) {
    return std::unexpected(present.error());
  }
  auto value = optional_unsigned(call, key);
  if (!value) {
    return std::unexpected(value.error());
  }
  return **value;
}

std::optional<std::chrono::milliseconds> to_duration(std::optional<std::uint64_t> millis) {
  if (!millis) {
    return std::nullopt;
  }
  constexpr auto kLongest = static_cast<std::uint64_t>(std::numeric_limits<long>::max());
  // Capped before the cast, because a larger value would turn negative: with a 64-bit long, 2^64-1
  // becomes 2^63-1 milliseconds.
  return std::chrono::milliseconds(static_cast<std::int64_t>(std::min(*millis, kLongest)));
}

std::shared_ptr<runtime::ResourceTable> resources(const runtime::AppHandle& app) {
  return app.state<runtime::ResourceTable>();
}

// The publication date as check() answers it: RFC 3339 text, or null.
std::expected<json, std::string> answer_date(const update::AvailableUpdate& update) {
  if (!update.date) {
    return nullptr;
  }
  auto text = support::format_rfc3339(*update.date);
  if (!text) {
    return std::unexpected(std::string("Failed to format date"));
  }
  return *text;
}

// What check() answers for an offered release kept under the handle `rid`. Pages see the members
// in this order, and rawJson's members in the order the server sent them.
nlohmann::ordered_json release_description(const update::AvailableUpdate& update,
                                           runtime::ResourceTable::Id rid, json date) {
  return nlohmann::ordered_json{
      {"rid", rid},
      {"currentVersion", update.current_version},
      {"version", update.version},
      {"date", std::move(date)},
      {"body", update.notes ? json(*update.notes) : json(nullptr)},
      {"rawJson", update.raw_json},
  };
}

// The arguments download and download_and_install share.
struct DownloadRequest {
  update::AvailableUpdate update;
  runtime::Channel channel;
};

std::expected<DownloadRequest, std::string> read_download_request(
    const runtime::AppHandle& app, const runtime::CommandCall& call) {
  auto rid = required_unsigned(call, "rid");
  if (!rid) {
    return std::unexpected(rid.error());
  }
  auto channel = runtime::Channel::from_arg(app, call, "onEvent");
  if (!channel) {
    return std::unexpected(channel.error());
  }
  auto pairs = runtime::optional_arg<HeaderPairs>(call, "headers");
  if (!pairs) {
    return std::unexpected(pairs.error());
  }
  auto timeout = optional_unsigned(call, "timeout");
  if (!timeout) {
    return std::unexpected(timeout.error());
  }
  auto update = resources(app)->get<update::AvailableUpdate>(*rid);
  if (!update) {
    return std::unexpected(update.error());
  }
  DownloadRequest request{**update, std::move(*channel)};
  if (*pairs) {
    auto headers = update::headers_from_pairs(**pairs, update::Repeats::keep);
    if (!headers) {
      return std::unexpected(headers.error());
    }
    request.update.request.headers = std::move(*headers);
  }
  if (*timeout) {
    request.update.request.client.timeout = to_duration(*timeout);
  }
  return request;
}

// Progress callbacks that report to the page: "Started" with the first chunk, "Progress" with
// every chunk, "Finished" after the last.
struct ChannelProgress {
  update::ProgressCallback on_progress;
  update::FinishCallback on_finish;
};

ChannelProgress channel_progress(const runtime::Channel& channel) {
  auto started = std::make_shared<bool>(false);
  return {
      [channel, started](std::size_t chunk_length, std::optional<std::uint64_t> total) {
        if (!*started) {
          *started = true;
          channel.send({{"event", "Started"},
                        {"data", {{"contentLength", total ? json(*total) : json(nullptr)}}}});
        }
        channel.send({{"event", "Progress"}, {"data", {{"chunkLength", chunk_length}}}});
      },
      [channel] {
        channel.send({{"event", "Finished"}});
      },
  };
}

}  // namespace

void check(const runtime::AppHandle& app, const runtime::CommandCall& call,
           const runtime::Reply& reply) {
  auto pairs = runtime::optional_arg<HeaderPairs>(call, "headers");
  auto timeout = optional_unsigned(call, "timeout");
  auto proxy = runtime::optional_arg<std::string>(call, "proxy");
  auto target = runtime::optional_arg<std::string>(call, "target");
  auto allow_downgrades = runtime::optional_arg<bool>(call, "allowDowngrades");
  for (const std::string* error :
       {pairs ? nullptr : &pairs.error(), timeout ? nullptr : &timeout.error(),
        proxy ? nullptr : &proxy.error(), target ? nullptr : &target.error(),
        allow_downgrades ? nullptr : &allow_downgrades.error()}) {
    if (error != nullptr) {
      reply.error(*error);
      return;
    }
  }

  update::CheckOptions options;
  if (*pairs) {
    auto headers = update::headers_from_pairs(**pairs, update::Repeats::replace);
    if (!headers) {
      reply.error(headers.error());
      return;
    }
    options.headers = std::move(*headers);
  }
  options.timeout = to_duration(*timeout);
  if (*proxy) {
    auto proxy_url = url::parse(**proxy);
    if (!proxy_url) {
      reply.error(proxy_url.error());
      return;
    }
    options.proxy = proxy_url->href();
  }
  options.target = std::move(*target);
  if (allow_downgrades->value_or(false)) {
    options.version_comparison = [](const support::Version& current,
                                    const update::Manifest& release) {
      return release.version != current;
    };
  }

  app.spawn(reply.as_task_failure(), [app, reply, options = std::move(options)]() mutable {
    auto checker = make_update_checker(app, std::move(options));
    if (!checker) {
      reply.error(checker.error().message);
      return;
    }
    auto outcome = checker->check();
    if (!outcome) {
      reply.error(outcome.error().message);
      return;
    }
    if (!*outcome) {
      reply.ok(nullptr);
      return;
    }
    auto date = answer_date(**outcome);
    if (!date) {
      reply.error(date.error());
      return;
    }
    auto update = std::make_shared<update::AvailableUpdate>(std::move(**outcome));
    const runtime::ResourceTable::Id rid = resources(app)->add(update);
    reply.ok(release_description(*update, rid, std::move(*date)));
  });
}

void download(const runtime::AppHandle& app, const runtime::CommandCall& call,
              const runtime::Reply& reply) {
  auto request = read_download_request(app, call);
  if (!request) {
    reply.error(request.error());
    return;
  }
  app.spawn(reply.as_task_failure(), [app, reply, request = std::move(*request)] {
    const ChannelProgress progress = channel_progress(request.channel);
    auto package = update::download(request.update, progress.on_progress, progress.on_finish);
    if (!package) {
      reply.error(package.error().message);
      return;
    }
    auto kept = std::make_shared<DownloadedPackage>(DownloadedPackage{std::move(*package)});
    reply.ok(resources(app)->add(std::move(kept)));
  });
}

void download_and_install(const runtime::AppHandle& app, const runtime::CommandCall& call,
                          const runtime::Reply& reply) {
  auto request = read_download_request(app, call);
  if (!request) {
    reply.error(request.error());
    return;
  }
  app.spawn(reply.as_task_failure(), [reply, request = std::move(*request)] {
    const ChannelProgress progress = channel_progress(request.channel);
    auto package = update::download(request.update, progress.on_progress, progress.on_finish);
    if (!package) {
      reply.error(package.error().message);
      return;
    }
    auto installed = update::install::install_update(request.update, *package);
    if (!installed) {
      reply.error(installed.error().message);
      return;
    }
    reply.ok(nullptr);
  });
}

void install(const runtime::AppHandle& app, const runtime::CommandCall& call,
             const runtime::Reply& reply) {
  auto update_rid = required_unsigned(call, "updateRid");
  if (!update_rid) {
    reply.error(update_rid.error());
    return;
  }
  auto bytes_rid = required_unsigned(call, "bytesRid");
  if (!bytes_rid) {
    reply.error(bytes_rid.error());
    return;
  }
  auto update = resources(app)->get<update::AvailableUpdate>(*update_rid);
  if (!update) {
    reply.error(update.error());
    return;
  }
  auto package = resources(app)->get<DownloadedPackage>(*bytes_rid);
  if (!package) {
    reply.error(package.error());
    return;
  }
  app.spawn(reply.as_task_failure(),
            [reply, update = std::move(*update), package = std::move(*package)] {
              auto installed = update::install::install_update(*update, package->bytes);
              if (!installed) {
                reply.error(installed.error().message);
                return;
              }
              reply.ok(nullptr);
            });
}

}  // namespace larkpost::services::updater::commands
