#include <gtest/gtest.h>

#include <expected>
#include <regex>

#include "core/bridge/invoke_key.h"
#include "core/bridge/message_route.h"
#include "core/bridge/page_input.h"
#include "core/bridge/page_names.h"
#include "core/bridge/page_scripts.h"
#include "core/bridge/scheme_route.h"

namespace larkpost::bridge {
namespace {

SchemeRequest valid_request() {
  return {"POST",
          "/plugin%3Aos%7Clocale",
          {{"Content-Type", "application/json"},
           {"Larkpost-Callback", "12"},
           {"Larkpost-Error", "4294967295"},
           {"Larkpost-Invoke-Key", "k.e-y:Z85/"},
           {"Origin", "app://localhost"}}};
}

// A request read as the scheme reads it: the headers, then the body.
std::expected<IpcCall, std::string> parse(const SchemeRequest& request,
                                          std::vector<std::uint8_t> body) {
  auto head = read_scheme_head(request);
  if (!head)
    return std::unexpected(head.error());
  return take_scheme_body(std::move(*head), std::move(body));
}

std::vector<std::uint8_t> bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

// Compares names exactly, case included, and returns the first match. The marker for a missing
// header makes the absence visible in a failed comparison.
std::string header_of(const SchemeAnswer& answer, std::string_view name) {
  for (const auto& [n, v] : answer.headers) {
    if (n == name)
      return v;
  }
  return "<absent>";
}

TEST(SchemeRoute, ReadsACompleteRequest) {
  auto call = parse(valid_request(), bytes("{}"));
  ASSERT_TRUE(call) << call.error();
  EXPECT_EQ(call->command, "plugin:os|locale");
  EXPECT_EQ(call->callback, 12u);
  EXPECT_EQ(call->error, 4294967295u);
  EXPECT_EQ(call->invoke_key, "k.e-y:Z85/");
  EXPECT_EQ(call->origin_url, "app://localhost");
  EXPECT_EQ(std::get<nlohmann::json>(call->payload), nlohmann::json::object());
}

TEST(SchemeRoute, TakesRawBytesWithoutOrWithOctetStreamContentType) {
  for (const char* type : {"", "application/octet-stream"}) {
    auto request = valid_request();
    if (*type == '\0') {
      std::erase_if(request.headers, [](const auto& h) { return h.first == "Content-Type"; });
    } else {
      request.headers[0].second = type;
    }
    auto call = parse(request, {0, 255, 7});
    ASSERT_TRUE(call) << call.error();
    EXPECT_EQ(std::get<std::vector<std::uint8_t>>(call->payload),
              (std::vector<std::uint8_t>{0, 255, 7}));
  }
}

// Each is refused from the headers alone, so no body is ever read for it.
TEST(SchemeRoute, NamesWhatIsWrongWithTheHeaders) {
  struct Case {
    std::string header;
    std::optional<std::string> value;  // nothing: the header is left out
    std::string error;
  };
  const Case cases[] = {
      {"Content-Type", "text/html", "unknown content type"},
      {"Content-Type", "text/plain", "unknown content type"},
      {"Larkpost-Invoke-Key", std::nullopt, "missing Larkpost-Invoke-Key header"},
      {"Larkpost-Invoke-Key", "two words", "Larkpost-Invoke-Key header value must be a string"},
      {"Origin", std::nullopt, "missing Origin header"},
      {"Origin", "not a url", "Origin header is not a valid URL"},
      {"Larkpost-Callback", std::nullopt, "missing Larkpost-Callback header"},
      {"Larkpost-Callback", "-1", "Larkpost-Callback header value must be a numeric string"},
      {"Larkpost-Error", "4294967296", "Larkpost-Error header value must be a numeric string"},
      {"Larkpost-Error", "1e3", "Larkpost-Error header value must be a numeric string"},
      {"Content-Length", "16777217", "request body is larger than 16 MiB"},
      {"Content-Length", "99999999999999999999999", "request body is larger than 16 MiB"},
  };
  for (const Case& c : cases) {
    auto request = valid_request();
    std::erase_if(request.headers, [&](const auto& h) { return h.first == c.header; });
    if (c.value)
      request.headers.emplace_back(c.header, *c.value);
    auto head = read_scheme_head(request);
    ASSERT_FALSE(head) << c.header;
    EXPECT_EQ(head.error(), c.error);
  }
  auto request = valid_request();
  request.headers.emplace_back("Content-Length", "16777216");
  EXPECT_TRUE(read_scheme_head(request));
}

TEST(SchemeRoute, RefusesHostileBodies) {
  const std::size_t limit = kMaxPageInputBytes;
  struct Case {
    const char* what;
    const char* type;
    std::string body;
    std::optional<std::string> error;  // nothing: the call is read
  };
  const Case cases[] = {
      {"bytes at the limit", "application/octet-stream", std::string(limit, 'x'), std::nullopt},
      {"bytes past the limit", "application/octet-stream", std::string(limit + 1, 'x'),
       "request body is larger than 16 MiB"},
      {"JSON past the limit", "application/json", "[" + std::string(limit, ' ') + "]",
       "request body is larger than 16 MiB"},
      {"a flood of brackets", "application/json", std::string(limit, '['),
       "request body is nested deeper than 128 levels"},
      {"129 levels", "application/json", std::string(129, '[') + std::string(129, ']'),
       "request body is nested deeper than 128 levels"},
      {"128 levels", "application/json",
       std::string(127, '[') + "{\"a\":1}" + std::string(127, ']'), std::nullopt},
      {"brackets in strings", "application/json",
       "[\"\\\"" + std::string(200, '[') + "\", {\"" + std::string(200, '{') + "\":1}]",
       std::nullopt},
      {"not JSON", "application/json", "{\"a\":", "request body is not valid JSON"},
  };
  for (const Case& c : cases) {
    auto request = valid_request();
    request.headers[0].second = c.type;
    auto call = parse(request, bytes(c.body));
    if (c.error) {
      ASSERT_FALSE(call) << c.what;
      EXPECT_EQ(call.error(), *c.error) << c.what;
    } else {
      EXPECT_TRUE(call) << c.what << ": " << call.error();
    }
  }
}

TEST(SchemeRoute, EveryAnswerCarriesTheCorsHeaders) {
  const SchemeAnswer answers[] = {answer_call(runtime::Answer::success(1)),
                                  answer_call(runtime::Answer::failure("no")),
                                  answer_call(runtime::Answer::bytes({1})),
                                  answer_preflight(),
                                  answer_failure("x"),
                                  answer_wrong_method()};
  for (const auto& answer : answers) {
    EXPECT_EQ(header_of(answer, "Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(header_of(answer, "Access-Control-Expose-Headers"), names::kResponseHeader);
  }
  EXPECT_EQ(header_of(answers[0], "Larkpost-Response"), "ok");
  EXPECT_EQ(answers[0].content_type, "application/json");
  EXPECT_EQ(header_of(answers[1], "Larkpost-Response"), "error");
  EXPECT_EQ(std::string(answers[1].body.begin(), answers[1].body.end()), "\"no\"");
  EXPECT_EQ(answers[2].content_type, "application/octet-stream");
  EXPECT_EQ(header_of(answers[3], "Access-Control-Allow-Headers"), "*");
  EXPECT_EQ(answers[5].status, 405);
  EXPECT_EQ(std::string(answers[5].body.begin(), answers[5].body.end()),
            "only POST and OPTIONS are allowed");
}

TEST(MessageRoute, ReadsAMessageAndTakesTheOriginFromThePage) {
  // The message has no origin member; the origin is the page URL passed as the second argument.
  auto call = parse_message(
      R"({"cmd":"plugin:os|locale","callback":1,"error":2,"payload":[1,2],"__invokeKey":"k",)"
      R"("options":{"headers":{"X-A":"b"},"customProtocolIpcBlocked":true}})",
      "https://mail.larkpost.app/inbox");
  ASSERT_TRUE(call) << call.error();
  EXPECT_EQ(call->command, "plugin:os|locale");
  EXPECT_EQ(call->invoke_key, "k");
  EXPECT_EQ(call->origin_url, "https://mail.larkpost.app/inbox");
  // Header names are stored in lower case, so X-A is found as x-a.
  EXPECT_EQ(call->headers.at("x-a"), "b");
  // In turn: not an object, cut short, a command that is not a string, a negative id, and no
  // invoke key.
  for (const char* bad : {"[]", "{", R"({"cmd":1,"callback":1,"error":2,"__invokeKey":"k"})",
                          R"({"cmd":"a","callback":-1,"error":2,"__invokeKey":"k"})",
                          R"({"cmd":"a","callback":1,"error":2})"}) {
    EXPECT_FALSE(parse_message(bad, "")) << bad;
  }
}

TEST(MessageRoute, RefusesHostileTextsWithinTheSameLimits) {
  const std::string message =
      R"({"cmd":"a","callback":1,"error":2,"__invokeKey":"k","payload":PAYLOAD})";
  const auto with_payload = [&](const std::string& payload) {
    std::string text = message;
    return text.replace(text.find("PAYLOAD"), 7, payload);
  };
  const std::pair<std::string, std::string> messages[] = {
      {with_payload("\"" + std::string(kMaxPageInputBytes, 'x') + "\""),
       "message is larger than 16 MiB"},
      {with_payload(std::string(kMaxPageInputBytes / 2, '[')),
       "message is nested deeper than 128 levels"},
  };
  for (const auto& [text, error] : messages) {
    auto call = parse_message(text, "");
    ASSERT_FALSE(call) << error;
    EXPECT_EQ(call.error(), error);
  }
  EXPECT_TRUE(parse_message(with_payload(std::string(127, '[') + std::string(127, ']')), ""));

  const nlohmann::json big = {
      {"url", "u"}, {"document", "d"}, {"text", std::string(kMaxPageInputBytes, 'x')}};
  EXPECT_EQ(parse_relayed(big.dump()).error(), "relayed message is larger than 16 MiB");
  EXPECT_EQ(parse_relayed(std::string(200, '[')).error(),
            "relayed message is nested deeper than 128 levels");
}

TEST(MessageRoute, ReadsWhatTheRelaySends) {
  // The text member is JSON inside a JSON string, and one level of escaping comes off here. It
  // lacks ids and a key yet is accepted, because the message within is not checked at this step.
  auto relayed = parse_relayed(
      R"({"url":"app://localhost/index.html","document":"d1","text":"{\"cmd\":\"a\"}"})");
  ASSERT_TRUE(relayed) << relayed.error();
  EXPECT_EQ(relayed->url, "app://localhost/index.html");
  EXPECT_EQ(relayed->document, "d1");
  EXPECT_EQ(relayed->text, R"({"cmd":"a"})");
  const std::pair<const char*, const char*> bad[] = {
      {"{", "relayed message is not a JSON object"},
      {R"("text")", "relayed message is not a JSON object"},
      {R"({"document":"d","text":"t"})", "relayed message member url must be a string"},
      {R"({"url":"u","document":7,"text":"t"})",
       "relayed message member document must be a string"},
      {R"({"url":"u","document":"d","text":{}})", "relayed message member text must be a string"},
  };
  for (const auto& [envelope, error] : bad) {
    auto result = parse_relayed(envelope);
    ASSERT_FALSE(result) << envelope;
    EXPECT_EQ(result.error(), error);
  }
}

// The two arguments of the relay's deliver call, read back as JSON.
std::pair<nlohmann::json, nlohmann::json> delivery_of(const std::string& script) {
  const std::string call = std::string(names::kDeliverFunction) + "(";
  EXPECT_TRUE(script.starts_with(call) && script.ends_with(")")) << script;
  // Brackets around the argument list turn it into a JSON array, which works because both
  // arguments are JSON literals. The second is a string that holds JSON itself, hence the second
  // parse.
  auto arguments = nlohmann::json::parse(
      "[" + script.substr(call.size(), script.size() - call.size() - 1) + "]");
  return {arguments.at(0), nlohmann::json::parse(arguments.at(1).get<std::string>())};
}

TEST(MessageRoute, AnswerScriptsNameTheDocumentAndCannotBreakOutOfTheirScript) {
  IpcCall call;
  call.callback = 5;
  call.error = 6;
  const std::string hostile = "</script><script>alert(1)</script>\u2028\")";
  auto script = answer_script("doc\"</", call, runtime::Answer::failure(hostile));
  EXPECT_EQ(script.find("</"), std::string::npos);
  EXPECT_EQ(script.find("\u2028"), std::string::npos);
  EXPECT_EQ(delivery_of(script),
            std::pair(nlohmann::json("doc\"</"), nlohmann::json({{"id", 6}, {"data", hostile}})));
  EXPECT_EQ(delivery_of(answer_script("d", call, runtime::Answer::bytes({1, 2}))).second,
            nlohmann::json({{"id", 5}, {"data", {1, 2}}}));
}

TEST(MessageRoute, AnswersKeepTheOrderOfTheirMembers) {
  IpcCall call;
  call.callback = 5;
  nlohmann::ordered_json answer;
  answer["rid"] = 1;
  answer["currentVersion"] = "1.0.0";
  answer["body"] = nlohmann::ordered_json{{"z", 1}, {"a", 2}};
  const std::string script = answer_script("d", call, runtime::Answer::success(answer));
  const std::string call_text = std::string(names::kDeliverFunction) + "(";
  const auto arguments = nlohmann::ordered_json::parse(
      "[" + script.substr(call_text.size(), script.size() - call_text.size() - 1) + "]");
  EXPECT_EQ(arguments.at(1).get<std::string>(),
            R"({"id":5,"data":{"rid":1,"currentVersion":"1.0.0","body":{"z":1,"a":2}}})");
}

TEST(InvokeKey, IsTwentyZ85CharactersFromTheRandomSourceAndFailsWithIt) {
  auto key = make_invoke_key([](std::span<std::uint8_t> out) {
    for (auto& b : out)
      b = 0x86;
    return true;
  });
  ASSERT_TRUE(key);
  // Z85 turns 4 bytes into 5 characters, so 20 characters take 16 bytes. 0x86868686 is 2256963206,
  // whose base 85 digits 43, 20, 7, 38, 26 stand for H, k, 7, C, q.
  EXPECT_EQ(*key, "Hk7CqHk7CqHk7CqHk7Cq");
  EXPECT_EQ(make_invoke_key()->size(), 20u);
  EXPECT_NE(*make_invoke_key(), *make_invoke_key());
  // A source that reports failure must give no key, rather than one made from bytes it did not
  // fill.
  EXPECT_FALSE(make_invoke_key([](std::span<std::uint8_t>) { return false; }));
}

TEST(PageScripts, CarryTheKeyAndLabelsWithNoPlaceholderLeft) {
  auto scripts = bridge_page_scripts("k3y.Z85", false, "main", "main");
  ASSERT_EQ(scripts.before_services.size(), 3u);
  ASSERT_EQ(scripts.after_services.size(), 2u);
  // Only the relay, in its own script world, holds the message handler.
  EXPECT_NE(scripts.relay.find("window.webkit.messageHandlers[\"larkpost\"]"), std::string::npos);
  EXPECT_EQ(scripts.before_services[0].find("messageHandlers"), std::string::npos);
  EXPECT_NE(scripts.before_services[2].find("const INVOKE_KEY = \"k3y.Z85\";"), std::string::npos);
  EXPECT_NE(scripts.before_services[2].find("if (false)"), std::string::npos);
  EXPECT_NE(scripts.after_services[1].find("label: \"main\""), std::string::npos);
  const std::regex placeholder("__[A-Z_]+__[^A-Z_]");
  // Wrapped in a vector so that the loop can treat the single relay script like the two lists.
  std::vector<std::string> relay{scripts.relay};
  for (const auto* part : {&relay, &scripts.before_services, &scripts.after_services}) {
    for (const auto& script : *part) {
      std::smatch found;
      // Names of this form belong in the finished scripts and look like placeholders, so they are
      // taken out before the search.
      std::string without_names = std::regex_replace(script, std::regex("__LARKPOST_[A-Z]+__"), "");
      EXPECT_FALSE(std::regex_search(without_names, found, placeholder)) << found.str();
    }
  }
}

}  // namespace
}  // namespace larkpost::bridge
