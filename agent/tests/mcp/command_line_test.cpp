#include "mcp/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mcp/built_in_password_managers.h"

namespace ombrix::mcp {
namespace {

std::variant<CommandLine, std::string> parse(std::vector<const char*> arguments) {
  return parse_command_line(arguments);
}

std::vector<std::string> built_in_plus(std::vector<std::string> more) {
  for (const KnownPasswordManager& known : kBuiltInPasswordManagers)
    more.emplace_back(known.bundle_id);
  std::sort(more.begin(), more.end());
  return more;
}

TEST(CommandLine, PasswordManagersStartBuiltInAndAreExtendedOrReplaced) {
  const std::pair<std::vector<const char*>, std::vector<std::string>> cases[] = {
      {{}, built_in_plus({})},
      {{"--password-manager", "com.example.vault"}, built_in_plus({"com.example.vault"})},
      {{"--password-manager=com.b", "--password-manager", "com.a", "--password-manager=com.b"},
       built_in_plus({"com.a", "com.b"})},
      {{"--password-manager", "com.1password.1password"}, built_in_plus({})},
      {{"--no-default-password-managers"}, {}},
      {{"--password-manager", "com.x", "--no-default-password-managers"}, {"com.x"}},
      {{"--password-manager="}, built_in_plus({""})},
  };
  for (const auto& [arguments, expected] : cases) {
    auto parsed = parse(arguments);
    ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed)) << std::get<std::string>(parsed);
    EXPECT_EQ(std::get<CommandLine>(parsed).password_managers, expected);
  }
}

TEST(CommandLine, UnknownArgumentsAndAMissingIdentifierAreUsageErrors) {
  EXPECT_EQ(std::get<std::string>(parse({"--password-manager"})),
            "--password-manager needs a bundle identifier");
  EXPECT_EQ(std::get<std::string>(parse({"--password-managers", "x"})),
            "unknown argument --password-managers");
  EXPECT_EQ(std::get<std::string>(parse({"extra"})), "unknown argument extra");
  EXPECT_TRUE(std::get<CommandLine>(parse({"--help"})).help);
}

TEST(CommandLine, GiveWayIsOffUnlessAsked) {
  EXPECT_FALSE(std::get<CommandLine>(parse({})).give_way);
  EXPECT_TRUE(std::get<CommandLine>(parse({"--give-way"})).give_way);
}

}  // namespace
}  // namespace ombrix::mcp
