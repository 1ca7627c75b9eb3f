#include "platform/linux/mutter_idle.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QFileInfo>
#include <cstdlib>
#include <iostream>

#include "shell/idle_start.h"

namespace tamaro::linux_idle {
namespace {

const QString kService = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString kPath = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
const QString kInterface = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString kSessionManager = QStringLiteral("org.gnome.SessionManager");
// The session manager's flag for "inhibit the session being marked idle".
constexpr uint kInhibitIdle = 8;

QDBusMessage Call(const QString& method, const QVariantList& arguments = {}) {
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
  call.setArguments(arguments);
  return call;
}

// A session bus the environment names, or the user's own in the runtime
// directory. Without either the bus library would start a bus of its own
// for the X display (dbus-launch): a bus that no desktop is on.
bool SessionBusNamed() {
  if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  return !runtime.isEmpty() && QFileInfo(runtime + QStringLiteral("/bus")).exists();
}

}  // namespace

std::unique_ptr<MutterIdle> MutterIdle::Open(std::uint32_t seconds, IdleStart& rules, std::string& why) {
  if (!SessionBusNamed()) {
    why = "no session bus (DBUS_SESSION_BUS_ADDRESS is not set)";
    return nullptr;
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    why = "no session bus: " + bus.lastError().message().toStdString();
    return nullptr;
  }
  if (!bus.interface()->isServiceRegistered(kService)) {
    why = "GNOME's idle monitor (" + kService.toStdString() + ") is not on the session bus";
    return nullptr;
  }
  std::unique_ptr<MutterIdle> monitor(new MutterIdle(rules));
  if (!bus.connect(kService, kPath, kInterface, QStringLiteral("WatchFired"), monitor.get(), SLOT(OnWatchFired(uint)))) {
    why = "cannot hear GNOME's idle monitor: " + bus.lastError().message().toStdString();
    return nullptr;
  }
  const QDBusReply<uint> watch = bus.call(Call(QStringLiteral("AddIdleWatch"), {QVariant::fromValue(quint64{seconds} * 1000)}));
  if (!watch.isValid()) {
    why = "GNOME's idle monitor refused an idle watch: " + watch.error().message().toStdString();
    return nullptr;
  }
  monitor->idle_watch_ = watch.value();
  // The monitor leaving the bus (the compositor ended or restarted), or the
  // bus itself going away: nothing is left to say when the session is idle.
  auto* watcher = new QDBusServiceWatcher(kService, bus, QDBusServiceWatcher::WatchForUnregistration, monitor.get());
  QObject::connect(watcher, &QDBusServiceWatcher::serviceUnregistered, [] {
    Lost(QDBusConnection::sessionBus().isConnected() ? "GNOME's idle monitor left the session bus"
                                                     : "the session bus went away");
  });
  return monitor;
}

void MutterIdle::OnWatchFired(uint id) {
  if (id == idle_watch_) {
    const QDBusReply<uint> watch = QDBusConnection::sessionBus().call(Call(QStringLiteral("AddUserActiveWatch")));
    if (watch.isValid()) active_watch_ = watch.value();
    if (IdleInhibited())
      rules_.Inhibited();
    else
      rules_.Idle();
  } else if (id == active_watch_ && id != 0) {
    active_watch_ = 0;  // a user-active watch fires once
    rules_.Active();
  }
}

// Where GNOME's session manager runs, it keeps the inhibitors (a video
// player's, a presentation's); where it does not, nothing inhibits.
bool MutterIdle::IdleInhibited() {
  QDBusMessage call = QDBusMessage::createMethodCall(kSessionManager, QStringLiteral("/org/gnome/SessionManager"),
                                                     kSessionManager, QStringLiteral("IsInhibited"));
  call.setArguments({QVariant::fromValue(kInhibitIdle)});
  const QDBusReply<bool> inhibited = QDBusConnection::sessionBus().call(call, QDBus::Block, 2000);
  return inhibited.isValid() && inhibited.value();
}

void MutterIdle::Lost(const char* what) {
  std::cerr << kIdleSpeaker << what << "\n";
  std::_Exit(1);
}

}  // namespace tamaro::linux_idle
