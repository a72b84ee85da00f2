/*
 * A modal message dialog laid out in twips: a message band, an optional grid that lists records
 * field by field, and a button bar whose OK and Cancel places depend on the return mode.
 * showMessage fills the dialog through prepare, runs it through m_modalStep and answers the
 * m_answer that OK sets true and Cancel or closing set false. prepareMessage does the same filling
 * without showing the dialog. messageDialog() keeps one instance for the program's life, so the
 * grid holds the rows of the last record set until a new fill replaces them.
 */
#include "ui/dialogs/MessageDialog.h"
#include "ui/dialogs/DialogLabels.h"

#include "platform/widgets/Grid.h"
#include "platform/engine/RecordSet.h"
#include "platform/base/Twips.h"
#include "core/Failure.h"
#include "platform/widgets/Geometry.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace vrm {
namespace {

constexpr int kWidth = 6195;        // twips, the window and its bands
constexpr int kTallHeight = 5910;   // window height with the list
constexpr int kShortHeight = 4200;  // window height for a message alone, when asked for
// Title bar and borders of the fixed dialog: the design height 5400 of the bands sits in the
// 5910-twip window.
constexpr int kFrameHeight = 510;
constexpr int kBarHeight = 795;   // buttonFrame
constexpr int kTaskBar = 375;     // kept free at the bottom of the screen

QFrame* panel(QWidget* parent, const QString& name) {
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    return f;
}

// Each button gets the same bold 14.25-point font, Cancel included.
QPushButton* button(QWidget* parent, const QString& name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    QFont font(QStringLiteral("新細明體"));
    font.setPointSizeF(14.25);
    font.setBold(true);
    b->setFont(font);
    return b;
}

}  // namespace

// Mode "N", in any case, centres OK alone: a 6195 bar and a 1875 OK give okLeft (6195-1875)/2 =
// 2160. Otherwise the spare width is cut into three gaps: 6195-3750 = 2445, gap 815, OK at 815 and
// Cancel at 2*815+1875 = 3505. cancelShown is set true only in the two-button case.
SureButtonPlaces sureButtonPlaces(const QString& pvReturn, int barWidth, int okWidth, int cancelWidth) {
    SureButtonPlaces places;
    if (pvReturn.compare(u"N", Qt::CaseInsensitive) == 0) {
        places.okLeft = (barWidth - okWidth) / 2;
        return places;
    }
    const int gap = (barWidth - okWidth - cancelWidth) / 3;
    places.cancelShown = true;
    places.okLeft = gap;
    places.cancelLeft = 2 * gap + okWidth;
    return places;
}

MessageDialog::MessageDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmSure"));
    setModal(true);

    // body holds the message and list bands; buttonFrame is a direct child of the window, so
    // layoutBands can place it below body.
    body = panel(this, QStringLiteral("vsElastic2"));
    messageFrame = panel(body, QStringLiteral("ela1"));
    messageFrame->setFrameShape(QFrame::Panel);
    messageFrame->setFrameShadow(QFrame::Sunken);
    messageLabel = new QLabel(messageFrame);
    messageLabel->setObjectName(QStringLiteral("elaMsg"));
    messageLabel->setWordWrap(true);
    messageLabel->setTextFormat(Qt::PlainText);
    listFrame = panel(body, QStringLiteral("elaList"));
    // The list band is placed once here and layoutBands leaves it alone, so in the tall window it
    // overlaps the lower part of the message band; with a list shown, the message is aligned to
    // the top left.
    placeTwips(listFrame, 90, 2940, 6015, 1590);
    recordGrid = new Grid(listFrame);
    recordGrid->setObjectName(QStringLiteral("fgList"));
    placeTwips(recordGrid, 120, 90, 5790, 1410);
    buttonFrame = panel(this, QStringLiteral("elaSure"));
    okButton = button(buttonFrame, QStringLiteral("cmdOK"), QStringLiteral("確定"));
    placeTwips(okButton, 1320, 90, 1875, 615);
    okButton->setDefault(true);
    cancelButton = button(buttonFrame, QStringLiteral("cmdCancel"), QStringLiteral("取消"));
    placeTwips(cancelButton, 4080, 90, 1875, 615);
    connect(okButton, &QPushButton::clicked, this, &MessageDialog::confirm);
    connect(cancelButton, &QPushButton::clicked, this, &MessageDialog::cancel);

    // Starts in the tall form: 5910 - 510 = 5400 twips of client height.
    m_heightTwips = kTallHeight;
    setFixedSize(twipsToPixels(kWidth), twipsToPixels(kTallHeight - kFrameHeight));
    layoutBands();
    // Starts empty, with the grid at zero rows and columns and the list hidden.
    load();
}

void MessageDialog::load() {
    Guard(kMessageDialogLoadLabel, [&] {
        messageLabel->clear();
        recordGrid->setRows(0);
        recordGrid->setCols(0);
        listFrame->hide();
    });
}

// The message area takes what the button bar at the bottom leaves of the window.
void MessageDialog::layoutBands() {
    // The tall window gives 5400 twips, so upper is 4605, the message frame 4425 and the label
    // 4080 twips high; the short one gives 3690 and upper 2895.
    const int client = pixelsToTwips(height());
    // max(0, …) keeps the heights non-negative when the window is shorter than the bar.
    const int upper = std::max(0, client - kBarHeight);
    placeTwips(body, 0, 0, kWidth, upper);
    placeTwips(messageFrame, 90, 90, 6015, std::max(0, upper - 180));
    placeTwips(messageLabel, 60, 135, 5850, std::max(0, upper - 525));
    placeTwips(buttonFrame, 0, upper, kWidth, kBarHeight);
}

void MessageDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    layoutBands();
}

bool MessageDialog::showMessage(const QString& pvMsg, const QString& pvTitle, const QString& pvReturn, RecordSet* pRST,
                      const QString& pvButtonOKTitle, const QString& pvButtonCancelTitle, bool pbShortSize) {
    // Stays false when prepare or the modal step fails inside Guard.
    bool answer = false;
    Guard(kMessageDialogShowLabel, [&] {
        prepare(pvMsg, pvTitle, pvReturn, pRST, pvButtonOKTitle, pvButtonCancelTitle, pbShortSize);
        m_modalStep.run(*this);
        answer = m_answer;
    });
    return answer;
}

bool MessageDialog::prepareMessage(const QString& pvMsg, const QString& pvTitle, const QString& pvReturn, RecordSet* pRST,
                         const QString& pvButtonOKTitle, const QString& pvButtonCancelTitle, bool pbShortSize) {
    // Answers what Guard returns for the preparation; the dialog is not shown.
    return Guard(kMessageDialogShowLabel, [&] {
        prepare(pvMsg, pvTitle, pvReturn, pRST, pvButtonOKTitle, pvButtonCancelTitle, pbShortSize);
    });
}

void MessageDialog::prepare(const QString& pvMsg, const QString& pvTitle, const QString& pvReturn, RecordSet* pRST,
                      const QString& okTitle, const QString& cancelTitle, bool shortSize) {
    // Lets pending events run before the dialog is filled.
    QCoreApplication::processEvents();
    messageLabel->setText(pvMsg);
    // Without a record set the grid keeps the rows of an earlier fill.
    if (pRST) fillRecords(*pRST);
    // The list keeps the rows of the last fillRecords; an emptied grid shows none.
    const bool listShown = recordGrid->Rows() > 0 && recordGrid->Cols() > 1;
    listFrame->setVisible(listShown);
    messageLabel->setAlignment(listShown ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignCenter);
    // A message of spaces alone hides the message band.
    messageFrame->setVisible(!pvMsg.trimmed().isEmpty());

    okButton->setText(okTitle);
    cancelButton->setText(cancelTitle);
    setWindowTitle(pvTitle);

    // Computed from the buttons' current pixel widths in twips, so the places follow their real
    // sizes.
    const SureButtonPlaces places = sureButtonPlaces(pvReturn, pixelsToTwips(buttonFrame->width()),
                                                     pixelsToTwips(okButton->width()), pixelsToTwips(cancelButton->width()));
    okButton->move(twipsToPixels(places.okLeft), okButton->y());
    cancelButton->move(twipsToPixels(places.cancelLeft), cancelButton->y());
    cancelButton->setVisible(places.cancelShown);

    // The short form comes only when asked for and the grid has no rows: 4200 - 510 = 3690 twips
    // of client height.
    m_heightTwips = recordGrid->Rows() == 0 && shortSize ? kShortHeight : kTallHeight;
    setFixedSize(twipsToPixels(kWidth), twipsToPixels(m_heightTwips - kFrameHeight));
    layoutBands();  // a hidden window gets its resize event only when shown

    const QScreen* s = screen();
    // Without a screen the dialog is centred in 1024 by 768 pixels.
    const QRect area = s ? s->geometry() : QRect(0, 0, 1024, 768);
    const int left = (pixelsToTwips(area.width()) - kWidth) / 2;
    // Centred vertically in the height that is left after 375 twips are kept for the taskbar.
    const int top = (pixelsToTwips(area.height()) - m_heightTwips - kTaskBar) / 2;
    // Offset from the screen's top-left, so a screen that does not start at the origin is handled
    // too.
    move(area.topLeft() + QPoint(twipsToPixels(left), twipsToPixels(top)));
}

void MessageDialog::fillRecords(RecordSet& pRST) {
    Guard(kMessageDialogRecordsLabel, [&] {
        // Starts with the field-name column and no rows, so an empty record set leaves the list
        // hidden.
        recordGrid->setCols(1);
        recordGrid->setRows(0);
        if (pRST.isEOF()) return;
        const int fields = pRST.fieldCount();
        for (int f = 0; f < fields; ++f) {
            // The grid is transposed: one row per field, one column per record.
            recordGrid->setRows(f + 1);
            recordGrid->setTextMatrix(f, 0, pRST.fieldName(f));
        }
        recordGrid->setFixedCols(1);
        while (!pRST.isEOF()) {
            // Each record takes the next column, e.g. the first record column 1 and the second
            // column 2.
            const int col = recordGrid->Cols();
            recordGrid->setCols(col + 1);
            // Each record column gets the column setting 1 of the list: text from the left,
            // centred in the row's height.
            recordGrid->setColAlignment(col, Qt::AlignLeft | Qt::AlignVCenter);
            for (int f = 0; f < fields; ++f) recordGrid->setTextMatrix(f, col, fieldText(pRST.value(f)));
            // The caller's record set is at its end after the fill.
            pRST.MoveNext();
        }
        recordGrid->AutoSize(0, recordGrid->Cols() - 1);
    });
}

void MessageDialog::confirm() {
    m_answer = true;
    // Hidden, not closed, so the single instance can be shown again.
    hide();
}

void MessageDialog::cancel() {
    m_answer = false;
    hide();
}

// QDialog sends both Escape and the close box here, and both answer false.
void MessageDialog::reject() {
    m_answer = false;
    QDialog::reject();
}

MessageDialog& messageDialog() {
    // Lives to the end of the program; hidden, never closed for good.
    static QPointer<MessageDialog> dialog;
    // QPointer turns null if the dialog is ever destroyed, and the next call builds a new one.
    if (!dialog) dialog = new MessageDialog;
    return *dialog;
}

}  // namespace vrm
