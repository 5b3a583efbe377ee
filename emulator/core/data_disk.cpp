/*
 * Provides the data disk as either a sparse in-memory map or an image file accessed with
 * positioned I/O. A missing image is created with its signature. OpenDataDisk chooses the kind,
 * checks the image's type and size, and hands the open descriptor to ImageFileDisk, which closes
 * it on destruction.
 */
#include "emulator/core/data_disk.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "emulator/core/disk_signatures.h"

namespace azro::emulator {
namespace {

// Sparse: only sectors ever written take memory.
class MemoryDisk final : public SectorDisk {
 public:
  explicit MemoryDisk(std::uint32_t blocks) : mBlocks(blocks) {
    mSectors[kSignatureSector] = SignatureSector(kDataDiskSignature);
  }
  std::uint32_t BlockCount() const override { return mBlocks; }
  bool Read(std::uint32_t lba, Sector& sector) override {
    auto found = mSectors.find(lba);
    // Sectors never written read as zeros; the constructor seeds sector 1 with the signature.
    sector = found == mSectors.end() ? Sector{} : found->second;
    return true;
  }
  WriteOutcome Write(std::uint32_t lba, const Sector& sector) override {
    mSectors[lba] = sector;
    return WriteOutcome::Written;
  }

 private:
  std::uint32_t mBlocks;
  std::map<std::uint32_t, Sector> mSectors;
};

// No cache: the host may also reach the image directly once the disk is unlocked.
class ImageFileDisk final : public SectorDisk {
 public:
  ImageFileDisk(int fd, std::uint32_t blocks) : mFd(fd), mBlocks(blocks) {}
  ~ImageFileDisk() override { ::close(mFd); }
  std::uint32_t BlockCount() const override { return mBlocks; }
  bool Read(std::uint32_t lba, Sector& sector) override {
    // A short transfer counts as a failure, just like an error.
    return ::pread(mFd, sector.data(), kSectorSize, Offset(lba)) == static_cast<ssize_t>(kSectorSize);
  }
  WriteOutcome Write(std::uint32_t lba, const Sector& sector) override {
    bool done = ::pwrite(mFd, sector.data(), kSectorSize, Offset(lba)) == static_cast<ssize_t>(kSectorSize);
    return done ? WriteOutcome::Written : WriteOutcome::Failed;
  }

 private:
  // Widens before multiplying: lba 8388608 times 512 is 4 GiB, more than 32 bits hold.
  static off_t Offset(std::uint32_t lba) { return static_cast<off_t>(lba) * kSectorSize; }

  int mFd;
  std::uint32_t mBlocks;
};

[[noreturn]] void Fail(const std::string& path, const char* what, int error) {
  // An error of zero omits the system message, for failures that are not system errors.
  throw std::runtime_error(path + ": " + what + (error != 0 ? std::string(": ") + std::strerror(error) : ""));
}

int CreateImage(const std::string& path, std::uint32_t blocks) {
  // O_EXCL makes creation fail rather than reuse a file that already exists.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) Fail(path, "cannot create the data image", errno);
  Sector signature = SignatureSector(kDataDiskSignature);
  off_t size = static_cast<off_t>(blocks) * kSectorSize;
  // ftruncate gives the file its full size, reading as zeros, before the signature goes to offset
  // 512; on any failure the half-made file is removed.
  if (::ftruncate(fd, size) != 0 ||
      ::pwrite(fd, signature.data(), kSectorSize, kSignatureSector * kSectorSize) != kSectorSize || ::fsync(fd) != 0) {
    int error = errno;
    ::close(fd);
    ::unlink(path.c_str());
    Fail(path, "cannot write the new data image", error);
  }
  return fd;
}

}  // namespace

std::unique_ptr<SectorDisk> OpenDataDisk(const std::string& imagePath, std::uint32_t blocksWhenCreated) {
  if (imagePath.empty()) {
    if (blocksWhenCreated < kMinimumDataBlocks) throw std::invalid_argument("data disk too small");
    return std::make_unique<MemoryDisk>(blocksWhenCreated);
  }
  int fd = ::open(imagePath.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    if (blocksWhenCreated < kMinimumDataBlocks) throw std::invalid_argument("data disk too small");
    fd = CreateImage(imagePath, blocksWhenCreated);
  } else if (fd < 0) {
    Fail(imagePath, "cannot open the data image", errno);
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    Fail(imagePath, "the data image is not a regular file", 0);
  }
  // A trailing partial sector is ignored, so 1,000,000 bytes give 1953 blocks. A newly created
  // image passes these checks too, since its size is exactly blocks times 512.
  const auto blocks = static_cast<std::uint64_t>(info.st_size) / kSectorSize;
  if (blocks < kMinimumDataBlocks || blocks > UINT32_MAX) {
    ::close(fd);
    Fail(imagePath, "the data image has an unusable size", 0);
  }
  return std::make_unique<ImageFileDisk>(fd, static_cast<std::uint32_t>(blocks));
}

}  // namespace azro::emulator
