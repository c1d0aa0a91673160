#pragma once

#include "core/runtime/app_handle.h"
#include "core/runtime/command.h"

// The updater service's page commands. Each decodes its arguments at once (answering a decoding
// failure right away), then does its network and install work as a task on the task runner and
// answers from there.
namespace larkpost::services::updater::commands {

// Arguments "headers", "timeout", "proxy", "target", "allowDowngrades", all optional. Answers
// null, or {"rid", "currentVersion", "version", "date", "body", "rawJson"} with the offered
// release kept in the resource table under "rid".
void check(const runtime::AppHandle& app, const runtime::CommandCall& call,
           const runtime::Reply& reply);

// Arguments "rid" and "onEvent", optionally "headers" and "timeout". Sends "Started", "Progress"
// and "Finished" events over the channel and answers the handle of the verified package.
void download(const runtime::AppHandle& app, const runtime::CommandCall& call,
              const runtime::Reply& reply);

// Like download, then installs the package; answers null.
void download_and_install(const runtime::AppHandle& app, const runtime::CommandCall& call,
                          const runtime::Reply& reply);

// Arguments "updateRid" and "bytesRid"; installs the downloaded package and answers null.
void install(const runtime::AppHandle& app, const runtime::CommandCall& call,
             const runtime::Reply& reply);

}  // namespace larkpost::services::updater::commands
