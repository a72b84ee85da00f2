#include "ui/criteria/StoreList.h"

#include "db/Connection.h"
#include "db/Dates.h"
#include "db/Dialect.h"
#include "platform/Grid.h"
#include "startup/Failure.h"

#include <QMetaType>

namespace vrm {
namespace {

bool isDateValue(const QVariant& v) {
    const int type = v.typeId();
    return type == QMetaType::QDate || type == QMetaType::QDateTime;
}

}  // namespace

void SetUpStoreGrid(Grid& grid) {
    grid.setCols(5);
    grid.setRows(1);
    grid.setFixedRows(1);
    grid.setFixedCols(0);
    grid.setTextMatrix(0, 0, QStringLiteral("分店名"));
    grid.setSelectionMode(Grid::SelectionMode::ListBox);
}

void LoadStoreList(Grid& grid) {
    Guard(QStringLiteral("frmMenu_LoadStoreList"), [&] {
        grid.setRows(grid.FixedRows());
        gSQL = QStringLiteral("select count(distinct zoneno ) as countArea from store ") +
               QStringLiteral(" where zoneno <> 'XXX' ");
        RecordSet count = sharedConnection().execute(gSQL);
        const int zones = count.isEOF() ? 0 : count.text(QStringLiteral("CountArea")).toInt();
        count.Close();

        if (zones > 1) {
            grid.setOutlineBar(true);
            gSQL = QStringLiteral("select distinct zoneno from store ") + QStringLiteral(" where zoneno <> 'XXX' ") +
                   QStringLiteral(" order by zoneno ");
            RecordSet zoneRows = sharedConnection().execute(gSQL);
            for (; !zoneRows.isEOF(); zoneRows.MoveNext()) {
                const QString z = zoneRows.text(QStringLiteral("ZoneNo"));
                grid.AddItem(z);
                const int node = grid.Rows() - 1;
                grid.setIsSubtotal(node, true);
                grid.setRowData(node, QStringLiteral("AREA"));
                RecordSet stores = sharedConnection().execute(QStringLiteral("Select StoreID , CompNo, StoreName from Store ") +
                                                 QStringLiteral(" Where zoneno = ") + QuotStr(z) +
                                                 QStringLiteral(" Order by  ListNo , storeid"));
                for (; !stores.isEOF(); stores.MoveNext()) {
                    grid.AddItem(stores.text(QStringLiteral("StoreID")) + u'\t' + stores.text(QStringLiteral("CompNo")) +
                                 u'\t' + stores.text(QStringLiteral("StoreName")));
                    grid.setRowData(grid.Rows() - 1, QString());
                }
            }
        } else {
            LoadFG(grid,
                   QStringLiteral("Select StoreID , CompNo, StoreName from Store ") +
                       QStringLiteral(" where zoneno <> 'XXX' ") + QStringLiteral(" Order by zoneno , ListNo , storeid"));
        }
        grid.AutoSize(0, 2);
    });
}

bool LoadFG(Grid& grid, const QString& pvSQL, bool append) {
    bool result = false;
    RecordSet rs;
    Guard(QStringLiteral("LoadFG\r\npvSQL:") + pvSQL, [&] {
        rs = sharedConnection().execute(pvSQL);
        grid.setRedraw(false);
        if (!append) grid.setRows(grid.FixedRows());
        if (rs.isEOF()) return;
        grid.setCols(rs.fieldCount());
        for (; !rs.isEOF(); rs.MoveNext()) {
            QString line;
            for (int f = 0; f < rs.fieldCount(); ++f) {
                const QVariant v = rs.value(f);
                const QString name = rs.fieldName(f).toUpper();
                if (isDateValue(v) && name != u"FILEDATE" && name != u"UPDDATE")
                    line += DBDateDisp(v);
                else
                    line += fieldText(v);
                line += u'\t';
            }
            grid.AddItem(line);
            grid.setRowData(grid.Rows() - 1, 9);
            result = true;
        }
    });
    // The record set is closed and the grid drawn again whatever happened.
    SkipOnFailure([&] { rs.Close(); });
    SkipOnFailure([&] { grid.setRedraw(true); });
    SkipOnFailure([&] {
        if (grid.Rows() > 1) grid.setRow(1);
    });
    return result;
}

}  // namespace vrm
