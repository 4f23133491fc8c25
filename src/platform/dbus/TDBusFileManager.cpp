/*
 * Asks a freedesktop FileManager1 service on the session bus to show items or folders given as
 * URIs. Both public methods go through Call. Call checks that the service is either registered now
 * or can be started by the bus. It then sends one blocking call with the URI list and an empty
 * second string, and any failure comes back as text in `why`.
 */
#include "platform/dbus/TDBusFileManager.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QStringList>

namespace kf {

namespace {

const QString kService = QStringLiteral("org.freedesktop.FileManager1");

bool Call(const QString &method, const std::vector<std::string> &uris, std::string &why) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        why = "there is no session bus";
        return false;
    }
    // A file manager that is running, or one the bus can start for us.
    const QDBusConnectionInterface *names = bus.interface();
    // A null bus interface leaves `offered` false and also skips the activation check below.
    bool offered = names && names->isServiceRegistered(kService).value();
    if (!offered && names) {
        const QDBusMessage list = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames"));
        // ListActivatableNames lists the names the bus can start on demand. The 2000 ms limit
        // bounds how long the caller waits for it.
        const QDBusMessage reply = bus.call(list, QDBus::Block, 2000);
        offered = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                  reply.arguments().constFirst().toStringList().contains(kService);
    }
    if (!offered) {
        why = "no file manager offers " + kService.toStdString();
        return false;
    }
    QStringList list;
    for (const std::string &uri : uris)
        list << QString::fromLatin1(uri.data(), static_cast<qsizetype>(uri.size())); // encoded: ASCII
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, QStringLiteral("/org/freedesktop/FileManager1"), kService, method);
    call << list << QString();
    // The longer 5000 ms limit leaves room for the bus to start the file manager first.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    // Any reply that is not a method reply, a timeout included, puts its error text into `why`.
    if (reply.type() != QDBusMessage::ReplyMessage) {
        why = "the file manager answered: " + reply.errorMessage().toStdString();
        return false;
    }
    return true;
}

} // namespace

bool TDBusFileManager::ShowItems(const std::vector<std::string> &uris, std::string &why) {
    return Call(QStringLiteral("ShowItems"), uris, why);
}

bool TDBusFileManager::ShowFolders(const std::vector<std::string> &uris, std::string &why) {
    return Call(QStringLiteral("ShowFolders"), uris, why);
}

} // namespace kf
