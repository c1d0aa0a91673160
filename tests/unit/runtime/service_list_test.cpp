#include "core/runtime/service_list.h"

#include <gtest/gtest.h>

#include "support/fake_runtime.h"

namespace larkpost::runtime {
namespace {

// Records what it was initialised with; fails when its section is not an object.
class SectionReader : public Service {
 public:
  SectionReader(std::string name, std::vector<std::string>* log) : name_(name), log_(log) {}
  std::string_view name() const override { return name_; }
  std::expected<void, std::string> initialise(const AppHandle&,
                                              const nlohmann::json* section) override {
    log_->push_back(name_ + (section ? "=" + section->dump() : " (none)"));
    if (section != nullptr && !section->is_object()) {
      return std::unexpected("invalid type: expected an object");
    }
    return {};
  }

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

TEST(ServiceList, InitialisesInRegistrationOrderWithEachSection) {
  std::vector<std::string> log;
  ServiceList list;
  list.add(std::make_unique<SectionReader>("single-instance", &log));
  list.add(std::make_unique<SectionReader>("updater", &log));
  list.add(std::make_unique<SectionReader>("deep-link", &log));
  testing::FakeApp app;

  ASSERT_TRUE(list.initialise_all(app.handle, {{"updater", {{"active", true}}}}));
  EXPECT_EQ(log, (std::vector<std::string>{"single-instance (none)", "updater={\"active\":true}",
                                           "deep-link (none)"}));
}

TEST(ServiceList, ReRegisteringANameReplacesTheEarlierServiceAndMovesItLast) {
  std::vector<std::string> log;
  ServiceList list;
  list.add(std::make_unique<SectionReader>("a", &log));
  list.add(std::make_unique<SectionReader>("b", &log));
  list.add(std::make_unique<SectionReader>("a", &log));
  testing::FakeApp app;

  ASSERT_TRUE(list.initialise_all(app.handle, nlohmann::json::object()));
  EXPECT_EQ(log, (std::vector<std::string>{"b (none)", "a (none)"}));
}

TEST(ServiceList, AWrongShapedSectionStopsStartUpAndNamesTheSection) {
  std::vector<std::string> log;
  ServiceList list;
  list.add(std::make_unique<SectionReader>("updater", &log));
  list.add(std::make_unique<SectionReader>("deep-link", &log));
  testing::FakeApp app;

  auto result = list.initialise_all(app.handle, {{"updater", 42}});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "plugins.updater: invalid type: expected an object");
  EXPECT_EQ(log.size(), 1u) << "services after the failing one are not initialised";
}

}  // namespace
}  // namespace larkpost::runtime
