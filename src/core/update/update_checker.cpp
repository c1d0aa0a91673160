#include "core/update/update_checker.h"

#include <exception>
#include <new>

#include "core/support/program_path.h"
#include "core/update/endpoint_template.h"
#include "core/update/json_document.h"
#include "core/update/platform_selection.h"
#include "core/update/request_headers.h"

namespace larkpost::update {

namespace {

std::unexpected<UpdateError> fail(std::string message) {
  return std::unexpected(UpdateError{std::move(message)});
}

// What one endpoint answered.
struct EndpointAnswer {
  int status = 0;
  std::string body;  // read only for a 2xx status other than 204
};

bool is_success(int status) {
  return status >= 200 && status < 300;
}

std::expected<EndpointAnswer, HttpFailure> ask(HttpClient& client, const std::string& url,
                                               const HeaderList& headers) {
  EndpointAnswer answer;
  auto done = client.get(
      url, headers, {kMaxManifestSize, "update manifest"},
      [&](const ResponseHead& head) {
        answer.status = head.status;
        return is_success(head.status) && head.status != 204 ? Flow::proceed : Flow::stop;
      },
      [&](std::span<const std::byte> chunk) {
        answer.body.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
      });
  if (!done) {
    return std::unexpected(std::move(done.error()));
  }
  return answer;
}

}  // namespace

std::expected<UpdateChecker, UpdateError> UpdateChecker::create(const UpdateConfig& config,
                                                                std::string_view app_version,
                                                                CheckOptions options,
                                                                const ProgramFacts& program) {
  if (config.endpoints.empty()) {
    return fail("Updater does not have any endpoints set.");
  }
  auto version = support::parse_version(app_version);
  if (!version) {
    return fail(std::move(version.error()));
  }
  auto executable = support::running_executable_path();
  if (!executable) {
    return fail(std::move(executable.error()));
  }
  UpdateChecker checker;
  checker.endpoints_ = config.endpoints;
  checker.pubkey_ = config.pubkey;
  checker.current_version_ = std::move(*version);
  checker.request_ = RequestSettings{
      std::move(options.headers),
      ClientOptions{
          .timeout = options.timeout,
          .proxy = std::move(options.proxy),
          .accept_invalid_certs = config.dangerous_accept_invalid_certs,
          .accept_invalid_hostnames = config.dangerous_accept_invalid_hostnames,
          .certificate_file = program.certificate_file,
      },
  };
  checker.target_ = std::move(options.target);
  checker.version_comparison_ = std::move(options.version_comparison);
  checker.package_kind_ = program.package_kind;
  checker.installed_program_ = program.appimage.value_or(*executable);
  return checker;
}

std::expected<std::optional<AvailableUpdate>, UpdateError> UpdateChecker::check() const {
  // Every input is bounded, so running out of memory is the last resort of a failing machine;
  // it, or any other exception, ends the check like any other failure rather than the task.
  try {
    return check_endpoints();
  } catch (const std::bad_alloc&) {
    return fail("Out of memory");
  } catch (const std::exception& error) {
    return fail(error.what());
  }
}

std::expected<std::optional<AvailableUpdate>, UpdateError> UpdateChecker::check_endpoints() const {
  const HeaderList headers = with_default_header(request_.headers, "Accept", "application/json");
  const std::string target = target_.value_or(std::string(kUpdaterOs));
  const std::string current_version = support::to_string(current_version_);
  const EndpointVariables variables{current_version, target, kUpdaterArch,
                                    package_kind_name(package_kind_)};

  std::optional<UpdateError> last_error;
  std::optional<JsonDocument> document;
  std::optional<Manifest> manifest;
  for (const url::Url& endpoint : endpoints_) {
    auto url = url::parse(fill_endpoint_template(endpoint.href(), variables));
    if (!url) {
      return fail(std::move(url.error()));
    }
    auto client = HttpClient::create(request_.client);
    if (!client) {
      return fail(std::move(client.error()));
    }
    auto answer = ask(*client, url->href(), headers);
    if (!answer) {
      if (answer.error().after_head) {
        return fail(std::move(answer.error().message));
      }
      last_error = UpdateError{std::move(answer.error().message)};
      continue;
    }
    if (answer->status == 204) {
      return std::nullopt;
    }
    if (!is_success(answer->status)) {
      continue;
    }
    auto parsed = parse_json_document(answer->body, kMaxManifestDepth);
    if (!parsed) {
      return fail(std::move(parsed.error()));
    }
    auto read = read_manifest(*parsed);
    if (!read) {
      last_error = UpdateError{std::move(read.error())};
      continue;
    }
    document = std::move(*parsed);
    manifest = std::move(*read);
    last_error.reset();
    break;
  }
  if (last_error) {
    return std::unexpected(std::move(*last_error));
  }
  if (!manifest) {
    return fail("Could not fetch a valid release JSON from the remote");
  }

  const bool offered = version_comparison_ ? version_comparison_(current_version_, *manifest)
                                           : manifest->version > current_version_;
  // The download is selected even when nothing is offered, so a manifest without an entry for
  // this machine is reported either way.
  auto download = select_download(*manifest, target_, package_kind_);
  if (!download) {
    return fail(std::move(download.error()));
  }
  if (!offered) {
    return std::nullopt;
  }
  return AvailableUpdate{
      .current_version = current_version,
      .version = support::to_string(manifest->version),
      .date = manifest->pub_date,
      .notes = std::move(manifest->notes),
      .download_url = std::move(download->url),
      .signature = std::move(download->signature),
      .raw_json = std::move(document->value),
      .target = target,
      .installed_program = installed_program_,
      .package_kind = package_kind_,
      .request = request_,
      .pubkey = pubkey_,
  };
}

}  // namespace larkpost::update
