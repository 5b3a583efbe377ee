// Ejecting a drive's mounted volumes through the platform's unmount requests, answered by a stand-in
// or by the system's unmounter.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>

#include "library_fixture.h"
#include "platform/process.h"
#include "platform/unmount.h"
#include "scanned_drive.h"
#include "scsi/ScsiEnvironment.h"

namespace azro::testing {
namespace {

namespace mounts = platform::mounts;

// Each value chooses how Run treats a started request: Unmounted drops the mount point from the
// table and completes with zeros, Busy calls onRefusal and then completes with nonzero codes,
// ForAnotherRequest completes under the next request number, Never stays pending, and NotAccepted
// makes Start return false.
enum class Answer { Unmounted, Busy, Never, ForAnotherRequest, NotAccepted };

// Answers each mount point as told; an unmounted file system leaves the installed mount table.
class StandInUnmounter final : public mounts::Unmounter {
 public:
  // Only one unmounter is installed at a time: constructing a second one replaces the first, and
  // destroying either installs null rather than restoring the one before it.
  StandInUnmounter() { mounts::InstallUnmounter(this); }
  ~StandInUnmounter() override { mounts::InstallUnmounter(nullptr); }

  // Request numbers start at 1 and rise by one on each call.
  std::uint32_t NewRequest() override { return ++mLast; }
  bool Start(std::uint32_t request, const std::string& mountPoint, mounts::UnmountCompletion completion,
             void* context) override {
    started.push_back(mountPoint);
    // A mount point with no entry in answers unmounts.
    const Answer answer = answers.contains(mountPoint) ? answers[mountPoint] : Answer::Unmounted;
    if (answer == Answer::NotAccepted) return false;
    // mPending is keyed by request number, so Run always answers the lowest-numbered pending
    // request first.
    mPending[request] = {mountPoint, answer, completion, context};
    return true;
  }
  // Every wait is recorded, even one with nothing pending, and at most one request is answered per
  // call.
  void Run(std::uint32_t milliseconds) override {
    waits.push_back(milliseconds);
    if (mPending.empty()) return;
    // The entry is copied out before erase, because erasing would invalidate any reference into
    // the map.
    auto [request, pending] = *mPending.begin();
    mPending.erase(mPending.begin());
    switch (pending.answer) {
      case Answer::Unmounted:
        std::erase_if(table, [&](const mounts::MountEntry& entry) { return entry.on == pending.mountPoint; });
        mounts::InstallMountTable(table);
        pending.completion(request, pending.context, 0, 0);
        break;
      case Answer::Busy:
        if (onRefusal) onRefusal();
        pending.completion(request, pending.context, 16, 4321);
        break;
      // The completion carries request + 1, a number the waiting caller did not start; the case
      // table expects such a volume not to count as unmounted.
      case Answer::ForAnotherRequest: pending.completion(request + 1, pending.context, 0, 0); break;
      case Answer::Never:
      case Answer::NotAccepted: break;
    }
  }
  void Dispose(std::uint32_t request) override {
    disposed.push_back(request);
    // Dispose also drops a request that is still pending, so a Never answer cannot leak into a
    // later Run.
    mPending.erase(request);
  }

  void Mount(std::vector<mounts::MountEntry> entries) {
    table = std::move(entries);
    mounts::InstallMountTable(table);
  }

  std::map<std::string, Answer> answers;
  std::function<void()> onRefusal;
  std::vector<mounts::MountEntry> table;
  std::vector<std::string> started;
  std::vector<std::uint32_t> waits;
  std::vector<std::uint32_t> disposed;

 private:
  struct Pending {
    std::string mountPoint;
    Answer answer;
    mounts::UnmountCompletion completion;
    void* context;
  };
  std::uint32_t mLast = 0;
  std::map<std::uint32_t, Pending> mPending;
};

class UnmountVolumesTest : public LibraryTest {
 protected:
  // The one drive, presenting a whole disk and one partition, or no medium at all, until its media
  // are taken away.
  std::unique_ptr<VelmoScsiLib::ScsiEnvironment> Drive(bool withMedia = true) {
    // The callback reads mGone through a shared pointer, so a TakeMediaAway called later empties
    // the media list whenever the record is built again.
    host.AddDrive({}, [withMedia, gone = mGone](wire::RegistryRecord& record) {
      record.media.clear();
      if (withMedia && !*gone) record.media = {"azro0", "azro0s1"};
    });
    return std::make_unique<VelmoScsiLib::ScsiEnvironment>(FirstDrive());
  }
  void TakeMediaAway() { *mGone = true; }

  StandInUnmounter unmounter;

 private:
  std::shared_ptr<bool> mGone = std::make_shared<bool>(false);
};

TEST_F(UnmountVolumesTest, ADriveWithoutVolumesHasNothingToEject) {
  auto drive = Drive(false);
  // The table does list azro0, but a drive without media reports no volumes, so no unmount is
  // started.
  unmounter.Mount({{"/dev/azro0", "/media/WHOLE", 512, 10}});
  EXPECT_TRUE(drive->UnmountVolumes());
  EXPECT_TRUE(unmounter.started.empty());
}

TEST_F(UnmountVolumesTest, VolumesNotMountedAreNothingToEject) {
  auto drive = Drive();
  // Only another device is mounted, so neither azro0 nor azro0s1 matches an entry.
  unmounter.Mount({{"/dev/elsewhere1", "/media/OTHER", 512, 10}});
  EXPECT_TRUE(drive->UnmountVolumes());
  EXPECT_TRUE(unmounter.started.empty());
}

TEST_F(UnmountVolumesTest, TheFirstVolumeThatUnmountsEndsTheWalk) {
  struct Case {
    Answer wholeDisk;
    Answer partition;
    bool result;
    std::vector<std::string> started;
  };
  // In row two WHOLE answers Busy, so the walk goes on to PART, which unmounts and makes the
  // result true. In row four WHOLE never completes and Start refuses PART, so nothing unmounts and
  // the result is false.
  const Case cases[] = {
      {Answer::Unmounted, Answer::Unmounted, true, {"/media/WHOLE"}},
      {Answer::Busy, Answer::Unmounted, true, {"/media/WHOLE", "/media/PART"}},
      {Answer::Busy, Answer::Busy, false, {"/media/WHOLE", "/media/PART"}},
      {Answer::Never, Answer::NotAccepted, false, {"/media/WHOLE", "/media/PART"}},
      {Answer::ForAnotherRequest, Answer::Busy, false, {"/media/WHOLE", "/media/PART"}},
  };
  // One drive serves every case, and each case gets its own StandInUnmounter, installed in place
  // of the fixture's for that iteration.
  auto drive = Drive();
  for (const auto& c : cases) {
    StandInUnmounter standIn;
    standIn.Mount({{"/dev/azro0", "/media/WHOLE", 512, 10}, {"/dev/azro0s1", "/media/PART", 512, 10}});
    standIn.answers = {{"/media/WHOLE", c.wholeDisk}, {"/media/PART", c.partition}};
    EXPECT_EQ(drive->UnmountVolumes(), c.result);
    EXPECT_EQ(standIn.started, c.started);
    // Every request is waited for up to 10 s, unless it was not accepted, and disposed of.
    EXPECT_EQ(standIn.disposed.size(), c.started.size());
    for (std::uint32_t wait : standIn.waits) EXPECT_EQ(wait, 10000u);
  }
}

// The system's unmounter gives umount the eject's 10 seconds; one still running then fails the eject.
TEST_F(UnmountVolumesTest, AnUmountPastTheEjectsTimeFailsIt) {
  namespace process = platform::process;
  auto drive = Drive();
  unmounter.Mount({{"/dev/azro0s1", "/media/PART", 512, 10}});
  // Without an installed unmounter, UnmountVolumes goes through the system's unmounter, which
  // starts a program through the process runner installed next.
  mounts::InstallUnmounter(nullptr);
  std::vector<std::chrono::milliseconds> limits;
  // The runner records each program's time limit and reports it as timed out, without running
  // anything.
  process::InstallRunner([&limits](const process::Program& program) {
    limits.push_back(program.timeLimit);
    process::Outcome ended;
    ended.timedOut = true;
    return ended;
  });
  EXPECT_FALSE(drive->UnmountVolumes());
  // The runner is reset before the checks, so no later code calls a lambda that holds a reference
  // to the local limits.
  process::InstallRunner({});
  EXPECT_EQ(limits, std::vector<std::chrono::milliseconds>{std::chrono::seconds(10)});
}

TEST_F(UnmountVolumesTest, VolumesGoneByTheFinalRescanCountAsEjected) {
  auto drive = Drive();
  unmounter.Mount({{"/dev/azro0s1", "/media/PART", 512, 10}});
  unmounter.answers = {{"/media/PART", Answer::Busy}};
  // onRefusal runs inside Run just before the Busy completion, so the media are already gone when
  // the drive is looked at again.
  unmounter.onRefusal = [this] { TakeMediaAway(); };
  EXPECT_TRUE(drive->UnmountVolumes());
}

}  // namespace
}  // namespace azro::testing
