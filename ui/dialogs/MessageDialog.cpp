#include "ui/dialogs/MessageDialog.h"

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
constexpr int kBarHeight = 795;   // elaSure
constexpr int kTaskBar = 375;     // kept free at the bottom of the screen

QFrame* panel(QWidget* parent, const QString& name) {
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    return f;
}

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

    vsElastic2 = panel(this, QStringLiteral("vsElastic2"));
    ela1 = panel(vsElastic2, QStringLiteral("ela1"));
    ela1->setFrameShape(QFrame::Panel);
    ela1->setFrameShadow(QFrame::Sunken);
    elaMsg = new QLabel(ela1);
    elaMsg->setObjectName(QStringLiteral("elaMsg"));
    elaMsg->setWordWrap(true);
    elaMsg->setTextFormat(Qt::PlainText);
    elaList = panel(vsElastic2, QStringLiteral("elaList"));
    placeTwips(elaList, 90, 2940, 6015, 1590);
    storeGrid = new Grid(elaList);
    storeGrid->setObjectName(QStringLiteral("fgList"));
    placeTwips(storeGrid, 120, 90, 5790, 1410);
    elaSure = panel(this, QStringLiteral("elaSure"));
    cmdOK = button(elaSure, QStringLiteral("cmdOK"), QStringLiteral("確定"));
    placeTwips(cmdOK, 1320, 90, 1875, 615);
    cmdOK->setDefault(true);
    cmdCancel = button(elaSure, QStringLiteral("cmdCancel"), QStringLiteral("取消"));
    placeTwips(cmdCancel, 4080, 90, 1875, 615);
    connect(cmdOK, &QPushButton::clicked, this, &MessageDialog::confirm);
    connect(cmdCancel, &QPushButton::clicked, this, &MessageDialog::cancel);

    m_heightTwips = kTallHeight;
    setFixedSize(twipsToPixels(kWidth), twipsToPixels(kTallHeight - kFrameHeight));
    layoutBands();
    load();
}

void MessageDialog::load() {
    Guard(QStringLiteral("frmSure_Form_Load"), [&] {
        elaMsg->clear();
        storeGrid->setRows(0);
        storeGrid->setCols(0);
        elaList->hide();
    });
}

// The message area takes what the button bar at the bottom leaves of the window.
void MessageDialog::layoutBands() {
    const int client = pixelsToTwips(height());
    const int upper = std::max(0, client - kBarHeight);
    placeTwips(vsElastic2, 0, 0, kWidth, upper);
    placeTwips(ela1, 90, 90, 6015, std::max(0, upper - 180));
    placeTwips(elaMsg, 60, 135, 5850, std::max(0, upper - 525));
    placeTwips(elaSure, 0, upper, kWidth, kBarHeight);
}

void MessageDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    layoutBands();
}

bool MessageDialog::SHOWMSG(const QString& pvMsg, const QString& pvTitle, const QString& pvReturn, RecordSet* pRST,
                      const QString& pvButtonOKTitle, const QString& pvButtonCancelTitle, bool pbShortSize) {
    bool answer = false;
    Guard(QStringLiteral("frmSure_ShowMsg"), [&] {
        prepare(pvMsg, pvTitle, pvReturn, pRST, pvButtonOKTitle, pvButtonCancelTitle, pbShortSize);
        m_modalStep.run(*this);
        answer = m_answer;
    });
    return answer;
}

bool MessageDialog::PrepareMsg(const QString& pvMsg, const QString& pvTitle, const QString& pvReturn, RecordSet* pRST,
                         const QString& pvButtonOKTitle, const QString& pvButtonCancelTitle, bool pbShortSize) {
    return Guard(QStringLiteral("frmSure_ShowMsg"), [&] {
        prepare(pvMsg, pvTitle, pvReturn, pRST, pvButtonOKTitle, pvButtonCancelTitle, pbShortSize);
    });
}

void MessageDialog::prepare(const QString& pvMsg, const QString& pvTitle, const QString& pvReturn, RecordSet* pRST,
                      const QString& okTitle, const QString& cancelTitle, bool shortSize) {
    QCoreApplication::processEvents();
    elaMsg->setText(pvMsg);
    if (pRST) PickRST(*pRST);
    // The list keeps the rows of the last PickRST; an emptied grid shows none.
    const bool listShown = storeGrid->Rows() > 0 && storeGrid->Cols() > 1;
    elaList->setVisible(listShown);
    elaMsg->setAlignment(listShown ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignCenter);
    ela1->setVisible(!pvMsg.trimmed().isEmpty());

    cmdOK->setText(okTitle);
    cmdCancel->setText(cancelTitle);
    setWindowTitle(pvTitle);

    const SureButtonPlaces places = sureButtonPlaces(pvReturn, pixelsToTwips(elaSure->width()),
                                                     pixelsToTwips(cmdOK->width()), pixelsToTwips(cmdCancel->width()));
    cmdOK->move(twipsToPixels(places.okLeft), cmdOK->y());
    cmdCancel->move(twipsToPixels(places.cancelLeft), cmdCancel->y());
    cmdCancel->setVisible(places.cancelShown);

    m_heightTwips = storeGrid->Rows() == 0 && shortSize ? kShortHeight : kTallHeight;
    setFixedSize(twipsToPixels(kWidth), twipsToPixels(m_heightTwips - kFrameHeight));
    layoutBands();  // a hidden window gets its resize event only when shown

    const QScreen* s = screen();
    const QRect area = s ? s->geometry() : QRect(0, 0, 1024, 768);
    const int left = (pixelsToTwips(area.width()) - kWidth) / 2;
    const int top = (pixelsToTwips(area.height()) - m_heightTwips - kTaskBar) / 2;
    move(area.topLeft() + QPoint(twipsToPixels(left), twipsToPixels(top)));
}

void MessageDialog::PickRST(RecordSet& pRST) {
    Guard(QStringLiteral("frmSure_PickRST"), [&] {
        storeGrid->setCols(1);
        storeGrid->setRows(0);
        if (pRST.isEOF()) return;
        const int fields = pRST.fieldCount();
        for (int f = 0; f < fields; ++f) {
            storeGrid->setRows(f + 1);
            storeGrid->setTextMatrix(f, 0, pRST.fieldName(f));
        }
        storeGrid->setFixedCols(1);
        while (!pRST.isEOF()) {
            const int col = storeGrid->Cols();
            storeGrid->setCols(col + 1);
            // Each record column gets the column setting 1 of the list: text from the left,
            // centred in the row's height.
            storeGrid->setColAlignment(col, Qt::AlignLeft | Qt::AlignVCenter);
            for (int f = 0; f < fields; ++f) storeGrid->setTextMatrix(f, col, fieldText(pRST.value(f)));
            pRST.MoveNext();
        }
        storeGrid->AutoSize(0, storeGrid->Cols() - 1);
    });
}

void MessageDialog::confirm() {
    m_answer = true;
    hide();
}

void MessageDialog::cancel() {
    m_answer = false;
    hide();
}

void MessageDialog::reject() {
    m_answer = false;
    QDialog::reject();
}

MessageDialog& messageDialog() {
    // Lives to the end of the program; hidden, never closed for good.
    static QPointer<MessageDialog> dialog;
    if (!dialog) dialog = new MessageDialog;
    return *dialog;
}

}  // namespace vrm
