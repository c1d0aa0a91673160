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
// The script-message handler behind window.ipc.postMessage. It exists only in the bridge's own
// script world, where the message route's relay runs and page scripts cannot reach.
inline constexpr std::string_view kMessageHandler = "larkpost";
inline constexpr std::string_view kBridgeWorld = "larkpost-bridge";
// The document events that carry a message-route text to the relay and an answer back.
inline constexpr std::string_view kSendEvent = "larkpost-ipc-send";
inline constexpr std::string_view kAnswerEvent = "larkpost-ipc-answer";
// The relay's function that hands an answer to its page if the answer is for that document.
inline constexpr std::string_view kDeliverFunction = "__larkpostDeliver";
// The scheme of the scheme route.
inline constexpr std::string_view kIpcScheme = "ipc";

}  // namespace larkpost::bridge::names
