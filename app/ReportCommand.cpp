#include "app/ReportCommand.h"
#include "sheet/SheetLabels.h"
#include "app/AppLabels.h"

#include "db/Dates.h"
#include "platform/document/PdfWriter.h"
#include "sheet/CsvExport.h"
#include "sheet/ReportSheet.h"
#include "sheet/XlsExport.h"
#include "sheet/XlsWidth.h"
#include "app/OutputFiles.h"
#include "reports/ReportRun.h"
#include "reports/StoreRows.h"
#include "core/DeferredStop.h"
#include "core/Failure.h"
#include "core/Logging.h"
#include "db/OrderTableUpgrade.h"
#include "core/Dialogs.h"

#include <QFileInfo>

#include <cstdio>
#include <vector>

#include <unistd.h>

namespace vrm {
namespace {

// Progress on a terminal: one line on standard error, written over in place, and cleared
// before any other message. Nothing when standard error is a file or a pipe (cron's mail).
class TerminalProgress {
public:
    TerminalProgress() : m_terminal(isatty(fileno(stderr)) == 1) {}
    ~TerminalProgress() { clear(); }
    void show(const QString& text) {
        if (!m_terminal) return;
        std::fprintf(stderr, "\r%s\033[K", text.toUtf8().constData());
        std::fflush(stderr);
        m_shown = true;
    }
    void clear() {
        if (!m_shown) return;
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        m_shown = false;
    }

private:
    bool m_terminal;
    bool m_shown = false;
};

// "--name=value" or "--name value".
class Arguments {
public:
    explicit Arguments(const QStringList& args) : m_args(args) {}
    bool next() {
        if (m_at >= m_args.size()) return false;
        const QString a = m_args.at(m_at++);
        const qsizetype eq = a.indexOf(u'=');
        m_name = eq > 0 && a.startsWith(QStringLiteral("--")) ? a.left(eq) : a;
        m_inline = eq > 0 && a.startsWith(QStringLiteral("--")) ? std::optional<QString>(a.mid(eq + 1)) : std::nullopt;
        return true;
    }
    const QString& name() const { return m_name; }
    QString value() {
        if (m_inline) return *m_inline;
        if (m_at >= m_args.size()) throw UsageError(m_name + QStringLiteral(" 需要一個值"));
        return m_args.at(m_at++);
    }
    // A value only when one follows that is not an option.
    QString optionalValue() {
        if (m_inline) return *m_inline;
        if (m_at < m_args.size() && !m_args.at(m_at).startsWith(QStringLiteral("--"))) return m_args.at(m_at++);
        return {};
    }
    void noValue() const {
        if (m_inline) throw UsageError(m_name + QStringLiteral(" 不接受值"));
    }

private:
    const QStringList& m_args;
    qsizetype m_at = 0;
    QString m_name;
    std::optional<QString> m_inline;
};

// A date as the date boxes take it: typed with or without separators, valid for the calendar.
QString boxDate(const QString& option, const QString& typed, const DateFormat& dates) {
    const QString text = dateBoxText(typed, dates);
    if (typed.trimmed().isEmpty() || DBDateSave(text, dates).isEmpty())
        throw UsageError(option + QStringLiteral(" 日期格式錯誤!!: ") + typed);
    return text;
}

// The option a name stands for: the two spellings of a switch are one option.
QString optionOf(const QString& name) {
    if (name == u"-h") return QStringLiteral("--help");
    if (name == u"--no-price2") return QStringLiteral("--price2");
    if (name == u"--keep-zero") return QStringLiteral("--skip-zero");
    return name;
}

// An output file named on the command line, as a whole path from the start folder.
QString outputPath(Arguments& a) {
    const QString typed = a.value();
    if (typed.isEmpty()) throw UsageError(a.name() + QStringLiteral(" 需要一個檔名"));
    return fromStartFolder(typed);
}

// Two outputs may not be one file: the later would replace the earlier.
void checkOutputsDiffer(const ReportCommand& c) {
    const QStringList outputs{c.pdf, c.csv, c.xls};
    for (qsizetype i = 0; i < outputs.size(); ++i)
        for (qsizetype j = i + 1; j < outputs.size(); ++j)
            if (!outputs[i].isEmpty() && !outputs[j].isEmpty() && sameFile(outputs[i], outputs[j]))
                throw UsageError(QStringLiteral("兩個輸出是同一個檔案: ") + outputs[j]);
}

}  // namespace

ReportCommand parseReportCommand(const QStringList& args) {
    ReportCommand c;
    bool haveReport = false;
    QStringList given;
    Arguments a(args);
    while (a.next()) {
        const QString& n = a.name();
        const QString option = optionOf(n);
        if (option.startsWith(u'-') && given.contains(option))
            throw UsageError(QStringLiteral("選項只能指定一次: ") + option);
        given << option;
        if (n == u"--help" || n == u"-h") {
            c.help = true;
        } else if (n == u"--version") {
            c.version = true;
        } else if (n == u"--report") {
            const QString letter = a.value();
            if (!reportOfLetter(letter, c.report)) throw UsageError(QStringLiteral("--report 要是 A、B、C、D 或 E: ") + letter);
            haveReport = true;
        } else if (n == u"--from") {
            c.from = a.value();
        } else if (n == u"--to") {
            c.to = a.value();
        } else if (n == u"--type") {
            c.matType = a.value();
        } else if (n == u"--stores") {
            for (const QString& id : a.value().split(u',', Qt::SkipEmptyParts)) c.stores << id.trimmed();
            if (c.stores.isEmpty()) throw UsageError(QStringLiteral("--stores 沒有分店代號"));
        } else if (n == u"--all-stores") {
            a.noValue();
            c.allStores = true;
        } else if (n == u"--return-only") {
            a.noValue();
            c.returnOnly = true;
        } else if (n == u"--price2" || n == u"--no-price2") {
            a.noValue();
            c.price2 = n == u"--price2";
        } else if (n == u"--skip-zero" || n == u"--keep-zero") {
            a.noValue();
            c.skipZero = n == u"--skip-zero";
        } else if (n == u"--pdf") {
            c.pdf = outputPath(a);
        } else if (n == u"--csv") {
            c.csv = outputPath(a);
        } else if (n == u"--xls") {
            c.xls = outputPath(a);
        } else if (n == u"--print") {
            c.print = true;
            c.printer = a.optionalValue();
        } else {
            throw UsageError(QStringLiteral("不認得的選項: ") + n + QStringLiteral(" (請看 --help)"));
        }
    }
    if (c.help || c.version) return c;
    if (!haveReport) throw UsageError(QStringLiteral("請用 --report 指定報表 (A 到 E)"));
    if (c.from.isEmpty() || c.to.isEmpty()) throw UsageError(QStringLiteral("請用 --from 和 --to 指定統計期間"));
    if (!c.stores.isEmpty() && c.allStores) throw UsageError(QStringLiteral("--stores 和 --all-stores 只能用一個"));
    if (c.stores.isEmpty() && !c.allStores && c.report != Report::E)
        throw UsageError(QStringLiteral("請用 --stores 或 --all-stores 指定分店"));
    if (c.pdf.isEmpty() && c.csv.isEmpty() && c.xls.isEmpty() && !c.print)
        throw UsageError(QStringLiteral("請至少指定一個輸出: --pdf、--csv、--xls 或 --print"));
    checkOutputsDiffer(c);
    return c;
}

QString reportCommandHelp() {
    return QStringLiteral(
        "用法: vrm604-report --report A|B|C|D|E --from 日期 --to 日期 [選項] 輸出...\n"
        "\n"
        "以 VRM604 總部應收帳款月報表的報表程序產生報表, 不開視窗 (例如由 cron 在月底執行).\n"
        "讀取與視窗相同的設定檔 (../DAT/ZKPARAM.INI)、使用者設定、訊息檔與資料庫連線,\n"
        "並與視窗一樣檢查使用權限: 主選單在每次啟動前留下的 UserID、GrpID 與 ZKMENUCNTSTR.\n"
        "\n"
        "報表與條件:\n"
        "  --report A|B|C|D|E    A 依日期, B 依物料, C 分店每日進貨金額, D 依日期彙總, E 總倉進貨統計\n"
        "  --from 日期 --to 日期  統計期間, 與日期欄位相同的寫法 (設定的曆法與分隔符號, 可不打分隔符號)\n"
        "  --type 類別           物料類別 (不指定: 全部)\n"
        "  --stores 代號,代號... 分店格第一欄的代號; 區域代號選該區域的所有分店\n"
        "  --all-stores          所有分店 (報表 E 不指定分店時即為所有分店)\n"
        "  --return-only         只統計退貨數量\n"
        "  --price2, --no-price2     單價小數點2位 (預設: 視窗上次的選擇)\n"
        "  --skip-zero, --keep-zero  進貨數量為0時不列印 (預設: 視窗上次的選擇)\n"
        "\n"
        "輸出 (至少一個; 檔案先寫到同一資料夾的暫存檔, 完整後才取代舊檔, 保留權限、擁有者與群組;\n"
        "      字元裝置與 FIFO 直接寫入, /dev/stdout 寫到標準輸出):\n"
        "  --pdf 檔名            PDF 檔\n"
        "  --csv 檔名            CSV 檔 (UTF-8, 與預覽畫面的 存檔CSV 相同)\n"
        "  --xls 檔名            Excel 97-2003 活頁簿 (有 Report.xls 範本時附加在其 REPORT 工作表後);\n"
        "                        一張工作表最多 256 欄, 報表 A、D、E 最多 252 天, 期間更長時不執行\n"
        "  --print [印表機]      列印 (不指定印表機: 預設印表機)\n"
        "\n"
        "其他:\n"
        "  -h, --help            本說明\n"
        "  --version             程式版本\n"
        "\n"
        "訊息以視窗上的文字寫到標準錯誤, 錯誤記錄在 ../LOG/VRM604.ERR.\n"
        "\n"
        "同一使用者的排程共用一份使用者設定: 請以 flock 鎖住「寫入交接資料」與「執行本命令」兩步,\n"
        "以免兩個同時開始的排程互相取走交接資料 (例子見 README).\n"
        "\n"
        "結束代碼: 0 已輸出, 1 沒有可輸出的資料或被拒絕, 2 用法錯誤, 3 失敗.\n");
}

bool commandNeedsPages(const ReportCommand& command) { return !command.pdf.isEmpty() || command.print; }

ReportCriteria commandCriteria(const ReportCommand& command, const QList<StoreRow>& storeList, const Site& site,
                               const QString& shiftMatRpt) {
    ReportCriteria c;
    c.dateBText = boxDate(QStringLiteral("--from"), command.from, site.dates);
    c.dateEText = boxDate(QStringLiteral("--to"), command.to, site.dates);
    c.matType = command.matType;
    c.stores = storeList;
    const bool everyStore = command.allStores || (command.report == Report::E && command.stores.isEmpty());
    for (StoreRow& row : c.stores) row.selected = everyStore && row.kind == StoreRowKind::Store;
    for (const QString& id : command.stores) {
        bool found = false;
        // A zone code chooses the stores listed under its zone row; a zone row is no store.
        bool inZone = false;
        for (StoreRow& row : c.stores) {
            if (row.kind == StoreRowKind::Zone) inZone = row.id == id;
            if (row.id == id || inZone) {
                row.selected = row.selected || row.kind == StoreRowKind::Store;
                found = true;
            }
        }
        if (!found) throw UsageError(QStringLiteral("--stores: 分店清單中沒有 ") + id);
    }
    c.returnOnly = command.returnOnly;
    c.price2 = command.price2.value_or(storedOption(site.programName, QStringLiteral("chkPriceP2")));
    c.skipZero = command.skipZero.value_or(storedOption(site.programName, QStringLiteral("chkNoPrintQty0")));
    c.shiftMatRpt = shiftMatRpt;
    c.amountPicture = site.amountPicture;
    c.programName = site.programName;
    c.perCellStatements = perCellSetting(site.reportStatements);
    return c;
}

namespace {

// No output may be one of the files the program runs on.
void checkNotProgramFiles(const ReportCommand& command, const Site& site, const Session& session) {
    for (const QString& output : {command.pdf, command.csv, command.xls})
        for (const QString& file : programFiles(site, session))
            if (!output.isEmpty() && sameFile(output, file))
                throw UsageError(QStringLiteral("輸出不可以是程式使用的檔案: ") + output);
}

// What a failed run was asked for, for the error log: the report, the criteria, the outputs
// and the user (the command line holds no password).
QString commandSummary(const ReportCommand& c, const QString& userID) {
    QStringList parts{QStringLiteral("報表 ") + reportLetter(c.report),
                      QStringLiteral("期間 ") + c.from + QStringLiteral(" 至 ") + c.to};
    if (!c.matType.isEmpty()) parts << QStringLiteral("物料類別 ") + c.matType;
    parts << QStringLiteral("分店 ") + (c.stores.isEmpty() ? QStringLiteral("全部") : c.stores.join(u','));
    if (c.returnOnly) parts << QStringLiteral("只統計退貨");
    if (c.price2) parts << (*c.price2 ? QStringLiteral("單價小數點2位") : QStringLiteral("單價整數"));
    if (c.skipZero) parts << (*c.skipZero ? QStringLiteral("數量為0不列印") : QStringLiteral("數量為0也列印"));
    if (!c.pdf.isEmpty()) parts << QStringLiteral("PDF ") + c.pdf;
    if (!c.csv.isEmpty()) parts << QStringLiteral("CSV ") + c.csv;
    if (!c.xls.isEmpty()) parts << QStringLiteral("XLS ") + c.xls;
    if (c.print) parts << QStringLiteral("列印 ") + (c.printer.isEmpty() ? QStringLiteral("預設印表機") : c.printer);
    parts << QStringLiteral("使用者 ") + userID;
    return QStringLiteral("vrm604-report 失敗: ") + parts.join(QStringLiteral(", "));
}

// "" when the report over the criteria's period fits a workbook sheet, otherwise why not. A
// period the run refuses anyway is left for the run to tell.
QString workbookWidthProblem(Report report, const ReportCriteria& criteria, const DateFormat& dates) {
    QDate begin, end;
    if (!periodProblem(criteria, dates, begin, end).isEmpty()) return {};
    return xlsWidthProblem(exportColumns(report, int(begin.daysTo(end)) + 1));
}

// One output file: its error-log label, its path and what writes it (false: not written, said).
struct OutputFile {
    QString label;
    QString path;
    std::function<bool()> write;
};

// A stop requested while the outputs were written, on standard error and in the error log:
// which files it replaced and which it did not, before the stop takes effect.
void noteStop(const QStringList& replaced, const QStringList& notWritten, bool printAsked) {
    QStringList parts;
    if (!replaced.isEmpty()) parts << QStringLiteral("已取代 ") + replaced.join(QStringLiteral(", "));
    if (!notWritten.isEmpty()) parts << QStringLiteral("沒有寫入 ") + notWritten.join(QStringLiteral(", "));
    if (printAsked) parts << QStringLiteral("沒有列印");
    const QString text = QStringLiteral("vrm604-report 被要求停止: ") + parts.join(QStringLiteral("; "));
    printLine(text);
    WriteErrNote(kBatchCommandLabel, Failure(ErrCode::ObjectDefined, text));
}

// Writes the files in turn, each named on standard output once written. Stops are held from
// the first file to the last, so that a request waits for the file being written and is noted
// before the next; it then ends the program as it would have. False when a file failed (its
// failure said) or a stop did not end the program.
bool writeOutputs(const std::vector<OutputFile>& files, bool printAsked) {
    if (files.empty()) return true;
    const DeferredStop stops;
    QStringList replaced;
    for (size_t i = 0; i < files.size(); ++i) {
        bool written = false;
        const bool ok = Guard(files[i].label, [&] { written = files[i].write(); }) && written;
        if (ok) {
            replaced << QFileInfo(files[i].path).absoluteFilePath();
            // An output sent down standard output is not followed there by its name.
            if (!isStandardOutput(files[i].path)) {
                std::printf("%s\n", replaced.last().toLocal8Bit().constData());
                std::fflush(stdout);
            }
        }
        if (stops.requested()) {
            QStringList notWritten;
            for (size_t j = ok ? i + 1 : i; j < files.size(); ++j) notWritten << QFileInfo(files[j].path).absoluteFilePath();
            noteStop(replaced, notWritten, printAsked);
            return false;
        }
        if (!ok) return false;
    }
    return true;
}

int runCommand(const Site& site, const Session& session, const ReportCommand& command, const PrintHook& print);

}  // namespace

int runReportCommand(const Site& site, const Session& session, const ReportCommand& command, const PrintHook& print) {
    const int exitCode = runCommand(site, session, command, print);
    // The entries of the failure say what failed; this one says what the run was asked for.
    if (exitCode == ExitCode::Failed)
        WriteErrNote(kBatchCommandLabel,
                     Failure(ErrCode::ObjectDefined, commandSummary(command, session.userID)));
    return exitCode;
}

namespace {

// The PDF's outline: an entry for each store section, under the heading it prints, on the
// page it begins on. Reports without sections have none.
std::vector<PdfOutlineEntry> storeOutline(const ReportSheet& sheet) {
    std::vector<PdfOutlineEntry> outline;
    for (const ReportSheet::SectionStart& section : sheet.sectionStarts())
        outline.push_back({section.heading, section.firstPage});
    return outline;
}

int runCommand(const Site& site, const Session& session, const ReportCommand& command, const PrintHook& print) {
    const ReportNames& names = reportNames(command.report);
    // A usage error found once the installation and the store list are known.
    const auto usable = [](const std::function<void()>& check) {
        try {
            check();
            return true;
        } catch (const UsageError& e) {
            printLine(e.text);
            return false;
        }
    };
    if (!usable([&] { checkNotProgramFiles(command, site, session); })) return ExitCode::BadUsage;

    QList<StoreRow> storeList;
    QStringList orderTableLacks;
    // A failure here (a database the run cannot read) ends the run as any failure of it.
    const bool listed = Guard(names.errorLabel, [&] {
        // The order table is brought up to date as the window does when it loads.
        orderTableLacks = UpdateDB(site, session);
        storeList = unselected(storeListRows(session.database()));
    });
    if (!listed) return ExitCode::Failed;
    // The upgrade has said which column it could not add and why; the report would only fail
    // on it, so it ends here, before any output.
    if (const QString refusal = lackingColumnRefusal(command.report, orderTableLacks); !refusal.isEmpty()) {
        WriteErrNote(names.errorLabel, Failure(ErrCode::ItemNotFound, refusal));
        printLine(refusal);
        return ExitCode::Failed;
    }
    ReportCriteria criteria;
    const QString shiftMatRpt = readShiftMatRpt(session);
    if (!usable([&] { criteria = commandCriteria(command, storeList, site, shiftMatRpt); })) return ExitCode::BadUsage;
    // A workbook that cannot hold the report refuses the run before it reads a figure, so that
    // no output of it is written or replaced.
    if (!command.xls.isEmpty()) {
        QString tooWide;
        if (!Guard(names.errorLabel, [&] { tooWide = workbookWidthProblem(command.report, criteria, site.dates); }))
            return ExitCode::Failed;
        if (!tooWide.isEmpty()) {
            printLine(tooWide);
            return ExitCode::NothingWritten;
        }
    }

    bool said = false;
    TerminalProgress progress;
    ReportEvents events;
    events.status = [&](const QString& message) {
        progress.clear();
        printLine(message);
        said = true;
    };
    events.notice = events.status;
    events.storeProgress = [&](const QString& store, int number, int count) {
        progress.show(storeProgressText(store, number, count));
    };
    events.progress = [&](const QString& material) { progress.show(QStringLiteral("列印中.... ") + material); };
    ReportSheet sheet(site);
    sheet.setPagesWanted(commandNeedsPages(command));
    ReportOutcome outcome = ReportOutcome::Stopped;
    const bool ran = Guard(names.errorLabel, [&] {
        // The progress line goes before a failure's message is written.
        struct ClearProgress {
            TerminalProgress& p;
            ~ClearProgress() { p.clear(); }
        } clearProgress{progress};
        const QString problem = criteriaProblem(criteria, site.dates);
        if (!problem.isEmpty()) {
            events.status(problem);
            return;
        }
        outcome = produceReport(command.report, criteria, reportContext(session, site.dates), sheet, events);
    });
    if (!ran) return ExitCode::Failed;
    if (outcome != ReportOutcome::Finished) {
        if (!said) printLine(QStringLiteral("沒有符合條件的物料, 沒有產生報表."));
        return ExitCode::NothingWritten;
    }

    std::vector<OutputFile> files;
    if (!command.pdf.isEmpty())
        files.push_back({QStringLiteral("vrm604-report_pdf"), command.pdf, [&] {
                             writePdf(sheet.document, command.pdf, 1, 0, storeOutline(sheet));
                             return true;
                         }});
    if (!command.csv.isEmpty())
        files.push_back({kSaveCsvLabel, command.csv, [&] {
                             saveCsv(sheet, command.csv);
                             return true;
                         }});
    if (!command.xls.isEmpty())
        files.push_back({kSaveXlsLabel, command.xls, [&] { return exportXls(sheet, command.xls, site.programFolder); }});
    if (!writeOutputs(files, command.print)) return ExitCode::Failed;
    // Printing, which may wait on a print server, runs with stops let through.
    if (command.print && !Guard(kPrintAllLabel, [&] { print(sheet.document, command.printer); }))
        return ExitCode::Failed;
    return ExitCode::Written;
}

}  // namespace

}  // namespace vrm
