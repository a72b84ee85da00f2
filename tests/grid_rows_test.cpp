// What a grid holds, without a window: the outline's collapsed nodes and hidden rows, the value
// of each row as rows come and go, the selection under collapsed nodes, and the order in which
// the grid control is told of changes.

#include "platform/grid/GridRows.h"
#include "platform/base/Failure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

using namespace vrm;

namespace {

using Rows = std::vector<int>;

// 0 header; 1 node A; 2, 3 under A; 4 node B; 5 under B; 6 node B1 (level 1); 7 under B1;
// 8 node C; 9 under C.
void buildOutline(GridRows& rows) {
    rows.setCols(2);
    rows.setFixedRows(1);
    const struct {
        const char* text;
        int level;  // -1: an ordinary row
    } list[] = {{"A", 0}, {"a1", -1}, {"a2", -1}, {"B", 0}, {"b1", -1}, {"B1", 1}, {"b11", -1}, {"C", 0}, {"c1", -1}};
    for (const auto& r : list) {
        rows.addItem(QString::fromUtf8(r.text));
        if (r.level < 0) continue;
        rows.setNode(rows.rows() - 1, true);
        rows.setLevel(rows.rows() - 1, r.level);
    }
}

Rows notShown(const GridRows& rows) {
    Rows out;
    for (int r = 0; r < rows.rows(); ++r)
        if (!rows.isShown(r)) out.push_back(r);
    return out;
}

Rows selected(const GridRows& rows) {
    Rows out;
    for (int r = 0; r < rows.rows(); ++r)
        if (rows.isSelected(r)) out.push_back(r);
    return out;
}

// ---- outline -----------------------------------------------------------------------------

struct CollapseCase {
    std::string name;
    Rows collapse;  // in this order
    Rows expand;    // afterwards, in this order
    Rows hidden;
};

void PrintTo(const CollapseCase& c, std::ostream* os) { *os << c.name; }

class OutlineRows : public ::testing::TestWithParam<CollapseCase> {};

TEST_P(OutlineRows, CollapsedNodesHideExactlyTheRowsTheyOwn) {
    GridRows rows;
    buildOutline(rows);
    for (int node : GetParam().collapse) rows.setCollapsed(node, true);
    for (int node : GetParam().expand) rows.setCollapsed(node, false);
    EXPECT_EQ(notShown(rows), GetParam().hidden);
    Rows expected;
    for (int r = 1; r < rows.rows(); ++r)
        if (!std::count(GetParam().hidden.begin(), GetParam().hidden.end(), r)) expected.push_back(r);
    EXPECT_EQ(rows.shownRows(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    GridRows, OutlineRows,
    ::testing::Values(CollapseCase{"NothingCollapsed", {}, {}, {}},
                      CollapseCase{"ANodeUpToTheNextOfItsLevel", {1}, {}, {2, 3}},
                      CollapseCase{"ANodeWithANestedNode", {4}, {}, {5, 6, 7}},
                      CollapseCase{"ANestedNodeAlone", {6}, {}, {7}},
                      CollapseCase{"TheLastNodeToTheEnd", {8}, {}, {9}},
                      CollapseCase{"ExpandingTheParentKeepsTheNestedNodeCollapsed", {6, 4}, {4}, {7}},
                      CollapseCase{"ExpandingTheNestedNodeUnderACollapsedParent", {4, 6}, {6}, {5, 6, 7}},
                      CollapseCase{"ExpandingEverythingShowsEverything", {1, 4, 6, 8}, {8, 6, 4, 1}, {}},
                      CollapseCase{"AnOrdinaryRowHidesNothing", {2}, {}, {}}),
    [](const ::testing::TestParamInfo<CollapseCase>& info) { return info.param.name; });

TEST(GridRows, AnOrdinaryRowIsIndentedOneLevelBelowItsNode) {
    GridRows rows;
    rows.setCols(1);
    rows.setFixedRows(1);
    rows.addItem(QStringLiteral("before any node"));
    buildOutline(rows);  // rows 2 to 10
    EXPECT_EQ(rows.depth(1), 0);
    EXPECT_EQ(rows.depth(2), 0);  // node A
    EXPECT_EQ(rows.depth(3), 1);
    EXPECT_EQ(rows.depth(7), 1);  // node B1
    EXPECT_EQ(rows.depth(8), 2);
    EXPECT_EQ(rows.depth(9), 0);  // node C
}

TEST(GridRows, ALevelChangeMovesTheEndOfWhatANodeOwns) {
    GridRows rows;
    buildOutline(rows);
    rows.setCollapsed(4, true);
    EXPECT_EQ(notShown(rows), (Rows{5, 6, 7}));
    rows.setLevel(8, 1);  // C now belongs under B too
    EXPECT_EQ(notShown(rows), (Rows{5, 6, 7, 8, 9}));
    rows.setNode(6, false);  // B1 becomes an ordinary row of B
    EXPECT_EQ(notShown(rows), (Rows{5, 6, 7, 8, 9}));
    rows.setCollapsed(4, false);
    EXPECT_EQ(notShown(rows), Rows{});
}

TEST(GridRows, CollapsingTheNodeOfTheCurrentRowMakesTheNodeCurrent) {
    GridRows rows;
    buildOutline(rows);
    rows.setRow(7);
    rows.setCollapsed(6, true);
    EXPECT_EQ(rows.row(), 6);
    rows.setCollapsed(4, true);
    EXPECT_EQ(rows.row(), 4);
    rows.setCollapsed(8, true);  // a node below the current row
    EXPECT_EQ(rows.row(), 4);
    EXPECT_EQ(selected(rows), Rows{4});  // single-row mode: the current row is the selected one
}

// ---- hidden rows -------------------------------------------------------------------------

TEST(GridRows, AHiddenRowIsOffTheListWhateverItsNodeDoes) {
    GridRows rows;
    buildOutline(rows);
    rows.setHidden(2, true);
    EXPECT_TRUE(rows.isHidden(2));
    EXPECT_EQ(notShown(rows), Rows{2});
    rows.setCollapsed(1, true);
    EXPECT_EQ(notShown(rows), (Rows{2, 3}));
    rows.setCollapsed(1, false);
    EXPECT_EQ(notShown(rows), Rows{2});
    EXPECT_EQ(rows.shownIndexOf(2), -1);
    EXPECT_EQ(rows.shownIndexOf(3), 1);
    rows.setHidden(2, false);
    EXPECT_EQ(notShown(rows), Rows{});
}

TEST(GridRows, AHiddenFixedRowLeavesTheFixedRowsOnTheList) {
    GridRows rows;
    rows.setCols(1);
    rows.setRows(4);
    rows.setFixedRows(2);
    rows.setHidden(0, true);
    EXPECT_EQ(rows.shownFixedRows(), Rows{1});
    EXPECT_EQ(rows.shownRows(), (Rows{2, 3}));
    EXPECT_FALSE(rows.isShown(0));
    EXPECT_TRUE(rows.isShown(1));
}

TEST(GridRows, ARangeSkipsTheRowsOfACollapsedNodeAndKeepsTheirFlags) {
    GridRows rows;
    buildOutline(rows);
    rows.setSelectionMode(GridRows::SelectionMode::ListBox);
    rows.setSelected(5, true);
    rows.setCollapsed(4, true);
    rows.setRow(2);
    rows.extendSelection(8, true);  // no anchor: from the current row
    EXPECT_EQ(selected(rows), (Rows{2, 3, 4, 5, 8}));
    rows.selectRange(2, 8, false);
    EXPECT_EQ(selected(rows), (Rows{2, 3, 4, 5, 8}));  // row 5 is in the range, out of sight
    rows.selectRange(8, 9, false);
    EXPECT_EQ(selected(rows), (Rows{8, 9}));
}

// ---- row values --------------------------------------------------------------------------

enum class Kind { Heading, Item };

TEST(GridRows, ARowKeepsItsValueAsRowsComeAndGo) {
    GridRows rows;
    rows.setCols(2);
    rows.setFixedRows(1);
    for (int i = 1; i <= 4; ++i) rows.addItem(QStringLiteral("r%1").arg(i));
    rows.setData(1, QVariant::fromValue(Kind::Heading));
    rows.setData(2, QVariant::fromValue(Kind::Item));
    rows.setData(3, 33);
    rows.addItem(QStringLiteral("new"), 1);  // before the first row
    rows.removeItem(3);                      // r2
    ASSERT_EQ(rows.text(2, 0), QStringLiteral("r1"));
    EXPECT_EQ(rows.data(2).metaType(), QMetaType::fromType<Kind>());
    EXPECT_EQ(rows.data(2).value<Kind>(), Kind::Heading);
    EXPECT_EQ(rows.text(3, 0), QStringLiteral("r3"));
    EXPECT_EQ(rows.data(3).toInt(), 33);
    EXPECT_FALSE(rows.data(1).isValid());
    rows.setRows(3);
    rows.setRows(4);  // a dropped row comes back without its value
    EXPECT_FALSE(rows.data(3).isValid());
    rows.clear();
    EXPECT_FALSE(rows.data(2).isValid());
    EXPECT_EQ(rows.rows(), 4);
    EXPECT_THROW(rows.data(4), Failure);
    EXPECT_THROW(rows.setData(-1, 1), Failure);
}

TEST(GridRows, ARowAddedAmongTheFixedRowsIsOneOfThem) {
    GridRows rows;
    rows.setCols(1);
    rows.setFixedRows(1);
    rows.addItem(QStringLiteral("a"));
    rows.setRow(1);
    rows.addItem(QStringLiteral("head 2"), 0);
    EXPECT_EQ(rows.fixedRows(), 2);
    EXPECT_EQ(rows.row(), 2);  // the current row moved down with its row
    EXPECT_EQ(rows.text(2, 0), QStringLiteral("a"));
    EXPECT_THROW(rows.removeItem(1), Failure);
}

// ---- what the grid control is told -------------------------------------------------------

class Recorder : public GridRows::Listener {
public:
    std::vector<std::string> told;
    void rowsChanged() override { told.push_back("rows"); }
    void colsChanged() override { told.push_back("cols"); }
    void contentsChanged() override { told.push_back("contents"); }
    void selectedRowsChanged() override { told.push_back("selection"); }
    void currentCellChanged() override { told.push_back("current"); }
};

// The control lays out again when told of rows; it must be told before it hears of a current
// row or a selection that only exists in the new rows.
TEST(GridRows, ShrinkingIsToldAsNewRowsBeforeTheNewCurrentRow) {
    GridRows rows;
    rows.setCols(1);
    rows.setFixedRows(1);
    for (int i = 1; i <= 5; ++i) rows.addItem(QStringLiteral("r%1").arg(i));
    rows.setRow(5);
    Recorder recorder;
    rows.setListener(&recorder);
    rows.setRows(3);
    EXPECT_EQ(recorder.told, (std::vector<std::string>{"rows", "current", "selection"}));
    EXPECT_EQ(rows.row(), 2);
    EXPECT_EQ(selected(rows), Rows{2});
    recorder.told.clear();
    rows.removeItem(2);
    EXPECT_EQ(recorder.told, (std::vector<std::string>{"rows", "current", "selection"}));
    EXPECT_EQ(rows.row(), 1);
    recorder.told.clear();
    rows.setCols(0);
    EXPECT_EQ(recorder.told, (std::vector<std::string>{"cols"}));
    rows.setListener(nullptr);
}

TEST(GridRows, ASelectedRowThatIsAlreadySelectedTellsNothing) {
    GridRows rows;
    rows.setCols(1);
    rows.setSelectionMode(GridRows::SelectionMode::ListBox);
    rows.setRows(3);
    Recorder recorder;
    rows.setListener(&recorder);
    rows.setSelected(1, true);
    rows.setSelected(1, true);
    rows.selectOnly(1);
    EXPECT_EQ(recorder.told, (std::vector<std::string>{"contents", "selection"}));
    rows.setListener(nullptr);
}

}  // namespace
