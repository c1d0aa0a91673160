#include "core/update/manifest.h"

#include <gtest/gtest.h>

#include "core/update/json_document.h"
#include "core/update/platform_selection.h"

namespace larkpost::update {
namespace {

std::expected<JsonDocument, std::string> parse_manifest_text(std::string_view text) {
  return parse_json_document(text, kMaxManifestDepth);
}

std::expected<Manifest, std::string> read(std::string_view text) {
  auto document = parse_manifest_text(text);
  if (!document) {
    return std::unexpected("not JSON: " + document.error());
  }
  return read_manifest(*document);
}

constexpr std::string_view kSig = R"("signature": "c2ln")";

TEST(Manifest, ReadsTheSingleForm) {
  auto manifest = read(R"({"version": "v0.2.0", "notes": "Fixes", "pub_date":
      "2024-05-01T10:20:30+02:00", "url": "https://dl.example/app.deb", "signature": "c2ln",
      "unknown": [1, 2]})");
  ASSERT_TRUE(manifest) << manifest.error();
  // The leading "v" is dropped from the version, the offset +02:00 becomes 120 minutes, and the
  // unknown member is ignored.
  EXPECT_EQ(support::to_string(manifest->version), "0.2.0");
  EXPECT_EQ(manifest->notes, "Fixes");
  ASSERT_TRUE(manifest->pub_date);
  EXPECT_EQ(manifest->pub_date->offset_minutes, 120);
  EXPECT_EQ(std::get<PlatformEntry>(manifest->downloads),
            (PlatformEntry{"https://dl.example/app.deb", "c2ln"}));
}

TEST(Manifest, ReadsThePlatformFormAndTheArrayForm) {
  // "name" is accepted in place of "version", and a platforms object takes precedence over a
  // top-level url. The extra "size" in the entry does no harm.
  auto platforms = read(R"({"name": "1.0.0", "url": "https://ignored.example/", "platforms": {
      "linux-x86_64": {"url": "https://dl.example/a", "signature": "s1", "size": 3}}})");
  ASSERT_TRUE(platforms) << platforms.error();
  EXPECT_EQ(std::get<Platforms>(platforms->downloads).at("linux-x86_64").url,
            "https://dl.example/a");

  // In the array form position decides the meaning: version first, url fifth, signature sixth.
  // Null marks an absent optional field, and repeated leading "v"s are all dropped.
  auto array = read(R"(["vv1.2.3", null, null, null, "https://dl.example/b", "s2"])");
  ASSERT_TRUE(array) << array.error();
  EXPECT_EQ(support::to_string(array->version), "1.2.3");
  EXPECT_EQ(std::get<PlatformEntry>(array->downloads).signature, "s2");
}

TEST(Manifest, InvalidManifestsGetTheirOwnMessage) {
  struct Case {
    std::string text;
    std::string message;
  };
  // "version" and "name" fill the same field, so having both counts as a duplicate. At the top
  // level a null url is treated like a missing one. A missing signature has two wordings, one for
  // the top level and one for an entry inside platforms. February 30 has a valid shape but is no
  // real date.
  const Case cases[] = {
      {R"({"version": "0.2.0", "name": "0.3.0", "url": "https://a/", "signature": "s"})",
       "duplicate field `version`"},
      {R"({"version": "0.2.0", "notes": "a", "notes": "b", "url": "https://a/", "signature": "s"})",
       "duplicate field `notes`"},
      {R"({"version": "1.0.0", "platforms": {"linux-x86_64": {"url": "https://a/", "url":
          "https://b/", "signature": "s"}}})",
       "duplicate field `url`"},
      {R"({"url": "https://a/", "signature": "s"})", "missing field `version`"},
      {R"({"version": "0.2", "url": "https://a/", "signature": "s"})",
       "unexpected end of input after minor version number"},
      {R"({"version": "1.0.0"})", "the `url` field was not set on the updater response"},
      {R"({"version": "1.0.0", "url": "https://a/"})",
       "the `signature` field was not set on the updater response"},
      {R"({"version": "1.0.0", "platforms": null, "url": null, "signature": null})",
       "the `url` field was not set on the updater response"},
      {R"({"version": "1.0.0", "pub_date": "2024-02-30T00:00:00Z", "url": "https://a/",
          "signature": "s"})",
       "invalid value for `pub_date`: "},
      {R"({"version": "1.0.0", "url": "not a url", "signature": "s"})", "invalid URL: "},
      {R"({"version": "1.0.0", "notes": 5, "url": "https://a/", "signature": "s"})",
       "invalid type: number, expected a string"},
      {R"({"version": "1.0.0", "platforms": {"linux-x86_64": {"url": "https://a/"}}})",
       "missing field `signature`"},
      {R"({"version": "1.0.0", "platforms": {"linux-x86_64": "https://a/"}})",
       "invalid type: string, expected a platform entry object"},
      {"null", "invalid type: null, expected an update manifest object or array"},
      {"\"1.0.0\"", "invalid type: string, expected an update manifest object or array"},
      {R"(["1.0.0", null, null, null, "https://a/"])",
       "invalid length 5, expected an array of 6 elements"},
  };
  for (const Case& c : cases) {
    auto manifest = read(c.text);
    ASSERT_FALSE(manifest) << c.text;
    // Compares only the start, because some messages go on with details of the value.
    EXPECT_TRUE(manifest.error().starts_with(c.message))
        << c.text << "\n  gave: " << manifest.error();
  }
}

TEST(Manifest, TheFirstFaultInDocumentOrderDecides) {
  // Read front to back: the bad notes come before the duplicate version.
  auto manifest = read(R"({"notes": false, "version": "1.0.0", "name": "1.0.0"})");
  ASSERT_FALSE(manifest);
  EXPECT_EQ(manifest.error(), "invalid type: boolean, expected a string");
}

TEST(Manifest, ReaderMessagesForTextThatIsNotJson) {
  EXPECT_FALSE(parse_manifest_text("not json"));
  EXPECT_FALSE(parse_manifest_text(""));
  EXPECT_FALSE(parse_manifest_text("{\"a\": \"\xff\"}"));
  auto error = parse_manifest_text("{\"version\": ");
  ASSERT_FALSE(error);
  EXPECT_TRUE(error.error().starts_with("parse error at line 1, column 13")) << error.error();
}

TEST(Manifest, DocumentsKeepOrderAndRepeats) {
  auto parsed = parse_manifest_text(R"({"b": 1, "a": {"x": 1, "x": 2, "y": [{}]}, "b": 3})");
  ASSERT_TRUE(parsed);
  // The repeats are known by the objects themselves, wherever the document has moved to.
  const JsonDocument document = std::move(*parsed);
  EXPECT_EQ(document.top_level_order, (std::vector<std::size_t>{0, 1, 0}));
  // A repeated member stays where it first appeared, with the value written last.
  EXPECT_EQ(document.value.dump(), R"({"b":3,"a":{"x":2,"y":[{}]}})");
  EXPECT_TRUE(document.repeats(document.value, "b"));
  EXPECT_TRUE(document.repeats(document.value.at("a"), "x"));
  EXPECT_FALSE(document.repeats(document.value, "a"));
  EXPECT_FALSE(document.repeats(document.value.at("a").at("y").at(0), "x"));
}

// Text of `count` repeats of `piece`.
std::string repeated(std::string_view piece, std::size_t count) {
  std::string text;
  text.reserve(piece.size() * count);
  for (std::size_t i = 0; i < count; ++i) {
    text += piece;
  }
  return text;
}

std::string members(std::size_t count, std::string_view value) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    text += "\"m" + std::to_string(i) + "\": " + std::string(value) + ", ";
  }
  return text;
}

TEST(Manifest, HostileShapesAreReadInLinearTimeOrRefused) {
  const std::string tail = R"("version": "1.0.0", "url": "https://a/", "signature": "s"})";
  struct Case {
    std::string name;
    std::string text;
    std::string outcome;  // "read", or the message
  };
  const Case cases[] = {
      {"32 nested arrays", repeated("[", 32) + repeated("]", 32), "invalid length 1"},
      {"33 nested arrays", repeated("[", 33) + repeated("]", 33),
       "not JSON: JSON nests deeper than 32 levels"},
      {"30 000 nested arrays", repeated("[", 30000) + repeated("]", 30000),
       "not JSON: JSON nests deeper than 32 levels"},
      {"30 000 nested objects", repeated(R"({"a":)", 30000) + "1" + repeated("}", 30000),
       "not JSON: JSON nests deeper than 32 levels"},
      {"100 000 members", "{" + members(100000, "0") + tail, "read"},
      {"100 000 repeats of one member", "{" + repeated(R"("x": 0, )", 100000) + tail, "read"},
      {"a platform entry repeating its URL after 20 000 others",
       R"({"version": "1.0.0", "platforms": {)" +
           members(20000, R"({"url": "https://a/", "signature": "s", "n": 1, "n": 2})") +
           R"("last": {"url": "https://a/", "url": "https://b/", "signature": "s"}}})",
       "duplicate field `url`"},
      {"an object with repeats replaced by a later member, then a platform entry",
       R"({"version": "1.0.0", "platforms": {"a": {"url": "https://a/", "signature": "s",
           "z": {"url": 1, "url": 2}, "z": 0}, "b": {"url": "https://b/", "signature": "s"}}})",
       "read"},
  };
  for (const Case& c : cases) {
    auto manifest = read(c.text);
    const std::string outcome = manifest ? "read" : manifest.error();
    EXPECT_TRUE(outcome.starts_with(c.outcome)) << c.name << "\n  gave: " << outcome;
  }
}

// Builds the url and signature from the key, so a test can tell from the signature which entry was
// chosen.
Manifest platform_manifest(std::initializer_list<std::string> keys) {
  Platforms platforms;
  for (const auto& key : keys) {
    platforms[key] = PlatformEntry{"https://dl.example/" + key, "sig-" + key};
  }
  return Manifest{support::Version{1, 0, 0, {}, {}}, std::nullopt, std::nullopt, platforms};
}

TEST(PlatformSelection, PrefersThePackageKindThenTheBareKey) {
  // For a deb package the key with the "-deb" suffix is tried first and the bare key second, so
  // the specific entry wins when both are present.
  const auto both = select_download(platform_manifest({"linux-x86_64-deb", "linux-x86_64"}),
                                    std::nullopt, PackageKind::deb);
  ASSERT_TRUE(both);
  EXPECT_EQ(both->signature, "sig-linux-x86_64-deb");

  const auto bare =
      select_download(platform_manifest({"linux-x86_64"}), std::nullopt, PackageKind::deb);
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->signature, "sig-linux-x86_64");

  const auto neither =
      select_download(platform_manifest({"darwin-aarch64"}), std::nullopt, PackageKind::deb);
  ASSERT_FALSE(neither);
  // The message lists the keys in the order they were tried.
  EXPECT_EQ(neither.error(),
            "None of the fallback platforms `[\"linux-x86_64-deb\", \"linux-x86_64\"]` were "
            "found in the response `platforms` object");

  // An unknown package kind adds no suffix, so an entry that happens to end in "-unknown" is not
  // matched and just the bare key is listed.
  const auto unknown_kind = select_download(platform_manifest({"linux-x86_64-unknown"}),
                                            std::nullopt, PackageKind::unknown);
  ASSERT_FALSE(unknown_kind);
  EXPECT_EQ(unknown_kind.error(),
            "None of the fallback platforms `[\"linux-x86_64\"]` were found in the response "
            "`platforms` object");
}

TEST(PlatformSelection, ATargetOverrideIsTheKey) {
  // An override is used exactly as given. It gets no package suffix, and it wins over the
  // platform's own key.
  const auto found =
      select_download(platform_manifest({"beta", "linux-x86_64"}), "beta", PackageKind::deb);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->signature, "sig-beta");

  // The bare platform key is present but is not used as a fallback, since an explicit target must
  // match or fail.
  const auto missing =
      select_download(platform_manifest({"linux-x86_64"}), "beta", PackageKind::deb);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(),
            "the platform `beta` was not found in the response `platforms` object");

  // The single form has one download and no keys, so neither the target nor the package kind can
  // rule it out.
  const Manifest single{support::Version{}, std::nullopt, std::nullopt,
                        PlatformEntry{"https://dl.example/one", "s"}};
  EXPECT_TRUE(select_download(single, "anything", PackageKind::rpm));
}

}  // namespace
}  // namespace larkpost::update
