#pragma once

#include <string_view>

// Names the bridge shares with its page scripts. The scripts receive them by substitution, so
// this is the one place they are spelt.
namespace larkpost::bridge::names {

inline constexpr std::string_view kCallbackHeader = "Larkpost-Callback";
inline constexpr std::string_view kErrorHeader = "Larkpost-Error";
inline constexpr std::string_view kInvokeKeyHeader = "Larkpost-Invoke-Key";
inline constexpr std::string_view kResponseHeader = "Larkpost-Response";
inline constexpr std::string_view kChannelHeader = "Larkpost-Channel-Id";
// Request header names are compared in lower case.
inline constexpr std::string_view kChannelHeaderLower = "larkpost-channel-id";
// The member of a message-route message that carries the invoke key.
inline constexpr std::string_view kInvokeKeyMember = "__invokeKey";
// The command pages use to fetch a channel message the application held back.
inline constexpr std::string_view kChannelFetchCommand = "plugin:channel|fetch";
// The script-message handler behind window.ipc.postMessage.
inline constexpr std::string_view kMessageHandler = "larkpost";
// The scheme of the scheme route.
inline constexpr std::string_view kIpcScheme = "ipc";

}  // namespace larkpost::bridge::names
