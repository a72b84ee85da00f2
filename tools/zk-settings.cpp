// Reads and writes the per-user settings store of the suite, as its menu program does:
// the connection string, the scrambled database password and the hand-over values.

#include "db/Encrypt.h"
#include "platform/text/SettingsStore.h"
#include "startup/Failure.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

const char* kUsage =
    "usage: zk-settings get APPLICATION SECTION KEY\n"
    "       zk-settings set APPLICATION SECTION KEY VALUE\n"
    "       zk-settings delete APPLICATION SECTION KEY\n"
    "       zk-settings set-password APID PASSWORD [--key KEY]\n"
    "       zk-settings path\n"
    "\n"
    "The store is $XDG_CONFIG_HOME/zk-suite/settings.ini (default ~/.config/...), readable by\n"
    "its owner only. set-password stores PASSWORD scrambled under ZK_QRV/DBPWD/APID, with the\n"
    "suite's key unless --key names the site's own.\n";

void print(FILE* to, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fprintf(to, "%s\n", bytes.constData());
}

int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) return usage();
    const QString command = args.takeFirst();
    try {
        if (command == u"path" && args.isEmpty()) {
            print(stdout, vrm::settingsStorePath());
        } else if (command == u"get" && args.size() == 3) {
            print(stdout, vrm::GetSetting(args[0], args[1], args[2]));
        } else if (command == u"set" && args.size() == 4) {
            vrm::SaveSetting(args[0], args[1], args[2], args[3]);
        } else if (command == u"delete" && args.size() == 3) {
            vrm::DeleteSetting(args[0], args[1], args[2]);
        } else if (command == u"set-password" && (args.size() == 2 || (args.size() == 4 && args[2] == u"--key"))) {
            const QString key = args.size() == 4 ? args[3] : vrm::kDefaultPasswordKey.toString();
            if (key.isEmpty()) return usage();
            vrm::SaveSetting(QStringLiteral("ZK_QRV"), QStringLiteral("DBPWD"), args[0], vrm::Encrypt(args[1], key));
        } else {
            return usage();
        }
    } catch (const vrm::Failure& f) {
        print(stderr, QStringLiteral("zk-settings: ") + f.description());
        return 1;
    }
    return 0;
}
