// The drive list: identification of each drive and selection by vendor and product.
#include <gtest/gtest.h>

#include "library_fixture.h"
#include "scsi/DriveList.h"

namespace azro::testing {
namespace {

using VelmoScsiLib::DriveList;

class DriveListTest : public LibraryTest {};

// With no driver service Scan still succeeds with an empty list, and filtering it gives an empty
// list too.
TEST_F(DriveListTest, NoDriverServiceScansToAnEmptyList) {
  DriveList list;
  EXPECT_TRUE(list.Scan());
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(list.Filter("Velmo   ", "").empty());
}

// TakeInquiryData takes the vendor from bytes 8 to 15, the product from 16 to 31 and six
// vendor-specific bytes from 36; NUL bytes in vendor, product and revision become blanks in data
// itself, while vendor-specific bytes are copied unchanged, and 0x80 in byte 1 sets mRemovableBl.
TEST_F(DriveListTest, InquiryFieldsHaveTheirNulBytesBlanked) {
  VelmoScsiLib::InquiryData data{};
  data[1] = 0x80;
  const char vendor[] = "Mak\0\0\0\0\0";
  const char product[] = "Disk\0\0\0\0\0\0\0\0\0\0\0\0";
  std::copy(vendor, vendor + 8, data.begin() + 8);
  std::copy(product, product + 16, data.begin() + 16);
  const std::uint8_t vendorSpecific[] = {0x00, 0x01, 0x41, 0x00, 0xFF, 0x00};
  std::copy(std::begin(vendorSpecific), std::end(vendorSpecific), data.begin() + 36);

  VelmoScsiLib::DriveInfo drive(nullptr);
  DriveList::TakeInquiryData(data, drive);
  EXPECT_EQ(drive.mVendor, "Mak     ");
  EXPECT_EQ(drive.mProduct, "Disk            ");
  EXPECT_EQ(drive.mVendorSpecific, std::string("\0\x01"
                                               "A\0\xFF\0",
                                               6));  // taken as they are
  EXPECT_EQ(drive.mRemovableBl, 1);
  EXPECT_EQ(data[32], ' ');  // revision bytes 32 to 35 are blanked too
}

// The second drive reports not ready: it is identified all the same, but its block count and
// capacity stay 0. The ready one has capacity 2048 × 512.
TEST_F(DriveListTest, ScanIdentifiesAndSizesEachDrive) {
  host.AddDrive();
  auto& notReady = host.AddDrive();
  notReady.Faults().notReady = true;
  DriveList list;
  ASSERT_TRUE(list.Scan());
  ASSERT_EQ(list.size(), 2u);

  EXPECT_EQ(list[0]->mVendor, "Velmo   ");
  EXPECT_EQ(list[0]->mProduct, "AZRO crypt drive");
  EXPECT_EQ(list[0]->mVendorSpecific, "AZ1000");
  EXPECT_EQ(list[0]->mRemovableBl, 0);
  EXPECT_EQ(list[0]->mBlockCount, 2048u);
  EXPECT_EQ(list[0]->mBlockSize, 512u);
  EXPECT_EQ(list[0]->mCapacity, 2048u * 512u);

  EXPECT_EQ(list[1]->mVendor, "Velmo   ");
  EXPECT_EQ(list[1]->mCapacity, 0u);
  EXPECT_EQ(list[1]->mBlockCount, 0u);
}

// A ready drive costs three connections a scan and a not-ready one two, so the total after the
// second scan is 3 + 2 = 5.
TEST_F(DriveListTest, ScanCostsThreeConnectionsForAReadyDriveAndTwoOtherwise) {
  auto& drive = host.AddDrive();
  DriveList list;
  ASSERT_TRUE(list.Scan());
  EXPECT_EQ(host.ConnectionsMade(), 3u);
  drive.Faults().notReady = true;
  ASSERT_TRUE(list.Scan());
  EXPECT_EQ(host.ConnectionsMade(), 5u);
  EXPECT_EQ(list.size(), 1u);  // the list is emptied before each scan
}

// Scan returns false only when every drive's INQUIRY failed; one answering drive is enough, and
// refused drives stay in the list with an empty vendor.
TEST_F(DriveListTest, ScanFailsOnlyWhenEveryDriveFailedInquiry) {
  struct Case {
    std::vector<bool> refuse;  // per drive: its handshakes are refused, so INQUIRY fails
    bool expected;
  };
  const Case cases[] = {
      {{true}, false}, {{false}, true}, {{true, false}, true}, {{false, true}, true}, {{true, true}, false},
  };
  for (const auto& c : cases) {
    LoopbackHost scenario;
    for (bool refuse : c.refuse) scenario.AddDrive().Faults().refuseHandshake = refuse;
    DriveList list;
    EXPECT_EQ(list.Scan(), c.expected);
    ASSERT_EQ(list.size(), c.refuse.size());
    for (std::size_t i = 0; i < c.refuse.size(); ++i) {
      EXPECT_EQ(list[i]->mVendor.empty(), c.refuse[i]);  // a silent drive stays, unidentified
    }
  }
  // The cases each made their own host, so the fixture's host is installed again for what follows
  // the loop.
  platform::InstallDriveHost(&host);
}

// Four hand-made drives. Filter compares the vendor exactly, trailing blanks and case included; an
// empty vendor selects all and ignores the product, and an empty product matches any product.
TEST_F(DriveListTest, FilterComparesWholeFields) {
  const char* vendors[] = {"Velmo   ", "Velmo   ", "Other   ", ""};
  const char* products[] = {"AZRO crypt drive", "Something else  ", "AZRO crypt drive", ""};
  DriveList list;
  for (int i = 0; i < 4; ++i) {
    VelmoSDK::SmartPtr<VelmoScsiLib::DriveInfo> drive(new VelmoScsiLib::DriveInfo(nullptr));
    drive->mVendor = vendors[i];
    drive->mProduct = products[i];
    list.push_back(drive);
  }
  struct Case {
    std::string vendor;
    std::string product;
    std::vector<std::size_t> selected;
  };
  const Case cases[] = {
      {"", "", {0, 1, 2, 3}},
      {"", "AZRO crypt drive", {0, 1, 2, 3}},  // no vendor: the product is not looked at
      {"Velmo   ", "", {0, 1}},
      {"Velmo   ", "AZRO crypt drive", {0}},
      {"Velmo", "", {}},  // the fields carry their trailing blanks
      {"Velmo   ", "AZRO crypt drive ", {}},
      {"velmo   ", "", {}},
  };
  for (const auto& c : cases) {
    DriveList selected = list.Filter(c.vendor, c.product);
    ASSERT_EQ(selected.size(), c.selected.size()) << c.vendor << "/" << c.product;
    for (std::size_t i = 0; i < selected.size(); ++i) {
      EXPECT_EQ(selected[i]->mVendor, vendors[c.selected[i]]);
      EXPECT_EQ(selected[i]->mProduct, products[c.selected[i]]);
      // A count of 2 means the scanned list and the selection share each drive.
      EXPECT_EQ(selected[i].UseCount(), 2);  // shared with the scanned list, not copied
    }
  }
}

}  // namespace
}  // namespace azro::testing
