// The application's session over one drive: login and the fingerprint-module connection, the
// cached finger records and the users built from them, the choices of the assistant, the one
// worker thread that may run for the drive, closing, and the one fatal path of a lost drive.
//
// The drive-access library is not thread-safe: one thread at a time per drive. While a worker
// exists, the graphical thread stops it before it sends anything to the drive itself.
#pragma once

#include "app/finger_record.h"
#include "app/login_session.h"

#include <QMap>
#include <QString>
#include <atomic>

class AZROcryptUser;
class AZROcryptWorkerThread;
class QObject;
class cAZRODevice;
struct PTSession;

// What the session tells the drive about itself; each state goes out as its own code.
enum AZROsessionState {
  AZROsessionIdle = 0,
  AZROsessionUnused = 1,
  AZROsessionClosed = 2,
  AZROsessionConfiguring = 3,
};

// Encryption mode codes of the drive.
enum AZROencryptionModeCode {
  AZROmodeDES = 18,
  AZROmodeTripleDES = 26,
};

// The fingerprint module holds at most this many fingerprints.
constexpr int moduleFingerCapacity = 10;

class AZROcryptDevice final : public LoginSession {
 public:
  // Holds one reference to the drive for its whole life.
  explicit AZROcryptDevice(cAZRODevice* device);
  ~AZROcryptDevice();
  AZROcryptDevice(const AZROcryptDevice&) = delete;
  AZROcryptDevice& operator=(const AZROcryptDevice&) = delete;

  void setSessionState(int state);
  void setUnlockOnClose();

  // Logs in, opens the fingerprint-module connection and stamps the module's configuration
  // area: an AZROconnectResult. A login refused by a drive that no longer shows itself is a
  // failure, not a wrong pass phrase. Runs on the graphical thread or on this session's worker.
  int connectWithPassPhrase(const QString& passPhrase);

  // Module slot to record; read from the module once, then served from the cache. Empty when
  // the fatal path was taken.
  const QMap<unsigned, FingerRecord>& fingerList();
  // Writes the slot's record, or deletes the fingerprint when the record is null. True unless
  // the fatal path was taken.
  bool setFingerData(unsigned slot, const FingerRecord* record);

  // The users built from the cached records, by user id; a record naming a finger outside 0..9
  // still belongs to its user, outside his finger map. The session owns the users; every call
  // deletes those of the previous call. Empty when the fatal path was taken.
  const QMap<AZROuserId, AZROcryptUser*>& users();

  void startConnect(QObject* receiver, const QString& passPhrase) override;
  // False, starting nothing, when the module is full.
  bool startEnrollment(QObject* receiver);
  // Gives the drive the chosen mode and pass phrase, unlocks it and formats its data disk on the
  // worker thread, which reports to the receiver.
  void startFormat(QObject* receiver);
  void stopWorker() override;

  // Returns the drive to its factory state: DES and the factory pass phrase. Asked to remove the
  // users, it first deletes every fingerprint of every user from the module; otherwise they
  // stay. A drive that refuses takes the fatal path.
  void resetDevice(bool removeUsers);

  // Ends the session on the drive (unlocking it when asked to); false when already closed.
  // An abandoned session sends nothing.
  bool close();

  // Left to a worker that could not be stopped: the session sends nothing more and releases
  // nothing, not even itself (the process ends on the fatal path).
  bool isAbandoned() const { return abandoned; }

  // The fatal path, once: closes and deletes the sessions of the drive list (this one among
  // them), alerts and ends the process. Met on this session's worker, it only marks the
  // failure, which the worker then reports by its event to the graphical thread.
  void communicationFailure(QString& text, QString& informativeText) override;

  // The worker's side of a failure met on its thread: true once, when one was met.
  bool takeWorkerFailure();

  cAZRODevice* device;
  // Owned by the drive object; null until a login succeeded.
  PTSession* tfmSession = nullptr;
  // How long a stopping worker is given to end, before and after it is terminated.
  unsigned long workerStopWaitMs = 5000;
  // 0 DES, 1 Triple DES: chosen in the assistant.
  int encryptionMode = 0;
  // Chosen in the assistant; wiped when the session goes.
  QString passPhrase;

 private:
  // After the fatal path was taken (false) nothing of the session is touched any more: on the
  // graphical thread it may have been deleted by then.

  // Before the graphical thread sends to the drive: no worker may be using it.
  bool claimDrive();
  bool endWorker();
  bool loadFingerList();
  bool deleteFinger(unsigned slot);
  void failure();
  void deleteUsers();

  bool unlockOnClose = false;
  AZROcryptWorkerThread* worker = nullptr;
  bool closed = false;
  bool abandoned = false;
  bool failureReported = false;
  std::atomic<bool> workerFailure{false};
  bool stoppingWorker = false;  // the fatal path of a stuck worker closes this session again
  QMap<unsigned, FingerRecord> fingers;
  bool fingersLoaded = false;
  QMap<AZROuserId, AZROcryptUser*> userMap;
};
