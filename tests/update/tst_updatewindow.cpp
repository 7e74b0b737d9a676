#include "control.h"
#include "controls/skinbutton.h"
#include "controls/tubeprogressbar.h"
#include "loopbackserver.h"
#include "scriptedplatform.h"
#include "shell/webpage.h"
#include "update/downloader.h"
#include "update/updatewindow.h"

#include <QCryptographicHash>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "testfiles.h"

#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The installer the tests serve: when it runs it writes the name it was started by to the file
// that INSTALLER_MARK names. The older one is an earlier release, signed in its day.
const QByteArray installerScript = "#!/bin/sh\necho \"$0\" > \"$INSTALLER_MARK\"\n";
const QByteArray olderInstaller = "#!/bin/sh\necho \"$0\" > \"$INSTALLER_MARK\"\n# 101\n";

QByteArray testKeySeed()
{
    QByteArray seed;
    for (const QByteArray& line :
         readFileBytes(QUILLMARK_SOURCE_DIR "/tests/update/update-signing-TEST-KEY.txt")
             .split('\n'))
        if (line.startsWith("seed "))
            seed = QByteArray::fromHex(line.mid(5));
    if (seed.size() != 32 || sodium_init() < 0)
        qFatal("cannot read the test key");
    return seed;
}

// The Ed25519 signature line, made with the test key pair, of `message` as given.
QByteArray signatureLine(const QByteArray& message)
{
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    crypto_sign_seed_keypair(publicKey, secretKey,
                             reinterpret_cast<const unsigned char*>(testKeySeed().constData()));
    QByteArray signature(crypto_sign_BYTES, Qt::Uninitialized);
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(message.constData()),
                         quint64(message.size()), secretKey);
    return signature.toBase64() + "\n";
}

// The signature line a release publishes for installer `bytes` as `version`, spelled out here
// rather than taken from the program, so that a change of the message on either side shows.
QByteArray signedBy(const QByteArray& bytes, const QByteArray& version = "101abc")
{
    return signatureLine(
        "quillmark-update-v1\n" + version + "\n" + QByteArray::number(bytes.size()) + "\n"
        + QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() + "\n");
}

// Files and links in a folder (hidden ones too), with the private download folders shown as
// ".quillmark-update-*".
QStringList folderEntries(const QString& path)
{
    QStringList names =
        QDir(path).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    names.replaceInStrings(QRegularExpression("^\\.quillmark-update-......$"),
                           ".quillmark-update-*");
    return names;
}

const QString versionPath = "/updatesoft/quillmark.txt";
const QString installerPath = "/download/quillmark.exe";

// A served installer large enough to be caught in the middle, sent slowly.
LoopbackServer::Response slowInstaller()
{
    LoopbackServer::Response response = LoopbackServer::ok(QByteArray(40 * 1024, 'i'));
    response.trickleBytes = 1024;
    response.trickleMs = 20;
    return response;
}

} // namespace

class TestUpdateWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<LoopbackServer> m_server;
    std::unique_ptr<ScriptedPlatform> m_platform;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Outside the program's folder: the served installers leave their mark here.
    std::unique_ptr<QTemporaryDir> m_mark;
    QString folderPath(const QString& name = {}) const { return m_dir->filePath(name); }

    // A window that has checked the version file; it is shown when an update exists.
    std::unique_ptr<UpdateWindow> checkedWindow(const QByteArray& version, bool* shown = nullptr)
    {
        m_server->setResponse(versionPath, LoopbackServer::ok(version));
        auto window = std::make_unique<UpdateWindow>(nullptr);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->setProgramFolder(m_dir->path());
        window->setServer(m_server->address());
        window->setRequestTimeout(500);
        const bool update = window->checkForUpdate();
        if (shown)
            *shown = update;
        if (update)
            window->show();
        return window;
    }

    QStringList boxTexts() const
    {
        QStringList texts;
        for (const auto& box : m_platform->messageBoxes)
            texts << box.title + "|" + box.text;
        return texts;
    }

    // After "Complete": the verified installer lies in place with mode 0755, and what was
    // started is that same file, kept in the private folder it was verified in.
    void expectInstalled(const QByteArray& bytes)
    {
        QCOMPARE(m_platform->processes.size(), 1);
        const QString started = m_platform->processes[0].program;
        QCOMPARE(QFileInfo(started).fileName(), QString("quillmark.exe"));
        QCOMPARE(QFileInfo(QFileInfo(started).path()).path(), m_dir->path());
        QCOMPARE(folderEntries(m_dir->path()),
                 (QStringList{".quillmark-update-*", "quillmark.exe"}));
        QCOMPARE(QDir(QFileInfo(started).path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"quillmark.exe"});
        struct stat placed = {}, run = {};
        QCOMPARE(lstat(QFile::encodeName(folderPath("quillmark.exe")).constData(), &placed), 0);
        QCOMPARE(stat(QFile::encodeName(started).constData(), &run), 0);
        QVERIFY(S_ISREG(placed.st_mode));
        QCOMPARE(placed.st_mode & 07777, mode_t(0755));
        QCOMPARE(placed.st_ino, run.st_ino);
        QCOMPARE(readFileBytes(folderPath("quillmark.exe")), bytes);
        QTRY_COMPARE(readFileBytes(m_mark->filePath("installer-ran")),
                     QFile::encodeName(started) + "\n");
    }

private slots:
    void init()
    {
        m_server = std::make_unique<LoopbackServer>();
        QVERIFY(m_server->listen());
        m_platform = std::make_unique<ScriptedPlatform>();
        m_dir = std::make_unique<QTemporaryDir>();
        m_mark = std::make_unique<QTemporaryDir>();
        qputenv("INSTALLER_MARK", QFile::encodeName(m_mark->filePath("installer-ran")));
    }
    void cleanup()
    {
        m_platform.reset();
        m_server.reset();
    }

    void versionFile_data()
    {
        QTest::addColumn<LoopbackServer::Response>("response");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QStringList>("boxes");
        const QString none = "|There are no updates available.";
        QTest::newRow("100") << LoopbackServer::ok("100") << false << QStringList{none};
        QTest::newRow("empty") << LoopbackServer::ok("") << false << QStringList{none};
        QTest::newRow("101abc") << LoopbackServer::ok("101abc") << true
                                << QStringList{"Update|Update Available, Please wait..."};
        // Error pages and silent servers are no answer at all: nothing is shown.
        QTest::newRow("404 page") << LoopbackServer::raw(
            "HTTP/1.1 404 Not Found\r\nContent-Length: 3", "404")
                                  << false << QStringList{};
        LoopbackServer::Response stalled = LoopbackServer::ok("101");
        stalled.stall = true;
        QTest::newRow("stalled") << stalled << false << QStringList{};
        // An endless reply is read only as far as a version file can reach.
        LoopbackServer::Response endless =
            LoopbackServer::raw("HTTP/1.1 200 OK\r\nContent-Length: 4000000000");
        endless.generatedSize = 4000000000;
        QTest::newRow("endless") << endless << false << QStringList{none};
    }
    void versionFile()
    {
        QFETCH(LoopbackServer::Response, response);
        QFETCH(bool, shown);
        QFETCH(QStringList, boxes);
        m_server->setResponse(versionPath, response);
        UpdateWindow window(nullptr);
        window.setServer(m_server->address());
        window.setRequestTimeout(500);
        QCOMPARE(window.checkForUpdate(), shown);
        QCOMPARE(boxTexts(), boxes);
        for (const auto& box : m_platform->messageBoxes)
            QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(control<QTimer>(&window, "downloadTimer")->isActive(), shown);
        QCOMPARE(window.windowTitle(), QString("Check for Update..."));
    }

    // What a served installer and its signature lead to: the boxes after "Update Available",
    // whether the installer ran, and what the program folder holds afterwards.
    void installerFaults_data()
    {
        QTest::addColumn<QByteArray>("version"); // the version file
        QTest::addColumn<LoopbackServer::Response>("installer");
        QTest::addColumn<LoopbackServer::Response>("signature");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("ran");

        const QByteArray script = installerScript;
        const QString unverified =
            "Update|The downloaded update could not be verified. Nothing was installed.";
        const LoopbackServer::Response installer = LoopbackServer::ok(script);
        const auto row = [&](const char* name, const QByteArray& version,
                             const LoopbackServer::Response& served, const QByteArray& signature,
                             const QString& box) {
            QTest::newRow(name) << version << served << LoopbackServer::ok(signature)
                                << QStringList{box} << (box == "|Complete");
        };
        // The version is the file's first line without the blanks around it.
        row("valid signature", " 101abc \r\nnotes\n", installer, signedBy(script), "|Complete");
        QTest::newRow("missing signature")
            << QByteArray("101abc") << installer
            << LoopbackServer::raw("HTTP/1.1 404 Not Found\r\nContent-Length: 0")
            << QStringList{unverified} << false;
        row("signature of the wrong length", "101abc", installer, "c2lnbmF0dXJl\n", unverified);
        // Of the right length and form, so that only the signature check itself refuses it.
        QByteArray flipped = QByteArray::fromBase64(signedBy(script).trimmed());
        flipped[10] = char(flipped[10] ^ 0x01);
        row("bad signature", "101abc", installer, flipped.toBase64() + "\n", unverified);
        row("signature of another file", "101abc", installer, signedBy(script + "\n"), unverified);
        row("signature beyond 1 KiB", "101abc", installer, signedBy(script) + QByteArray(1024, ' '),
            unverified);
        // An earlier release with its genuine signature, announced as a newer version.
        row("older installer replayed as 999", "999", LoopbackServer::ok(olderInstaller),
            signedBy(olderInstaller, "101"), unverified);
        row("signature over another version", "101", installer, signedBy(script, "102"),
            unverified);
        row("signature over the bytes alone", "101abc", installer, signatureLine(script),
            unverified);
        // A server that falls silent is reported once, and nothing is kept.
        LoopbackServer::Response stalled = LoopbackServer::ok(script + QByteArray(5000, '#'));
        stalled.stallAfter = 2000;
        QTest::newRow("stalled installer")
            << QByteArray("101abc") << stalled << LoopbackServer::ok(signedBy(stalled.body))
            << QStringList{"Error|The connection with the server was reset."} << false;
        // A body that may have been cut never gets as far as its signature.
        QTest::newRow("close-delimited installer")
            << QByteArray("101abc")
            << LoopbackServer::raw("HTTP/1.1 200 OK\r\nConnection: close", script)
            << LoopbackServer::ok(signedBy(script))
            << QStringList{"Error|The connection with the server was reset."} << false;
    }
    void installerFaults()
    {
        QFETCH(QByteArray, version);
        QFETCH(LoopbackServer::Response, installer);
        QFETCH(LoopbackServer::Response, signature);
        QFETCH(QStringList, boxes);
        QFETCH(bool, ran);
        const QByteArray earlier = "the installer that was there";
        writeFileBytes(folderPath("quillmark.exe"), earlier);
        // The folder an earlier update ran its installer from goes with the next download.
        QVERIFY(QDir(m_dir->path()).mkdir(".quillmark-update-Ab12Cd"));
        writeFileBytes(folderPath(".quillmark-update-Ab12Cd/quillmark.exe"), "an earlier one");
        m_server->setResponse(installerPath, installer);
        m_server->setResponse(installerPath + ".sig", signature);
        m_platform->startProcesses = true;
        // The signature is fetched into memory: a temporary folder that cannot be made is no
        // reason to refuse.
        const QByteArray tmp = qgetenv("TMPDIR");
        const auto restore = qScopeGuard([&] { qputenv("TMPDIR", tmp); });
        writeFileBytes(m_mark->filePath("not a folder"), "");
        qputenv("TMPDIR", QFile::encodeName(m_mark->filePath("not a folder")));
        bool shown = false;
        auto window = checkedWindow(version, &shown);
        QVERIFY(shown);
        QVERIFY(control<SkinButton>(window.get(), "downloadButton")->isHidden());
        QCOMPARE(m_server->requests.size(), 1);
        // The download starts by itself a second later, without a click.
        QTRY_COMPARE_WITH_TIMEOUT(m_platform->messageBoxes.size(), 2, 5000);

        QCOMPARE(boxTexts(), QStringList{"Update|Update Available, Please wait..."} + boxes);
        QCOMPARE(m_platform->exits, ran ? QList<int>{0} : QList<int>{});
        QCOMPARE(m_platform->processes.size(), ran ? 1 : 0);
        QVERIFY(m_server->requests.value(1).startsWith("GET /download/quillmark.exe "));
        if (!ran) {
            QCOMPARE(folderEntries(m_dir->path()), QStringList{"quillmark.exe"});
            QCOMPARE(readFileBytes(folderPath("quillmark.exe")), earlier);
            QCOMPARE(control<SkinButton>(window.get(), "downloadButton")->caption(),
                     QString("Download"));
            return;
        }
        QCOMPARE(window->windowTitle(), QString("Download, Pelase wait..."));
        expectInstalled(installer.body);
    }

    // Whatever was planted at a name the update uses, and whatever is swapped in while
    // "Complete" is shown, the installer that runs is the verified one, with mode 0755, and
    // nothing is written through a link.
    void plantedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("planted"); // "link", "dangling link", "0666 file", "folder"
        QTest::addColumn<QString>("failure"); // the box instead of "Complete"
        for (const QString name : {"quillmark.exe", "quillmark.exe.download"}) {
            for (const QString planted : {"link", "dangling link", "0666 file"})
                QTest::addRow("%s %s", qPrintable(planted), qPrintable(name))
                    << name << planted << QString();
        }
        QTest::newRow("folder quillmark.exe")
            << "quillmark.exe"
            << "folder"
            << "Error|Cannot write file to disk.\r\rError 21: Is a directory";
        QTest::newRow("swap while Complete is shown") << "quillmark.exe"
                                                      << "swap" << QString();
    }
    void plantedNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, planted);
        QFETCH(QString, failure);
        const QString at = folderPath(name);
        const QString outside = m_mark->filePath("outside");
        const QByteArray outsideBytes = "not to be written";
        writeFileBytes(outside, outsideBytes);
        const QByteArray swapped = "#!/bin/sh\necho swapped > \"$INSTALLER_MARK\"\n";
        if (planted == "link")
            QVERIFY(QFile::link(outside, at));
        else if (planted == "dangling link")
            QVERIFY(QFile::link(m_mark->filePath("made-through-a-link"), at));
        else if (planted == "0666 file") {
            writeFileBytes(at, "planted");
            QCOMPARE(chmod(QFile::encodeName(at).constData(), 0666), 0);
        } else if (planted == "folder")
            QVERIFY(QDir().mkdir(at));
        else if (planted == "swap")
            m_platform->whileMessageShown = [&](const ScriptedPlatform::MessageBoxCall& box) {
                if (box.text != "Complete")
                    return;
                writeFileBytes(folderPath("swapped"), swapped);
                QCOMPARE(chmod(QFile::encodeName(folderPath("swapped")).constData(), 0755), 0);
                QCOMPARE(rename(QFile::encodeName(folderPath("swapped")).constData(),
                                QFile::encodeName(at).constData()),
                         0);
            };
        m_server->setResponse(installerPath, LoopbackServer::ok(installerScript));
        m_server->setResponse(installerPath + ".sig",
                              LoopbackServer::ok(signedBy(installerScript)));
        m_platform->startProcesses = true;
        auto window = checkedWindow("101abc");
        window->downloadTimerFired();

        QCOMPARE(readFileBytes(outside), outsideBytes);
        QVERIFY(!QFile::exists(m_mark->filePath("made-through-a-link")));
        if (!failure.isEmpty()) {
            QCOMPARE(boxTexts().value(1), failure);
            QVERIFY(m_platform->processes.isEmpty() && m_platform->exits.isEmpty());
            QCOMPARE(folderEntries(m_dir->path()), QStringList{name});
            return;
        }
        QCOMPARE(boxTexts().value(1), QString("|Complete"));
        if (planted == "swap") {
            QTRY_COMPARE(readFileBytes(m_mark->filePath("installer-ran")),
                         QFile::encodeName(m_platform->processes.value(0).program) + "\n");
            return;
        }
        if (name == "quillmark.exe") {
            expectInstalled(installerScript);
            return;
        }
        // A name the update does not use is left as it was.
        QCOMPARE(QFileInfo(at).isSymLink(), planted.endsWith("link"));
        QCOMPARE(readFileBytes(folderPath("quillmark.exe")), installerScript);
    }

    // A copy in a folder it cannot write (installed by the system's package manager) says where
    // the new version comes from and downloads nothing.
    void readOnlyProgramFolder()
    {
        QString folder = folderPath("program");
        QVERIFY(QDir().mkdir(folder));
        QCOMPARE(chmod(QFile::encodeName(folder).constData(), 0555), 0);
        // The superuser may write any folder mode allows not; the system's own may not be.
        if (access(QFile::encodeName(folder).constData(), W_OK) == 0)
            folder = "/proc/self";
        m_server->setResponse(versionPath, LoopbackServer::ok("101abc\n"));
        m_server->setResponse(installerPath, LoopbackServer::ok(installerScript));
        UpdateWindow window(nullptr);
        window.setProgramFolder(folder);
        window.setServer(m_server->address());
        QVERIFY(!window.checkForUpdate());
        QCOMPARE(boxTexts(), QStringList{"Update|Quillmark 101abc is available. Install it with "
                                         "your system's package manager."});
        QCOMPARE(m_platform->messageBoxes[0].icon, QMessageBox::Information);
        QVERIFY(!control<QTimer>(&window, "downloadTimer")->isActive());
        QCOMPARE(m_server->requests.size(), 1);
    }

    // A failure on this machine is named as one, and the server is not asked for more.
    void noTemporaryFolder()
    {
        const QString folder = folderPath("program");
        QVERIFY(QDir().mkdir(folder));
        m_server->setResponse(versionPath, LoopbackServer::ok("101"));
        UpdateWindow window(nullptr);
        window.setProgramFolder(folder);
        window.setServer(m_server->address());
        QVERIFY(window.checkForUpdate());
        QVERIFY(QDir(folder).removeRecursively());
        window.downloadTimerFired();
        QCOMPARE(boxTexts().value(1), "Error|Cannot create a temporary folder for the download."
                                      "\r\rError 2: No such file or directory");
        QCOMPARE(m_server->requests.size(), 1);
        QCOMPARE(control<SkinButton>(&window, "downloadButton")->caption(), QString("Download"));
    }

    // The commands that "Publishing a release" gives make the signature the program checks.
    void publishingCommandsSignAsChecked()
    {
        const QByteArray readme = readFileBytes(QUILLMARK_SOURCE_DIR "/README.md");
        const qsizetype section = readme.indexOf("## Publishing a release");
        const qsizetype from = readme.indexOf("```sh\n", section);
        const qsizetype to = readme.indexOf("```", from + 6);
        QVERIFY(section >= 0 && from >= 0 && to >= 0);
        QByteArray commands = readme.mid(from + 6, to - from - 6);
        QDir work(m_dir->path());
        writeFileBytes(work.filePath("quillmark.exe"), installerScript);
        writeFileBytes(work.filePath("quillmark.txt"), " 101abc \r\nnotes\n");
        // The test key as openssl reads it: a PKCS #8 wrapping of the seed.
        const QByteArray der =
            QByteArray::fromHex("302e020100300506032b657004220420") + testKeySeed();
        writeFileBytes(work.filePath("quillmark-release-ed25519.pem"),
                       "-----BEGIN PRIVATE KEY-----\n" + der.toBase64()
                           + "\n-----END PRIVATE KEY-----\n");
        QProcess shell;
        shell.setWorkingDirectory(work.path());
        shell.start("sh", {"-euc", QString::fromUtf8(commands)});
        QVERIFY(shell.waitForFinished(10000));
        if (shell.exitCode() != 0 && QStandardPaths::findExecutable("openssl").isEmpty())
            QSKIP("no openssl program to sign with");
        QCOMPARE(shell.readAllStandardError(), QByteArray());
        QCOMPARE(shell.exitCode(), 0);
        QCOMPARE(readFileBytes(work.filePath("quillmark.exe.sig")), signedBy(installerScript));
    }

    // The version check over https with a certificate nobody vouches for: refused, and the
    // user is told why.
    void untrustedHttpsServer()
    {
        LoopbackServer server;
        if (!server.listenTls())
            QSKIP("no openssl program to make a certificate with");
        server.setResponse(versionPath, LoopbackServer::ok("101"));
        UpdateWindow window(nullptr);
        window.setServer(server.address());
        window.setRequestTimeout(2000);
        QVERIFY(!window.checkForUpdate());
        QCOMPARE(
            boxTexts(),
            QStringList{"Error|Error: The certificate is self-signed, and untrusted occurred."});
        QVERIFY(server.requests.isEmpty());
    }

    // An address the updater cannot use is said once, not swapped for the default in silence.
    void serverAddressNotWeb()
    {
        const QByteArray configured = qgetenv("QUILLMARK_SERVER");
        const auto restore = qScopeGuard([&] { qputenv("QUILLMARK_SERVER", configured); });
        qputenv("QUILLMARK_SERVER", "ftp://127.0.0.1:21");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\"ftp://127.0.0.1:21\".*http"));
        QTest::failOnWarning(QRegularExpression("ftp://"));
        QVERIFY(makerServer().startsWith("http"));
        QVERIFY(makerServer().startsWith("http"));
    }

    void cancelMidDownload()
    {
        m_server->setResponse(installerPath, slowInstaller());
        auto window = checkedWindow("101");
        connect(control<Downloader>(window.get(), "downloader"), &Downloader::progress,
                window.get(), [&](const QString& p) {
                    if (p == "10")
                        QTest::mouseClick(control<SkinButton>(window.get(), "downloadButton"),
                                          Qt::LeftButton);
                });
        window->downloadTimerFired();

        QCOMPARE(window->windowTitle(), QString("Search for update"));
        QCOMPARE(control<SkinButton>(window.get(), "downloadButton")->caption(),
                 QString("Download"));
        QCOMPARE(control<TubeProgressBar>(window.get(), "progressBar")->value(), 0);
        QCOMPARE(folderEntries(m_dir->path()), QStringList{});
        QCOMPARE(m_platform->messageBoxes.size(), 1);
        QVERIFY(m_platform->exits.isEmpty());
    }

    void errorInOneBox()
    {
        m_server->setResponse(installerPath,
                              LoopbackServer::raw("HTTP/1.1 404 Not Found\r\nContent-Length: 0"));
        auto window = checkedWindow("102");
        window->downloadTimerFired();

        QCOMPARE(m_platform->messageBoxes.size(), 2);
        const auto& box = m_platform->messageBoxes[1];
        QCOMPARE(box.text,
                 "The file, \"" + m_server->url(installerPath).toString() + "\" was not found!");
        QCOMPARE(box.title, QString("Error"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(window->windowTitle(), QString("Download, Pelase wait..."));
        QCOMPARE(control<SkinButton>(window.get(), "downloadButton")->caption(),
                 QString("Download"));
        QVERIFY(m_platform->exits.isEmpty());

        // "Download" again goes back to the server.
        m_server->setResponse(installerPath, LoopbackServer::ok("#!/bin/sh\n"));
        m_server->setResponse(installerPath + ".sig",
                              LoopbackServer::ok(signedBy("#!/bin/sh\n", "102")));
        QTest::mouseClick(control<SkinButton>(window.get(), "downloadButton"), Qt::LeftButton);
        QCOMPARE(m_platform->exits, QList<int>{0});
    }

    void closedWhileDownloading()
    {
        m_server->setResponse(installerPath, slowInstaller());
        auto* window = checkedWindow("101").release();
        QPointer<UpdateWindow> guard(window);
        connect(control<Downloader>(window, "downloader"), &Downloader::progress, window,
                [window](const QString& p) {
                    if (p == "5")
                        window->close();
                });
        window->downloadTimerFired();
        QTRY_VERIFY(guard.isNull());
        QCOMPARE(folderEntries(m_dir->path()), QStringList{});
    }

    void resizeRule()
    {
        auto window = checkedWindow("101");
        control<QTimer>(window.get(), "downloadTimer")->stop();
        window->resize(500, 300);
        QCOMPARE(control<TubeProgressBar>(window.get(), "progressBar")->width(), 500 - 147);
        QCOMPARE(control<TubeProgressBar>(window.get(), "progressBar")->y(), 300 - 133);
        QCOMPARE(control<SkinButton>(window.get(), "downloadButton")->pos(),
                 QPoint(500 - 120, 300 - 133));
        QCOMPARE(control<TubeProgressBar>(window.get(), "progressBar")->barColorSet(), 2);
    }
};

QTEST_MAIN(TestUpdateWindow)
#include "tst_updatewindow.moc"
