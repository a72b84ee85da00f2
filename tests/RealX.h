#pragma once
// Driving our windows on a real X server, as a user does (ctest runs these tests under Xvfb,
// without a window manager; on the offscreen platform they are skipped): xdotool moves the
// pointer and presses buttons and keys while the window goes on answering its events, and
// ImageMagick's import takes a screenshot of the screen.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace vrm::test {

// Why this run cannot drive a real X server, or nothing when it can.
inline QString realXMissing() {
    if (QGuiApplication::platformName() != u"xcb") return QStringLiteral("needs an X server");
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) return QStringLiteral("needs xdotool");
    return {};
}

// Runs xdotool while the program goes on answering its events, then lets the events settle.
inline void xdo(const QStringList& args) {
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("xdotool")), args);
    ASSERT_TRUE(p.waitForStarted()) << "xdotool";
    QDeadlineTimer deadline(10'000);
    while (p.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        p.waitForFinished(10);
    }
    ASSERT_EQ(p.state(), QProcess::NotRunning) << "xdotool " << args.join(u' ').toStdString();
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QTest::qWait(300);
}

// Moves the pointer over a point of the control (its centre when none is given).
inline void pointAt(const QWidget* control, QPoint at = {}) {
    const QPoint global = control->mapToGlobal(at.isNull() ? control->rect().center() : at);
    xdo({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}

// A click of the left button on the control, pressed and released a moment apart as a hand does.
inline void clickAt(const QWidget* control, QPoint at = {}) {
    pointAt(control, at);
    xdo({QStringLiteral("mousedown"), QStringLiteral("1")});
    xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
}

// A screenshot of the whole screen as a PNG file, where ImageMagick is installed.
inline void screenshot(const QString& path) {
    const QString import = QStandardPaths::findExecutable(QStringLiteral("import"));
    if (!import.isEmpty()) QProcess::execute(import, {QStringLiteral("-window"), QStringLiteral("root"), path});
}

}  // namespace vrm::test
