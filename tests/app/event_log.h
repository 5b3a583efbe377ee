// A receiver of the workers' events that notes each one with its value, in the order delivered.
#pragma once

#include "app/azro_events.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QStringList>

class EventLog : public QObject {
 public:
  using Entry = QPair<int, qint64>;  // event type, value

  QList<Entry> entries;
  // The texts of the format failures; their entries carry the index into this list.
  QStringList failureTexts;

  // The values of the events of one type, in order.
  QList<qint64> valuesOf(int type) const {
    QList<qint64> values;
    for (const Entry& entry : entries)
      if (entry.first == type) values.append(entry.second);
    return values;
  }
  // The events other than the module's status reports.
  QList<Entry> results() const {
    QList<Entry> found;
    for (const Entry& entry : entries)
      if (entry.first != AZROeventSensorStatus) found.append(entry);
    return found;
  }
  bool has(int type) const { return !valuesOf(type).isEmpty(); }

  bool event(QEvent* e) override {
    receiveWorkerEvent(e);
    switch (static_cast<int>(e->type())) {
      case AZROeventStep: entries.append({AZROeventStep, static_cast<AZROstepEvent*>(e)->value}); return true;
      case AZROeventConnectFailed:
        entries.append({AZROeventConnectFailed, static_cast<AZROconnectFailedEvent*>(e)->value});
        return true;
      case AZROeventDone: entries.append({AZROeventDone, static_cast<AZROdoneEvent*>(e)->value}); return true;
      case AZROeventSensorStatus:
        entries.append({AZROeventSensorStatus, qint64(static_cast<AZROsensorStatusEvent*>(e)->value)});
        return true;
      case AZROeventEnrollFailed:
        entries.append({AZROeventEnrollFailed, static_cast<AZROenrollFailedEvent*>(e)->value});
        return true;
      case AZROeventEnrolled:
        entries.append({AZROeventEnrolled, static_cast<AZROenrolledEvent*>(e)->value});
        return true;
      case AZROeventFormatFailed:
        entries.append({AZROeventFormatFailed, failureTexts.size()});
        failureTexts.append(static_cast<AZROformatFailedEvent*>(e)->value);
        return true;
      default: return QObject::event(e);
    }
  }
};
