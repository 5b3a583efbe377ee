// The registry tree built from the published drives, and its handle accounting.
#include <gtest/gtest.h>

#include "library_fixture.h"
#include "platform/registry.h"

namespace azro::testing {
namespace {

namespace registry = platform::registry;

// This is the driver class carried by the service node of every published drive. MatchingServices
// and ConformsTo compare against it.
constexpr char kServiceClass[] = "com_Velmo_ScsiType00";

class RegistryTest : public LibraryTest {
 protected:
  // Gives back every handle of the list.
  static void ReleaseAll(const std::vector<registry::Handle>& handles) {
    // Each handle from MatchingServices or Descendants counts in LiveHandles until it is released.
    // Releasing them returns the count to zero.
    for (auto handle : handles) registry::Release(handle);
  }
};

TEST_F(RegistryTest, NoPublishedDrivesMatchNothing) { EXPECT_TRUE(registry::MatchingServices(kServiceClass).empty()); }

// Two drives give two distinct handles, returned in the order AddDrive published them.
TEST_F(RegistryTest, ServiceNodesOfTheDriverClassAreMatchedInPublicationOrder) {
  emulator::DriveOptions first, second;
  first.identity.usbSerial = "FIRST";
  second.identity.usbSerial = "SECOND";
  host.AddDrive(first);
  host.AddDrive(second);

  auto services = registry::MatchingServices(kServiceClass);
  ASSERT_EQ(services.size(), 2u);
  EXPECT_NE(services[0], services[1]);
  EXPECT_TRUE(registry::ConformsTo(services[0], kServiceClass));
  // A service node conforms to the driver class but not to the media class.
  EXPECT_FALSE(registry::ConformsTo(services[0], registry::kMediaClass));
  // DriveOf leads from a handle back to the published record, here the second drive's.
  EXPECT_EQ(registry::DriveOf(services[1])->usbSerial, "SECOND");
  // Each handle that MatchingServices returns stays live until it is released, so two drives give
  // a count of two.
  EXPECT_EQ(registry::LiveHandles(), 2u);
  ReleaseAll(services);
}

TEST_F(RegistryTest, BsdNameIsFoundBelowTheServiceAndSerialAboveIt) {
  host.AddDrive({}, [](wire::RegistryRecord& record) { record.media = {"azro0", "azro0s1"}; });
  auto services = registry::MatchingServices(kServiceClass);
  ASSERT_EQ(services.size(), 1u);
  const auto service = services[0];

  // The BSD name is not a property of the service itself. It lives on the media nodes below it.
  EXPECT_FALSE(registry::OwnProperty(service, registry::kBsdNameKey));
  auto bsdName = registry::SearchProperty(service, registry::kBsdNameKey, registry::SearchDirection::Children);
  ASSERT_TRUE(bsdName);
  EXPECT_EQ(std::get<std::string>(*bsdName), "azro0");  // the whole disk comes first
  EXPECT_FALSE(registry::SearchProperty(service, registry::kBsdNameKey, registry::SearchDirection::Parents));

  auto serial = registry::SearchProperty(service, registry::kUsbSerialKey, registry::SearchDirection::Parents);
  ASSERT_TRUE(serial);
  // This drive was published with default options, and its USB ancestor carries this serial.
  EXPECT_EQ(std::get<std::string>(*serial), "AZ0000000001");
  EXPECT_FALSE(registry::SearchProperty(service, registry::kUsbSerialKey, registry::SearchDirection::Children));
  ReleaseAll(services);
}

TEST_F(RegistryTest, GuidIsANumberOnTheUsbAncestor) {
  emulator::DriveOptions options;
  // With an empty serial, the USB ancestor has no serial property, which the next check confirms.
  options.identity.usbSerial = "";
  options.identity.guid = -5;
  host.AddDrive(options);
  auto services = registry::MatchingServices(kServiceClass);
  ASSERT_EQ(services.size(), 1u);
  EXPECT_FALSE(registry::SearchProperty(services[0], registry::kUsbSerialKey, registry::SearchDirection::Parents));
  auto guid = registry::SearchProperty(services[0], registry::kGuidKey, registry::SearchDirection::Parents);
  ASSERT_TRUE(guid);
  // The guid is held as a signed 64-bit number, so -5 comes back unchanged.
  EXPECT_EQ(std::get<std::int64_t>(*guid), -5);
  ReleaseAll(services);
}

TEST_F(RegistryTest, DescendantsAreTheMediaDepthFirstEachANewHandle) {
  host.AddDrive({}, [](wire::RegistryRecord& record) { record.media = {"azro0", "azro0s1", "azro0s2"}; });
  auto services = registry::MatchingServices(kServiceClass);
  ASSERT_EQ(services.size(), 1u);
  // The media come back in the order of the record's list, whole disk first, and each is a new
  // handle. One service plus three media gives the four live handles checked below.
  auto media = registry::Descendants(services[0]);
  ASSERT_TRUE(media);
  ASSERT_EQ(media->size(), 3u);
  const char* expected[] = {"azro0", "azro0s1", "azro0s2"};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(registry::ConformsTo((*media)[i], registry::kMediaClass));
    EXPECT_EQ(std::get<std::string>(*registry::OwnProperty((*media)[i], registry::kBsdNameKey)), expected[i]);
  }
  EXPECT_EQ(registry::LiveHandles(), 4u);
  ReleaseAll(*media);
  ReleaseAll(services);
}

TEST_F(RegistryTest, AServicesMediaAreThoseItsDrivePresentsNow) {
  // The record callback copies whatever this shared list holds, so changing it between calls
  // changes what the drive presents.
  auto media = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"azro0"});
  host.AddDrive({}, [media](wire::RegistryRecord& record) { record.media = *media; });
  auto services = registry::MatchingServices(kServiceClass);
  ASSERT_EQ(services.size(), 1u);
  const std::vector<std::vector<std::string>> shown = {{"azro1", "azro1s1"}, {}};
  for (const auto& now : shown) {
    *media = now;
    auto found = registry::Descendants(services[0]);
    // Even when the drive presents no media, Descendants returns an engaged, empty list.
    ASSERT_TRUE(found);
    std::vector<std::string> names;
    for (auto handle : *found)
      names.push_back(std::get<std::string>(*registry::OwnProperty(handle, registry::kBsdNameKey)));
    EXPECT_EQ(names, now);
    ReleaseAll(*found);
  }
  ReleaseAll(services);
}

TEST_F(RegistryTest, ReleasedOrUnknownHandlesAreNothingAndCountAsStrayWhenReleased) {
  host.AddDrive();
  auto services = registry::MatchingServices(kServiceClass);
  ASSERT_EQ(services.size(), 1u);
  const auto service = services[0];
  registry::Release(service);
  EXPECT_EQ(registry::LiveHandles(), 0u);
  // Once released, a handle resolves to nothing: ConformsTo is false and Descendants and DriveOf
  // are empty.
  EXPECT_FALSE(registry::ConformsTo(service, kServiceClass));
  EXPECT_FALSE(registry::Descendants(service));
  EXPECT_FALSE(registry::DriveOf(service));
  const auto stray = registry::StrayReleases();
  registry::Release(service);
  registry::Release(registry::kNoObject);
  // Releasing an already released handle counts as one stray release, and so does releasing
  // kNoObject, giving two more.
  EXPECT_EQ(registry::StrayReleases(), stray + 2);
  // This tells the fixture to expect the two stray releases made just above.
  expectedStrayReleases = 2;
}

}  // namespace
}  // namespace azro::testing
