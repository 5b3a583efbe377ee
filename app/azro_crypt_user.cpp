/*
 * Keeps one drive user as a map from finger index to module slot plus a sorted list of slots whose
 * records name no finger, and writes his shared name, rights, date and id into every record
 * through the session. Records read from the module are folded in one by one. An edit clears
 * saved, so the next save rewrites every mapped record, while a saved user rewrites only the
 * finger just added. Deletions go slot by slot as null records.
 */
#include "app/azro_crypt_user.h"

#include "app/azro_crypt_device.h"

#include <algorithm>

AZROcryptUser::AZROcryptUser(AZROcryptDevice* device) : device(device), date(QDate::currentDate()) {
  // The id starts at 0 and steps past each id the session already holds: with 0, 1 and 3 taken the
  // new user gets 2.
  const QMap<AZROuserId, AZROcryptUser*>& users = device->users();
  while (users.contains(userId)) ++userId;
}

AZROcryptUser::AZROcryptUser(AZROcryptDevice* device, int slot, const FingerRecord& record) : device(device) {
  addFingerRecord(slot, record);
  // The record came from the module, so the module already agrees with him.
  saved = true;
}

void AZROcryptUser::setName(const QString& newName) {
  if (newName == name) return;
  name = newName;
  saved = false;
}

void AZROcryptUser::addFingerRecord(int slot, const FingerRecord& record) {
  userId = record.userId();
  // A record naming no finger still holds a fingerprint of his on the module.
  if (isFingerIndex(record.fingerIndex()))
    fingers.insert(record.fingerIndex(), slot);
  else if (!unmappedSlots.contains(slot))
    unmappedSlots.insert(std::lower_bound(unmappedSlots.begin(), unmappedSlots.end(), slot), slot);
  date = record.date();
  rights = record.rights();
  name = record.name();
}

FingerRecord AZROcryptUser::record(int fingerIndex) const {
  FingerRecord record;
  record.setRights(rights);
  record.setFingerIndex(fingerIndex);
  record.setUserId(userId);
  // A record whose date digits did not parse gives an invalid date; it is written back as today.
  record.setDate(date.isValid() ? date : QDate::currentDate());
  record.setName(name);
  return record;
}

void AZROcryptUser::save(int fingerIndex) {
  // With no mapped finger nothing is written and saved keeps its value.
  if (fingers.isEmpty()) return;
  if (!saved) {
    for (auto it = fingers.cbegin(); it != fingers.cend(); ++it) {
      const FingerRecord written = record(it.key());
      // The first failed write stops the save with saved still false, so the next save tries every
      // record again; records already written stay written.
      if (!device->setFingerData(static_cast<unsigned>(it.value()), &written)) return;
    }
  } else if (fingers.contains(fingerIndex)) {
    const FingerRecord written = record(fingerIndex);
    if (!device->setFingerData(static_cast<unsigned>(fingers.value(fingerIndex)), &written)) return;
  }
  saved = true;
  device->fingerList();
}

bool AZROcryptUser::addFinger(int fingerIndex, int slot) {
  if (fingers.contains(fingerIndex)) return false;
  fingers.insert(fingerIndex, slot);
  // The finger stays mapped even if the write fails; true only means he lacked it before.
  save(fingerIndex);
  return true;
}

bool AZROcryptUser::removeFinger(int fingerIndex) {
  if (!fingers.contains(fingerIndex)) return false;
  // After a failure the session and its users may be gone.
  if (!device->setFingerData(static_cast<unsigned>(fingers.value(fingerIndex)), nullptr)) return true;
  fingers.remove(fingerIndex);
  return true;
}

bool AZROcryptUser::removeFromDevice() {
  // Mapped slots are deleted first, then unmapped ones; the first failed delete ends the loop with
  // false.
  for (auto it = fingers.cbegin(); it != fingers.cend(); ++it) {
    if (!device->setFingerData(static_cast<unsigned>(it.value()), nullptr)) return false;
  }
  for (int slot : unmappedSlots) {
    if (!device->setFingerData(static_cast<unsigned>(slot), nullptr)) return false;
  }
  return true;
}
