// The registry record's text form: known answer, round trip and what a reader refuses.
#include "wire/registry_record.h"

#include <gtest/gtest.h>

namespace azro::wire {
namespace {

// Sets every text field, with values holding spaces, an equals sign and a negative GUID, to show
// that values pass through unquoted.
RegistryRecord UnlockedDrive() {
  RegistryRecord record;
  record.serviceClass = "com_Velmo_ScsiType00";
  record.socketPath = "/run/user/1000/azro/disk=1.sock";
  record.usbSerial = "AZ 0001";
  record.guid = -5;
  record.media = {"azro1", "azro1s1"};
  record.dataImagePath = "/var/tmp/data disk.img";
  return record;
}

TEST(RegistryRecordTest, KnownAnswer) {
  EXPECT_EQ(FormatRecord(UnlockedDrive()),
            "service-class=com_Velmo_ScsiType00\n"
            "socket-path=/run/user/1000/azro/disk=1.sock\n"
            "usb-serial=AZ 0001\n"
            "guid=-5\n"
            "media=azro1\n"
            "media=azro1s1\n"
            "data-image-path=/var/tmp/data disk.img\n");

  // An empty serial, an absent GUID and an empty image path produce no lines at all, so a locked
  // drive's record holds only the two always-written lines and its media.
  RegistryRecord locked;
  locked.serviceClass = "com_Velmo_ScsiType00";
  locked.socketPath = "/s";
  locked.media = {"azro0"};
  EXPECT_EQ(FormatRecord(locked), "service-class=com_Velmo_ScsiType00\nsocket-path=/s\nmedia=azro0\n");
}

TEST(RegistryRecordTest, RoundTrip) {
  auto parsed = ParseRecord(FormatRecord(UnlockedDrive()));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->serviceClass, "com_Velmo_ScsiType00");
  EXPECT_EQ(parsed->socketPath, "/run/user/1000/azro/disk=1.sock");
  EXPECT_EQ(parsed->usbSerial, "AZ 0001");
  EXPECT_EQ(parsed->guid, -5);
  EXPECT_EQ(parsed->media, (std::vector<std::string>{"azro1", "azro1s1"}));
  EXPECT_EQ(parsed->dataImagePath, "/var/tmp/data disk.img");

  // Empty text has no lines, so the parse loop never runs and the default record comes back with
  // no media and no GUID.
  auto empty = ParseRecord("");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->media.empty());
  EXPECT_FALSE(empty->guid);
}

TEST(RegistryRecordTest, GuidLimits) {
  // from_chars accepts the whole int64 range, including the leading minus of the smallest value.
  EXPECT_EQ(ParseRecord("guid=9223372036854775807\n")->guid, INT64_MAX);
  EXPECT_EQ(ParseRecord("guid=-9223372036854775808\n")->guid, INT64_MIN);
}

TEST(RegistryRecordTest, Refusals) {
  // Each text breaks one rule. A blank line or one with no equals sign is malformed, keys match
  // case-sensitively, single-valued keys may appear once, and a carriage return, tab, escape or
  // DEL counts as a control character. Media lines may repeat, so no repeated-media case appears.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"unknown key", "serial=1\n"},
      {"key in another case", "Media=azro0\n"},
      {"no equals sign", "media\n"},
      {"empty key", "=azro0\n"},
      {"blank line", "media=azro0\n\n"},
      {"last line without line feed", "media=azro0"},
      {"repeated service class", "service-class=a\nservice-class=a\n"},
      {"repeated socket path", "socket-path=/a\nsocket-path=/b\n"},
      {"repeated serial", "usb-serial=1\nusb-serial=2\n"},
      {"repeated guid", "guid=1\nguid=1\n"},
      {"repeated image", "data-image-path=/a\ndata-image-path=/a\n"},
      {"guid not a number", "guid=abc\n"},
      {"guid empty", "guid=\n"},
      {"guid with plus", "guid=+5\n"},
      {"guid with blank", "guid= 5\n"},
      {"guid with trailing text", "guid=5x\n"},
      {"guid out of range", "guid=9223372036854775808\n"},
      {"carriage return", "media=azro0\r\n"},
      {"tab in value", "socket-path=/a\tb\n"},
      {"escape in value", "usb-serial=\x1b[31m\n"},
      {"delete in value", "media=azro\x7f\n"},
  };
  for (const auto& [name, text] : cases) EXPECT_FALSE(ParseRecord(text)) << name;
}

}  // namespace
}  // namespace azro::wire
