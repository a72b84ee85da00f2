/*
 * Exercises the Grid widget through its public calls and through real mouse and key events sent by
 * QTest, checking selection, the current row, outline nodes, cell text and colours, twip sizes,
 * signals and redraw suppression. Most tests use the GridTest fixture: fill builds a header row
 * plus numbered data rows, show maps the widget so cellRect and clicks work, and selectedRows and
 * hiddenRows read the state back by scanning every row. Table-driven suites list SelectionCase,
 * OutlineCase and AddItemCase values whose names become the test names. Pixel checks assume 15
 * twips to a pixel, as SizesAreInTwips shows.
 */
#include "platform/widgets/Grid.h"
#include "platform/base/Twips.h"
#include "core/Failure.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <initializer_list>
#include <string>
#include <vector>

using namespace vrm;

namespace {

// Used as the default row height in fill, so each data row is 300 / 15 = 20 pixels tall in the
// pixel checks below.
constexpr int kRowTwips = 300;  // 20 pixels

// A shown grid with a header row and `rows` data rows "r<i>" | "<i>" | "x".
class GridTest : public ::testing::Test {
protected:
    // A fresh widget for each test, since gtest builds a new fixture object per test.
    Grid grid;

    // Afterwards Rows() is rows + 1 and row 0 is a fixed header, so data row i holds "r<i>" in
    // column 0; fill(4) gives rows 0 to 4.
    void fill(int rows, Grid::SelectionMode mode = Grid::SelectionMode::ListBox) {
        grid.setCols(3);
        grid.setFixedRows(1);
        grid.setDefaultRowHeight(kRowTwips);
        grid.setSelectionMode(mode);
        grid.setTextMatrix(0, 0, QStringLiteral("head"));
        // AddItem appends one row and splits the text at tabs into the three columns; %1 appears
        // twice, so the row number lands in both column 0 and column 1.
        for (int i = 1; i <= rows; ++i) grid.AddItem(QStringLiteral("r%1\t%1\tx").arg(i));
    }

    void show() {
        // At 20 pixels a row, the header and ten data rows need 220 of the 320 pixels, so the
        // selection cases can click any row without scrolling.
        grid.resize(420, 320);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        // Lets events queued while showing run before a test asks cellRect for positions.
        QCoreApplication::processEvents();
    }

    // The position comes from cellRect in the viewport's coordinates, which is why the click goes
    // to viewport() and not to the grid; an empty rect means the row is scrolled out or hidden,
    // and the assertion ends the helper rather than clicking somewhere else.
    void click(int row, Qt::KeyboardModifiers mods = {}, int col = 1) {
        const QRect cell = grid.cellRect(row, col);
        ASSERT_FALSE(cell.isEmpty()) << "row " << row << " is not in view";
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, mods, cell.center());
    }

    // Scans the header rows too, so a header carrying the selected flag would appear; the result
    // is in ascending order, as the tables' expected vectors are.
    std::vector<int> selectedRows() const {
        std::vector<int> rows;
        for (int r = 0; r < grid.Rows(); ++r)
            if (grid.IsSelected(r)) rows.push_back(r);
        return rows;
    }

    // Counts a row whether setRowHidden or a collapsed outline node hid it, since the tests below
    // read both through RowIsShown.
    std::vector<int> hiddenRows() const {
        std::vector<int> rows;
        for (int r = 0; r < grid.Rows(); ++r)
            if (!grid.RowIsShown(r)) rows.push_back(r);
        return rows;
    }
};

// ---- selection gestures ------------------------------------------------------------------

struct Gesture {
    // Click replays a mouse click on a row, Key a key press sent to the grid itself; value is read
    // according to kind.
    enum Kind { Click, Key } kind;
    int value;  // the row clicked, or the key pressed
    Qt::KeyboardModifiers mods;
};

// At namespace scope these build Gesture values for the case tables; inside the fixture's tests
// the member GridTest::click hides this name, so the loop in LeaveTheExpectedRowsSelected performs
// the click instead.
Gesture click(int row, Qt::KeyboardModifiers mods = {}) { return {Gesture::Click, row, mods}; }
Gesture key(int k, Qt::KeyboardModifiers mods = {}) { return {Gesture::Key, k, mods}; }

// selected lists the rows expected to carry the selected flag afterwards, ascending, and current
// the expected Row().
struct SelectionCase {
    std::string name;
    Grid::SelectionMode mode;
    std::vector<Gesture> gestures;
    std::vector<int> selected;
    int current;
};

constexpr auto kList = Grid::SelectionMode::ListBox;
constexpr auto kSingle = Grid::SelectionMode::SingleRow;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
const Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// Gives each parameterised case the GridTest fixture, with GetParam returning one SelectionCase.
class SelectionGestures : public GridTest, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(SelectionGestures, LeaveTheExpectedRowsSelected) {
    const SelectionCase& c = GetParam();
    // Ten data rows, so rows 1 to 10 are selectable and row 0 is the header.
    fill(10, c.mode);
    show();
    for (const Gesture& g : c.gestures) {
        if (g.kind == Gesture::Click)
            click(g.value, g.mods);
        else
            QTest::keyClick(&grid, static_cast<Qt::Key>(g.value), g.mods);
    }
    EXPECT_EQ(selectedRows(), c.selected);
    EXPECT_EQ(grid.Row(), c.current);
}

// Names become test names, so each must be a valid identifier. Traced examples: CtrlClickToggles
// goes {3}, {3,5}, {3,5,7}, then ctrl on 3 drops it to {5,7} while row 3 stays current;
// ShiftClickKeepsTheAnchor selects 3..6 and then 3..4 from the same anchor 3;
// CtrlShiftClickAddsARange keeps {2} and adds 5..7 from the anchor set by the ctrl click on 5;
// SpaceSelectsTheCurrentRow adds row 4 after ctrl+Down moved only the current row.
INSTANTIATE_TEST_SUITE_P(
    Grid, SelectionGestures,
    ::testing::Values(
        SelectionCase{"ClickSelectsOneRow", kList, {click(3), click(5)}, {5}, 5},
        SelectionCase{"CtrlClickToggles", kList, {click(3), click(5, kCtrl), click(7, kCtrl), click(3, kCtrl)}, {5, 7}, 3},
        SelectionCase{"ShiftClickExtendsFromTheAnchor", kList, {click(3), click(6, kShift)}, {3, 4, 5, 6}, 6},
        SelectionCase{"ShiftClickUpwards", kList, {click(6), click(2, kShift)}, {2, 3, 4, 5, 6}, 2},
        SelectionCase{"ShiftClickKeepsTheAnchor", kList, {click(3), click(6, kShift), click(4, kShift)}, {3, 4}, 4},
        SelectionCase{"ShiftClickDropsOtherRows", kList, {click(9), click(2, kCtrl), click(4, kShift)}, {2, 3, 4}, 4},
        SelectionCase{"CtrlShiftClickAddsARange", kList, {click(2), click(5, kCtrl), click(7, kCtrlShift)}, {2, 5, 6, 7}, 7},
        SelectionCase{"ClickOnTheHeaderSelectsNothing", kList, {click(3), click(0)}, {3}, 3},
        SelectionCase{"DownMovesTheSelection", kList, {click(3), key(Qt::Key_Down), key(Qt::Key_Down)}, {5}, 5},
        SelectionCase{"UpStopsAtTheFirstRow", kList, {click(2), key(Qt::Key_Up), key(Qt::Key_Up)}, {1}, 1},
        SelectionCase{"ShiftDownExtends", kList, {click(3), key(Qt::Key_Down, kShift), key(Qt::Key_Down, kShift)}, {3, 4, 5}, 5},
        SelectionCase{"ShiftUpAfterShiftDownShrinks", kList,
                      {click(3), key(Qt::Key_Down, kShift), key(Qt::Key_Down, kShift), key(Qt::Key_Up, kShift)}, {3, 4}, 4},
        SelectionCase{"CtrlDownMovesOnlyTheCurrentRow", kList, {click(3), key(Qt::Key_Down, kCtrl), key(Qt::Key_Down, kCtrl)}, {3}, 5},
        SelectionCase{"CtrlSpaceTogglesTheCurrentRow", kList,
                      {click(3), key(Qt::Key_Down, kCtrl), key(Qt::Key_Down, kCtrl), key(Qt::Key_Space, kCtrl)}, {3, 5}, 5},
        SelectionCase{"CtrlSpaceClearsASelectedRow", kList, {click(3), key(Qt::Key_Space, kCtrl)}, {}, 3},
        SelectionCase{"SpaceSelectsTheCurrentRow", kList, {click(3), key(Qt::Key_Down, kCtrl), key(Qt::Key_Space)}, {3, 4}, 4},
        SelectionCase{"EndGoesToTheLastRow", kList, {click(5), key(Qt::Key_End)}, {10}, 10},
        SelectionCase{"ShiftHomeSelectsUpToTheFirstRow", kList, {click(4), key(Qt::Key_Home, kShift)}, {1, 2, 3, 4}, 1},
        SelectionCase{"DownWithoutACurrentRowStartsAtTheFirst", kList, {key(Qt::Key_Down)}, {1}, 1},
        SelectionCase{"SingleRowIgnoresCtrlAndShift", kSingle, {click(3), click(5, kCtrl), click(7, kShift)}, {7}, 7},
        SelectionCase{"SingleRowFollowsTheKeys", kSingle, {click(3), key(Qt::Key_Down), key(Qt::Key_Down, kShift)}, {5}, 5}),
    [](const ::testing::TestParamInfo<SelectionCase>& info) { return info.param.name; });

// The page size is read from the grid rather than assumed. If, say, 14 rows fit: PageDown from row
// 1 lands on 15 with only 15 selected; shift+PageDown goes to 29 and selects 15..29, which is 1 +
// page = 15 rows because the anchor stayed at 15; plain PageUp returns to 15 and the selection
// shrinks to that row.
TEST_F(GridTest, PageDownAndPageUpMoveByTheRowsInView) {
    fill(100);
    show();
    click(1);
    QTest::keyClick(&grid, Qt::Key_PageDown);
    // Row() minus the starting row 1 is how far one PageDown moved.
    const int page = grid.Row() - 1;
    EXPECT_GT(page, 2);
    EXPECT_FALSE(grid.cellRect(grid.Row(), 1).isEmpty());
    EXPECT_EQ(selectedRows(), std::vector<int>{grid.Row()});
    QTest::keyClick(&grid, Qt::Key_PageDown, kShift);
    EXPECT_EQ(grid.Row(), 1 + 2 * page);
    EXPECT_EQ(grid.SelectedRows(), 1 + page);
    QTest::keyClick(&grid, Qt::Key_PageUp);
    EXPECT_EQ(grid.Row(), 1 + page);
    EXPECT_EQ(grid.SelectedRows(), 1);
}

// Header rows stay out of the selection by every path tried here: a direct setSelected,
// shift+Home, and shift+Up from the first data row.
TEST_F(GridTest, FixedRowsAreNeverSelected) {
    fill(5);
    show();
    grid.setSelected(0, true);
    EXPECT_FALSE(grid.IsSelected(0));
    click(5);
    QTest::keyClick(&grid, Qt::Key_Home, kShift);
    EXPECT_EQ(selectedRows(), (std::vector<int>{1, 2, 3, 4, 5}));
    QTest::keyClick(&grid, Qt::Key_Up, kShift);  // nowhere above the first row
    EXPECT_FALSE(grid.IsSelected(0));
    grid.setFixedRows(2);  // row 1 becomes a header and loses its flag
    EXPECT_EQ(selectedRows(), (std::vector<int>{2, 3, 4, 5}));
}

// One left click on a cell emits clicked, rowColChanged and selectionChanged once each and makes
// that cell current; Left then moves the column from 2 to 1.
TEST_F(GridTest, SignalsTellOfClicksMovesSelectionAndKeys) {
    fill(5);
    show();
    QSignalSpy clicked(&grid, &Grid::clicked);
    QSignalSpy doubleClicked(&grid, &Grid::doubleClicked);
    QSignalSpy moved(&grid, &Grid::rowColChanged);
    QSignalSpy selection(&grid, &Grid::selectionChanged);
    QSignalSpy keys(&grid, &Grid::keyPressed);
    click(2, {}, 2);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(selection.count(), 1);
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(grid.Col(), 2);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, grid.cellRect(2, 2).center());
    EXPECT_EQ(doubleClicked.count(), 1);
    QTest::keyClick(&grid, Qt::Key_Left);
    EXPECT_EQ(grid.Col(), 1);
    // Only the Left press is counted: neither the click nor the double click reaches keyPressed,
    // and the signal's first argument carries the key code.
    ASSERT_EQ(keys.count(), 1);
    EXPECT_EQ(keys.at(0).at(0).toInt(), int(Qt::Key_Left));
}

// ---- outline -----------------------------------------------------------------------------

// 0 header; 1 node A; 2, 3 under A; 4 node B; 5 under B; 6 node B1 (level 1); 7 under B1;
// 8 node C; 9 under C.
void buildOutline(Grid& grid) {
    // With one fixed row as the header, the first item appended becomes row 1, as the layout
    // comment numbers them.
    grid.setCols(2);
    grid.setFixedRows(1);
    grid.setOutlineBar(true);
    const struct {
        const char* text;
        int level;  // -1: an ordinary row
    } rows[] = {{"A", 0}, {"a1", -1}, {"a2", -1}, {"B", 0}, {"b1", -1}, {"B1", 1}, {"b11", -1}, {"C", 0}, {"c1", -1}};
    for (const auto& r : rows) {
        grid.AddItem(QString::fromUtf8(r.text));
        if (r.level < 0) continue;
        // Rows() - 1 is the row AddItem just appended. A node is a subtotal row with a level, and
        // it covers the rows up to the next node whose level is not greater: B at level 0 covers
        // 5, 6 and 7, B1 at level 1 included, while C ends it.
        grid.setIsSubtotal(grid.Rows() - 1, true);
        grid.setRowOutlineLevel(grid.Rows() - 1, r.level);
    }
}

struct OutlineCase {
    std::string name;
    std::vector<int> collapsed;
    std::vector<int> hidden;
};

class OutlineCollapse : public GridTest, public ::testing::WithParamInterface<OutlineCase> {};

// Collapses the listed nodes in order, then expands them in the same order and expects nothing
// hidden. In OuterAndNested row 7 is under both 4 and 6, so it stays hidden until both are
// expanded; AnOrdinaryRowHidesNothing shows that setCollapsed on a row that is no node changes
// nothing.
TEST_P(OutlineCollapse, HidesExactlyTheRowsUnderTheNodes) {
    buildOutline(grid);
    for (int node : GetParam().collapsed) grid.setCollapsed(node, true);
    EXPECT_EQ(hiddenRows(), GetParam().hidden);
    for (int node : GetParam().collapsed) grid.setCollapsed(node, false);
    EXPECT_EQ(hiddenRows(), std::vector<int>{});
}

INSTANTIATE_TEST_SUITE_P(Grid, OutlineCollapse,
                         ::testing::Values(OutlineCase{"None", {}, {}},
                                           OutlineCase{"FirstNode", {1}, {2, 3}},
                                           OutlineCase{"NodeWithANestedNode", {4}, {5, 6, 7}},
                                           OutlineCase{"NestedNode", {6}, {7}},
                                           OutlineCase{"OuterAndNested", {4, 6}, {5, 6, 7}},
                                           OutlineCase{"LastNode", {8}, {9}},
                                           OutlineCase{"TwoNodes", {1, 8}, {2, 3, 9}},
                                           OutlineCase{"AnOrdinaryRowHidesNothing", {2}, {}}),
                         [](const ::testing::TestParamInfo<OutlineCase>& info) { return info.param.name; });

// Each node keeps its own collapsed flag: expanding B shows 5 and 6 again, but B1 was collapsed on
// its own, so its row 7 stays hidden.
TEST_F(GridTest, ANestedNodeStaysCollapsedWhenItsParentIsExpanded) {
    buildOutline(grid);
    grid.setCollapsed(6, true);
    grid.setCollapsed(4, true);
    grid.setCollapsed(4, false);
    EXPECT_EQ(hiddenRows(), std::vector<int>{7});
}

// Box clicks are told apart from cell clicks by position: a click on the box toggles the node but
// neither selects a row nor emits clicked.
TEST_F(GridTest, ClickingTheBoxTogglesTheNodeWithoutSelectingOrClicking) {
    buildOutline(grid);
    grid.setSelectionMode(Grid::SelectionMode::ListBox);
    show();
    QSignalSpy clicked(&grid, &Grid::clicked);
    const QRect box = grid.outlineButtonRect(4);
    ASSERT_FALSE(box.isEmpty());
    EXPECT_TRUE(grid.outlineButtonRect(5).isEmpty());  // an ordinary row has no box
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_TRUE(grid.IsCollapsed(4));
    EXPECT_EQ(hiddenRows(), (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(selectedRows(), std::vector<int>{});
    EXPECT_EQ(clicked.count(), 0);
    // The rows below moved up under the pointer: the next click on the box expands again.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.outlineButtonRect(4).center());
    EXPECT_FALSE(grid.IsCollapsed(4));
    EXPECT_EQ(hiddenRows(), std::vector<int>{});
    // A click on the node's text selects it like any row.
    click(4);
    EXPECT_EQ(selectedRows(), std::vector<int>{4});
    EXPECT_FALSE(grid.IsCollapsed(4));
}

// Works without showing the widget: the current row 5 becomes hidden under node 4, so the current
// row moves up to the node.
TEST_F(GridTest, CollapsingTheCurrentRowsNodeMakesTheNodeCurrent) {
    buildOutline(grid);
    grid.setRow(5);
    grid.setCollapsed(4, true);
    EXPECT_EQ(grid.Row(), 4);
}

// Shift+click from 2 to 8 spans rows 2..8, but only shown rows are selected, so 5, 6 and 7 under
// the collapsed B are skipped while B itself, row 4, is included.
TEST_F(GridTest, ShiftSelectionSkipsTheRowsOfACollapsedNode) {
    buildOutline(grid);
    grid.setSelectionMode(Grid::SelectionMode::ListBox);
    grid.setCollapsed(4, true);
    show();
    click(2);
    click(8, kShift);
    EXPECT_EQ(selectedRows(), (std::vector<int>{2, 3, 4, 8}));
}

// Down from row 1 skips the hidden row 2 and lands on 3; the widget is never shown, so the key
// goes straight to the grid.
TEST_F(GridTest, RowHiddenTakesTheRowOffTheList) {
    fill(4);
    grid.setRowHidden(2, true);
    EXPECT_TRUE(grid.RowHidden(2));
    EXPECT_EQ(hiddenRows(), std::vector<int>{2});
    grid.setRow(1);
    grid.setSelectionMode(Grid::SelectionMode::ListBox);
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.Row(), 3);
}

// ---- contents ----------------------------------------------------------------------------

struct AddItemCase {
    std::string name;
    QString text;
    std::vector<QString> cells;
};

// A bare Grid with no fixed rows, so the item lands in row 0 and nothing is shown.
class AddItemWithTabs : public ::testing::TestWithParam<AddItemCase> {};

TEST_P(AddItemWithTabs, PutsThePartsIntoTheColumns) {
    Grid grid;
    grid.setCols(3);
    grid.AddItem(GetParam().text);
    ASSERT_EQ(grid.Rows(), 1);
    // Parts beyond the third column are dropped, a trailing tab adds no part, and a missing part
    // leaves an empty QString; Empty shows that even an empty text adds one row.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(grid.TextMatrix(0, c), GetParam().cells[static_cast<size_t>(c)]) << "column " << c;
}

INSTANTIATE_TEST_SUITE_P(
    Grid, AddItemWithTabs,
    ::testing::Values(AddItemCase{"ThreeParts", QStringLiteral("a\tb\tc"), {u"a"_qs, u"b"_qs, u"c"_qs}},
                      AddItemCase{"OnePart", QStringLiteral("單"), {u"單"_qs, {}, {}}},
                      AddItemCase{"EmptyFirstPart", QStringLiteral("\tmid"), {{}, u"mid"_qs, {}}},
                      AddItemCase{"TrailingTab", QStringLiteral("a\tb\tc\t"), {u"a"_qs, u"b"_qs, u"c"_qs}},
                      AddItemCase{"MorePartsThanColumns", QStringLiteral("a\tb\tc\td\te"), {u"a"_qs, u"b"_qs, u"c"_qs}},
                      AddItemCase{"Empty", QString(), {{}, {}, {}}}),
    [](const ::testing::TestParamInfo<AddItemCase>& info) { return info.param.name; });

TEST(Grid, AddItemAtARowInsertsBeforeIt) {
    Grid grid;
    grid.setCols(2);
    grid.AddItem(QStringLiteral("first"));
    grid.AddItem(QStringLiteral("last"));
    // The index names the row the new item takes, so "last" moves from row 1 to row 2.
    grid.AddItem(QStringLiteral("middle\tm"), 1);
    EXPECT_EQ(grid.TextMatrix(0, 0), u"first"_qs);
    EXPECT_EQ(grid.TextMatrix(1, 0), u"middle"_qs);
    EXPECT_EQ(grid.TextMatrix(1, 1), u"m"_qs);
    EXPECT_EQ(grid.TextMatrix(2, 0), u"last"_qs);
}

TEST(Grid, CellsKeepTheirTextWhenNeighboursChange) {
    Grid grid;
    grid.setCols(4);
    grid.AddItem(QStringLiteral("a\tb\tc\td"));
    // Unlike AddItem, setTextMatrix keeps the tab as text and does not spill into column 2.
    grid.setTextMatrix(0, 1, QStringLiteral("longer text\twith a tab"));
    grid.setTextMatrix(0, 2, QString());
    EXPECT_EQ(grid.TextMatrix(0, 0), u"a"_qs);
    EXPECT_EQ(grid.TextMatrix(0, 1), u"longer text\twith a tab"_qs);
    EXPECT_EQ(grid.TextMatrix(0, 2), QString());
    EXPECT_EQ(grid.TextMatrix(0, 3), u"d"_qs);
    // Narrowing to two columns drops the text of columns 2 and 3, so widening again gives empty
    // text there while column 1 keeps its value.
    grid.setCols(2);
    grid.setCols(4);  // dropped columns come back empty
    EXPECT_EQ(grid.TextMatrix(0, 3), QString());
    EXPECT_EQ(grid.TextMatrix(0, 1), u"longer text\twith a tab"_qs);
}

TEST(Grid, AnIndexOutsideTheGridIsAFailure) {
    Grid grid;
    grid.setCols(2);
    grid.setRows(2);
    // With two rows and two columns the valid indices are 0 and 1; row 2, column 2 and row -1 each
    // throw Failure.
    EXPECT_THROW(grid.TextMatrix(2, 0), Failure);
    EXPECT_THROW(grid.setTextMatrix(0, 2, u"x"_qs), Failure);
    EXPECT_THROW(grid.RowData(-1), Failure);
}

TEST_F(GridTest, RemoveItemTakesTheRowWithItsFlagAndValue) {
    fill(4);
    grid.setRowData(3, 33);
    grid.setSelected(3, true);
    grid.setRow(4);
    // Rows below move up one: r3 with its value 33 and its selected flag goes from 3 to 2, r4 from
    // 4 to 3, and the current row follows r4.
    grid.RemoveItem(2);
    EXPECT_EQ(grid.Rows(), 4);
    EXPECT_EQ(grid.TextMatrix(2, 0), u"r3"_qs);
    EXPECT_EQ(grid.RowData(2).toInt(), 33);
    EXPECT_EQ(selectedRows(), std::vector<int>{2});
    EXPECT_EQ(grid.Row(), 3);  // the current row moved up with its row
    EXPECT_EQ(grid.TextMatrix(3, 0), u"r4"_qs);
    EXPECT_THROW(grid.RemoveItem(0), Failure);  // a header row
}

TEST_F(GridTest, ClearEmptiesTheCellsButKeepsTheShape) {
    fill(3);
    grid.setRowData(1, u"AREA"_qs);
    grid.setCellBackColor(2, 1, Qt::cyan);
    // Clears cell text, row data and cell colours but keeps the counts: 1 header + 3 rows and 3
    // columns remain. An invalid QVariant or QColor stands for no value set.
    grid.Clear();
    EXPECT_EQ(grid.Rows(), 4);
    EXPECT_EQ(grid.Cols(), 3);
    EXPECT_EQ(grid.TextMatrix(1, 0), QString());
    EXPECT_FALSE(grid.RowData(1).isValid());
    EXPECT_FALSE(grid.CellBackColor(2, 1).isValid());
}

TEST_F(GridTest, ARowColourCoversItsCellsUntilACellHasItsOwn) {
    fill(2);
    const QColor cyan(128, 255, 255);
    grid.setCellBackColor(1, 0, Qt::red);
    // The row colour replaces the red set earlier on cell (1, 0), so that cell reads cyan; a
    // colour set on a cell afterwards is its own, as the fore colour on (1, 2) shows, and cells
    // and rows not touched stay unset.
    grid.setRowBackColor(1, cyan);
    EXPECT_EQ(grid.CellBackColor(1, 0), cyan);
    EXPECT_EQ(grid.CellBackColor(1, 2), cyan);
    grid.setCellForeColor(1, 2, Qt::blue);
    EXPECT_EQ(grid.CellForeColor(1, 2), QColor(Qt::blue));
    EXPECT_FALSE(grid.CellForeColor(1, 1).isValid());
    EXPECT_FALSE(grid.CellBackColor(2, 0).isValid());
}

// ---- sizes -------------------------------------------------------------------------------

TEST_F(GridTest, AutoSizeFitsTheColumnToItsWidestText) {
    fill(3);
    const QString longText = QStringLiteral("一段相當長的說明文字 with some Latin words in it");
    grid.setColWidth(1, 300);
    grid.setColWidth(2, 3000);
    grid.setTextMatrix(2, 1, longText);
    // Sizes columns 1 and 2 to their widest text: column 1 grows from 300 twips to fit longText
    // plus under 20 pixels of margin, and column 2 shrinks from 3000 to just above the width of
    // "x".
    grid.AutoSize(1, 2);
    // Widths are compared in twips, so the font's pixel advance is converted first.
    const int textTwips = pixelsToTwips(grid.fontMetrics().horizontalAdvance(longText));
    EXPECT_GT(grid.ColWidth(1), textTwips);
    EXPECT_LT(grid.ColWidth(1), textTwips + pixelsToTwips(20));
    EXPECT_LT(grid.ColWidth(2), 3000);  // "x" alone needs little
    EXPECT_GT(grid.ColWidth(2), pixelsToTwips(grid.fontMetrics().horizontalAdvance(u'x')));
}

// Twips convert at 15 a pixel here: 1875 / 15 = 125 wide, 450 / 15 = 30 high, and row 2 starts
// below the 20-pixel header and the 30-pixel row 1, at 50.
TEST_F(GridTest, SizesAreInTwips) {
    fill(2);
    grid.setColWidth(0, 1875);
    grid.setRowHeight(1, 450);
    EXPECT_EQ(grid.ColWidth(0), 1875);
    EXPECT_EQ(grid.RowHeight(1), 450);
    EXPECT_EQ(grid.RowHeight(2), kRowTwips);
    show();
    EXPECT_EQ(grid.cellRect(1, 0).size(), QSize(125, 30));
    EXPECT_EQ(grid.cellRect(2, 0).top(), 20 + 30);
}

// MouseRow and MouseCol report the last click even off the cells, with -1 for the axis that
// missed. A click 15 pixels below row 3 keeps column 1 but gives row -1 and leaves the current row
// alone; a click 10 pixels right of column 2 on row 3's line gives row 3 and column -1.
TEST_F(GridTest, MouseRowAndColNameTheCellUnderTheMouse) {
    fill(3);
    show();
    click(2, {}, 1);
    EXPECT_EQ(grid.MouseRow(), 2);
    EXPECT_EQ(grid.MouseCol(), 1);
    const QRect last = grid.cellRect(3, 1);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(last.center().x(), last.bottom() + 15));
    EXPECT_EQ(grid.MouseRow(), -1);
    EXPECT_EQ(grid.MouseCol(), 1);
    EXPECT_EQ(grid.Row(), 2);  // a click below the rows changes nothing
    const int right = grid.cellRect(1, 2).right();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(right + 10, last.center().y()));
    EXPECT_EQ(grid.MouseRow(), 3);
    EXPECT_EQ(grid.MouseCol(), -1);
}

// ---- redrawing and size ------------------------------------------------------------------

class PaintCounter : public QObject {
public:
    // Counts paint events on the watched object; returning false lets each paint go on to the
    // viewport.
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

void settle() {
    // Three rounds also deliver events that the handling of earlier ones posted.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

TEST_F(GridTest, RedrawOffThenOnPaintsOnce) {
    fill(5);
    show();
    settle();
    PaintCounter counter;
    grid.viewport()->installEventFilter(&counter);
    // Confirms the filter sees exactly one paint for one update before the real count starts.
    grid.viewport()->update();
    settle();
    ASSERT_EQ(counter.paints, 1);  // the count sees what is painted
    counter.paints = 0;
    // With redraw off, 500 appended rows, a text change, a row colour and AutoSize must cause no
    // paint; turning it back on must paint once and lay out all 506 rows, which gives the vertical
    // scroll bar a range.
    grid.setRedraw(false);
    for (int i = 0; i < 500; ++i) grid.AddItem(QStringLiteral("n%1\t%1").arg(i));
    grid.setTextMatrix(1, 0, u"changed"_qs);
    grid.setRowBackColor(2, Qt::yellow);
    grid.AutoSize(0, 2);
    settle();
    EXPECT_EQ(counter.paints, 0);
    grid.setRedraw(true);
    settle();
    EXPECT_EQ(counter.paints, 1);
    EXPECT_GT(grid.verticalScrollBar()->maximum(), 0);  // laid out for the new rows
}

// Redraw stays off while 100000 rows of 35 columns are added; each cell's text is
// "<row>.<column>", giving "100000.34" for the last cell.
TEST_F(GridTest, AHundredThousandRowsFillAndScroll) {
    constexpr int kRows = 100000;
    constexpr int kCols = 35;
    grid.setRedraw(false);
    grid.setCols(kCols);
    grid.setFixedRows(1);
    grid.setSelectionMode(Grid::SelectionMode::ListBox);
    for (int r = 1; r <= kRows; ++r) {
        QString line;
        for (int c = 0; c < kCols; ++c) {
            if (c > 0) line += u'\t';
            line += QString::number(r) + u'.' + QString::number(c);
        }
        grid.AddItem(line);
    }
    grid.setRedraw(true);
    show();
    EXPECT_EQ(grid.Rows(), kRows + 1);
    EXPECT_EQ(grid.TextMatrix(kRows, kCols - 1), QStringLiteral("100000.34"));
    // TopRow 50000 puts that row first under the header, so row 49999 has no visible rect.
    grid.setTopRow(50000);
    EXPECT_EQ(grid.TopRow(), 50000);
    EXPECT_FALSE(grid.cellRect(50000, 0).isEmpty());
    EXPECT_TRUE(grid.cellRect(49999, 0).isEmpty());
    EXPECT_FALSE(grid.grab().isNull());
    // End makes the last row current and selected and scrolls it fully into view; 35 presses of
    // Right run past the last column and stop at column 34.
    QTest::keyClick(&grid, Qt::Key_End);
    EXPECT_EQ(grid.Row(), kRows);
    EXPECT_TRUE(grid.IsSelected(kRows));
    const QRect last = grid.cellRect(kRows, 0);
    ASSERT_FALSE(last.isEmpty());
    EXPECT_LE(last.bottom(), grid.viewport()->height());
    for (int c = 0; c < kCols; ++c) QTest::keyClick(&grid, Qt::Key_Right);
    EXPECT_EQ(grid.Col(), kCols - 1);
    EXPECT_FALSE(grid.cellRect(kRows, kCols - 1).isEmpty());
    // Shift+Home from the last row selects every data row, 100000 of them, and scrolls back to row
    // 1.
    QTest::keyClick(&grid, Qt::Key_Home, kShift);
    EXPECT_EQ(grid.SelectedRows(), kRows);
    EXPECT_EQ(grid.TopRow(), 1);
    EXPECT_FALSE(grid.grab().isNull());
}

}  // namespace
