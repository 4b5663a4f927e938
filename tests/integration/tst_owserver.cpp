#include "IntegrationTests.h"
#include "OwMessage.h"
#include "OwServer.h"
#include "OwTree.h"
#include "ReadingCode.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <cerrno>

namespace {

DeviceTable sampleDevices() {
    DeviceTable devices(4);
    devices[1].Rom = {0x28, 0x01, 0x10, 0x00, 0x00, 0x00, 0x00, 0xAB, 0};
    devices[1].Temperature = 21.5625f;
    devices[2].Rom = {0x10, 0xA2, 0x3B, 0x4C, 0x01, 0x08, 0x00, 0x5E, 0};
    devices[2].Temperature = ReadingCode::ReadError;
    devices[3].Rom = {0x28, 0xFF, 0x64, 0x1E, 0x0F, 0x5C, 0x03, 0x11, 0};
    devices[3].Temperature = -10.25f;
    return devices;
}

QByteArray request(std::int32_t type, const QByteArray& path, std::int32_t payload = -1, std::uint32_t flags = 0) {
    OwMessage::Header h;
    h.payload = payload >= 0 ? payload : static_cast<std::int32_t>(path.size() + 1);
    h.typeOrRet = type;
    h.flags = flags;
    h.size = 1024;
    return OwMessage::encode(h) + path + '\0';
}

int freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The ow-shell clients; CI has them, a developer machine may not.
QString owTool(const char* name) {
    return QStandardPaths::findExecutable(QLatin1String(name));
}

} // namespace

class OwServerTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void readsFromTheLastReadings_data();
    void readsFromTheLastReadings();
    void directories();
    void parseAddress_data();
    void parseAddress();
    void malformedRequestsCloseTheConnection_data();
    void malformedRequestsCloseTheConnection();
    void persistentConnectionServesSeveralRequests();
    void owdirAndOwreadReadTheServer();

private:
    // Runs an ow-shell client against the server and returns its standard output; the event loop turns meanwhile.
    QByteArray runClient(const QString& program, const QStringList& arguments, int& exitCode);

    DeviceTable m_devices;
    std::unique_ptr<OwServer> m_server;
    int m_port = 0;
};

void OwServerTest::init() {
    m_devices = sampleDevices();
    m_server = std::make_unique<OwServer>(m_devices);
    m_port = freePort();
    QVERIFY2(m_server->listen(QStringLiteral("127.0.0.1:%1").arg(m_port)), qPrintable(m_server->errorText()));
}

void OwServerTest::cleanup() {
    m_server.reset();
}

void OwServerTest::readsFromTheLastReadings_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("text"); // empty: an error
    QTest::addColumn<int>("error");
    QTest::newRow("temperature") << "/28.011000000000/temperature" << QByteArray("     21.5625") << 0;
    QTest::newRow("below zero") << "/28.FF641E0F5C03/temperature" << QByteArray("      -10.25") << 0;
    QTest::newRow("type") << "/28.011000000000/type" << QByteArray("DS18B20") << 0;
    QTest::newRow("type of an S20") << "/10.A23B4C010800/type" << QByteArray("DS18S20") << 0;
    QTest::newRow("family") << "/10.A23B4C010800/family" << QByteArray("10") << 0;
    QTest::newRow("address") << "/10.A23B4C010800/address" << QByteArray("10A23B4C0108005E") << 0;
    QTest::newRow("id") << "/10.A23B4C010800/id" << QByteArray("A23B4C010800") << 0;
    QTest::newRow("crc8") << "/10.A23B4C010800/crc8" << QByteArray("5E") << 0;
    QTest::newRow("lower case, uncached") << "/uncached/28.ff641e0f5c03/temperature" << QByteArray("      -10.25") << 0;
    QTest::newRow("with the crc") << "/28.011000000000AB/family" << QByteArray("28") << 0;
    // The cycle's reading code is an error of that path, not a number.
    QTest::newRow("reading code") << "/10.A23B4C010800/temperature" << QByteArray() << -EIO;
    QTest::newRow("unknown device") << "/28.000000000000/temperature" << QByteArray() << -ENOENT;
    QTest::newRow("unknown property") << "/28.011000000000/power" << QByteArray() << -ENOENT;
    QTest::newRow("too deep") << "/28.011000000000/temperature/x" << QByteArray() << -ENOENT;
    QTest::newRow("a directory") << "/28.011000000000" << QByteArray() << -EISDIR;
}

void OwServerTest::readsFromTheLastReadings() {
    QFETCH(QString, path);
    QFETCH(QByteArray, text);
    QFETCH(int, error);
    const std::variant<QByteArray, int> r = OwTree(m_devices).read(path);
    if (error != 0)
        QCOMPARE(std::get<int>(r), error);
    else
        QCOMPARE(std::get<QByteArray>(r), text);
}

void OwServerTest::directories() {
    const OwTree tree(m_devices);
    QCOMPARE(tree.list(QStringLiteral("/")), QStringList({"/28.011000000000", "/10.A23B4C010800", "/28.FF641E0F5C03"}));
    const std::optional<QStringList> device = tree.list(QStringLiteral("/28.011000000000/"));
    QVERIFY(device);
    QVERIFY(device->contains(QStringLiteral("/28.011000000000/temperature")));
    QVERIFY(device->contains(QStringLiteral("/28.011000000000/crc8")));
    QVERIFY(!tree.list(QStringLiteral("/28.011000000000/temperature")));
    QVERIFY(!tree.list(QStringLiteral("/nothing")));
}

void OwServerTest::parseAddress_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("default") << "127.0.0.1:4304" << true << "127.0.0.1" << 4304;
    QTest::newRow("all interfaces") << "0.0.0.0:4304" << true << "0.0.0.0" << 4304;
    QTest::newRow("localhost") << "localhost:4305" << true << "127.0.0.1" << 4305;
    QTest::newRow("port alone stays local") << "4304" << true << "127.0.0.1" << 4304;
    QTest::newRow("v6") << "[::1]:4304" << true << "::1" << 4304;
    QTest::newRow("v6 without brackets") << "::1:4304" << false << "" << 0;
    QTest::newRow("port out of range") << "127.0.0.1:70000" << false << "" << 0;
    QTest::newRow("port zero") << "127.0.0.1:0" << false << "" << 0;
    QTest::newRow("host name") << "example.org:4304" << false << "" << 0;
    QTest::newRow("empty") << "" << false << "" << 0;
}

void OwServerTest::parseAddress() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, host);
    QFETCH(int, port);
    QHostAddress address;
    quint16 p = 0;
    QCOMPARE(OwServer::parseAddress(text, address, p), ok);
    if (ok) {
        QCOMPARE(address, QHostAddress(host));
        QCOMPARE(int(p), port);
    }
}

void OwServerTest::malformedRequestsCloseTheConnection_data() {
    QTest::addColumn<QByteArray>("bytes");
    OwMessage::Header huge;
    huge.payload = 1 << 30;
    huge.typeOrRet = OwMessage::Read;
    QTest::newRow("oversized payload") << OwMessage::encode(huge);
    OwMessage::Header negative;
    negative.payload = -5;
    negative.typeOrRet = OwMessage::Read;
    QTest::newRow("negative payload") << OwMessage::encode(negative);
    QTest::newRow("unknown type") << request(99, "/");
    QTest::newRow("error type") << request(OwMessage::Error, "/");
    OwMessage::Header badSize;
    badSize.payload = 2;
    badSize.typeOrRet = OwMessage::Read;
    badSize.size = -1;
    QTest::newRow("negative size") << OwMessage::encode(badSize) + QByteArray("/\0", 2);
    QTest::newRow("garbage") << QByteArray(64, '\xff');
}

void OwServerTest::malformedRequestsCloseTheConnection() {
    QFETCH(QByteArray, bytes);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(m_port));
    QTRY_COMPARE(socket.state(), QAbstractSocket::ConnectedState);
    socket.write(bytes);
    QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(socket.readAll(), QByteArray());

    // The server still serves the next client.
    QTcpSocket next;
    next.connectToHost(QHostAddress::LocalHost, quint16(m_port));
    QTRY_COMPARE(next.state(), QAbstractSocket::ConnectedState);
    next.write(request(OwMessage::Read, "/28.011000000000/family"));
    QTRY_VERIFY(next.bytesAvailable() >= OwMessage::HeaderSize + 2);
    const QByteArray reply = next.readAll();
    const OwMessage::Header h = OwMessage::decode(reply.constData());
    QCOMPARE(h.typeOrRet, 2);
    QCOMPARE(reply.mid(OwMessage::HeaderSize), QByteArray("28"));
}

void OwServerTest::persistentConnectionServesSeveralRequests() {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(m_port));
    QTRY_COMPARE(socket.state(), QAbstractSocket::ConnectedState);
    // Two requests in one write, both asking to keep the connection.
    socket.write(request(OwMessage::Read, "/28.011000000000/crc8", -1, OwMessage::PersistentFlag) +
                 request(OwMessage::Presence, "/28.999999999999", -1, OwMessage::PersistentFlag));
    QTRY_COMPARE(socket.bytesAvailable(), qint64(2 * OwMessage::HeaderSize + 2));
    const QByteArray replies = socket.readAll();
    const OwMessage::Header first = OwMessage::decode(replies.constData());
    QCOMPARE(first.typeOrRet, 2);
    QVERIFY(first.flags & OwMessage::PersistentFlag);
    QCOMPARE(replies.mid(OwMessage::HeaderSize, 2), QByteArray("AB"));
    const OwMessage::Header second = OwMessage::decode(replies.constData() + OwMessage::HeaderSize + 2);
    QCOMPARE(second.typeOrRet, -ENOENT);
    QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);
}

QByteArray OwServerTest::runClient(const QString& program, const QStringList& arguments, int& exitCode) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForStarted())
        return {};
    // The server answers on this thread, so the wait must turn the event loop.
    if (!QTest::qWaitFor([&p] { return p.state() == QProcess::NotRunning; }, 15000))
        p.kill();
    exitCode = p.exitCode();
    return p.readAllStandardOutput();
}

void OwServerTest::owdirAndOwreadReadTheServer() {
    const QString owdir = owTool("owdir");
    const QString owread = owTool("owread");
    if (owdir.isEmpty() || owread.isEmpty()) {
        if (qEnvironmentVariable("CI") == QLatin1String("true"))
            QFAIL("owdir and owread (ow-shell) are missing");
        QSKIP("ow-shell is not installed");
    }
    const QString server = QStringLiteral("127.0.0.1:%1").arg(m_port);
    int code = -1;
    const QByteArray listing = runClient(owdir, {QStringLiteral("-s"), server, QStringLiteral("/")}, code);
    QCOMPARE(code, 0);
    const QStringList lines = QString::fromUtf8(listing).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Every name whole, the last one too (a listing without its terminator loses its last character).
    QStringList names;
    for (const QString& l : lines)
        names << (l.endsWith(QLatin1Char('/')) ? l.chopped(1) : l);
    QCOMPARE(names, QStringList({"/28.011000000000", "/10.A23B4C010800", "/28.FF641E0F5C03"}));

    const QByteArray entries =
        runClient(owdir, {QStringLiteral("-s"), server, QStringLiteral("/10.A23B4C010800")}, code);
    QCOMPARE(code, 0);
    QVERIFY2(entries.contains("/10.A23B4C010800/temperature"), entries.constData());

    QCOMPARE(runClient(owread, {QStringLiteral("-s"), server, QStringLiteral("/28.011000000000/temperature")}, code)
                 .trimmed(),
             QByteArray("21.5625"));
    QCOMPARE(code, 0);
    QCOMPARE(runClient(owread, {QStringLiteral("-s"), server, QStringLiteral("/28.FF641E0F5C03/id")}, code),
             QByteArray("FF641E0F5C03"));
    // A thermometer whose last reading is a code reads as an error, never as a number.
    const QByteArray failed =
        runClient(owread, {QStringLiteral("-s"), server, QStringLiteral("/10.A23B4C010800/temperature")}, code);
    QVERIFY(failed.trimmed().isEmpty());
    QVERIFY(code != 0);
}

int runOwServerTests(int argc, char** argv) {
    OwServerTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_owserver.moc"
