// Reads and writes the per-user settings store of the suite, as its menu program does:
// the connection string, the scrambled database password and the hand-over values.

#include "db/Encrypt.h"
#include "platform/text/SettingsStore.h"
#include "core/AppInfo.h"
#include "core/Failure.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

// One text serves two uses: `--help` writes it to stdout and exits 0, while any call with a wrong
// command or wrong operand count writes it to stderr through usage() and exits 2.
const char* kUsage =
    "Usage: zk-settings get APPLICATION SECTION KEY\n"
    "  or:  zk-settings set APPLICATION SECTION KEY VALUE\n"
    "  or:  zk-settings delete APPLICATION SECTION KEY\n"
    "  or:  zk-settings set-password APID PASSWORD [--key KEY]\n"
    "  or:  zk-settings path\n"
    "Reads and writes the back-office suite's per-user settings store, as its menu program\n"
    "does: the database connection, the scrambled database password and the hand-over.\n"
    "\n"
    "  get           print the value of KEY in SECTION of APPLICATION\n"
    "  set           set it to VALUE\n"
    "  delete        remove it\n"
    "  set-password  store PASSWORD scrambled under ZK_QRV/DBPWD/APID, with the suite's key\n"
    "                unless --key names the site's own\n"
    "  path          print where the store is\n"
    "  --help        show this text\n"
    "  --version     show the version\n"
    "\n"
    "The store is $XDG_CONFIG_HOME/zk-suite/settings.ini (default ~/.config/zk-suite/...),\n"
    "readable by its owner only.\n";

// Writes the text as UTF-8 with a newline appended; because `%s` is used, output stops at the
// first NUL byte in the converted text.
void print(FILE* to, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fprintf(to, "%s\n", bytes.constData());
}

// Exit code 2 marks bad usage, so a caller can tell it apart from a failing store operation, which
// exits 1.
int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // mid(1) drops the program name, so `zk-settings get A S K` leaves four entries here.
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) return usage();
    // takeFirst leaves only the operands, so in that example args has size 3 and the get branch
    // matches.
    const QString command = args.takeFirst();
    try {
        // Each branch checks its exact operand count, so an extra word such as `path x` falls
        // through to usage().
        if (command == u"--version" && args.isEmpty()) {
            print(stdout, QStringLiteral("zk-settings ") + vrm::versionText());
        } else if (command == u"--help" && args.isEmpty()) {
            std::fputs(kUsage, stdout);
        } else if (command == u"path" && args.isEmpty()) {
            print(stdout, vrm::settingsStorePath());
        } else if (command == u"get" && args.size() == 3) {
            print(stdout, vrm::GetSetting(args[0], args[1], args[2]));
        } else if (command == u"set" && args.size() == 4) {
            vrm::SaveSetting(args[0], args[1], args[2], args[3]);
        } else if (command == u"delete" && args.size() == 3) {
            vrm::DeleteSetting(args[0], args[1], args[2]);
        } else if (command == u"set-password" && (args.size() == 2 || (args.size() == 4 && args[2] == u"--key"))) {
            const QString key = args.size() == 4 ? args[3] : vrm::kDefaultPasswordKey.toString();
            // An empty key, as from `--key ""`, stores nothing and exits 2.
            if (key.isEmpty()) return usage();
            // Only the scrambled text is written, under application ZK_QRV, section DBPWD, with
            // the APID as the key.
            vrm::SaveSetting(QStringLiteral("ZK_QRV"), QStringLiteral("DBPWD"), args[0], vrm::Encrypt(args[1], key));
        } else {
            return usage();
        }
    } catch (const vrm::Failure& f) {
        print(stderr, QStringLiteral("zk-settings: ") + f.description());
        return 1;
    }
    // Every successful branch, including `--help` and `--version`, ends here with 0.
    return 0;
}
