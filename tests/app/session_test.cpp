// The device session against the software drive: the drive list, logging in, the finger-record
// cache, the users built from it and written back, and closing.
#include "app/azro_crypt_device.h"
#include "app/azro_crypt_user.h"
#include "app/azro_events.h"
#include "app/device_list.h"
#include "event_log.h"
#include "scripted_platform.h"
#include "session_fixtures.h"
#include "software_drive.h"

#include <QTest>
#include <algorithm>
#include <thread>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the record's stored bytes so they can be compared with the drive's copy and with what
// recordBytes() builds.
Bytes bytesOf(const FingerRecord& record) { return {record.stored().begin(), record.stored().end()}; }

// One fingerprint stored with that record, through a login of its own: its slot, or -1 when the drive refused.
std::int64_t storeRecordedFinger(std::uint32_t finger, const Bytes& record) {
  // The login lives only for this call, so it is over before the test opens its session. setData()
  // runs only on a slot the drive gave, and a refusal at either step gives -1.
  PreparingLogin login;
  const std::int64_t slot = login.storeFinger(finger);
  return slot >= 0 && login.setData(std::uint32_t(slot), record) ? slot : -1;
}

}  // namespace

class SessionTest : public SessionFixture {
  Q_OBJECT

 private slots:
  void deviceListHoldsOnlyDrivesToConfigure();
  void noDriveGivesAnEmptyList();
  void sessionStatesGoOutAsTheirCodes();
  void factoryDriveLogsInAndStampsTheConfigurationArea();
  void shortConfigurationAreaIsWrittenBackAsItWas();
  void initialisedDriveRefusesAWrongPassPhrase();
  void passPhraseGoesOutUnchanged_data();
  void passPhraseGoesOutUnchanged();
  void lostDriveOrModuleIsAFailure_data();
  void lostDriveOrModuleIsAFailure();
  void fingerListIsReadOnceAndEmptyEntriesDeleted();
  void untrustedRecordsStayInBounds();
  void fingerprintsOutsideTheFingerMapStayWithTheirUser();
  void removeFromDeviceDeletesEveryFingerInFingerOrder();
  void setFingerDataSendsTheRecordUpToItsName_data();
  void setFingerDataSendsTheRecordUpToItsName();
  void setFingerDataWithoutRecordDeletesTheFinger();
  void usersMergeByIdAndTheHighestSlotDecides();
  void savedUserReadsBackInANewSession();
  void savedUserWritesOnlyTheNewFinger();
  void undatedUserIsSavedWithTodaysDate();
  void smallestFreeUserId_data();
  void smallestFreeUserId();
  void closeEndsTheSessionOnce();
  void cleanDeviceListStopsClosingAfterAFailedClose();
  void closeWhileALoginRunsStopsTheWorker();
};

void SessionTest::deviceListHoldsOnlyDrivesToConfigure() {
  TestClock clock;
  azro::testing::LoopbackHost host;
  // There are two drives: one locked, and one unlocked below the session layer with the factory
  // pass phrase. getDeviceList() must list only the locked one.
  azro::emulator::DriveOptions locked;
  locked.identity.usbSerial = "AZLOCKED0001";
  host.AddDrive(locked);
  azro::emulator::DriveOptions unlocked;
  unlocked.identity = {"AZUNLOCKED01", std::nullopt, "azro2", "azro3"};
  azro::emulator::EmulatedDrive& opened = host.AddDrive(unlocked);
  {
    cObjectArray drives;
    QVERIFY(cAZRODevice::Enumerate(&drives));
    // Index 1 is taken as the second drive added, and the serial check fails the test if it is
    // not. The enumerated objects go at the end of the block, while the drive stays unlocked.
    auto* drive = dynamic_cast<cAZRODevice*>(drives.GetAt(1));
    QVERIFY(drive && drive->mDiskInfo->mSerial == "AZUNLOCKED01");
    QVERIFY(drive->Authenticate(azro::settings::kFactoryPassPhrase));
    QVERIFY(drive->Unlock());
  }
  QVERIFY(opened.IsUnlocked());

  // getDeviceList() returns the global list it fills.
  QCOMPARE(getDeviceList(), &deviceList);
  QCOMPARE(deviceList.size(), 1);
  QCOMPARE(deviceList.first()->device->mDiskInfo->mSerial, std::string("AZLOCKED0001"));
  QVERIFY(cleanDeviceList());
  QVERIFY(deviceList.isEmpty());
}

void SessionTest::noDriveGivesAnEmptyList() {
  azro::testing::LoopbackHost host;
  QVERIFY(getDeviceList()->isEmpty());
  QVERIFY(cleanDeviceList());
}

void SessionTest::sessionStatesGoOutAsTheirCodes() {
  SoftwareDrive drive;
  AZROcryptDevice* session = driveSession();
  QVERIFY(session);
  // No state is set before the test sets one.
  QVERIFY(!drive.module().SessionState());

  session->setSessionState(AZROsessionConfiguring);
  QCOMPARE(drive.module().SessionState(), std::optional<std::uint8_t>(14));
  // Calls are cleared so the check after the next two values sees only their traffic; neither 5
  // nor -1 reaches the drive.
  drive.host.ClearCalls();
  session->setSessionState(5);
  session->setSessionState(-1);
  QVERIFY(drive.host.Calls().empty());
  session->setSessionState(AZROsessionClosed);
  QCOMPARE(drive.module().SessionState(), std::optional<std::uint8_t>(12));
}

void SessionTest::factoryDriveLogsInAndStampsTheConfigurationArea() {
  SoftwareDrive drive;
  // Configuration area 3 is read before any session opens.
  const Bytes before = *drive.module().Store().Area(3);
  QCOMPARE(before.size(), std::size_t(32));

  AZROcryptDevice* session = driveSession();
  QVERIFY(session);
  QVERIFY(session->tfmSession);
  // Logging in rewrites only bytes 24 to 27 of the area with 03 00 01 00; the other 28 bytes stay
  // as they were.
  Bytes expected = before;
  const Bytes word{0x03, 0x00, 0x01, 0x00};
  std::copy(word.begin(), word.end(), expected.begin() + 24);
  QCOMPARE(*drive.module().Store().Area(3), expected);
}

void SessionTest::shortConfigurationAreaIsWrittenBackAsItWas() {
  SoftwareDrive drive;
  // Twenty bytes end before the bytes a login stamps, so the area must come back unchanged. The
  // temporary login ends with its statement.
  const Bytes shortArea(20, 0xA5);
  QVERIFY(PreparingLogin().writeArea(3, shortArea));

  QVERIFY(driveSession());
  QCOMPARE(*drive.module().Store().Area(3), shortArea);
}

void SessionTest::initialisedDriveRefusesAWrongPassPhrase() {
  SoftwareDrive drive;
  QVERIFY(initialiseDrive());
  getDeviceList();
  AZROcryptDevice* session = deviceList.first();

  // After initialisation the factory pass phrase is refused like any wrong one, a refusal leaves
  // tfmSession unset, and only the pass phrase initialiseDrive() set is accepted.
  QCOMPARE(session->connectWithPassPhrase(QString::fromLatin1(azro::settings::kFactoryPassPhrase)),
           int(AZROconnectRejected));
  QCOMPARE(session->connectWithPassPhrase(QStringLiteral("Harbor-Maple-Cobalt-9035")), int(AZROconnectRejected));
  QVERIFY(!session->tfmSession);
  QCOMPARE(session->connectWithPassPhrase(QString::fromLatin1(adminPassPhrase)), int(AZROconnectOk));
  QVERIFY(session->tfmSession);
}

void SessionTest::passPhraseGoesOutUnchanged_data() {
  QTest::addColumn<QByteArray>("drivePassPhrase");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("result");
  QTest::addColumn<bool>("sent");  // whether anything reached the drive

  // What text the drive cannot store once became: a question mark for each character.
  const QByteArray marks(24, '?');
  // Every character of this string is in Latin-1, so toLatin1() gives the drive the same text byte
  // for byte.
  const QString latin1 = QString::fromUtf8("Crème-Brûlée-Straße-ÿ123");
  // Typed text with characters outside Latin-1 is refused before anything reaches the drive. This
  // holds even where the drive's pass phrase is the question marks such text would become.
  QTest::newRow("Cyrillic, on a drive given question marks for it")
      << marks << QString::fromUtf8("ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ") << int(AZROconnectRejected) << false;
  QTest::newRow("Japanese, on that drive")
      << marks << QString::fromUtf8("あいうえおかきくけこさしすせそたちつてとなにぬね") << int(AZROconnectRejected)
      << false;
  QTest::newRow("the question marks themselves") << marks << QString(24, QChar('?')) << int(AZROconnectOk) << true;
  QTest::newRow("Latin-1 letters") << latin1.toLatin1() << latin1 << int(AZROconnectOk) << true;
  // Typed question marks do reach a drive whose pass phrase holds those letters, and are refused
  // there.
  QTest::newRow("Latin-1 letters, as question marks")
      << latin1.toLatin1() << QStringLiteral("Cr?me-Br?l?e-Stra?e-?123") << int(AZROconnectRejected) << true;
}

void SessionTest::passPhraseGoesOutUnchanged() {
  QFETCH(QByteArray, drivePassPhrase);
  QFETCH(QString, typed);
  QFETCH(int, result);
  QFETCH(bool, sent);
  SoftwareDrive drive;
  {
    PreparingLogin login;
    // The drive's pass phrase is changed through a login that ends with the block, before the
    // session list is built.
    QVERIFY(login.loggedIn && login.drive->ChangePassPhrase(drivePassPhrase.constData()));
  }
  getDeviceList();
  AZROcryptDevice* session = deviceList.first();
  // Calls are cleared after the list is built, so only the login's traffic decides "sent".
  drive.host.ClearCalls();
  QCOMPARE(session->connectWithPassPhrase(typed), result);
  QCOMPARE(!drive.host.Calls().empty(), sent);
}

void SessionTest::lostDriveOrModuleIsAFailure_data() {
  QTest::addColumn<int>("fault");
  QTest::newRow("drive gone") << 0;
  QTest::newRow("module never ready") << 1;
  QTest::newRow("configuration area unreadable") << 2;
}

void SessionTest::lostDriveOrModuleIsAFailure() {
  QFETCH(int, fault);
  SoftwareDrive drive;
  getDeviceList();
  AZROcryptDevice* session = deviceList.first();
  // Each fault is set after the session exists, so it hits the login itself.
  switch (fault) {
    case 0: drive.drive->Faults().noSignature = true; break;
    case 1: drive.knobs().faults.neverReady = true; break;
    default:
      // Area data announced longer than the answer.
      drive.knobs().faults.replaceNextAnswer = Bytes{0, 0, 0x0C, 0x04, 0xFF, 0x07, 0, 0, 1, 2, 3};
      break;
  }
  // All three faults give a failure, not a refusal.
  QCOMPARE(session->connectWithPassPhrase(QString::fromLatin1(azro::settings::kFactoryPassPhrase)),
           int(AZROconnectFailure));
}

void SessionTest::fingerListIsReadOnceAndEmptyEntriesDeleted() {
  SoftwareDrive drive;
  const Bytes first = recordBytes(1, 3, 0, "20070315", "Anna");
  const Bytes third = recordBytes(0, 6, 1, "20080101", "Bo");
  std::int64_t fingerSlots[3];
  {
    PreparingLogin login;
    // "&slot - fingerSlots" is the element's index, so the fingerprints stored are 100, 101 and
    // 102.
    for (std::int64_t& slot : fingerSlots) slot = login.storeFinger(std::uint32_t(100 + (&slot - fingerSlots)));
    QVERIFY(fingerSlots[0] >= 0 && fingerSlots[1] >= 0 && fingerSlots[2] >= 0);
    QVERIFY(login.setData(std::uint32_t(fingerSlots[0]), first));
    // The middle fingerprint gets no record.
    QVERIFY(login.setData(std::uint32_t(fingerSlots[2]), third));
  }

  AZROcryptDevice* session = driveSession();
  QVERIFY(session);
  const QMap<unsigned, FingerRecord>& fingers = session->fingerList();
  // Only the recorded slots are listed, in key order.
  QCOMPARE(fingers.keys(), (QList<unsigned>{unsigned(fingerSlots[0]), unsigned(fingerSlots[2])}));
  QCOMPARE(bytesOf(fingers.value(unsigned(fingerSlots[0]))), first);
  QCOMPARE(bytesOf(fingers.value(unsigned(fingerSlots[2]))), third);
  // The fingerprint without a record is gone from the module.
  QCOMPARE(drive.storedFingers().size(), std::size_t(2));
  QVERIFY(!drive.stored(std::uint32_t(fingerSlots[1])));

  // Served from the cache from now on.
  drive.host.ClearCalls();
  // users() is built from the same cache, giving two users from the two records, with no call to
  // the drive.
  QCOMPARE(session->fingerList().size(), 2);
  QCOMPARE(session->users().size(), 2);
  QVERIFY(drive.host.Calls().empty());
}

void SessionTest::untrustedRecordsStayInBounds() {
  SoftwareDrive drive;
  Bytes overlong(128);
  // A record of 128 bytes, longer than a record can hold: the letters A to Z repeating, with byte
  // 0 set to 1, byte 1 set to 4 and bytes 4 to 7 set to zero.
  for (std::size_t i = 0; i < overlong.size(); ++i) overlong[i] = std::uint8_t(0x41 + i % 26);
  overlong[0] = 1;
  overlong[1] = 4;
  std::fill_n(overlong.begin() + 4, 4, 0);
  std::int64_t longSlot = -1;
  std::int64_t badFingerSlot = -1;
  std::int64_t goodSlot = -1;
  {
    PreparingLogin login;
    longSlot = login.storeFinger(1);
    badFingerSlot = login.storeFinger(2);
    goodSlot = login.storeFinger(3);
    QVERIFY(login.setData(std::uint32_t(longSlot), overlong));
    // This record names finger 12, outside 0 to 9.
    QVERIFY(login.setData(std::uint32_t(badFingerSlot), recordBytes(1, 12, 7, "20070315", "Ghost")));
    QVERIFY(login.setData(std::uint32_t(goodSlot), recordBytes(1, 9, 7, "20070315", "Real")));
  }

  AZROcryptDevice* session = driveSession();
  QVERIFY(session);
  const FingerRecord record = session->fingerList().value(unsigned(longSlot));
  // The bytes kept match the start of the overlong record. However, the stored length stops at the
  // capacity, and the name runs from its offset to the capacity rather than to byte 128.
  QVERIFY(std::equal(record.bytes().begin(), record.bytes().end(), overlong.begin()));
  QCOMPARE(record.storedLength(), FingerRecord::capacity);
  QCOMPARE(record.name().size(), qsizetype(FingerRecord::capacity - FingerRecord::nameOffset));

  // A record naming a finger outside 0..9 stays with its user, outside his finger map.
  const QMap<AZROuserId, AZROcryptUser*>& users = session->users();
  // The overlong record gives user 0, and the two others give user 7.
  QCOMPARE(users.keys(), (QList<AZROuserId>{0, 7}));
  const AZROcryptUser* user = users.value(7);
  QCOMPARE(user->getName(), QStringLiteral("Real"));
  QCOMPARE(user->getFingers(), (QMap<int, int>{{9, int(goodSlot)}}));
  QCOMPARE(user->getUnmappedSlots(), QList<int>{int(badFingerSlot)});
}

void SessionTest::fingerprintsOutsideTheFingerMapStayWithTheirUser() {
  SoftwareDrive drive;
  std::int64_t stored[4];
  {
    PreparingLogin login;
    for (std::int64_t& slot : stored) slot = login.storeFinger(std::uint32_t(300 + (&slot - stored)));
    // Four records: user 0 with finger 0, user 1 with only finger 200, and user 2 with fingers 3
    // and 10.
    QVERIFY(login.setData(std::uint32_t(stored[0]), recordBytes(1, 0, 0, "20070315", "Anna")));
    QVERIFY(login.setData(std::uint32_t(stored[1]), recordBytes(1, 200, 1, "20070315", "Ghost")));
    QVERIFY(login.setData(std::uint32_t(stored[2]), recordBytes(1, 3, 2, "20070315", "Bo")));
    QVERIFY(login.setData(std::uint32_t(stored[3]), recordBytes(1, 10, 2, "20070315", "Bo")));
  }
  AZROcryptDevice* session = driveSession();
  QVERIFY(session);

  // A user whose only record names no finger still holds his id.
  AZROcryptUser newUser(session);
  // User 1 keeps its id with no mapped finger, so the smallest free id is 3, not 1.
  QCOMPARE(newUser.getUserId(), 3);

  // The comparisons below read "deleted" as the slots deleted from here on, in order.
  const auto deleted = drive.recordDeletions();
  AZROcryptUser* ghost = session->users().value(1);
  QVERIFY(ghost && ghost->getFingers().isEmpty());
  ghost->removeFromDevice();
  QCOMPARE(*deleted, std::vector<std::uint32_t>{std::uint32_t(stored[1])});

  AZROcryptUser* bo = session->users().value(2);
  QVERIFY(bo);
  bo->removeFromDevice();
  // The mapped finger 3 is deleted before the unmapped 10, after the earlier deletion; only user
  // 0's fingerprint is left.
  QCOMPARE(*deleted,
           (std::vector<std::uint32_t>{std::uint32_t(stored[1]), std::uint32_t(stored[2]), std::uint32_t(stored[3])}));
  QCOMPARE(drive.storedFingers().size(), std::size_t(1));
  QCOMPARE(session->users().keys(), QList<AZROuserId>{0});
}

void SessionTest::removeFromDeviceDeletesEveryFingerInFingerOrder() {
  SoftwareDrive drive;
  std::int64_t stored[3];
  {
    PreparingLogin login;
    for (std::int64_t& slot : stored) slot = login.storeFinger(std::uint32_t(400 + (&slot - stored)));
    // Finger order is not slot order.
    QVERIFY(login.setData(std::uint32_t(stored[0]), recordBytes(1, 8, 4, "20070315", "Cy")));
    // User 4's finger 2 sits in the later slot, so deleting in finger order removes stored[1]
    // before stored[0].
    QVERIFY(login.setData(std::uint32_t(stored[1]), recordBytes(1, 2, 4, "20070315", "Cy")));
    QVERIFY(login.setData(std::uint32_t(stored[2]), recordBytes(1, 5, 6, "20070315", "Di")));
  }
  AZROcryptDevice* session = driveSession();
  QVERIFY(session);
  AZROcryptUser* user = session->users().value(4);
  QVERIFY(user);
  const QMap<int, int> fingers = user->getFingers();
  QCOMPARE(fingers, (QMap<int, int>{{2, int(stored[1])}, {8, int(stored[0])}}));

  const auto deleted = drive.recordDeletions();
  user->removeFromDevice();
  QCOMPARE(*deleted, (std::vector<std::uint32_t>{std::uint32_t(stored[1]), std::uint32_t(stored[0])}));
  // The user's own map is as it was; the other user's fingerprint stays.
  QCOMPARE(user->getFingers(), fingers);
  QCOMPARE(drive.storedFingers().size(), std::size_t(1));
  QVERIFY(drive.stored(std::uint32_t(stored[2])));
  // The session's cache drops both slots, while the user object keeps its map.
  QCOMPARE(session->fingerList().keys(), QList<unsigned>{unsigned(stored[2])});
}

void SessionTest::setFingerDataSendsTheRecordUpToItsName_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("length");
  // The length is 17 bytes plus one per character of the name: 17 + 4 = 21, and 17 + 79 = 96.
  QTest::newRow("no name") << QString() << 17;
  QTest::newRow("4 characters") << QStringLiteral("Anna") << 21;
  QTest::newRow("79 characters") << QString(79, QLatin1Char('n')) << 96;
}

void SessionTest::setFingerDataSendsTheRecordUpToItsName() {
  QFETCH(QString, name);
  QFETCH(int, length);
  SoftwareDrive drive;
  AZROcryptDevice* session = driveSession();
  QVERIFY(session);
  QVERIFY(session->fingerList().isEmpty());
  // The fingerprint is stored in the open session after the empty list was read, so the slot
  // enters the cache only when setFingerData() puts it there.
  const std::int64_t slot = storeFinger(session->tfmSession, 42);
  QVERIFY(slot >= 0);

  FingerRecord record;
  record.setRights(1);
  record.setFingerIndex(5);
  record.setUserId(3);
  record.setDate(QDate(2007, 3, 15));
  record.setName(name);
  QVERIFY(session->setFingerData(unsigned(slot), &record));

  const Bytes stored = drive.stored(std::uint32_t(slot))->data;
  QCOMPARE(int(stored.size()), length);
  QCOMPARE(stored, bytesOf(record));
  // The drive's bytes, the record's bytes and the cache all agree.
  QCOMPARE(bytesOf(session->fingerList().value(unsigned(slot))), stored);
}

void SessionTest::setFingerDataWithoutRecordDeletesTheFinger() {
  SoftwareDrive drive;
  const std::int64_t slot = storeRecordedFinger(5, recordBytes(1, 0, 0, "20070315", "Anna"));
  QVERIFY(slot >= 0);
  AZROcryptDevice* session = driveSession();
  QVERIFY(session);
  QCOMPARE(session->fingerList().size(), 1);
  // A null record deletes the fingerprint from both the cache and the module.
  QVERIFY(session->setFingerData(unsigned(slot), nullptr));
  QVERIFY(session->fingerList().isEmpty());
  QVERIFY(drive.storedFingers().empty());
}

void SessionTest::usersMergeByIdAndTheHighestSlotDecides() {
  SoftwareDrive drive;
  std::int64_t fingerSlots[3];
  {
    PreparingLogin login;
    for (std::int64_t& slot : fingerSlots) slot = login.storeFinger(std::uint32_t(200 + (&slot - fingerSlots)));
    // Ascending slots make the order plain: the record in the highest slot decides the merged
    // user.
    QVERIFY(fingerSlots[0] < fingerSlots[1] && fingerSlots[1] < fingerSlots[2]);
    QVERIFY(login.setData(std::uint32_t(fingerSlots[0]), recordBytes(1, 0, 5, "20070315", "Old name")));
    QVERIFY(login.setData(std::uint32_t(fingerSlots[1]), recordBytes(1, 3, 8, "20090101", "Other")));
    QVERIFY(login.setData(std::uint32_t(fingerSlots[2]), recordBytes(0, 9, 5, "20080229", "New name")));
  }
  AZROcryptDevice* session = driveSession();
  QVERIFY(session);
  const QMap<AZROuserId, AZROcryptUser*>& users = session->users();
  QCOMPARE(users.keys(), (QList<AZROuserId>{5, 8}));

  const AZROcryptUser* merged = users.value(5);
  // Name, rights and date all come from the highest slot (2008-02-29, rights 0), while the fingers
  // of both records stay: 0 and 9.
  QCOMPARE(merged->getName(), QStringLiteral("New name"));
  QCOMPARE(merged->rights, 0);
  QCOMPARE(merged->getDate(), QDate(2008, 2, 29));
  QCOMPARE(merged->getFingers(), (QMap<int, int>{{0, int(fingerSlots[0])}, {9, int(fingerSlots[2])}}));
  // A user read from the drive counts as saved.
  QVERIFY(merged->saved);
  QCOMPARE(users.value(8)->getName(), QStringLiteral("Other"));
}

void SessionTest::savedUserReadsBackInANewSession() {
  SoftwareDrive drive;
  AZROcryptDevice* session = driveSession();
  QVERIFY(session);
  AZROcryptUser user(session);
  // On an empty drive, a new user gets id 0, today's date and rights 1, and is not saved.
  QCOMPARE(user.getUserId(), 0);
  QCOMPARE(user.getDate(), QDate::currentDate());
  QCOMPARE(user.rights, 1);
  QVERIFY(!user.saved);

  const std::int64_t thumb = storeFinger(session->tfmSession, 301);
  const std::int64_t index = storeFinger(session->tfmSession, 302);
  user.setName(QStringLiteral("Anna Lind"));
  user.rights = 0;
  // addFinger() writes at once, so the user counts as saved. Renaming makes it unsaved, and the
  // next addFinger() writes every record.
  QVERIFY(user.addFinger(2, int(thumb)));
  QVERIFY(user.saved);
  user.setName(QStringLiteral("Anna Lindqvist"));
  QVERIFY(!user.saved);
  QVERIFY(user.addFinger(7, int(index)));
  QVERIFY(user.saved);

  // Both records were written, alike but for the finger.
  Bytes two = drive.stored(std::uint32_t(thumb))->data;
  Bytes seven = drive.stored(std::uint32_t(index))->data;
  QCOMPARE(two[1], std::uint8_t(2));
  QCOMPARE(seven[1], std::uint8_t(7));
  // Byte 1 holds the finger; with it zeroed, the two records match byte for byte.
  two[1] = seven[1] = 0;
  QCOMPARE(two, seven);
  const QByteArray today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toLatin1();
  QCOMPARE(recordBytes(0, 0, 0, today.constData(), "Anna Lindqvist"), two);

  // The list is cleaned and a new session opened, so the user is read from the drive rather than
  // from the old cache.
  QVERIFY(cleanDeviceList());
  AZROcryptDevice* again = driveSession();
  QVERIFY(again);
  const QMap<AZROuserId, AZROcryptUser*>& users = again->users();
  QCOMPARE(users.size(), 1);
  const AZROcryptUser* read = users.value(0);
  QCOMPARE(read->getName(), QStringLiteral("Anna Lindqvist"));
  QCOMPARE(read->rights, 0);
  QCOMPARE(read->getDate(), QDate::currentDate());
  QCOMPARE(read->getFingers(), (QMap<int, int>{{2, int(thumb)}, {7, int(index)}}));
}

void SessionTest::savedUserWritesOnlyTheNewFinger() {
  SoftwareDrive drive;
  const std::int64_t first = storeRecordedFinger(1, recordBytes(1, 4, 3, "20070315", "Anna"));
  QVERIFY(first >= 0);
  AZROcryptDevice* session = driveSession();
  QVERIFY(session);
  // A copy of user 3, whose one record names finger 4.
  AZROcryptUser user = *session->users().value(3);
  const std::int64_t second = storeFinger(session->tfmSession, 2);

  drive.host.ClearCalls();
  // Finger 4 is taken and finger 8 is absent, so both calls fail, and save(-1) on an unchanged
  // user writes nothing; none of them sends a call.
  QVERIFY(!user.addFinger(4, int(second)));
  QVERIFY(drive.host.Calls().empty());
  QVERIFY(!user.removeFinger(8));
  QVERIFY(drive.host.Calls().empty());
  user.save(-1);
  QVERIFY(drive.host.Calls().empty());

  const Bytes before = drive.stored(std::uint32_t(first))->data;
  // Adding a finger writes only the new slot's record; the first slot keeps its bytes.
  QVERIFY(user.addFinger(5, int(second)));
  QCOMPARE(drive.stored(std::uint32_t(second))->data, recordBytes(1, 5, 3, "20070315", "Anna"));
  QCOMPARE(drive.stored(std::uint32_t(first))->data, before);

  // Removing finger 4 deletes its slot, and afterwards the session's own user 3 shows only finger
  // 5.
  QVERIFY(user.removeFinger(4));
  QVERIFY(!drive.stored(std::uint32_t(first)));
  QCOMPARE(session->users().value(3)->getFingers(), (QMap<int, int>{{5, int(second)}}));
}

void SessionTest::undatedUserIsSavedWithTodaysDate() {
  SoftwareDrive drive;
  // "2007ab15" is not a date, so the user's date is invalid.
  const std::int64_t slot = storeRecordedFinger(1, recordBytes(1, 4, 3, "2007ab15", "Anna"));
  QVERIFY(slot >= 0);
  AZROcryptDevice* session = driveSession();
  QVERIFY(session);
  AZROcryptUser user = *session->users().value(3);
  QVERIFY(!user.getDate().isValid());
  user.setName(QStringLiteral("Anne"));
  user.save(-1);
  const QByteArray today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toLatin1();
  // Saving writes today's date into the record, while the user's own date stays invalid.
  QCOMPARE(drive.stored(std::uint32_t(slot))->data, recordBytes(1, 4, 3, today.constData(), "Anne"));
  QVERIFY(!user.getDate().isValid());
}

void SessionTest::smallestFreeUserId_data() {
  QTest::addColumn<QList<int>>("ids");
  QTest::addColumn<int>("expected");
  QTest::newRow("no users") << QList<int>{} << 0;
  // For example, with 3, 0 and 1 taken the answer is the gap, 2; with only 1 taken it is 0.
  // Negative ids count as taken, so -1, 0 and -2 give 1.
  QTest::newRow("0, 1 and 3") << QList<int>{3, 0, 1} << 2;
  QTest::newRow("only 1") << QList<int>{1} << 0;
  QTest::newRow("0 to 2") << QList<int>{0, 1, 2} << 3;
  QTest::newRow("negative ids are taken, not free") << QList<int>{-1, 0, -2} << 1;
}

void SessionTest::smallestFreeUserId() {
  QFETCH(QList<int>, ids);
  QFETCH(int, expected);
  SoftwareDrive drive;
  {
    PreparingLogin login;
    for (int id : ids) {
      // The fingerprint number 400 + id differs per row, so each id gets its own fingerprint.
      const std::int64_t slot = login.storeFinger(std::uint32_t(400 + id));
      QVERIFY(login.setData(std::uint32_t(slot), recordBytes(1, 1, id, "20070315", "User")));
    }
  }
  AZROcryptDevice* session = driveSession();
  QVERIFY(session);
  const AZROcryptUser user(session);
  QCOMPARE(user.getUserId(), expected);
}

void SessionTest::closeEndsTheSessionOnce() {
  SoftwareDrive drive;
  AZROcryptDevice* session = driveSession();
  QVERIFY(session);
  // A close sets the module's state to 12 and locks the drive.
  QVERIFY(session->close());
  QCOMPARE(drive.module().SessionState(), std::optional<std::uint8_t>(12));
  QVERIFY(!drive.drive->IsUnlocked());

  drive.host.ClearCalls();
  // A second close returns false without any call to the drive.
  QVERIFY(!session->close());
  QVERIFY(drive.host.Calls().empty());
}

void SessionTest::cleanDeviceListStopsClosingAfterAFailedClose() {
  TestClock clock;
  azro::testing::LoopbackHost host;
  std::vector<azro::emulator::DriveFirmware*> firmwares;
  for (const char* serial : {"AZFIRST00001", "AZSECOND0002"}) {
    azro::emulator::DriveOptions options;
    options.identity.usbSerial = serial;
    options.identity.configBsdName = std::string("azro-") + serial;
    // The factory keeps each firmware it makes, so the modules can still be checked after the
    // sessions are gone.
    options.makeFirmware = [&](azro::emulator::DriveServices& services) {
      auto made = std::make_unique<azro::emulator::DriveFirmware>(services, clock);
      firmwares.push_back(made.get());
      return made;
    };
    host.AddDrive(options);
  }
  getDeviceList();
  QCOMPARE(deviceList.size(), 2);
  for (AZROcryptDevice* session : std::as_const(deviceList))
    QCOMPARE(session->connectWithPassPhrase(QString::fromLatin1(azro::settings::kFactoryPassPhrase)),
             int(AZROconnectOk));
  // The first session is closed by hand, so the clean-up's own close of it fails.
  QVERIFY(deviceList.first()->close());

  // cleanDeviceList() returns false and stops closing, yet it still empties the list; the second
  // drive's module never gets a session state.
  QVERIFY(!cleanDeviceList());
  QVERIFY(deviceList.isEmpty());
  QCOMPARE(firmwares[0]->Module().SessionState(), std::optional<std::uint8_t>(12));
  QVERIFY(!firmwares[1]->Module().SessionState());
}

void SessionTest::closeWhileALoginRunsStopsTheWorker() {
  SoftwareDrive drive;
  getDeviceList();
  AZROcryptDevice* session = deviceList.first();
  EventLog log;
  // The drive's clock is held from its next tick, so the login worker stops inside the login;
  // QTRY_VERIFY waits until it has.
  drive.clock.holdFrom(drive.clock.now + 1);
  session->startConnect(&log, QString::fromLatin1(azro::settings::kFactoryPassPhrase));
  QTRY_VERIFY(drive.clock.isHeld());

  // The worker is held inside the login; it goes on a little after the close began to wait.
  std::thread release([&drive] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    drive.clock.letGo();
  });
  // close() must wait for the held worker and end it. The thread lets the clock go 50 ms later,
  // after close() has started waiting.
  QVERIFY(session->close());
  release.join();
  cleanDeviceList();

  // qWait delivers anything posted, so a Done or ConnectFailed event from the stopped worker would
  // show up in the log.
  QTest::qWait(20);
  QVERIFY(!log.has(AZROeventDone));
  QVERIFY(!log.has(AZROeventConnectFailed));
}

QTEST_MAIN(SessionTest)
#include "session_test.moc"
