// A user of the drive: the fingerprints whose records carry the same user id. His name, rights and
// registration date are repeated in each of his records; the records are written through the
// session, which keeps the module and its cache in step.
#pragma once

#include "app/finger_record.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

class AZROcryptDevice;

class AZROcryptUser {
 public:
  // A new user: no name, read and write, unsaved, no finger, registered today, with the
  // smallest user id the session's users leave free. Rebuilds the session's users, so user
  // pointers taken from it before are no longer valid.
  explicit AZROcryptUser(AZROcryptDevice* device);
  // A user read from the module, from one of his records.
  AZROcryptUser(AZROcryptDevice* device, int slot, const FingerRecord& record);

  // The session he belongs to.
  AZROcryptDevice* getDevice() const { return device; }
  const QString& getName() const { return name; }
  QDate getDate() const { return date; }
  AZROuserId getUserId() const { return userId; }
  // Finger index (0..9) to module slot.
  const QMap<int, int>& getFingers() const { return fingers; }
  // Slots of his records that name no finger 0..9, ascending.
  const QList<int>& getUnmappedSlots() const { return unmappedSlots; }

  void setName(const QString& newName);
  // Takes one record into the user; the last record taken decides the shared fields.
  void addFingerRecord(int slot, const FingerRecord& record);
  // Writes the user's records: all of them when unsaved, else only that finger's (-1: none).
  void save(int fingerIndex);
  // Records a newly enrolled finger and writes its record; false when he has that finger.
  bool addFinger(int fingerIndex, int slot);
  // Deletes one finger from the module and from the user; false when he lacks it.
  bool removeFinger(int fingerIndex);
  // Deletes every fingerprint of the user from the module, those outside his finger map last;
  // the user's own map stays as it was. False once the fatal path was taken: the user is gone.
  bool removeFromDevice();

  // 0 read only, 1 read and write.
  int rights = 1;
  // True while the module's records agree with this object.
  bool saved = false;

 private:
  FingerRecord record(int fingerIndex) const;

  AZROcryptDevice* device;
  QString name;
  QDate date;
  AZROuserId userId = 0;
  QMap<int, int> fingers;
  QList<int> unmappedSlots;
};
