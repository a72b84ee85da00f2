#pragma once
// The message panel of the status line: a caption and a flood bar filling it from the left.

#include "platform/base/StatusLine.h"

#include <QColor>
#include <QWidget>

namespace vrm {

class StatusPanel : public QWidget, public StatusLine {
    Q_OBJECT
public:
    explicit StatusPanel(QWidget* parent = nullptr);

    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption) override;

    // 0 to 100: how much of the panel the flood colour fills.
    int FloodPercent() const { return m_floodPercent; }
    void setFloodPercent(int percent) override;

    void setFloodColor(const QColor& color);

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_caption;
    int m_floodPercent = 0;
    QColor m_floodColor{0, 0, 192};
};

}  // namespace vrm
