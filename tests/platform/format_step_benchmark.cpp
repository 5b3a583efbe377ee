// What the formatting step of a software drive's data disk costs over the same commands run by hand:
// sfdisk, mkfs.fat, minfo and mcopy on one 64 MiB image, timed in pairs whose order alternates.
// Built with the tests but not one of them: scripts/bench-format.sh runs it (docs/testing.md).
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "loopback_host.h"
#include "platform/data_disk_tools.h"
#include "platform/partition_table.h"
#include "temp_directory.h"

extern char** environ;

namespace {

namespace disks = azro::platform::disks;
using Clock = std::chrono::steady_clock;

constexpr char kDisk[] = "azro1";
constexpr char kIconName[] = ".VolumeIcon.icns";
constexpr char kLabel[] = "AZRO";
constexpr char kPartitionScript[] = "label: dos\ntype=c\n";

// The step as the assistant takes it on a software drive's disk, from the partition to the icon.
bool Step(const std::string& icon) {
  return disks::CreatePartition(kDisk) && disks::FormatPartition(kDisk, kLabel) && disks::MountVolume(kDisk) == 0 &&
         disks::CopyToVolumeRoot(kDisk, icon, kIconName);
}

// One command as a shell runs it: its input from a file when one is given, its output discarded,
// its end awaited.
bool RunByHand(const std::vector<std::string>& arguments, const std::string& input = "/dev/null") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = -1;
  const int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  return spawned == 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The same four commands, typed with the numbers of the partition the step made.
struct ByHand {
  std::string image, icon, script, start, blocks, volume;

  bool Run() const {
    return RunByHand({"sfdisk", "--no-reread", "--no-tell-kernel", "--quiet", image}, script) &&
           RunByHand({"mkfs.fat", "-F", "32", "-n", kLabel, "-h", start, "--offset", start, image, blocks}) &&
           RunByHand({"minfo", "-i", volume, "::"}) &&
           RunByHand({"mcopy", "-o", "-i", volume, "--", icon, std::string("::/") + kIconName});
  }
};

double Milliseconds(Clock::duration time) { return std::chrono::duration<double, std::milli>(time).count(); }

// The value that the given share of the values does not exceed.
double Quantile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5)];
}

}  // namespace

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::atoi(argv[1]) : 90;
  const std::string icon = argc > 2 ? argv[2] : AZRO_DRIVE_ICON;
  if (pairs < 1 || ::access(icon.c_str(), R_OK) != 0) {
    std::fprintf(stderr, "usage: %s [pairs (90)] [icon file (%s)]\n", argv[0], AZRO_DRIVE_ICON);
    return 2;
  }
  azro::testing::TempDirectory dir;
  ByHand byHand;
  byHand.image = dir.File("data.img");
  byHand.icon = icon;
  byHand.script = dir.File("partition-script");
  azro::testing::WriteFile(byHand.script, kPartitionScript);
  azro::testing::LoopbackHost host;
  azro::emulator::DriveOptions options;
  options.dataImagePath = byHand.image;
  host.AddDrive(options, [&byHand](azro::wire::RegistryRecord& record) {
    record.media = {kDisk};
    record.dataImagePath = byHand.image;
  });

  // A first step, not timed, makes the partition whose numbers the commands by hand are typed with.
  if (!Step(icon)) return 1;
  const std::string sector = azro::testing::ReadFile(byHand.image).substr(0, disks::kSectorBytes);
  const auto partitions = disks::ReadDosPartitions(std::span<const std::uint8_t, disks::kSectorBytes>(
      reinterpret_cast<const std::uint8_t*>(sector.data()), disks::kSectorBytes));
  if (!partitions || partitions->empty()) return 1;
  const disks::PartitionEntry first = partitions->front();
  byHand.start = std::to_string(first.firstSector);
  byHand.blocks = std::to_string(first.sectorCount / 2);
  byHand.volume = byHand.image + "@@" + std::to_string(std::uint64_t{first.firstSector} * disks::kSectorBytes);
  if (!byHand.Run()) return 1;

  std::vector<double> stepTimes, handTimes, ratios;
  for (int pair = 0; pair < pairs; ++pair) {
    std::array<double, 2> times{};  // the step's, then by hand
    for (int turn = 0; turn < 2; ++turn) {
      const bool stepNow = (turn == 0) == (pair % 2 == 0);
      const Clock::time_point started = Clock::now();
      const bool done = stepNow ? Step(icon) : byHand.Run();
      times[stepNow ? 0 : 1] = Milliseconds(Clock::now() - started);
      if (!done) return 1;
    }
    stepTimes.push_back(times[0]);
    handTimes.push_back(times[1]);
    ratios.push_back(times[0] / times[1]);
  }
  std::printf("%d pairs on a %u MiB image\n", pairs, options.dataBlocks / 2048);
  std::printf("step:             median %.1f ms (%.1f-%.1f)\n", Quantile(stepTimes, 0.5), Quantile(stepTimes, 0),
              Quantile(stepTimes, 1));
  std::printf("commands by hand: median %.1f ms (%.1f-%.1f)\n", Quantile(handTimes, 0.5), Quantile(handTimes, 0),
              Quantile(handTimes, 1));
  std::printf("step / by hand:   median %.2f, 10%%-90%% %.2f-%.2f, min-max %.2f-%.2f\n", Quantile(ratios, 0.5),
              Quantile(ratios, 0.1), Quantile(ratios, 0.9), Quantile(ratios, 0), Quantile(ratios, 1));
  return 0;
}
