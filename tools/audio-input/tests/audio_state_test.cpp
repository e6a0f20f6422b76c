#include "audio_state.h"

#include <gtest/gtest.h>

#include <string>

namespace ombrix::audio_sim {
namespace {

TEST(AudioState, ReadsEveryMemberAndDefaults) {
  std::string error;
  const auto parsed = parse_state(R"({
    "defaultInput": 7,
    "devices": [{"id": 7, "uid": "u", "name": null, "input": false}, {"id": 8}],
    "processes": [{"id": 9, "pid": -2147483648, "bundle": "b", "runningInput": true}, {"id": 10}],
    "failures": [{"object": 1, "selector": "dIn ", "call": "set"}, {"object": 9, "selector": "pbid"}]
  })",
                                  error);
  ASSERT_TRUE(parsed) << error;
  const AudioState& state = parsed->state;
  EXPECT_EQ(state.default_input, 7u);
  ASSERT_EQ(state.devices.size(), 2u);
  EXPECT_EQ(state.devices[0].uid, "u");
  EXPECT_EQ(state.devices[0].name, std::nullopt);
  EXPECT_FALSE(state.devices[0].input);
  EXPECT_EQ(state.devices[1].uid, std::nullopt);
  EXPECT_TRUE(state.devices[1].input);
  ASSERT_EQ(state.processes.size(), 2u);
  EXPECT_EQ(state.processes[0].pid, INT32_MIN);
  EXPECT_EQ(state.processes[0].bundle, "b");
  EXPECT_TRUE(state.processes[0].running_input);
  EXPECT_EQ(state.processes[1].pid, 0);
  EXPECT_FALSE(state.processes[1].running_input);
  ASSERT_EQ(state.failures.size(), 2u);
  EXPECT_EQ(state.failures[0].selector, kAudioHardwarePropertyDefaultInputDevice);
  EXPECT_EQ(state.failures[0].call, Call::kSet);
  EXPECT_EQ(state.failures[1].selector, kAudioProcessPropertyBundleID);
  EXPECT_EQ(state.failures[1].call, std::nullopt);
}

TEST(AudioState, NamesTheOffendingMember) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"[]", "the state must be an object"},
      {R"({"device":[]})", "the state has the unknown member \"device\""},
      {R"({"defaultInput":-1})", "defaultInput must be an integer from 0 to 4294967295"},
      {R"({"defaultInput":4294967296})", "defaultInput must be an integer from 0 to 4294967295"},
      {R"({"devices":{}})", "devices must be an array"},
      {R"({"devices":[{"uid":"u"}]})", "devices[0].id must be present"},
      {R"({"devices":[{"id":0}]})", "devices[0].id must be an integer from 2 to 4294967295"},
      {R"({"devices":[{"id":2.5}]})", "devices[0].id must be an integer from 2 to 4294967295"},
      {R"({"devices":[{"id":2},{"id":3,"name":5}]})", "devices[1].name must be a string or null"},
      {R"({"devices":[{"id":2,"input":1}]})", "devices[0].input must be true or false"},
      {R"({"devices":[{"id":2}],"processes":[{"id":2}]})",
       "processes[0].id repeats the object id 2"},
      {R"({"processes":[{"id":3,"pid":2147483648}]})",
       "processes[0].pid must be a 32-bit signed integer"},
      {R"({"processes":[{"id":3,"pid":-2147483649}]})",
       "processes[0].pid must be a 32-bit signed integer"},
      {R"({"processes":[{"id":3,"running":true}]})",
       "processes[0] has the unknown member \"running\""},
      {R"({"failures":[{"selector":"uid "}]})", "failures[0].object must be present"},
      {R"({"failures":[{"object":1,"selector":"uid"}]})",
       "failures[0].selector must be a four-character code such as \"uid \""},
      {R"({"failures":[{"object":1,"selector":"uid ","call":"read"}]})",
       "failures[0].call must be \"getSize\", \"get\" or \"set\""},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(parse_state(c.text, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(AudioState, WritingBackChangesOnlyTheDefaultInput) {
  const struct {
    const char* text;
    const char* written;
  } cases[] = {
      {R"({"devices":[{"id":5,"uid":"u\t"}], "defaultInput":3})",
       "{\"defaultInput\":5,\"devices\":[{\"id\":5,\"uid\":\"u\\t\"}]}\n"},
      {R"({"devices":[{"id":5}]})", "{\"defaultInput\":5,\"devices\":[{\"id\":5}]}\n"},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto parsed = parse_state(c.text, error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(state_text_with_default_input(parsed->document, 5), c.written) << c.text;
  }
}

}  // namespace
}  // namespace ombrix::audio_sim
