// docs/protocol.schema.json describes exactly the commands the agent takes, so a command added
// to one is added to the other (protocol_schema checks the answers themselves).
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "json/reader.h"
#include "protocol/command.h"

namespace ombrix {
namespace {

TEST(ProtocolSchema, DescribesEveryCommandAndNoOther) {
  std::ifstream file(OMBRIX_PROTOCOL_SCHEMA, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  const std::optional<json::Value> schema = json::parse(text.str());
  ASSERT_TRUE(schema && schema->is_object()) << OMBRIX_PROTOCOL_SCHEMA;
  const json::Object& definitions = schema->as_object().find("$defs")->as_object();
  std::set<std::string> described;
  for (const json::Value& branch :
       definitions.find("request")->as_object().find("oneOf")->as_array()) {
    const std::string& ref = branch.as_object().find("$ref")->as_string();
    const json::Object& request = definitions.find(ref.substr(ref.rfind('/') + 1))->as_object();
    described.insert(request.find("properties")
                         ->as_object()
                         .find("cmd")
                         ->as_object()
                         .find("const")
                         ->as_string());
  }
  const std::set<std::string> taken(kCommandNames.begin(), kCommandNames.end());
  EXPECT_EQ(described, taken);
}

}  // namespace
}  // namespace ombrix
